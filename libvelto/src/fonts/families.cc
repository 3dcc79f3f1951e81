// SPDX-License-Identifier: MIT
// The font families of a font map and their faces, as fontconfig lists
// them with the map's configuration (installed fonts and the files added
// to the map).
#include "fonts/fonts.hh"
#include "fonts/fontmap-impl.hh"
#include "base/holders.hh"

#include <algorithm>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

// Can be moved but not copied, because pattern owns a reference; the vectors below therefore pass
// faces on with std::move. The numbers are read out of the pattern once, so sorting needs no
// further lookups.
struct FaceInfo {
    std::string name; // the style name
    velto::PatternPtr pattern;
    int weight = 0, slant = 0, width = 0;
    bool whole_font = false; // a variable font itself, not one of its named instances
};

} // namespace

// A separate C++ object, because GObject hands out zeroed instance memory without running
// constructors, which the string and the vector need.
struct FamilyImpl {
    std::string name;
    bool monospace = false, variable = false;
    std::vector<FaceInfo> faces;
};

// parent_instance has to stay the first member: the casts between GObject and this type rely on
// both sharing one address.
struct _VeltoFontFamily {
    GObject parent_instance;
    FamilyImpl *impl;
};

// Holds no font data itself, only a position in the family's vector. That position stays right
// because the vector is not changed once velto_font_map_list_families has filled and sorted it.
struct _VeltoFontFace {
    GObject parent_instance;
    VeltoFontFamily *family; // a reference
    int index;               // in the family's faces
};

typedef struct {
    GObjectClass parent_class;
} VeltoFontFamilyClass;
typedef struct {
    GObjectClass parent_class;
} VeltoFontFaceClass;

G_DEFINE_TYPE(VeltoFontFamily, velto_font_family, G_TYPE_OBJECT)
G_DEFINE_TYPE(VeltoFontFace, velto_font_face, G_TYPE_OBJECT)

static void velto_font_family_init(VeltoFontFamily *family)
{
    family->impl = new FamilyImpl;
}

static void velto_font_family_finalize(GObject *object)
{
    // Also drops the pattern reference held by each face. The parent's finalize comes last, since
    // it ends the object's life.
    delete reinterpret_cast<VeltoFontFamily *>(object)->impl;
    G_OBJECT_CLASS(velto_font_family_parent_class)->finalize(object);
}

static void velto_font_family_class_init(VeltoFontFamilyClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_font_family_finalize;
}

static void velto_font_face_init(VeltoFontFace *face)
{
    face->family = nullptr;
    face->index = 0;
}

static void velto_font_face_finalize(GObject *object)
{
    auto *face = reinterpret_cast<VeltoFontFace *>(object);
    // Null unless velto_font_family_list_faces set it, as in a face created directly through
    // GObject.
    if (face->family)
        g_object_unref(face->family);
    G_OBJECT_CLASS(velto_font_face_parent_class)->finalize(object);
}

static void velto_font_face_class_init(VeltoFontFaceClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_font_face_finalize;
}

#define IS_FAMILY(f) G_TYPE_CHECK_INSTANCE_TYPE((f), velto_font_family_get_type())
#define IS_FACE(f) G_TYPE_CHECK_INSTANCE_TYPE((f), velto_font_face_get_type())

using namespace velto;

namespace {

// Reads the first value of a property as an int, cutting off any fraction: a weight of 80.5 gives
// 80. A missing property, or one that is not a single number, such as the weight range of a
// variable font, gives fallback.
int pattern_int(FcPattern *pattern, const char *object, int fallback)
{
    int value = fallback;
    double d = 0;
    if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    if (FcPatternGetDouble(pattern, object, 0, &d) == FcResultMatch)
        return int(d);
    return fallback;
}

bool pattern_bool(FcPattern *pattern, const char *object)
{
    FcBool b = FcFalse;
    return FcPatternGetBool(pattern, object, 0, &b) == FcResultMatch && b;
}

} // namespace

