// Exact chords and node normals of the cylinder, sphere, cone and rhombus
// cutters on rays whose answers are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../RowWalkCheck.h"
#include "../SimulationTestUtil.h"
#include "simulation/tools/ConeCutters.h"
#include "simulation/tools/CylinderCutters.h"
#include "simulation/tools/RhombusCutter.h"
#include "simulation/tools/SphereCutter.h"

namespace {

using Eigen::Vector3f;
using simtest::CutterRay;
using simtest::Interval;

constexpr float kTol = 1e-5f;

// The ray was cut exactly once, from `entry` to `exit`, with these node normals.
void expectChord(const CutterRay& ray, float entry, float exit, const Vector3f& nIn, const Vector3f& nOut) {
    const std::vector<Interval> got = simtest::intervals(ray.data);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].second, entry, kTol);
    EXPECT_NEAR(got[1].first, exit, kTol);
    EXPECT_TRUE(ray.entryNormal().isApprox(nIn, kTol)) << ray.entryNormal().transpose();
    EXPECT_TRUE(ray.exitNormal().isApprox(nOut, kTol)) << ray.exitNormal().transpose();
}

void expectUncut(const CutterRay& ray) {
    EXPECT_EQ(simtest::intervals(ray.data), (std::vector<Interval>{{-100, 100}}));
}

struct RayCase {
    const char* name;
    Vector3f u, o;
    bool cuts;
    float entry, exit;
    Vector3f nIn, nOut;
};

void runCases(modifier::Cutter& cutter, const std::vector<RayCase>& cases) {
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        CutterRay ray;
        cutter.setDirection(c.u.normalized());
        EXPECT_EQ(cutter.cut(ray.cursor, c.o), c.cuts);
        if (c.cuts)
            expectChord(ray, c.entry, c.exit, c.nIn, c.nOut);
        else
            expectUncut(ray);
    }
}

const Vector3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

TEST(CylinderCutters, PerpendicularRays) {
    modifier::CylinderPerpCutter cutter(2, 10);
    runCases(cutter, {
        {"through the axis", X, {-5, 0, 3}, true, 3, 7, X, -X},
        {"on the base plane", X, {-5, 0, 0}, true, 3, 7, X, -X},
        {"on the top plane", -Y, {0, 5, 10}, true, 3, 7, -Y, Y},
        {"above the top", X, {-5, 0, std::nextafter(10.0f, 11.0f)}, false, 0, 0, X, X},
        {"tangent to the wall", X, {-5, 2, 3}, false, 0, 0, X, X},
    });
}

TEST(CylinderCutters, ParallelRays) {
    modifier::CylinderParallelCutter cutter(2, 10);
    runCases(cutter, {
        {"upward", Z, {1, 1, -2}, true, 2, 12, Z, -Z},
        {"downward", -Z, {1, 1, 20}, true, 10, 20, -Z, Z},
        {"on the wall", Z, {2, 0, -2}, true, 2, 12, Z, -Z},
        {"outside the wall", Z, {2.001f, 0, -2}, false, 0, 0, Z, Z},
    });
}

struct RowCase {
    const char* name;
    Vector3f u, start, step;
    bool misses;
};

// A row the cutter rules out as a whole must hold no ray that the cutter
// changes: every ray of it, walked as the piece walks a row, stays uncut.
void runRowCases(modifier::Cutter& cutter, const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        cutter.setDirection(c.u);
        EXPECT_EQ(cutter.missesRow(c.start, c.step), c.misses);
        if (!c.misses) continue;
        Vector3f o = c.start;
        for (int n = 0; n < 64; ++n, o += c.step) {
            CutterRay ray;
            EXPECT_FALSE(cutter.cut(ray.cursor, o)) << n;
            expectUncut(ray);
        }
    }
}

