// A revolved rectangle cuts like the cylinder tool, and a revolved pair of
// quarter arcs like the sphere tool: the same rays, to 1e-5, at axis-aligned
// and tilted poses and along sideways sweeps. The sphere tool forms its
// chords in single precision from the ray start, up to 10 away: the rounding
// of its discriminant, some 6e-7 h^2 at height h, moves a chord's ends by
// that over the chord's length (the revolved ball's ends lie nearer the
// exact ones), which the comparison with it allows for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "CutOracle.h"
#include "RevolutionTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"

namespace {

using Eigen::Vector3f;
using matrix::Transform;

Transform translation(float x, float y, float z) { return simtest::translation(x, y, z); }

// One step of a tool: its pose in the piece's frame and its motion since the previous step.
struct Step {
    Transform pose;
    Transform motion;
};

// Every ray of two pieces holds the same segments, ends within 1e-5; with
// `singleChords`, also within 6e-7 h^2 over the length of the gap the end
// bounds in b (the removed chord), h its height.
void expectSameRays(const modifier::WorkPiece& a, const modifier::WorkPiece& b, bool singleChords) {
    auto near = [singleChords](float x, float y, float gap) {
        const float chordRounding = singleChords && gap > 0 ? 6e-7f * y * y / gap : 0.0f;
        return std::fabs(x - y) <= 1e-5f + chordRounding;
    };
    const std::size_t n[3] = {a.nx, a.ny, a.nz};
    int failures = 0;
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t i = 0; i < n[ia]; ++i)
            for (std::size_t j = 0; j < n[ib]; ++j) {
                const auto ra = simtest::intervals(simtest::ray(a, f, i, j));
                const auto rb = simtest::intervals(simtest::ray(b, f, i, j));
                bool same = ra.size() == rb.size();
                // The stock spans 0.95 spacing above the grid origin to as much
                // below the last lattice point.
                const float bottom = 0.95f * a.m_delta[f], top = static_cast<float>(n[f] - 1) * a.m_delta[f] - bottom;
                for (std::size_t k = 0; same && k < ra.size(); ++k) {
                    const float below = rb[k].first - (k > 0 ? rb[k - 1].second : bottom);
                    const float above = (k + 1 < rb.size() ? rb[k + 1].first : top) - rb[k].second;
                    same = near(ra[k].first, rb[k].first, below) && near(ra[k].second, rb[k].second, above);
                }
                if (!same) {
                    ::testing::Message m;
                    for (const auto& s : ra) m << " [" << s.first << ", " << s.second << "]";
                    m << " against";
                    for (const auto& s : rb) m << " [" << s.first << ", " << s.second << "]";
                    ADD_FAILURE() << "family " << f << " ray (" << i << ", " << j << ") differs:" << m;
                    if (++failures >= 3) return;
                }
            }
    }
}

// Cuts a stock with each tool along the steps; `offset` places the
// reference tool's frame in the revolution's.
void expectSameCuts(modifier::Tool& revolution, modifier::Tool& reference, const Transform& offset,
                    const std::vector<Step>& steps, bool relative) {
    auto a = simtest::boxStock(simtest::kOracleStockHalf, simtest::kOracleStockHalf, simtest::kOracleStockHalf, 0.25f);
    auto b = simtest::boxStock(simtest::kOracleStockHalf, simtest::kOracleStockHalf, simtest::kOracleStockHalf, 0.25f);
    for (const Step& s : steps) {
        revolution.cut(*a, s.pose, s.motion);
        reference.cut(*b, s.pose * offset, s.motion);
    }
    expectSameRays(*a, *b, relative);
}

// Steps: a pose; or a pose and a sideways move across the tool axis.
std::vector<Step> atPose(const Transform& p) { return {{p, Transform::Identity()}}; }
std::vector<Step> sideways(const Transform& p, float tx, float ty) {
    return {{p, Transform::Identity()}, {p * translation(tx, ty, 0), translation(tx, ty, 0)}};
}

std::vector<std::vector<Step>> stepCases() {
    std::mt19937 rng(31);
    const Transform tilted = simtest::randomPose(rng);
    Transform aligned = translation(0.3f, -0.2f, 4.0f);
    aligned.linear() = Eigen::AngleAxisf(0.6f, Vector3f::UnitZ()).toRotationMatrix();
    Transform lying = translation(-1.0f, 0.5f, 5.0f);
    lying.linear() = Eigen::AngleAxisf(1.57079633f, Vector3f::UnitX()).toRotationMatrix();
    return {atPose(translation(0.1f, 0.2f, 3.0f)), atPose(lying), atPose(tilted),
            sideways(aligned, 2.0f, 1.3f), sideways(translation(0, 0, 6), -2.5f, 0.0f), sideways(tilted, 1.2f, -0.8f)};
}

std::unique_ptr<modifier::Tool> build(const parametric::JParametric& shape) {
    return std::unique_ptr<modifier::Tool>(modifier::Tool::build(&shape, 1.0f));
}

TEST(RevolutionTool, RectangleProfileCutsLikeTheCylinderTool) {
    parametric::JCylinder cylinderShape(1.5f, 3.0f);
    auto cylinder = build(cylinderShape);
    if (!cylinder) GTEST_SKIP() << "this build has no cylinder tool";
    revtest::J2DProfileList profile;
    revtest::cylinder(profile, 1.5f, 3.0f);
    auto revolution = build(parametric::JRevolution(profile));
    const auto cases = stepCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        expectSameCuts(*revolution, *cylinder, Transform::Identity(), cases[i], false);
    }
}

TEST(RevolutionTool, TwoArcProfileCutsLikeTheSphereTool) {
    parametric::JSphere sphereShape(1.5f);
    auto sphere = build(sphereShape);
    if (!sphere) GTEST_SKIP() << "this build has no sphere tool";
    revtest::J2DProfileList profile;
    revtest::ball(profile, 1.5f);
    auto revolution = build(parametric::JRevolution(profile));
    // The sphere is centred on its origin, the revolved ball stands on z = 0.
    const auto cases = stepCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        expectSameCuts(*revolution, *sphere, translation(0, 0, 1.5f), cases[i], true);
    }
}

}  // namespace
