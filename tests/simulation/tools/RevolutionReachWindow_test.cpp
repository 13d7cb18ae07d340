// The skew cutter leaves a ray alone without solving its bands when no
// material lies where a node of its cut could: near the stretch of the ray
// within the tool's reach of the axis, or within a band that meets it. Held
// against the walk through every band: on rays at all distances from the
// axis and angles to it, started near and far, with short stretches of
// material scattered along them, every ray so settled must be one that the
// walk leaves exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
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

TEST(RevolutionReachWindow, EveryRaySettledIsOneTheBandsLeaveUnchanged) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long settled = 0, settledWithMaterialNear = 0;
    for (int shape = 0; shape < 8; ++shape) {
        J2DProfileList p;
        profileOf(shape, rng, p);
        const auto cutter = revtest::skewCutter(p);
        double reach = 0.0;
        for (const auto* e : p) reach = std::max(reach, static_cast<double>(e->getXMax()));
        const double top = revtest::profileHeight(p);
        for (int i = 0; i < 150000; ++i) {
            // Directions over the whole sphere, a quarter nearly across the axis.
            const double phi = 6.283185307179586 * unit(rng);
            const double theta = i % 4 == 0 ? 1.5707963267948966 + (unit(rng) - 0.5) * 1e-2
                                            : 3.141592653589793 * unit(rng);
            const Vector3d ud(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const Vector3f u = ud.cast<float>().normalized();
            if (std::fabs(u.z()) < 2.0f * 1.52587890625e-05f) continue;  // the skew cutter's least slope
            Vector3d across = Vector3d::UnitZ().cross(ud);
            if (across.norm() < 1e-12) continue;
            across.normalize();
            // The line's closest approach to the axis from on it to beyond
            // the reach, at a height from below the tool to above it.
            const double d = reach * 1.3 * unit(rng);
            const Vector3d closest = d * across + (top * (1.4 * unit(rng) - 0.2)) * Vector3d::UnitZ();
            const double backs[] = {0.0, 3.0, 20.0, 200.0, 2e3};
            const double back = backs[rng() % 5] * (rng() % 2 ? 1.0 : -1.0);
            const Vector3f o = (closest - back * ud).cast<float>();
            cutter->setDirection(u);
            // A few short stretches of material about the tool's stretch of the ray.
            std::vector<simtest::Interval> material;
            float at = static_cast<float>(back - 2.0 * top - 10.0);
            const double room = (4.0 * top + 20.0) / 3.0;
            for (int k = 0; k < 3; ++k) {
                const float from = at + static_cast<float>(room * unit(rng));
                const float to = from + static_cast<float>(room * 0.3 * unit(rng)) + 1e-3f;
                material.emplace_back(from, to);
                at = to + 1e-3f;
            }
            modifier::DexelData ray;
            simtest::fill(ray, material);
            if (!cutter->reachSettles(ray, o)) continue;
            ++settled;
            modifier::DexelData whole;
            simtest::fill(whole, {{static_cast<float>(back - 2.0 * top - 10.0),
                                   static_cast<float>(back + 2.0 * top + 10.0)}});
            modifier::Dexel dexel;
            dexel.direction = u;
            dexel.data = &whole;
            if (cutter->cutEveryBand(dexel, o)) ++settledWithMaterialNear;  // the tool does meet this ray
            dexel.data = &ray;
            const bool changed = cutter->cutEveryBand(dexel, o);
            ASSERT_FALSE(changed) << std::setprecision(9) << "o=" << o.transpose() << " u=" << u.transpose();
            ASSERT_EQ(simtest::intervals(ray), material) << std::setprecision(9) << "line " << d << " off the axis";
        }
    }
    EXPECT_GT(settled, 100000);
    EXPECT_GT(settledWithMaterialNear, 50000);
}

}  // namespace
