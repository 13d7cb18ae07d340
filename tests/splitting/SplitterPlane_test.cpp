#include "splitting/SplitterPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "splitting/SplitTestUtil.h"

namespace {

using modifier::SplitterPlane;
using modifier::WorkPiece;
using namespace splittest;

struct Plane {
    double a, b, c, d;
};

// The plane's signed value at a sample point of the reference lattice, in double.
double planeValue(const Plane& pl, const WorkPiece& ref, const Sample& s) {
    Eigen::Vector3d p;
    p[outerAxis(s.family)] = double(ref.gridOrigin[outerAxis(s.family)]) + double(s.a) * ref.m_delta[outerAxis(s.family)];
    p[innerAxis(s.family)] = double(ref.gridOrigin[innerAxis(s.family)]) + double(s.b) * ref.m_delta[innerAxis(s.family)];
    p[s.family] = double(ref.gridOrigin[s.family]) + double(s.h);
    return pl.a * p[0] + pl.b * p[1] + pl.c * p[2] + pl.d;
}

// The distance along the sample's ray from the sample to the plane (infinite
// for a ray parallel to the plane).
double alongRay(const Plane& pl, const Sample& s, double value) {
    const double nk = s.family == 0 ? pl.a : s.family == 1 ? pl.b : pl.c;
    return std::fabs(nk) < 1e-12 ? INFINITY : std::fabs(value / nk);
}

struct Result {
    std::unique_ptr<WorkPiece> original;
    WorkPiece* first = nullptr;
    WorkPiece* second = nullptr;
    std::unique_ptr<WorkPiece> made;
    std::vector<Record> before;
    Eigen::Vector3f refOrigin;
    std::unique_ptr<WorkPiece> reference;  // an untouched copy of the original, for sampling
};

Result splitCopy(std::unique_ptr<WorkPiece> (*make)(), const Plane& pl, bool cut) {
    Result r;
    r.original = make();
    r.reference = make();
    r.refOrigin = r.original->gridOrigin;
    r.before = records(*r.original, r.refOrigin);
    SplitterPlane splitter(pl.a, pl.b, pl.c, pl.d, r.original.get());
    testlog::captureLog([&] { splitter.split(r.first, r.second, cut); });
    r.made.reset(r.first == r.original.get() ? r.second : r.first);
    return r;
}

// Sampled points away from the plane are material in exactly the part on
// their side when they were material before, and in no part otherwise;
// with cut, points within the slab are in neither part.
void expectSidesBySampling(const Result& r, const Plane& pl, bool cut) {
    for (const Sample& s : samples(*r.reference, 4000, 7)) {
        const bool was = materialAt(*r.reference, r.refOrigin, s.family, s.a, s.b, s.h);
        const double v = planeValue(pl, *r.reference, s);
        const double dist = alongRay(pl, s, v);
        const bool inFirst = r.first && materialAt(*r.first, r.refOrigin, s.family, s.a, s.b, s.h);
        const bool inSecond = r.second && materialAt(*r.second, r.refOrigin, s.family, s.a, s.b, s.h);
        if (cut && dist < 0.0009) {
            EXPECT_FALSE(inFirst || inSecond) << "in the slab: family " << s.family << " (" << s.a << ", " << s.b
                                              << ") at " << s.h;
            continue;
        }
        if (std::fabs(v) < 1e-3 || (cut && dist < 0.0011)) continue;  // too close to tell
        EXPECT_EQ(inFirst, was && v < 0) << "family " << s.family << " (" << s.a << ", " << s.b << ") at " << s.h;
        EXPECT_EQ(inSecond, was && v > 0) << "family " << s.family << " (" << s.a << ", " << s.b << ") at " << s.h;
    }
}

// The plane's height on a ray of the reference lattice, from its grid
// origin, in double; NaN for a ray parallel to the plane.
double heightOnRay(const Plane& pl, const WorkPiece& ref, int f, long a, long b) {
    const double n[3] = {pl.a, pl.b, pl.c};
    if (std::fabs(n[f]) < 1.52587890625e-05) return NAN;
    const int oa = outerAxis(f), ia = innerAxis(f);
    const double xo = double(ref.gridOrigin[oa]) + double(a) * ref.m_delta[oa];
    const double xi = double(ref.gridOrigin[ia]) + double(b) * ref.m_delta[ia];
    return -(pl.d + n[oa] * xo + n[ia] * xi) / n[f] - ref.gridOrigin[f];
}

// With cut, per family and ray: every original segment is in exactly one
// part unchanged, or the plane reaches it and the parts hold only pieces
// of it that end 0.001 from the plane.
::testing::AssertionResult conservesAroundTheSlab(const Result& r, const Plane& pl) {
    std::vector<Record> after = records(*r.original, r.refOrigin);
    const std::vector<Record> moved = records(*r.made, r.refOrigin);
    after.insert(after.end(), moved.begin(), moved.end());
    std::vector<bool> used(after.size(), false);
    std::vector<Record> crossed;
    for (const Record& b : r.before) {
        bool found = false;
        for (std::size_t i = 0; i < after.size() && !found; ++i) {
            const Record& x = after[i];
            if (!used[i] && x.family == b.family && x.a == b.a && x.b == b.b && near(x.lo, b.lo) && near(x.hi, b.hi))
                used[i] = found = true;
        }
        if (found) continue;
        const double t = heightOnRay(pl, *r.reference, b.family, b.a, b.b);
        if (!(b.lo - 0.0011 < t && t < b.hi + 0.0011))
            return ::testing::AssertionFailure() << "family " << b.family << " ray (" << b.a << ", " << b.b << ") ["
                                                 << b.lo << ", " << b.hi << "] lost away from the plane at " << t;
        crossed.push_back(b);
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (used[i]) continue;
        const Record& x = after[i];
        const double t = heightOnRay(pl, *r.reference, x.family, x.a, x.b);
        bool inside = false;
        for (const Record& b : crossed)
            inside = inside || (b.family == x.family && b.a == x.a && b.b == x.b && x.lo >= b.lo - 1e-5f &&
                                x.hi <= b.hi + 1e-5f);
        const bool onSlab = std::fabs(x.hi - (t - 0.001)) < 1e-4 || std::fabs(x.lo - (t + 0.001)) < 1e-4;
        if (!inside || !onSlab)
            return ::testing::AssertionFailure() << "family " << x.family << " ray (" << x.a << ", " << x.b << ") ["
                                                 << x.lo << ", " << x.hi << "] is new; the plane is at " << t;
    }
    return ::testing::AssertionSuccess();
}

void expectWellFormed(const WorkPiece& p) {
    EXPECT_TRUE(noEmptySegment(p));
    EXPECT_TRUE(insideLattice(p));
    EXPECT_TRUE(offsetsFromGridOrigin(p));
    for (int a = 0; a < 3; ++a) EXPECT_EQ((p.counts[a] - 1) % 8, 0u) << a;
}

// Planes that pass between the two blocks of material (x in [-10, -2] and
// [2, 10]), including tilted ones, and planes that miss the piece.
TEST(SplitterPlane, WithoutCutEverySegmentGoesWholeToItsSide) {
    const Plane planes[] = {
        {1, 0, 0, 0},          // x = 0, grid origin on the negative side
        {-1, 0, 0, 0},         // the same plane, grid origin on the positive side
        {1, 0, 0.05, -0.5},    // tilted across z, within the gap
        {2, 0.1, 0, 0.4},      // tilted across y, normal not unit
        {-4, 0.2, -0.2, 1.6},  // tilted both ways
    };
    for (const Plane& pl : planes) {
        SCOPED_TRACE(::testing::Message() << pl.a << " " << pl.b << " " << pl.c << " " << pl.d);
        Result r = splitCopy(&twoBlocks, pl, false);
        ASSERT_NE(r.made, nullptr);
        EXPECT_TRUE(conserves(r.before, {r.original.get(), r.made.get()}, r.refOrigin));
        expectSidesBySampling(r, pl, false);
        expectWellFormed(*r.original);
        expectWellFormed(*r.made);
        // The new piece has the default work-item state and a dirty surface.
        EXPECT_TRUE(r.made->active);
        EXPECT_TRUE(r.made->moved);
        EXPECT_TRUE(r.made->pose.matrix().isIdentity());
        EXPECT_EQ(r.made->colorId, 0u);
        EXPECT_EQ(simtest::dirtyCells(*r.made).size(), r.made->cellCount());
        EXPECT_EQ(r.made->m_delta, r.original->m_delta);
    }
}

// x = 0 on the two blocks: the original keeps the cells up to the one at or
// above the plane, the new piece starts at the cell boundary at or below it.
TEST(SplitterPlane, AxisAlignedPlaneSplitsOnCellBoundaries) {
    Result r = splitCopy(&twoBlocks, {1, 0, 0, 0}, false);
    ASSERT_NE(r.made, nullptr);
    EXPECT_EQ(r.first, r.original.get());  // the grid origin lies where x < 0
    // 25 points, spacing 0.9049774, origin -10.859729: x = 0 is index 12.
    EXPECT_EQ(r.original->nx, 17u);
    EXPECT_EQ(r.made->nx, 17u);
    EXPECT_EQ(r.original->ny, 25u);
    EXPECT_EQ(r.made->nz, 25u);
    EXPECT_FLOAT_EQ(r.made->gridOrigin[0], r.refOrigin[0] + 8 * r.original->m_delta[0]);
    EXPECT_EQ(r.made->gridOrigin[1], r.refOrigin[1]);
    // The new piece's box is its lattice's box.
    EXPECT_FLOAT_EQ(r.made->obb.semiExt[0], 8 * r.original->m_delta[0]);
    EXPECT_FLOAT_EQ(r.made->obb.orCenter[0], r.made->gridOrigin[0] + 8 * r.original->m_delta[0]);
    EXPECT_EQ(r.made->obb.center, r.made->obb.orCenter);
}

// A plane through material: refused without cut, nothing changed.
TEST(SplitterPlane, WithoutCutAPlaneThroughMaterialChangesNothing) {
    auto piece = slottedStock();
    const std::vector<Record> before = records(*piece, piece->gridOrigin);
    simtest::clearDirty(*piece);
    SplitterPlane splitter(0, 1, 0, 0.3, piece.get());
    std::unique_ptr<WorkPiece> made;
    const std::string log = testlog::captureLog([&] { made = splitter.split(false); });
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(log.find("NON posso dividere perche' overlapsPiece \n"), std::string::npos) << log;
    EXPECT_TRUE(conserves(before, {piece.get()}, piece->gridOrigin));
    EXPECT_EQ(piece->nx, 25u);
    EXPECT_TRUE(simtest::dirtyCells(*piece).empty());
}

TEST(SplitterPlane, APlaneMissingTheLatticeChangesNothing) {
    auto piece = slottedStock();
    const std::vector<Record> before = records(*piece, piece->gridOrigin);
    WorkPiece *first = nullptr, *second = nullptr;
    SplitterPlane splitter(0, 0, 1, -30, piece.get());  // z = 30, above the piece
    const std::string log = testlog::captureLog([&] { splitter.split(first, second, true); });
    EXPECT_EQ(first, piece.get());
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(log.find("NON e' da dividere. toSplit= 0\n"), std::string::npos) << log;
    EXPECT_TRUE(conserves(before, {piece.get()}, piece->gridOrigin));
}

// Planes that are not finite, or whose coefficients overflow a float, are
// refused with a line in the log; the piece stays as it was.
TEST(SplitterPlane, NonFinitePlanesAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Plane planes[] = {{nan, 0, 0, 0}, {1, inf, 0, 0}, {0, 0, -inf, 1}, {1, 0, 0, nan}, {1e39, 0, 0, 0},
                            {1, 0, 0, -1e300}};
    for (const Plane& pl : planes) {
        auto piece = slottedStock();
        const std::vector<Record> before = records(*piece, piece->gridOrigin);
        EXPECT_FALSE(SplitterPlane::acceptsPlane(pl.a, pl.b, pl.c, pl.d));
        SplitterPlane splitter(pl.a, pl.b, pl.c, pl.d, piece.get());
        std::unique_ptr<WorkPiece> made;
        const std::string log = testlog::captureLog([&] { made = splitter.split(true); });
        EXPECT_EQ(made, nullptr);
        EXPECT_NE(log.find("Split plane refused"), std::string::npos) << log;
        EXPECT_TRUE(conserves(before, {piece.get()}, piece->gridOrigin));
        EXPECT_EQ(piece->nx, 25u);
    }
}

// Huge but finite coefficients describe an ordinary plane: the split is the
// one of the same plane scaled down.
TEST(SplitterPlane, HugeCoefficientsSplitLikeTheirScaledPlane) {
    const float big = 1e38f;
    Result huge = splitCopy(&twoBlocks, {big, -big / 64, 0, big / 8}, false);
    Result small = splitCopy(&twoBlocks, {1, -1.0 / 64, 0, 1.0 / 8}, false);
    ASSERT_NE(huge.made, nullptr);
    ASSERT_NE(small.made, nullptr);
    EXPECT_EQ(records(*huge.made, huge.refOrigin).size(), records(*small.made, small.refOrigin).size());
    EXPECT_EQ(huge.made->gridOrigin, small.made->gridOrigin);
    EXPECT_TRUE(conserves(huge.before, {huge.original.get(), huge.made.get()}, huge.refOrigin));
}

// With cut, oblique planes through the slotted stock: outside a slab of
// 0.001 on each side every point keeps its material in the part on its
// side; no reversed or empty segment is left; cut faces have unit normals
// and offsets measured from each piece's own grid origin.
TEST(SplitterPlane, WithCutEveryPartKeepsItsSideAndTheSlabIsRemoved) {
    const Plane planes[] = {
        {1, 0, 0, -0.37},        // x = 0.37
        {0, 0, 1, -12},          // z = 12
        {1, 1, 1, -10},          // oblique, normal not unit
        {-0.3, 0.8, 0.2, 1.5},   // oblique, origin on the positive side
        {0, 3, -2, 7},           // across y and z
    };
    for (const Plane& pl : planes) {
        SCOPED_TRACE(::testing::Message() << pl.a << " " << pl.b << " " << pl.c << " " << pl.d);
        Result r = splitCopy(&slottedStock, pl, true);
        ASSERT_NE(r.made, nullptr);
        EXPECT_TRUE(conservesAroundTheSlab(r, pl));
        expectSidesBySampling(r, pl, true);
        expectWellFormed(*r.original);
        expectWellFormed(*r.made);
    }
}

// Segments that reach less than 0.001 past the plane, or end on it: the
// cut drops the sliver instead of leaving it reversed or empty.
TEST(SplitterPlane, CutDropsSliversNextToThePlane) {
    auto make = [] {
        auto p = emptyPiece(17);
        addSegment(*p, 2, 5, 5, 3.0f, 8.0005f);   // reaches 0.0005 past z = 8
        addSegment(*p, 2, 5, 6, 7.9995f, 12.0f);  // starts 0.0005 before it
        addSegment(*p, 2, 5, 7, 8.0f, 12.0f);     // starts on it
        addSegment(*p, 2, 5, 8, 4.0f, 8.0f);      // ends on it
        // Ends exactly on the edges of the slab.
        addSegment(*p, 2, 5, 9, static_cast<float>(8.0 - 0.001), 12.0f);
        addSegment(*p, 2, 5, 10, 3.0f, static_cast<float>(8.0 + 0.001));
        return p;
    };
    auto piece = make();
    SplitterPlane splitter(0, 0, 1, -8, piece.get());  // z = 8, far side above
    std::unique_ptr<WorkPiece> made;
    testlog::captureLog([&] { made = splitter.split(true); });
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(noEmptySegment(*piece));
    EXPECT_TRUE(noEmptySegment(*made));
    const float below = static_cast<float>(8.0 - 0.001), above = static_cast<float>(8.0 + 0.001) - 8.0f;
    using I = std::vector<simtest::Interval>;
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 5)), (I{{3.0f, below}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*made, 2, 5, 5)), I{});
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 6)), I{});
    EXPECT_EQ(simtest::intervals(simtest::ray(*made, 2, 5, 6)), (I{{above, 4.0f}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 7)), I{});
    EXPECT_EQ(simtest::intervals(simtest::ray(*made, 2, 5, 7)), (I{{above, 4.0f}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 8)), (I{{4.0f, 8.0f}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 9)), I{});
    EXPECT_EQ(simtest::intervals(simtest::ray(*made, 2, 5, 9)), (I{{above, 4.0f}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*piece, 2, 5, 10)), (I{{3.0f, below}}));
    EXPECT_EQ(simtest::intervals(simtest::ray(*made, 2, 5, 10)), I{});
    // The cut faces: unit normals along the ray, offsets from each piece's grid origin.
    const auto& kept = *simtest::ray(*piece, 2, 5, 5).begin();
    EXPECT_EQ(kept.m_upper.normal, Eigen::Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(kept.m_upper.d, -below);
    EXPECT_FALSE(kept.m_upper.color.has_value());
    EXPECT_TRUE(offsetsFromGridOrigin(*piece));
    EXPECT_TRUE(offsetsFromGridOrigin(*made));
}

