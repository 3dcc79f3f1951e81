// SPDX-License-Identifier: MIT
// Contexts: defaults, setters and getters, the matrix's copy semantics,
// gravity resolution and the change serial.
#include <velto/velto-ft2.h>

#include "velto-internal.hh"

#include <gtest/gtest.h>

#include <functional>

using namespace velto;

namespace {

// Checks what a context starts with, what its setters store and when its change serial moves. The
// fixture makes a new font map and a context from it for each test, so no setting carries over to
// the next. Matrices and font descriptions are altered by the caller after being set, to show that
// the context keeps its own copy. The serial is read through the internal header before and after
// a call, and only equality is tested, not how far it moved. The last tests cover ownership: the
// map a context holds on to and the options it frees.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = velto_ft2_font_map_new();
        context = velto_font_map_create_context(map);
    }
    void TearDown() override
    {
        g_object_unref(context);
        g_object_unref(map);
    }

    VeltoFontMap *map = nullptr;
    VeltoContext *context = nullptr;
};

TEST_F(ContextTest, Defaults)
{
    EXPECT_EQ(velto_context_get_font_map(context), map);
    EXPECT_EQ(velto_context_get_matrix(context), nullptr);
    EXPECT_EQ(velto_context_get_base_dir(context), VELTO_DIRECTION_LTR);
    EXPECT_EQ(velto_context_get_base_gravity(context), VELTO_GRAVITY_SOUTH);
    EXPECT_EQ(velto_context_get_gravity(context), VELTO_GRAVITY_SOUTH);
    EXPECT_EQ(velto_context_get_gravity_hint(context), VELTO_GRAVITY_HINT_NATURAL);
    EXPECT_EQ(velto_context_get_language(context), velto_language_get_default());
    const VeltoFontDescription *desc = velto_context_get_font_description(context);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(velto_font_description_get_family(desc), "Sans");
    EXPECT_EQ(velto_font_description_get_size(desc), 12 * VELTO_SCALE);
    EXPECT_FALSE(velto_font_description_get_size_is_absolute(desc));
}

TEST_F(ContextTest, MatrixIsCopiedAndKeptEvenWhenAllZero)
{
    VeltoMatrix m = {2, 0, 0, 3, 10, 20};
    velto_context_set_matrix(context, &m);
    // The caller's matrix is altered after the call; the context must still report 2.
    m.xx = 7;
    const VeltoMatrix *got = velto_context_get_matrix(context);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got, &m);
    EXPECT_EQ(got->xx, 2);
    EXPECT_EQ(got->yy, 3);
    EXPECT_EQ(got->y0, 20);

    // The cannot-transform mark: all six components zero, and not "none".
    const VeltoMatrix zero = {0, 0, 0, 0, 0, 0};
    velto_context_set_matrix(context, &zero);
    got = velto_context_get_matrix(context);
    // The pointer being non-null is what sets an all-zero matrix apart from no matrix, so both
    // this and the six values are checked.
    ASSERT_NE(got, nullptr);
    for (double v : {got->xx, got->xy, got->yx, got->yy, got->x0, got->y0})
        EXPECT_EQ(v, 0.0);

    velto_context_set_matrix(context, nullptr);
    EXPECT_EQ(velto_context_get_matrix(context), nullptr);
}

TEST_F(ContextTest, AutoGravityFollowsTheMatrix)
{
    // With no matrix set, the automatic gravity resolves to south, while the base gravity still
    // reads back as automatic.
    velto_context_set_base_gravity(context, VELTO_GRAVITY_AUTO);
    EXPECT_EQ(velto_context_get_base_gravity(context), VELTO_GRAVITY_AUTO);
    EXPECT_EQ(velto_context_get_gravity(context), VELTO_GRAVITY_SOUTH);

    // A quarter turn clockwise on the page: glyphs stay upright with east.
    VeltoMatrix quarter = {0, -1, 1, 0, 0, 0};
    velto_context_set_matrix(context, &quarter);
    // The first check ties the context to the library's own matrix rule and the second pins the
    // result, so a mistake shared by both would still show.
    EXPECT_EQ(velto_context_get_gravity(context), velto_gravity_get_for_matrix(&quarter));
    EXPECT_EQ(velto_context_get_gravity(context), VELTO_GRAVITY_EAST);

    // An explicit gravity is not resolved from the matrix.
    velto_context_set_base_gravity(context, VELTO_GRAVITY_NORTH);
    EXPECT_EQ(velto_context_get_gravity(context), VELTO_GRAVITY_NORTH);
}

