#pragma once
// Helpers shared by the simulation tests: building rays from intervals,
// reading them back, and the ray invariant checker.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "simulation/DexelData.h"

namespace simtest {

using Interval = std::pair<float, float>;

// A stock-like node on a ray along z: outward normal along -z / +z, offset
// -(height * normal.z), no colour.
inline modifier::DexelNode stockNode(float h, bool upper) {
    modifier::DexelNode n;
    n.height = h;
    n.normal = Eigen::Vector3f(0.0f, 0.0f, upper ? 1.0f : -1.0f);
    n.d = -(h * n.normal[2]);
    return n;
}

inline void fill(modifier::DexelData& ray, const std::vector<Interval>& intervals) {
    for (const Interval& iv : intervals) ray.init(stockNode(iv.first, false), stockNode(iv.second, true));
}

inline std::vector<Interval> intervals(const modifier::DexelData& ray) {
    std::vector<Interval> out;
    for (const modifier::DexelSegment& s : ray) out.emplace_back(s.m_lower.height, s.m_upper.height);
    return out;
}

// Segments ascend, are disjoint, finite and each has lower <= upper.
inline ::testing::AssertionResult rayIsSound(const modifier::DexelData& ray) {
    float prevUpper = -INFINITY;
    int i = 0;
    for (const modifier::DexelSegment& s : ray) {
        const float lo = s.m_lower.height;
        const float up = s.m_upper.height;
        if (!std::isfinite(lo) || !std::isfinite(up))
            return ::testing::AssertionFailure() << "segment " << i << " not finite";
        if (lo > up) return ::testing::AssertionFailure() << "segment " << i << " reversed: " << lo << " > " << up;
        if (lo < prevUpper)
            return ::testing::AssertionFailure() << "segment " << i << " overlaps its predecessor at " << lo;
        prevUpper = up;
        ++i;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace simtest

#include "LogCapture.h"

#include <memory>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"

namespace simtest {

// A box stock of the given half sizes (standing on z = 0), its log line swallowed.
inline std::unique_ptr<modifier::WorkPiece> boxStock(float hx, float hy, float hz, float spacing) {
    parametric::JBox shape(hx, hy, hz);
    std::unique_ptr<modifier::WorkPiece> piece;
    testlog::captureLog([&] { piece = modifier::WorkPiece::build(&shape, Eigen::Vector3f(spacing, spacing, spacing)); });
    return piece;
}

inline void clearDirty(modifier::WorkPiece& piece) {
    for (std::size_t c = 0; c < piece.cellCount(); ++c) piece.cellBuffers[c].dirty = false;
}

inline std::vector<std::size_t> dirtyCells(const modifier::WorkPiece& piece) {
    std::vector<std::size_t> out;
    for (std::size_t c = 0; c < piece.cellCount(); ++c)
        if (piece.cellBuffers[c].dirty) out.push_back(c);
    return out;
}

inline std::size_t cellIndex(const modifier::WorkPiece& piece, std::size_t i, std::size_t j, std::size_t k) {
    return i * piece.cellStrides[0] + j * piece.cellStrides[1] + k * piece.cellStrides[2];
}

inline matrix::Transform translation(float x, float y, float z) {
    matrix::Transform t = matrix::Transform::Identity();
    t.translation() = Eigen::Vector3f(x, y, z);
    return t;
}

// The ray of `family` (0 = X, 1 = Y, 2 = Z) through lattice indices a, b
// of the two other axes, in the piece's index order.
inline const modifier::DexelData& ray(const modifier::WorkPiece& p, int family, std::size_t a, std::size_t b) {
    switch (family) {
        case 0: return p.dexelsX[a * p.nz + b];
        case 1: return p.dexelsY[a * p.nz + b];
        default: return p.dexelsZ[a * p.ny + b];
    }
}

// The material a piece holds: the length of every segment of every ray,
// summed over the three families.
inline double materialLength(const modifier::WorkPiece& p) {
    const std::size_t n[3] = {p.nx, p.ny, p.nz};
    double sum = 0;
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 0; a < n[ia]; ++a)
            for (std::size_t b = 0; b < n[ib]; ++b)
                for (const modifier::DexelSegment& s : ray(p, f, a, b))
                    sum += static_cast<double>(s.m_upper.height) - s.m_lower.height;
    }
    return sum;
}

// Every ray of every family keeps its segments sorted, disjoint and finite.
inline ::testing::AssertionResult piecesRaysAreSound(const modifier::WorkPiece& p) {
    const std::size_t n[3] = {p.nx, p.ny, p.nz};
    for (int f = 0; f < 3; ++f) {
        const int ia = f == 0 ? 1 : 0, ib = f == 2 ? 1 : 2;
        for (std::size_t a = 0; a < n[ia]; ++a)
            for (std::size_t b = 0; b < n[ib]; ++b) {
                ::testing::AssertionResult r = rayIsSound(ray(p, f, a, b));
                if (!r) return r << " (family " << f << ", ray " << a << ", " << b << ")";
            }
    }
    return ::testing::AssertionSuccess();
}

// A long ray [-100, 100], with its cursor, for cutting along whatever
// direction a cutter is given.
struct CutterRay {
    modifier::DexelData data;
    modifier::Dexel cursor;
    CutterRay() {
        fill(data, {{-100, 100}});
        cursor.data = &data;
        cursor.color = 5;
    }
    // The normals of the faces the cut made: the upper end of the material
    // below it and the lower end of the material above it.
    Eigen::Vector3f entryNormal() const { return data.getSegment(0)->m_upper.normal; }
    Eigen::Vector3f exitNormal() const { return data.getSegment(1)->m_lower.normal; }
};

}  // namespace simtest
