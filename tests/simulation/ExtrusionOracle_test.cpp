// Random profiles of lines and arcs, convex and concave, arcs bulging out
// and cutting in: what the extrusion removes, ray by ray and from a piece at
// random and at exactly axis-aligned poses, is the region the profile
// bounds, whatever its start element and orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CutOracle.h"
#include "ExtrusionProfiles.h"
#include "SimulationTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/ExtrusionOutline.h"
#include "simulation/tools/ExtrusionSkewCutter.h"
#include "simulation/tools/ExtrusionTool.h"
#include "simulation/tools/Tool.h"

namespace {

using Eigen::Vector3f;
using parametric::J2DPoint;

// Points within this distance of the extrusion's surface are not judged, so float rounding in the
// cut or in the pose cannot turn a correct result into a failure.
constexpr float kMargin = 1e-3f;

// +1 inside the extrusion, -1 outside, 0 too close to its surface to judge.
int classify(const extest::Region& region, float height, const Vector3f& q) {
    // The slab between base and top is tested first, since a point beyond either face by more than
    // the margin is outside whatever its x and y.
    if (q[2] < -kMargin || q[2] > height + kMargin) return -1;
    const int plane = region.classify(J2DPoint(q[0], q[1]), kMargin);
    // Near the base or top only an outside verdict of the plane still holds. With height 2, a
    // point at z = 2.0005 gives 0 above the region's inside and -1 beside the region.
    if (q[2] < kMargin || q[2] > height - kMargin) return plane > 0 ? 0 : plane;
    return plane;
}

// The profile is the spec built with a random start element and orientation, and it is the
// profile, not the spec, that the tests cut and judge with. Owning it through a unique_ptr makes a
// scene movable but not copyable.
struct Scene {
    extest::ProfileSpec spec;
    std::unique_ptr<parametric::J2DProfileList> profile;
    float height;
};

// A positive grid asks for corners on a lattice of that step, and zero for free positions. All
// draws come from the caller's generator, so adding or removing one changes every later scene of
// that test.
Scene randomScene(std::mt19937& rng, float grid) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Scene s;
    s.spec = extest::randomProfile(rng, J2DPoint(grid > 0 ? 0.25f : unit(rng) - 0.5f, 0.5f * unit(rng)), grid);
    // The remainder needs at least one point in the spec and gives a start from 0 to size - 1.
    const std::size_t start = rng() % s.spec.points.size();
    const bool backwards = rng() % 2 == 1;
    s.profile = extest::makeProfile(s.spec, start, backwards);
    // On the grid the height is 4 to 15 quarters, that is 1 to 3.75, so base and top can fall on
    // lattice planes too. A remainder of 5 gives 0.25 * 9 = 2.25. Off the grid it lies between 1
    // and 4.
    s.height = grid > 0 ? 0.25f * static_cast<float>(4 + rng() % 12) : 1.0f + 3.0f * unit(rng);
    return s;
}

// Rays lying on the chords and the diagonals between convex parts, and
// rays through points on them along the extrusion.
std::vector<std::pair<Vector3f, Vector3f>> boundaryRays(const parametric::J2DProfileList& profile, float height) {
    // The outline is split here again to get at the corners of the parts. Every edge of every part
    // gives rays, so besides the diagonals the outline's own sides and chords are covered, and a
    // diagonal two parts share is used once for each of them.
    modifier::ExtrusionOutline outline;
    testlog::captureLog([&] { modifier::makeOutline(profile, outline); });
    std::vector<std::unique_ptr<parametric::PointList>> parts;
    testlog::captureLog([&] { modifier::splitPoly(outline.points, parts, false); });
    std::vector<std::pair<Vector3f, Vector3f>> rays;
    for (const auto& part : parts)
        for (int i = 0; i < static_cast<int>(part->number()); ++i) {
            // On the last pass i + 1 equals number(), so this relies on pn wrapping round to the
            // first point; that pass covers the closing edge.
            const J2DPoint a = *part->p(i), b = *part->pn(i + 1);
            const Vector3f u = Vector3f(b.x - a.x, b.y - a.y, 0).normalized();
            // Half and a quarter of the height keep the level rays well clear of base and top,
            // where classify would give no verdict. Starting 4 before the corner puts the edge at
            // t = 4 onwards.
            for (float z : {0.5f * height, 0.25f * height})
                rays.emplace_back(Vector3f(a.x, a.y, z) - 4 * u, u);
            // From z = -3 the ray passes the tool between t = 3 and 3 + height, at most 7, which
            // is within the 16 units sampled below.
            rays.emplace_back(Vector3f(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), -3), Vector3f::UnitZ());
        }
    return rays;
}

