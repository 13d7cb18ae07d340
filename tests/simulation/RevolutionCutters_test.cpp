// The cutters of a revolution tool on single rays, at the boundaries where
// a ray is just cut or just not: the widest and narrowest radius, the base
// and top planes, tangents, and the travel of a sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "RevolutionTestUtil.h"
#include "RowWalkCheck.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionSweptCutters.h"

namespace {

using Eigen::Vector3f;
using revtest::J2DProfileList;
using simtest::Interval;

// A stepped tool: radius 3 up to height 4, radius 1 up to height 8.
void stepped(J2DProfileList& p) { revtest::addLines(p, {{0, 0}, {3, 0}, {3, 4}, {1, 4}, {1, 8}, {0, 8}}); }

std::vector<Interval> gone(modifier::Cutter& c, const Vector3f& o, const Vector3f& u) {
    return revtest::removed(revtest::cutRay(c, o, u));
}

void expectGone(const std::vector<Interval>& g, std::vector<Interval> expected) {
    ASSERT_EQ(g.size(), expected.size());
    for (std::size_t i = 0; i < g.size(); ++i) {
        EXPECT_NEAR(g[i].first, expected[i].first, 1e-5f) << i;
        EXPECT_NEAR(g[i].second, expected[i].second, 1e-5f) << i;
    }
}

TEST(RevolutionPerpCutter, BasePlaneTopPlaneAndTangent) {
    J2DProfileList p;
    stepped(p);
    modifier::RevolutionPerpCutter cutter(p, 8);
    const Vector3f u(1, 0, 0);
    const float s = std::sqrt(8.0f);  // half chord at distance 1 from the axis, radius 3
    expectGone(gone(cutter, {-5, 1, 2}, u), {{5 - s, 5 + s}});
    // On the base plane the radius is the flat bottom's: its start, on the axis.
    expectGone(gone(cutter, {-5, 1, 0}, u), {});
    J2DProfileList open;  // no flat bottom: the side wall starts the profile
    revtest::addLines(open, {{3, 0}, {3, 4}, {1, 4}, {1, 8}, {0, 8}});
    modifier::RevolutionPerpCutter openCutter(open, 8);
    expectGone(gone(openCutter, {-5, 1, 0}, u), {{5 - s, 5 + s}});
    expectGone(gone(cutter, {-5, 0.5f, 8}, u), {{5 - std::sqrt(0.75f), 5 + std::sqrt(0.75f)}});
    expectGone(gone(cutter, {-5, 0.5f, 8.001f}, u), {});
    expectGone(gone(cutter, {-5, 0.5f, -0.001f}, u), {});
    expectGone(gone(cutter, {-5, 3, 2}, u), {});  // tangent
}

TEST(RevolutionPerpCutter, RowWalkCutsAsRayByRay) {
    // A ball nose (a changing radius, then a straight shank) and steps.
    J2DProfileList ballNose, steps;
    revtest::ballNose(ballNose, 2, 10);
    stepped(steps);
    for (const J2DProfileList* profile : {&ballNose, &steps}) {
        modifier::RevolutionPerpCutter cutter(*profile, revtest::profileHeight(*profile));
        rowtest::expectRowWalksAsRays(cutter, 2);
    }
}

TEST(RevolutionParallelCutter, WidestAndNarrowestRadius) {
    J2DProfileList p;
    stepped(p);
    modifier::RevolutionParallelCutter cutter(p, 8, 3, 1);
    const Vector3f up(0, 0, 1), down(0, 0, -1);
    expectGone(gone(cutter, {3, 0, -2}, up), {});             // at the widest radius
    expectGone(gone(cutter, {0, 1, -2}, up), {{2, 10}});      // at the narrowest: crossings, whole height
    expectGone(gone(cutter, {0.3f, 0.4f, -2}, up), {{2, 10}});  // inside the narrowest: the shortcut
    expectGone(gone(cutter, {0, 2, -2}, up), {{2, 6}});       // the wide part only
    expectGone(gone(cutter, {0, 2, 10}, down), {{6, 10}});
}

TEST(RevolutionParallelCutter, RaysJustInsideTheWidestRadiusAreCut) {
    // The wide part of the stepped tool has radius 3: a ray whose distance
    // from the axis rounds to just below 3 is cut there, one at 3 is not.
    J2DProfileList p;
    stepped(p);
    modifier::RevolutionParallelCutter cutter(p, 8, 3, 1);
    const Vector3f up(0, 0, 1);
    const float below = std::nextafter(3.0f, 0.0f);
    const struct {
        float x, y;
    } rays[] = {{below, 0}, {0, -below}, {-below, -0.0f}, {1.8f, std::nextafter(2.4f, 0.0f)},
                {std::nextafter(-2.4f, 0.0f), 1.8f}, {2.1213202f, 2.1213202f}};
    for (const auto& r : rays) {
        SCOPED_TRACE(::testing::Message() << r.x << " " << r.y);
        const float rho = std::hypot(r.x, r.y);
        if (rho < 3.0f) {
            expectGone(gone(cutter, {r.x, r.y, -2}, up), {{2, 6}});
        } else {
            expectGone(gone(cutter, {r.x, r.y, -2}, up), {});
        }
    }
    expectGone(gone(cutter, {3, 0, -2}, up), {});
    expectGone(gone(cutter, {0, -3, -2}, up), {});
    expectGone(gone(cutter, {3.0001f, 0, -2}, up), {});
}

TEST(RevolutionParallelCutter, ThinMaterialAtTheTipAndTheTopIsCut) {
    // A ball nose of radius 2 and height 10: along a ray at distance rho from
    // the axis the tool spans [2 - sqrt(4 - rho^2), 10]. A sliver of material
    // straddling either end loses what lies inside; one just outside is kept.
    // Rays start near and far from the tool, up and down the axis.
    J2DProfileList p;
    revtest::ballNose(p, 2, 10);
    modifier::RevolutionParallelCutter cutter(p, 10, 2, 0);
    const float e = 1e-3f;
    for (float rho : {0.0f, 0.5f, 1.0f, 1.9f, 1.999f}) {
        const float tip = 2.0f - std::sqrt(4.0f - rho * rho);
        for (float oz : {-3.0f, 5.0f, 40.0f, -900.0f}) {
            for (bool up : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "rho " << rho << " oz " << oz << " up " << up);
                const Vector3f u(0, 0, up ? 1.0f : -1.0f);
                const Vector3f o(rho, 0, oz);
                // Heights on the ray of the tool's tip and top.
                const float tTip = up ? tip - oz : oz - tip;
                const float tTop = up ? 10.0f - oz : oz - 10.0f;
                const float inside = up ? 1.0f : -1.0f;  // along the ray into the tool from the tip
                for (float t : {tTip, tTop}) {
                    const float into = t == tTip ? inside : -inside;
                    bool changed = false;
                    const auto left = revtest::cutRay(cutter, o, u, &changed, {{t - e, t + e}});
                    EXPECT_TRUE(changed);
                    ASSERT_EQ(left.size(), 1u);
                    // What is left is the half outside the tool.
                    const float outer = into > 0 ? left[0].first : left[0].second;
                    const float cutEnd = into > 0 ? left[0].second : left[0].first;
                    EXPECT_NEAR(outer, t - into * e, 1e-6f * (1.0f + std::fabs(t)));
                    EXPECT_NEAR(cutEnd, t, 2e-4f * (1.0f + std::fabs(t)));
                    const float away = t - into * 4 * e;
                    const auto kept = revtest::cutRay(cutter, o, u, &changed, {{away - e, away + e}});
                    EXPECT_FALSE(changed);
                    EXPECT_EQ(kept.size(), 1u);
                }
            }
        }
    }
}

