// The surface of whole workpieces: rebuild, triangle count, skip, and the
// consistency of incremental rebuilds.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <ostream>
#include <random>

#include "FailingAllocation.h"
#include "MeshCheck.h"
#include "geometry/JParametric.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

namespace {

using modifier::WorkPiece;

void rebuild(WorkPiece& piece, bool all) {
    testlog::captureLog([&] { piece.createGridFaces(all); });
}

void setSkip(WorkPiece& piece, std::uint64_t step) {
    piece.surfaceGrid().step = step;
    piece.setDirty();
}

// Cuts a box tool of the given half sizes (and height 2 hz) standing at `at`
// (the centre of its bottom face) in the piece's frame.
void cutBox(WorkPiece& piece, float hx, float hy, float hz, const Eigen::Vector3f& at,
            const matrix::Transform& turn = matrix::Transform::Identity()) {
    modifier::BoxTool tool(hx, hy, hz);
    matrix::Transform rel = simtest::translation(at.x(), at.y(), at.z()) * turn;
    tool.cut(piece, rel, matrix::Transform::Identity());
}

struct StockCase {
    float half;             // half size of a cube stock, spacing 1
    std::uint64_t step;
    std::size_t triangles;  // fanned
};

// Names the case in test output: "half 7, step 2".
void PrintTo(const StockCase& c, std::ostream* os) { *os << "half " << c.half << ", step " << c.step; }

// Cube stocks of one cell per axis (half size 0.5: 9 lattice points, faces
// 0.95 spacing inside the rim) and two cells per axis (half size 7: 17
// points). Per face, the flat cubes that merge, and those that cannot
// because their groups reach the chamfer cubes along the box edges, give:
// one cell: step 1, 48 per face, 6 chamfer cubes per edge: 6*48 + 12*12 + 8
// corners = 440; step 2, 4 flat cubes per face, 2 chamfer cubes per edge:
// 48 + 48 + 8 = 104; step 4, one inside point: 8; step 8: none.
// Two cells: step 1, 38 per face cell, 14 chamfer cubes per edge:
// 6*4*38 + 12*28 + 8 = 1256; step 2 as one cell at step 1 (440), step 4 as
// one cell at step 2 (104), step 8 a single inside point (8).
// Three cells (half size 10, 25 points): step 1, per face 4 corner cells of
// 38, 4 edge cells of 28 and a middle cell merged into one quadrilateral,
// 22 chamfer cubes per edge: 6*266 + 12*44 + 8 = 2132; step 2, 12 per face
// cell but 2 in the middle, 10 chamfer cubes per edge: 6*98 + 12*20 + 8 =
// 836; step 4, per face 4 corner cells of 2, 4 edge cells of 4 and the
// middle 2, 4 chamfer cubes per edge: 6*26 + 12*8 + 8 = 260; step 8, 2 x 2
// x 2 inside points: 6*2 + 12*2 + 8 = 44.
class BoxStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(BoxStock, TriangleCountClosednessAndVolume) {
    const StockCase c = GetParam();
    auto piece = simtest::boxStock(c.half, c.half, c.half, 1.0f);
    ASSERT_TRUE(piece);
    setSkip(*piece, c.step);
    EXPECT_EQ(piece->getTriangleCount(), 0u);  // nothing built yet
    rebuild(*piece, false);
    EXPECT_EQ(piece->getTriangleCount(), c.triangles);
    EXPECT_EQ(piece->surface.vertexCount(), 3 * c.triangles);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));

    // Refined, the box's edges and corners come back where the chamfers'
    // legs (0.05 spacing past a lattice line) are long enough for corner
    // points (spacing about 1): the volume is the stock's.
    const double fanVolume = meshcheck::enclosedVolume(piece->surface);
    rebuild(*piece, true);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
    const double box = 8.0 * double(c.half) * double(c.half) * double(c.half);
    const double refined = meshcheck::enclosedVolume(piece->surface);
    if (c.triangles == 0) {
        EXPECT_EQ(refined, 0.0);
    } else if (c.half > 1.0f) {
        EXPECT_NEAR(refined, box, box * 1e-5);
    } else {
        EXPECT_GE(refined, fanVolume);
        EXPECT_LE(refined, box * (1 + 1e-5));
    }
}

