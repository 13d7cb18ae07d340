// Closedness of rebuilt surfaces after tilted cuts: refined rebuilds, fanned
// rebuilds, and incremental (fanned) rebuilds after a refined one.

#include <gtest/gtest.h>

#include <cmath>

#include "MeshCheck.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/WorkPiece.h"

namespace {

using modifier::WorkPiece;

void rebuild(WorkPiece& piece, bool all) {
    testlog::captureLog([&] { piece.createGridFaces(all); });
}

// A box tool of half sizes (hx, hy) and height 2 hz, its bottom centre at
// `at` in the piece's frame, turned by `turn` about that point.
void cutBox(WorkPiece& piece, const Eigen::Vector3f& half, const Eigen::Vector3f& at,
            const matrix::Transform& turn = matrix::Transform::Identity()) {
    modifier::BoxTool tool(half.x(), half.y(), half.z());
    tool.cut(piece, simtest::translation(at.x(), at.y(), at.z()) * turn, matrix::Transform::Identity());
}

matrix::Transform turnAboutX(float degrees) {
    return matrix::Transform(Eigen::AngleAxisf(degrees * float(M_PI) / 180.0f, Eigen::Vector3f::UnitX()));
}

// A pocket of a box turned 10 degrees: the refined rebuild is closed.
TEST(SurfaceClosure, RefinedTiltedPocket) {
    auto piece = simtest::boxStock(4, 4, 2, 0.5f);
    cutBox(*piece, Eigen::Vector3f(1, 1, 2), Eigen::Vector3f(0.3f, 0.2f, 2.5f), turnAboutX(10));
    rebuild(*piece, true);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
}

}  // namespace