TEST(CylinderCutters, PerpendicularRowsAlongTheAxis) {
    modifier::CylinderPerpCutter cutter(2, 10);
    const float past = std::nextafter(2.0f, 3.0f), short_ = std::nextafter(2.0f, 1.0f);
    runRowCases(cutter, {
        {"outside the wall", X, {-5, 2.5f, -1}, {0, 0, 0.3f}, true},
        {"tangent to the wall", X, {-5, 2, -1}, {0, 0, 0.3f}, true},
        {"just past the wall, downward", Y, {past, 5, 12}, {0, 0, -0.3f}, true},
        {"just inside the wall", X, {-5, short_, -1}, {0, 0, 0.3f}, false},
        {"through the axis", Y, {0, -5, -1}, {0, 0, 0.3f}, false},
        {"a negative zero start", Y, {-0.0f, -5, -1}, {0, 0, 0.3f}, false},
        {"a row leaving the axis direction", X, {-5, 2.5f, -1}, {0, -0.1f, 0.3f}, false},
        {"not a number", X, {-5, NAN, -1}, {0, 0, 0.3f}, true},
    });
}

TEST(CylinderCutters, ParallelRowsAcrossTheAxis) {
    modifier::CylinderParallelCutter cutter(2, 10);
    const float past = std::nextafter(2.0f, 3.0f);
    runRowCases(cutter, {
        {"x past the wall", Z, {past, -6, -2}, {0, 0.3f, 0}, true},
        {"x past the wall on the other side, downward", -Z, {-2.5f, -6, 20}, {0, 0.3f, 0}, true},
        {"x on the wall", Z, {2, -6, -2}, {0, 0.3f, 0}, false},
        {"x inside", Z, {1, -6, -2}, {0, 0.3f, 0}, false},
        {"a row that also moves in x", Z, {2.5f, -6, -2}, {-0.1f, 0.3f, 0}, false},
        {"y not a number", Z, {2.5f, NAN, -2}, {0, 0.3f, 0}, false},
        {"a step not a number", Z, {2.5f, -6, -2}, {0, NAN, 0}, false},
    });
}

TEST(CylinderCutters, PerpendicularRowWalkCutsAsRayByRay) {
    modifier::CylinderPerpCutter cutter(2, 10);
    cutter.bottom = 0.5f;
    rowtest::expectRowWalksAsRays(cutter, 2);
}