INSTANTIATE_TEST_SUITE_P(PieceSurface, BoxStock,
                         ::testing::Values(StockCase{0.5f, 1, 440}, StockCase{0.5f, 2, 104}, StockCase{0.5f, 4, 8},
                                           StockCase{0.5f, 8, 0}, StockCase{7.0f, 1, 1256},
                                           StockCase{7.0f, 2, 440}, StockCase{7.0f, 4, 104},
                                           StockCase{7.0f, 8, 8}, StockCase{10.0f, 1, 2132},
                                           StockCase{10.0f, 2, 836}, StockCase{10.0f, 4, 260},
                                           StockCase{10.0f, 8, 44}));

TEST(PieceSurface, SurfaceIsTheCellsEndToEnd) {
    auto piece = simtest::boxStock(7, 5, 3, 1.0f);
    rebuild(*piece, false);
    modifier::TriangleBuffer joined;
    for (std::size_t c = 0; c < piece->cellCount(); ++c) {
        EXPECT_FALSE(piece->cellBuffers[c].dirty);
        joined.append(piece->cellBuffers[c]);
    }
    EXPECT_EQ(piece->surface.vertices, joined.vertices);
    EXPECT_EQ(piece->surface.normals, joined.normals);
    EXPECT_EQ(piece->surface.colours, joined.colours);
    EXPECT_EQ(piece->getTriangleCount() * 3, piece->surface.vertexCount());
}

TEST(PieceSurface, NothingDirtyRebuildsNothing) {
    auto piece = simtest::boxStock(7, 7, 7, 1.0f);
    rebuild(*piece, false);
    const modifier::TriangleBuffer before = piece->surface;
    // A cell that is not dirty is not rebuilt: it keeps whatever it holds,
    // and the surface stays as it was.
    piece->cellBuffers[0].vertices[0] += 1.0f;
    rebuild(*piece, false);
    EXPECT_EQ(piece->cellBuffers[0].vertices[0], before.vertices[0] + 1.0f);
    EXPECT_EQ(piece->surface.vertices, before.vertices);
    EXPECT_EQ(piece->surface.normals, before.normals);
    EXPECT_EQ(piece->surface.colours, before.colours);
}

// A cell flagged dirty on its own buffer is rebuilt, and the surface shows
// the rebuilt cell where the join placed it.
TEST(PieceSurface, CellFlaggedOnItsBufferIsRebuiltIntoTheSurface) {
    auto piece = simtest::boxStock(7, 7, 7, 1.0f);
    rebuild(*piece, false);
    const modifier::TriangleBuffer before = piece->surface;
    const std::size_t last = piece->cellCount() - 1;
    const std::vector<float> cell = piece->cellBuffers[last].vertices;
    piece->cellBuffers[0].clear();
    piece->cellBuffers[0].dirty = true;
    piece->cellBuffers[last].vertices[0] += 1.0f;
    piece->cellBuffers[last].dirty = true;
    EXPECT_EQ(piece->cellDirty[0], 1u);
    rebuild(*piece, false);
    EXPECT_FALSE(piece->cellBuffers[0].dirty);
    EXPECT_EQ(piece->cellBuffers[last].vertices, cell);
    EXPECT_EQ(piece->surface.vertices, before.vertices);
    EXPECT_EQ(piece->surface.normals, before.normals);
    EXPECT_EQ(piece->surface.colours, before.colours);
}

