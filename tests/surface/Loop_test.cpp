// Loops of one cube: the fan, vertices, the plane's loop over a box, and
// merging coplanar loops of a group of eight cubes.

#include <gtest/gtest.h>

#include <deque>

#include "MeshCheck.h"
#include "surface/Loop.h"

namespace {

using Eigen::Vector3f;
using Eigen::Vector4f;
using modifier::DexelNode;
using modifier::Loop;
using modifier::LoopCell;
using modifier::LOOP_END;
using modifier::TriangleBuffer;

DexelNode node(float height, const Vector3f& normal = Vector3f::UnitZ(), std::optional<modifier::ColorId> c = {}) {
    DexelNode n;
    n.height = height;
    n.normal = normal;
    n.color = c;
    return n;
}

Vector3f vertexAt(const TriangleBuffer& b, std::size_t i) {
    return Vector3f(b.vertices[3 * i], b.vertices[3 * i + 1], b.vertices[3 * i + 2]);
}

TEST(Loop, FanOfAQuadrilateral) {
    // A horizontal loop of cube [1, 2] x [3, 5] x [0, 4] through its z edges
    // 0, 1, 3, 2 (corners (x, y) = (1, 3), (2, 3), (2, 5), (1, 5)).
    const DexelNode n0 = node(1.0f, Vector3f::UnitZ(), 7u), n1 = node(1.5f), n2 = node(2.0f), n3 = node(2.5f);
    Loop loop;
    const std::uint64_t edges[] = {0, 1, 3, 2, LOOP_END};
    std::copy(std::begin(edges), std::end(edges), loop.edges);
    loop.nodes[0] = &n0;
    loop.nodes[1] = &n1;
    loop.nodes[3] = &n3;
    loop.nodes[2] = &n2;
    TriangleBuffer b;
    b.pieceColor = 0xc0c0c0;
    loop.createFaces(b, Vector3f(1, 3, 0), Vector3f(2, 5, 4), false);
    ASSERT_EQ(b.triangleCount(), 2u);
    // (e0, e1, e2) and (e0, e2, e3) of the loop's order: edges 0 1 3, 0 3 2.
    const Vector3f p0(1, 3, 1.0f), p1(2, 3, 1.5f), p3(2, 5, 2.5f), p2(1, 5, 2.0f);
    const Vector3f expected[] = {p0, p1, p3, p0, p3, p2};
    for (std::size_t v = 0; v < 6; ++v) EXPECT_EQ(vertexAt(b, v), expected[v]) << v;
    EXPECT_EQ(b.colours[0], 7u);         // the node's own colour
    EXPECT_EQ(b.colours[1], 0xc0c0c0u);  // else the piece's
    EXPECT_EQ(b.normals[2], 1.0f);
}

TEST(Loop, TwoEdgesMakeNoTriangle) {
    const DexelNode n = node(0.5f);
    Loop loop;
    const std::uint64_t edges[] = {0, 1, LOOP_END};
    std::copy(std::begin(edges), std::end(edges), loop.edges);
    loop.nodes[0] = loop.nodes[1] = &n;
    TriangleBuffer b;
    loop.createFaces(b, Vector3f::Zero(), Vector3f::Ones(), false);
    loop.createFaces(b, Vector3f::Zero(), Vector3f::Ones(), true);
    EXPECT_EQ(b.vertexCount(), 0u);
}

TEST(Loop, PlaneSelectsItsTableRow) {
    Loop loop;
    // z = 0.5, material below: corners 0 to 3 are behind it (type 15).
    loop.plane = Vector4f(0, 0, 1, -0.5f);
    ASSERT_TRUE(loop.updateIndexes(Vector3f::Zero(), Vector3f::Ones()));
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(loop.edges[i], modifier::loops_map[15][i]);
    // A plane through corner 1 counts it outside: only corner 0 is behind.
    const Vector3f n = Vector3f(1, 1, 1).normalized();
    loop.plane = Vector4f(n.x(), n.y(), n.z(), -n.x());
    ASSERT_TRUE(loop.updateIndexes(Vector3f::Zero(), Vector3f::Ones()));
    EXPECT_EQ(loop.edges[0], 4u);
    EXPECT_EQ(loop.edges[3], LOOP_END);
    // Planes that miss the box.
    loop.plane = Vector4f(0, 0, 1, -2.0f);
    EXPECT_FALSE(loop.updateIndexes(Vector3f::Zero(), Vector3f::Ones()));
    loop.plane = Vector4f(0, 0, 1, 2.0f);
    EXPECT_FALSE(loop.updateIndexes(Vector3f::Zero(), Vector3f::Ones()));
}

// A group of eight unit cubes forming [0, 2]^3, and the loops a plane makes
// in them, with nodes where the plane crosses their edges.
struct Group {
    LoopCell cells[8];
    LoopCell* sub[8];
    std::deque<DexelNode> nodes;

