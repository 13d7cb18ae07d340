/*
 * Does the arithmetic that the connected-part splitters share. Spans of lattice indices are
 * gathered first; from them come the window of the new piece, its box and the refitted box of the
 * original. Once the segments have been moved, settlePartSplit closes the split by flagging cells,
 * refitting the original and moving the new grid origin. Spans always count in the original's
 * lattice, while nodes in the new piece are measured from its own origin, which is why the rebase
 * functions exist.
 */
#include "splitting/SplitSupport.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "geometry/DiagnosticLog.h"

namespace modifier {

namespace {

bool finite(const Eigen::Vector3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A lattice index for a value already known to lie in [0, n - 1].
std::size_t clampedIndex(float v, std::size_t n) {
    // The negated test sends NaN to 0 before the cast below, which is undefined for NaN and for
    // values out of range.
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<std::size_t>(v);
}

}  // namespace

std::optional<Eigen::Vector3f> innerPointInPiece(const WorkPiece& piece, const Eigen::Vector3f& point) {
    if (!finite(point)) {
        geom::diagnosticLog() << "Inner point (" << point[0] << ", " << point[1] << ", " << point[2] << ") is not finite"
                  << std::endl;
        return std::nullopt;
    }
    const Eigen::Matrix3f rt = piece.pose.linear().transpose();
    // The transpose stands in for the inverse, which holds only while the pose's linear part is a
    // pure rotation.
    const Eigen::Vector3f local = rt * point + -(rt * piece.pose.translation());
    // Finite input can still overflow in the products above, so the result is tested again.
    if (!finite(local)) {
        geom::diagnosticLog() << "Inner point is not finite in the piece's frame" << std::endl;
        return std::nullopt;
    }
    return local;
}

void IndexSpan::widen(std::size_t i) {
    if (empty) {
        least = greatest = i;
        empty = false;
        return;
    }
    least = std::min(least, i);
    greatest = std::max(greatest, i);
}

void IndexSpan::widen(const IndexSpan& other) {
    // An empty span still holds the indices 0 and 0; without this return they would drag least
    // down to 0.
    if (other.empty) return;
    widen(other.least);
    widen(other.greatest);
}

IndexSpan IndexSpan::grown(std::size_t n) const {
    if (empty) return *this;
    IndexSpan g = *this;
    if (g.least > 0) --g.least;
    if (g.greatest + 1 < n) ++g.greatest;
    return g;
}

bool latticeCellOf(const Eigen::Vector3f& point, const Eigen::Vector3f& origin, const Eigen::Vector3f& delta,
                   const std::size_t n[3], std::size_t base[3]) {
    for (int a = 0; a < 3; ++a) {
        const float v = (point[a] - origin[a]) / delta[a];
        // Written so that NaN fails too. A point exactly on the last lattice point is accepted
        // with base n - 1, so callers must check the cell's upper corners against n.
        if (!(v >= 0.0f && v <= static_cast<float>(n[a] - 1))) return false;
        base[a] = static_cast<std::size_t>(std::floor(v));
    }
    return true;
}

IndexSpan heightSpan(float low, float high, float delta, std::size_t n) {
    IndexSpan s;
    // With delta 0.5, the range 2.3 to 4.1 gives floor(4.6) = 4 and ceil(8.2) = 9.
    s.widen(clampedIndex(std::floor(low / delta), n));
    s.widen(clampedIndex(std::ceil(high / delta), n));
    return s;
}

Window windowAround(const IndexSpan& span, std::size_t n) {
    const std::size_t s = span.greatest - span.least;
    Window w;
    // A span 10..20 has s = 10, so count is 2 * 8 + 1 = 17 and margin is (16 - 10) / 2 = 3; in a
    // lattice of 100 points the window is 7..23.
    w.count = static_cast<std::size_t>(std::ceil(static_cast<float>(s) * 0.125f)) * 8 + 1;
    w.count = std::min(w.count, n);
    // The inner min keeps the unsigned subtraction from wrapping when the lattice has cut count
    // below the span.
    const std::size_t margin = (w.count - 1 - std::min(s, w.count - 1)) / 2;
    // Near either end of the lattice the window slides inward instead of shrinking: it starts at
    // 0, or ends on the last point.
    w.start = span.least < margin ? 0 : std::min(span.least - margin, n - w.count);
    return w;
}

void setDirty(TriangleBuffer* cells, const std::size_t first[3], const std::size_t last[3],
              const std::size_t cellCounts[3]) {
    std::size_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = first[a] / 8;
        // Indices 9..17 give lo = 1 and hi = 3, so cells 1 and 2 are flagged.
        hi[a] = std::min((last[a] + 7) / 8, cellCounts[a]);
    }
    for (std::size_t i = lo[0]; i < hi[0]; ++i)
        for (std::size_t j = lo[1]; j < hi[1]; ++j)
            for (std::size_t k = lo[2]; k < hi[2]; ++k) cells[(i * cellCounts[1] + j) * cellCounts[2] + k].dirty = true;
}

void fitBoxAxis(matrix::JOBB& box, int axis, const IndexSpan& span, float delta, float origin) {
    if (span.empty) return;
    // Span 4..10 with delta 0.5 and origin 1 gives half 1.5 and centre 4.5, a box from 3 to 6.
    const float half = static_cast<float>(span.greatest - span.least) * delta * 0.5f;
    const float centre = static_cast<float>(span.least) * delta + (half + origin);
    box.semiExt[axis] = half;
    box.orCenter[axis] = centre;
    box.center[axis] = centre;
}

void shrinkBoxAxis(matrix::JOBB& box, int axis, const IndexSpan& remaining, std::size_t n, float delta,
                   float origin) {
    if (!remaining.empty && remaining.greatest - remaining.least + 1 == n) {
        box.center[axis] = box.orCenter[axis];
        return;
    }
    fitBoxAxis(box, axis, remaining, delta, origin);
}

std::unique_ptr<WorkPiece> newSplitPiece(const matrix::JOBB& box, const std::size_t counts[3],
                                         const WorkPiece& original) {
    // X rays are addressed by (y, z), Y rays by (x, z) and Z rays by (x, y), hence the products of
    // the other two counts.
    std::unique_ptr<DexelData[]> x(new DexelData[counts[1] * counts[2]]);
    std::unique_ptr<DexelData[]> y(new DexelData[counts[0] * counts[2]]);
    std::unique_ptr<DexelData[]> z(new DexelData[counts[0] * counts[1]]);
    return std::make_unique<WorkPiece>(box, std::move(x), std::move(y), std::move(z), counts[0], counts[1], counts[2],
                                       original.m_delta, original.gridOrigin);
}

matrix::JOBB partBox(const IndexSpan connected[3], const WorkPiece& original) {
    matrix::JOBB box;
    for (int a = 0; a < 3; ++a) fitBoxAxis(box, a, connected[a], original.m_delta[a], original.gridOrigin[a]);
    box.center = box.orCenter;
    return box;
}

void settlePartSplit(WorkPiece& original, WorkPiece& made, const IndexSpan connected[3],
                     const IndexSpan remaining[3], const Window window[3]) {
    std::size_t first[3], last[3];
    for (int a = 0; a < 3; ++a) {
        first[a] = connected[a].least;
        last[a] = connected[a].greatest;
    }
    setDirty(original.cellBuffers.get(), first, last, original.cellCounts);
    Eigen::Vector3f offset;
    for (int a = 0; a < 3; ++a) {
        shrinkBoxAxis(original.obb, a, remaining[a], original.counts[a], original.m_delta[a],
                      original.gridOrigin[a]);
        offset[a] = static_cast<float>(window[a].start) * original.m_delta[a];
    }
    // newSplitPiece gave the new piece the original's origin, so the offset is added exactly once,
    // and only after the rays are filled, since the rebase rewrites the nodes found in them.
    made.gridOrigin += offset;
    rebaseAcross(made, offset);
}

Eigen::Vector3f axisVector(int axis) { return Eigen::Vector3f::Unit(axis); }

void moveMarked(DexelData& from, DexelData& to, float shift, const Eigen::Vector3f& axis) {
    from.moveIf([](const DexelSegment& s) { return s.mark; }, to);
    to.shift(shift, axis);
}

void rebaseAcross(DexelData* rays, std::size_t count, int rayAxis, const Eigen::Vector3f& offset) {
    Eigen::Vector3f across = offset;
    // The component along the ray was already handled when the segments were moved; keeping it
    // would count it twice.
    across[rayAxis] = 0.0f;
    if (across.isZero()) return;
    for (std::size_t r = 0; r < count; ++r) {
        for (DexelSegment& s : rays[r]) {
            // For a plane normal.x + d = 0, putting x = x' + offset adds normal.offset to d.
            s.m_lower.d += across.dot(s.m_lower.normal);
            s.m_upper.d += across.dot(s.m_upper.normal);
        }
    }
}

void rebaseAcross(WorkPiece& piece, const Eigen::Vector3f& offset) {
    rebaseAcross(piece.dexelsX.get(), piece.ny * piece.nz, 0, offset);
    rebaseAcross(piece.dexelsY.get(), piece.nx * piece.nz, 1, offset);
    rebaseAcross(piece.dexelsZ.get(), piece.nx * piece.ny, 2, offset);
}

}  // namespace modifier