TEST(CylinderCutters, ParallelRowWalkCutsAsRayByRay) {
    modifier::CylinderParallelCutter cutter(2, 10);
    cutter.bottom = 0.5f;
    const Vector3f step(0, 0.3f, 0);
    const float inside = std::nextafter(2.0f, 0.0f);
    const struct {
        const char* name;
        Vector3f u, start;
    } rows[] = {
        {"through the axis, upward", Z, {0, -3, -1}},
        {"off the axis, downward", -Z, {1.2f, -3, 12}},
        {"negative zeros", Z, {-0.0f, -3, -0.0f}},
        {"grazing the wall", Z, {inside, -3, -1}},
        {"outside", Z, {2.5f, -3, -1}},
        {"y not a number", Z, {1, NAN, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rowtest::expectRowWalkAsRays(cutter, row.u, row.start, step);
    }
    // Exactly on the wall where y passes 0.
    rowtest::expectRowWalkAsRays(cutter, Z, {2, -3, -1}, {0, 0.5f, 0});
    rowtest::expectRowWalkAsRays(cutter, Z, {0.5f, -3, -1}, {0.01f, 0.3f, 0});
}

TEST(CylinderCutters, SkewRays) {
    modifier::CylinderSkewCutter cutter(2, 10);
    runCases(cutter, {
        // Wall at x = -2 (t = 5, z = 5), then the top (t = 11.25).
        {"wall to top", {0.6f, 0, 0.8f}, {-5, 0, 1}, true, 5, 11.25f, X, -Z},
        // Base (t = 2.5), then the wall at x = 2 (t = 3 / 0.28).
        {"base to wall", {0.28f, 0, 0.96f}, {-1, 0, -2.4f}, true, 2.5f, 3 / 0.28f, Z, -X},
        {"downward, top to wall", {0.28f, 0, -0.96f}, {-1, 0, 12.4f}, true, 2.5f, 3 / 0.28f, -Z, -X},
        {"both wall hits below the base", {0.6f, 0, 0.8f}, {-5, 0, -10}, false, 0, 0, X, X},
    });
}

TEST(CylinderCutters, AZRangeBelowZero) {
    modifier::CylinderParallelCutter parallel(2, 0);
    parallel.bottom = -3;
    CutterRay ray;
    parallel.setDirection(Z);
    ASSERT_TRUE(parallel.cut(ray.cursor, {0, 0, -5}));
    expectChord(ray, 2, 5, Z, -Z);
}

TEST(SphereCutter, Rays) {
    modifier::SphereCutter cutter(2);
    runCases(cutter, {
        {"through the centre", Z, {0, 0, -5}, true, 3, 7, Z, -Z},
        {"starting inside", X, {1, 0, 0}, true, -3, 1, X, -X},
        {"wholly behind the start", Z, {0, 0, 5}, false, 0, 0, X, X},
        {"missing", Z, {2.5f, 0, -5}, false, 0, 0, X, X},
    });
}

// r = 2, h = 4: hyp = sqrt(20), sA = 1 / sqrt(5), cA = 2 / sqrt(5).
const float sA = 1 / std::sqrt(5.0f), cA = 2 / std::sqrt(5.0f);

TEST(ConeCutters, PerpendicularRays) {
    modifier::ConePerpCutter cutter(2, 4);
    runCases(cutter, {
        // Radius 1 at z = 2.
        {"through the axis", X, {-5, 0, 2}, true, 4, 6, {cA, 0, -sA}, {-cA, 0, -sA}},
        {"on the base plane", Y, {0, -5, 0}, true, 3, 7, {0, cA, -sA}, {0, -cA, -sA}},
        {"at the apex height", X, {-5, 0, 4}, false, 0, 0, X, X},
        {"tangent to the section", X, {-5, 1, 2}, false, 0, 0, X, X},
    });
}

TEST(ConeCutters, ParallelRays) {
    modifier::ConeParallelCutter cutter(2, 4);
    runCases(cutter, {
        // The lateral surface over (1, 0) is at z = 2.
        {"upward", Z, {1, 0, -1}, true, 1, 3, Z, {-cA, 0, -sA}},
        {"downward", -Z, {1, 0, 10}, true, 8, 10, {-cA, 0, -sA}, Z},
        // On the axis the apex node takes the axis, pointing down, as normal.
        {"upward on the axis", Z, {0, 0, -1}, true, 1, 5, Z, -Z},
        {"downward on the axis", -Z, {0, 0, 10}, true, 6, 10, -Z, Z},
        {"outside the base", Z, {2.01f, 0, -1}, false, 0, 0, X, X},
    });
}

TEST(ConeCutters, SkewRays) {
    modifier::ConeSkewCutter cutter(2, 4);
    const Vector3f steep = Vector3f(0.1f, 0, 1).normalized();
    const Vector3f shallow = Vector3f(1, 0, 0.1f).normalized();
    const Vector3f apex(0, 0, 4);
    // A steep ray through the apex: from the base plane up to the apex.
    const float tApex = 10, tBase = tApex - 4 / steep[2];
    // A shallow ray that enters the lateral surface at height 1 (radius 1.5)
    // and leaves it at the height where x = 2 (1 - z / 4) - not the base.
    const Vector3f o(-1.5f - 10 * shallow[0], 0, 1 - 10 * shallow[2]);
    runCases(cutter, {
        {"steep through the apex", steep, apex - tApex * steep, true, tBase, tApex, Z, -Z},
    });

    // The shallow ray: its chord is the part between the two lateral hits.
    CutterRay ray;
    cutter.setDirection(shallow);
    ASSERT_TRUE(cutter.cut(ray.cursor, o));
    const std::vector<Interval> got = simtest::intervals(ray.data);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].second, 10, 1e-4f);
    // Exit where x = 2 (1 - z / 4) on the ray: x = -1.5 + s ux, z = 1 + s uz.
    const float s = 3.0f / (shallow[0] + 0.5f * shallow[2]);
    EXPECT_NEAR(got[1].first, 10 + s, 1e-4f);
    EXPECT_NEAR(ray.entryNormal().z(), -sA, kTol);
    EXPECT_NEAR(ray.exitNormal().z(), -sA, kTol);
}

// The sign of the quadratic's leading coefficient decides which part of the
// line is inside: a shallow line that only touches the apex keeps its
// material, whatever rounding does to its double root.
TEST(ConeCutters, AShallowRayTouchingTheApexRemovesNothing) {
    modifier::ConeSkewCutter cutter(2, 4);
    for (const float slope : {0.05f, 0.1f, 0.3f, 0.45f}) {
        SCOPED_TRACE(slope);
        const Vector3f u = Vector3f(1, 0.2f, slope).normalized();
        CutterRay ray;
        cutter.setDirection(u);
        cutter.cut(ray.cursor, Vector3f(0, 0, 4) - 20 * u);
        for (float t = -99; t < 99; t += 0.5f) {
            if (std::fabs(t - 20) > 1e-3f) {
                EXPECT_TRUE(ray.data.isFull(t)) << t;
            }
        }
    }
}

