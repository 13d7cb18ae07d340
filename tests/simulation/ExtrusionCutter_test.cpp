// The extrusion cutter ray by ray: convex parts, circular segments, their
// shared boundaries, orientation, the symmetric build's frame and the
// profiles that cannot make a tool.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtrusionProfiles.h"
#include "SimulationTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/tools/ExtrusionOutline.h"
#include "simulation/tools/ExtrusionSkewCutter.h"
#include "simulation/tools/ExtrusionTool.h"

namespace {

using Eigen::Vector3f;
using extest::ProfileSpec;
using modifier::ExtrusionSkewCutter;
using parametric::J2DPoint;
using simtest::Interval;

constexpr float kFar = 100.0f;  // rays start full from -kFar to kFar

// What the cutter removes from a full ray o + t*u, as intervals of t.
struct Cut {
    std::vector<Interval> removed;
    modifier::DexelData ray;
};

std::unique_ptr<Cut> cutRay(ExtrusionSkewCutter& cutter, const Vector3f& o, const Vector3f& u) {
    auto result = std::make_unique<Cut>();
    simtest::fill(result->ray, {{-kFar, kFar}});
    modifier::Dexel dexel;
    dexel.data = &result->ray;
    dexel.direction = u;
    cutter.setDirection(u);
    cutter.cut(dexel, o);
    result->removed = extest::removedFrom(result->ray, -kFar, kFar);
    return result;
}

void expectIntervals(const std::vector<Interval>& got, const std::vector<Interval>& want, float tol = 1e-4f) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tol) << "interval " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tol) << "interval " << i;
    }
}

std::unique_ptr<ExtrusionSkewCutter> cutterOf(const ProfileSpec& spec, float height, std::size_t start = 0,
                                               bool backwards = false) {
    auto profile = extest::makeProfile(spec, start, backwards);
    std::string why;
    std::unique_ptr<ExtrusionSkewCutter> cutter(ExtrusionSkewCutter::build(*profile, height, &why));
    EXPECT_TRUE(cutter) << why;
    return cutter;
}

ProfileSpec lines(std::vector<J2DPoint> points) {
    const std::size_t n = points.size();
    return {std::move(points), std::vector<float>(n, 0.0f), std::vector<bool>(n, false)};
}

