/*
 * Checks geom::Color in both directions, from a packed integer to float components and back
 * through getRGB, and then truncSaturate by itself. Most comparisons are exact, so a change of
 * precision or rounding in the conversions shows up here. Out-of-range input is covered too:
 * getRGB does not clamp a component to one byte, and truncSaturate clamps only at the limits of
 * the integer type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Color.h"
#include "geometry/Numeric.h"

namespace {

// k/255 rounded once to float.
float byte(int k) { return static_cast<float>(k / 255.0); }

TEST(Color, ConstantsAreTheNearestFloats) {
    struct Case { geom::Color c; float r, g, b; };
    const Case cases[] = {
        {geom::COLOR_WHITE, 1, 1, 1},
        {geom::COLOR_RED, 1, 0, 0},
        {geom::COLOR_GREEN, 0, 1, 0},
        {geom::COLOR_BLUE, 0, 0, 1},
        {geom::COLOR_PINK, 1, byte(192), byte(203)},
        {geom::COLOR_ORANGE, 1, byte(165), 0},
        {geom::COLOR_DEEP_PINK, 1, byte(20), byte(147)},
        {geom::COLOR_CYAN, 0, 1, 1},
        {geom::COLOR_YELLOW, 1, 1, 0},
        {geom::COLOR_DARK_GRAY, byte(169), byte(169), byte(169)},
        {geom::COLOR_GRAY, byte(128), byte(128), byte(128)},
        {geom::COLOR_SILVER, byte(192), byte(192), byte(192)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.c.r, k.r);
        EXPECT_EQ(k.c.g, k.g);
        EXPECT_EQ(k.c.b, k.b);
    }
    // The same values as printed to seven digits.
    EXPECT_NEAR(geom::COLOR_SILVER.r, 0.7529412, 1e-7);
    EXPECT_NEAR(geom::COLOR_DEEP_PINK.g, 0.07843138, 1e-8);
}

TEST(Color, PackedConstructorDividesEachByteBy255) {
    // FF is red, 80 is green (128) and 00 is blue.
    const geom::Color c(0x00FF8000);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, static_cast<float>(128.0 / 255.0));
    EXPECT_EQ(c.b, 0.0f);
    const geom::Color black;
    EXPECT_EQ(black.r, 0.0f);
    EXPECT_EQ(black.g, 0.0f);
    EXPECT_EQ(black.b, 0.0f);
}

TEST(Color, GetRGBTruncatesInDoublePrecision) {
    EXPECT_EQ(geom::COLOR_RED.getRGB(), 0xFF0000);
    EXPECT_EQ(geom::COLOR_SILVER.getRGB(), 0xC0C0C0);
    // 0.5 * 255 = 127.5 is cut to 127 = 0x7F; rounding up would give 0x80.
    EXPECT_EQ(geom::Color(0.5f, 0.5f, 0.5f).getRGB(), 0x7F7F7F);
    for (int packed : {0x000000, 0x123456, 0xFFFFFF, 0x010203, 0xA0B0C0}) {
        EXPECT_EQ(geom::Color(packed).getRGB(), packed) << std::hex << packed;
    }
}

TEST(Color, GetRGBOutOfRangeSpillsWithoutUndefinedBehaviour) {
    // Blue at 2.0 gives 510 = 0x1FE, which spills one bit into green.
    EXPECT_EQ(geom::Color(0.0f, 0.0f, 2.0f).getRGB(), 0x1FE);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(geom::Color(nan, nan, nan).getRGB(), 0);
    const float inf = std::numeric_limits<float>::infinity();
    (void)geom::Color(inf, -inf, 1e30f).getRGB();  // defined, whatever bits it gives
    // Blue comes to -1, whose bits are all set, so the sign reaches past the blue byte into the
    // whole packed value.
    EXPECT_EQ(geom::Color(0.0f, 0.0f, -1.0f / 255.0f).getRGB(), -1);
}

TEST(Numeric, TruncSaturate) {
    EXPECT_EQ(geom::truncSaturate<int>(2.9), 2);
    EXPECT_EQ(geom::truncSaturate<int>(-2.9), -2);
    // A plain cast of NaN or of the two huge values below to int is undefined in C++; here NaN
    // gives 0 and the others stop at the limits.
    EXPECT_EQ(geom::truncSaturate<int>(std::nan("")), 0);
    EXPECT_EQ(geom::truncSaturate<int>(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(geom::truncSaturate<int>(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(geom::truncSaturate<int>(2147483647.0), 2147483647);
    // One past the largest int and exact in double, so this is the first whole number that has to
    // be clamped.
    EXPECT_EQ(geom::truncSaturate<int>(2147483648.0), 2147483647);
}

}  // namespace
