// The skew cutter leaves a ray alone without solving its bands when no
// material lies where a node of its cut could: near the stretch of the ray
// within the tool's reach of the axis, or within a band that meets it (a
// cylinder wall the ray enters from beyond that stretch aside). Held
// against the walk through every band: on rays at all distances from the
// axis and angles to it, started near and far, with short stretches of
// material scattered along them, every ray so settled must be one that the
// walk leaves exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <random>
#include <vector>

#include "../RevolutionTestUtil.h"
#include "simulation/tools/RevolutionCutters.h"

namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;
using revtest::J2DProfileList;

void profileOf(int shape, std::mt19937& rng, J2DProfileList& p) {
    if (shape == 0) {
        revtest::ballNose(p, 3.0f, 18.0f);
    } else if (shape == 1) {
        revtest::bullNose(p, 3.0f, 1.0f, 18.0f);
    } else if (shape == 2) {  // a corner arc under a shank widening upwards
        revtest::addLines(p, {{0, 0}, {1.5f, 0}});
        revtest::addArc(p, {1.5f, 0}, {2, 0.5f}, 0.5f);
        revtest::addLines(p, {{2, 0.5f}, {2.6f, 6}, {0, 6}});
    } else {
        revtest::randomProfile(rng, p);
    }
}

// A tool of the shape, its reach and height, drawing rays at it.
struct Bench {
    Bench(int shape, std::mt19937& rng) : rng(rng) {
        profileOf(shape, rng, profile);
        setUp();
    }
    Bench(const J2DProfileList& shape, std::mt19937& rng) : rng(rng) {
        profile.appendClones(shape);
        setUp();
    }
    void setUp() {
        cutter = revtest::skewCutter(profile);
        for (const auto* e : profile) reach = std::max(reach, static_cast<double>(e->getXMax()));
        top = revtest::profileHeight(profile);
    }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
    // The direction at polar angle theta and azimuth phi.
    static Vector3d direction(double theta, double phi) {
        return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    }
    // A direction within `tilt` radians of the axis, up or down it, at any
    // azimuth.
    Vector3d steepDirection(double tilt) {
        const double theta = tilt * unit() + (rng() % 2 ? 0.0 : 3.141592653589793 - tilt);
        return direction(theta, 6.283185307179586 * unit());
    }
    // The stretch of the ray from o along u between just below the tool's
    // base and just above its top: where it starts, and its length.
    void toolStretch(const Vector3f& o, const Vector3f& u, double& from, double& length) const {
        const double tBase = (-1.0 - o.z()) / u.z(), tTop = (top + 1.0 - o.z()) / u.z();
        from = std::min(tBase, tTop);
        length = std::fabs(tTop - tBase);
    }
    // The start of a ray along ud whose line comes closest to the axis at
    // distance d and at a height from below the tool to above it, `back`
    // (one of `backs`, either sign) before that point; false for a line
    // along the axis.
    template <std::size_t N>
    bool start(const Vector3d& ud, double d, const double (&backs)[N], Vector3f& o, double& back) {
        Vector3d across = Vector3d::UnitZ().cross(ud);
        if (across.norm() < 1e-12) return false;
        across.normalize();
        const Vector3d closest = d * across + (top * (1.4 * unit() - 0.2)) * Vector3d::UnitZ();
        back = backs[rng() % N] * (rng() % 2 ? 1.0 : -1.0);
        o = (closest - back * ud).cast<float>();
        return true;
    }
    // Four short stretches of material one after the other from about
    // `from`: each up to gap times `length` past the last (the first up to
    // lead times it before `from`), up to width times it long.
    std::vector<simtest::Interval> stretches(double from, double length, double lead, double gap, double width) {
        std::vector<simtest::Interval> material;
        float at = static_cast<float>(from - lead * length * unit());
        for (int k = 0; k < 4; ++k) {
            const float lo = at + static_cast<float>(gap * length * unit()) + 1e-3f;
            const float hi = lo + static_cast<float>(width * length * unit()) + 1e-3f;
            material.emplace_back(lo, hi);
            at = hi;
        }
        return material;
    }
    // Whether any of the material lies between distances t1 and t2 (either order).
    static bool meets(const std::vector<simtest::Interval>& material, double t1, double t2) {
        for (const simtest::Interval& m : material)
            if (m.second > std::min(t1, t2) && m.first < std::max(t1, t2)) return true;
        return false;
    }
    // Whether reachSettles settles the ray holding `material`; if so, the
    // walk through every band must leave it exactly as it is.
    bool settledUnchanged(const Vector3f& o, const Vector3f& u, const std::vector<simtest::Interval>& material) {
        modifier::DexelData ray;
        simtest::fill(ray, material);
        if (!cutter->reachSettles(ray, o)) return false;
        modifier::Dexel dexel;
        dexel.direction = u;
        dexel.data = &ray;
        const bool changed = cutter->cutEveryBand(dexel, o);
        EXPECT_FALSE(changed) << std::setprecision(9) << "o=" << o.transpose() << " u=" << u.transpose();
        EXPECT_EQ(simtest::intervals(ray), material) << std::setprecision(9) << "o=" << o.transpose();
        return true;
    }

