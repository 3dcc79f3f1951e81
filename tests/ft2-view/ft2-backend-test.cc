// SPDX-License-Identifier: MIT
/* The FT2 backend's surfaces, render passes, PGM writer and font
 * substitution, driven through its Viewer record with a fake core. */
#include <string.h>

#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <velto/velto-ft2.h>

#include "fake-core.h"

// Drives a backend through the function slots of its Viewer record and compares the bytes it
// leaves behind. Bitmaps come from create_surface, get their pixels from the test or from a render
// pass whose ink the fake do_output hook supplies, and go through the write slot into a memory
// stream. The fixture resets the shared fake settings before a test and hands the bitmaps back
// after it. substitute_func is called directly, on Fontconfig patterns.
extern const Viewer veltoft2_viewer;
void substitute_func(void *pattern, gpointer data);

namespace {

class Ft2Backend : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override
    {
        // Each surface handed out by surface() is released here, so a test must not destroy one
        // itself.
        for (FT_Bitmap *bitmap : bitmaps)
            veltoft2_viewer.destroy_surface(nullptr, bitmap);
    }

    FT_Bitmap *surface(int width, int height)
    {
        auto *bitmap =
            static_cast<FT_Bitmap *>(veltoft2_viewer.create_surface(nullptr, width, height));
        bitmaps.push_back(bitmap);
        return bitmap;
    }

    static std::string write(FT_Bitmap *bitmap, int width, int height)
    {
        char *data = nullptr;
        size_t size = 0;
        FILE *stream = open_memstream(&data, &size);
        veltoft2_viewer.write(nullptr, bitmap, stream, width, height);
        // Closing the stream flushes it and settles data and size, so both are read after this.
        // The buffer then belongs to the caller and is freed below.
        fclose(stream);
        // The explicit size keeps pixel bytes of value 0, which would end a plain C string.
        std::string bytes(data, size);
        free(data);
        return bytes;
    }

    std::vector<FT_Bitmap *> bitmaps;
};

TEST_F(Ft2Backend, RecordSlots)
{
    EXPECT_STREQ(veltoft2_viewer.name, "VeltoFT2");
    EXPECT_STREQ(veltoft2_viewer.id, "ft2");
    EXPECT_STREQ(veltoft2_viewer.output_suffix, ".pgm");
    EXPECT_NE(veltoft2_viewer.write, nullptr);
    EXPECT_EQ(veltoft2_viewer.create_window, nullptr);
    EXPECT_EQ(veltoft2_viewer.destroy_window, nullptr);
    EXPECT_EQ(veltoft2_viewer.display, nullptr);
    EXPECT_EQ(veltoft2_viewer.get_option_group, nullptr);
}

