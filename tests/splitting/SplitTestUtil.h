#pragma once
// Helpers shared by the splitter tests: pieces built ray by ray, snapshots
// of every segment on the original lattice, and the checks that a split
// conserves material, keeps rays sound and keeps plane offsets consistent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "LogCapture.h"
#include "geometry/JParametric.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"

namespace splittest {

using modifier::DexelData;
using modifier::DexelNode;
using modifier::DexelSegment;
using modifier::WorkPiece;

// Grid axes (outer, inner) of each family: X (y, z), Y (x, z), Z (x, y).
inline int outerAxis(int family) { return family == 0 ? 1 : 0; }
inline int innerAxis(int family) { return family == 2 ? 1 : 2; }

inline DexelData& rayOf(WorkPiece& p, int family, std::size_t a, std::size_t b) {
    return const_cast<DexelData&>(simtest::ray(p, family, a, b));
}

// An empty piece of n x n x n lattice points, spacing 1, grid origin 0.
inline std::unique_ptr<WorkPiece> emptyPiece(std::size_t n) {
    const Eigen::Vector3f half = Eigen::Vector3f::Constant(static_cast<float>(n - 1) / 2.0f);
    return std::make_unique<WorkPiece>(matrix::JOBB(half, half), std::make_unique<DexelData[]>(n * n),
                                       std::make_unique<DexelData[]>(n * n), std::make_unique<DexelData[]>(n * n), n,
                                       n, n, Eigen::Vector3f(1, 1, 1),
                                       Eigen::Vector3f::Zero());
}

// A node of a ray along `axis` at height h, the face normal along the ray
// (down for a lower end), its offset for the ray foot `foot`.
inline DexelNode axisNode(int axis, float h, bool upper, const Eigen::Vector3f& foot) {
    DexelNode n;
    n.height = h;
    n.normal = Eigen::Vector3f::Zero();
    n.normal[axis] = upper ? 1.0f : -1.0f;
    Eigen::Vector3f p = foot;
    p[axis] = h;
    n.d = -p.dot(n.normal);
    return n;
}

// Appends [lo, hi] to the family's ray (a, b) of a piece.
inline void addSegment(WorkPiece& p, int family, std::size_t a, std::size_t b, float lo, float hi) {
    Eigen::Vector3f foot = Eigen::Vector3f::Zero();
    foot[outerAxis(family)] = static_cast<float>(a) * p.m_delta[outerAxis(family)];
    foot[innerAxis(family)] = static_cast<float>(b) * p.m_delta[innerAxis(family)];
    rayOf(p, family, a, b).init(axisNode(family, lo, false, foot), axisNode(family, hi, true, foot));
}

// Solid material over lattice indices [lo, hi] on each axis of a piece made
// ray by ray: every ray through the block holds [lo, hi] on its own axis.
inline void addBlock(WorkPiece& p, const std::size_t lo[3], const std::size_t hi[3]) {
    for (int f = 0; f < 3; ++f) {
        const int oa = outerAxis(f), ia = innerAxis(f);
        for (std::size_t a = lo[oa]; a <= hi[oa]; ++a)
            for (std::size_t b = lo[ia]; b <= hi[ia]; ++b)
                addSegment(p, f, a, b, static_cast<float>(lo[f]) * p.m_delta[f],
                           static_cast<float>(hi[f]) * p.m_delta[f]);
    }
}

// A box stock of half sizes 10 (z from 0 to 20) at spacing 1, cut by box
// tools of the given half sizes placed at the given points.
struct Cut {
    float hx, hy, hz;
    Eigen::Vector3f at;
};
inline std::unique_ptr<WorkPiece> machinedStock(const std::vector<Cut>& cuts) {
    auto piece = simtest::boxStock(10, 10, 10, 1.0f);
    for (const Cut& c : cuts) {
        parametric::JBox shape(c.hx, c.hy, c.hz);
        std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&shape, 0.1f));
        tool->cut(*piece, simtest::translation(c.at[0], c.at[1], c.at[2]), matrix::Transform::Identity());
    }
    return piece;
}

// A slot 4 wide along y, 5 deep from the top.
inline std::unique_ptr<WorkPiece> slottedStock() { return machinedStock({{2, 15, 5, {0, 0, 15}}}); }
// The same slot through the whole height: two blocks.
inline std::unique_ptr<WorkPiece> twoBlocks() { return machinedStock({{2, 15, 15, {0, 0, -5}}}); }

// One segment on the lattice of the original piece: family, the ray's two
// lattice indices, its heights from the original grid origin, its normals
// and colours.
struct Record {
    int family;
    long a, b;
    float lo, hi;
    Eigen::Vector3f nlo, nhi;
    std::int64_t clo, chi;
    bool operator<(const Record& o) const {
        return std::tie(family, a, b, lo, hi) < std::tie(o.family, o.a, o.b, o.lo, o.hi);
    }
};

