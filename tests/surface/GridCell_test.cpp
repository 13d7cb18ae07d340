// The single-cube form: cube type and plain fans.

#include <gtest/gtest.h>

#include "surface/CubeTables.h"
#include "surface/GridCell.h"

namespace {

using modifier::GridCell;
using modifier::TriangleBuffer;

TEST(GridCell, TypeIsTheSumOfTheInsideCornersBits) {
    GridCell cell;
    EXPECT_EQ(cell.cellType(), 0u);
    cell.inside[3] = cell.inside[4] = true;
    EXPECT_EQ(cell.cellType(), 24u);
    for (bool& b : cell.inside) b = true;
    EXPECT_EQ(cell.cellType(), 255u);
}

TEST(GridCell, FansEveryLoopOfItsType) {
    GridCell cell;
    cell.min = Eigen::Vector3f(0, 0, 0);
    cell.max = Eigen::Vector3f(2, 2, 2);
    for (std::size_t e = 0; e < 12; ++e) {
        cell.nodes[e].height = 0.5f;
        cell.nodes[e].normal = Eigen::Vector3f::UnitZ();
    }
    cell.nodes[4].color = 9u;
    TriangleBuffer b;
    b.pieceColor = 3;
    cell.createFaces(24, b);  // corners 3 and 4: two triangles
    EXPECT_EQ(b.triangleCount(), 2u);
    b.clear();
    cell.createFaces(1, b);  // corner 0: loop 4 8 0
    ASSERT_EQ(b.triangleCount(), 1u);
    EXPECT_EQ(b.colours, (std::vector<modifier::ColorId>{9, 3, 3}));
    // Edge 4 runs along x at y = z = min; edge 8 along y at x = z = min.
    EXPECT_EQ(std::vector<float>(b.vertices.begin(), b.vertices.begin() + 6),
              (std::vector<float>{0.5f, 0, 0, 0, 0.5f, 0}));
    b.clear();
    const std::uint64_t two[] = {0, 1, modifier::LOOP_END};
    cell.createFaces(b, two);
    EXPECT_EQ(b.vertexCount(), 0u);
}

}  // namespace
