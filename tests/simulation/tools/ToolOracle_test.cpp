// Every tool kind cut into a box stock at random poses and along random
// sweeps, checked point by point against the tool's own membership.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "ToolOracle.h"
#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"

namespace {

using matrix::Transform;
using toolcheck::Depth;

// Cuts a stock with tools of four kinds and random sizes, and compares the result with a depth
// function of the same body. The fixture builds the shape and its depth first, then a scene that
// holds the stock and the tool. Each test moves that tool to a random pose and gives the same pose
// to a Sweep as the expected removed volume. Sweep tests add a travel and repeat it in shorter
// moves on a fresh stock, except for the rhombus.
enum class Kind { Cylinder, Cone, Sphere, Rhombus };
enum class Placement { AxisAligned, Tilted, OnLatticeLines };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Cylinder: return "Cylinder";
        case Kind::Cone: return "Cone";
        case Kind::Sphere: return "Sphere";
        default: return "Rhombus";
    }
}

// A tool kind with random sizes: its shape, its depth and a bound of its body.
struct ToolKind {
    std::unique_ptr<parametric::JParametric> shape;
    Depth depth;
    Eigen::Vector3f centre;
    float radius;

    // The shape and its depth must get the same sizes, since one makes the cut and the other
    // judges it. With b = 1.5 the cylinder and the cone run from z = 0 to 3.
    ToolKind(Kind kind, std::mt19937& rng) {
        std::uniform_real_distribution<float> size(0.6f, 2.2f);
        const float a = size(rng), b = size(rng), c = size(rng);
        switch (kind) {
            case Kind::Cylinder:
                shape = std::make_unique<parametric::JCylinder>(a, 2 * b);
                depth = toolcheck::cylinderDepth(a, 2 * b);
                break;
            case Kind::Cone:
                shape = std::make_unique<parametric::JCone>(a, 2 * b);
                depth = toolcheck::coneDepth(a, 2 * b);
                break;
            case Kind::Sphere:
                shape = std::make_unique<parametric::JSphere>(a);
                depth = toolcheck::sphereDepth(a);
                break;
            case Kind::Rhombus:
                shape = std::make_unique<parametric::JRhombus>(a, b, c);
                depth = toolcheck::rhombusDepth(a, b, c);
                break;
        }
        centre = shape->obb->orCenter;
        // Half the box's diagonal, so the sphere about centre encloses the box: half sizes 1, 2, 2
        // give 3. Too small a value would make Sweep report points of the body as outside.
        radius = shape->obb->semiExt.norm();
    }
};

// One of the 24 rotations that map axes onto axes.
Eigen::Matrix3f axisRotation(std::mt19937& rng) {
    static const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    const int* p = perms[rng() % 6];
    Eigen::Matrix3f m = Eigen::Matrix3f::Zero();
    const float s0 = rng() % 2 ? 1.0f : -1.0f, s1 = rng() % 2 ? 1.0f : -1.0f;
    m(p[0], 0) = s0;
    m(p[1], 1) = s1;
    // The cross product makes the matrix a rotation and not a mirror, so p[2] is not needed: p =
    // {0, 2, 1} with both signs positive gives x, z and then -y.
    m.col(2) = m.col(0).cross(m.col(1));
    return m;
}

class ToolOracle : public ::testing::TestWithParam<std::tuple<Kind, unsigned>> {
protected:
    void SetUp() override {
        // Kinds stay below 7919, so no two parameter pairs share a seed: Cone with 2 gives 15839.
        rng.seed(std::get<1>(GetParam()) * 7919u + static_cast<unsigned>(std::get<0>(GetParam())));
        tool = std::make_unique<ToolKind>(std::get<0>(GetParam()), rng);
        ASSERT_TRUE(makeScene(scene));
    }

    bool makeScene(simtest::CutScene& s) {
        std::unique_ptr<modifier::Tool> t(modifier::Tool::build(tool->shape.get(), 1.0f));
        if (!t) return false;
        // nodesOnSurface picks out the cut's nodes by this colour, so it is set before the tool
        // moves into the scene.
        t->setColor(geom::COLOR_RED);
        return s.make(std::move(t));
    }

    Transform pose(Placement placement) {
        if (placement == Placement::Tilted) return simtest::randomPose(rng);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        Transform p = Transform::Identity();
        p.linear() = axisRotation(rng);
        p.translation() = Eigen::Vector3f(3 * unit(rng), 3 * unit(rng), 5 + 3 * unit(rng));
        if (placement == Placement::OnLatticeLines) {
            // The tool's origin on a lattice point: rays run along its axis and faces.
            const modifier::WorkPiece& piece = *scene.stock;
            for (int a = 0; a < 3; ++a) {
                const float d = piece.m_delta[a], g = piece.gridOrigin[a];
                // Rounds to the nearest lattice point, a shift of at most about half a spacing:
                // with g = 0 and d = 0.4, 1.1 becomes 1.2.
                p.translation()[a] = g + std::round((p.translation()[a] - g) / d) * d;
            }
        }
        return p;
    }

    // The tool's body at `p` moved along `travel`.
    toolcheck::Sweep sweep(const Transform& p, const Eigen::Vector3f& travel) const {
        return {tool->depth, p, travel, tool->centre, tool->radius};
    }

