#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ios>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "RandomPose.h"
#include "SimulationTestUtil.h"
#include "geometry/Numeric.h"
#include "simulation/RigidTransform.h"
#include "simulation/tools/Cutter.h"
#include "simulation/IndexRange.h"
#include "simulation/WorkPiece.h"

namespace {

using matrix::Transform;
using modifier::Dexel;
using modifier::DexelData;
using modifier::WorkPiece;
using simtest::translation;

// A piece whose lattice points sit at integer coordinates (spacing 1, grid
// origin 0), n points per axis, every inner ray holding [1, n - 2].
std::unique_ptr<WorkPiece> unitPiece(std::size_t n) {
    auto xs = std::make_unique<DexelData[]>(n * n);
    auto ys = std::make_unique<DexelData[]>(n * n);
    auto zs = std::make_unique<DexelData[]>(n * n);
    DexelData* const x = xs.get();
    DexelData* const y = ys.get();
    DexelData* const z = zs.get();
    const float top = static_cast<float>(n) - 2.0f;
    matrix::JOBB box;
    box.orCenter = box.center = Eigen::Vector3f::Constant((top + 1.0f) * 0.5f);
    box.semiExt = Eigen::Vector3f::Constant((top - 1.0f) * 0.5f);
    auto piece = std::make_unique<WorkPiece>(box, std::move(xs), std::move(ys), std::move(zs), n, n, n, Eigen::Vector3f(1, 1, 1), Eigen::Vector3f::Zero());
    for (DexelData* f : {x, y, z})
        for (std::size_t a = 1; a + 1 < n; ++a)
            for (std::size_t b = 1; b + 1 < n; ++b) f[a * n + b].init(simtest::stockNode(1, false), simtest::stockNode(top, true));
    simtest::clearDirty(*piece);
    return piece;
}

// Records what it is asked; removes a thin interval from the rays it is told to.
class ProbeCutter : public modifier::Cutter {
public:
    bool cut(Dexel& dexel, const Eigen::Vector3f& origin) const override {
        visits.push_back({dexel.data, dexel.origin, origin});
        if (!targets.count(dexel.data)) return false;
        modifier::DexelNode entry, exit;
        entry.height = 2.0f;
        exit.height = 2.5f;
        return dexel.data->update(entry, exit, dexel);
    }
    void setDirection(const Eigen::Vector3f& d) override { directions.push_back(d); }