// Along each ray, points the cutter left full must lie outside the
// extrusion and points it emptied inside, except near its surface.
TEST(ExtrusionOracle, RaysThroughRandomProfiles) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Ten reports end the sampling, as one wrong cut would otherwise fail at hundreds of
    // neighbouring samples.
    int failures = 0;
    for (int trial = 0; trial < 150 && failures < 10; ++trial) {
        const Scene s = randomScene(rng, trial % 2 == 0 ? 0.25f : 0.0f);
        std::string why;
        std::unique_ptr<modifier::ExtrusionSkewCutter> cutter(
            modifier::ExtrusionSkewCutter::build(*s.profile, s.height, &why));
        ASSERT_TRUE(cutter) << "trial " << trial << ": " << why << "\n" << extest::describe(*s.profile);
        auto rays = boundaryRays(*s.profile, s.height);
        const extest::Region region(*s.profile);
        const Vector3f axes[3] = {Vector3f::UnitX(), Vector3f::UnitY(), Vector3f::UnitZ()};
        for (int k = 0; k < 60; ++k) {
            // Every third ray is parallel to an axis, taking x, y and z in turn: k = 0, 3, 6 and 9
            // give x, y, z and x again. Random directions would practically never hit these cases.
            Vector3f u = k % 3 == 0 ? axes[k / 3 % 3] : Vector3f(unit(rng), unit(rng), unit(rng)).normalized();
            // The height drawn runs from -0.1 to 1.1 times the tool's, so some level rays pass
            // just below the base or above the top and must stay full. The point itself lies at t
            // = 8, the middle of the sampled stretch.
            const Vector3f at(4 * unit(rng), 4 * unit(rng), s.height * (0.5f + 0.6f * unit(rng)));
            rays.emplace_back(at - 8 * u, u);
        }
        for (const auto& [o, u] : rays) {
            modifier::DexelData ray;
            simtest::fill(ray, {{-100, 100}});
            modifier::Dexel dexel;
            dexel.data = &ray;
            dexel.direction = u;
            cutter->setDirection(u);
            cutter->cut(dexel, o);
            for (float t = 0.0f; t < 16.0f && failures < 10; t += 0.01f) {
                const int inside = classify(region, s.height, o + t * u);
                // Inside must be empty and outside full, so the two flags differ on a correct
                // sample. Equal flags mean material kept inside or removed outside.
                if (inside == 0 || (inside > 0) != ray.isFull(t)) continue;
                ADD_FAILURE() << "trial " << trial << ": ray " << o.transpose() << " / " << u.transpose() << " at t "
                              << t << (inside > 0 ? " keeps material inside" : " removes material outside") << ", height "
                              << s.height << ", profile\n"
                              << extest::describe(*s.profile);
                ++failures;
            }
        }
    }
}

// The removed intervals of a full ray o + t*u.
std::vector<simtest::Interval> removedBy(modifier::ExtrusionSkewCutter& cutter, const Vector3f& o, const Vector3f& u) {
    // Each call starts from a fresh full ray, so cuts by different cutters never add up. The
    // bounds given to fill and to removedFrom have to agree, because the removed part is what is
    // missing from that span.
    modifier::DexelData ray;
    simtest::fill(ray, {{-100, 100}});
    modifier::Dexel dexel;
    dexel.data = &ray;
    dexel.direction = u;
    cutter.setDirection(u);
    cutter.cut(dexel, o);
    return extest::removedFrom(ray, -100, 100);
}