    std::mt19937& rng;
    J2DProfileList profile;
    std::unique_ptr<modifier::RevolutionSkewCutter> cutter;
    double reach = 0.0, top = 0.0;
};

TEST(RevolutionReachWindow, EveryRaySettledIsOneTheBandsLeaveUnchanged) {
    std::mt19937 rng(20);
    long settled = 0, settledWithMaterialNear = 0;
    for (int shape = 0; shape < 8 && !HasFailure(); ++shape) {
        Bench b(shape, rng);
        for (int i = 0; i < 150000 && !HasFailure(); ++i) {
            // Directions over the whole sphere, a quarter nearly across the axis.
            const double phi = 6.283185307179586 * b.unit();
            const double theta = i % 4 == 0 ? 1.5707963267948966 + (b.unit() - 0.5) * 1e-2
                                            : 3.141592653589793 * b.unit();
            const Vector3d ud = Bench::direction(theta, phi);
            const Vector3f u = ud.cast<float>().normalized();
            if (std::fabs(u.z()) < 2.0f * 1.52587890625e-05f) continue;  // the skew cutter's least slope
            // The line's closest approach to the axis from on it to beyond
            // the reach, started near and far.
            const double d = b.reach * 1.3 * b.unit();
            const double backs[] = {0.0, 3.0, 20.0, 200.0, 2e3};
            Vector3f o;
            double back = 0.0;
            if (!b.start(ud, d, backs, o, back)) continue;
            b.cutter->setDirection(u);
            // A few short stretches of material about the tool's stretch of the ray.
            std::vector<simtest::Interval> material;
            float at = static_cast<float>(back - 2.0 * b.top - 10.0);
            const double room = (4.0 * b.top + 20.0) / 3.0;
            for (int k = 0; k < 3; ++k) {
                const float from = at + static_cast<float>(room * b.unit());
                const float to = from + static_cast<float>(room * 0.3 * b.unit()) + 1e-3f;
                material.emplace_back(from, to);
                at = to + 1e-3f;
            }
            if (!b.settledUnchanged(o, u, material)) continue;
            ++settled;
            modifier::DexelData whole;
            simtest::fill(whole, {{static_cast<float>(back - 2.0 * b.top - 10.0),
                                   static_cast<float>(back + 2.0 * b.top + 10.0)}});
            modifier::Dexel dexel;
            dexel.direction = u;
            dexel.data = &whole;
            if (b.cutter->cutEveryBand(dexel, o)) ++settledWithMaterialNear;  // the tool does meet this ray
        }
    }
    EXPECT_GT(settled, 100000);
    EXPECT_GT(settledWithMaterialNear, 50000);
}

// Rays rising steeply across the axis, as the rays of a tilted tool's
// shank, pass a cylinder wall from outside: material along the wall's band
// before the stretch within the reach is no reason to solve the bands.
// Stretches of material are packed about the tool's heights on the ray, and
// every ray settled must be one the walk leaves as it was.
TEST(RevolutionReachWindow, RaysPassingAWallAreSettledBesideIt) {
    std::mt19937 rng(21);
    long settled = 0, settledWithMaterialAlongTheTool = 0;
    for (int shape = 0; shape < 6 && !HasFailure(); ++shape) {
        Bench b(shape, rng);
        for (int i = 0; i < 100000 && !HasFailure(); ++i) {
            // Directions within 80 degrees of the axis, up or down it.
            const Vector3d ud = b.steepDirection(1.4);
            const Vector3f u = ud.cast<float>().normalized();
            const double d = b.reach * 1.1 * b.unit();
            const double backs[] = {0.0, 3.0, 20.0, 200.0};
            Vector3f o;
            double back = 0.0;
            if (!b.start(ud, d, backs, o, back)) continue;
            b.cutter->setDirection(u);
            // The ray's stretch from below the tool's base to above its top.
            double from = 0.0, length = 0.0;
            b.toolStretch(o, u, from, length);
            const std::vector<simtest::Interval> material = b.stretches(from, length, 0.1, 0.3, 0.05);
            if (!b.settledUnchanged(o, u, material)) continue;
            ++settled;
            if (Bench::meets(material, -o.z() / u.z(), (b.top - o.z()) / u.z())) ++settledWithMaterialAlongTheTool;
        }
    }
    // Over twice as many as the bands' whole ranges would settle.
    EXPECT_GT(settled, 80000);
    EXPECT_GT(settledWithMaterialAlongTheTool, 80000);
}

