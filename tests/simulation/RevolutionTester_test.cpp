// Profile testers of tools of revolution, through the skew cutter that walks
// them: chords of cylinders, cones and balls on skew rays, far from the tool
// too, and the angle range of arc elements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "RevolutionTestUtil.h"
#include "simulation/tools/RevolutionArcTester.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionProfile.h"

namespace {

using Eigen::Vector3f;
using modifier::ArcTester;
using modifier::RevolutionSkewCutter;
using revtest::J2DProfileList;

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------------------
// Angle range and polar angle

TEST(GetAngle, HalfOpenRangeFromZero) {
    EXPECT_EQ(modifier::getAngle(0.0f, 1.0f), 0.0f);  // the positive x axis is 0, not 2*pi
    EXPECT_EQ(modifier::getAngle(-1e-6f, 2.0f), 0.0f);
    EXPECT_NEAR(modifier::getAngle(1.0f, 0.0f), kPi / 2, 1e-6f);
    EXPECT_NEAR(modifier::getAngle(0.0f, -1.0f), kPi, 1e-6f);
    EXPECT_NEAR(modifier::getAngle(-1.0f, 0.0f), 3 * kPi / 2, 1e-6f);
    EXPECT_NEAR(modifier::getAngle(-1.0f, 1.0f), 7 * kPi / 4, 1e-6f);
    EXPECT_LT(modifier::getAngle(-1e-3f, 1.0f), 2 * kPi);
}

TEST(ArcTester, RangesWrapThroughZero) {
    std::unique_ptr<ArcTester> ccw(ArcTester::build(3 * kPi / 2, kPi));  // 270 deg to 90 deg
    EXPECT_TRUE(ccw->wrap);
    EXPECT_TRUE(ccw->isAngleIn(0.0f));
    EXPECT_TRUE(ccw->isAngleIn(5.0f));
    EXPECT_TRUE(ccw->isAngleIn(kPi / 2 + 1e-6f));
    EXPECT_FALSE(ccw->isAngleIn(kPi));

    std::unique_ptr<ArcTester> cw(ArcTester::build(kPi / 4, -kPi / 2));  // 45 deg down to -45 deg
    EXPECT_TRUE(cw->wrap);
    EXPECT_TRUE(cw->isAngleIn(0.0f));
    EXPECT_TRUE(cw->isAngleIn(7 * kPi / 4));
    EXPECT_FALSE(cw->isAngleIn(kPi));

    std::unique_ptr<ArcTester> plain(ArcTester::build(0.0f, kPi / 3));
    EXPECT_FALSE(plain->wrap);
    EXPECT_TRUE(plain->isAngleIn(0.0f));
    EXPECT_TRUE(plain->isAngleIn(kPi / 3 + 1e-5f));
    EXPECT_FALSE(plain->isAngleIn(kPi / 2));
}

// A root of an arc whose centre lies at negative radius, at the arc's start
// but just below its band, is judged by its angle about the arc's own centre.
TEST(RevolutionArcTester, FallbackAngleAboutTheArcsOwnCentre) {
    std::unique_ptr<parametric::J2DArc> arc(
        parametric::J2DArc::build({1.0f, 0.0f}, {0.0f, std::sqrt(3.0f)}, 2.0f, true));
    ASSERT_NEAR(arc->center.x, -1.0f, 1e-6f);
    std::unique_ptr<modifier::RevolutionArcTester> tester(modifier::RevolutionArcTester::build(arc.get()));
    const Vector3f u = Vector3f(1.0f, 0.0f, 1.0f).normalized();
    tester->setDirection(u);
    // The ray passes (1, 0, -1e-6): just below the arc's start point.
    const Vector3f o = Vector3f(1.0f, 0.0f, -1e-6f) - 3.0f * u;
    modifier::CEquationSolution<4, float> roots;
    int count = 0;
    tester->addSol(o, roots, 3.0f, count);
    EXPECT_EQ(count, 1);
}

// ---------------------------------------------------------------------------
// Chords through the skew cutter

using revtest::skewCutter;

// The chord of a ray through a convex solid given by its interval function.
struct Chord {
    bool hit;
    float t0, t1;
};

Chord sphereChord(const Vector3f& o, const Vector3f& u, const Vector3f& c, float r) {
    const Eigen::Vector3d w = (o - c).cast<double>(), d = u.cast<double>();
    const double a = d.squaredNorm(), b = w.dot(d), q = w.squaredNorm() - double(r) * r;
    const double D = b * b - a * q;
    if (D <= 0) return {false, 0, 0};
    return {true, float((-b - std::sqrt(D)) / a), float((-b + std::sqrt(D)) / a)};
}

Chord cylinderChord(const Vector3f& o, const Vector3f& u, float r, float h) {
    const double ox = o.x(), oy = o.y(), ux = u.x(), uy = u.y();
    const double a = ux * ux + uy * uy, b = ox * ux + oy * uy, q = ox * ox + oy * oy - double(r) * r;
    const double D = b * b - a * q;
    if (D <= 0) return {false, 0, 0};
    double t0 = (-b - std::sqrt(D)) / a, t1 = (-b + std::sqrt(D)) / a;
    double z0 = (0 - o.z()) / u.z(), z1 = (h - o.z()) / u.z();
    if (z0 > z1) std::swap(z0, z1);
    t0 = std::max(t0, z0);
    t1 = std::min(t1, z1);
    if (t1 <= t0) return {false, 0, 0};
    return {true, float(t0), float(t1)};
}

void expectChord(modifier::Cutter& cutter, const Vector3f& o, const Vector3f& u, const Chord& c, float tol) {
    const auto gone = revtest::removed(revtest::cutRay(cutter, o, u));
    if (!c.hit) {
        EXPECT_TRUE(gone.empty()) << "o=" << o.transpose() << " u=" << u.transpose();
        return;
    }
    ASSERT_EQ(gone.size(), 1u) << "o=" << o.transpose() << " u=" << u.transpose();
    EXPECT_NEAR(gone[0].first, c.t0, tol);
    EXPECT_NEAR(gone[0].second, c.t1, tol);
}

Vector3f randomSkewDirection(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (;;) {
        Vector3f u(unit(rng), unit(rng), unit(rng));
        if (u.norm() > 0.2f && std::fabs(u.normalized().z()) > 0.05f && std::fabs(u.normalized().z()) < 0.99f)
            return u.normalized();
    }
}

// A random ray through the box |x|, |y| <= half, 0 <= z <= top, starting
// `back` units before the point it was aimed at.
void randomRay(std::mt19937& rng, float half, float top, float back, Vector3f& o, Vector3f& u) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    u = randomSkewDirection(rng);
    const Vector3f aim(half * unit(rng), half * unit(rng), top * 0.5f * (1 + unit(rng)));
    o = aim - back * u;
}