// Random profiles from every start element and in both orientations cut
// the same intervals from the same rays, level, tilted and along the
// extrusion.
TEST(ExtrusionOracle, StartAndOrientationOfRandomProfilesDoNotMatter) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 150; ++trial) {
        const float grid = trial % 2 == 0 ? 0.25f : 0.0f;
        const extest::ProfileSpec spec = extest::randomProfile(rng, J2DPoint(0.25f, 0.0f), grid);
        const float height = 2.0f;
        auto base = extest::makeProfile(spec);
        std::unique_ptr<modifier::ExtrusionSkewCutter> reference(modifier::ExtrusionSkewCutter::build(*base, height));
        ASSERT_TRUE(reference) << extest::describe(*base);
        std::vector<std::pair<Vector3f, Vector3f>> rays;
        for (int k = 0; k < 30; ++k) {
            // The remainder of k picks the kind of ray: 0 along the extrusion, 1 level, 2 tilted.
            const Vector3f u = k % 3 == 0 ? Vector3f::UnitZ()
                                          : Vector3f(unit(rng), unit(rng), k % 3 == 1 ? 0.0f : unit(rng)).normalized();
            // With height 2, the point at t = 8 has z between 0 and 2, so level rays run between
            // base and top instead of missing the tool.
            rays.emplace_back(Vector3f(4 * unit(rng), 4 * unit(rng), 1 + unit(rng)) - 8 * u, u);
        }
        for (bool backwards : {false, true})
            for (std::size_t start = 0; start < spec.points.size(); ++start) {
                auto profile = extest::makeProfile(spec, start, backwards);
                std::unique_ptr<modifier::ExtrusionSkewCutter> other(modifier::ExtrusionSkewCutter::build(*profile, height));
                ASSERT_TRUE(other);
                for (const auto& [o, u] : rays) {
                    const auto want = removedBy(*reference, o, u);
                    const auto got = removedBy(*other, o, u);
                    // The count is asserted before the ends are compared, since the loop indexes
                    // both lists. It also catches a sliver left on a shared diagonal, which would
                    // show as an extra interval even where the outer ends agree.
                    ASSERT_EQ(got.size(), want.size()) << "trial " << trial << " start " << start << " backwards "
                                                       << backwards << " ray " << o.transpose() << " / " << u.transpose()
                                                       << "\n" << extest::describe(*profile);
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        EXPECT_NEAR(got[i].first, want[i].first, 1e-4f);
                        EXPECT_NEAR(got[i].second, want[i].second, 1e-4f);
                    }
                }
            }
    }
}

// A piece of exact lattice: `n` points per axis `spacing` apart from
// `origin`, every inner ray full from 0.1 to the far end less 0.1.
std::unique_ptr<modifier::WorkPiece> latticePiece(std::size_t n, float spacing, const Vector3f& origin) {
    auto xs = std::make_unique<modifier::DexelData[]>(n * n);
    auto ys = std::make_unique<modifier::DexelData[]>(n * n);
    auto zs = std::make_unique<modifier::DexelData[]>(n * n);
    // Plain pointers are taken because the braced list in the loop copies its elements, which a
    // unique_ptr does not allow. They are used only before the arrays are moved into the piece.
    modifier::DexelData* const x = xs.get();
    modifier::DexelData* const y = ys.get();
    modifier::DexelData* const z = zs.get();
    const float top = spacing * static_cast<float>(n - 1) - 0.1f;
    // The outermost rays of each family get no material; with n = 41 the filled ones are 39 by 39.
    // Writing a + 1 < n rather than a < n - 1 avoids unsigned wrap-around for n = 0.
    for (std::size_t a = 1; a + 1 < n; ++a)
        for (std::size_t b = 1; b + 1 < n; ++b)
            for (modifier::DexelData* family : {x, y, z}) simtest::fill(family[a * n + b], {{0.1f, top}});
    // For 41 points 0.25 apart, half is 5, so an origin of (-5, -5, -5) centres the box on zero.
    const float half = 0.5f * spacing * static_cast<float>(n - 1);
    const matrix::JOBB box(origin + Vector3f(half, half, half), Vector3f(half, half, half));
    return std::make_unique<modifier::WorkPiece>(box, std::move(xs), std::move(ys), std::move(zs), n, n, n, Vector3f(spacing, spacing, spacing), origin);
}

