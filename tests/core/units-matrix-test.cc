// SPDX-License-Identifier: MIT
// Units, pixel rounding and matrices.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Checks the arithmetic under layout: conversion between doubles and integer units, rounding of
// rectangles to pixels, and the matrix operations. Most matrix tests are tables whose rows hold a
// function that builds onto an identity matrix; the loop then sends a point or rectangle through
// the result. Transforms work in place, so the loops copy the constant row before each call.
// Points and scale factors are compared within 1e-9, rectangles and quarter turns exactly.
TEST(Units, FromAndToDouble)
{
    // One is 1024 units and results round to the nearest: 0.0004 * 1024 is about 0.41 and gives 0.
    // Values beyond the int range stop at its limits, and NAN becomes 0.
    const struct {
        double d;
        int units;
    } cases[] = {
        {0.0, 0},        {1.0, 1024},      {0.5, 512},        {-1.5, -1536}, {0.0004, 0},
        {1.0 / 1024, 1}, {1e20, G_MAXINT}, {-1e20, G_MININT}, {NAN, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velto_units_from_double(c.d), c.units) << c.d;
    EXPECT_DOUBLE_EQ(velto_units_to_double(1536), 1.5);
    EXPECT_DOUBLE_EQ(velto_units_to_double(-512), -0.5);
}

TEST(Units, ExtentsToPixels)
{
    // Edges are rounded, not sizes. In the second row the right edge is -1 + 2048 = 2047 and the
    // bottom -1 + 1026 = 1025. Inclusive takes the floor of -1 / 1024 and the ceiling of the far
    // edges, so -1 to 2 in both directions, 3 by 3. Nearest gives 0 to 2 and 0 to 1. Halves go up:
    // 512 becomes 1 and -512 becomes 0.
    const struct {
        VeltoRectangle in, inclusive, nearest;
    } cases[] = {
        {{0, 0, 2048, 1024}, {0, 0, 2, 1}, {0, 0, 2, 1}},
        {{-1, -1, 2048, 1026}, {-1, -1, 3, 3}, {0, 0, 2, 1}},
        {{512, 512, 1024, 1024}, {0, 0, 2, 2}, {1, 1, 1, 1}},
        {{511, -513, 1, 1}, {0, -1, 1, 1}, {0, -1, 1, 1}},
        {{-3000, 100, 0, 0}, {-3, 0, 1, 1}, {-3, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        VeltoRectangle inc = c.in, near = c.in;
        velto_extents_to_pixels(&inc, &near);
        EXPECT_EQ(std::tie(inc.x, inc.y, inc.width, inc.height),
                  std::tie(c.inclusive.x, c.inclusive.y, c.inclusive.width, c.inclusive.height))
            << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height;
        EXPECT_EQ(std::tie(near.x, near.y, near.width, near.height),
                  std::tie(c.nearest.x, c.nearest.y, c.nearest.width, c.nearest.height))
            << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height;
    }
    // Either rectangle may be left out, here both at once.
    velto_extents_to_pixels(nullptr, nullptr);
}

TEST(Units, ExtentsToPixelsDoesNotOverflow)
{
    // The right edge, G_MAXINT - 10 + G_MAXINT, does not fit in an int. A sum that wrapped round
    // would land left of x and make the width negative.
    VeltoRectangle r = {G_MAXINT - 10, G_MININT, G_MAXINT, G_MAXINT};
    VeltoRectangle n = r;
    velto_extents_to_pixels(&r, &n);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(n.height, 0);
}

using Build = std::function<void(VeltoMatrix *)>;

TEST(Matrix, TransformPoint)
{
    const struct {
        const char *name;
        Build build;
        double x, y, ex, ey;
    } cases[] = {
        {"identity", [](VeltoMatrix *) {}, 3, 4, 3, 4},
        {"translate", [](VeltoMatrix *m) { velto_matrix_translate(m, 10, 20); }, 1, 2, 11, 22},
        {"scale", [](VeltoMatrix *m) { velto_matrix_scale(m, 2, 3); }, 1, 1, 2, 3},
        {"rotate 90 turns x onto y", [](VeltoMatrix *m) { velto_matrix_rotate(m, 90); }, 1, 0, 0,
         1},
        {"rotate 90 turns y onto -x", [](VeltoMatrix *m) { velto_matrix_rotate(m, 90); }, 0, 1, -1,
         0},
        {"rotate 180", [](VeltoMatrix *m) { velto_matrix_rotate(m, 180); }, 1, 2, -1, -2},
        {"rotate -90", [](VeltoMatrix *m) { velto_matrix_rotate(m, -90); }, 1, 0, 0, -1},
        {"rotate 30", [](VeltoMatrix *m) { velto_matrix_rotate(m, 30); }, 2, 0, std::sqrt(3.0), 1},
        {"scale applies before the earlier translate",
         [](VeltoMatrix *m) {
             // The step added last acts first on the point: 1 is doubled to 2, then moved to 12.
             // The other order would give 22.
             velto_matrix_translate(m, 10, 0);
             velto_matrix_scale(m, 2, 2);
         },
         1, 0, 12, 0},
        {"translate applies before the earlier rotate",
         [](VeltoMatrix *m) {
             // The origin moves to (1, 0) first and is then turned onto (0, 1).
             velto_matrix_rotate(m, 90);
             velto_matrix_translate(m, 1, 0);
         },
         0, 0, 0, 1},
        {"concat applies the new matrix first",
         [](VeltoMatrix *m) {
             // Concat follows the same order: (1, 1) is moved to (6, 1) by t, then scaled to (12,
             // 2).
             velto_matrix_scale(m, 2, 2);
             VeltoMatrix t = VELTO_MATRIX_INIT;
             velto_matrix_translate(&t, 5, 0);
             velto_matrix_concat(m, &t);
         },
         1, 1, 12, 2},
    };
    for (const auto &c : cases) {
        VeltoMatrix m = VELTO_MATRIX_INIT;
        c.build(&m);
        double x = c.x, y = c.y;
        velto_matrix_transform_point(&m, &x, &y);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.name;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.name;
    }
}

TEST(Matrix, QuarterTurnsStayExact)
{
    VeltoMatrix m = VELTO_MATRIX_INIT;
    // Compared without a tolerance, because a cosine of 90 degrees taken from a rounded pi is
    // about 6e-17 and would leave a slight skew in upright text.
    velto_matrix_rotate(&m, 90);
    EXPECT_EQ(m.xx, 0.0);
    EXPECT_EQ(m.yy, 0.0);
    EXPECT_EQ(m.xy, -1.0);
    EXPECT_EQ(m.yx, 1.0);
}

TEST(Matrix, TransformDistanceIgnoresTranslation)
{
    VeltoMatrix m = VELTO_MATRIX_INIT;
    velto_matrix_translate(&m, 100, 100);
    velto_matrix_scale(&m, 2, 0.5);
    // Only the scale counts: 3 * 2 = 6 and 4 * 0.5 = 2, with the 100 left out.
    double dx = 3, dy = 4;
    velto_matrix_transform_distance(&m, &dx, &dy);
    EXPECT_DOUBLE_EQ(dx, 6);
    EXPECT_DOUBLE_EQ(dy, 2);
}

TEST(Matrix, TransformRectangles)
{
    // The result is the box round the transformed corners. Scaling 1 to 4 by 1.5 gives 1.5 to 6,
    // which in pixels widens to 1 to 6, so 5 wide. Turned by 45 degrees, a 10 pixel square spans
    // about -7.07 to 7.07 across and 0 to 14.14 down, hence -8, 0, 16 by 15.
    const struct {
        const char *name;
        Build build;
        // Picks the function and with it the unit of the rectangles. A translation of 5 is 5 in a
        // pixel rectangle but 5 * 1024 = 5120 in one measured in units.
        bool pixel;
        VeltoRectangle in, out;
    } cases[] = {
        {"identity", [](VeltoMatrix *) {}, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"rotate 90",
         [](VeltoMatrix *m) { velto_matrix_rotate(m, 90); },
         false,
         {0, 0, 10240, 20480},
         {-20480, 0, 20480, 10240}},
        {"translation in device units",
         [](VeltoMatrix *m) { velto_matrix_translate(m, 5, -1); },
         false,
         {0, 0, 1024, 1024},
         {5120, -1024, 1024, 1024}},
        {"pixel: translation as is",
         [](VeltoMatrix *m) { velto_matrix_translate(m, 5, -1); },
         true,
         {0, 0, 10, 10},
         {5, -1, 10, 10}},
        {"pixel: floor of min, ceil of max",
         [](VeltoMatrix *m) { velto_matrix_scale(m, 1.5, 1.5); },
         true,
         {1, 1, 3, 3},
         {1, 1, 5, 5}},
        {"pixel: rotate 45 bounding box",
         [](VeltoMatrix *m) { velto_matrix_rotate(m, 45); },
         true,
         {0, 0, 10, 10},
         {-8, 0, 16, 15}},
    };
    for (const auto &c : cases) {
        VeltoMatrix m = VELTO_MATRIX_INIT;
        c.build(&m);
        VeltoRectangle r = c.in;
        if (c.pixel)
            velto_matrix_transform_pixel_rectangle(&m, &r);
        else
            velto_matrix_transform_rectangle(&m, &r);
        EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height),
                  std::tie(c.out.x, c.out.y, c.out.width, c.out.height))
            << c.name << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

TEST(Matrix, FontScaleFactors)
{
    const struct {
        const char *name;
        Build build;
        double xs, ys;
    } cases[] = {
        {"identity", [](VeltoMatrix *) {}, 1, 1},
        {"scale", [](VeltoMatrix *m) { velto_matrix_scale(m, 2, 3); }, 2, 3},
        {"rotation keeps scale",
         [](VeltoMatrix *m) {
             velto_matrix_rotate(m, 37);
             velto_matrix_scale(m, 2, 3);
         },
         2, 3},
        {"translation has none", [](VeltoMatrix *m) { velto_matrix_translate(m, 50, 50); }, 1, 1},
    };
    for (const auto &c : cases) {
        VeltoMatrix m = VELTO_MATRIX_INIT;
        c.build(&m);
        double xs = 0, ys = 0;
        velto_matrix_get_font_scale_factors(&m, &xs, &ys);
        EXPECT_NEAR(xs, c.xs, 1e-9) << c.name;
        EXPECT_NEAR(ys, c.ys, 1e-9) << c.name;
    }
    // Starting from 0 shows that the call writes both factors even without a matrix, where they
    // are 1.
    double xs = 0, ys = 0;
    velto_matrix_get_font_scale_factors(nullptr, &xs, &ys);
    EXPECT_EQ(xs, 1.0);
    EXPECT_EQ(ys, 1.0);
}

TEST(Matrix, CopyFreeAndBoxedType)
{
    EXPECT_EQ(velto_matrix_copy(nullptr), nullptr);
    velto_matrix_free(nullptr);
    // The initializer runs xx, xy, yx, yy, x0, y0, as the checks on xy, x0 and y0 below depend on.
    VeltoMatrix m = {1, 2, 3, 4, 5, 6};
    VeltoMatrix *copy = velto_matrix_copy(&m);
    ASSERT_NE(copy, &m);
    EXPECT_EQ(copy->xy, 2);
    EXPECT_EQ(copy->y0, 6);
    velto_matrix_free(copy);

    ASSERT_TRUE(G_TYPE_IS_BOXED(VELTO_TYPE_MATRIX));
    auto *boxed = (VeltoMatrix *) g_boxed_copy(VELTO_TYPE_MATRIX, &m);
    EXPECT_EQ(boxed->x0, 5);
    g_boxed_free(VELTO_TYPE_MATRIX, boxed);
}

TEST(Version, NumberAndText)
{
    // The number fits the text as 1 * 10000 + 30 * 100 + 0.
    EXPECT_EQ(velto_version(), 13000);
    EXPECT_STREQ(velto_version_string(), "1.30.0");
}

} // namespace