extern "C" {

void velto_font_map_list_families(VeltoFontMap *fontmap, VeltoFontFamily ***families,
                                  int *n_families)
{
    // The outputs are cleared before the type check, so a rejected font map still leaves the
    // caller with NULL and 0.
    if (families)
        *families = nullptr;
    if (n_families)
        *n_families = 0;
    g_return_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(fontmap, velto_font_map_get_type()));

    FcConfig *config = font_map_config(fontmap);
    // An empty pattern matches every font.
    PatternPtr all(FcPatternCreate());
    // The listed patterns carry these properties and no others, so whatever is read from a face's
    // pattern later must be named here. FcFontList also merges results that agree in all of them;
    // file and index keep separate fonts apart.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_SLANT, FC_WEIGHT, FC_WIDTH,
                                            FC_SPACING, FC_VARIABLE, FC_FILE, FC_INDEX, nullptr);
    FcFontSet *fonts;
    {
        // Shared, so several threads can list at once while a holder of the exclusive lock is kept
        // out. The returned set belongs to this call, so the lock can go before it is read.
        std::shared_lock<std::shared_mutex> reading(fontmap->impl->config_lock);
        fonts = FcFontList(config, all.get(), objects);
    }
    FcObjectSetDestroy(objects);
    all.reset();
    if (config)
        FcConfigDestroy(config);

    std::vector<VeltoFontFamily *> list;
    // Finds a family by its exact name, case included, or adds it. The list holds pointers, so a
    // family found earlier stays valid as the list grows.
    auto family_named = [&](const char *name) {
        for (VeltoFontFamily *f : list)
            if (f->impl->name == name)
                return f;
        auto *f = reinterpret_cast<VeltoFontFamily *>(object_new<velto_font_family_get_type>());
        f->impl->name = name;
        // Starting value for the "and" over the faces: spacings of mono, mono, proportional give
        // true, true, false. The font that caused the family to be created is counted right after.
        f->impl->monospace = true;
        list.push_back(f);
        return f;
    };
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcPattern *font = fonts->fonts[i];
        FcChar8 *name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        FamilyImpl &family = *family_named((const char *) name)->impl;
        // A font that states no spacing counts as proportional, which makes its whole family not
        // monospace.
        const int spacing = pattern_int(font, FC_SPACING, FC_PROPORTIONAL);
        family.monospace = family.monospace && (spacing == FC_MONO || spacing == FC_DUAL);
        const bool variable = pattern_bool(font, FC_VARIABLE);
        family.variable = family.variable || variable;
        FcChar8 *style = nullptr;
        FaceInfo face;
        face.name = FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch
                        ? (const char *) style
                        : "Regular";
        face.weight = pattern_int(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        face.slant = pattern_int(font, FC_SLANT, FC_SLANT_ROMAN);
        face.width = pattern_int(font, FC_WIDTH, FC_WIDTH_NORMAL);
        // A variable font lists itself and each of its named instances:
        // the instances are the faces.
        face.whole_font = variable; // dropped below where instances exist
        // The set's own references go with FcFontSetDestroy below; this extra one keeps the
        // pattern alive for the face.
        FcPatternReference(font);
        face.pattern.reset(font);
        family.faces.push_back(std::move(face));
    }
    if (fonts)
        FcFontSetDestroy(fonts);

    for (VeltoFontFamily *f : list) {
        std::vector<FaceInfo> &faces = f->impl->faces;
        // Ordinary static fonts count here too, not just named instances. A family made up solely
        // of whole variable fonts keeps them, or it would have no faces.
        const bool has_instances = std::any_of(faces.begin(), faces.end(), [](const FaceInfo &x) {
            return !x.whole_font;
        });
        std::vector<FaceInfo> kept;
        for (FaceInfo &face : faces) {
            bool whole_font = face.whole_font;
            // The first face with a given style name wins. With a whole font "Regular" followed by
            // instances "Bold" and "Regular", the whole font is skipped and both instances stay,
            // as only kept faces are compared.
            bool duplicate = std::any_of(kept.begin(), kept.end(),
                                         [&](const FaceInfo &k) { return k.name == face.name; });
            if ((whole_font && has_instances) || duplicate)
                continue;
            kept.push_back(std::move(face));
        }
        // Weight decides first, then slant, so an upright regular comes before the italic of the
        // same weight, and bold follows both.
        std::stable_sort(kept.begin(), kept.end(), [](const FaceInfo &a, const FaceInfo &b) {
            if (a.weight != b.weight)
                return a.weight < b.weight;
            if (a.slant != b.slant)
                return a.slant < b.slant;
            if (a.width != b.width)
                return a.width < b.width;
            return a.name < b.name;
        });
        faces = std::move(kept);
    }
    std::sort(list.begin(), list.end(), [](VeltoFontFamily *a, VeltoFontFamily *b) {
        return g_ascii_strcasecmp(a->impl->name.c_str(), b->impl->name.c_str()) < 0;
    });

    if (n_families)
        *n_families = int(list.size());
    // The references from creation pass to the caller along with the array, whose extra zeroed
    // slot ends it with NULL. With no families the array is still allocated and holds just that
    // NULL.
    if (families) {
        *families = g_new0(VeltoFontFamily *, list.size() + 1);
        std::copy(list.begin(), list.end(), *families);
    } else {
        // The caller asked for the count alone, so nobody else will release the families.
        for (VeltoFontFamily *f : list)
            g_object_unref(f);
    }
}