// Layouts live in user space: moving the origin must not make every
// layout on the context lay itself out again.
TEST_F(ContextTest, TranslationAloneKeepsTheSerial)
{
    const VeltoMatrix identity = VELTO_MATRIX_INIT;
    const VeltoMatrix moved = {1.0, 0.0, 0.0, 1.0, 40.0, -7.5};
    velto_context_set_matrix(context, &identity);
    const unsigned before = context_serial(context);
    // Identity, moved and no matrix differ only in translation, with no matrix counting as
    // identity, so neither this call nor the next may change the serial.
    velto_context_set_matrix(context, &moved);
    velto_context_set_matrix(context, nullptr);
    EXPECT_EQ(context_serial(context), before);
    ASSERT_EQ(velto_context_get_matrix(context), nullptr);
    // The new origin must be stored even though the serial does not count it.
    velto_context_set_matrix(context, &moved);
    EXPECT_EQ(velto_context_get_matrix(context)->x0, 40.0);
}

TEST_F(ContextTest, EverySetterBumpsTheSerial)
{
    VeltoFontDescription *desc = velto_font_description_new();
    const VeltoMatrix turned = {0.0, -1.0, 1.0, 0.0, 0.0, 0.0};
    // The order matters for the matrix: it is turned first and then cleared, so both calls change
    // something. Clearing it first would leave it as it was. The direction, gravity and hint
    // values also differ from the defaults.
    const std::function<void()> setters[] = {
        [&] { velto_context_set_matrix(context, &turned); },
        [&] { velto_context_set_matrix(context, nullptr); },
        [&] { velto_context_set_base_dir(context, VELTO_DIRECTION_RTL); },
        [&] { velto_context_set_base_gravity(context, VELTO_GRAVITY_WEST); },
        [&] { velto_context_set_gravity_hint(context, VELTO_GRAVITY_HINT_LINE); },
        [&] { velto_context_set_language(context, velto_language_from_string("ja")); },
        [&] { velto_context_set_font_description(context, desc); },
        [&] { context_changed(context); },
    };
    for (size_t i = 0; i < G_N_ELEMENTS(setters); i++) {
        // The serial is read anew before each setter, so one that leaves it alone is not hidden by
        // an earlier change.
        const unsigned before = context_serial(context);
        setters[i]();
        EXPECT_NE(context_serial(context), before) << "setter " << i;
    }
    velto_font_description_free(desc);
    EXPECT_EQ(velto_context_get_base_dir(context), VELTO_DIRECTION_RTL);
    EXPECT_EQ(velto_context_get_base_gravity(context), VELTO_GRAVITY_WEST);
    EXPECT_EQ(velto_context_get_gravity_hint(context), VELTO_GRAVITY_HINT_LINE);
    EXPECT_EQ(velto_context_get_language(context), velto_language_from_string("ja"));
}

TEST_F(ContextTest, FontDescriptionIsCopied)
{
    VeltoFontDescription *desc = velto_font_description_from_string("Serif Bold 9");
    velto_context_set_font_description(context, desc);
    // The family is changed in the caller's description only after it was set, so the context must
    // still say Serif.
    velto_font_description_set_family(desc, "Monospace");
    const VeltoFontDescription *got = velto_context_get_font_description(context);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got, desc);
    EXPECT_STREQ(velto_font_description_get_family(got), "Serif");
    EXPECT_EQ(velto_font_description_get_weight(got), VELTO_WEIGHT_BOLD);
    velto_font_description_free(desc);
}

TEST_F(ContextTest, ContextKeepsItsFontMapAlive)
{
    VeltoFontMap *own = velto_ft2_font_map_new();
    VeltoContext *c = velto_font_map_create_context(own);
    // From here the context holds the only reference to the map, so the check below depends on the
    // context having taken its own.
    g_object_unref(own);
    ASSERT_TRUE(G_IS_OBJECT(velto_context_get_font_map(c)));
    g_object_unref(c);
}

TEST_F(ContextTest, FinalizeFreesBindingOptions)
{
    // The counter is static because the free function is a plain pointer and its lambda cannot
    // capture a local. It is reset since a static keeps its value when the test is repeated in one
    // process.
    static int freed = 0;
    freed = 0;
    VeltoContext *c = velto_font_map_create_context(map);
    context_info(c).font_options = g_malloc(4);
    context_info(c).font_options_free = [](void *p) {
        freed++;
        g_free(p);
    };
    g_object_unref(c);
    // Exactly one call is expected: 0 would mean the options leaked, and 2 that they were freed
    // twice.
    EXPECT_EQ(freed, 1);
}

} // namespace
