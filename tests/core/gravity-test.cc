// SPDX-License-Identifier: MIT
// Gravity: rotations, the gravity of a matrix and of a script.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Angles are in radians. East and west are opposite quarter turns, and auto, which names no
// direction, gives 0 like south.
TEST(Gravity, ToRotation)
{
    const struct {
        VeltoGravity g;
        double radians;
    } cases[] = {
        {VELTO_GRAVITY_SOUTH, 0.0},   {VELTO_GRAVITY_EAST, -G_PI_2}, {VELTO_GRAVITY_NORTH, G_PI},
        {VELTO_GRAVITY_WEST, G_PI_2}, {VELTO_GRAVITY_AUTO, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(velto_gravity_to_rotation(c.g), c.radians) << c.g;
}

TEST(Gravity, ForMatrix)
{
    const struct {
        const char *name;
        // Each row applies its own transformation to the matrix it is given; the identity row
        // leaves it alone.
        std::function<void(VeltoMatrix *)> build;
        VeltoGravity expected;
    } cases[] = {
        {"identity", [](VeltoMatrix *) {}, VELTO_GRAVITY_SOUTH},
        {"quarter turn clockwise", [](VeltoMatrix *m) { velto_matrix_rotate(m, 90); },
         VELTO_GRAVITY_EAST},
        {"half turn", [](VeltoMatrix *m) { velto_matrix_rotate(m, 180); }, VELTO_GRAVITY_NORTH},
        {"three quarters", [](VeltoMatrix *m) { velto_matrix_rotate(m, 270); }, VELTO_GRAVITY_WEST},
        {"quarter turn back", [](VeltoMatrix *m) { velto_matrix_rotate(m, -90); },
         VELTO_GRAVITY_WEST},
        {"slight turn", [](VeltoMatrix *m) { velto_matrix_rotate(m, 30); }, VELTO_GRAVITY_SOUTH},
        {"mostly turned", [](VeltoMatrix *m) { velto_matrix_rotate(m, 60); }, VELTO_GRAVITY_EAST},
        {"flipped", [](VeltoMatrix *m) { velto_matrix_scale(m, 1, -1); }, VELTO_GRAVITY_NORTH},
        {"translation only", [](VeltoMatrix *m) { velto_matrix_translate(m, 40, 40); },
         VELTO_GRAVITY_SOUTH},
    };
    for (const auto &c : cases) {
        // The transformations build on what the matrix already holds, so each row needs a fresh
        // identity.
        VeltoMatrix m = VELTO_MATRIX_INIT;
        c.build(&m);
        // The result is the nearest quarter turn: 30 degrees is still south, 60 already east. 270
        // and -90 are the same turn and both give west. A vertical flip counts as north, and
        // translation has no influence.
        EXPECT_EQ(velto_gravity_get_for_matrix(&m), c.expected) << c.name;
    }
    // A null matrix counts as the identity.
    EXPECT_EQ(velto_gravity_get_for_matrix(nullptr), VELTO_GRAVITY_SOUTH);
}

// The natural hint keeps the base gravity for scripts that can be set upright in vertical lines,
// such as Han or Hangul, and gives south for Latin and Arabic. The strong hint keeps the base for
// either kind. The line hint differs from natural for Han with a north base, which becomes south,
// while east and west are kept. An auto base ends up as south in the rows that use it.
TEST(Gravity, ForScript)
{
    const auto LATIN = G_UNICODE_SCRIPT_LATIN, HAN = G_UNICODE_SCRIPT_HAN;
    const auto S = VELTO_GRAVITY_SOUTH, E = VELTO_GRAVITY_EAST, N = VELTO_GRAVITY_NORTH,
               W = VELTO_GRAVITY_WEST, A = VELTO_GRAVITY_AUTO;
    const auto NAT = VELTO_GRAVITY_HINT_NATURAL, STR = VELTO_GRAVITY_HINT_STRONG,
               LINE = VELTO_GRAVITY_HINT_LINE;
    const struct {
        // Rows pass GLib's script constants without a cast, so this type has to stay compatible
        // with them.
        VeltoScript script;
        VeltoGravity base;
        VeltoGravityHint hint;
        VeltoGravity expected;
    } cases[] = {
        {LATIN, S, NAT, S},
        {LATIN, E, NAT, S},
        {LATIN, N, NAT, S},
        {LATIN, W, NAT, S},
        {HAN, E, NAT, E},
        {HAN, W, NAT, W},
        {HAN, N, NAT, N},
        {HAN, A, NAT, S},
        {G_UNICODE_SCRIPT_HIRAGANA, E, NAT, E},
        {G_UNICODE_SCRIPT_KATAKANA, E, NAT, E},
        {G_UNICODE_SCRIPT_HANGUL, W, NAT, W},
        {G_UNICODE_SCRIPT_BOPOMOFO, E, NAT, E},
        {G_UNICODE_SCRIPT_YI, E, NAT, E},
        {G_UNICODE_SCRIPT_ARABIC, E, NAT, S},
        {LATIN, E, STR, E},
        {LATIN, N, STR, N},
        {HAN, W, STR, W},
        {LATIN, A, STR, S},
        {LATIN, E, LINE, S},
        {HAN, E, LINE, E},
        {HAN, N, LINE, S},
        {HAN, W, LINE, W},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velto_gravity_get_for_script(c.script, c.base, c.hint), c.expected)
            << "script " << c.script << " base " << c.base << " hint " << c.hint;
}

} // namespace