const char *velto_font_family_get_name(VeltoFontFamily *family)
{
    g_return_val_if_fail(IS_FAMILY(family), nullptr);
    // The string belongs to the family and lasts only as long as it does.
    return family->impl->name.c_str();
}

gboolean velto_font_family_is_monospace(VeltoFontFamily *family)
{
    g_return_val_if_fail(IS_FAMILY(family), FALSE);
    return family->impl->monospace;
}

gboolean velto_font_family_is_variable(VeltoFontFamily *family)
{
    g_return_val_if_fail(IS_FAMILY(family), FALSE);
    return family->impl->variable;
}

// Makes new face objects on every call, so the same face listed twice gives two different
// pointers. Passing NULL for faces fetches just the count.
void velto_font_family_list_faces(VeltoFontFamily *family, VeltoFontFace ***faces, int *n_faces)
{
    if (faces)
        *faces = nullptr;
    if (n_faces)
        *n_faces = 0;
    g_return_if_fail(IS_FAMILY(family));
    const int n = int(family->impl->faces.size());
    if (n_faces)
        *n_faces = n;
    if (!faces)
        return;
    *faces = g_new0(VeltoFontFace *, n + 1);
    for (int i = 0; i < n; i++) {
        auto *face = reinterpret_cast<VeltoFontFace *>(object_new<velto_font_face_get_type>());
        // Each face keeps its family alive, so the caller may release the family first. The family
        // does not point back to these objects, so no reference cycle forms.
        face->family = (VeltoFontFamily *) g_object_ref(family);
        face->index = i;
        (*faces)[i] = face;
    }
}

const char *velto_font_face_get_face_name(VeltoFontFace *face)
{
    g_return_val_if_fail(IS_FACE(face) && face->family, nullptr);
    return face->family->impl->faces[face->index].name.c_str();
}

VeltoFontDescription *velto_font_face_describe(VeltoFontFace *face)
{
    g_return_val_if_fail(IS_FACE(face) && face->family, nullptr);
    const FaceInfo &info = face->family->impl->faces[face->index];
    VeltoFontDescription *desc = describe_pattern(info.pattern.get(), std::string());
    // The family the face is listed under, which a pattern with several
    // names may not give first.
    velto_font_description_set_family(desc, face->family->impl->name.c_str());
    return desc;
}

// Returns the face's own pointer without adding a reference: it is good while the face lives, and
// a caller who needs it longer must take one.
VeltoFontFamily *velto_font_face_get_family(VeltoFontFace *face)
{
    g_return_val_if_fail(IS_FACE(face), nullptr);
    return face->family;
}

} // extern "C"