// Samples along every inner ray of the piece against the tool at `pose`.
void checkPiece(const modifier::WorkPiece& piece, const Scene& s, const matrix::Transform& pose, int& failures,
                const std::string& what) {
    // Region and height are in the tool's frame, so each sample is brought back there by the
    // inverse pose.
    const matrix::Transform inv = matrix::rigidInverse(pose);
    const extest::Region region(*s.profile);
    // One point count and one spacing serve all three axes, so the piece has to be a cube such as
    // latticePiece makes.
    const std::size_t n = piece.nx;
    const float top = piece.m_delta[0] * static_cast<float>(n - 1);
    for (int f = 0; f < 3 && failures < 10; ++f) {
        // The two axes across the ray, in ascending order: y and z for family 0, x and z for 1, x
        // and y for 2. Index a steps along the first and b along the second.
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n; ++a)
            for (std::size_t b = 1; b + 1 < n; ++b) {
                const modifier::DexelData& ray = simtest::ray(piece, f, a, b);
                // Samples stay a margin inside the original filling, from 0.1 to 0.1 before the
                // far end; beyond it the ray is empty without any cut and would be reported as
                // lost material. The step of 0.09 does not divide the 0.25 spacing, so samples
                // fall at varying places between lattice planes.
                for (float h = 0.1f + kMargin; h < top - 0.1f - kMargin && failures < 10; h += 0.09f) {
                    Vector3f p = piece.gridOrigin;
                    p[ia] += static_cast<float>(a) * piece.m_delta[ia];
                    p[ib] += static_cast<float>(b) * piece.m_delta[ib];
                    p[f] += h;
                    const int inside = classify(region, s.height, inv * p);
                    if (inside == 0 || (inside > 0) != ray.isFull(h)) continue;
                    ADD_FAILURE() << what << ": family " << f << " at " << p.transpose()
                                  << (inside > 0 ? " keeps material inside the tool" : " lost material outside it")
                                  << " at height " << h << " of a ray with " << ray.size() << " segments";
                    ++failures;
                }
            }
    }
    EXPECT_TRUE(simtest::piecesRaysAreSound(piece)) << what;
}

// ASSERT_TRUE returns without a value and cannot be used in this function, so a failed build is
// recorded here and the null goes on to the caller, which has to assert before using it.
std::unique_ptr<modifier::ExtrusionTool> toolOf(const Scene& s) {
    parametric::JExtrusion shape(*s.profile, s.height);
    std::unique_ptr<modifier::ExtrusionTool> tool(modifier::ExtrusionTool::build(shape, 0.1f));
    EXPECT_TRUE(tool);
    return tool;
}

TEST(ExtrusionOracle, PieceAtRandomPoses) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int failures = 0;
    for (int trial = 0; trial < 12 && failures < 10; ++trial) {
        const Scene s = randomScene(rng, 0.0f);
        auto tool = toolOf(s);
        ASSERT_TRUE(tool);
        auto piece = latticePiece(41, 0.25f, Vector3f(-5, -5, -5));
        Vector3f axis(unit(rng), unit(rng), unit(rng));
        matrix::Transform pose = matrix::Transform::Identity();
        pose.linear() = Eigen::AngleAxisf(3.14159265f * unit(rng), axis.normalized()).toRotationMatrix();
        // Subtracting the turned mid-height point makes the pose carry (0, 0, height / 2) to the
        // random offset. However the tool is turned, the middle of its axis stays within 1 of the
        // piece's centre on each axis.
        pose.translation() = Vector3f(unit(rng), unit(rng), unit(rng)) - pose.linear() * Vector3f(0, 0, 0.5f * s.height);
        tool->cut(*piece, pose, matrix::Transform::Identity());
        checkPiece(*piece, s, pose, failures, "random pose, trial " + std::to_string(trial));
    }
}

