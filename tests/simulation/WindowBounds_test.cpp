// A cut's window on each axis runs from floor to ceil of its box's hull in
// lattice units, clamped to the inner indices 1 .. n - 1: checked against
// that rule for hulls ending on, just off and between lattice lines, beyond
// either end, and far away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "SimulationTestUtil.h"
#include "geometry/JOBB.h"
#include "simulation/WorkPiece.h"

namespace {

using Eigen::Vector3f;

// The window start and end of one axis by the rule, in doubles.
void expectedWindow(float lower, float upper, std::uint64_t n, std::uint64_t& start, std::uint64_t& end) {
    const double last = static_cast<double>(n - 1);
    const double lo = std::floor(static_cast<double>(lower)), hi = std::ceil(static_cast<double>(upper));
    start = lo <= 0.0 ? 1 : lo >= last ? n - 1 : static_cast<std::uint64_t>(lo);
    end = hi > last ? n - 1 : hi > 0.0 ? static_cast<std::uint64_t>(hi) : 1;
}

TEST(WindowBounds, WindowRunsFromFloorToCeilOfTheHull) {
    auto piece = simtest::boxStock(6, 5, 4, 0.25f);
    ASSERT_TRUE(piece);
    modifier::IndexRange& range = piece->indexRange;
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float offsets[] = {0.0f, 1e-6f, -1e-6f, 0.5f, 0.999f, 0.001f};
    for (int round = 0; round < 20000; ++round) {
        matrix::JOBB box;
        for (int a = 0; a < 3; ++a) {
            const float d = piece->m_delta[a];
            const float n = static_cast<float>(piece->counts[a]);
            // A lattice line from well before the first to well past the
            // last, then a little off it.
            const float line = std::floor(unit(rng) * (n + 10.0f)) - 5.0f;
            const float off = round % 3 == 0 ? (unit(rng) - 0.5f) * 4.0f : offsets[(round / 3 + a) % 6];
            box.semiExt[a] = round % 4 == 0 ? 0.0f : unit(rng) * 3.0f * d;
            box.center[a] = piece->gridOrigin[a] + (line + off) * d + (round % 2 ? box.semiExt[a] : -box.semiExt[a]);
        }
        if (round % 5 == 0) box.center[round % 3] *= 1e12f;  // far away on one axis
        box.orCenter = box.center;
        if (round % 7 == 0)
            box.rotation = Eigen::AngleAxisf(unit(rng) * 6.3f, Vector3f(unit(rng), unit(rng), 1.0f).normalized())
                               .toRotationMatrix();
        ASSERT_TRUE(range.updateMinMax(matrix::Transform::Identity(), box));
        for (int a = 0; a < 3; ++a) {
            double wd = 0.0;
            for (int k = 0; k < 3; ++k)
                wd += static_cast<double>(box.semiExt[k]) * std::fabs(static_cast<double>(box.rotation(a, k)));
            const float w = static_cast<float>(wd);
            const float c = box.center[a] - piece->gridOrigin[a];
            const float d = piece->m_delta[a];
            std::uint64_t start = 0, end = 0;
            expectedWindow((c - w) / d, (c + w) / d, piece->counts[a], start, end);
            ASSERT_EQ(range.min[a], start) << "round " << round << ", axis " << a;
            ASSERT_EQ(range.max[a], end) << "round " << round << ", axis " << a;
        }
    }
    // Hulls reaching far beyond both ends clamp to the lattice.
    matrix::JOBB endless;
    endless.center = endless.orCenter = Vector3f::Zero();
    endless.semiExt = Vector3f::Constant(1e30f);
    ASSERT_TRUE(range.updateMinMax(matrix::Transform::Identity(), endless));
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(range.min[a], 1u);
        EXPECT_EQ(range.max[a], piece->counts[a] - 1);
    }
}

}  // namespace