// Rays whose lines pass under a ball tip, close beside its sphere, cross
// the tip's band within the tool's reach of the axis: material there, below
// the tool's other bands, is no reason to solve the bands when the line
// keeps off the sphere. Rays up and down the axis, started near and far,
// pass the sphere at distances from on it to well beyond, with material
// packed about the tool's heights; every ray settled must be one the walk
// leaves as it was.
TEST(RevolutionReachWindow, RaysPassingUnderABallTipAreSettledBesideIt) {
    std::mt19937 rng(22);
    long settled = 0, settledWithMaterialUnderTheTip = 0;
    for (int shape = 0; shape < 6 && !HasFailure(); ++shape) {
        J2DProfileList profile;
        float tip = 3.0f;
        if (shape == 0) {
            revtest::ballNose(profile, 3.0f, 18.0f);
        } else if (shape == 1) {  // a small tip under a widening shank
            tip = 1.0f;
            revtest::addArc(profile, {0, 0}, {1, 1}, 1);
            revtest::addLines(profile, {{1, 1}, {2.5f, 6}, {0, 6}});
        } else if (shape == 2) {
            tip = 1.5f;
            revtest::ball(profile, tip);
        } else {
            tip = 0.5f + 2.5f * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
            revtest::ballNose(profile, tip, tip * (1.5f + 4.0f * static_cast<float>(shape - 3)));
        }
        Bench b(profile, rng);
        for (int i = 0; i < 60000 && !HasFailure(); ++i) {
            // Directions within 85 degrees of the axis, up or down it.
            const Vector3d ud = b.steepDirection(1.48);
            const Vector3f u = ud.cast<float>().normalized();
            // The line's closest approach to the sphere's centre, from within
            // the sphere to a third of its radius beyond, on any side of it.
            Vector3d side = ud.unitOrthogonal();
            side = Eigen::AngleAxisd(6.283185307179586 * b.unit(), ud) * side;
            const double d = tip * (i % 4 == 0 ? 1.0 + 1e-2 * (b.unit() - 0.5) : 0.85 + 0.5 * b.unit());
            const double backs[] = {0.0, 3.0, 20.0, 200.0};
            const double back = backs[b.rng() % 4] * (b.rng() % 2 ? 1.0 : -1.0);
            const Vector3f o = (Vector3d(0, 0, tip) + d * side - back * ud).cast<float>();
            b.cutter->setDirection(u);
            // Material about the tool's heights on the ray, from below its
            // tip; or a sliver of it where the ray passes the top of the
            // tip's band.
            double from = 0.0, length = 0.0;
            b.toolStretch(o, u, from, length);
            std::vector<simtest::Interval> material;
            if (i % 2 == 0) {
                const float lo = static_cast<float>((tip + 0.6 * (b.unit() - 0.5) - o.z()) / u.z());
                material.emplace_back(lo, lo + static_cast<float>(0.05 * b.unit()) + 1e-3f);
            } else {
                material = b.stretches(from, length, 0.05, 0.15, 0.1);
            }
            if (!b.settledUnchanged(o, u, material)) continue;
            ++settled;
            // Material where the line crosses the tip's band.
            if (Bench::meets(material, -o.z() / u.z(), (tip - o.z()) / u.z())) ++settledWithMaterialUnderTheTip;
        }
    }
    // Far more than without the sphere, which settles under 106000 and
    // 38000.
    EXPECT_GT(settled, 118000);
    EXPECT_GT(settledWithMaterialUnderTheTip, 50000);
}

}  // namespace