    Group() {
        for (std::size_t k = 0; k < 8; ++k) {
            cells[k].min = Vector3f(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1));
            cells[k].max = cells[k].min + Vector3f::Ones();
            sub[k] = &cells[k];
        }
    }

    // Gives cube k its loop on the plane n . p + d = 0.
    void addLoop(std::size_t k, const Vector3f& n, float d) {
        auto loop = std::make_unique<Loop>();
        loop->plane << n, d;
        ASSERT_TRUE(loop->updateIndexes(cells[k].min, cells[k].max)) << "cube " << k;
        for (std::size_t i = 0; loop->edges[i] != LOOP_END; ++i) {
            const std::uint64_t e = loop->edges[i];
            Vector3f p;
            for (std::size_t a = 0; a < 3; ++a)
                p[a] = modifier::poitMap[e][a] == 1 ? cells[k].max[a] : cells[k].min[a];
            const std::size_t axis = e < 4 ? 2 : e < 8 ? 0 : 1;
            // n . p + d = 0 along the edge's axis.
            p[axis] = 0.0f;
            DexelNode crossing = node(-(n.dot(p) + d) / n[axis], n);
            crossing.d = d;
            nodes.push_back(crossing);
            loop->nodes[e] = &nodes.back();
        }
        cells[k].loops.push_back(std::move(loop));
    }
};

TEST(LoopCell, FourCoplanarLoopsMergeIntoOne) {
    Group g;
    const Vector3f up = Vector3f::UnitZ();
    for (std::size_t k : {0u, 1u, 2u, 3u}) g.addLoop(k, up, -0.5f);
    LoopCell merged;
    TriangleBuffer b;
    ASSERT_TRUE(merged.merge(g.sub, b, false));
    EXPECT_EQ(b.vertexCount(), 0u);
    ASSERT_EQ(merged.loops.size(), 1u);
    EXPECT_EQ(merged.min, Vector3f::Zero());
    EXPECT_EQ(merged.max, Vector3f::Constant(2.0f));
    const Loop& loop = *merged.loops[0];
    // Edge e of the big cube takes the node of the small cube at its lower corner.
    for (std::uint64_t e : {0u, 1u, 2u, 3u}) EXPECT_EQ(loop.nodes[e], g.cells[e].loops[0]->nodes[e]) << e;
    for (std::size_t k : {0u, 1u, 2u, 3u}) EXPECT_TRUE(g.cells[k].loops[0]->visited);
    merged.createFaces(b, false);
    EXPECT_EQ(b.triangleCount(), 2u);
}

TEST(LoopCell, MissingNodeKeepsTheLoopsInTheirCubes) {
    Group g;
    for (std::size_t k : {0u, 1u, 2u}) g.addLoop(k, Vector3f::UnitZ(), -0.5f);
    LoopCell merged;
    TriangleBuffer b;
    EXPECT_FALSE(merged.merge(g.sub, b, false));
    EXPECT_TRUE(merged.loops.empty());
    EXPECT_EQ(b.triangleCount(), 3u * 2u);
}