const ProfileSpec kSquare = lines({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
const ProfileSpec kEll = lines({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

TEST(ExtrusionCutter, SquareRemovesItsSpanWithTheCrossedEdgesNormals) {
    auto cutter = cutterOf(kSquare, 2.0f);
    EXPECT_EQ(cutter->getParts().size(), 1u);
    EXPECT_TRUE(cutter->getEars().empty());
    auto cut = cutRay(*cutter, Vector3f(-3, 0.5f, 1), Vector3f::UnitX());
    expectIntervals(cut->removed, {{3, 4}});
    const auto& segs = simtest::intervals(cut->ray);
    ASSERT_EQ(segs.size(), 2u);
    // The material left below ends on the face x = 0, seen from the tool.
    EXPECT_TRUE(cut->ray.getSegment(0)->m_upper.normal.isApprox(Vector3f(1, 0, 0)));
    EXPECT_TRUE(cut->ray.getSegment(1)->m_lower.normal.isApprox(Vector3f(-1, 0, 0)));
}

TEST(ExtrusionCutter, RayAlongTheExtrusionTakesBaseAndTopNormals) {
    auto cutter = cutterOf(kSquare, 2.0f);
    for (float dir : {1.0f, -1.0f}) {
        auto cut = cutRay(*cutter, Vector3f(0.5f, 0.5f, 1 - 5 * dir), Vector3f(0, 0, dir));
        expectIntervals(cut->removed, {{4, 6}});
        EXPECT_TRUE(cut->ray.getSegment(0)->m_upper.normal.isApprox(Vector3f(0, 0, dir)));
        EXPECT_TRUE(cut->ray.getSegment(1)->m_lower.normal.isApprox(Vector3f(0, 0, -dir)));
    }
}

TEST(ExtrusionCutter, RayBesideTheHeightRemovesNothing) {
    auto cutter = cutterOf(kSquare, 2.0f);
    for (float z : {-0.01f, 2.01f}) EXPECT_TRUE(cutRay(*cutter, Vector3f(-3, 0.5f, z), Vector3f::UnitX())->removed.empty());
}

// The L's parts share a diagonal; rays across it, along it and in its plane
// remove one interval each.
TEST(ExtrusionCutter, RaysAcrossAndOnTheDiagonalRemoveOneInterval) {
    auto cutter = cutterOf(kEll, 1.0f);
    ASSERT_EQ(cutter->getParts().size(), 2u);
    std::vector<std::unique_ptr<parametric::PointList>> parts;
    parametric::PointList outline;
    for (const J2DPoint& p : kEll.points) outline.add(p);
    modifier::splitPoly(outline, parts, false);
    ASSERT_EQ(parts.size(), 2u);
    // The diagonal: the edge the two parts share.
    J2DPoint a, b;
    bool found = false;
    for (int i = 0; i < static_cast<int>(parts[0]->number()) && !found; ++i) {
        a = *parts[0]->p(i);
        b = *parts[0]->pn(i + 1);
        for (int j = 0; j < static_cast<int>(parts[1]->number()); ++j)
            if (parts[1]->p(j)->x == b.x && parts[1]->p(j)->y == b.y && parts[1]->pn(j + 1)->x == a.x &&
                parts[1]->pn(j + 1)->y == a.y)
                found = true;
    }
    ASSERT_TRUE(found);
    const Vector3f along = Vector3f(b.x - a.x, b.y - a.y, 0).normalized();
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // In the plane of the diagonal, along it: the whole diagonal is inside.
    auto on = cutRay(*cutter, Vector3f(a.x, a.y, 0.5f) - 4 * along, along);
    expectIntervals(on->removed, {{4, 4 + length}});
    // Along the extrusion through its middle.
    auto up = cutRay(*cutter, Vector3f(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), -2), Vector3f::UnitZ());
    expectIntervals(up->removed, {{2, 3}});
    // Across it, level and tilted.
    for (const Vector3f& u : {Vector3f(0, 1, 0), Vector3f(1, 1, 0).normalized(), Vector3f(0.3f, 1, 0.2f).normalized()}) {
        const Vector3f mid(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f);
        auto across = cutRay(*cutter, mid - 6 * u, u);
        EXPECT_EQ(across->removed.size(), 1u) << u.transpose();
    }
}

// An arc bulging out adds its segment; cutting in, it leaves a notch that
// splits a ray through it in two.
TEST(ExtrusionCutter, BulgeAddsAndNotchRemoves) {
    // The square's right side as a half circle about (1, 0.5).
    ProfileSpec bulge = kSquare;
    bulge.rho[1] = 0.5f;
    auto out = cutterOf(bulge, 1.0f);
    expectIntervals(cutRay(*out, Vector3f(-3, 0.5f, 0.5f), Vector3f::UnitX())->removed, {{3, 4.5f}});
    // On the chord, which both the square and the segment bound.
    expectIntervals(cutRay(*out, Vector3f(1, -3, 0.5f), Vector3f::UnitY())->removed, {{3, 4}});
    expectIntervals(cutRay(*out, Vector3f(1, 0.5f, -3), Vector3f::UnitZ())->removed, {{3, 4}});
    // A rectangle whose right side cuts in as a half circle about (2, 0.5).
    ProfileSpec notch = lines({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    notch.rho[1] = -0.5f;
    auto in = cutterOf(notch, 1.0f);
    expectIntervals(cutRay(*in, Vector3f(-3, 0.5f, 0.5f), Vector3f::UnitX())->removed, {{3, 4.5f}});
    const float h = 0.5f - std::sqrt(0.25f - 0.0625f);
    expectIntervals(cutRay(*in, Vector3f(1.75f, -3, 0.5f), Vector3f::UnitY())->removed, {{3, 3 + h}, {4 - h, 4}});
}

// A ray tilted from the extrusion by less than the old parallel threshold
// (q = ux^2 + uy^2 below 2^-16) meets the segment where it passes the tool,
// not where it starts.
TEST(ExtrusionCutter, SlightlyTiltedRayMeetsTheSegmentAlongTheTool) {
    ProfileSpec bulge = kSquare;
    bulge.rho[1] = 0.5f;  // half circle about (1, 0.5) out to x = 1.5
    auto cutter = cutterOf(bulge, 10.0f);
    const float e = 0.0038f;
    const Vector3f u = Vector3f(e, 0, std::sqrt(1 - e * e));
    ASSERT_LT(e * e, 1.52587890625e-05f);
    // Through x = 1.3 (inside the segment only) and x = 1 (on the chord)
    // at mid-height; both start far below, outside the disc's side.
    for (float x : {1.3f, 1.0f}) {
        const Vector3f o(x - 55 * e / u[2], 0.5f, -50);
        auto cut = cutRay(*cutter, o, u);
        expectIntervals(cut->removed, {{50 / u[2], 60 / u[2]}}, 1e-3f);
    }
}

// A diagonal from (0.5, 1.75) to (-0.75, 3) continues an edge of the
// outline; rays on that line, level (45 degrees, with the tool's corners
// off the origin) or along the extrusion, are inside.
TEST(ExtrusionCutter, RaysOnADiagonalInLineWithAnEdge) {
    const ProfileSpec grazed = lines({{3, -0.25f}, {0.5f, 1.75f}, {0.25f, 2.25f}, {-0.75f, 3}, {-1, 3.25f}, {-1, -2.75f}});
    auto cutter = cutterOf(grazed, 1.0f);
    const Vector3f u = Vector3f(-1, 1, 0).normalized();
    const float root2 = std::sqrt(2.0f);
    auto level = cutRay(*cutter, Vector3f(4.25f, -2, 0.5f), u);
    ASSERT_EQ(level->removed.size(), 1u);
    EXPECT_NEAR(level->removed[0].first, (4.25f - (3 - 4 * 0.5f / 6.5f)) * root2, 1e-4f);
    EXPECT_GT(level->removed[0].second, 5 * root2 - 1e-4f);
    for (float x : {0.25f, 0.0f, -0.5f, -0.625f})
        expectIntervals(cutRay(*cutter, Vector3f(x, 2.25f - x, -1), Vector3f::UnitZ())->removed, {{1, 2}});
}

// An L whose reflex corner joins the opposite corner along 45 degrees, with
// a segment that moves the middle of its bounds off the lattice of its
// corners: rays along the diagonal and through it are inside.
TEST(ExtrusionCutter, RaysAlongADiagonalOfAnOffCentreOutline) {
    ProfileSpec ell = lines({{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}});
    ell.rho[1] = 0.6f;
    auto cutter = cutterOf(ell, 1.0f);
    ASSERT_EQ(cutter->getParts().size(), 2u);
    const float root2 = std::sqrt(2.0f);
    for (float z : {0.5f, 0.25f}) {
        auto along = cutRay(*cutter, Vector3f(-3, -3, z), Vector3f(1, 1, 0).normalized());
        expectIntervals(along->removed, {{2 * root2, 3 * root2}});
    }
    for (float x : {-0.75f, -0.5f, -0.25f})
        expectIntervals(cutRay(*cutter, Vector3f(x, x, -1), Vector3f::UnitZ())->removed, {{1, 2}});
}

// Far from the origin, rays starting far from the tool: the parts' shared
// boundary still joins, with no sliver left on the diagonal.
TEST(ExtrusionCutter, FarToolAndFarRaysLeaveNoSliver) {
    ProfileSpec far = kEll;
    for (J2DPoint& p : far.points) p = J2DPoint(p.x + 1000, p.y + 1000);
    auto cutter = cutterOf(far, 1.0f);
    ASSERT_EQ(cutter->getParts().size(), 2u);
    for (const Vector3f& u : {Vector3f(0.6f, 0.8f, 0), Vector3f(0.8f, 0.6f, 0), Vector3f(1, 1, 0).normalized(),
                              Vector3f(0.3f, 0.9f, 0.1f).normalized()}) {
        // Through (1000.5, 1000.5, 0.5), inside the L's corner square, from 3000 away.
        const Vector3f at(1000.5f, 1000.5f, 0.5f);
        const Vector3f o = at - 3000 * u;
        modifier::DexelData ray;
        simtest::fill(ray, {{2990, 3010}});
        modifier::Dexel dexel;
        dexel.data = &ray;
        dexel.direction = u;
        cutter->setDirection(u);
        cutter->cut(dexel, o);
        const auto left = simtest::intervals(ray);
        ASSERT_EQ(left.size(), 2u) << u.transpose();
        EXPECT_LT(left[0].second, 3000 - 0.5f) << u.transpose();
        EXPECT_GT(left[1].first, 3000 + 0.5f) << u.transpose();
    }
}

// The L with a segment bulging from its bottom side and a notch in its
// right side, in every start element and both orientations: the same cuts.
TEST(ExtrusionCutter, StartElementAndOrientationDoNotMatter) {
    ProfileSpec spec = kEll;
    spec.rho[0] = 1.5f;   // (0,0) -> (2,0) bulging below
    spec.rho[4] = -0.6f;  // (1,2) -> (0,2) cutting in from the top
    auto reference = cutterOf(spec, 1.0f);
    std::vector<Vector3f> dirs = {Vector3f::UnitX(), Vector3f::UnitY(), Vector3f::UnitZ(),
                                  Vector3f(1, 2, 0.5f).normalized(), Vector3f(-1, 1, 0).normalized()};
    for (bool backwards : {false, true}) {
        for (std::size_t start = 0; start < spec.points.size(); ++start) {
            auto other = cutterOf(spec, 1.0f, start, backwards);
            ASSERT_TRUE(other);
            EXPECT_GT(other->getParts().size(), 1u) << "start " << start << (backwards ? " backwards" : "");
            for (const Vector3f& u : dirs)
                for (float a = -1.3f; a < 3.3f; a += 0.25f)
                    for (float b = 0.125f; b < 2.0f; b += 0.25f) {
                        // Rays through the plane point (a, b) at mid-height.
                        const Vector3f at = u[2] == 0 ? Vector3f(a, b, 0.5f) : Vector3f(a, b - 1.0f, 0.5f);
                        const Vector3f o = at - 5 * u;
                        auto want = cutRay(*reference, o, u);
                        auto got = cutRay(*other, o, u);
                        SCOPED_TRACE(testing::Message() << "start " << start << " backwards " << backwards
                                                        << " ray " << o.transpose() << " / " << u.transpose());
                        expectIntervals(got->removed, want->removed, 1e-5f);
                    }
        }
    }
}

// A disc of two half circles: no convex part, two segments sharing a
// diameter as their chord.
TEST(ExtrusionCutter, DiscOfTwoArcs) {
    ProfileSpec disc{{{1, 0}, {-1, 0}}, {1.0f, 1.0f}, {false, false}};
    auto cutter = cutterOf(disc, 1.0f);
    EXPECT_TRUE(cutter->getParts().empty());
    EXPECT_EQ(cutter->getEars().size(), 2u);
    expectIntervals(cutRay(*cutter, Vector3f(-3, 0, 0.5f), Vector3f::UnitX())->removed, {{2, 4}});
    expectIntervals(cutRay(*cutter, Vector3f(-3, 0.6f, 0.5f), Vector3f::UnitX())->removed, {{2.2f, 3.8f}});
    expectIntervals(cutRay(*cutter, Vector3f(0, 0, -1), Vector3f::UnitZ())->removed, {{1, 2}});
}

// The swept cutter of a revolution profile: in its frame a profile point
// (x, y) lies at (y, -x) and its mirror at (y, x); parts and segments agree.
TEST(ExtrusionCutter, SymmetricBuildHasPartsAndSegmentsInTheSweepFrame) {
    // A ball end of radius 1 on a shank up to height 3.
    parametric::J2DProfileList ball;
    ball.append(parametric::J2DArc::build({0, 0}, {1, 1}, 1.0f, true));
    ball.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{1, 1}, parametric::J2DPoint{1, 3}));
    ball.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{1, 3}, parametric::J2DPoint{0, 3}));
    std::unique_ptr<ExtrusionSkewCutter> cutter(ExtrusionSkewCutter::buildSimmetric(ball));
    ASSERT_TRUE(cutter);
    EXPECT_EQ(cutter->getParts().size(), 1u);
    EXPECT_EQ(cutter->getEars().size(), 2u);
    EXPECT_EQ(cutter->getHeight(), 1.0f);
    for (float h : {0.3f, 0.5f, 1.0f, 2.0f, 2.9f}) {
        const float r = h < 1 ? std::sqrt(1 - (h - 1) * (h - 1)) : 1.0f;
        auto across = cutRay(*cutter, Vector3f(h, -5, 0.5f), Vector3f::UnitY());
        expectIntervals(across->removed, {{5 - r, 5 + r}}, 2e-4f);
    }
    // Along the axis, half a radius off it.
    expectIntervals(cutRay(*cutter, Vector3f(-5, 0.5f, 0.5f), Vector3f::UnitX())->removed,
                    {{5 + 1 - std::sqrt(0.75f), 8}}, 2e-4f);
    cutter->setHeight(4.0f);
    expectIntervals(cutRay(*cutter, Vector3f(2, 0, -1), Vector3f::UnitZ())->removed, {{1, 5}});

    // A stepped shank: the symmetric decomposition joins the step's corner
    // to its mirror; a ray on that diagonal is inside.
    parametric::J2DProfileList step;
    step.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{0, 0}, parametric::J2DPoint{2, 0}));
    step.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{2, 0}, parametric::J2DPoint{2, 1}));
    step.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{2, 1}, parametric::J2DPoint{1, 1}));
    step.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{1, 1}, parametric::J2DPoint{1, 3}));
    step.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{1, 3}, parametric::J2DPoint{0, 3}));
    std::unique_ptr<ExtrusionSkewCutter> stepped(ExtrusionSkewCutter::buildSimmetric(step));
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->getParts().size(), 2u);
    for (auto [h, r] : {std::pair{0.5f, 2.0f}, {1.0f, 2.0f}, {2.0f, 1.0f}})
        expectIntervals(cutRay(*stepped, Vector3f(h, -5, 0.5f), Vector3f::UnitY())->removed, {{5 - r, 5 + r}});
    expectIntervals(cutRay(*stepped, Vector3f(-5, 1.5f, 0.5f), Vector3f::UnitX())->removed, {{5, 6}});
}

