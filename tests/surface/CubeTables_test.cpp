// The cube tables against the cube's geometry, and the loop table against
// the loop rule (see LoopRule.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LoopRule.h"
#include "surface/CubeTables.h"

namespace {

using looprule::Loop;
using modifier::loops_map;

// Corner numbers hold one bit per axis, so the two ends of an edge differ by 1, 2 or 4 for x, y or
// z. Edge 8 joins corners 0 and 2, which gives 2 and so axis 1.
int edgeAxis(int e) {
    const int d = looprule::kEdgeCorners[e][1] - looprule::kEdgeCorners[e][0];
    return d == 1 ? 0 : d == 2 ? 1 : 2;
}

// The loops of a table row; fails the test on a malformed row.
std::vector<Loop> rowLoops(int type) {
    std::vector<Loop> loops;
    Loop current;
    std::size_t i = 0;
    // The bound of 20 keeps the scan inside the row even when the end marker is missing; i then
    // stays at 20 and the check below reports it.
    for (; i < 20 && loops_map[type][i] != modifier::ROW_END; ++i) {
        const std::uint64_t v = loops_map[type][i];
        if (v == modifier::LOOP_END) {
            // A marker with no edges before it adds no loop, so row 0 gives an empty list.
            if (!current.empty()) loops.push_back(current);
            current.clear();
        } else {
            EXPECT_LT(v, 12u) << "type " << type;
            current.push_back(int(v));
        }
    }
    EXPECT_LT(i, 20u) << "type " << type << " has no row end";
    EXPECT_TRUE(current.empty()) << "type " << type << ": loop without end marker";
    // Starts one past the row end; the rest of the row must be zero padding.
    for (++i; i < 20; ++i) EXPECT_EQ(loops_map[type][i], 0u) << "type " << type;
    return loops;
}

TEST(CubeTables, EdgeTablesFollowTheCornerNumbering) {
    for (int e = 0; e < 12; ++e) {
        const int c0 = looprule::kEdgeCorners[e][0];
        const int c1 = looprule::kEdgeCorners[e][1];
        EXPECT_EQ(modifier::edgesCellsMap[e][0], std::uint64_t(c0));
        EXPECT_EQ(modifier::edgesCellsMap[e][1], std::uint64_t(c1));
        EXPECT_EQ(edgeAxis(e), e < 4 ? 2 : e < 8 ? 0 : 1);
        std::set<std::uint64_t> faces;
        for (int axis = 0; axis < 3; ++axis) {
            // 2 marks the axis the edge runs along; the other entries are the coordinate bits both
            // corners share. Edge 5 (corners 2 and 3) expects 2, 1, 0.
            const std::uint64_t expected = axis == edgeAxis(e) ? 2 : std::uint64_t((c0 >> axis) & 1);
            EXPECT_EQ(modifier::poitMap[e][axis], expected) << "edge " << e << " axis " << axis;
            // A face is numbered axis + 3 * side, so edge 5 lies on faces 4 (upper y) and 2 (lower
            // z). Comparing sets leaves the order within edgeMap free.
            if (axis != edgeAxis(e)) faces.insert(std::uint64_t(axis + 3 * ((c0 >> axis) & 1)));
        }
        EXPECT_EQ(faces, (std::set<std::uint64_t>{modifier::edgeMap[e][0], modifier::edgeMap[e][1]})) << "edge " << e;
    }
    for (int f = 0; f < 6; ++f) {
        std::set<std::uint64_t> axes{modifier::uvMap[f][0], modifier::uvMap[f][1]};
        EXPECT_EQ(axes.size(), 2u);
        EXPECT_EQ(axes.count(std::uint64_t(f % 3)), 0u) << "face " << f;
        EXPECT_LT(modifier::uvMap[f][0], modifier::uvMap[f][1]);
    }
}

TEST(LoopTable, EveryRowFollowsTheRule) {
    // Row 0 is read directly because rowLoops drops its empty loop.
    EXPECT_EQ(loops_map[0][0], modifier::LOOP_END);
    EXPECT_EQ(loops_map[0][1], modifier::ROW_END);
    for (int type = 1; type < 255; ++type) {
        const std::vector<Loop> loops = rowLoops(type);
        // A multiset keeps duplicates, so an edge used by two loops, or twice by one, fails the
        // comparison with the crossed edges.
        std::multiset<int> onLoops;
        for (const Loop& loop : loops) {
            ASSERT_GE(loop.size(), 3u) << "type " << type;
            onLoops.insert(loop.begin(), loop.end());
            // Consecutive edges are joined across a face they share.
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const int a = loop[i], b = loop[(i + 1) % loop.size()];
                bool shareFace = false;
                for (int f = 0; f < 6; ++f) shareFace |= looprule::edgeOnFace(a, f) && looprule::edgeOnFace(b, f);
                EXPECT_TRUE(shareFace) << "type " << type << " edges " << a << ", " << b;
            }
            EXPECT_GT(looprule::outwardness(type, loop), 0.0f) << "type " << type << " loop runs clockwise";
        }
        std::multiset<int> crossed;
        for (int e = 0; e < 12; ++e)
            if (looprule::isCrossed(type, e)) crossed.insert(e);
        EXPECT_EQ(onLoops, crossed) << "type " << type << ": every crossed edge on exactly one loop";

        // The same cycles as the face segments of the rule give.
        std::vector<Loop> fromRule, fromTable;
        // canonicalCycle only rotates, so 4 8 0 becomes 0 4 8 and a reversed loop still differs.
        // Sorting then removes the order of the loops.
        for (const Loop& loop : looprule::deriveLoops(type)) fromRule.push_back(looprule::canonicalCycle(loop));
        for (const Loop& loop : loops) fromTable.push_back(looprule::canonicalCycle(loop));
        std::sort(fromRule.begin(), fromRule.end());
        std::sort(fromTable.begin(), fromTable.end());
        EXPECT_EQ(fromTable, fromRule) << "type " << type;
    }
}

