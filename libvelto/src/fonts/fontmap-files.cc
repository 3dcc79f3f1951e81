// SPDX-License-Identifier: MIT
// The fonts a map holds: font files added to it as application fonts,
// and whether it has a family or which family it matches.
#include "fonts/fontmap-impl.hh"
#include "base/holders.hh"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <shared_mutex>

using namespace velto;

static FontMapImpl *impl_of(VeltoFontMap *map)
{
    return map->impl;
}

#define IS_FONT_MAP(m) G_TYPE_CHECK_INSTANCE_TYPE((m), velto_font_map_get_type())

namespace {

// The configuration the map chooses fonts with, referenced; NULL for the
// current one.
FcConfig *map_config(FontMapImpl *impl)
{
    // The reference is taken while the mutex is held, so the configuration stays alive for the
    // caller after unlocking. A caller that gets a non-null result must release it with
    // FcConfigDestroy.
    std::lock_guard<std::mutex> guard(impl->mutex);
    return impl->config ? FcConfigReference(impl->config) : nullptr;
}

// Always returns false, so a caller can report the error and fail in one statement. The errno
// value comes in as an argument because the GLib calls here may overwrite errno itself.
bool set_file_error(const char *path, int error_number, GError **error)
{
    GCharPtr name(g_filename_display_name(path));
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(error_number),
                "Cannot read font file %s: %s", name.get(), g_strerror(error_number));
    return false;
}

// Whether path names a regular file we may read, with the reason when
// not.  Looked at before it is opened, and opened without waiting: a FIFO
// would block the open until a writer came, and a device may do anything
// when opened or read.
bool check_readable(const char *path, GError **error)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes.
    if (stat(path, &st) != 0)
        return set_file_error(path, errno, error);
    if (S_ISDIR(st.st_mode))
        return set_file_error(path, EISDIR, error);
    if (!S_ISREG(st.st_mode)) {
        GCharPtr name(g_filename_display_name(path));
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                    "Cannot read font file %s: not a regular file", name.get());
        return false;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return set_file_error(path, errno, error);
    // The path may have come to name something else since the stat, so the opened descriptor is
    // tested again. The result is kept in a local because close may change errno.
    int error_number = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    close(fd);
    return error_number ? set_file_error(path, error_number, error) : true;
}

// The family names of face index of path.
bool face_families(const char *path, int index, std::vector<std::string> &families, GError **error)
{
    int count = 0;
    // A negative index skips the query, since the cast to unsigned would turn it into a huge one.
    PatternPtr face(index >= 0
                        ? FcFreeTypeQuery((const FcChar8 *) path, unsigned(index), nullptr, &count)
                        : nullptr);
    if (!face) {
        GCharPtr name(g_filename_display_name(path));
        // Face 0 is tried to tell a bad index from a file that holds no font, and it also fills in
        // count. Asking for face 3 of a two-face collection fails above but succeeds here, giving
        // "has no face 3 (it has 2, from 0)".
        PatternPtr first(FcFreeTypeQuery((const FcChar8 *) path, 0, nullptr, &count));
        if (!first)
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                        "Cannot read font file %s: not a font file", name.get());
        else
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                        "Font file %s has no face %d (it has %d, from 0)", name.get(), index,
                        count);
        return false;
    }
    FcChar8 *family = nullptr;
    // A face can carry several family names; the loop ends at the first missing value. The strings
    // belong to the pattern, so they are copied.
    for (int i = 0; FcPatternGetString(face.get(), FC_FAMILY, i, &family) == FcResultMatch; i++)
        families.emplace_back((const char *) family);
    return true;
}

} // namespace

