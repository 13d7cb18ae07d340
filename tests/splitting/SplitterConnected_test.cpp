// The connected-part splitters: by one family's projection
// (SplitterProfile), by segments within each family (SplitterPieceDexel)
// and by lattice points (SplitterPiece).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <Eigen/Geometry>

#include "FailingAllocation.h"
#include "splitting/SplitTestUtil.h"
#include "splitting/SplitterPiece.h"
#include "splitting/SplitterPieceDexel.h"
#include "splitting/SplitterProfile.h"

namespace {

using modifier::SplitterPiece;
using modifier::SplitterPieceDexel;
using modifier::SplitterProfile;
using modifier::WorkPiece;
using namespace splittest;

// The split kinds, behind one signature: the new piece or null, and the log.
enum class Kind { ProfileX, ProfileY, ProfileZ, Segments, LatticePoints };

const char* name(Kind k) {
    switch (k) {
        case Kind::ProfileX: return "profile X";
        case Kind::ProfileY: return "profile Y";
        case Kind::ProfileZ: return "profile Z";
        case Kind::Segments: return "segments";
        default: return "lattice points";
    }
}

std::unique_ptr<WorkPiece> runSplit(Kind k, WorkPiece& piece, const Eigen::Vector3f& point, std::string* log = nullptr) {
    WorkPiece* made = nullptr;
    const std::string out = testlog::captureLog([&] {
        switch (k) {
            case Kind::ProfileX:
            case Kind::ProfileY:
            case Kind::ProfileZ:
                made = SplitterProfile(&piece, static_cast<std::size_t>(k), point).split(false).release();
                break;
            case Kind::Segments: made = SplitterPieceDexel(&piece, point).split(false).release(); break;
            default: made = SplitterPiece(&piece, point).split(false).release(); break;
        }
    });
    if (log) *log = out;
    return std::unique_ptr<WorkPiece>(made);
}

const Kind allKinds[] = {Kind::ProfileX, Kind::ProfileY, Kind::ProfileZ, Kind::Segments, Kind::LatticePoints};

struct Block {
    std::size_t lo[3], hi[3];
};

std::unique_ptr<WorkPiece> blocks(std::size_t n, const std::vector<Block>& bs) {
    auto p = emptyPiece(n);
    for (const Block& b : bs) addBlock(*p, b.lo, b.hi);
    return p;
}

// Two blocks apart along every axis, so that every kind separates them.
std::unique_ptr<WorkPiece> diagonalBlocks() { return blocks(33, {{{3, 3, 3}, {10, 10, 10}}, {{18, 18, 18}, {28, 28, 28}}}); }

// Blocks x in [3, 10] and [10, 18] (y, z in [3, 10]) meeting along the
// face x = 10; the rays on the face belong to the first.
std::unique_ptr<WorkPiece> faceBlocks() {
    auto p = blocks(25, {{{3, 3, 3}, {10, 10, 10}}});
    for (std::size_t a = 3; a <= 10; ++a)
        for (std::size_t b = 3; b <= 10; ++b) {
            addSegment(*p, 0, a, b, 10, 18);
            if (a > 3) continue;
            for (std::size_t x = 11; x <= 18; ++x) {
                addSegment(*p, 1, x, b, 3, 10);
                addSegment(*p, 2, x, b, 3, 10);
            }
        }
    return p;
}

// Conservation, sound rays, offsets and boxes after a split that succeeded.
void expectSoundSplit(const WorkPiece& original, const WorkPiece& made, const std::vector<Record>& before,
                      const Eigen::Vector3f& ref) {
    EXPECT_TRUE(conserves(before, {&original, &made}, ref));
    for (const WorkPiece* p : {&original, &made}) {
        EXPECT_TRUE(noEmptySegment(*p));
        EXPECT_TRUE(insideLattice(*p));
        EXPECT_TRUE(offsetsFromGridOrigin(*p));
        EXPECT_TRUE(boxHoldsMaterial(*p));
        for (int a = 0; a < 3; ++a) EXPECT_EQ((p->counts[a] - 1) % 8, 0u) << a;
    }
    // The split piece keeps its lattice; the new one has the default state.
    EXPECT_EQ(made.m_delta, original.m_delta);
    EXPECT_TRUE(made.active);
    EXPECT_TRUE(made.pose.matrix().isIdentity());
    EXPECT_EQ(made.colorId, 0u);
    EXPECT_EQ(simtest::dirtyCells(made).size(), made.cellCount());
}

TEST(SplitterConnected, EveryKindSplitsOffTheBlockHoldingThePoint) {
    for (Kind k : allKinds) {
        SCOPED_TRACE(name(k));
        auto piece = diagonalBlocks();
        const Eigen::Vector3f ref = piece->gridOrigin;
        const std::vector<Record> before = records(*piece, ref);
        const std::vector<Record> blockA = records(*blocks(33, {{{3, 3, 3}, {10, 10, 10}}}), ref);
        auto made = runSplit(k, *piece, Eigen::Vector3f(6.3f, 5.5f, 7.2f));
        ASSERT_NE(made, nullptr);
        expectSoundSplit(*piece, *made, before, ref);
        // The new piece holds exactly the first block.
        EXPECT_TRUE(conserves(blockA, {made.get()}, ref));
        // Sampled points: material of the first block is in the new piece only.
        auto reference = diagonalBlocks();
        for (const Sample& s : samples(*reference, 3000, 11)) {
            const bool was = materialAt(*reference, ref, s.family, s.a, s.b, s.h);
            const bool inMade = materialAt(*made, ref, s.family, s.a, s.b, s.h);
            const bool inPiece = materialAt(*piece, ref, s.family, s.a, s.b, s.h);
            EXPECT_FALSE(inMade && inPiece);
            EXPECT_EQ(was, inMade || inPiece);
        }
    }
}

// A machined stock cut in two by a slot whose walls lean 20 degrees about
// y: faces that several families see, with normals off the axes.
TEST(SplitterConnected, ATiltedSlotSplitsIntoSoundPieces) {
    auto make = [] {
        auto p = simtest::boxStock(10, 10, 10, 1.0f);
        parametric::JBox shape(2, 15, 15);
        std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&shape, 0.1f));
        matrix::Transform pose = matrix::Transform::Identity();
        pose.linear() = Eigen::AngleAxisf(20.0f * 3.14159265f / 180.0f, Eigen::Vector3f::UnitY()).toRotationMatrix();
        pose.translation() = Eigen::Vector3f(0, 0, 10) - pose.linear() * Eigen::Vector3f(0, 0, 15);
        tool->cut(*p, pose, matrix::Transform::Identity());
        return p;
    };
    for (Kind k : {Kind::ProfileY, Kind::Segments, Kind::LatticePoints}) {
        SCOPED_TRACE(name(k));
        auto piece = make();
        const Eigen::Vector3f ref = piece->gridOrigin;
        const std::vector<Record> before = records(*piece, ref);
        auto made = runSplit(k, *piece, Eigen::Vector3f(6, 0, 10));
        ASSERT_NE(made, nullptr);
        expectSoundSplit(*piece, *made, before, ref);
        EXPECT_GT(made->gridOrigin[0], ref[0]);  // the part at positive x went
    }
    // Seen along z or x the two parts overlap.
    for (Kind k : {Kind::ProfileX, Kind::ProfileZ}) {
        auto piece = make();
        std::string log;
        EXPECT_EQ(runSplit(k, *piece, Eigen::Vector3f(6, 0, 10), &log), nullptr);
        EXPECT_NE(log.find("No piece to split"), std::string::npos) << name(k);
    }
}

