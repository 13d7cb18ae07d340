/*
 * Checks how a work piece gets its lattice, rays and cells, how it is resized, coloured and
 * measured, and how a surface crossing is found on a ray. A build turns a shape's size and a
 * wanted spacing into lattice counts, then fills three families of rays with material segments and
 * makes a grid of cell buffers. The fixture tests share one cube of side 20 on 25 points per axis,
 * so indices and heights can be worked out by hand. A ray's index is its first lattice index times
 * the count of the second axis, plus the second index, so a resize can move a ray within its
 * array. The failure tests expect either no piece and a diagnostic, or a piece left as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "SimulationTestUtil.h"
#include "geometry/JParametric.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"

// Lets a failed allocation in the allocation-failure test return null under
// AddressSanitizer, as it does without it, instead of aborting.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using modifier::DexelData;
using modifier::WorkPiece;
using testlog::captureLog;

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Points are 8 * cells + 1, and the length is spread over 1.9 spacings fewer than the lattice has.
// For length 20 at spacing 1, 3 cells give 25 points, so 24 spacings, and the spacing becomes 20 /
// 22.1 = 0.904977. The 1.9 left over makes a margin of 0.95 spacing at either end.
TEST(AdjustSize, CellsOfEightSpacingsCoverTheLengthWithMargins) {
    struct Case {
        float length, spacing;
        std::size_t points, cells;
        float adjusted;
    };
    const Case cases[] = {
        {20, 1, 25, 3, 20.0f / (24.0f - 1.9f)},
        {10, 1, 9, 1, 10.0f / (8.0f - 1.9f)},  // floor(1.9875) = 1
        {1, 1, 9, 1, 1.0f / 6.1f},             // would be 0 cells: one cell
        {100, 0.1f, 1001, 125, 100.0f / (1000.0f - 1.9f)},
    };
    for (const Case& k : cases) {
        // The spacing is passed in as the wish and comes back adjusted, so each case works on a
        // copy.
        float s = k.spacing;
        std::size_t cells = 0;
        EXPECT_EQ(modifier::adjustSize(k.length, s, cells), k.points) << k.length;
        EXPECT_EQ(cells, k.cells) << k.length;
        EXPECT_EQ(s, k.adjusted) << k.length;
    }
}

TEST(AdjustSize, UnusableSizesFailAndLeaveTheSpacing) {
    // The last pair is made of finite, positive numbers, but their ratio of 1e60 is beyond the
    // range of float.
    const float cases[][2] = {{0, 1},    {-1, 1},   {kNan, 1}, {kInf, 1},    {1, 0},
                              {1, -0.5f}, {1, kNan}, {1, kInf}, {1e30f, 1e-30f}};
    for (const auto& k : cases) {
        float s = k[1];
        // An arbitrary mark: a failing call must not write the cell count either, so 77 has to
        // survive.
        std::size_t cells = 77;
        EXPECT_EQ(modifier::adjustSize(k[0], s, cells), 0u) << k[0] << " " << k[1];
        EXPECT_EQ(cells, 77u);
        // NaN never equals itself, so an unchanged NaN spacing needs the second test.
        EXPECT_TRUE(s == k[1] || (std::isnan(s) && std::isnan(k[1])));
    }
}

// The common stock: half sizes of 10, so a cube of side 20 standing on z = 0 with its centre at z
// = 10, built at a wanted spacing of 1. The log line is kept for the one test that reads it.
class BoxStock : public ::testing::Test {
protected:
    void SetUp() override {
        parametric::JBox shape(10, 10, 10);
        log = captureLog([&] { piece = WorkPiece::build(&shape, Eigen::Vector3f(1, 1, 1)); });
        // A fatal failure here makes gtest skip the test body, so the tests may use the piece
        // without checking it for null.
        ASSERT_NE(piece, nullptr);
    }
    std::unique_ptr<WorkPiece> piece;
    std::string log;
    const float s = 20.0f / 22.1f;  // the adjusted spacing
};

TEST_F(BoxStock, LatticeSpacingOriginAndLogLine) {
    EXPECT_EQ(log, "WorkPiece (nx ny nz)=(25 25 25) delta=(0.904977, 0.904977, 0.904977) cells=(3 3 3)\n");
    EXPECT_EQ(piece->nx, 25u);
    EXPECT_EQ(piece->counts[2], 25u);
    EXPECT_EQ(piece->cellCount(), 27u);
    // Cells are numbered with z running fastest: one step in y skips the 3 cells along z, one step
    // in x skips 3 * 3 = 9.
    EXPECT_EQ(piece->cellStrides[0], 9u);
    EXPECT_EQ(piece->cellStrides[1], 3u);
    EXPECT_EQ(piece->m_delta, Eigen::Vector3f(s, s, s));
    EXPECT_EQ(piece->savedDelta, piece->m_delta);
    EXPECT_FLOAT_EQ(piece->gridOrigin[0], -10.859729f);
    EXPECT_FLOAT_EQ(piece->gridOrigin[1], -10.859729f);
    // The box centre at z = 10 minus half the lattice length. The comparison is exact, so the
    // order of the float operations matters.
    EXPECT_EQ(piece->gridOrigin[2], 10.0f + (s * 24.0f) * -0.5f);
    // The shape's box lies 0.95 spacing inside the lattice on every side.
    EXPECT_NEAR(piece->gridOrigin[2], -0.95f * s, 1e-6f);
    EXPECT_EQ(piece->obb.semiExt, Eigen::Vector3f(10, 10, 10));
    EXPECT_TRUE(piece->active);
    EXPECT_TRUE(piece->moved);
    EXPECT_EQ(piece->colorId, 0u);
    EXPECT_TRUE(piece->toolColorsEnabled);
    for (std::size_t c = 0; c < piece->cellCount(); ++c) EXPECT_TRUE(piece->cellBuffers[c].dirty);
}

TEST_F(BoxStock, InnerRaysSpanTheBoxAndRimRaysAreEmpty) {
    DexelData* families[3] = {piece->dexelsX.get(), piece->dexelsY.get(), piece->dexelsZ.get()};
    for (int axis = 0; axis < 3; ++axis) {
        for (std::size_t a = 0; a < 25; ++a) {
            for (std::size_t b = 0; b < 25; ++b) {
                // One index formula serves all three families only because the counts are equal
                // here; otherwise the factor is the count of the family's second axis.
                const DexelData& ray = families[axis][a * 25 + b];
                // Indices 0 and 24 lie 0.95 spacing outside the box and miss it, while 1 and 23
                // lie 0.05 spacing inside. That leaves 23 x 23 rays with material in each family.
                const bool rim = a == 0 || b == 0 || a == 24 || b == 24;
                if (rim) {
                    EXPECT_TRUE(ray.isEmpty());
                    continue;
                }
                ASSERT_EQ(ray.size(), 1u);
                const modifier::DexelSegment& seg = *ray.begin();
                // Heights count from the start of the lattice, not from the world origin: the box
                // begins after the margin of 0.95 * 0.904977 = 0.8597 and ends 20 further on.
                EXPECT_FLOAT_EQ(seg.m_lower.height, 0.8597285f);
                EXPECT_FLOAT_EQ(seg.m_upper.height, 20.85973f);
                Eigen::Vector3f out = Eigen::Vector3f::Zero();
                out[axis] = 1.0f;
                EXPECT_EQ(seg.m_lower.normal, -out);
                EXPECT_EQ(seg.m_upper.normal, out);
                // The offset is -(height * normal component along the ray), so it is positive at
                // the lower end, where the normal points backwards, and negative at the upper end.
                EXPECT_EQ(seg.m_lower.d, seg.m_lower.height);
                EXPECT_EQ(seg.m_upper.d, -seg.m_upper.height);
                EXPECT_FALSE(seg.m_lower.color.has_value());
                EXPECT_FALSE(seg.m_upper.color.has_value());
            }
        }
    }
}

TEST_F(BoxStock, MemoryEstimate) {
    // 16 per ray, 88 per cell, 47472 for the piece, 88 per segment.
    EXPECT_EQ(piece->getMemoryUsage(), 16u * 1875 + 88 * 27 + 47472 + 88 * 3 * 23 * 23);
    EXPECT_EQ(piece->getMemoryUsage(), 219504u);
    // The range form counts segments only, without the 16 per ray. The first 25 Z rays have x
    // index 0 and are all rim rays, so they add nothing; the next 25 have x index 1 and hold 23
    // segments.
    EXPECT_EQ(WorkPiece::getMemoryUsage(piece->dexelsZ.get(), piece->dexelsZ.get() + 25), 0u);
    EXPECT_EQ(WorkPiece::getMemoryUsage(piece->dexelsZ.get() + 25, piece->dexelsZ.get() + 50), 88u * 23);
    piece->surface.addVertex(0, Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero());
    EXPECT_EQ(piece->getMemoryUsage(), 219504u + 16 * 3);
}

TEST_F(BoxStock, ColourReachesEveryCellBufferButNotTheSurface) {
    piece->setColor(geom::COLOR_SILVER);
    EXPECT_EQ(piece->colorId, 0xC0C0C0u);
    for (std::size_t c = 0; c < piece->cellCount(); ++c) EXPECT_EQ(piece->cellBuffers[c].pieceColor, 0xC0C0C0u);
    // The surface buffer keeps its own colour; only the cells take the piece's.
    EXPECT_EQ(piece->surface.pieceColor, 0u);
    // Cells made anew by a resize keep the colour.
    ASSERT_TRUE(piece->resizeOriginalPiece(17, 17, 17));
    for (std::size_t c = 0; c < piece->cellCount(); ++c) EXPECT_EQ(piece->cellBuffers[c].pieceColor, 0xC0C0C0u);
}

TEST_F(BoxStock, ResizeToTheSameCountsKeepsRaysAndWidensTheBox) {
    // Cleared first, so that the flags found set below can only come from the resize.
    for (std::size_t c = 0; c < piece->cellCount(); ++c) piece->cellBuffers[c].dirty = false;
    ASSERT_TRUE(piece->resizeOriginalPiece(25, 25, 25));
    EXPECT_EQ(piece->dexelsZ[12 * 25 + 12].size(), 1u);
    for (std::size_t c = 0; c < piece->cellCount(); ++c) EXPECT_TRUE(piece->cellBuffers[c].dirty);
    // The box now spans the whole lattice, margins included: its half size grows from 10 to 12
    // spacings, about 10.86.
    const float half = 24.0f * s * 0.5f;
    EXPECT_EQ(piece->obb.semiExt, Eigen::Vector3f(half, half, half));
    EXPECT_EQ(piece->obb.center[2], piece->gridOrigin[2] + half);
    EXPECT_EQ(piece->obb.orCenter, piece->obb.center);
}

TEST_F(BoxStock, ResizeKeepsTheLowRaysAtTheirLatticePositions) {
    // Mark rays by cutting a distinctive segment count into a few of them.
    piece->dexelsZ[3 * 25 + 5].init(simtest::stockNode(30, false), simtest::stockNode(31, true));
    piece->dexelsX[5 * 25 + 7].init(simtest::stockNode(30, false), simtest::stockNode(31, true));
    piece->dexelsY[16 * 25 + 2].init(simtest::stockNode(30, false), simtest::stockNode(31, true));
    ASSERT_TRUE(piece->resizeOriginalPiece(17, 9, 25));
    EXPECT_EQ(piece->counts[0], 17u);
    EXPECT_EQ(piece->ny, 9u);
    EXPECT_EQ(piece->cellCounts[0], 2u);
    EXPECT_EQ(piece->cellCounts[1], 1u);
    EXPECT_EQ(piece->cellCounts[2], 3u);
    EXPECT_EQ(piece->cellStrides[0], 3u);
    EXPECT_EQ(piece->dexelsZ[3 * 9 + 5].size(), 2u);
    EXPECT_EQ(piece->dexelsX[5 * 25 + 7].size(), 2u);
    EXPECT_EQ(piece->dexelsY[16 * 25 + 2].size(), 2u);
    EXPECT_EQ(piece->dexelsZ[3 * 9 + 4].size(), 1u);
    // Rays at the new upper rim were inner rays before and keep their material, so only index 0 is
    // empty on a shortened axis: 8 of 9 in y and 16 of 17 in x hold stock. The final 3 are the
    // marking segments.
    EXPECT_EQ(piece->getMemoryUsage(),
              16u * (9 * (17 + 25) + 17 * 25) + 88 * 6 + 47472 +
                  88 * (8 * 23 + 16 * 23 + 16 * 8 + 3));  // X: 7x23 + rim iy 8; Y: 15x23 + rim ix 16; Z
}

// The segment count of every ray, family by family.
std::vector<std::size_t> raySizes(const WorkPiece& p) {
    std::vector<std::size_t> sizes;
    const DexelData* families[3] = {p.dexelsX.get(), p.dexelsY.get(), p.dexelsZ.get()};
    // A family has one ray per pair of lattice indices on the two other axes.
    const std::size_t rays[3] = {p.ny * p.nz, p.nx * p.nz, p.nx * p.ny};
    for (int f = 0; f < 3; ++f)
        for (std::size_t r = 0; r < rays[f]; ++r) sizes.push_back(families[f][r].size());
    return sizes;
}

// Whichever allocation of a resize fails, the piece keeps its lattice, its
// rays with all their segments and its cells.
TEST_F(BoxStock, AResizeThatRunsOutOfMemoryLeavesThePieceAsItWas) {
    piece->dexelsZ[3 * 25 + 5].init(simtest::stockNode(30, false), simtest::stockNode(31, true));
    const std::vector<std::size_t> before = raySizes(*piece);
    // Each round lets the resize get further before an allocation fails, until one round ends
    // without a throw.
    for (std::size_t grant = 0;; ++grant) {
        bool thrown = false;
        try {
            // Lives only inside the try block, so it is gone before the checks below, which
            // allocate memory themselves.
            testalloc::FailingAllocation failing(grant);
            piece->resizeOriginalPiece(17, 9, 25);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        if (!thrown) break;
        EXPECT_EQ(piece->nx, 25u) << grant;
        EXPECT_EQ(piece->ny, 25u) << grant;
        EXPECT_EQ(piece->cellCounts[1], 3u) << grant;
        EXPECT_EQ(raySizes(*piece), before) << grant;
        if (HasFailure()) return;
    }
    // The loop ignores the resize's return value, so this also shows that it ended with a
    // completed resize and not with a refusal.
    EXPECT_EQ(piece->ny, 9u);
    EXPECT_EQ(piece->dexelsZ[3 * 9 + 5].size(), 2u);
}

TEST_F(BoxStock, ResizeToLargerCountsIsRefused) {
    std::string out;
    // 33 is a proper lattice count, 4 cells of 8 spacings plus 1, so it is refused only for being
    // larger than the present 25.
    out = captureLog([&] { EXPECT_FALSE(piece->resizeOriginalPiece(33, 25, 25)); });
    EXPECT_NE(out.find("cannot resize"), std::string::npos);
    EXPECT_EQ(piece->nx, 25u);
}

TEST(WorkPieceBuild, UnusableSizesGiveNoPieceAndADiagnostic) {
    struct Case {
        Eigen::Vector3f half;
        Eigen::Vector3f spacing;
    };
    // The first eight rows spoil a single value each: zero, negative, NaN or infinite, in a half
    // size and then in a spacing. In the last row every axis gets about 2e9 / 1e-3 = 2e12 points,
    // and the product of two such counts, 4e24, does not fit in 64 bits.
    const Case cases[] = {
        {{10, 10, 0}, {1, 1, 1}},
        {{10, -1, 10}, {1, 1, 1}},
        {{kNan, 10, 10}, {1, 1, 1}},
        {{10, 10, kInf}, {1, 1, 1}},
        {{10, 10, 10}, {0, 1, 1}},
        {{10, 10, 10}, {1, -1, 1}},
        {{10, 10, 10}, {1, 1, kNan}},
        {{10, 10, 10}, {1, kInf, 1}},
        {{1e30f, 1e30f, 1e30f}, {1e-6f, 1e-6f, 1e-6f}},  // counts out of reach
        {{1e9f, 1e9f, 1e9f}, {1e-3f, 1e-3f, 1e-3f}},     // ray count overflows
    };
    for (const Case& k : cases) {
        parametric::JBox shape(k.half[0], k.half[1], k.half[2]);
        std::unique_ptr<WorkPiece> p;
        const std::string out = captureLog([&] { p = WorkPiece::build(&shape, k.spacing); });
        EXPECT_EQ(p, nullptr) << k.half.transpose() << " / " << k.spacing.transpose();
        // The text must stand at the very start. The colon tells a diagnostic from the line of a
        // successful build, which begins with "WorkPiece (nx".
        EXPECT_EQ(out.rfind("WorkPiece: ", 0), 0u) << out;
    }
    EXPECT_EQ(captureLog([] { EXPECT_EQ(WorkPiece::build(nullptr, Eigen::Vector3f(1, 1, 1)), nullptr); }),
              "WorkPiece: no shape\n");
}

TEST(WorkPieceBuild, AFailedAllocationIsReported) {
    // About 2^50 bytes of rays: beyond any address space.
    parametric::JBox shape(1e6f, 1e6f, 1e6f);
    std::unique_ptr<WorkPiece> p;
    // Some 6.7 million points per axis make about 4.4e13 rays per family. That count still fits in
    // 64 bits, so the build gets as far as asking for the memory.
    const std::string out = captureLog([&] { p = WorkPiece::build(&shape, Eigen::Vector3f(0.3f, 0.3f, 0.3f)); });
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(out.find("out of memory"), std::string::npos) << out;
}

TEST(WorkPieceBuild, AKindWithoutToolGivesNoPiece) {
    // A class derived from a kind is not that kind.
    struct DerivedBox : parametric::JBox {
        DerivedBox() : JBox(3, 3, 3) {}
    } shape;
    std::unique_ptr<WorkPiece> p;
    const std::string out = captureLog([&] { p = WorkPiece::build(&shape, Eigen::Vector3f(1, 1, 1)); });
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(out.find("no tool"), std::string::npos);
    // Asked directly, the tool factory gives null for the derived type, which is why the build
    // above is refused although its sizes are usable.
    EXPECT_EQ(modifier::Tool::build(&shape, 1.0f), nullptr);
}

// The shaped-stock road (full lattice, tool cut at the identity, inversion)
// applied to a box gives the box stock again, with tool-coloured faces.
TEST(WorkPieceBuild, ShapingByCutAndInversionGivesTheShape) {
    parametric::JBox shape(3, 2, 1.5f);
    std::unique_ptr<WorkPiece> reference;
    captureLog([&] { reference = WorkPiece::build(&shape, Eigen::Vector3f(0.5f, 0.5f, 0.5f)); });
    ASSERT_NE(reference, nullptr);
    // Takes the counts and the already adjusted spacing from the reference, so that both pieces
    // have the same lattice and can be compared ray by ray.
    WorkPiece shaped(*shape.obb, reference->nx, reference->ny, reference->nz, reference->m_delta);
    shaped.initDexelsShaper(shaped.nx, shaped.ny, shaped.nz);
    ASSERT_EQ(shaped.dexelsZ[5 * shaped.ny + 5].size(), 1u);
    EXPECT_EQ(shaped.dexelsZ[5 * shaped.ny + 5].begin()->m_lower.height, 0.0f);
    // (cells left empty: this piece is only cut, never surfaced)
    std::unique_ptr<modifier::Tool> tool = modifier::Tool::build(&shape, 0.5f);
    ASSERT_NE(tool, nullptr);
    const matrix::Transform identity = matrix::Transform::Identity();
    shaped.cellBuffers.reset(new modifier::TriangleBuffer[reference->cellCount()]);
    // Counts and strides have to match the buffers just made, as a cell's place in the array is
    // the sum of its indices times the strides.
    for (int a = 0; a < 3; ++a) {
        shaped.cellCounts[a] = reference->cellCounts[a];
        shaped.cellStrides[a] = reference->cellStrides[a];
    }
    // The cut takes the box out of the full lattice and leaves the material around it; the
    // inversion then swaps material and void, which leaves the box. The order cannot be changed.
    tool->cut(shaped, identity, identity);
    shaped.inverterPiece();
    const DexelData* ref[3] = {reference->dexelsX.get(), reference->dexelsY.get(), reference->dexelsZ.get()};
    const DexelData* got[3] = {shaped.dexelsX.get(), shaped.dexelsY.get(), shaped.dexelsZ.get()};
    const std::size_t rays[3] = {shaped.ny * shaped.nz, shaped.nx * shaped.nz, shaped.nx * shaped.ny};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t r = 0; r < rays[f]; ++r) {
            ASSERT_EQ(got[f][r].size(), ref[f][r].size()) << f << " " << r;
            // An empty ray has no first segment to read. The sizes were found equal just above, so
            // the reference ray is empty too.
            if (got[f][r].isEmpty()) continue;
            const modifier::DexelSegment& g = *got[f][r].begin();
            const modifier::DexelSegment& e = *ref[f][r].begin();
            EXPECT_NEAR(g.m_lower.height, e.m_lower.height, 1e-5f);
            EXPECT_NEAR(g.m_upper.height, e.m_upper.height, 1e-5f);
            EXPECT_EQ(g.m_lower.normal, e.m_lower.normal);
            EXPECT_EQ(g.m_upper.normal, e.m_upper.normal);
            EXPECT_NEAR(g.m_lower.d, e.m_lower.d, 1e-5f);
            // Colour 0 is a colour that has been set, unlike the missing colour on the faces of a
            // stock built directly from a box.
            EXPECT_EQ(g.m_lower.color, std::optional<modifier::ColorId>(0));
        }
    }
}

TEST(WorkPiece, SplitterConstructorTakesTheRaysAndMakesItsCells) {
    const std::size_t n[3] = {17, 9, 25};
    auto x = std::make_unique<DexelData[]>(9 * 25);
    auto y = std::make_unique<DexelData[]>(17 * 25);
    auto z = std::make_unique<DexelData[]>(17 * 9);
    // Z ray 20 is x index 2, y index 2 (2 * 9 + 2). Its segment must turn up in the piece, which
    // shows that the arrays handed over are the ones in use.
    z[20].init(simtest::stockNode(1, false), simtest::stockNode(2, true));
    const Eigen::Vector3f spacing(0.5f, 0.25f, 1.0f), origin(1, 2, 3);
    WorkPiece piece(matrix::JOBB(), std::move(x), std::move(y), std::move(z), n[0], n[1], n[2], spacing, origin);
    EXPECT_EQ(piece.m_delta, spacing);
    EXPECT_EQ(piece.savedDelta, spacing);
    EXPECT_EQ(piece.gridOrigin, origin);
    EXPECT_EQ(piece.cellCounts[0], 2u);
    EXPECT_EQ(piece.cellCounts[1], 1u);
    EXPECT_EQ(piece.cellCounts[2], 3u);
    EXPECT_EQ(piece.cellStrides[0], 3u);
    EXPECT_EQ(piece.dexelsZ[20].size(), 1u);
    // The range points back at its piece, so it must hold the address of this very object.
    EXPECT_EQ(piece.indexRange.piece, &piece);
    EXPECT_EQ(piece.indexRange.spacing, Eigen::Matrix3f(spacing.asDiagonal()));
    for (std::size_t c = 0; c < piece.cellCount(); ++c) EXPECT_TRUE(piece.cellBuffers[c].dirty);
}

TEST(WorkPiece, GetNodeFindsOrPlacesTheCrossing) {
    DexelData ray;
    simtest::fill(ray, {{0, 2.3f}, {5.6f, 9}});
    const Eigen::Vector3f n(0, 0, 1);
    modifier::DexelNode node;
    // The two flags say whether the lower and the upper position lie in material. When they agree
    // there is no crossing between them, and the call returns false.
    EXPECT_FALSE(modifier::getNode(node, ray, 2, 3, true, true, n));
    ASSERT_TRUE(modifier::getNode(node, ray, 2, 3, true, false, n));  // the top of [0, 2.3]
    EXPECT_EQ(node.height, 2.3f);
    EXPECT_EQ(node.normal, n);
    ASSERT_TRUE(modifier::getNode(node, ray, 5, 6, false, true, n));  // the bottom of [5.6, 9]
    EXPECT_EQ(node.height, 5.6f);
    EXPECT_EQ(node.normal, -n);
    ASSERT_TRUE(modifier::getNode(node, ray, 3, 4, true, false, n));  // node below 4 is at 2.3 <= 3
    // With no node of the ray between the two positions, one is placed 0.05 from the end said to
    // hold material: 3.05 here, and 3.95 on the empty ray below, where the upper end is the one in
    // material.
    EXPECT_EQ(node.height, 3.0f + 0.05f * 1.0f);
    DexelData empty;
    ASSERT_TRUE(modifier::getNode(node, empty, 3, 4, false, true, n));
    EXPECT_EQ(node.height, 4.0f - 0.05f);
    EXPECT_EQ(node.normal, -n);
}

}  // namespace