gboolean velto_font_map_add_font_file(VeltoFontMap *fontmap, const char *path, int index,
                                      char **family, GError **error)
{
    // Cleared before any check, so the caller finds NULL here on every failure.
    if (family)
        *family = nullptr;
    g_return_val_if_fail(IS_FONT_MAP(fontmap), FALSE);
    g_return_val_if_fail(path != nullptr, FALSE);
    g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);

    AppFont font;
    font.file = path;
    font.index = index;
    if (!check_readable(path, error) || !face_families(path, index, font.families, error))
        return FALSE;

    FontMapImpl *impl = impl_of(fontmap);
    // Held to the end, so two adds cannot each create a configuration or add the same file twice.
    // The map's mutex is taken inside it, only briefly.
    std::lock_guard<std::mutex> adding(impl->add_mutex);
    // Face 1 of /f/a.ttc gives "1|/f/a.ttc". With the index first, a "|" in the path cannot make
    // two keys alike.
    const std::string face_key = std::to_string(index) + "|" + font.file;
    bool known_face, known_file;
    FcConfig *config;
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        known_face = impl->app_faces.count(face_key) != 0;
        known_file = impl->app_files.count(font.file) != 0;
        config = impl->config;
    }
    // Nothing changes for a repeated face, so the caches and the serial are left alone.
    if (known_face) {
        if (family && !font.families.empty())
            *family = g_strdup(font.families[0].c_str());
        return TRUE;
    }
    // The map's own configuration, loaded once as fontconfig's default one
    // is; every file joins it in turn, so adding n files reads each once.
    // Fontconfig adds every face of a file: each file once.
    const bool made = config == nullptr;
    if (made)
        config = FcInitLoadConfigAndFonts();
    bool added = config != nullptr;
    if (added && !known_file) {
        // Exclusive, because adding changes the configuration in place while matching and listing
        // read it under the shared lock.
        std::unique_lock<std::shared_mutex> writing(impl->config_lock);
        added = FcConfigAppFontAddFile(config, (const FcChar8 *) font.file.c_str());
    }
    if (!added) {
        // Only a configuration made by this call is destroyed; an existing one still belongs to
        // the map.
        if (made && config)
            FcConfigDestroy(config);
        GCharPtr name(g_filename_display_name(path));
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    "Cannot add font file %s to the font configuration", name.get());
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        // A new configuration passes to the map here; otherwise this stores the same pointer
        // again.
        impl->config = config;
        impl->app_faces.insert(face_key);
        impl->app_files.insert(font.file);
        // A second face of a known file is recorded too, so that requests for its family names
        // also find the file.
        impl->app_fonts.push_back(font);
    }
    // Drops font sets matched without the new file. It locks the map's mutex itself, so the block
    // above must have released it.
    font_map_changed(fontmap);
    if (family && !font.families.empty())
        *family = g_strdup(font.families[0].c_str());
    return TRUE;
}

gboolean velto_font_map_has_family(VeltoFontMap *fontmap, const char *family)
{
    g_return_val_if_fail(IS_FONT_MAP(fontmap), FALSE);
    if (!family)
        return FALSE;
    GCharPtr name(g_strstrip(g_strdup(family)));
    // Generic names are answered without asking fontconfig; a blank name is never found.
    gboolean found = *name && family_is_generic(name.get());
    if (*name && !found) {
        FcConfig *config = map_config(impl_of(fontmap));
        PatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, (const FcChar8 *) name.get());
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet *fonts;
        {
            std::shared_lock<std::shared_mutex> reading(impl_of(fontmap)->config_lock);
            // Listing applies no substitution, so a family that is merely replaced by another
            // counts as absent.
            fonts = FcFontList(config, pattern.get(), objects);
        }
        found = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        if (config)
            FcConfigDestroy(config);
    }
    return found;
}

char *velto_font_map_match_family(VeltoFontMap *fontmap, const VeltoFontDescription *desc,
                                  VeltoLanguage *language)
{
    g_return_val_if_fail(IS_FONT_MAP(fontmap), nullptr);
    // Uses the same cached sets as layout, so substitution applies and the answer may be a family
    // the request never named. The local set keeps the font and its pattern alive until the name
    // is copied.
    std::shared_ptr<FontSet> set =
        font_map_load_fontset(fontmap, desc, language, nullptr, VELTO_GRAVITY_SOUTH);
    Font *font = fontset_primary(set.get());
    FcChar8 *family = nullptr;
    if (!font || !font->pattern ||
        FcPatternGetString(font->pattern, FC_FAMILY, 0, &family) != FcResultMatch)
        return nullptr;
    return g_strdup((const char *) family);
}

FcConfig *velto::font_map_config(VeltoFontMap *map)
{
    return IS_FONT_MAP(map) ? map_config(impl_of(map)) : nullptr;
}