// Windows and boxes of the two-block split: the profile splitter widens
// the part by one lattice point, the segment splitter does not.
TEST(SplitterConnected, WindowsAndBoxesFollowThePart) {
    {
        auto piece = diagonalBlocks();
        auto made = runSplit(Kind::ProfileZ, *piece, Eigen::Vector3f(6, 6, 6));
        ASSERT_NE(made, nullptr);
        // Rows and columns [3, 10] widen to [2, 11]: 17 points from 0; z keeps its 33.
        EXPECT_EQ(made->nx, 17u);
        EXPECT_EQ(made->ny, 17u);
        EXPECT_EQ(made->nz, 33u);
        EXPECT_EQ(made->gridOrigin, Eigen::Vector3f::Zero());
        EXPECT_FLOAT_EQ(made->obb.semiExt[0], 4.5f);
        EXPECT_FLOAT_EQ(made->obb.orCenter[0], 6.5f);
        EXPECT_FLOAT_EQ(made->obb.semiExt[2], 16.0f);  // the piece's own on the main axis
        // What remains, [18, 28] widened to [17, 29], on x and y; z as it was.
        EXPECT_FLOAT_EQ(piece->obb.semiExt[0], 6.0f);
        EXPECT_FLOAT_EQ(piece->obb.orCenter[0], 23.0f);
        EXPECT_FLOAT_EQ(piece->obb.orCenter[1], 23.0f);
        EXPECT_FLOAT_EQ(piece->obb.semiExt[2], 16.0f);
    }
    {
        auto piece = diagonalBlocks();
        auto made = runSplit(Kind::Segments, *piece, Eigen::Vector3f(20, 20, 20));
        ASSERT_NE(made, nullptr);
        // [18, 28]: s = 10, 17 points, margin 3, start 15.
        EXPECT_EQ(made->nx, 17u);
        EXPECT_EQ(made->gridOrigin, Eigen::Vector3f(15, 15, 15));
        EXPECT_FLOAT_EQ(made->obb.semiExt[1], 5.0f);
        EXPECT_FLOAT_EQ(made->obb.orCenter[1], 23.0f);
        // What remains is the first block, [3, 10].
        EXPECT_FLOAT_EQ(piece->obb.semiExt[2], 3.5f);
        EXPECT_FLOAT_EQ(piece->obb.orCenter[2], 6.5f);
    }
}