TEST_F(Ft2Backend, SurfaceGeometry)
{
    // The expected pitch is the width rounded up to a multiple of four: 5 gives 8 and 9 gives 12,
    // while 4, 8 and 0 stay. The height plays no part, so 3 x 0 still has a pitch of 4.
    struct {
        int width, height, pitch;
    } cases[] = {
        {5, 2, 8}, {4, 3, 4}, {1, 1, 4}, {8, 1, 8}, {9, 1, 12}, {0, 3, 0}, {3, 0, 4}, {0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FT_Bitmap *bitmap = surface(c.width, c.height);
        EXPECT_EQ(bitmap->width, (unsigned) c.width);
        EXPECT_EQ(bitmap->rows, (unsigned) c.height);
        EXPECT_EQ(bitmap->pitch, c.pitch);
        EXPECT_EQ(bitmap->num_grays, 256);
        EXPECT_EQ(bitmap->pixel_mode, FT_PIXEL_MODE_GRAY);
        EXPECT_EQ(bitmap->palette_mode, 0);
        EXPECT_EQ(bitmap->palette, nullptr);
        for (int i = 0; i < c.pitch * c.height; i++)
            ASSERT_EQ(bitmap->buffer[i], 0) << "byte " << i;
    }
}

/* Pixels get their index as value, padding 0x77: a leak of padding shows. */
static void fill_pattern(FT_Bitmap *bitmap)
{
    // The value counts pixels without padding while the offset counts with it. At 5 x 2, row 1
    // column 0 gets 'a' + 5 = 'f' and is stored at offset 8.
    for (unsigned row = 0; row < bitmap->rows; row++)
        for (int col = 0; col < bitmap->pitch; col++)
            bitmap->buffer[row * bitmap->pitch + col] =
                (unsigned) col < bitmap->width ? (unsigned char) ('a' + row * bitmap->width + col)
                                               : 0x77;
}

TEST_F(Ft2Backend, PgmBytes)
{
    struct {
        int width, height;
        std::string expected;
    } cases[] = {
        {5, 2, std::string("P5\n5 2\n255\n") + "abcdefghij"},
        {1, 1, std::string("P5\n1 1\n255\n") + "a"},
        {4, 2, std::string("P5\n4 2\n255\n") + "abcdefgh"},
        {0, 3, "P5\n0 3\n255\n"},
        {3, 0, "P5\n3 0\n255\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FT_Bitmap *bitmap = surface(c.width, c.height);
        fill_pattern(bitmap);
        EXPECT_EQ(write(bitmap, c.width, c.height), c.expected);
    }
}

TEST_F(Ft2Backend, FiveByTwoHeaderIsElevenBytes)
{
    FT_Bitmap *bitmap = surface(5, 2);
    std::string bytes = write(bitmap, 5, 2);
    // 11 header bytes and 5 * 2 pixels make 21; rows written with their padding would give 11 + 16
    // = 27.
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes.substr(0, 11), "P5\n5 2\n255\n");
}

TEST_F(Ft2Backend, RenderInvertsInkAndClearsFirst)
{
    FT_Bitmap *bitmap = surface(5, 2);
    // 16 bytes are the pitch of 8 times 2 rows, so the padding is dirty too.
    memset(bitmap->buffer, 0x42, 16); /* left over from an earlier render */
    fake::out_width = 5;
    fake::out_height = 2;
    // The hook runs in the middle of render, which lets it see the buffer after clearing and
    // before inversion. A failed ASSERT leaves just the lambda, and the checks after render still
    // run.
    fake::on_output = [](const fake::OutputCall &call, int *, int *) {
        auto *target = static_cast<FT_Bitmap *>(call.target);
        for (int i = 0; i < 16; i++)
            ASSERT_EQ(target->buffer[i], 0) << "not cleared at " << i;
        target->buffer[0] = 255;                 /* full ink */
        target->buffer[target->pitch + 4] = 100; /* partial ink, second row */
    };
    int width = 5, height = 2;
    // An arbitrary pointer that is compared and not followed: it must reach do_output unchanged.
    gpointer state = GINT_TO_POINTER(7);
    veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, state);

    ASSERT_EQ(fake::output_calls.size(), 1u);
    EXPECT_EQ(fake::output_calls[0].target, bitmap);
    EXPECT_EQ(fake::output_calls[0].data, state);
    EXPECT_NE(fake::output_calls[0].render_cb, nullptr);
    EXPECT_EQ(fake::output_calls[0].transform_cb, nullptr);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 2);

    for (int i = 0; i < 16; i++) {
        // A byte v becomes 255 - v. Full ink at offset 0 gives 0, the 100 at offset 8 + 4 = 12
        // gives 155, and bytes without ink give 255.
        int expected = i == 0 ? 0 : i == 12 ? 155 : 255;
        EXPECT_EQ(bitmap->buffer[i], expected) << "byte " << i; /* padding too */
    }
    // The length 5 is needed because the first row starts with a NUL; 0x9b is 155.
    EXPECT_EQ(write(bitmap, 5, 2), std::string("P5\n5 2\n255\n") +
                                       std::string("\0\xff\xff\xff\xff", 5) +
                                       std::string("\xff\xff\xff\xff\x9b", 5));
}

TEST_F(Ft2Backend, RepeatedRendersGiveTheSameImage)
{
    FT_Bitmap *bitmap = surface(6, 3);
    // The hook sets one byte and leaves the others, so they hold whatever render put there.
    // Without clearing, the white 255 of one pass would be inverted to 0 by the next.
    fake::on_output = [](const fake::OutputCall &call, int *, int *) {
        auto *target = static_cast<FT_Bitmap *>(call.target);
        target->buffer[target->pitch + 2] = 200;
    };
    int width = 6, height = 3;
    veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, nullptr);
    std::string once = write(bitmap, 6, 3);
    for (int run = 0; run < 2; run++)
        veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, nullptr);
    EXPECT_EQ(write(bitmap, 6, 3), once);
}