// The plane x + y + z = 3.3 crosses seven of the eight cubes, but the six
// edges of the group it crosses lie in cubes 3, 5 and 6 alone.
TEST(LoopCell, PlaneMergesOnlyWhenEveryCubeItCrossesHasItsLoop) {
    const Vector3f n = Vector3f(1, 1, 1).normalized();
    const float d = -3.3f * n.x();
    {
        Group g;
        for (std::size_t k = 1; k < 8; ++k) g.addLoop(k, n, d);
        LoopCell merged;
        TriangleBuffer b;
        ASSERT_TRUE(merged.merge(g.sub, b, false));
        ASSERT_EQ(merged.loops.size(), 1u);
        EXPECT_EQ(b.vertexCount(), 0u);
        merged.createFaces(b, false);
        EXPECT_EQ(b.triangleCount(), 4u);  // a hexagon
    }
    {
        // Cubes 1, 2, 4 and 7 lack their loops (the material's face ends
        // inside the group): merging would cover them.
        Group g;
        for (std::size_t k : {3u, 5u, 6u}) g.addLoop(k, n, d);
        LoopCell merged;
        TriangleBuffer b;
        EXPECT_FALSE(merged.merge(g.sub, b, false));
        EXPECT_TRUE(merged.loops.empty());
        std::size_t expected = 0;
        for (std::size_t k : {3u, 5u, 6u}) {
            std::size_t edges = 0;
            while (g.cells[k].loops[0]->edges[edges] != LOOP_END) ++edges;
            expected += edges - 2;
        }
        EXPECT_EQ(b.triangleCount(), expected);
    }
}

TEST(LoopCell, FindLoopMatchesNormalExactlyAndOffsetWithinTolerance) {
    LoopCell cell;
    for (float d : {-0.5f, -0.50005f}) {
        auto loop = std::make_unique<Loop>();
        loop->plane = Vector4f(0, 0, 1, d);
        cell.loops.push_back(std::move(loop));
    }
    EXPECT_EQ(cell.findLoop(Vector4f(0, std::nextafter(0.0f, 1.0f), 1, -0.5f)), nullptr);
    EXPECT_EQ(cell.findLoop(Vector4f(0, 0, 1, -0.5002f)), nullptr);
    EXPECT_EQ(cell.findLoop(Vector4f(0, 0, 1, -0.50008f)), cell.loops[0].get());
    EXPECT_EQ(cell.findLoop(Vector4f(0, 0, 1, -0.50008f)), cell.loops[1].get());  // the first is taken
    EXPECT_EQ(cell.findLoop(Vector4f(0, 0, 1, -0.50008f)), nullptr);
    EXPECT_EQ(cell.firstUnvisitedLoop(), nullptr);
}

TEST(LoopCell, SwapTakesTheOthersLoopsAndBox) {
    LoopCell a, b;
    a.loops.push_back(std::make_unique<Loop>());
    b.min = Vector3f(1, 2, 3);
    b.max = Vector3f(4, 5, 6);
    a.swap(b);
    EXPECT_TRUE(a.loops.empty());
    EXPECT_EQ(b.loops.size(), 1u);
    EXPECT_EQ(a.min, Vector3f(1, 2, 3));
    EXPECT_EQ(a.max, Vector3f(4, 5, 6));
}

TEST(LoopCell, FillCellsArray) {
    LoopCell cells[512];
    LoopCell* out[8];
    modifier::fillCellsArray(out, &cells[64 * 2 + 8 * 4 + 6], 128, 16, 2);
    const std::size_t expected[8] = {166, 294, 182, 310, 168, 296, 184, 312};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(out[k] - cells, std::ptrdiff_t(expected[k])) << k;
}

}  // namespace