// Compared without rotating or sorting: the starting edge of each loop and the order of the loops
// count here.
TEST(LoopTable, FixedRowsMatchExactly) {
    for (const auto& [type, loops] : looprule::fixedRows()) EXPECT_EQ(rowLoops(type), loops) << "type " << type;
}

TEST(LoopTable, SizesOfTheLongestRowAndLoop) {
    std::size_t longestRow = 0, longestLoop = 0;
    int longestType = -1;
    for (int type = 0; type < 255; ++type) {
        std::size_t used = 0;
        while (loops_map[type][used] != modifier::ROW_END) ++used;
        // The extra one counts the end marker: type 105 has four loops of three edges, so 12 + 4 +
        // 1 = 17. The strict comparison keeps the first type of that length, though type 150
        // reaches it too.
        if (used + 1 > longestRow) {
            longestRow = used + 1;
            longestType = type;
        }
        for (const Loop& loop : rowLoops(type)) longestLoop = std::max(longestLoop, loop.size());
    }
    EXPECT_EQ(longestRow, 17u);
    EXPECT_EQ(longestType, 105);
    EXPECT_EQ(longestLoop, 7u);
}

// Type 6 has bits 1 and 2 set, type 24 bits 3 and 4. In type 6 the lower face has four crossed
// edges, joined around its outside corners 0 and 3, which leaves the inside corners connected.
TEST(LoopTable, DiagonalCornersOnAFaceAreConnected) {
    // Corners 1 and 2 lie diagonally on the lower face: one six-edge loop.
    EXPECT_EQ(rowLoops(6).size(), 1u);
    EXPECT_EQ(rowLoops(6)[0].size(), 6u);
    // Corners 3 and 4 lie diagonally through the cube: two triangles.
    EXPECT_EQ(rowLoops(24).size(), 2u);
    EXPECT_EQ(rowLoops(24)[0].size(), 3u);
    EXPECT_EQ(rowLoops(24)[1].size(), 3u);
}

}  // namespace
