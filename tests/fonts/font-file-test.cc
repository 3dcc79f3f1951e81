// SPDX-License-Identifier: MIT
// Font files added to a font map: the file wins for its family, a face of
// a collection by its index, errors that name the file, other maps
// unchanged, and the family questions the viewer asks.
#include "font-fixture.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

// Copies installed fonts into a temporary folder, adds the copies to a font map and checks which
// file and face the map then chooses. A copy has the same family names as the installed original,
// so only the path tells which of the two was picked. The fixture works on the map that
// FontMapTest creates, and the sets it asks for stay in held, which keeps font pointers usable
// through a test. Refused files are judged by their error and by the map's serial, and the last
// test adds files while three threads load font sets from the same map.
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kCollection = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class FontFileTest : public FontMapTest {
protected:
    void SetUp() override
    {
        FontMapTest::SetUp();
        dir = g_dir_make_tmp("velto-font-file-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
    }
    void TearDown() override
    {
        // A folder can be removed only when it is empty, so whatever a test creates in it must be
        // listed in files.
        for (const std::string &file : files)
            g_unlink(file.c_str());
        g_rmdir(dir);
        g_free(dir);
        FontMapTest::TearDown();
    }

    // A copy of source under name in the test's folder, where fontconfig
    // does not look.
    std::string copy(const char *source, const char *name)
    {
        std::string path = std::string(dir) + "/" + name;
        char *data = nullptr;
        gsize length = 0;
        EXPECT_TRUE(g_file_get_contents(source, &data, &length, nullptr));
        // The length is passed along because a font file contains zero bytes; with -1 the data
        // would end at the first of them.
        EXPECT_TRUE(g_file_set_contents(path.c_str(), data, (gssize) length, nullptr));
        g_free(data);
        files.push_back(path);
        return path;
    }

    // fontset() reads the member map, so another map takes its place for this one call. The set
    // goes into held, and the returned pointer is good only while something still holds that set.
    velto::Font *primary(const char *desc, VeltoFontMap *on = nullptr)
    {
        VeltoFontMap *saved = map;
        if (on)
            map = on;
        velto::Font *font = velto::fontset_primary(fontset(desc));
        map = saved;
        return font;
    }

    char *dir = nullptr;
    std::vector<std::string> files;
};

TEST_F(FontFileTest, TheFileWinsForItsFamilyAndOnlyInItsMap)
{
    std::string file = copy(kDejaVu, "MyFont.ttf");
    velto::Font *before = primary("DejaVu Sans 12");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->file, kDejaVu);
    // Read after the first request, so that a later difference comes from adding the file and not
    // from loading a font.
    unsigned serial = velto::font_map_info(map).serial;

    char *family = nullptr;
    GError *error = nullptr;
    ASSERT_TRUE(velto_font_map_add_font_file(map, file.c_str(), 0, &family, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_STREQ(family, "DejaVu Sans");
    g_free(family);
    EXPECT_NE(velto::font_map_info(map).serial, serial);

    // Over the installed font of the same family, in each face the file has.
    for (const char *desc : {"DejaVu Sans 12", "dejavu sans 30", "Nonexistent,DejaVu Sans 12",
                             "DejaVu Sans Bold 12"}) {
        // The bold request must give the copy too, although the copy is DejaVuSans.ttf: within its
        // family an added file goes before an installed face of closer weight.
        velto::Font *font = primary(desc);
        ASSERT_NE(font, nullptr) << desc;
        EXPECT_EQ(font->file, file) << desc;
    }
    // Other families are found as before, and a set made before keeps its font.
    EXPECT_EQ(family_of(primary("Noto Sans 12")), "Noto Sans");
    EXPECT_EQ(before->file, kDejaVu);
    // The other characters come from the fallbacks.
    velto::Font *han = font_for(0x4E2D, "DejaVu Sans 12");
    ASSERT_NE(han, nullptr);
    EXPECT_NE(han->file, file);

    VeltoFontMap *other = velto_ft2_font_map_new();
    EXPECT_EQ(primary("DejaVu Sans 12", other)->file, kDejaVu);
    // held also has the set loaded through other, so it is emptied before that map is released.
    // The font pointers taken above must not be used after this.
    held.clear();
    g_object_unref(other);
}

TEST_F(FontFileTest, AnIndexPicksAFaceOfACollection)
{
    std::string file = copy(kCollection, "faces.ttc");
    const char *families[] = {"WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono"};
    // The same path is added twice, first with index 0 and then with 1, so the path alone does not
    // identify what was added: each index must give its own family name and its own face.
    for (int index = 0; index < 2; index++) {
        char *family = nullptr;
        ASSERT_TRUE(velto_font_map_add_font_file(map, file.c_str(), index, &family, nullptr));
        EXPECT_STREQ(family, families[index]);
        velto::Font *font = primary((std::string(family) + " 12").c_str());
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->file, file);
        EXPECT_EQ(font->index, index);
        g_free(family);
    }
}

TEST_F(FontFileTest, AFileThatCannotBeUsedChangesNothing)
{
    std::string collection = copy(kCollection, "faces.ttc");
    std::string text = std::string(dir) + "/notes.ttf";
    // The length -1 takes the text up to its terminating zero.
    ASSERT_TRUE(g_file_set_contents(text.c_str(), "not a font\n", -1, nullptr));
    files.push_back(text);
    std::string missing = std::string(dir) + "/missing.ttf";
    // Opened for reading, a FIFO waits for a writer: it must fail at once.
    std::string fifo = std::string(dir) + "/fifo.ttf";
    // The mode lets the owner read it, so a refusal is about the kind of file and not about
    // permission.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    files.push_back(fifo);
    struct Case {
        std::string path;
        int index;
        int code;
        std::string message;
    } cases[] = {
        {missing, 0, G_FILE_ERROR_NOENT,
         "Cannot read font file " + missing + ": No such file or directory"},
        {dir, 0, G_FILE_ERROR_ISDIR,
         "Cannot read font file " + std::string(dir) + ": Is a directory"},
        {text, 0, G_FILE_ERROR_INVAL, "Cannot read font file " + text + ": not a font file"},
        {fifo, 0, G_FILE_ERROR_INVAL, "Cannot read font file " + fifo + ": not a regular file"},
        {"/dev/zero", 0, G_FILE_ERROR_INVAL, "Cannot read font file /dev/zero: not a regular file"},
        {collection, 2, G_FILE_ERROR_INVAL,
         "Font file " + collection + " has no face 2 (it has 2, from 0)"},
        {collection, -1, G_FILE_ERROR_INVAL,
         "Font file " + collection + " has no face -1 (it has 2, from 0)"},
    };
    unsigned serial = velto::font_map_info(map).serial;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + ":" + std::to_string(c.index));
        // A non-null start value shows that the failing call itself sets family to null.
        char *family = g_strdup("left over");
        GError *error = nullptr;
        EXPECT_FALSE(velto_font_map_add_font_file(map, c.path.c_str(), c.index, &family, &error));
        EXPECT_EQ(family, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain, G_FILE_ERROR);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->message, c.message);
        g_error_free(error);
        // Without an error location too.
        EXPECT_FALSE(velto_font_map_add_font_file(map, c.path.c_str(), c.index, nullptr, nullptr));
    }
    // Seven cases with two calls each leave the serial as it was, so nothing cached by serial is
    // dropped for a refused file.
    EXPECT_EQ(velto::font_map_info(map).serial, serial);
}