    // Checks the volume by samples, then the surface by the nodes in the tool's colour. The second
    // check also fails when there is no such node, so the tool must meet the stock.
    void expectCutMatches(const simtest::CutScene& s, const toolcheck::Sweep& removed) {
        toolcheck::checkRemoved(*s.stock, removed);
        EXPECT_TRUE(toolcheck::nodesOnSurface(*s.stock, s.tool->colorId, removed,
                                              simtest::kOracleMargin + removed.slack()));
    }

    // A travel (tool frame) that the tool kind sweeps; along a lattice axis
    // when `alongAxes`.
    Eigen::Vector3f sweptTravel(bool axial, bool alongAxes) {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const float len = 0.5f + 2.5f * std::fabs(unit(rng));
        Eigen::Vector3f v(unit(rng), unit(rng), unit(rng));
        if (alongAxes) {
            // Without axial only x or y may be chosen: v[2] is zeroed below, and a choice of z
            // would leave no direction.
            const int a = static_cast<int>(rng() % (axial ? 3 : 2));
            v = Eigen::Vector3f::Zero();
            v[a] = unit(rng) < 0 ? -1.0f : 1.0f;
        }
        if (std::get<0>(GetParam()) != Kind::Sphere) {
            if (axial)
                v = Eigen::Vector3f(0, 0, unit(rng) < 0 ? -1.0f : 1.0f);
            else
                v[2] = 0;
        }
        return len * v.normalized();
    }

    void checkSweep(bool axial, Placement placement) {
        const Transform start = pose(placement);
        const Eigen::Vector3f travel = start.linear() * sweptTravel(axial, placement != Placement::Tilted);
        Transform end = start;
        end.translation() += travel;
        scene.moveTo(start);
        scene.moveTo(end);
        if (std::get<0>(GetParam()) == Kind::Rhombus) {
            // The rhombus never sweeps: it cuts where it stood at each step.
            const toolcheck::Sweep atStart = sweep(start, Eigen::Vector3f::Zero());
            const toolcheck::Sweep atEnd = sweep(end, Eigen::Vector3f::Zero());
            // The larger of the two depths is positive where either body holds the point, which
            // gives the union.
            const toolcheck::Depth both = [&](const Eigen::Vector3f& p) { return std::max(atStart(p), atEnd(p)); };
            // The infinite radius turns off Sweep's early exit for far points, and with no travel
            // the slack is 0.
            toolcheck::checkRemoved(*scene.stock, {both, Transform::Identity(), Eigen::Vector3f::Zero(),
                                                   Eigen::Vector3f::Zero(), INFINITY});
            // Stops along the way would each add a cut of their own, so the comparison in three
            // moves does not apply to this kind.
            return;
        }
        expectCutMatches(scene, sweep(start, travel));

        // The same travel in three moves removes the same material.
        simtest::CutScene split;
        ASSERT_TRUE(makeScene(split));
        // The first pass places the tool at start and the other three move it: a travel of 1.5
        // stops at 0.5, 1 and 1.5.
        for (int i = 0; i <= 3; ++i) {
            Transform p = start;
            p.translation() += (static_cast<float>(i) / 3) * travel;
            split.moveTo(p);
        }
        expectCutMatches(split, sweep(start, travel));
    }

    std::mt19937 rng;
    std::unique_ptr<ToolKind> tool;
    simtest::CutScene scene;
};

TEST_P(ToolOracle, CutAtAnAxisAlignedPose) {
    const Transform p = pose(Placement::AxisAligned);
    scene.moveTo(p);
    expectCutMatches(scene, sweep(p, Eigen::Vector3f::Zero()));
}

TEST_P(ToolOracle, CutAtATiltedPose) {
    const Transform p = pose(Placement::Tilted);
    scene.moveTo(p);
    expectCutMatches(scene, sweep(p, Eigen::Vector3f::Zero()));
}

TEST_P(ToolOracle, CutWithItsAxisOnLatticeLines) {
    const Transform p = pose(Placement::OnLatticeLines);
    scene.moveTo(p);
    expectCutMatches(scene, sweep(p, Eigen::Vector3f::Zero()));
}

TEST_P(ToolOracle, SweepAcrossTheAxis) { checkSweep(false, Placement::Tilted); }

TEST_P(ToolOracle, SweepAlongTheAxis) { checkSweep(true, Placement::Tilted); }

TEST_P(ToolOracle, SweepAcrossTheAxisOfAnAxisAlignedTool) { checkSweep(false, Placement::OnLatticeLines); }

TEST_P(ToolOracle, SweepAlongTheAxisOfAnAxisAlignedTool) { checkSweep(true, Placement::AxisAligned); }

INSTANTIATE_TEST_SUITE_P(Kinds, ToolOracle,
                         ::testing::Combine(::testing::Values(Kind::Cylinder, Kind::Cone, Kind::Sphere,
                                                              Kind::Rhombus),
                                            ::testing::Range(1u, 6u)),
                         [](const auto& info) {
                             // Test names must be unique within the suite and hold only letters,
                             // digits and underscores, as in Cone_3.
                             return std::string(kindName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