// An update that runs out of memory anywhere leaves a surface whose three
// arrays agree (it is drawn as it stands), and the next update shows every
// cell as rebuilt: nothing that was rebuilt before the failure is lost.
TEST(PieceSurface, UpdateThatRunsOutOfMemoryLosesNothing) {
    for (std::size_t grant = 0;; grant += 3) {
        auto piece = simtest::boxStock(7, 7, 4, 1.0f);
        rebuild(*piece, false);
        cutBox(*piece, 2.0f, 1.5f, 3.0f, Eigen::Vector3f(1.0f, -2.0f, 6.5f),
               matrix::Transform(Eigen::AngleAxisf(0.4f, Eigen::Vector3f(1, 1, 0).normalized())));
        bool refused = false;
        testlog::captureLog([&] {
            testalloc::FailingAllocation failing(grant);
            try {
                piece->createGridFaces(false);
            } catch (const std::bad_alloc&) {
            }
            refused = failing.refused();
        });
        const modifier::TriangleBuffer& s = piece->surface;
        ASSERT_EQ(s.vertices.size(), 3 * s.colours.size()) << "grant " << grant;
        ASSERT_EQ(s.normals.size(), 3 * s.colours.size()) << "grant " << grant;
        rebuild(*piece, false);
        modifier::TriangleBuffer joined;
        for (std::size_t c = 0; c < piece->cellCount(); ++c) joined.append(piece->cellBuffers[c]);
        ASSERT_EQ(s.vertices, joined.vertices) << "grant " << grant;
        ASSERT_EQ(s.colours, joined.colours) << "grant " << grant;
        const auto afterFailure = meshcheck::triangleSet(s);
        piece->setDirty();
        rebuild(*piece, false);
        ASSERT_EQ(afterFailure, meshcheck::triangleSet(piece->surface)) << "grant " << grant;
        if (!refused) break;
    }
}

TEST(PieceSurface, CellWithoutBoundaryIsEmpty) {
    // Three cells per axis: the middle cell lies wholly inside.
    auto piece = simtest::boxStock(10, 10, 10, 1.0f);
    ASSERT_EQ(piece->cellCounts[0], 3u);
    rebuild(*piece, false);
    EXPECT_TRUE(piece->cellBuffers[simtest::cellIndex(*piece, 1, 1, 1)].vertices.empty());
    EXPECT_FALSE(piece->cellBuffers[simtest::cellIndex(*piece, 0, 1, 1)].vertices.empty());
}

TEST(PieceSurface, VerticesCarryTheToolOrThePieceColour) {
    auto piece = simtest::boxStock(7, 7, 7, 1.0f);
    for (std::size_t c = 0; c < piece->cellCount(); ++c) piece->cellBuffers[c].pieceColor = 0xc0c0c0;
    modifier::BoxTool tool(2, 2, 10);
    const matrix::Transform rel = simtest::translation(0, 0, 10);
    tool.colorId = 0xff;
    tool.cut(*piece, rel, matrix::Transform::Identity());
    rebuild(*piece, false);
    std::size_t toolVertices = 0;
    for (std::size_t v = 0; v < piece->surface.vertexCount(); ++v) {
        const modifier::ColorId id = piece->surface.colours[v];
        EXPECT_TRUE(id == 0xc0c0c0u || id == 0xffu) << id;
        toolVertices += id == 0xffu;
    }
    EXPECT_GT(toolVertices, 0u);
}

TEST(PieceSurface, SkipSteps) {
    struct Case {
        std::int64_t n;
        std::uint64_t step;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 1}, Case{4, 4}, Case{5, 1}, Case{6, 1},
                         Case{7, 1}, Case{8, 8}, Case{9, 8}, Case{100, 8}, Case{-1, 8},
                         Case{std::int64_t(-2147483648LL), 8}})
        EXPECT_EQ(modifier::skipStep(c.n), c.step) << c.n;
}