TEST(RevolutionSkewCutter, ArcStartingAtTheTopOfItsCircleHasNoTester) {
    // A cylinder of radius 1 up to height 2, then a bulge that starts at the
    // top of its circle (centre (1, 1), from (1, 2) clockwise to (2, 1))
    // rises nowhere: it gets no tester, so its band adds no node.
    J2DProfileList p;
    revtest::addLines(p, {{0, 0}, {1, 0}, {1, 2}});
    auto cutter = std::unique_ptr<modifier::RevolutionSkewCutter>(
        modifier::RevolutionSkewCutter::build(p, 2, 1, 1));
    const Vector3f u = Vector3f(1, 0, 1).normalized();
    const auto g = gone(*cutter, Vector3f(-1.5f, 0, 0) - 1.0f * u, u);
    // Enters the side wall at x = -1 (z = 0.5), leaves through the top at z = 2 (x = 0.5).
    expectGone(g, {{1.0f + 0.5f * std::sqrt(2.0f), 1.0f + 2.0f * std::sqrt(2.0f)}});
}

TEST(RevolutionSweptCutters, TravelStripAndHeight) {
    J2DProfileList p;
    stepped(p);
    modifier::ZCutter z(p, 8);
    z.setLength(2.5f);
    // Along the motion: the whole travel when within the radius at the ray's height.
    expectGone(gone(z, {2, 3, -1}, {0, 0, 1}), {{1, 3.5f}});
    expectGone(gone(z, {2, 3.01f, -1}, {0, 0, 1}), {});
    expectGone(gone(z, {6, 1, 4}, {0, 0, -1}), {{1.5f, 4}});
    // Across the motion: the strip's width at the ray's height, on the travel plane too.
    modifier::YCutter y(p, 8);
    y.setLength(2.5f);
    expectGone(gone(y, {0.5f, -5, 0}, {0, 1, 0}), {{2, 8}});
    expectGone(gone(y, {0, -5, 2.6f}, {0, 1, 0}), {});
    // Along the axis: the strip's crossings at |y|, within the travel.
    modifier::XCutter x(p, 8, 3, 1);
    x.setLength(2.5f);
    expectGone(gone(x, {-1, 2, 0}, {1, 0, 0}), {{1, 5}});
    expectGone(gone(x, {-1, 0.5f, 2.5f}, {1, 0, 0}), {{1, 9}});
    expectGone(gone(x, {-1, 3, 1}, {1, 0, 0}), {});
}

TEST(RevolutionSweptCutters, ZeroRadiusRemovesNothing) {
    // A tool that is a bare line on its axis above a disc: no solid there.
    J2DProfileList p;
    revtest::addLines(p, {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 3}});
    modifier::ZCutter z(p, 3);
    z.setLength(2);
    bool changed = true;
    revtest::cutRay(z, {2, 0, -1}, {0, 0, 1}, &changed);
    EXPECT_FALSE(changed);
    modifier::YCutter y(p, 3);
    y.setLength(2);
    const auto left = revtest::cutRay(y, {2, -5, 1}, {0, 1, 0}, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(left.size(), 1u);  // not split at a point
}

}  // namespace