// The piece's lattice index offset from the reference lattice, per axis.
inline Eigen::Vector3i indexOffset(const WorkPiece& p, const Eigen::Vector3f& refOrigin) {
    Eigen::Vector3i o;
    for (int a = 0; a < 3; ++a) o[a] = static_cast<int>(std::lround((p.gridOrigin[a] - refOrigin[a]) / p.m_delta[a]));
    return o;
}

inline std::vector<Record> records(const WorkPiece& p, const Eigen::Vector3f& refOrigin) {
    const Eigen::Vector3i off = indexOffset(p, refOrigin);
    std::vector<Record> out;
    for (int f = 0; f < 3; ++f) {
        const int oa = outerAxis(f), ia = innerAxis(f);
        const float shift = static_cast<float>(off[f]) * p.m_delta[f];
        for (std::size_t a = 0; a < p.counts[oa]; ++a)
            for (std::size_t b = 0; b < p.counts[ia]; ++b)
                for (const DexelSegment& s : simtest::ray(p, f, a, b))
                    out.push_back({f, static_cast<long>(a) + off[oa], static_cast<long>(b) + off[ia],
                                   s.m_lower.height + shift, s.m_upper.height + shift, s.m_lower.normal,
                                   s.m_upper.normal, s.m_lower.color ? std::int64_t(*s.m_lower.color) : -1,
                                   s.m_upper.color ? std::int64_t(*s.m_upper.color) : -1});
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline bool near(float x, float y) {
    // Within a unit in the last place: heights pass through one shift and back.
    return std::fabs(x - y) <= (std::nextafter(std::max(std::fabs(x), 1.0f), INFINITY) -
                                       std::max(std::fabs(x), 1.0f));
}

// For each family and each original ray, the parts hold exactly the
// original's segments (heights within two ulps, same normals and colours),
// and no segment is in two parts.
inline ::testing::AssertionResult conserves(const std::vector<Record>& before,
                                            const std::vector<const WorkPiece*>& parts,
                                            const Eigen::Vector3f& refOrigin) {
    std::vector<Record> after;
    for (const WorkPiece* p : parts) {
        if (!p) continue;
        const std::vector<Record> r = records(*p, refOrigin);
        after.insert(after.end(), r.begin(), r.end());
    }
    std::sort(after.begin(), after.end());
    if (after.size() != before.size())
        return ::testing::AssertionFailure() << before.size() << " segments before, " << after.size() << " after";
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Record& x = before[i];
        const Record& y = after[i];
        if (x.family != y.family || x.a != y.a || x.b != y.b || !near(x.lo, y.lo) || !near(x.hi, y.hi) ||
            x.nlo != y.nlo || x.nhi != y.nhi || x.clo != y.clo || x.chi != y.chi)
            return ::testing::AssertionFailure()
                   << "family " << x.family << " ray (" << x.a << ", " << x.b << ") [" << x.lo << ", " << x.hi
                   << "] became family " << y.family << " ray (" << y.a << ", " << y.b << ") [" << y.lo << ", "
                   << y.hi << "]";
    }
    return ::testing::AssertionSuccess();
}

// Every segment of every ray lies within the piece's lattice on its axis.
inline ::testing::AssertionResult insideLattice(const WorkPiece& p) {
    for (int f = 0; f < 3; ++f) {
        const float top = static_cast<float>(p.counts[f] - 1) * p.m_delta[f];
        for (std::size_t a = 0; a < p.counts[outerAxis(f)]; ++a)
            for (std::size_t b = 0; b < p.counts[innerAxis(f)]; ++b)
                for (const DexelSegment& s : simtest::ray(p, f, a, b))
                    if (s.m_lower.height < -1e-4f || s.m_upper.height > top + 1e-4f)
                        return ::testing::AssertionFailure() << "family " << f << " ray (" << a << ", " << b
                                                             << ") holds [" << s.m_lower.height << ", "
                                                             << s.m_upper.height << "] beyond [0, " << top << "]";
    }
    return ::testing::AssertionSuccess();
}

// Segments ascend, are disjoint and none is reversed or empty.
inline ::testing::AssertionResult noEmptySegment(const WorkPiece& p) {
    ::testing::AssertionResult sound = simtest::piecesRaysAreSound(p);
    if (!sound) return sound;
    for (int f = 0; f < 3; ++f)
        for (std::size_t a = 0; a < p.counts[outerAxis(f)]; ++a)
            for (std::size_t b = 0; b < p.counts[innerAxis(f)]; ++b)
                for (const DexelSegment& s : simtest::ray(p, f, a, b))
                    if (!(s.m_lower.height < s.m_upper.height))
                        return ::testing::AssertionFailure() << "family " << f << " ray (" << a << ", " << b
                                                             << ") holds [" << s.m_lower.height << ", "
                                                             << s.m_upper.height << "]";
    return ::testing::AssertionSuccess();
}

// Every node's plane offset is -(p . normal), p its point from the piece's
// own grid origin.
inline ::testing::AssertionResult offsetsFromGridOrigin(const WorkPiece& p) {
    for (int f = 0; f < 3; ++f) {
        const int oa = outerAxis(f), ia = innerAxis(f);
        for (std::size_t a = 0; a < p.counts[oa]; ++a)
            for (std::size_t b = 0; b < p.counts[ia]; ++b)
                for (const DexelSegment& s : simtest::ray(p, f, a, b))
                    for (const DexelNode* n : {&s.m_lower, &s.m_upper}) {
                        Eigen::Vector3f pt;
                        pt[oa] = static_cast<float>(a) * p.m_delta[oa];
                        pt[ia] = static_cast<float>(b) * p.m_delta[ia];
                        pt[f] = n->height;
                        const float want = -pt.dot(n->normal);
                        if (std::fabs(n->d - want) > 1e-4f || std::fabs(n->normal.norm() - 1.0f) > 1e-5f)
                            return ::testing::AssertionFailure()
                                   << "family " << f << " ray (" << a << ", " << b << ") node at " << n->height
                                   << ": offset " << n->d << ", expected " << want << ", |normal| "
                                   << n->normal.norm();
                    }
    }
    return ::testing::AssertionSuccess();
}

// The piece's box (in its own frame) holds every segment of its rays.
inline ::testing::AssertionResult boxHoldsMaterial(const WorkPiece& p) {
    const Eigen::Vector3f lo = p.obb.orCenter - p.obb.semiExt, hi = p.obb.orCenter + p.obb.semiExt;
    if (!lo.allFinite() || !hi.allFinite() || p.obb.center != p.obb.orCenter)
        return ::testing::AssertionFailure() << "box centre " << p.obb.orCenter.transpose() << " half "
                                             << p.obb.semiExt.transpose();
    for (int f = 0; f < 3; ++f) {
        const int oa = outerAxis(f), ia = innerAxis(f);
        for (std::size_t a = 0; a < p.counts[oa]; ++a)
            for (std::size_t b = 0; b < p.counts[ia]; ++b)
                for (const DexelSegment& s : simtest::ray(p, f, a, b))
                    for (float h : {s.m_lower.height, s.m_upper.height}) {
                        Eigen::Vector3f pt = p.gridOrigin;
                        pt[oa] += static_cast<float>(a) * p.m_delta[oa];
                        pt[ia] += static_cast<float>(b) * p.m_delta[ia];
                        pt[f] += h;
                        if (((pt - lo).array() < -1e-4f).any() || ((hi - pt).array() < -1e-4f).any())
                            return ::testing::AssertionFailure()
                                   << "family " << f << " ray (" << a << ", " << b << ") point " << pt.transpose()
                                   << " outside the box [" << lo.transpose() << "] - [" << hi.transpose() << "]";
                    }
    }
    return ::testing::AssertionSuccess();
}

// Whether a point on the family's ray (a, b) of the reference lattice, at
// height h from the reference grid origin, is material of the piece.
inline bool materialAt(const WorkPiece& p, const Eigen::Vector3f& refOrigin, int f, long a, long b, float h) {
    const Eigen::Vector3i off = indexOffset(p, refOrigin);
    const long pa = a - off[outerAxis(f)], pb = b - off[innerAxis(f)];
    if (pa < 0 || pb < 0 || pa >= long(p.counts[outerAxis(f)]) || pb >= long(p.counts[innerAxis(f)])) return false;
    const float local = h - static_cast<float>(off[f]) * p.m_delta[f];
    for (const DexelSegment& s : simtest::ray(p, f, std::size_t(pa), std::size_t(pb)))
        if (s.m_lower.height < local && local < s.m_upper.height) return true;
    return false;
}

// A sample point on a lattice line of a piece: family, ray and height.
struct Sample {
    int family;
    long a, b;
    float h;
};

inline std::vector<Sample> samples(const WorkPiece& p, std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Sample> out;
    for (std::size_t i = 0; i < count; ++i) {
        const int f = static_cast<int>(rng() % 3);
        const long a = static_cast<long>(rng() % p.counts[outerAxis(f)]);
        const long b = static_cast<long>(rng() % p.counts[innerAxis(f)]);
        std::uniform_real_distribution<float> height(0.0f, static_cast<float>(p.counts[f] - 1) * p.m_delta[f]);
        out.push_back({f, a, b, height(rng)});
    }
    return out;
}

}  // namespace splittest