TEST_F(FontFileTest, FamiliesTheMapHas)
{
    // Names match without regard to case or blanks, and generic names such as "Sans" count as
    // present. A misspelt, empty or null name gives false and no crash.
    struct Case {
        const char *family;
        bool has;
    } cases[] = {
        {"DejaVu Sans", true},  {"dejavusans", true}, {" DejaVu Sans ", true},
        {"Noto Sans", true},    {"Sans", true},       {"SERIF", true},
        {"monospace", true},    {"system-ui", true},  {"DejaVu Snas", false},
        {"Nonexistent", false}, {"", false},          {nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(velto_font_map_has_family(map, c.family), c.has)
            << (c.family ? c.family : "(null)");

    VeltoFontDescription *desc = velto_font_description_from_string("Nonexistent,Noto Sans 12");
    char *used = velto_font_map_match_family(map, desc, velto_language_from_string("en"));
    EXPECT_STREQ(used, "Noto Sans");
    g_free(used);
    velto_font_description_free(desc);

    std::string file = copy(kCollection, "faces.ttc");
    EXPECT_TRUE(velto_font_map_has_family(map, "WenQuanYi Micro Hei Mono"));
    // Index 1 is the Mono face. The family was already installed, so the match below must still
    // work when a file joins a family the map has.
    ASSERT_TRUE(velto_font_map_add_font_file(map, file.c_str(), 1, nullptr, nullptr));
    desc = velto_font_description_from_string("WenQuanYi Micro Hei Mono");
    used = velto_font_map_match_family(map, desc, nullptr);
    EXPECT_STREQ(used, "WenQuanYi Micro Hei Mono");
    g_free(used);
    velto_font_description_free(desc);
}

// Other threads lay out with the map while files are added: they read
// the map's one configuration while the files join it.
TEST_F(FontFileTest, AddingWhileOtherThreadsChooseFonts)
{
    std::string dejavu = copy(kDejaVu, "MyFont.ttf");
    std::string collection = copy(kCollection, "faces.ttc");
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&, t] {
            VeltoFontDescription *desc =
                velto_font_description_from_string(t == 0   ? "DejaVu Sans 12"
                                                   : t == 1 ? "WenQuanYi Micro Hei Mono 14"
                                                            : "Serif 9");
            while (!done.load()) {
                // The threads load from the map directly because held is a plain vector with no
                // lock. The local set keeps its fonts alive during the lookup.
                auto set =
                    velto::font_map_load_fontset(map, desc, nullptr, nullptr, VELTO_GRAVITY_SOUTH);
                EXPECT_NE(velto::fontset_font_for_char(set.get(), 0x4E2D), nullptr);
            }
            velto_font_description_free(desc);
        });
    for (int i = 0; i < 4; i++) {
        // Four rounds add the DejaVu copy four times and, through i % 2, each face of the
        // collection twice, so adding a file again must succeed as well.
        EXPECT_TRUE(velto_font_map_add_font_file(map, dejavu.c_str(), 0, nullptr, nullptr));
        EXPECT_TRUE(velto_font_map_add_font_file(map, collection.c_str(), i % 2, nullptr, nullptr));
    }
    done = true;
    // The threads must have ended before primary() runs, since it assigns the member map that they
    // read.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(primary("DejaVu Sans 12")->file, dejavu);
    EXPECT_EQ(primary("WenQuanYi Micro Hei Mono 12")->file, collection);
}

} // namespace