// A pocket cut from the top: the surface stays closed and, refined, holds
// the material's volume exactly (its walls and floor lie on the lattice's
// planes of symmetry, so every edge and corner is rebuilt).
TEST(PieceSurface, PocketKeepsTheSurfaceClosed) {
    for (std::uint64_t step : {1u, 2u, 4u}) {
        auto piece = simtest::boxStock(7, 7, 7, 1.0f);
        setSkip(*piece, step);
        rebuild(*piece, false);
        const std::size_t stock = piece->getTriangleCount();
        cutBox(*piece, 3.0f, 2.0f, 10.0f, Eigen::Vector3f(0.5f, -1.0f, 8.0f));
        rebuild(*piece, false);
        EXPECT_GT(piece->getTriangleCount(), stock) << "step " << step;
        EXPECT_TRUE(meshcheck::isClosed(piece->surface)) << "step " << step;
        rebuild(*piece, true);
        EXPECT_TRUE(meshcheck::isClosed(piece->surface)) << "step " << step;
    }
}

// Rebuilding only the dirty cells after a cut gives the surface a rebuild of
// every cell gives. A shallow pin cut into the top face on the Z ray at the
// corner shared by four cells changes that ray alone (its ends lie between
// two lattice levels, so no X or Y ray is touched): the cell diagonal to
// the one whose walk visits the ray reads it too.
TEST(PieceSurface, DirtyCellsCoverEveryChange) {
    auto piece = simtest::boxStock(7, 7, 7, 1.0f);  // 17 points per axis, top face at 15.05 spacings
    rebuild(*piece, false);
    const Eigen::Vector3f d = piece->m_delta;
    const Eigen::Vector3f at = piece->gridOrigin + Eigen::Vector3f(8.0f * d.x(), 8.0f * d.y(), 15.02f * d.z());
    cutBox(*piece, 0.2f, 0.2f, 5.0f, at);
    ASSERT_NEAR(piece->dexelsZ[8 * 17 + 8].getSegment(0)->m_upper.height, 15.02f * d.z(), 1e-4);
    rebuild(*piece, false);
    const auto incremental = meshcheck::triangleSet(piece->surface);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
    piece->setDirty();
    rebuild(*piece, false);
    EXPECT_EQ(incremental, meshcheck::triangleSet(piece->surface));
}

// Random tilted box cuts: every incremental rebuild equals a full one, the
// surface stays closed, and a second full rebuild changes nothing.
TEST(PieceSurface, RandomCutsStayConsistent) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (std::uint64_t step : {1u, 2u}) {
        auto piece = simtest::boxStock(7, 7, 4, 1.0f);
        setSkip(*piece, step);
        rebuild(*piece, false);
        for (int cut = 0; cut < 12; ++cut) {
            const Eigen::Vector3f axis = Eigen::Vector3f(u(rng), u(rng), u(rng)).normalized();
            const matrix::Transform turn(Eigen::AngleAxisf(0.6f * u(rng), axis));
            cutBox(*piece, 1.0f + u(rng) * 0.5f, 1.5f + u(rng), 3.0f,
                   Eigen::Vector3f(6.0f * u(rng), 6.0f * u(rng), 6.0f + 1.5f * u(rng)), turn);
            rebuild(*piece, false);
            const auto incremental = meshcheck::triangleSet(piece->surface);
            EXPECT_TRUE(meshcheck::isClosed(piece->surface)) << "step " << step << " cut " << cut;
            piece->setDirty();
            rebuild(*piece, false);
            ASSERT_EQ(incremental, meshcheck::triangleSet(piece->surface)) << "step " << step << " cut " << cut;
        }
        rebuild(*piece, true);
        const auto first = meshcheck::triangleSet(piece->surface);
        rebuild(*piece, true);
        EXPECT_EQ(first, meshcheck::triangleSet(piece->surface)) << "step " << step;
    }
}

// Box tools turned at random and standing on lattice points, so that their
// faces pass through lattice points and rays of different families may
// disagree there by a rounding: the rebuild then moves ray ends.
struct TiltedCut {
    float lattice[3];  // where the tool's bottom centre stands
    float axis[3];     // of the turn (normalised here)
    float angle;
    float halfX;       // half sizes (halfX, 2), height 20
};

