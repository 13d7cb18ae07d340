/*
 * Turns a tool's axis and one step's motion into what a cut needs: a cutter per ray family, the
 * kind of sweep, a frame to sweep in and a placed box. The cutter choice runs from CutterChoice
 * through chooseCutters to alignedFamily, and only CutterChoice keeps state between calls.
 * sidewaysFrame divides by the lateral length, so the move has to be known to have lateral travel
 * first.
 */
#include "simulation/tools/AxisSweep.h"

#include <algorithm>
#include <cmath>

#include "geometry/Numeric.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/Motion.h"
#include "simulation/tools/RevolutionProfile.h"

namespace modifier {

namespace {

matrix::Transform frameOf(const Eigen::Vector3f& x, const Eigen::Vector3f& y, const Eigen::Vector3f& z) {
    matrix::Transform f = matrix::Transform::Identity();
    f.linear().col(0) = x;
    f.linear().col(1) = y;
    f.linear().col(2) = z;
    return f;
}

}  // namespace

int alignedFamily(const Eigen::Vector3f& axis) {
    for (int f = 0; f < 3; ++f) {
        const int a = (f + 1) % 3, b = (f + 2) % 3;
        if (std::fabs(std::fabs(axis[f]) - 1.0f) < geom::EPS16 && std::fabs(axis[a]) < geom::EPS16 &&
            std::fabs(axis[b]) < geom::EPS16)
            return f;
    }
    return -1;
}

void chooseCutters(Cutter* out[3], const Eigen::Vector3f& axis, Cutter* parallel, Cutter* perpendicular,
                   Cutter* skew) {
    const int along = alignedFamily(axis);
    for (int f = 0; f < 3; ++f) {
        // An axis of (0.001, 0, 1) lies along no family, so X and Z both get the skew cutter and Y
        // the perpendicular one.
        if (along >= 0)
            out[f] = f == along ? parallel : perpendicular;
        else
            out[f] = std::fabs(axis[f]) < geom::EPS16 ? perpendicular : skew;
    }
}

void CutterChoice::choose(Cutter* out[3], const Eigen::Vector3f& axis, Cutter* parallel, Cutter* perpendicular,
                          Cutter* skew) {
    Cutter* const set[3] = {parallel, perpendicular, skew};
    // `known` forces the first computation, since the initial zero axis_ is no real choice.
    if (!known || !geom::sameBits(axis[0], axis_[0]) || !geom::sameBits(axis[1], axis_[1]) ||
        !geom::sameBits(axis[2], axis_[2])) {
        Cutter* chosen[3];
        chooseCutters(chosen, axis, parallel, perpendicular, skew);
        for (int f = 0; f < 3; ++f) kind[f] = chosen[f] == set[0] ? 0 : chosen[f] == set[1] ? 1 : 2;
        axis_ = axis;
        known = true;
    }
    for (int f = 0; f < 3; ++f) out[f] = set[kind[f]];
}

AxisMove classifyAxisMove(const matrix::Transform& motion, float gap, float slack) {
    AxisMove move;
    // Tested before the slack is added, so a gap of 0 stays without a sweep whatever the slack;
    // the negated comparison also turns away a NaN gap.
    if (!isPureTranslation(motion, slack) || !(gap > 0.0f)) return move;
    gap += slack;
    const Eigen::Vector3f t = motion.translation();
    move.travel = t;
    move.lateral = axisDistance(t[0], t[1]);
    if (std::fabs(t[2]) < gap) {
        // The frame across the axis is built from the lateral travel alone:
        // below the gap it has no direction worth sweeping along.
        if (move.lateral >= gap) move.kind = AxisMove::Sideways;
    } else if (std::fabs(t[0]) < gap && std::fabs(t[1]) < gap) {
        // The components are tested one by one: with a gap of 0.5, a travel of (0.4, 0.4, 2) is
        // Axial although its lateral length is about 0.57.
        move.kind = AxisMove::Axial;
    }
    return move;
}

matrix::Transform sidewaysFrame(float tx, float ty) {
    const float l = std::hypot(tx, ty);
    // A travel of (3, 4) gives l = 5, y' = (-0.8, 0.6, 0) and z' = (-0.6, -0.8, 0).
    return frameOf(Eigen::Vector3f(0.0f, 0.0f, 1.0f), Eigen::Vector3f(-ty / l, tx / l, 0.0f),
                   Eigen::Vector3f(-tx / l, -ty / l, 0.0f));
}

matrix::Transform sweepFrame(const Eigen::Vector3f& travel) {
    const Eigen::Vector3f z = -travel.normalized();
    const float e = geom::EPS16;
    Eigen::Vector3f seed;
    if (std::fabs(travel[0]) < e) {
        seed = Eigen::Vector3f::UnitX();
    } else if (std::fabs(travel[1]) < e) {
        seed = Eigen::Vector3f(z[2], 0.0f, -z[0]);
    } else if (std::fabs(travel[2]) < e) {
        seed = Eigen::Vector3f::UnitZ();
    } else if (std::fabs(z[0]) > std::max(std::fabs(z[1]), std::fabs(z[2]))) {
        // Each seed is perpendicular to z by construction. The copysign factor cancels the sign
        // change of a reversed travel, so going back along the same line keeps x' and flips y' and
        // z'.
        seed = std::copysign(1.0f, z[1]) * Eigen::Vector3f(0.0f, -z[2], z[1]);
    } else if (std::fabs(z[1]) > std::fabs(z[2])) {
        seed = std::copysign(1.0f, z[0]) * Eigen::Vector3f(-z[2], 0.0f, z[0]);
    } else {
        seed = std::copysign(1.0f, z[0]) * Eigen::Vector3f(-z[1], z[0], 0.0f);
    }
    // A component below 2^-16 leaves the seed slightly off the normal plane of
    // z: project it so that the frame stays rigid.
    const Eigen::Vector3f x = (seed - seed.dot(z) * z).normalized();
    return frameOf(x, z.cross(x), z);
}

matrix::JOBB placedBox(const matrix::JOBB& box, const Eigen::Vector3f& centre, const Eigen::Vector3f& halfSizes,
                       const matrix::Transform& T) {
    // Centre and half sizes are replaced before the transform, so T acts on the new values.
    matrix::JOBB placed = box;
    placed.orCenter = centre;
    placed.semiExt = halfSizes;
    placed.transform(T);
    return placed;
}

}  // namespace modifier
