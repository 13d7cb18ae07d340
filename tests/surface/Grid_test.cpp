// Rebuilding one cell from its rays: cube typing, loops, merging, and the
// closedness of what comes out.

#include <gtest/gtest.h>

#include <cmath>

#include "CellFixture.h"
#include "MeshCheck.h"
#include "surface/Grid.h"

namespace {

using celltest::Cell;
using Eigen::Vector3f;

// A box whose faces lie half a step past lattice lines 1 and 5: the inside
// points are 2..5 on every axis.
Cell boxCell() {
    Cell cell;
    cell.fill(celltest::box(Vector3f::Constant(1.5f), Vector3f::Constant(5.5f)));
    return cell;
}

struct BoxStep {
    std::uint64_t step;
    std::size_t fanTriangles;
    double fanVolume;
};

// The box spans 1.5 to 5.5 on every axis (volume 64).
// Step 1: each face has 3 x 3 crossed cubes, of which the 2 x 2 block at an
// even corner merges into one quadrilateral and the other five stay single
// quadrilaterals (their groups reach a chamfer cube): 2 + 5 * 2 = 12
// triangles; each box edge has 3 chamfer cubes of 2 triangles, each box
// corner one triangle: 6 * 12 + 12 * 6 + 8 = 152. The chamfers have legs of
// 0.5: 12 prisms of 3 * 0.125 and 8 corners of 5/6 * 0.125 are cut off.
// Step 2: one flat cube per face that cannot merge with its chamfered
// neighbours, one chamfer cube per edge, one corner cube: 12 + 24 + 8 = 44.
// The chamfer legs are 0.5 at the lower faces (lattice line 2) and 1.5 at
// the upper ones (lattice line 4): the edge prisms cut off 3 * 2 * 2 and the
// corners 5/6 * (0.5 + 1.5)^3.
// Step 4: a single inside point (4, 4, 4): eight corner triangles, an
// octahedron of half-diagonals 2.5 and 1.5: (2.5 + 1.5)^3 / 6.
// Step 8: the cell's corners are all outside.
// With refinement the feature points rebuild the box's edges and corners.
class BoxSteps : public ::testing::TestWithParam<BoxStep> {};

TEST_P(BoxSteps, TrianglesVolumeAndClosedness) {
    Cell cell = boxCell();
    const modifier::TriangleBuffer fan = cell.build(GetParam().step, false);
    EXPECT_EQ(fan.triangleCount(), GetParam().fanTriangles);
    EXPECT_NEAR(meshcheck::enclosedVolume(fan), GetParam().fanVolume, 1e-4);
    EXPECT_TRUE(meshcheck::isClosed(fan));
    const modifier::TriangleBuffer refined = cell.build(GetParam().step, true);
    EXPECT_TRUE(meshcheck::isClosed(refined));
    EXPECT_NEAR(meshcheck::enclosedVolume(refined), GetParam().fanTriangles ? 64.0 : 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Grid, BoxSteps,
                         ::testing::Values(BoxStep{1, 152, 64.0 - 12 * 3 * 0.125 - 8 * 0.125 * 5 / 6},
                                           BoxStep{2, 44, 64.0 - 12.0 - 8.0 * 5 / 6},
                                           BoxStep{4, 8, 64.0 / 6}, BoxStep{8, 0, 0.0}));

TEST(Grid, FullAndEmptyCubesGiveNothing) {
    Cell full;
    full.fill(celltest::box(Vector3f::Constant(-1.0f), Vector3f::Constant(9.0f)));
    EXPECT_EQ(full.build().vertexCount(), 0u);
    Cell empty;
    EXPECT_EQ(empty.build().vertexCount(), 0u);
}

// A slab through the whole cell: every crossed cube has its loop on the top
// plane, so the merging goes on to one quadrilateral over the whole cell.
TEST(Grid, FlatFaceMergesIntoOneQuadrilateral) {
    Cell cell;
    cell.fill(celltest::box(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(9.0f, 9.0f, 3.5f)));
    for (std::uint64_t step : {1u, 2u, 4u, 8u}) {
        const modifier::TriangleBuffer b = cell.build(step);
        ASSERT_EQ(b.triangleCount(), 2u) << "step " << step;
        std::vector<std::array<float, 3>> corners;
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(b.vertices[3 * i + 2], 3.5f);
            EXPECT_EQ(b.normals[3 * i + 2], 1.0f);
            corners.push_back({b.vertices[3 * i], b.vertices[3 * i + 1]});
        }
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        EXPECT_EQ(corners, (std::vector<std::array<float, 3>>{{0, 0}, {0, 8}, {8, 0}, {8, 8}})) << "step " << step;
        // Counter-clockwise seen from above.
        const Eigen::Vector3d n = (meshcheck::vertex(b, 1) - meshcheck::vertex(b, 0))
                                      .cross(meshcheck::vertex(b, 2) - meshcheck::vertex(b, 0));
        EXPECT_GT(n.z(), 0.0);
    }
}

// Normals that differ in the last bit of one component make a loop
// non-planar: it is triangulated at once and nothing merges.
TEST(Grid, NearlyEqualNormalsAreNotCoplanar) {
    Cell cell;
    cell.fill(celltest::box(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(9.0f, 9.0f, 3.5f)));
    modifier::DexelNode& top = cell.ray(2, 4, 4).getSegment(0)->m_upper;
    top.normal.x() = std::nextafter(0.0f, 1.0f);
    const modifier::TriangleBuffer b = cell.build();
    // The four cubes around ray (4, 4) are fanned (2 triangles each); their
    // 2 x 2 groups are not merged and the remaining cubes of those groups
    // are emitted singly (3 x 2 triangles per group); the other twelve
    // groups merge into 2 x 2 quadrilaterals, which merge no further.
    EXPECT_EQ(b.triangleCount(), 4u * 2u + 4u * 3u * 2u + 12u * 2u);
    const meshcheck::Border walls{Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(8.0)};
    EXPECT_TRUE(meshcheck::isClosed(b, 1e-4, &walls));
}

// A ball rebuilt with fans is closed; refined, it comes closer to the ball,
// though feature points that two faces of a cube put on one cube edge leave
// slivers open.
TEST(Grid, Ball) {
    Cell cell(Vector3f(1.0f, 0.75f, 1.25f));
    cell.fill(celltest::ball(Vector3f(3.9f, 3.1f, 4.6f), 2.3f));
    const double exact = 4.0 / 3.0 * M_PI * 2.3 * 2.3 * 2.3;
    for (std::uint64_t step : {1u, 2u}) {
        const modifier::TriangleBuffer fan = cell.build(step, false);
        EXPECT_TRUE(meshcheck::isClosed(fan)) << "step " << step;
        const modifier::TriangleBuffer refined = cell.build(step, true);
        EXPECT_TRUE(meshcheck::arraysAgree(refined));
        const double fanError = std::fabs(meshcheck::enclosedVolume(fan) - exact);
        const double refinedError = std::fabs(meshcheck::enclosedVolume(refined) - exact);
        EXPECT_LT(refinedError, fanError) << "step " << step;
        EXPECT_LT(fanError, exact * (step == 1 ? 0.1 : 0.4)) << "step " << step;
    }
}

// A corner that another family sees inside, whose own ray ends less than a
// step before it: the ray's end node moves 0.05 spacing past the corner, and
// a second rebuild finds it there and makes the same triangles.
TEST(Grid, RayEndMovesToAgreeWithTheLattice) {
    Cell cell(Vector3f(1.0f, 1.0f, 2.0f));
    cell.fill(celltest::box(Vector3f(1.5f, 1.5f, 3.0f), Vector3f(5.5f, 5.5f, 11.0f)));
    modifier::DexelNode& end = cell.ray(2, 4, 4).getSegment(0)->m_upper;
    end.height = 9.0f;  // point (4, 4, 5) at z = 10 is inside by its X and Y rays
    end.d = -9.0f;
    modifier::Grid grid(cell.spacing);
    cell.fillGrid(grid);
    modifier::TriangleBuffer first;
    grid.createFaces(first, false);
    EXPECT_EQ(end.height, 10.0f + 0.05f * 2.0f);
    EXPECT_EQ(end.d, -end.height);
    ASSERT_EQ(grid.moves.size(), 1u);
    EXPECT_EQ(grid.moves[0].axis, 2u);
    EXPECT_EQ(grid.moves[0].from, 9.0f);
    EXPECT_EQ(grid.moves[0].to, end.height);
    EXPECT_TRUE(meshcheck::isClosed(first));

    cell.fillGrid(grid);
    modifier::TriangleBuffer second;
    grid.createFaces(second, false);
    EXPECT_TRUE(grid.moves.empty());
    EXPECT_EQ(meshcheck::triangleSet(first), meshcheck::triangleSet(second));
}

// Nodes made for edges whose ray disagrees with another family exist only
// for the cell's rebuild; the triangles keep their heights.
TEST(Grid, MadeNodesCloseTheSurface) {
    Cell cell;
    cell.fill(celltest::box(Vector3f::Constant(1.5f), Vector3f::Constant(5.5f)));
    cell.ray(2, 3, 3).clear();  // a Z ray with no material inside the box
    const modifier::TriangleBuffer b = cell.build();
    EXPECT_TRUE(meshcheck::isClosed(b));
}


// A slab under the tilted plane z = (x + 11) / 3, with a hole at 6.5 < x <
// 7.5, y > 6.5. Lattice points (7, y, 6) lie on the plane; the Z rays at
// x = 7 meet it a little low, as rounding may make them, so they end just
// below those points while the X rays see the points inside: the Z rays' end
// nodes move above the points. A moved node no longer lies on the plane it
// carries; taken for a point of that plane, it would let the flat 2 x 2
// group beside the hole merge past it, leaving a crack against the hole's
// cubes, which use it.
TEST(Grid, MovedNodesKeepTheSurfaceClosed) {
    Cell cell;
    const Vector3f n = Vector3f(-1.0f / 3.0f, 0.0f, 1.0f).normalized();
    auto plane = [](float x) { return (x + 11.0f) / 3.0f; };
    auto inHoleX = [](float x) { return x > 6.5f && x < 7.5f; };
    cell.fill([&](std::size_t axis, const Vector3f& foot) {
        std::vector<celltest::Span> spans;
        auto at = [&](float h) {
            Vector3f p = foot;
            p[axis] = h;
            return p;
        };
        auto flat = [&](float h, float sign) {
            Vector3f normal = Vector3f::Zero();
            normal[axis] = sign;
            return celltest::faceNode(h, at(h), normal);
        };
        auto onPlane = [&](float h) { return celltest::faceNode(h, at(h), n); };
        if (axis == 2) {
            if (inHoleX(foot.x()) && foot.y() > 6.5f) return spans;
            spans.push_back({flat(-1.0f, -1.0f), onPlane(plane(foot.x()))});
            if (foot.x() == 7.0f) spans.back().upper.height -= 0.001f;
        } else if (axis == 0) {
            const float start = 3.0f * foot.z() - 11.0f;  // material where x > start
            const bool start_on_plane = start > -1.0f;
            auto lower = [&](float h) { return start_on_plane && h == start ? onPlane(h) : flat(h, -1.0f); };
            const float from = std::max(-1.0f, start);
            if (foot.y() > 6.5f) {
                if (from < 6.5f) spans.push_back({lower(from), flat(6.5f, 1.0f)});
                spans.push_back({from < 7.5f ? flat(7.5f, -1.0f) : lower(from), flat(9.0f, 1.0f)});
            } else if (from < 9.0f) {
                spans.push_back({lower(from), flat(9.0f, 1.0f)});
            }
        } else if (foot.z() < plane(foot.x())) {
            spans.push_back({flat(-1.0f, -1.0f), flat(inHoleX(foot.x()) ? 6.5f : 9.0f, 1.0f)});
        }
        return spans;
    });
    modifier::Grid grid(cell.spacing);
    cell.fillGrid(grid);
    modifier::TriangleBuffer b;
    grid.createFaces(b, false);
    EXPECT_FALSE(grid.moves.empty());
    const meshcheck::Border walls{Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(8.0)};
    EXPECT_TRUE(meshcheck::isClosed(b, 1e-4, &walls));
}

}  // namespace