TEST(RevolutionSkewCutter, BallChordsOnRandomSkewRays) {
    J2DProfileList p;
    revtest::ball(p, 2);
    auto cutter = skewCutter(p);
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        Vector3f o, u;
        randomRay(rng, 2.2f, 4.2f, 5.0f, o, u);
        expectChord(*cutter, o, u, sphereChord(o, u, Vector3f(0, 0, 2), 2), 2e-4f);
        if (HasFailure()) break;
    }
}

TEST(RevolutionSkewCutter, CylinderChordsOnRandomSkewRays) {
    J2DProfileList p;
    revtest::cylinder(p, 1.5f, 4);
    auto cutter = skewCutter(p);
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        Vector3f o, u;
        randomRay(rng, 2.0f, 4.0f, 6.0f, o, u);
        expectChord(*cutter, o, u, cylinderChord(o, u, 1.5f, 4), 1e-4f);
        if (HasFailure()) break;
    }
}

// The same rays, started far from the tool, lose no precision: the cut
// matches the one of the ray started near the tool, shifted by the distance.
TEST(RevolutionSkewCutter, FarRayStartsCutLikeNearOnes) {
    J2DProfileList p;
    revtest::bullNose(p, 3, 1, 6);
    auto cutter = skewCutter(p);
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        Vector3f o, u;
        randomRay(rng, 3.2f, 3.0f, 4.0f, o, u);
        const auto nearCut = revtest::removed(revtest::cutRay(*cutter, o, u));
        for (float back : {300.0f, 1000.0f}) {
            const auto farCut = revtest::removed(revtest::cutRay(*cutter, o - back * u, u));
            ASSERT_EQ(farCut.size(), nearCut.size()) << "back " << back << " o=" << o.transpose();
            for (std::size_t k = 0; k < nearCut.size(); ++k) {
                EXPECT_NEAR(farCut[k].first - back, nearCut[k].first, 2e-3f);
                EXPECT_NEAR(farCut[k].second - back, nearCut[k].second, 2e-3f);
            }
        }
        if (HasFailure()) break;
    }
}

