#include "simulation/tools/CylinderCutters.h"

#include <cmath>
#include <utility>

#include "geometry/Numeric.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/CutterNodes.h"

namespace modifier {

namespace {

// The wall node at height t of the ray o + t u: the wall's inward normal.
Bound wallBound(float t, const Eigen::Vector3f& o, float ux, float uy, float r) {
    return {t, Eigen::Vector3f(-(ux * t + o[0]) / r, -(uy * t + o[1]) / r, 0.0f)};
}

}  // namespace

bool CylinderPerpCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    if (o[2] < bottom || o[2] > height) return false;
    const float D = chordSquare(o);
    if (!(D > 0.0f)) return false;
    const float b = -(o[0] * ux + o[1] * uy);
    const float s = std::sqrt(D);
    // Most rays lose nothing: settle those before working out the normals.
    if (!dexel.data->wouldChange(b - s, b + s)) return false;
    return removeInterval(dexel, wallBound(b - s, o, ux, uy, r), wallBound(b + s, o, ux, uy, r));
}

bool CylinderPerpCutter::missesRow(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const {
    // Adding a zero step leaves x and y as they are (up to the sign of a
    // zero, which c * c does not see): every ray of the row has the first
    // one's D.
    if (step[0] != 0.0f || step[1] != 0.0f) return false;
    return !(chordSquare(start) > 0.0f);
}

const AxisReach* CylinderPerpCutter::rowReach(const Eigen::Vector3f& step) const {
    if (step[0] != 0.0f || step[1] != 0.0f) return nullptr;
    reach = AxisReach{ux, uy, r2};
    return &reach;
}

// Inline: every row along the axis places its chord here.
inline void CylinderPerpCutter::RowChord::moveTo(const CylinderPerpCutter& cutter, const Eigen::Vector3f& start) {
    const float D = cutter.chordSquare(start);
    hit = D > 0.0f;
    nodes = false;
    if (!hit) return;
    const float b = -(start[0] * cutter.ux + start[1] * cutter.uy);
    const float s = std::sqrt(D);
    t1 = b - s;
    t2 = b + s;
}

// Inline: the pieces of every row along the axis come through here.
inline RowCut CylinderPerpCutter::cutAlongAxis(Dexel& dexel, const RowPiece& piece, float stepZ,
                                               const Eigen::Vector3f& originStep, RowChord& chord) const {
    if (!chord.hit) return RowCut{};
    const float t1 = chord.t1, t2 = chord.t2;
    const float low = bottom, high = height;
    const Eigen::Vector3f& start = piece.start;
    return walkPieceLazily(dexel, piece, start[2], stepZ, originStep,
                           [&](DexelData& ray, float z, const Eigen::Vector3f& origin) {
        if (z < low || z > high) return false;
        // The wall nodes, worked out for the first ray that loses material;
        // from then on the update itself settles the rays that do not.
        if (!chord.nodes) {
            if (!ray.wouldChange(t1, t2)) return false;
            chord.wall = RowEnds(IntervalNodes(wallBound(t1, start, ux, uy, r), wallBound(t2, start, ux, uy, r)), dexel);
            chord.nodes = true;
        }
        dexel.data = &ray;
        dexel.origin = origin;
        return chord.wall.remove(dexel);
    });
}

RowCut CylinderPerpCutter::cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const {
    if (!rowKeepsXY(start, step)) return Cutter::cutRow(dexel, start, step, originStep, rays, count);
    RowChord chord;
    chord.moveTo(*this, start);
    const RowPiece piece{start, dexel.origin, rays, count, RowCut{}};
    return cutAlongAxis(dexel, piece, step[2], originStep, chord);
}

void CylinderPerpCutter::cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep,
                                   RowPiece* pieces, std::size_t count) const {
    // Locals: the cursor's stores cannot then be taken as changing them.
    const Eigen::Vector3f rowStep = step, cursorStep = originStep;
    const float stepZ = step[2];
    RowChord chord;
    cutPiecesAlongAxis(
        *this, dexel, rowStep, cursorStep, pieces, count,
        [&](const Eigen::Vector3f& start) { chord.moveTo(*this, start); },
        [&](RowPiece& piece) { return cutAlongAxis(dexel, piece, stepZ, cursorStep, chord); });
}