// Without cut, a segment that ends on the plane goes to the side where its
// material lies, with the far side above (z = 8) and below (x - z = 0 on
// the Z rays at x = 8).
TEST(SplitterPlane, WithoutCutASegmentEndingOnThePlaneGoesWithItsMaterial) {
    struct Case {
        Plane plane;
        float lo, hi;           // the segment on the Z ray (8, 5)
        bool movesToNewPiece;
    };
    const Case cases[] = {
        {{0, 0, 1, -8}, 8.0f, 12.0f, true},   // above z = 8: the far side
        {{0, 0, 1, -8}, 4.0f, 8.0f, false},   // below it: the near side
        {{1, 0, -1, 0}, 4.0f, 8.0f, true},    // z <= x: the far side, toward lower z
        {{1, 0, -1, 0}, 8.0f, 12.0f, false},  // z >= x: the grid origin's side
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.plane.a << " " << k.plane.c << " " << k.lo);
        auto piece = emptyPiece(17);
        addSegment(*piece, 2, 8, 5, k.lo, k.hi);
        const Eigen::Vector3f ref = piece->gridOrigin;
        const std::vector<Record> before = records(*piece, ref);
        SplitterPlane splitter(k.plane.a, k.plane.b, k.plane.c, k.plane.d, piece.get());
        std::unique_ptr<WorkPiece> made;
        testlog::captureLog([&] { made = splitter.split(false); });
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(conserves(before, {piece.get(), made.get()}, ref));
        EXPECT_EQ(records(*made, ref).size(), k.movesToNewPiece ? 1u : 0u);
        EXPECT_TRUE(insideLattice(*piece));
        EXPECT_TRUE(insideLattice(*made));
    }
}

// The normal (0, 0, 0): with d = 0 every ray goes to the new piece, else none.
TEST(SplitterPlane, ZeroNormalMovesWholeRaysBySign) {
    for (double d : {0.0, 1.0, -1.0}) {
        Result r = splitCopy(&slottedStock, {0, 0, 0, d}, false);
        ASSERT_NE(r.made, nullptr);
        EXPECT_EQ(r.made->nx, 25u);
        EXPECT_TRUE(conserves(r.before, {r.original.get(), r.made.get()}, r.refOrigin));
        EXPECT_EQ(records(*r.original, r.refOrigin).empty(), d == 0.0) << d;
    }
}

}  // namespace