    struct Visit {
        DexelData* ray;
        Eigen::Vector3f cursorOrigin, toolOrigin;
    };
    mutable std::vector<Visit> visits;
    std::vector<Eigen::Vector3f> directions;
    std::set<const DexelData*> targets;
};

matrix::JOBB boxAround(const Eigen::Vector3f& centre, const Eigen::Vector3f& half) {
    matrix::JOBB box;
    box.orCenter = box.center = centre;
    box.semiExt = half;
    return box;
}

void cutWith(WorkPiece& piece, ProbeCutter& cutter, const matrix::JOBB& box, const Transform& rel) {
    modifier::Cutter* const cutters[3] = {&cutter, &cutter, &cutter};
    piece.cut(box, cutters, 3, rel);
}

TEST(IndexRange, WindowIsTheHullExclusiveAtItsEnd) {
    auto piece = unitPiece(17);
    modifier::IndexRange& range = piece->indexRange;
    // Hull x from 2 to 4: rays 2 and 3, not 4.
    ASSERT_TRUE(range.updateMinMax(Transform::Identity(), boxAround({3, 8, 20}, {1, 100, 0.5f})));
    EXPECT_EQ(range.min[0], 2u);
    EXPECT_EQ(range.max[0], 4u);
    EXPECT_EQ(range.minCell[0], 0u);
    EXPECT_EQ(range.maxCell[0], 1u);
    // Clamped to the inner indices 1 .. n - 1.
    EXPECT_EQ(range.min[1], 1u);
    EXPECT_EQ(range.max[1], 16u);
    EXPECT_EQ(range.maxCell[1], 2u);
    // Entirely beyond the lattice: an empty window at its end.
    EXPECT_EQ(range.min[2], 16u);
    EXPECT_EQ(range.max[2], 16u);
    // A box turned 45 degrees about z covers its hull.
    matrix::JOBB turned = boxAround({8, 8, 8}, {1, 1, 1});
    turned.rotation = Eigen::AngleAxisf(0.785398163f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
    ASSERT_TRUE(range.updateMinMax(Transform::Identity(), turned));
    EXPECT_EQ(range.min[0], 6u);  // floor(8 - 1.414)
    EXPECT_EQ(range.max[0], 10u);
    EXPECT_EQ(range.min[2], 7u);
    EXPECT_EQ(range.max[2], 9u);
    // Non-finite boxes give an empty window and say so.
    EXPECT_FALSE(range.updateMinMax(Transform::Identity(),
                                    boxAround({std::numeric_limits<float>::quiet_NaN(), 8, 8}, {1, 1, 1})));
    EXPECT_EQ(range.min[0], range.max[0]);
}

TEST(IndexRange, RayGeometryInTheCuttersFrame) {
    auto piece = unitPiece(9);
    piece->gridOrigin = Eigen::Vector3f(1, 2, 3);
    piece->indexRange.spacing = Eigen::Vector3f(0.5f, 1, 2).asDiagonal();
    Transform rel = translation(10, 0, 0);  // cutters' frame turned 90 degrees about z
    rel.linear() << 0, -1, 0,  //
        1, 0, 0,               //
        0, 0, 1;
    piece->indexRange.updateOriginAndDelta(rel);
    const modifier::IndexRange& r = piece->indexRange;
    // Piece point (1, 2, 3) in the cutters' frame: R^T ((1, 2, 3) - (10, 0, 0)).
    EXPECT_EQ(r.origin, Eigen::Vector3f(2, 9, 3));
    EXPECT_EQ(r.directions[0], Eigen::Vector3f(0, -1, 0));
    EXPECT_EQ(r.directions[1], Eigen::Vector3f(1, 0, 0));
    EXPECT_EQ(r.directions[2], Eigen::Vector3f(0, 0, 1));
    EXPECT_EQ(r.steps[0], Eigen::Vector3f(0, -0.5f, 0));
    EXPECT_EQ(r.steps[2], Eigen::Vector3f(0, 0, 2));
}

// The same bits, a NaN matching any NaN.
void expectSameBits(const Eigen::Vector3f& expected, const Eigen::Vector3f& actual, int trial) {
    for (int n = 0; n < 3; ++n) {
        if (std::isnan(expected[n]) && std::isnan(actual[n])) continue;
        ASSERT_TRUE(geom::sameBits(expected[n], actual[n]))
            << "trial " << trial << ", component " << n << ": " << std::hexfloat << expected[n] << " against "
            << actual[n];
    }
}

TEST(IndexRange, RayGeometryIsThePlainSumsOfTheInverse) {
    // Rigid poses near and far, and any entries at all: the origin is
    // R^T g - R^T t summed entry by entry, the directions and steps the
    // inverse's columns.
    std::mt19937 rng(77);
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-41f, 1e30f, -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::uniform_int_distribution<int> pick(0, 15);
    auto piece = unitPiece(9);
    modifier::IndexRange& r = piece->indexRange;
    for (int trial = 0; trial < 4000; ++trial) {
        Transform rel = simtest::randomRotation(rng);
        rel.translation() = Eigen::Vector3f(coordinate(rng), coordinate(rng), coordinate(rng));
        piece->gridOrigin = Eigen::Vector3f(coordinate(rng), coordinate(rng), coordinate(rng));
        r.spacing = Eigen::Vector3f(coordinate(rng), coordinate(rng), coordinate(rng)).asDiagonal();
        if (trial % 2) {
            for (int n = 0; n < 16; ++n)
                if (pick(rng) < 8) rel.data()[n] = specials[pick(rng) % 8];
            if (trial % 3 == 0) piece->gridOrigin[trial % 3] = specials[pick(rng) % 8];
        }
        r.updateOriginAndDelta(rel);
        const Eigen::Matrix4f inv = matrix::rigidInverse(rel).matrix();
        const Eigen::Vector3f& g = piece->gridOrigin;
        Eigen::Vector3f origin;
        for (int i = 0; i < 3; ++i) origin[i] = inv(i, 0) * g[0] + inv(i, 1) * g[1] + inv(i, 2) * g[2] + inv(i, 3);
        expectSameBits(origin, r.origin, trial);
        for (int a = 0; a < 3; ++a) {
            const Eigen::Vector3f direction(inv(0, a), inv(1, a), inv(2, a));
            expectSameBits(direction, r.directions[a], trial);
            expectSameBits(direction * r.spacing(a, a), r.steps[a], trial);
        }
    }
}

TEST(WorkPieceCut, CoveringBoxVisitsEveryInnerRayOnceInFamilyOrder) {
    const std::size_t n = 17;
    auto piece = unitPiece(n);
    ProbeCutter cutter;
    cutWith(*piece, cutter, boxAround({8, 8, 8}, {50, 50, 50}), Transform::Identity());
    ASSERT_EQ(cutter.directions.size(), 3u);
    EXPECT_EQ(cutter.directions[0], Eigen::Vector3f(0, 0, 1));  // Z family first
    EXPECT_EQ(cutter.directions[1], Eigen::Vector3f(0, 1, 0));
    EXPECT_EQ(cutter.directions[2], Eigen::Vector3f(1, 0, 0));
    ASSERT_EQ(cutter.visits.size(), 3 * 15 * 15u);
    std::set<const DexelData*> seen;
    for (const auto& v : cutter.visits) EXPECT_TRUE(seen.insert(v.ray).second);
    const DexelData* families[3] = {piece->dexelsZ.get(), piece->dexelsY.get(), piece->dexelsX.get()};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b) {
                const bool rim = a == 0 || b == 0 || a == n - 1 || b == n - 1;
                EXPECT_EQ(seen.count(&families[f][a * n + b]), rim ? 0u : 1u);
            }
    }
    // Every visit's points agree with the ray it names: Z ray (ix, iy) starts
    // at (ix, iy, 0), in both frames (identity pose, origin 0).
    for (const auto& v : cutter.visits) {
        EXPECT_EQ(v.cursorOrigin, v.toolOrigin);
        const std::ptrdiff_t zi = v.ray - piece->dexelsZ.get();
        if (zi >= 0 && zi < static_cast<std::ptrdiff_t>(n * n)) {
            EXPECT_EQ(v.cursorOrigin, Eigen::Vector3f(float(zi / n), float(zi % n), 0));
        }
    }
}