// Profiles with corners on the lattice, turned by quarter turns and moved
// by whole lattice steps: rays fall exactly on chords and diagonals.
TEST(ExtrusionOracle, PieceAtAxisAlignedPoses) {
    std::mt19937 rng(11);
    int failures = 0;
    // No turn and quarter turns about z, y and x. They are written out because their entries are
    // exactly 0 and 1 in size, which keeps lattice corners on the lattice; a rotation computed
    // from a rounded angle would leave tiny residues.
    const Eigen::Matrix3f turns[4] = {
        Eigen::Matrix3f::Identity(),
        (Eigen::Matrix3f() << 0, -1, 0, 1, 0, 0, 0, 0, 1).finished(),
        (Eigen::Matrix3f() << 0, 0, 1, 0, 1, 0, -1, 0, 0).finished(),
        (Eigen::Matrix3f() << 1, 0, 0, 0, 0, -1, 0, 1, 0).finished(),
    };
    for (int trial = 0; trial < 16 && failures < 10; ++trial) {
        const Scene s = randomScene(rng, 0.25f);
        auto tool = toolOf(s);
        ASSERT_TRUE(tool);
        auto piece = latticePiece(41, 0.25f, Vector3f(-5, -5, -5));
        matrix::Transform pose = matrix::Transform::Identity();
        pose.linear() = turns[trial % 4];
        // Quarter steps from 0 to 1 in x and y and -1 in z are whole lattice steps and exact in
        // float.
        pose.translation() = Vector3f(0.25f * static_cast<float>(rng() % 5), 0.25f * static_cast<float>(rng() % 5), -1);
        tool->cut(*piece, pose, matrix::Transform::Identity());
        checkPiece(*piece, s, pose, failures, "axis-aligned pose, trial " + std::to_string(trial));
    }
}

// The tool the factory makes, in a workspace, through the shared oracle.
TEST(ExtrusionOracle, FactoryToolInAWorkspace) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 6; ++trial) {
        const Scene s = randomScene(rng, trial % 2 == 0 ? 0.25f : 0.0f);
        const extest::Region region(*s.profile);
        const float height = s.height;
        // A negative grow asks for points at least that deep inside, a positive one also accepts
        // points that far outside. With height 2, a grow of -0.01 allows z from 0.01 to 1.99 and
        // 0.01 allows -0.01 to 2.01. The region is captured by reference and must outlive the
        // lambda.
        const simtest::Membership body = [&region, height](const Vector3f& q, float grow) {
            const float m = std::fabs(grow);
            const int plane = region.classify(J2DPoint(q[0], q[1]), m);
            if (grow < 0) return plane > 0 && q[2] >= m && q[2] <= height - m;
            return plane >= 0 && q[2] >= -m && q[2] <= height + m;
        };
        parametric::JExtrusion shape(*s.profile, s.height);
        std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&shape, 0.1f));
        ASSERT_TRUE(tool);
        simtest::CutScene scene;
        ASSERT_TRUE(scene.make(std::move(tool)));
        const matrix::Transform pose = simtest::randomPose(rng);
        scene.moveTo(pose);
        scene.expectRemoved(pose, body);
        // Moved on along its axis, it has removed its body at both poses.
        matrix::Transform next = pose;
        // Applying the whole pose to (0, 0, 0.5) moves the origin along the tool's own axis and
        // leaves the rotation unchanged.
        next.translation() = pose * Vector3f(0, 0, 0.5f);
        scene.moveTo(next);
        scene.expectRemoved(next, [&](const Vector3f& q, float grow) {
            // A point q in the new frame is q + (0, 0, 0.5) in the old one: z = -0.3, below the
            // base now, was 0.2 and inside before. The two bodies together cover the whole move,
            // since the step of 0.5 is shorter than the least height of 1.
            return body(q, grow) || body(q + Vector3f(0, 0, 0.5f), grow);
        });
    }
}

}  // namespace
