#pragma once
// The node pair a cutter hands to the subtraction, shared by the tool cutters.

#include <cmath>
#include <cstddef>
#include <limits>

#include <Eigen/Core>

#include "geometry/Numeric.h"
#include "simulation/DexelData.h"
#include "simulation/tools/Cutter.h"

namespace modifier {

// One end of a tool interval on a ray: its height and the normal (cutter
// frame) pointing from the material left on that side into the tool.
struct Bound {
    float t;
    Eigen::Vector3f n;
};

// Node normals on a base plane below the tool and a top plane above it.
inline const Eigen::Vector3f kBaseNodeNormal(0.0f, 0.0f, 1.0f);
inline const Eigen::Vector3f kTopNodeNormal(0.0f, 0.0f, -1.0f);
// Stands for an unbounded end.
constexpr float kFarHeight = std::numeric_limits<float>::max();

// The part of the ray o + t u between z = bottom and z = top, as the bounds
// at which the ray enters and leaves it (unbounded for a ray with uz = 0 that
// lies in it). False when the ray misses it.
inline bool zSlab(const Eigen::Vector3f& o, const Eigen::Vector3f& u, float bottom, float top, Bound& in,
                  Bound& out) {
    if (u[2] == 0.0f) {
        in = {-kFarHeight, kBaseNodeNormal};
        out = {kFarHeight, kTopNodeNormal};
        return o[2] >= bottom && o[2] <= top;
    }
    const Bound base{(bottom - o[2]) / u[2], kBaseNodeNormal}, upper{(top - o[2]) / u[2], kTopNodeNormal};
    const bool upward = u[2] > 0.0f;
    in = upward ? base : upper;
    out = upward ? upper : base;
    return true;
}

// The later of two entry bounds; `a` wins a tie.
inline const Bound& laterEntry(const Bound& a, const Bound& b) { return b.t > a.t ? b : a; }
// The earlier of two exit bounds; `a` wins a tie.
inline const Bound& earlierExit(const Bound& a, const Bound& b) { return b.t < a.t ? b : a; }

// Narrows the interval [in, out] by one plane of a convex tool that the ray
// crosses where f + g t = 0: f is the ray start's signed distance outside the
// plane and g (nonzero) its rate along the ray, so the ray enters the tool
// there when g < 0 and leaves it when g > 0. nodeNormal is the plane's inward
// normal. A bound moves only to a strictly narrower height, or also to an
// equal one when takeTies. False when the interval becomes empty.
inline bool clipPlane(float f, float g, const Eigen::Vector3f& nodeNormal, Bound& in, Bound& out,
                      bool takeTies = false) {
    const float t = -f / g;
    if (g < 0.0f) {
        if (t > in.t || (takeTies && t == in.t)) in = {t, nodeNormal};
    } else if (t < out.t || (takeTies && t == out.t)) {
        out = {t, nodeNormal};
    }
    return in.t <= out.t;
}

// A zero with its sign bit set: adding a zero step turns it positive. Told
// by its bits, the sign bit alone.
inline bool negativeZero(float v) { return geom::sameBits(v, -0.0f); }

// Whether every ray of a row (see Cutter::cutRow) starts at the first one's
// x and y bit for bit: the step has no x or y part, and neither is a
// negative zero.
inline bool rowKeepsXY(const Eigen::Vector3f& start, const Eigen::Vector3f& step) {
    return step[0] == 0.0f && step[1] == 0.0f && !negativeZero(start[0]) && !negativeZero(start[1]);
}

// Cuts the pieces of a row for Cutter::cutPieces, each by cutPiece(piece)
// with the cursor's origin set to the piece's first: the cutter's own row
// walk, called directly rather than through the vtable, with whatever the
// pieces of the row share kept between them.
template <typename CutPiece>
void cutEachPiece(Dexel& dexel, RowPiece* pieces, std::size_t count, CutPiece cutPiece) {
    for (std::size_t p = 0; p < count; ++p) {
        RowPiece& piece = pieces[p];
        dexel.origin = piece.origin;
        piece.result = cutPiece(piece);
    }
}

// Walks one piece's rays as walkRow does, for a cutter that writes the
// cursor itself, and only for the rays it updates: `along` places the
// piece's first ray (its start, or the one coordinate in which the rays of a
// row differ) and grows by `step`; cutRay(ray, along, origin) cuts the
// non-empty ray whose cursor origin is `origin`, and tells whether it
// changed. The steps come by value: the walk's stores cannot then be taken
// as changing them. The cursor's origin is left at the one after the piece's
// last ray. Always inline: a call per piece costs as much as its rays.
template <typename Along, typename CutRay>
[[gnu::always_inline]] inline RowCut walkPieceLazily(Dexel& dexel, const RowPiece& piece, Along along,
                                                     const Along step, const Eigen::Vector3f originStep,
                                                     CutRay cutRay) {
    Eigen::Vector3f origin = piece.origin;
    DexelData* const end = piece.rays + piece.count;
    bool any = false, last = false;
    for (DexelData* ray = piece.rays; ray != end; ++ray) {
        bool changed = false;
        if (!ray->isEmpty()) changed = cutRay(*ray, along, origin);
        any |= changed;
        last = changed;
        along += step;
        origin += originStep;
    }
    dexel.origin = origin;
    return RowCut{any, last};
}

// As above, the rays placed by their starts from the piece's own.
template <typename CutRay>
[[gnu::always_inline]] inline RowCut walkPieceLazily(Dexel& dexel, const RowPiece& piece, const Eigen::Vector3f step,
                                                     const Eigen::Vector3f originStep, CutRay cutRay) {
    return walkPieceLazily(dexel, piece, Eigen::Vector3f(piece.start), step, originStep, cutRay);
}

// Cuts the pieces of a row along a tool's axis for Cutter::cutPieces: a piece
// whose start keeps its x and y along the row is cut by cutPiece(piece) with
// what place(start) worked out for the last start at those x and y bits; any
// other piece is cut ray by ray. cutPiece takes the piece's origin from the
// piece: the cursor's origin is set only for the rays it cuts.
template <typename Place, typename CutPiece>
void cutPiecesAlongAxis(const Cutter& cutter, Dexel& dexel, const Eigen::Vector3f& step,
                        const Eigen::Vector3f& originStep, RowPiece* pieces, std::size_t count, Place place,
                        CutPiece cutPiece) {
    bool placed = false;
    float x = 0.0f, y = 0.0f;
    for (std::size_t p = 0; p < count; ++p) {
        RowPiece& piece = pieces[p];
        // A start with the bits of the last placed one keeps its x and y
        // along the row as that one did (the pieces share the step).
        if (!placed || !geom::sameBits(piece.start[0], x) || !geom::sameBits(piece.start[1], y)) {
            if (!rowKeepsXY(piece.start, step)) {
                dexel.origin = piece.origin;
                piece.result = cutter.Cutter::cutRow(dexel, piece.start, step, originStep, piece.rays, piece.count);
                continue;
            }
            place(piece.start);
            x = piece.start[0];
            y = piece.start[1];
            placed = true;
        }
        piece.result = cutPiece(piece);
    }
}

// The node pair of the tool interval [entry.t, exit.t], checked and built
// once: unusable when an end is unbounded or a height or normal is not
// finite, so that no degenerate intersection reaches the model. A row whose
// rays share the interval builds it once for all of them.
struct IntervalNodes {
    bool usable = false;
    DexelNode in, out;

