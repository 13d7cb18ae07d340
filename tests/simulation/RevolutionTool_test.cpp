// The revolution tool in a workspace: random profiles (steps, tapers, ball
// and bull nose, V-bits) at random poses and along sideways sweeps; sampled
// points inside the removed volume hold no material, points of the stock
// clear of it still do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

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

constexpr float kStockHalf = 5.0f;  // stock: |x|, |y| <= 5, 0 <= z <= 10
constexpr float kMargin = 2e-3f;

// Samples every inner ray of the piece; `removed` tells for a piece-frame
// point whether it lies in the removed volume (+1), clear of it (-1) or too
// near its boundary to judge (0).
void checkSamples(const modifier::WorkPiece& piece, const std::function<int(const Vector3f&)>& removed) {
    const std::size_t n[3] = {piece.nx, piece.ny, piece.nz};
    int failures = 0;
    for (int f = 0; f < 3 && failures < 5; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 1; a + 1 < n[ia] && failures < 5; ++a)
            for (std::size_t b = 1; b + 1 < n[ib]; ++b) {
                const modifier::DexelData& ray = simtest::ray(piece, f, a, b);
                const float top = static_cast<float>(n[f] - 1) * piece.m_delta[f];
                for (float h = 0.013f; h < top; h += 0.37f * piece.m_delta[f]) {
                    Vector3f p = piece.gridOrigin;
                    p[ia] += static_cast<float>(a) * piece.m_delta[ia];
                    p[ib] += static_cast<float>(b) * piece.m_delta[ib];
                    p[f] += h;
                    const int r = removed(p);
                    const bool full = ray.isFull(h);
                    const bool inStock = std::fabs(p.x()) < kStockHalf - kMargin &&
                                         std::fabs(p.y()) < kStockHalf - kMargin && p.z() > kMargin &&
                                         p.z() < 2 * kStockHalf - kMargin;
                    if ((r > 0 && full) || (r < 0 && inStock && !full)) {
                        ADD_FAILURE() << (full ? "material left inside" : "material removed outside")
                                      << " the tool at " << p.transpose() << " (family " << f << ")";
                        if (++failures >= 5) break;
                    }
                }
            }
    }
    EXPECT_TRUE(simtest::piecesRaysAreSound(piece));
}

Transform randomPose(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Vector3f axis(unit(rng), unit(rng), unit(rng));
    if (axis.norm() < 0.1f) axis = Vector3f::UnitZ();
    Transform pose = Transform::Identity();
    pose.linear() = Eigen::AngleAxisf(3.14159265f * unit(rng), axis.normalized()).toRotationMatrix();
    pose.translation() = Vector3f(3 * unit(rng), 3 * unit(rng), 5 + 3 * unit(rng));
    return pose;
}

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

class RevolutionToolProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void makeScene(unsigned seed) {
        rng.seed(seed);
        stock = simtest::boxStock(kStockHalf, kStockHalf, kStockHalf, 0.25f).release();
        ASSERT_NE(stock, nullptr);
        revtest::randomProfile(rng, profile);
        parametric::JRevolution shape(profile);
        tool = modifier::Tool::build(&shape, 1.0f);
        ASSERT_NE(tool, nullptr);
        ws.addPiece(stock);
        ws.addTool(tool);
    }
    void moveTo(const Transform& pose) {
        tool->setTransform(pose);
        ws.performWork();
    }
    void expectRemoved(const Transform& pose, float sx, float sy) {
        const Transform inv = matrix::rigidInverse(pose);
        checkSamples(*stock, [&](const Vector3f& p) { return revtest::sweptMembership(profile, inv * p, sx, sy, kMargin); });
    }

    std::mt19937 rng;
    J2DProfileList profile;
    modifier::WorkSpace ws{1.0f};
    modifier::WorkPiece* stock = nullptr;
    modifier::Tool* tool = nullptr;
};

TEST_P(RevolutionToolProperty, AtARandomPoseRemovesExactlyItsSolid) {
    makeScene(GetParam());
    const Transform pose = randomPose(rng);
    moveTo(pose);
    expectRemoved(pose, 0, 0);
}

TEST_P(RevolutionToolProperty, AlignedWithAPieceAxisRemovesExactlyItsSolid) {
    makeScene(GetParam() + 500);
    const Transform pose = randomAlignedPose(rng);
    moveTo(pose);
    expectRemoved(pose, 0, 0);
}

TEST_P(RevolutionToolProperty, SidewaysSweepOfAnAlignedToolRemovesTheSweptSolid) {
    makeScene(GetParam() + 1000);
    std::uniform_real_distribution<float> travel(-2.5f, 2.5f);
    const Transform start = randomAlignedPose(rng);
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
        const Transform pose = i % 2 ? randomPose(rng) : randomAlignedPose(rng);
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
    const Transform pose = randomPose(rng);
    Transform axial = Transform::Identity();
    axial.translation() = Vector3f(0, 0, 5e-5f);
    tool->cut(*stock, pose, axial);
    const Transform inv = matrix::rigidInverse(pose);
    checkSamples(*stock, [&](const Vector3f& p) { return revtest::sweptMembership(profile, inv * p, 0, 0, kMargin); });
}

}  // namespace