TEST(WorkPieceCut, ABoxThatMissesCutsNothing) {
    auto piece = unitPiece(17);
    ProbeCutter cutter;
    cutWith(*piece, cutter, boxAround({8, 8, 40}, {1, 1, 1}), Transform::Identity());
    EXPECT_TRUE(cutter.visits.empty());
    EXPECT_TRUE(cutter.directions.empty());
    // A NaN box is never walked either.
    cutWith(*piece, cutter, boxAround({8, std::numeric_limits<float>::quiet_NaN(), 8}, {1, 1, 1}),
            Transform::Identity());
    EXPECT_TRUE(cutter.visits.empty());
    EXPECT_TRUE(simtest::dirtyCells(*piece).empty());
}

// A box whose extent along an axis is less than nothing (a window that ends
// before it starts) visits no ray and leaves no cell dirty.
TEST(WorkPieceCut, AWindowEndingBeforeItsStartVisitsNoRay) {
    auto piece = unitPiece(17);
    ProbeCutter cutter;
    cutWith(*piece, cutter, boxAround({8, 8, 6.5f}, {6, 6, -2}), Transform::Identity());
    const modifier::IndexRange& range = piece->indexRange;
    EXPECT_GT(range.min[2], range.max[2]);
    for (const auto& visit : cutter.visits) {
        const DexelData* z = piece->dexelsZ.get();
        EXPECT_TRUE(visit.ray >= z && visit.ray < z + 17 * 17);
    }
    EXPECT_TRUE(simtest::dirtyCells(*piece).empty());
}

// Which cells a change on one Z ray flags (17 points: two cells per axis):
// every cell whose lattice reads the ray, also the diagonal neighbour across
// a shared corner.
TEST(WorkPieceCut, ChangesFlagTheirCellAndTheNeighboursSharingTheRay) {
    struct Case {
        std::size_t ix, iy;
        std::vector<std::tuple<int, int>> cells;  // (cx, cy); every cz of the window
    };
    const Case cases[] = {
        {3, 3, {{0, 0}}},
        {8, 3, {{0, 0}, {1, 0}}},
        {3, 8, {{0, 0}, {0, 1}}},
        {8, 8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {9, 9, {{1, 1}}},
    };
    for (const Case& k : cases) {
        auto piece = unitPiece(17);
        ProbeCutter cutter;
        cutter.targets.insert(&piece->dexelsZ[k.ix * 17 + k.iy]);
        cutWith(*piece, cutter, boxAround({8, 8, 8}, {50, 50, 50}), Transform::Identity());
        std::vector<std::size_t> expected;
        for (const auto& c : k.cells)
            for (std::size_t cz = 0; cz < 2; ++cz)
                expected.push_back(simtest::cellIndex(*piece, std::get<0>(c), std::get<1>(c), cz));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(simtest::dirtyCells(*piece), expected) << k.ix << " " << k.iy;
    }
}

TEST(WorkPieceCut, AlongTheRayOnlyTheWindowsCellsAreFlagged) {
    auto piece = unitPiece(17);
    ProbeCutter cutter;
    cutter.targets.insert(&piece->dexelsZ[3 * 17 + 3]);
    // Hull z from 1 to 5 (grown by one spacing): window [1, 5), cells z 0 only.
    cutWith(*piece, cutter, boxAround({3, 3, 3}, {0.5f, 0.5f, 1}), Transform::Identity());
    EXPECT_EQ(simtest::dirtyCells(*piece), (std::vector<std::size_t>{simtest::cellIndex(*piece, 0, 0, 0)}));
}

}  // namespace