// Inline: the row walk asks it for every row along y.
inline bool CylinderParallelCutter::rowOutside(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const {
    // With x fixed, x^2 + y^2 rounds to no less than x^2 for any y that is
    // not NaN; finite start and step keep y from becoming NaN.
    if (step[0] != 0.0f || !std::isfinite(start[1]) || !std::isfinite(step[1])) return false;
    return start[0] * start[0] > r2;
}

bool CylinderParallelCutter::missesRow(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const {
    return rowOutside(start, step);
}

const AxisReach* CylinderParallelCutter::rowReach(const Eigen::Vector3f& step) const {
    // rowOutside's conditions on the step. Then c = 0 y - x 1 is -x for a
    // finite y, and not a number (kept by a closed reach) for any other, so
    // that a start misses exactly where rowOutside holds: r2 - x^2 < 0 is
    // x^2 > r2.
    if (step[0] != 0.0f || !std::isfinite(step[1])) return nullptr;
    reach = AxisReach{0.0f, 1.0f, r2, true};
    return &reach;
}

inline void CylinderParallelCutter::heightsAt(float oz, float& lowT, float& highT) const {
    lowT = upward ? bottom - oz : oz - height;
    highT = upward ? height - oz : oz - bottom;
}

IntervalNodes CylinderParallelCutter::nodesAt(float oz) const {
    float lowT, highT;
    heightsAt(oz, lowT, highT);
    if (upward) return IntervalNodes({lowT, kBaseNodeNormal}, {highT, kTopNodeNormal});
    return IntervalNodes({lowT, kTopNodeNormal}, {highT, kBaseNodeNormal});
}

void CylinderParallelCutter::RowNodes::build(const CylinderParallelCutter& cutter, float oz, const Dexel& dexel) {
    ends = RowEnds(cutter.nodesAt(oz), dexel);
    z = oz;
    built = true;
}

// Inline: every piece of a row along y comes through here.
[[gnu::always_inline]] inline RowCut CylinderParallelCutter::cutAlongY(Dexel& dexel, const RowPiece& piece,
                                                                       const Eigen::Vector3f& step,
                                                                       const Eigen::Vector3f& originStep,
                                                                       RowNodes& row) const {
    const Eigen::Vector3f& start = piece.start;
    // x and z keep their bits along the row (a negative z aside, whose sign
    // the first step would change); y decides whether a ray is inside.
    if (step[0] != 0.0f || step[2] != 0.0f || negativeZero(start[2])) {
        dexel.origin = piece.origin;
        return Cutter::cutRow(dexel, start, step, originStep, piece.rays, piece.count);
    }
    const float oz = start[2];
    const float x2 = start[0] * start[0];
    float lowT, highT;
    heightsAt(oz, lowT, highT);
    // Most rays inside keep what earlier steps left: until the ends are
    // built those are settled before building them, then by the update.
    return walkPieceLazily(dexel, piece, start[1], step[1], originStep,
                           [&](DexelData& ray, float y, const Eigen::Vector3f& origin) {
        if (x2 + y * y > r2) return false;
        if (!row.holds(oz)) {
            if (!ray.wouldChange(lowT, highT)) return false;
            row.build(*this, oz, dexel);
        }
        dexel.data = &ray;
        dexel.origin = origin;
        return row.ends.remove(dexel);
    });
}

RowCut CylinderParallelCutter::cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                                      const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const {
    if (rowOutside(start, step)) return RowCut{};
    const RowPiece piece{start, dexel.origin, rays, count, RowCut{}};
    RowNodes row;
    return cutAlongY(dexel, piece, step, originStep, row);
}

void CylinderParallelCutter::cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep,
                                       RowPiece* pieces, std::size_t count) const {
    // Locals: the cursor's stores cannot then be taken as changing them,
    // and the tests on the steps alone are made once for all pieces.
    const Eigen::Vector3f rowStep = step, cursorStep = originStep;
    RowNodes row;
    cutEachPiece(dexel, pieces, count, [&](RowPiece& piece) {
        // A piece outside the radius by its x alone misses whichever way
        // cutAlongY would walk it.
        if (rowOutside(piece.start, rowStep)) return RowCut{};
        return cutAlongY(dexel, piece, rowStep, cursorStep, row);
    });
}

bool CylinderParallelCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    if (o[0] * o[0] + o[1] * o[1] > r2) return false;
    return nodesAt(o[2]).remove(dexel);
}

bool CylinderSkewCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    if (a == 0.0f) return false;
    // The wall x^2 + y^2 = r^2 on the ray, in double: a t^2 + 2 beta t + c = 0.
    const double beta = double(u[0]) * o[0] + double(u[1]) * o[1];
    const double c = double(o[0]) * o[0] + double(o[1]) * o[1] - double(r2);
    const double D = beta * beta - c * a;
    if (D < 0.0) return false;
    // The root without cancellation first, the other from the product c / a.
    const double q = -(beta + std::copysign(std::sqrt(D), beta));
    double t1 = q / a, t2 = q != 0.0 ? c / q : t1;
    if (t2 < t1) std::swap(t1, t2);

    Bound slabIn, slabOut;
    if (!zSlab(o, u, bottom, height, slabIn, slabOut)) return false;
    const Bound wallIn = wallBound(float(t1), o, u[0], u[1], r);
    const Bound wallOut = wallBound(float(t2), o, u[0], u[1], r);
    const Bound entry = laterEntry(wallIn, slabIn);
    const Bound exit = earlierExit(wallOut, slabOut);
    if (entry.t > exit.t) return false;
    return removeInterval(dexel, entry, exit);
}

void CylinderCutterSet::fill(Cutter* out[3], const Eigen::Vector3f& axis, float bottom, float top) {
    for (float* z : {&perpendicular.bottom, &parallel.bottom, &skew.bottom}) *z = bottom;
    for (float* z : {&perpendicular.height, &parallel.height, &skew.height}) *z = top;
    choice.choose(out, axis, &parallel, &perpendicular, &skew);
}

}  // namespace modifier