// Only the cells over the part are flagged dirty.
TEST(SplitterConnected, CellsOverThePartAreDirty) {
    for (Kind k : {Kind::Segments, Kind::LatticePoints}) {
        auto piece = diagonalBlocks();  // 4 cells per axis
        simtest::clearDirty(*piece);
        auto made = runSplit(k, *piece, Eigen::Vector3f(20, 20, 20));
        ASSERT_NE(made, nullptr);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                for (std::size_t c = 0; c < 4; ++c) {
                    const bool over = i >= 2 && j >= 2 && c >= 2;  // indices 16 to 29 or 30
                    EXPECT_EQ(piece->cellBuffers[simtest::cellIndex(*piece, i, j, c)].dirty, over)
                        << name(k) << " " << i << j << c;
                }
    }
}

// Failure paths leave the piece as it was.
TEST(SplitterConnected, FailuresChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::function<std::unique_ptr<WorkPiece>()> make;
        Eigen::Vector3f point;
        std::vector<Kind> kinds;
        const char* message;
    };
    const Case cases[] = {
        // One block: all of it is the part.
        {[] { return blocks(25, {{{3, 3, 3}, {10, 10, 10}}}); }, {5, 5, 5}, {allKinds, allKinds + 5}, "No piece to split"},
        // Two blocks meeting along a face are one part.
        {faceBlocks, {5, 5, 5}, {allKinds, allKinds + 5}, "No piece to split"},
        // Stacked along z: one part in the projection along z.
        {[] { return blocks(25, {{{3, 3, 3}, {10, 10, 8}}, {{3, 3, 12}, {10, 10, 18}}}); },
         {5, 5, 5},
         {Kind::ProfileZ},
         "No piece to split"},
        // Points in empty space, outside the lattice, or not finite.
        {diagonalBlocks, {14, 14, 14}, {allKinds, allKinds + 5}, "Inner point is in an empty part"},
        {diagonalBlocks, {-1, -1, -1}, {allKinds, allKinds + 5}, "Inner point is in an empty part"},
        {diagonalBlocks, {5, 5, 40}, {Kind::Segments, Kind::LatticePoints}, "Inner point is in an empty part"},
        {diagonalBlocks, {nan, 5, 5}, {allKinds, allKinds + 5}, "not finite"},
        {diagonalBlocks, {5, inf, 5}, {allKinds, allKinds + 5}, "not finite"},
    };
    for (const Case& c : cases) {
        for (Kind k : c.kinds) {
            SCOPED_TRACE(::testing::Message() << name(k) << " at " << c.point.transpose());
            auto piece = c.make();
            const Eigen::Vector3f ref = piece->gridOrigin;
            const std::vector<Record> before = records(*piece, ref);
            const matrix::JOBB box = piece->obb;
            simtest::clearDirty(*piece);
            std::string log;
            EXPECT_EQ(runSplit(k, *piece, c.point, &log), nullptr);
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
            EXPECT_TRUE(conserves(before, {piece.get()}, ref));
            EXPECT_EQ(piece->obb.orCenter, box.orCenter);
            EXPECT_EQ(piece->obb.semiExt, box.semiExt);
            EXPECT_TRUE(simtest::dirtyCells(*piece).empty());
            for (int f = 0; f < 3; ++f)
                for (std::size_t r = 0; r < 625; ++r)
                    for (const auto& s : simtest::ray(*piece, f, r / 25, r % 25)) EXPECT_FALSE(s.mark);
        }
    }
}