void cutTilted(WorkPiece& piece, const TiltedCut& c) {
    const Eigen::Vector3f at =
        piece.gridOrigin + Eigen::Vector3f(c.lattice[0], c.lattice[1], c.lattice[2]).cwiseProduct(piece.m_delta);
    const Eigen::Vector3f axis = Eigen::Vector3f(c.axis[0], c.axis[1], c.axis[2]).normalized();
    cutBox(piece, c.halfX, 2.0f, 10.0f, at, matrix::Transform(Eigen::AngleAxisf(c.angle, axis)));
}

class TiltedCuts : public ::testing::TestWithParam<std::vector<TiltedCut>> {};

// The fanned surface is closed, and a second full rebuild with nothing
// changed gives the same triangles: every cell reading a ray whose end a
// rebuild moved follows the move in that same rebuild.
TEST_P(TiltedCuts, SurfaceIsClosedAndRebuildsAreStable) {
    auto piece = simtest::boxStock(7, 7, 7, 1.0f);
    rebuild(*piece, false);
    for (const TiltedCut& c : GetParam()) cutTilted(*piece, c);
    rebuild(*piece, false);
    EXPECT_TRUE(meshcheck::isClosed(piece->surface));
    rebuild(*piece, true);
    const auto first = meshcheck::triangleSet(piece->surface);
    rebuild(*piece, true);
    EXPECT_EQ(first, meshcheck::triangleSet(piece->surface));
    EXPECT_TRUE(simtest::piecesRaysAreSound(*piece));
}

INSTANTIATE_TEST_SUITE_P(
    PieceSurface, TiltedCuts,
    ::testing::Values(
        // A tool edge inside a 2 x 2 x 2 group that one face's loops would
        // otherwise be merged over.
        std::vector<TiltedCut>{
            {{12, 7, 6}, {0x1.02daf4p-1f, -0x1.2689d8p-3f, 0x1.867e78p-1f}, 0x1.dbff08p-1f, 0x1.05f98p-1f},
            {{9, 8, 9}, {-0x1.b46fdep-1f, -0x1.8a8008p-1f, 0x1.25d69cp-1f}, 0x1.cc46e8p-1f, 0x1.20cd7p-1f},
            {{9, 7, 8}, {0x1.c470e8p-1f, -0x1.784588p-3f, -0x1.ec536p-3f}, -0x1.0d48ccp-1f, 0x1.434ebcp+0f}},
        // Ray ends moved in one cell that cells rebuilt before read.
        std::vector<TiltedCut>{
            {{8, 8, 5}, {0x1.63854p-3f, -0x1.432232p-1f, 0x1.c20e8p-2f}, 0x1.242ee4p-1f, 0x1.8459dcp-1f},
            {{8, 8, 11}, {-0x1.7baac8p-3f, 0x1.62e104p-1f, -0x1.4ac48cp-1f}, -0x1.ae716cp-1f, 0x1.7839d4p+0f},
            {{4, 6, 8}, {-0x1.b271d4p-2f, -0x1.26693p-3f, -0x1.89049ep-1f}, -0x1.9d27p-1f, 0x1.5d0b54p-1f}}));

TEST(PieceSurface, DiagnosticLines) {
    auto piece = simtest::boxStock(0.5f, 0.5f, 0.5f, 1.0f);
    const std::string out = testlog::captureLog([&] { piece->createGridFaces(false); });
#ifdef _WIN32
    // The Windows build writes none of them.
    EXPECT_EQ(out, "");
#else
    const float d = piece->m_delta.x();
    std::ostringstream expected;
    expected << "m_delta=" << piece->m_delta << "\n"
             << "grid_delta_x=" << double(8.0f * d) << "  x=" << double(d) << "\n"
             << "grid_delta_y=" << double(8.0f * d) << "  y=" << double(d) << "\n"
             << "grid_delta_z=" << double(8.0f * d) << "  z=" << double(d) << "\n"
             << "----------------\n";
    EXPECT_EQ(out, expected.str());
    EXPECT_EQ(out.substr(0, 17), "m_delta=0.163934\n");
#endif
}

}  // namespace