// A ray started 700 units away that passes a ball's band outside the band's
// ends but through its widest radius: the cylinder test of the shortcut
// must not cancel its terms.
TEST(RevolutionSkewCutter, FarRayThroughTheBallsEquatorBand) {
    J2DProfileList p;
    revtest::ball(p, 2.05567f);
    auto cutter = skewCutter(p);
    const Vector3f o(431.7308349609375f, 482.35519409179688f, -259.95172119140625f);
    const Vector3f u(-0.62022000551223755f, -0.68872362375259399f, 0.37548226118087769f);
    expectChord(*cutter, o, u, sphereChord(o, u, Vector3f(0, 0, 2.05567f), 2.05567f), 2e-3f);
}

// Random profiles, random skew rays, some started far from the tool: every
// sampled point of a ray inside the solid is removed, and every point clear
// of it is kept.
TEST(RevolutionSkewCutter, PointMembershipAlongRandomRays) {
    std::mt19937 rng(21);
    constexpr float kMargin = 2e-3f;
    for (int profileIndex = 0; profileIndex < 60; ++profileIndex) {
        J2DProfileList p;
        revtest::randomProfile(rng, p);
        auto cutter = skewCutter(p);
        const float H = revtest::profileHeight(p);
        const auto body = revtest::sweptBody(p, 0, 0);
        for (int i = 0; i < 40; ++i) {
            Vector3f o, u;
            const float back = i % 4 == 0 ? 700.0f : 4.0f;
            randomRay(rng, 2.6f, H, back, o, u);
            const auto left = revtest::cutRay(*cutter, o, u);
            modifier::DexelData ray;
            simtest::fill(ray, left);
            for (float t = back - 4.0f; t < back + 4.0f; t += 0.0037f) {
                const Vector3f q = o + t * u;
                const bool full = ray.isFull(t);
                if ((body(q, -kMargin) && full) || (!body(q, kMargin) && !full)) {
                    ADD_FAILURE() << (full ? "kept inside" : "removed outside") << " at t=" << t
                                  << " o=" << o.transpose() << " u=" << u.transpose() << " profile " << profileIndex;
                    return;
                }
            }
        }
    }
}

// Random profiles and skew rays: a short piece of material across an end of
// what the tool takes from a full ray loses exactly the full ray's cut
// within it, however far the ray starts from the tool; a ray whose material
// lies just clear of every cut keeps it.
TEST(RevolutionSkewCutter, ShortPiecesAcrossTheEndsOfACut) {
    std::mt19937 rng(33);
    constexpr float kHalf = 0.01f;
    int pieces = 0;
    for (int profileIndex = 0; profileIndex < 60; ++profileIndex) {
        J2DProfileList p;
        revtest::randomProfile(rng, p);
        auto cutter = skewCutter(p);
        const float H = revtest::profileHeight(p);
        for (int i = 0; i < 40; ++i) {
            Vector3f o, u;
            randomRay(rng, 2.6f, H, i % 4 == 0 ? 700.0f : 4.0f, o, u);
            const auto full = revtest::cutRay(*cutter, o, u);
            for (const simtest::Interval& gap : revtest::removed(full)) {
                for (const float end : {gap.first, gap.second}) {
                    const simtest::Interval piece(end - kHalf, end + kHalf);
                    std::vector<simtest::Interval> expected;
                    for (const simtest::Interval& left : full) {
                        const float a = std::max(left.first, piece.first), b = std::min(left.second, piece.second);
                        if (a < b) expected.emplace_back(a, b);
                    }
                    bool changed = false;
                    const auto got = revtest::cutRay(*cutter, o, u, &changed, {piece});
                    ++pieces;
                    EXPECT_TRUE(changed) << "profile " << profileIndex << " ray " << i << " end " << end;
                    ASSERT_EQ(got.size(), expected.size()) << "profile " << profileIndex << " ray " << i;
                    for (std::size_t k = 0; k < got.size(); ++k) {
                        EXPECT_EQ(got[k].first, expected[k].first);
                        EXPECT_EQ(got[k].second, expected[k].second);
                    }
                }
                // Material strictly inside the removed gap, clear of its ends, is taken whole.
                if (gap.second - gap.first > 4 * kHalf) {
                    bool changed = false;
                    const float mid = 0.5f * (gap.first + gap.second);
                    EXPECT_TRUE(revtest::cutRay(*cutter, o, u, &changed, {{mid - kHalf, mid + kHalf}}).empty());
                    EXPECT_TRUE(changed);
                }
            }
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(pieces, 1000);
}

}  // namespace