// Blocks that touch only at a diagonal of the main grid are two parts.
TEST(SplitterConnected, ProfileDiagonalNeighboursAreNotConnected) {
    auto piece = blocks(25, {{{3, 3, 3}, {8, 8, 10}}, {{9, 9, 3}, {14, 14, 10}}});
    const Eigen::Vector3f ref = piece->gridOrigin;
    const std::vector<Record> before = records(*piece, ref);
    auto made = runSplit(Kind::ProfileZ, *piece, Eigen::Vector3f(4, 4, 4));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(conserves(before, {piece.get(), made.get()}, ref));
}

// The point is given in the frame of the piece's pose.
TEST(SplitterConnected, ThePointIsTurnedIntoThePiecesFrame) {
    matrix::Transform pose = matrix::Transform::Identity();
    pose.linear() << 0, -1, 0, 1, 0, 0, 0, 0, 1;  // a quarter turn about z
    pose.translation() = Eigen::Vector3f(100, 0, 50);
    const Eigen::Vector3f inPiece(20, 21, 22);    // in the second block
    const Eigen::Vector3f given = pose * inPiece;
    for (Kind k : allKinds) {
        SCOPED_TRACE(name(k));
        auto piece = diagonalBlocks();
        const Eigen::Vector3f ref = piece->gridOrigin;
        piece->setTransform(pose);
        auto made = runSplit(k, *piece, given);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(conserves(records(*blocks(33, {{{18, 18, 18}, {28, 28, 28}}}), ref), {made.get()}, ref));
        EXPECT_TRUE(made->pose.matrix().isIdentity());
    }
}

// A remaining part that one family does not see (a wall thinner than a
// spacing, between the lattice planes of the Y and Z rays) still bounds
// the piece's box.
TEST(SplitterConnected, SegmentSplitBoxesWhatRemainsWhenAFamilyIsEmpty) {
    auto piece = blocks(25, {{{3, 3, 3}, {8, 8, 8}}});
    for (std::size_t y = 12; y <= 20; ++y)
        for (std::size_t z = 10; z <= 18; ++z) addSegment(*piece, 0, y, z, 14.2f, 14.8f);
    const Eigen::Vector3f ref = piece->gridOrigin;
    const std::vector<Record> before = records(*piece, ref);
    auto made = runSplit(Kind::Segments, *piece, Eigen::Vector3f(5, 5, 5));
    ASSERT_NE(made, nullptr);
    expectSoundSplit(*piece, *made, before, ref);
    // The wall: x from 14 to 15 (its heights' lattice span), y 12 to 20, z 10 to 18.
    EXPECT_FLOAT_EQ(piece->obb.orCenter[1], 16.0f);
    EXPECT_FLOAT_EQ(piece->obb.semiExt[1], 4.0f);
    EXPECT_FLOAT_EQ(piece->obb.orCenter[2], 14.0f);
    EXPECT_FLOAT_EQ(piece->obb.semiExt[0], 0.5f);
}

// Families are filled separately: a bridge that only the X family sees
// joins the blocks in that family only.
TEST(SplitterConnected, SegmentSplitFloodsEachFamilyOnItsOwn) {
    auto piece = blocks(33, {{{3, 3, 3}, {10, 10, 10}}, {{18, 3, 3}, {28, 10, 10}}});
    rayOf(*piece, 0, 6, 6).clear();  // an X ray from block to block
    addSegment(*piece, 0, 6, 6, 3.0f, 10.0f);
    addSegment(*piece, 0, 6, 6, 10.0f, 18.0f);
    addSegment(*piece, 0, 6, 6, 18.0f, 28.0f);
    const Eigen::Vector3f ref = piece->gridOrigin;
    const std::vector<Record> before = records(*piece, ref);
    auto made = runSplit(Kind::Segments, *piece, Eigen::Vector3f(5, 5, 5));
    ASSERT_NE(made, nullptr);
    expectSoundSplit(*piece, *made, before, ref);
    // In the X family the bridge joined both blocks, and the window holds
    // all of it; the Y and Z families split off the first block only.
    EXPECT_EQ(made->nx, 33u);
    const std::vector<Record> left = records(*piece, ref);
    EXPECT_FALSE(left.empty());
    for (const Record& r : left) EXPECT_NE(r.family, 0);
}

// A lattice point that only the X family holds joins the part of the
// lattice-point splitter.
TEST(SplitterConnected, LatticePointSplitJoinsThroughAnyFamily) {
    auto piece = blocks(33, {{{3, 3, 3}, {10, 10, 10}}, {{18, 3, 3}, {28, 10, 10}}});
    rayOf(*piece, 0, 6, 6).clear();  // an X ray from block to block
    addSegment(*piece, 0, 6, 6, 3.0f, 28.0f);
    std::string log;
    EXPECT_EQ(runSplit(Kind::LatticePoints, *piece, Eigen::Vector3f(5, 5, 5), &log), nullptr);
    EXPECT_NE(log.find("No piece to split"), std::string::npos) << log;
}