// Profiles that bound no proper region make no tool: null, with a line.
TEST(ExtrusionTool, RefusesEmptyOpenAndSelfCrossingProfiles) {
    struct Case {
        const char* reason;
        ProfileSpec spec;
        float height;
        bool close;
    };
    ProfileSpec sagging = lines({{0, 0}, {4, 0}, {4, 1}, {0, 1}});
    sagging.rho[2] = -2.1f;  // the top cuts in below the bottom side
    const std::vector<Case> cases = {
        {"empty profile", lines({}), 1.0f, true},
        {"empty profile", lines({{0, 0}, {1, 1}}), 1.0f, true},
        {"open profile", lines({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1.0f, false},
        {"self-crossing profile", lines({{0, 0}, {2, 2}, {2, 0}, {0, 1}}), 1.0f, true},
        {"self-crossing profile", sagging, 1.0f, true},
        {"height not positive", kSquare, 0.0f, true},
    };
    for (const Case& c : cases) {
        auto profile = extest::makeProfile(c.spec);
        if (!c.close) {
            // All but the closing element.
            auto open = std::make_unique<parametric::J2DProfileList>();
            for (std::size_t i = 0; i + 1 < profile->size(); ++i) open->append((*profile)[i]->clone());
            profile = std::move(open);
        }
        parametric::JExtrusion shape(*profile, c.height);
        std::unique_ptr<modifier::ExtrusionTool> tool;
        const std::string log = testlog::captureLog([&] { tool = modifier::ExtrusionTool::build(shape, 0.1f); });
        EXPECT_EQ(tool, nullptr) << c.reason;
        EXPECT_NE(log.find(std::string("ExtrusionTool: cannot make a tool of this extrusion (") + c.reason + ")"),
                  std::string::npos)
            << log;
    }
}

}  // namespace
