#pragma once
// A ray cutter: intersects one ray with a tool's volume and subtracts the
// intervals inside it from the ray. Each tool owns its cutters.

#include <cstddef>

#include <Eigen/Core>

#include "simulation/DexelData.h"

namespace modifier {

// What cutting a row of rays did: whether any ray changed, and whether the
// row's last ray did.
struct RowCut {
    bool any = false;
    bool last = false;
};

// One cell's stretch of a row of rays: where its first ray starts, the
// cursor's origin for that ray, its `count` rays, and what cutting them did.
struct RowPiece {
    Eigen::Vector3f start;
    Eigen::Vector3f origin;
    DexelData* rays;
    std::size_t count;
    RowCut result;
};

// Walks a row of rays for Cutter::cutRow: `along` places the first ray (its
// start, or the one coordinate in which the rays of a row differ) and grows
// by `step` for each next one; `origin` is the cursor's origin for the first
// ray and grows by `originStep`. cutRay(along) cuts the non-empty ray the
// cursor holds and tells whether it changed. The cursor's origin is left at
// the one after the row's last ray.
template <typename Along, typename CutRay>
RowCut walkRow(Dexel& dexel, Eigen::Vector3f origin, const Eigen::Vector3f& originStep, DexelData* rays,
               std::size_t count, Along along, const Along& step, CutRay cutRay) {
    // The origin advances in a local: the cursor is written only for the
    // rays that are cut, so the walk does not wait on its own stores. The
    // steps are copied too: the cursor's stores could otherwise be taken as
    // changing them.
    const Along alongStep = step;
    const Eigen::Vector3f cursorStep = originStep;
    bool any = false, last = false;
    for (std::size_t n = 0; n < count; ++n) {
        bool changed = false;
        if (!rays[n].isEmpty()) {
            dexel.data = rays + n;
            dexel.origin = origin;
            changed = cutRay(along);
        }
        any |= changed;
        last = changed;
        along += alongStep;
        origin += cursorStep;
    }
    dexel.origin = origin;
    RowCut result;
    result.any = any;
    result.last = last;
    return result;
}

// As above, from the cursor's origin on entry. A caller that has the first
// ray's origin at hand passes it instead: reading back an origin just
// written element by element into the cursor stalls the walk's start.
template <typename Along, typename CutRay>
RowCut walkRow(Dexel& dexel, const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count, Along along,
               const Along& step, CutRay cutRay) {
    return walkRow(dexel, Eigen::Vector3f(dexel.origin), originStep, rays, count, along, step, cutRay);
}

// The lines through a point o running along (ux, uy, 0) in a cutter's frame
// that pass no nearer to its z axis than sqrt(r2): c = ux o.y - o.x uy is
// their signed distance from the axis, and r2 - c^2 is not above zero (or
// not a number). A `closed` reach keeps the lines right at sqrt(r2), and
// those whose distance is not a number: they miss only when r2 - c^2 is
// below zero. The rays across the axis along such a line, or the rays along
// the axis started on it, then stay out of a radius of sqrt(r2).
struct AxisReach {
    float ux = 1.0f, uy = 0.0f, r2 = 0.0f;
    bool closed = false;

    float chordSquare(const Eigen::Vector3f& o) const {
        const float c = ux * o[1] - o[0] * uy;
        return r2 - c * c;
    }
    bool misses(const Eigen::Vector3f& o) const {
        const float d = chordSquare(o);
        return closed ? d < 0.0f : !(d > 0.0f);
    }
};

class Cutter {
public:
    virtual ~Cutter() = default;

    // The ray origin + t * direction lies in the cutter's frame; t is the
    // height on the ray. For each interval inside the volume, in ascending
    // order, passes an entry node (normal along the ray, into the tool) and
    // an exit node (normal back against the ray) to dexel.data->update.
    // True when any update changed the ray.
    virtual bool cut(Dexel& dexel, const Eigen::Vector3f& origin) const = 0;

    // Called once per ray family before its walk, with the family's unit
    // axis in the cutter's frame.
    virtual void setDirection(const Eigen::Vector3f& direction) = 0;

    // Whether cut() changes nothing on every ray of a row whose starts are
    // `start`, then each the previous one plus `step` (single precision).
    // True only when a test on the row as a whole rules every ray out; the
    // walk then passes the row over. The default never does.
    virtual bool missesRow(const Eigen::Vector3f& /*start*/, const Eigen::Vector3f& /*step*/) const {
        return false;
    }

    // A test by which a walk may pass over, without handing it to the cutter,
    // a row of pieces stepping by `step` (see cutPieces) when every piece's
    // start misses it: the cutter then changes none of their rays. Asked
    // once per ray family, after setDirection; null (the default) when there
    // is none.
    virtual const AxisReach* rowReach(const Eigen::Vector3f& /*step*/) const { return nullptr; }

    // Cuts the `count` rays of a row, rays[0] first: the first starts at
    // `start`, each next one at the previous start plus `step`, and the
    // cursor's origin advances by `originStep` from its value on entry.
    // Empty rays are passed over. The default rules the row out with
    // missesRow or cuts it ray by ray; a cutter may instead work out once
    // what the rays of a row share, with the same results.
    virtual RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                          const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const {
        if (missesRow(start, step)) return RowCut{};
        return walkRow(dexel, originStep, rays, count, start, step,
                       [&](const Eigen::Vector3f& p) { return cut(dexel, p); });
    }

    // Cuts the `count` pieces of one row in turn, each as cutRow does with the
    // cursor's origin set to the piece's origin first, and keeps each
    // piece's result. All pieces share `step` and `originStep`.
    virtual void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep,
                           RowPiece* pieces, std::size_t count) const {
        for (std::size_t p = 0; p < count; ++p) {
            dexel.origin = pieces[p].origin;
            pieces[p].result = cutRow(dexel, pieces[p].start, step, originStep, pieces[p].rays, pieces[p].count);
        }
    }

protected:
    Cutter() = default;
    Cutter(const Cutter&) = default;
    Cutter& operator=(const Cutter&) = default;
};

}  // namespace modifier