// A steep line crosses both nappes: the part inside the cone runs from the
// base plane to the lower nappe, not between the two roots.
TEST(ConeCutters, ASteepRayNearTheApexRemovesItsPartInsideTheCone) {
    modifier::ConeSkewCutter cutter(2, 4);
    const Vector3f u = Vector3f(0.3f, 0.1f, 1).normalized();
    for (const float below : {1e-6f, 1e-4f, 1e-2f}) {
        SCOPED_TRACE(below);
        // The ray passes the axis at height 4 - below.
        const Vector3f o = Vector3f(0, 0, 4 - below) - 10 * u;
        CutterRay ray;
        cutter.setDirection(u);
        ASSERT_TRUE(cutter.cut(ray.cursor, o));
        const float tBase = -o[2] / u[2];
        const std::vector<Interval> got = simtest::intervals(ray.data);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].second, tBase, 1e-4f);
        EXPECT_TRUE(ray.entryNormal().isApprox(Z, kTol));
        // It leaves the cone just past the axis, within `below` of the apex.
        EXPECT_GT(got[1].first, 10.0f);
        EXPECT_LT(got[1].first, 10.0f + 2 * below / u[2] + 1e-4f);
        EXPECT_TRUE(ray.exitNormal().allFinite());
    }
}

TEST(ConeCutters, SweptPrism) {
    // r = 2, h = 4, swept 3 along z'.
    modifier::ConeSweptCutter cutter(2, 4, 3);
    runCases(cutter, {
        // Across y' at x' = 2 (half width 1): side plane 2 then side plane 1.
        {"across the section", Y, {2, -5, 1}, true, 4, 6, {-sA, cA, 0}, {-sA, -cA, 0}},
        {"along the sweep", Z, {1, 0, -1}, true, 1, 4, Z, -Z},
        {"along the axis", X, {-1, 0, 1}, true, 1, 5, X, {-sA, -cA, 0}},
        {"parallel to the base, behind it", Y, {-0.1f, -5, 1}, false, 0, 0, X, X},
        {"parallel to the base, on it", Y, {0, -5, 1}, true, 3, 7, {-sA, cA, 0}, {-sA, -cA, 0}},
    });
}

// a = 2, b = 1, c = 1: slab normals (1, -2) / sqrt(5) and (1, 2) / sqrt(5), d0 = 2 / sqrt(5).
TEST(RhombusCutter, Rays) {
    modifier::RhombusCutter cutter(2, 1, 1);
    const float k = 1 / std::sqrt(5.0f);
    runCases(cutter, {
        {"vertical through the middle", Z, {0, 0, -1}, true, 1, 3, Z, -Z},
        // Through the vertices (-2, 0) and (2, 0): the later slab names the face.
        {"through two vertices", X, {-5, 0, 1}, true, 3, 7, {k, 2 * k, 0}, {-k, -2 * k, 0}},
        {"on the bottom plane", X, {-5, 0, 0}, true, 3, 7, {k, 2 * k, 0}, {-k, -2 * k, 0}},
        {"on the top plane", X, {-5, 0, 2}, true, 3, 7, {k, 2 * k, 0}, {-k, -2 * k, 0}},
        {"above the top", X, {-5, 0, 2.001f}, false, 0, 0, X, X},
        {"wholly behind the start", X, {5, 0, 1}, false, 0, 0, X, X},
    });
    // Parallel to slab 1's faces: on its face n . p = -d0 the ray is inside,
    // on n . p = +d0 outside.
    const Vector3f along(2 * k, k, 0), n1(k, -2 * k, 0);
    const float d0 = 2 * k;
    CutterRay onLower, onUpper;
    cutter.setDirection(along);
    EXPECT_TRUE(cutter.cut(onLower.cursor, -d0 * n1 - 5 * along + Vector3f(0, 0, 1)));
    EXPECT_FALSE(cutter.cut(onUpper.cursor, d0 * n1 - 5 * along + Vector3f(0, 0, 1)));
}

}  // namespace
