// Randomized differential checks of the extrusion cutter's shortcuts: the
// crossings' sort against std::sort, the single piece's two crossings
// against the general merge, and the cutter's own row walks against cutting
// the rays one by one. Both sides must give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ExtrusionProfiles.h"
#include "RowWalkCheck.h"
#include "SimulationTestUtil.h"
#include "simulation/tools/ExtrusionSkewCutter.h"
#include "simulation/tools/SolutionList.h"

namespace {

using Eigen::Vector3f;
using modifier::SolutionList;
using modifier::SolutionSkew;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool sameBits(const SolutionSkew& a, const SolutionSkew& b) {
    return std::memcmp(&a.t, &b.t, sizeof a.t) == 0 &&
           std::memcmp(a.normal.data(), b.normal.data(), 3 * sizeof(float)) == 0 && a.weight == b.weight;
}

// A crossing height: often one already drawn (ties), sometimes a value the
// comparison cannot order or that differs from another only in its sign.
float height(std::mt19937& rng, const std::vector<float>& drawn) {
    const unsigned pick = rng() % 10;
    if (pick < 3 && !drawn.empty()) return drawn[rng() % drawn.size()];
    if (pick == 3) return kNaN;
    if (pick == 4) return (rng() % 2) ? 0.0f : -0.0f;
    if (pick == 5) return (rng() % 2) ? kInf : -kInf;
    return std::uniform_real_distribution<float>(-3.0f, 3.0f)(rng);
}

SolutionSkew crossing(std::mt19937& rng, std::vector<float>& drawn) {
    const float t = height(rng, drawn);
    drawn.push_back(t);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    static const int weights[] = {1, -1, 1, -1, 2, -2, 0};
    return {t, Vector3f(unit(rng), unit(rng), unit(rng)), weights[rng() % 7]};
}

TEST(SolutionList, CrossingsSortAsStdSortDoes) {
    std::mt19937 rng(2026);
    for (int round = 0; round < 20000; ++round) {
        std::vector<float> drawn;
        std::vector<SolutionSkew> list(rng() % 24);
        for (SolutionSkew& s : list) s = crossing(rng, drawn);
        std::vector<SolutionSkew> reference = list;
        std::sort(reference.begin(), reference.end(), modifier::crossingFirst);
        modifier::sortCrossings(list.data(), list.data() + list.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            ASSERT_TRUE(sameBits(list[k], reference[k])) << "round " << round << " place " << k << " of " << list.size();
        }
    }
}

// A full ray and one with a few segments, in every round.
std::vector<std::vector<simtest::Interval>> layouts() {
    return {{{-100, 100}}, {{-3, -1}, {-0.5f, 0.5f}, {1, 3}}, {{0.25f, 0.25f}, {2, 1}}};
}

// Two crossings, once alone (a single piece) and once with a third that
// changes no cover and sorts last whatever it meets: the same ray.
TEST(SolutionList, OnePieceAsTheGeneralMerge) {
    std::mt19937 rng(2027);
    for (int round = 0; round < 20000; ++round) {
        std::vector<float> drawn;
        const SolutionSkew a = crossing(rng, drawn), b = crossing(rng, drawn);
        const float offset = (rng() % 2) ? 0.0f : std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
        const float tolerance = (rng() % 4) ? 1e-6f : 0.5f;
        for (const auto& layout : layouts()) {
            modifier::DexelData alone, general;
            simtest::fill(alone, layout);
            simtest::fill(general, layout);
            modifier::Dexel da, dg;
            da.color = dg.color = 2;
            da.data = &alone;
            dg.data = &general;
            SolutionList one, three;
            one.add(a.t, a.normal, a.weight);
            one.add(b.t, b.normal, b.weight);
            three.add(a.t, a.normal, a.weight);
            three.add(b.t, b.normal, b.weight);
            three.add(kNaN, Vector3f(0, 0, 1), 0);
            const bool changedAlone = one.updateDexel(da, offset, tolerance);
            const bool changedGeneral = three.updateDexel(dg, offset, tolerance);
            SCOPED_TRACE(testing::Message() << "round " << round << " crossings " << a.t << " (" << a.weight << "), "
                                            << b.t << " (" << b.weight << ")");
            ASSERT_EQ(changedAlone, changedGeneral);
            rowtest::expectSameRay(alone, general);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The L with a bulge below and a notch at the top (parts and both kinds of
// segment), and a triangle (one part): rows of rays along, across and
// oblique to the extrusion, cut by the cutter's own row walk and ray by ray.
TEST(SolutionList, ExtrusionRowsCutAsRaysOneByOne) {
    extest::ProfileSpec ell{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
                            {1.5f, 0, 0, 0, -0.6f, 0},
                            std::vector<bool>(6, false)};
    extest::ProfileSpec triangle{{{-1, -1}, {1, -1}, {0, 1}}, {0, 0, 0}, std::vector<bool>(3, false)};
    const Vector3f directions[] = {Vector3f::UnitX(), -Vector3f::UnitY(), Vector3f::UnitZ(), -Vector3f::UnitZ(),
                                   Vector3f(1, 2, 0.5f).normalized(), Vector3f(0.3f, 0, -1).normalized()};
    const Vector3f steps[] = {{0.3f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.2f}, {0.1f, -0.2f, 0.05f}};
    for (const extest::ProfileSpec* spec : {&ell, &triangle}) {
        const auto profile = extest::makeProfile(*spec);
        std::string why;
        std::unique_ptr<modifier::ExtrusionSkewCutter> cutter(modifier::ExtrusionSkewCutter::build(*profile, 1.5f, &why));
        ASSERT_TRUE(cutter) << why;
        for (const Vector3f& u : directions)
            for (const Vector3f& step : steps)
                for (const Vector3f& at : {Vector3f(-1.2f, 0.5f, 0.75f), Vector3f(0.5f, -1.5f, 0.25f),
                                           Vector3f(-0.0f, 1.0f, -0.0f)}) {
                    SCOPED_TRACE(testing::Message() << "u " << u.transpose() << " step " << step.transpose()
                                                    << " at " << at.transpose());
                    rowtest::expectRowWalkAsRays(*cutter, u, at - 4.0f * u, step);
                }
    }
}

}  // namespace
