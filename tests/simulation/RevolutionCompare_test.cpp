// A revolved rectangle cuts like the cylinder tool, and a revolved pair of
// quarter arcs like the sphere tool: the same rays, to 4e-5, at axis-aligned
// and tilted poses and along sideways sweeps.
#include <gtest/gtest.h>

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

// Every ray of two pieces holds the same segments, ends within 4e-5: the two
// tools see each ray from frames placed by different float products, and a
// chord end near a grazing hit moves by a few 1e-5 at heights of about 10.
void expectSameRays(const modifier::WorkPiece& a, const modifier::WorkPiece& b) {
    const std::size_t n[3] = {a.nx, a.ny, a.nz};
    int failures = 0;
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t i = 0; i < n[ia]; ++i)
            for (std::size_t j = 0; j < n[ib]; ++j) {
                const auto ra = simtest::intervals(simtest::ray(a, f, i, j));
                const auto rb = simtest::intervals(simtest::ray(b, f, i, j));
                bool same = ra.size() == rb.size();
                for (std::size_t k = 0; same && k < ra.size(); ++k)
                    same = std::fabs(ra[k].first - rb[k].first) <= 4e-5f &&
                           std::fabs(ra[k].second - rb[k].second) <= 4e-5f;
                if (!same) {
                    ADD_FAILURE() << "family " << f << " ray (" << i << ", " << j << ") differs: " << ra.size()
                                  << " against " << rb.size() << " segments";
                    if (++failures >= 5) return;
                }
            }
    }
}

// Cuts a stock with each tool along the steps; `offset` places the
// reference tool's frame in the revolution's.
void expectSameCuts(modifier::Tool& revolution, modifier::Tool& reference, const Transform& offset,
                    const std::vector<Step>& steps) {
    auto a = simtest::boxStock(simtest::kOracleStockHalf, simtest::kOracleStockHalf, simtest::kOracleStockHalf, 0.25f);
    auto b = simtest::boxStock(simtest::kOracleStockHalf, simtest::kOracleStockHalf, simtest::kOracleStockHalf, 0.25f);
    for (const Step& s : steps) {
        revolution.cut(*a, s.pose, s.motion);
        reference.cut(*b, s.pose * offset, s.motion);
    }
    expectSameRays(*a, *b);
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
            sideways(aligned, 2.0f, 1.3f), sideways(translation(0, 0, 6), -2.5f, 0.0f)};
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
    for (const auto& steps : stepCases()) expectSameCuts(*revolution, *cylinder, Transform::Identity(), steps);
}

TEST(RevolutionTool, TwoArcProfileCutsLikeTheSphereTool) {
    parametric::JSphere sphereShape(1.5f);
    auto sphere = build(sphereShape);
    if (!sphere) GTEST_SKIP() << "this build has no sphere tool";
    revtest::J2DProfileList profile;
    revtest::ball(profile, 1.5f);
    auto revolution = build(parametric::JRevolution(profile));
    // The sphere is centred on its origin, the revolved ball stands on z = 0.
    for (const auto& steps : stepCases()) expectSameCuts(*revolution, *sphere, translation(0, 0, 1.5f), steps);
}

}  // namespace
