// Radius lookups and axis-parallel crossings of revolution profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "RevolutionTestUtil.h"
#include "simulation/tools/RevolutionProfile.h"

namespace {

using modifier::Normal2D;
using modifier::Solution;
using revtest::J2DProfileList;

std::vector<Solution> crossings(const J2DProfileList& p, float rho) {
    std::vector<Solution> out;
    modifier::getSolutions(p, out, rho);
    return out;
}

void expectSolution(const Solution& s, float z, float nr, float nz) {
    EXPECT_NEAR(s.z, z, 1e-5f);
    EXPECT_NEAR(s.nr, nr, 1e-5f);
    EXPECT_NEAR(s.nz, nz, 1e-5f);
}

// A stepped tool: radius 3 up to height 4, radius 1 up to height 8.
void stepped(J2DProfileList& p) { revtest::addLines(p, {{0, 0}, {3, 0}, {3, 4}, {1, 4}, {1, 8}, {0, 8}}); }

TEST(RevolutionProfile, RadiusAndNormalOfLinesAndArcs) {
    J2DProfileList p;
    revtest::addLines(p, {{0, 0}, {2, 0}, {4, 4}});  // a taper widening upward
    Normal2D n;
    EXPECT_FLOAT_EQ(modifier::getProfileRay(p, 2, n), 3.0f);
    const float s = 1.0f / std::sqrt(5.0f);
    EXPECT_NEAR(n.nr, 2 * s, 1e-6f);  // (dy, -dx) of the unit direction (1, 2)/sqrt 5
    EXPECT_NEAR(n.nz, -s, 1e-6f);

    J2DProfileList ball;
    revtest::ballNose(ball, 2, 6);
    const float y = 2 - std::sqrt(3.0f);
    EXPECT_NEAR(modifier::getProfileRay(ball, y, n), 1.0f, 1e-5f);
    EXPECT_NEAR(n.nr, 0.5f, 1e-5f);
    EXPECT_NEAR(n.nz, -std::sqrt(3.0f) / 2, 1e-5f);
    EXPECT_NEAR(modifier::getProfileRay(ball, 5, n), 2.0f, 1e-6f);
    EXPECT_EQ(n.nr, 1.0f);  // vertical shank
    EXPECT_EQ(n.nz, 0.0f);
}

TEST(RevolutionProfile, RadiusAboveEveryElementIsZero) {
    J2DProfileList p;
    stepped(p);
    Normal2D n{7, 7};
    EXPECT_EQ(modifier::getProfileRay(p, 8.5f, n), 0.0f);
    EXPECT_EQ(n.nr, 7.0f);
}

// The remembered lookup gives the plain lookup's radius and normal bit for
// bit, heights asked again or colliding in its table included, and a default
// normal above every element whatever the caller's normal held.
// Every height asked twice (remembered the second time), the heights just
// around every element's ends included: the same bits as the plain lookup.
void expectRadiiAsPlainLookup(const J2DProfileList& p) {
    const modifier::ProfileRadii radii(p);
    EXPECT_TRUE(std::isfinite(radii.reach()));
    std::vector<float> heights = {-0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), 0.5f, 1.0f, 8.0f, 8.5f, -1.0f, std::nanf(""), INFINITY, -INFINITY};
    for (int i = 0; i < 2000; ++i) heights.push_back(0.004f * static_cast<float>(i * 37 % 2003));
    for (const auto* e : p)
        for (const float end : {e->p0.y, e->p1.y})
            heights.insert(heights.end(), {std::nextafter(end, -INFINITY), end, std::nextafter(end, INFINITY)});
    const auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const float y : heights) {
            Normal2D expected, got{7, 7};
            const float r = modifier::getProfileRay(p, y, expected);
            EXPECT_EQ(bits(radii.at(y, got)), bits(r)) << "height " << y;
            // Row walks pass over a row farther from the axis than reach().
            if (!std::isnan(r)) {
                EXPECT_LT(std::fabs(r), radii.reach()) << "height " << y;
            }
            EXPECT_EQ(bits(got.nr), bits(expected.nr)) << "height " << y;
            EXPECT_EQ(bits(got.nz), bits(expected.nz)) << "height " << y;
        }
    }
}