TEST_F(Ft2Backend, NoInkGivesWhite)
{
    FT_Bitmap *bitmap = surface(3, 2);
    int width = 3, height = 2;
    fake::out_width = 3;
    fake::out_height = 2;
    veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, nullptr);
    EXPECT_EQ(write(bitmap, 3, 2), std::string("P5\n3 2\n255\n") + std::string(6, '\xff'));
}

TEST_F(Ft2Backend, ColourSettingsAreIgnored)
{
    FT_Bitmap *bitmap = surface(4, 1);
    auto ink = [](const fake::OutputCall &call, int *, int *) {
        static_cast<FT_Bitmap *>(call.target)->buffer[1] = 128;
    };
    fake::on_output = ink;
    int width = 4, height = 1;
    veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, nullptr);
    std::string plain = write(bitmap, 4, 1);

    // These differ from the values reset() sets, so a render that used them would be likely to
    // give other bytes than the plain image.
    opt_fg_color = {65535, 0, 0};
    opt_fg_alpha = 0x8080;
    opt_bg_color = {0, 0, 65535};
    opt_bg_alpha = 0;
    veltoft2_viewer.render(nullptr, bitmap, nullptr, &width, &height, nullptr);
    EXPECT_EQ(write(bitmap, 4, 1), plain);
}

using Ft2BackendDeathTest = Ft2Backend;

// EXPECT_EXIT runs the call in a child process, where fail prints to stderr and exits with 1.
// 65536 * 32768 is 2^31, one more than an int holds. G_MAXINT x 1 fits as a product, but its width
// rounded up to a multiple of four does not.
TEST_F(Ft2BackendDeathTest, UnrepresentableSizesFailBeforeAllocating)
{
    struct {
        int width, height;
        const char *message;
    } cases[] = {
        {-1, 1, "Invalid image size -1 x 1"},
        {1, -5, "Invalid image size 1 x -5"},
        {65536, 32768, "Image size 65536 x 32768 is too large"},
        {G_MAXINT, 1, "Image size 2147483647 x 1 is too large"},
        {G_MAXINT, G_MAXINT, "is too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(veltoft2_viewer.create_surface(nullptr, c.width, c.height),
                    testing::ExitedWithCode(1), c.message);
    }
}

struct HintCase {
    HintMode mode;
    // False when the mode must leave the pattern as it was; hinting and autohint then just choose
    // the values put in beforehand.
    bool touched;
    FcBool hinting, autohint;
};

TEST_F(Ft2Backend, SubstituteSetsHintingByMode)
{
    const HintCase cases[] = {
        {HINT_DEFAULT, false, FcFalse, FcFalse},
        {HINT_NONE, true, FcFalse, FcFalse},
        {HINT_AUTO, true, FcTrue, FcTrue},
        {HINT_FULL, true, FcTrue, FcFalse},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        opt_hinting = c.mode;
        FcPattern *pattern = FcPatternCreate();
        /* Values that every mode must replace, not add to. */
        FcPatternAddBool(pattern, FC_HINTING, !c.hinting);
        // The opposite of the expected value goes in first, so a mode that left it in place would
        // fail the check.
        FcPatternAddBool(pattern, FC_AUTOHINT, !c.autohint);
        FcPatternAddDouble(pattern, FC_DPI, 33.0);
        FcPattern *before = FcPatternDuplicate(pattern);

        substitute_func(pattern, nullptr);

        if (!c.touched) {
            EXPECT_TRUE(FcPatternEqual(pattern, before));
        } else {
            FcBool value;
            ASSERT_EQ(FcPatternGetBool(pattern, FC_HINTING, 0, &value), FcResultMatch);
            EXPECT_EQ(value, c.hinting);
            // FcResultNoId means there is no second value. Adding without deleting first would
            // leave the old value in the pattern beside the new one.
            EXPECT_EQ(FcPatternGetBool(pattern, FC_HINTING, 1, &value), FcResultNoId);
            ASSERT_EQ(FcPatternGetBool(pattern, FC_AUTOHINT, 0, &value), FcResultMatch);
            EXPECT_EQ(value, c.autohint);
            EXPECT_EQ(FcPatternGetBool(pattern, FC_AUTOHINT, 1, &value), FcResultNoId);
        }
        double dpi;
        ASSERT_EQ(FcPatternGetDouble(pattern, FC_DPI, 0, &dpi), FcResultMatch);
        EXPECT_EQ(dpi, 33.0) << "the resolution is the font map's, not the pattern's";
        FcPatternDestroy(before);
        FcPatternDestroy(pattern);
    }
}

} // namespace
