/*
 * Finds where a ray enters and leaves the part of an extruded profile between an arc and its
 * chord, and adds both ends to a SolutionList. The build functions fix the circle, chord line and
 * sign; test settles rays along the extrusion itself and hands the others to cylinderTest. Both
 * read ux, uy and q, which must already describe the ray's direction.
 */
#include "simulation/tools/ExtrusionHear.h"

#include <cmath>
#include <utility>

#include "geometry/J2DArc.h"
#include "simulation/tools/SolutionList.h"

namespace modifier {

std::unique_ptr<ExtrusionHear> ExtrusionHear::build(float rho, const parametric::J2DPoint& p0,
                                                    const parametric::J2DPoint& p1,
                                                    const parametric::J2DPoint& centre) {
    auto ear = std::make_unique<ExtrusionHear>();
    ear->cx = centre.x;
    ear->cy = centre.y;
    // The sign of rho picks the chord's direction as well as sigma; a rho of zero takes the
    // negative branch in both.
    ear->chord = rho > 0.0f ? edgeLine(p1, p0) : edgeLine(p0, p1);
    ear->rho2 = rho * rho;
    ear->sigma = rho > 0.0f ? 1.0f : -1.0f;
    return ear;
}

std::unique_ptr<ExtrusionHear> ExtrusionHear::build(const parametric::J2DArc* arc) {
    return build(arc->ray, arc->p0, arc->p1, arc->center);
}

Eigen::Vector3f ExtrusionHear::arcNormal(float ox, float oy, float t) const {
    // Not normalised: on the arc its length is |rho|.
    return Eigen::Vector3f(-sigma * (ox + t * ux - cx), -sigma * (oy + t * uy - cy), 0.0f);
}

void ExtrusionHear::test(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const {
    if (q != 0.0f) {
        cylinderTest(ox, oy, tmin, tmax, list, sign);
        return;
    }
    const float dx = ox - cx, dy = oy - cy;
    // With q zero, x and y stay fixed along the ray, so one point decides for the whole of tmin to
    // tmax.
    if (dx * dx + dy * dy <= rho2 && chord.holds(chord[0] * ox + chord[1] * oy + chord[2])) {
        const int cover = sigma > 0.0f ? 1 : -1;
        list.add(tmin, Eigen::Vector3f(0.0f, 0.0f, sigma * sign), cover);
        list.add(tmax, Eigen::Vector3f(0.0f, 0.0f, -sigma * sign), -cover);
    }
}

void ExtrusionHear::cylinderTest(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const {
    if (q == 0.0f) return;
    const float dx = ox - cx, dy = oy - cy;
    const float beta = ux * dx + uy * dy;
    const float kappa = dx * dx + dy * dy - rho2;
    const float D = beta * beta - kappa * q;
    if (D < 0.0f) return;
    // The two crossings of the circle, each from the form without
    // cancellation, so that a ray nearly parallel to the extrusion still
    // meets the circle where it does.
    const float root = std::sqrt(D);
    // Beta and root are added with like signs: beta 3, kappa 5, q 1 give root 2, w -5, then
    // crossings -5 and 5 / -5 = -1.
    const float w = beta >= 0.0f ? -(beta + root) : root - beta;
    float tc1 = w / q;
    float tc2 = w != 0.0f ? kappa / w : tc1;
    if (tc1 > tc2) std::swap(tc1, tc2);

    // Flat faces of a removing segment face the other way, as its arc does.
    float lo = tmin, hi = tmax;
    Eigen::Vector3f nLo(0.0f, 0.0f, sigma * sign), nHi(0.0f, 0.0f, -sigma * sign);
    const Eigen::Vector3f chordNormal(-sigma * chord[0], -sigma * chord[1], 0.0f);
    switch (shrink(chord, ox, oy, lo, hi)) {
        case SHRINK_EMPTY: return;
        case SHRINK_ENTRY: nLo = chordNormal; break;
        case SHRINK_EXIT: nHi = chordNormal; break;
        default: break;
    }
    // An interval that only touches the circle goes on, with zero length.
    if (lo > tc2 || tc1 > hi) return;
    if (hi > tc2) {
        hi = tc2;
        nHi = arcNormal(ox, oy, tc2);
    }
    if (tc1 > lo) {
        lo = tc1;
        nLo = arcNormal(ox, oy, tc1);
    }
    // A negative sigma swaps the signs, so the segment's cover counts as -1 between lo and hi.
    const int cover = sigma > 0.0f ? 1 : -1;
    list.add(lo, nLo, cover);
    list.add(hi, nHi, -cover);
}

}  // namespace modifier