// A segment whose lower end lies on lattice point k, where the division by
// the spacing rounds up to k + 1 past its upper end, still moves with
// point k, and the splitter says so.
TEST(SplitterConnected, LatticePointSplitMovesASegmentRoundedPastItsEnd) {
    float delta = 0;
    std::size_t k = 0;
    for (float d : {0.1f, 0.3f, 0.7f, 0.9049774f, 1.1f, 1.3f, 0.45f, 0.55f}) {
        for (std::size_t i = 3; i < 12 && !k; ++i)
            if (std::ceil((static_cast<float>(i) * d) / d) > static_cast<float>(i)) {
                delta = d;
                k = i;
            }
        if (k) break;
    }
    ASSERT_NE(k, 0u);
    auto piece = std::make_unique<WorkPiece>(matrix::JOBB(), std::make_unique<modifier::DexelData[]>(17 * 17),
                                             std::make_unique<modifier::DexelData[]>(17 * 17),
                                             std::make_unique<modifier::DexelData[]>(17 * 17), 17, 17, 17, Eigen::Vector3f::Constant(delta), Eigen::Vector3f::Zero());
    // Two blocks of Z rays from lattice point 2 to 14; in the first, the ray
    // (4, 4) holds only a short segment from point k.
    for (std::size_t x = 2; x <= 6; ++x)
        for (std::size_t y = 2; y <= 6; ++y)
            if (x != 4 || y != 4) addSegment(*piece, 2, x, y, 2 * delta, 14 * delta);
    for (std::size_t x = 10; x <= 14; ++x)
        for (std::size_t y = 10; y <= 14; ++y) addSegment(*piece, 2, x, y, 2 * delta, 14 * delta);
    const float lower = static_cast<float>(k) * delta;
    addSegment(*piece, 2, 4, 4, lower, lower + 0.5f * delta);
    const Eigen::Vector3f ref = piece->gridOrigin;
    const std::vector<Record> before = records(*piece, ref);
    std::string log;
    auto made = runSplit(Kind::LatticePoints, *piece, Eigen::Vector3f(3 * delta, 3 * delta, 3 * delta), &log);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(conserves(before, {piece.get(), made.get()}, ref));
    EXPECT_TRUE(rayOf(*piece, 2, 4, 4).isEmpty());
    EXPECT_NE(log.find("XXXXXXXXXX splitDexelZ  incongruenza dexel  risolta: 1\n"), std::string::npos) << log;
}

// Whichever allocation of a split fails, the split throws std::bad_alloc
// and, once the pieces are gone, nothing it allocated is left behind.
TEST(SplitterConnected, RunningOutOfMemoryMidSplitLeavesNothingBehind) {
    for (Kind k : allKinds) {
        bool refused = true;
        for (std::size_t grant = 0; refused; ++grant) {
            const std::string where = std::string(name(k)) + ", allocation " + std::to_string(grant);
            bool thrown = false;
            std::size_t before = 0, after = 0;
            std::string logged;
            {
                testlog::LogCapture log;
                before = testalloc::liveAllocations();
                {
                    auto piece = blocks(9, {{{1, 1, 1}, {3, 3, 3}}, {{5, 5, 5}, {7, 7, 7}}});
                    std::unique_ptr<WorkPiece> made;
                    try {
                        testalloc::FailingAllocation failing(grant);
                        switch (k) {
                            case Kind::ProfileX:
                            case Kind::ProfileY:
                            case Kind::ProfileZ:
                                made = SplitterProfile(piece.get(), static_cast<std::size_t>(k),
                                                       Eigen::Vector3f(2, 2, 2))
                                           .split(false);
                                break;
                            case Kind::Segments:
                                made = SplitterPieceDexel(piece.get(), Eigen::Vector3f(2, 2, 2)).split(false);
                                break;
                            default: made = SplitterPiece(piece.get(), Eigen::Vector3f(2, 2, 2)).split(false); break;
                        }
                        refused = failing.refused();
                    } catch (const std::bad_alloc&) {
                        thrown = true;
                    }
                    if (!refused) {
                        EXPECT_NE(made, nullptr) << where;
                    }
                }
                after = testalloc::liveAllocations();
                logged = log.text();
            }
            EXPECT_EQ(thrown, refused) << where;
            EXPECT_EQ(logged, "") << where;
            EXPECT_EQ(after, before) << where;
            if (HasFailure()) return;
        }
    }
}

}  // namespace