    IntervalNodes() = default;
    IntervalNodes(const Bound& entry, const Bound& exit) {
        usable = std::isfinite(entry.t) && std::isfinite(exit.t) && entry.n.allFinite() && exit.n.allFinite() &&
                 entry.t != -kFarHeight && exit.t != kFarHeight;
        in.height = entry.t;
        in.normal = entry.n;
        out.height = exit.t;
        out.normal = exit.n;
    }

    // Subtracts the interval from the cursor's ray; nothing, and false, when
    // it is not usable.
    bool remove(Dexel& dexel) const { return usable && dexel.data->update(in, out, dexel); }
};

// The node pair of a tool interval with its normals turned into the piece
// frame by the cursor's rotation, for the rays of a row that share it: each
// ray's subtraction then only places the ends on its own ray.
struct RowEnds {
    bool usable = false;
    DexelData::PieceEnds ends;

    RowEnds() = default;
    RowEnds(const IntervalNodes& nodes, const Dexel& dexel)
        : usable(nodes.usable), ends(nodes.in, nodes.out, dexel) {}

    // As IntervalNodes::remove for the nodes these were made of, the cursor
    // keeping its rotation.
    bool remove(Dexel& dexel) const { return usable && dexel.data->update(ends, dexel); }
};

// Subtracts the tool interval [entry.t, exit.t] from the cursor's ray (see
// IntervalNodes).
inline bool removeInterval(Dexel& dexel, const Bound& entry, const Bound& exit) {
    return IntervalNodes(entry, exit).remove(dexel);
}

}  // namespace modifier
