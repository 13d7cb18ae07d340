#pragma once
// Checks that a cutter's own walk of a row of rays cuts them as cutting the
// rays one by one does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "SimulationTestUtil.h"
#include "simulation/tools/Cutter.h"

namespace rowtest {

// Draws for the randomized checks: chances in percent, uniform floats, an
// index below n, one element of a list.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    bool chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    std::size_t below(std::size_t n) { return rng_() % n; }
    template <typename T>
    const T& oneOf(const std::vector<T>& v) { return v[below(v.size())]; }
    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
};

// Every node of the two rays holds the same bits.
inline void expectSameRay(const modifier::DexelData& a, const modifier::DexelData& b) {
    auto i = a.begin(), j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j) {
        for (const auto& [x, y] : {std::pair(&i->m_lower, &j->m_lower), std::pair(&i->m_upper, &j->m_upper)}) {
            EXPECT_EQ(std::memcmp(&x->height, &y->height, sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(x->normal.data(), y->normal.data(), 3 * sizeof(float)), 0) << x->normal.transpose();
            EXPECT_EQ(std::memcmp(&x->d, &y->d, sizeof(float)), 0);
            EXPECT_EQ(x->color, y->color);
        }
    }
    EXPECT_TRUE(i == a.end() && j == b.end());
}

// A cutter's own row walk gives, ray for ray, what cutting the rays one by
// one gives: the same nodes to the bit, the same report.
inline void expectRowWalkAsRays(modifier::Cutter& cutter, const Eigen::Vector3f& u, const Eigen::Vector3f& start, const Eigen::Vector3f& step) {
    const std::vector<std::vector<simtest::Interval>> layouts = {
        {{-100, 100}}, {}, {{-100, -1}, {0.5f, 1.5f}, {3, 100}}, {{-100, 0}}, {{1, 100}}, {{-0.25f, 0.25f}},
        {{-100, -3}, {3, 100}}};
    const std::size_t count = 2 * layouts.size();
    std::vector<modifier::DexelData> own(count), oneByOne(count);
    for (std::size_t n = 0; n < count; ++n) {
        simtest::fill(own[n], layouts[n % layouts.size()]);
        simtest::fill(oneByOne[n], layouts[n % layouts.size()]);
    }
    cutter.setDirection(u);
    modifier::Dexel a, b;
    a.color = b.color = 5;
    a.origin = b.origin = Eigen::Vector3f(0.5f, 0.25f, 1.0f);
    const Eigen::Vector3f originStep(0.0f, 0.0f, 0.3f);
    const modifier::RowCut mine = cutter.cutRow(a, start, step, originStep, own.data(), count);
    const modifier::RowCut reference = cutter.Cutter::cutRow(b, start, step, originStep, oneByOne.data(), count);
    EXPECT_EQ(mine.any, reference.any);
    EXPECT_EQ(mine.last, reference.last);
    for (std::size_t n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        expectSameRay(own[n], oneByOne[n]);
    }

    // The same row cut as pieces, as the walk over the cells hands it on:
    // each piece's start worked out afresh, one piece empty, and the last
    // one moved off the row's line.
    std::vector<modifier::DexelData> pieced(count), piecedRef(count);
    for (std::size_t n = 0; n < count; ++n) {
        simtest::fill(pieced[n], layouts[n % layouts.size()]);
        simtest::fill(piecedRef[n], layouts[n % layouts.size()]);
    }
    const std::size_t bounds[] = {0, 3, 3, 8, count};
    const Eigen::Vector3f offLine(0.25f, -0.125f, 0.0f);
    std::vector<modifier::RowPiece> pieces;
    for (std::size_t p = 0; p + 1 < std::size(bounds); ++p) {
        const float first = static_cast<float>(bounds[p]);
        modifier::RowPiece piece{};
        piece.start = start + first * step + (p + 2 == std::size(bounds) ? offLine : Eigen::Vector3f::Zero());
        piece.origin = a.origin + first * originStep;
        piece.rays = pieced.data() + bounds[p];
        piece.count = bounds[p + 1] - bounds[p];
        pieces.push_back(piece);
    }
    cutter.cutPieces(a, step, originStep, pieces.data(), pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        SCOPED_TRACE(p);
        b.origin = pieces[p].origin;
        const modifier::RowCut ref = cutter.Cutter::cutRow(b, pieces[p].start, step, originStep,
                                                           piecedRef.data() + bounds[p], pieces[p].count);
        EXPECT_EQ(pieces[p].result.any, ref.any);
        EXPECT_EQ(pieces[p].result.last, ref.last);
    }
    for (std::size_t n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        expectSameRay(pieced[n], piecedRef[n]);
    }
}


// Rows of rays across a tool of radius `radius` on the z axis, standing on
// z = 0: along the axis through it, off it, just inside and outside its
// wall, from negative zeros and from not a number, and rows that cannot
// share anything (a step across the axis, a tilted ray direction).
inline void expectRowWalksAsRays(modifier::Cutter& cutter, float radius) {
    using Eigen::Vector3f;
    const Vector3f X(1, 0, 0), Y(0, 1, 0);
    const float inside = std::nextafter(radius, 0.0f);
    const struct {
        const char* name;
        Vector3f u, start, step;
    } rows[] = {
        {"through the axis, upward", X, {0.0f, 0.0f, -1.0f}, {0, 0, 0.7f}},
        {"off the axis, downward", Y, {0.3f, 1.1f, 11.0f}, {0, 0, -0.7f}},
        {"negative zero starts", X, {-0.0f, -0.0f, -1.0f}, {0, 0, 0.7f}},
        {"grazing the wall", X, {0.0f, inside, -1.0f}, {0, 0, 0.7f}},
        {"outside", Y, {radius + 1.5f, 0.0f, -1.0f}, {0, 0, 0.7f}},
        {"a row leaving the axis direction", X, {-1.0f, 0.5f, -1.0f}, {0, 0.05f, 0.7f}},
        {"a tilted ray direction", Vector3f(1, 0.5f, 0).normalized(), {0.1f, 0.2f, -1.0f}, {0, 0, 0.7f}},
        {"not a number", X, {NAN, 0.5f, -1.0f}, {0, 0, 0.7f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectRowWalkAsRays(cutter, row.u, row.start, row.step);
    }
}

}  // namespace rowtest
