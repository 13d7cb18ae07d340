// The revolution tool in a workspace: random profiles (steps, tapers, ball
// and bull nose, V-bits) at random poses and along sideways sweeps; sampled
// points inside the removed volume hold no material, points of the stock
// clear of it still do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "CutOracle.h"
#include "RevolutionTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/RevolutionProfile.h"
#include "simulation/tools/RevolutionTool.h"

namespace {

using Eigen::Vector3f;
using matrix::Transform;
using revtest::J2DProfileList;

constexpr float kStockHalf = simtest::kOracleStockHalf;

// A pose whose axis lies along a piece axis (either sense), turned about it.
Transform randomAlignedPose(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    static const Eigen::Matrix3f tilts[6] = {
        Eigen::Matrix3f::Identity(),
        Eigen::AngleAxisf(3.14159265f, Vector3f::UnitX()).toRotationMatrix(),
        Eigen::AngleAxisf(1.57079633f, Vector3f::UnitX()).toRotationMatrix(),
        Eigen::AngleAxisf(-1.57079633f, Vector3f::UnitX()).toRotationMatrix(),
        Eigen::AngleAxisf(1.57079633f, Vector3f::UnitY()).toRotationMatrix(),
        Eigen::AngleAxisf(-1.57079633f, Vector3f::UnitY()).toRotationMatrix()};
    Transform pose = Transform::Identity();
    pose.linear() = tilts[rng() % 6] * Eigen::AngleAxisf(3.14159265f * unit(rng), Vector3f::UnitZ()).toRotationMatrix();
    pose.translation() = Vector3f(2 * unit(rng), 2 * unit(rng), 5 + 2 * unit(rng));
    return pose;
}

// The tool of a random profile in the oracle's scene.
class RevolutionToolProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void makeScene(unsigned seed) {
        rng.seed(seed);
        revtest::randomProfile(rng, profile);
        parametric::JRevolution shape(profile);
        ASSERT_TRUE(scene.make(std::unique_ptr<modifier::Tool>(modifier::Tool::build(&shape, 1.0f))));
    }
    void moveTo(const Transform& pose) { scene.moveTo(pose); }
    // The solid swept while the tool's origin came from (sx, sy, 0), in the frame of `pose`.
    void expectRemoved(const Transform& pose, float sx, float sy) {
        scene.expectRemoved(pose, revtest::sweptBody(profile, sx, sy));
    }

    // A sideways move across the tool axis from a pose along a piece axis
    // (aligned) or any pose.
    void sweep(unsigned seed, bool aligned) {
        makeScene(seed);
        std::uniform_real_distribution<float> travel(-2.5f, 2.5f);
        const Transform start = aligned ? randomAlignedPose(rng) : simtest::randomPose(rng);
        // The cutters of a ray family are picked by its direction with a
        // tolerance of 2^-16 on the cosine, about 0.0055 rad: a travel within
        // that angle of a piece axis is cut as if along it, off by up to 0.0055
        // times its length. Travel clear of that band.
        float tx, ty;
        for (;;) {
            tx = travel(rng);
            ty = travel(rng);
            const Vector3f d = (start.linear() * Vector3f(tx, ty, 0)).normalized();
            bool clear = d.norm() > 0.5f;
            for (int i = 0; i < 3; ++i) {
                const float c = std::fabs(d[i]);
                clear = clear && (c < 1e-6f || (c > 0.02f && c < 0.9998f));
            }
            if (clear) break;
        }
        moveTo(start);
        Transform end = start;
        end.translation() = start * Vector3f(tx, ty, 0);  // across the tool's own axis
        moveTo(end);
        expectRemoved(end, -tx, -ty);
    }

    std::mt19937 rng;
    J2DProfileList profile;
    simtest::CutScene scene;
};

TEST_P(RevolutionToolProperty, AtARandomPoseRemovesExactlyItsSolid) {
    makeScene(GetParam());
    const Transform pose = simtest::randomPose(rng);
    moveTo(pose);
    expectRemoved(pose, 0, 0);
}

TEST_P(RevolutionToolProperty, AlignedWithAPieceAxisRemovesExactlyItsSolid) {
    makeScene(GetParam() + 500);
    const Transform pose = randomAlignedPose(rng);
    moveTo(pose);
    expectRemoved(pose, 0, 0);
}