TEST(RevolutionProfile, RememberedRadiiEqualThePlainLookup) {
    // Shanks, steps, tapers and arcs, and a profile whose only vertical
    // line starts it (no element below).
    J2DProfileList bullNose, ballNose, steps, openWall;
    revtest::bullNose(bullNose, 3, 1, 8);
    revtest::ballNose(ballNose, 1.5875f, 25.4f);
    stepped(steps);
    revtest::addLines(openWall, {{2, 0}, {2, 5}, {0, 5}});
    for (const J2DProfileList* p : {&bullNose, &ballNose, &steps, &openWall}) expectRadiiAsPlainLookup(*p);
    // Walls drawn downward (first, and doubling back over an upward one),
    // a wall of zero length, walls whose ends differ only in the sign of a
    // zero radius.
    J2DProfileList downFirst, doubledBack, pointWall, signedZero, downSignedZero;
    revtest::addLines(downFirst, {{2, 5}, {2, 3}, {2, 8}, {0, 8}});
    revtest::addLines(doubledBack, {{0, 0}, {2, 0}, {2, 6}, {2, 3}, {2, 8}, {0, 8}});
    revtest::addLines(pointWall, {{0, 0}, {2, 0}, {2, 0}, {2, 4}, {0, 4}});
    revtest::addLines(signedZero, {{0, 0}, {-0.0f, 4}, {0, 6}, {2, 6}, {2, 8}, {0, 8}});
    revtest::addLines(downSignedZero, {{-0.0f, 5}, {0, 3}, {2, 3}, {2, 8}, {0, 8}});
    for (const J2DProfileList* p : {&downFirst, &doubledBack, &pointWall, &signedZero, &downSignedZero})
        expectRadiiAsPlainLookup(*p);
    std::mt19937 rng(20);
    for (int i = 0; i < 30; ++i) {
        J2DProfileList p;
        revtest::randomProfile(rng, p);
        SCOPED_TRACE(i);
        expectRadiiAsPlainLookup(p);
    }
}

TEST(RevolutionProfile, FlatStepGivesAxialCrossingsAtTheUpperElementsStart) {
    J2DProfileList p;
    stepped(p);
    const auto between = crossings(p, 2);
    ASSERT_EQ(between.size(), 2u);
    expectSolution(between[0], 0, 0, -1);
    expectSolution(between[1], 4, 0, 1);
    const auto inner = crossings(p, 0.5f);  // inside up to the top face
    ASSERT_EQ(inner.size(), 2u);
    expectSolution(inner[0], 0, 0, -1);
    expectSolution(inner[1], 8, 0, 1);
    EXPECT_TRUE(crossings(p, 3.5f).empty());
}

TEST(RevolutionProfile, ExtremeRadiusOfLineAndArc) {
    J2DProfileList cyl;
    revtest::cylinder(cyl, 2, 5);
    // The vertical line's smallest x equals rho: inside over its whole height.
    const auto at = crossings(cyl, 2);
    ASSERT_EQ(at.size(), 2u);
    expectSolution(at[1], 5, 0, 1);

    // A taper from (1, 0) to (3, 4): its largest x equal to rho still crosses.
    J2DProfileList taper;
    revtest::addLines(taper, {{0, 0}, {1, 0}, {3, 4}, {0, 4}});
    const auto edge = crossings(taper, 3);
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_NEAR(edge[0].z, 4.0f, 1e-5f);

    // An arc whose largest x equals rho lies inside the line's distance.
    J2DProfileList ball;
    revtest::ball(ball, 2);
    EXPECT_TRUE(crossings(ball, ball[0]->getXMax()).empty());
}

TEST(RevolutionProfile, BallNoseCrossings) {
    J2DProfileList p;
    revtest::ballNose(p, 2, 6);
    const auto c = crossings(p, 1);
    ASSERT_EQ(c.size(), 2u);
    expectSolution(c[0], 2 - std::sqrt(3.0f), 0.5f, -std::sqrt(3.0f) / 2);
    expectSolution(c[1], 6, 0, 1);

    J2DProfileList b;
    revtest::ball(b, 2);
    const auto s = crossings(b, 1);  // the chord of the full ball
    ASSERT_EQ(s.size(), 2u);
    expectSolution(s[0], 2 - std::sqrt(3.0f), 0.5f, -std::sqrt(3.0f) / 2);
    expectSolution(s[1], 2 + std::sqrt(3.0f), 0.5f, std::sqrt(3.0f) / 2);
}

}  // namespace
