// The surface kept as a join of the cells' triangles: patching the rebuilt
// cells in gives exactly the join made anew, whichever way cells grow or
// shrink, and a surface the join did not make is joined anew.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "simulation/TriangleBuffer.h"
#include "surface/SurfaceJoin.h"

namespace {

using modifier::SurfaceJoin;
using modifier::TriangleBuffer;

// Fills a cell with `vertices` vertices whose every value tells the cell,
// the vertex and the fill apart.
void fill(TriangleBuffer& cell, std::size_t index, std::size_t vertices, int generation) {
    cell.clear();
    for (std::size_t v = 0; v < vertices; ++v) {
        const float base = float(generation * 100000 + int(index) * 100 + int(v));
        cell.addVertex(modifier::ColorId(base), Eigen::Vector3f(base, -base, 0.5f * base),
                       Eigen::Vector3f(base + 0.25f, base + 0.5f, base + 0.75f));
    }
}

TriangleBuffer joined(const std::vector<TriangleBuffer>& cells) {
    TriangleBuffer all;
    for (const TriangleBuffer& c : cells) all.append(c);
    return all;
}

::testing::AssertionResult sameArrays(const TriangleBuffer& a, const TriangleBuffer& b) {
    if (a.vertices != b.vertices) return ::testing::AssertionFailure() << "positions differ";
    if (a.normals != b.normals) return ::testing::AssertionFailure() << "normals differ";
    if (a.colours != b.colours) return ::testing::AssertionFailure() << "colours differ";
    return ::testing::AssertionSuccess();
}

struct PatchCase {
    std::string name;
    std::vector<std::size_t> before;                          // vertices per cell at the first join
    std::vector<std::pair<std::size_t, std::size_t>> after;  // rebuilt cells (ascending) and their new sizes
};

void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class Patch : public ::testing::TestWithParam<PatchCase> {};

TEST_P(Patch, GivesTheJoinMadeAnew) {
    const PatchCase& c = GetParam();
    std::vector<TriangleBuffer> cells(c.before.size());
    for (std::size_t i = 0; i < cells.size(); ++i) fill(cells[i], i, c.before[i], 1);
    SurfaceJoin join;
    TriangleBuffer surface;
    join.joinAll(surface, cells.data(), cells.size());
    ASSERT_TRUE(sameArrays(surface, joined(cells)));

    // Two rounds: the second patches the layout the first one left.
    for (int generation = 2; generation <= 3; ++generation) {
        std::vector<std::size_t> changed;
        for (const auto& a : c.after) {
            fill(cells[a.first], a.first, generation == 2 ? a.second : c.before[a.first], generation);
            changed.push_back(a.first);
        }
        join.update(surface, cells.data(), cells.size(), changed);
        EXPECT_TRUE(sameArrays(surface, joined(cells))) << "round " << generation - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SurfaceJoin, Patch,
    ::testing::Values(
        PatchCase{"same sizes", {3, 6, 0, 3, 9, 0, 0, 3, 6, 3}, {{1, 6}, {4, 9}, {8, 6}}},
        PatchCase{"one cell grows", {3, 6, 0, 3, 9, 0, 0, 3, 6, 3}, {{2, 12}}},
        PatchCase{"one cell empties", {3, 6, 0, 3, 9, 0, 0, 3, 6, 3}, {{4, 0}}},
        PatchCase{"first and last cells", {3, 6, 0, 3, 9, 0, 0, 3, 6, 3}, {{0, 30}, {9, 0}}},
        // Shifts of both signs: runs move to the front and to the back in
        // one patch, one landing where another stood.
        PatchCase{"grow then shrink", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {{1, 15}, {4, 0}, {7, 0}}},
        PatchCase{"shrink then grow", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {{1, 0}, {3, 3}, {5, 21}, {8, 9}}},
        PatchCase{"neighbours change", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {{2, 9}, {3, 0}, {4, 6}, {5, 0}}},
        PatchCase{"net shift back to zero", {0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}, {{0, 6}, {5, 3}, {11, 0}}},
        PatchCase{"from an empty surface", {0, 0, 0, 0, 0, 0, 0, 0}, {{3, 12}, {6, 3}}},
        PatchCase{"nothing changed", {3, 0, 6}, {}}));

// Thousands of cells: the offsets of cells in other blocks than the rebuilt
// ones follow too, whether a block holds one rebuilt cell, several or none.
TEST(SurfaceJoin, PatchesAcrossBlocksOfCells) {
    std::vector<TriangleBuffer> cells(2600);
    for (std::size_t i = 0; i < cells.size(); ++i) fill(cells[i], i, 3 * (i % 4), 1);
    SurfaceJoin join;
    TriangleBuffer surface;
    join.joinAll(surface, cells.data(), cells.size());
    const std::vector<std::vector<std::pair<std::size_t, std::size_t>>> rounds = {
        {{5, 30}, {1023, 0}, {1024, 9}, {1500, 0}, {2047, 60}, {2599, 3}},
        {{0, 0}, {1, 0}, {2048, 90}},
        {{1022, 12}, {2598, 0}},
        {{700, 3}}};
    int generation = 2;
    for (const auto& round : rounds) {
        std::vector<std::size_t> changed;
        for (const auto& a : round) {
            fill(cells[a.first], a.first, a.second, generation);
            changed.push_back(a.first);
        }
        join.update(surface, cells.data(), cells.size(), changed);
        ASSERT_TRUE(sameArrays(surface, joined(cells))) << "round " << generation - 1;
        ++generation;
    }
}

TEST(SurfaceJoin, SurfaceMadeElsewhereIsJoinedAnew) {
    std::vector<TriangleBuffer> cells(6);
    for (std::size_t i = 0; i < cells.size(); ++i) fill(cells[i], i, 3 * i, 1);
    SurfaceJoin join;
    TriangleBuffer surface;
    join.joinAll(surface, cells.data(), cells.size());

    // Cleared behind the join's back: nothing changed, yet joined again.
    surface.clear();
    join.update(surface, cells.data(), cells.size(), {});
    EXPECT_TRUE(sameArrays(surface, joined(cells)));

    // One vertex too many: its arrays no longer match the layout.
    surface.addVertex(7, Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero());
    fill(cells[2], 2, 9, 2);
    join.update(surface, cells.data(), cells.size(), {2});
    EXPECT_TRUE(sameArrays(surface, joined(cells)));

    // Fewer cells than last time.
    cells.resize(4);
    join.update(surface, cells.data(), cells.size(), {});
    EXPECT_TRUE(sameArrays(surface, joined(cells)));

    // Forgotten: joined anew even when nothing is listed.
    cells[1].vertices[0] = -1.0f;
    join.forget();
    join.update(surface, cells.data(), cells.size(), {});
    EXPECT_TRUE(sameArrays(surface, joined(cells)));
}

// A cell whose arrays disagree is joined as it stands, and the next update
// joins anew rather than patching a layout it cannot trust.
TEST(SurfaceJoin, CellWithUnevenArraysIsJoinedAsItStands) {
    std::vector<TriangleBuffer> cells(3);
    for (std::size_t i = 0; i < cells.size(); ++i) fill(cells[i], i, 3, 1);
    cells[1].normals.pop_back();
    SurfaceJoin join;
    TriangleBuffer surface;
    join.joinAll(surface, cells.data(), cells.size());
    EXPECT_TRUE(sameArrays(surface, joined(cells)));
    cells[1].normals.push_back(0.0f);
    cells[0].colours[0] = 99;  // not listed as changed: only a join anew shows it
    join.update(surface, cells.data(), cells.size(), {1});
    EXPECT_TRUE(sameArrays(surface, joined(cells)));
}

}  // namespace