TEST_P(RevolutionToolProperty, SidewaysSweepOfAnAlignedToolRemovesTheSweptSolid) { sweep(GetParam() + 1000, true); }

TEST_P(RevolutionToolProperty, SidewaysSweepAtARandomPoseRemovesTheSweptSolid) { sweep(GetParam() + 1500, false); }

INSTANTIATE_TEST_SUITE_P(RandomProfiles, RevolutionToolProperty, ::testing::Range(1u, 25u));

}  // namespace

namespace {

// Every ray's intervals, family by family.
std::vector<std::vector<simtest::Interval>> allRays(const modifier::WorkPiece& p) {
    std::vector<std::vector<simtest::Interval>> out;
    for (std::size_t i = 0; i < p.ny * p.nz; ++i) out.push_back(simtest::intervals(p.dexelsX[i]));
    for (std::size_t i = 0; i < p.nx * p.nz; ++i) out.push_back(simtest::intervals(p.dexelsY[i]));
    for (std::size_t i = 0; i < p.nx * p.ny; ++i) out.push_back(simtest::intervals(p.dexelsZ[i]));
    return out;
}

struct DegenerateCase {
    const char* name;
    std::vector<revtest::J2DPoint> points;  // joined by lines
};

class DegenerateProfile : public ::testing::TestWithParam<DegenerateCase> {};

// A profile without a rising element, or whose only rising element lies on
// the axis, bounds no solid: at any pose and along sweeps it leaves every ray
// as it was and flags no cell.
TEST_P(DegenerateProfile, ChangesNothing) {
    auto stock = simtest::boxStock(kStockHalf, kStockHalf, kStockHalf, 0.25f);
    J2DProfileList profile;
    revtest::addLines(profile, GetParam().points);
    parametric::JRevolution shape(profile);
    std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&shape, 1.0f));
    ASSERT_NE(tool, nullptr);
    simtest::clearDirty(*stock);
    const auto before = allRays(*stock);
    std::mt19937 rng(5);
    for (int i = 0; i < 6; ++i) {
        const Transform pose = i % 2 ? simtest::randomPose(rng) : randomAlignedPose(rng);
        tool->cut(*stock, pose, Transform::Identity());
        Transform sideways = Transform::Identity();
        sideways.translation() = Vector3f(0.7f, -0.4f, 0.0f);
        tool->cut(*stock, pose, sideways);
    }
    EXPECT_EQ(allRays(*stock), before);
    EXPECT_TRUE(simtest::dirtyCells(*stock).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, DegenerateProfile,
    ::testing::Values(DegenerateCase{"FlatOnly", {{0, 0}, {3, 0}, {0, 0}}},
                      DegenerateCase{"Descending", {{2, 5}, {2, 2}, {0, 2}}},
                      DegenerateCase{"OnTheAxis", {{0, 0}, {0, 4}}},
                      DegenerateCase{"ZeroRadiusSection", {{0, 0}, {0, 2}, {1.5f, 2}, {1.5f, 2}}}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// A small axial move (above 2^-16, below the swept gap) with no sideways
// travel is no sweep: the tool cuts at its pose, and no direction of a sweep
// frame is formed from the missing lateral travel.
TEST(RevolutionTool, SmallAxialMoveCutsAtThePose) {
    auto stock = simtest::boxStock(kStockHalf, kStockHalf, kStockHalf, 0.25f);
    J2DProfileList profile;
    revtest::bullNose(profile, 2, 0.5f, 4);
    parametric::JRevolution shape(profile);
    std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&shape, 1.0f));
    std::mt19937 rng(9);
    const Transform pose = simtest::randomPose(rng);
    Transform axial = Transform::Identity();
    axial.translation() = Vector3f(0, 0, 5e-5f);
    tool->cut(*stock, pose, axial);
    const Transform inv = matrix::rigidInverse(pose);
    simtest::checkSamples(*stock, [&](const Vector3f& p) {
        const simtest::Membership body = revtest::sweptBody(profile, 0, 0);
        const Vector3f q = inv * p;
        if (body(q, -simtest::kOracleMargin)) return 1;
        return body(q, simtest::kOracleMargin) ? 0 : -1;
    });
}

}  // namespace
