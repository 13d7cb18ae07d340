#pragma once
// Helpers shared by the tools of revolution about their own z axis
// (cylinder, cone, and the sphere's swept cylinder): which cutter cuts which
// ray family, how a motion is swept, and the frame of a sideways sweep.

#include <Eigen/Core>

#include "geometry/JOBB.h"
#include "geometry/Transform.h"

namespace modifier {

class Cutter;

// The ray family (0 = X, 1 = Y, 2 = Z) along which the unit axis lies within
// 2^-16 on every component; -1 when it lies along none.
int alignedFamily(const Eigen::Vector3f& axis);

// One cutter per family for a tool whose axis is `axis` (piece frame): the
// parallel cutter for the family the axis lies along and the perpendicular
// cutter for the two others; with no such family, per family the
// perpendicular cutter when the axis component along it is below 2^-16 and
// the skew cutter otherwise.
void chooseCutters(Cutter* out[3], const Eigen::Vector3f& axis, Cutter* parallel, Cutter* perpendicular,
                   Cutter* skew);

// chooseCutters, remembered while the axis keeps its bits: the choice depends
// on the axis alone, and a tool keeps its axis from one step to the next.
// Each family's cutter is kept by its place among the three handed in (0
// parallel, 1 perpendicular, 2 skew), so that a copied set of cutters still
// hands out its own.
class CutterChoice {
public:
    void choose(Cutter* out[3], const Eigen::Vector3f& axis, Cutter* parallel, Cutter* perpendicular,
                Cutter* skew);

private:
    bool known = false;
    Eigen::Vector3f axis_ = Eigen::Vector3f::Zero();
    int kind[3] = {0, 0, 0};
};

// How a tool of revolution sweeps one step's motion. `travel` is the
// motion's translation in the tool's axes; `lateral` its length across the
// axis.
struct AxisMove {
    enum Kind { AtPose, Sideways, Axial } kind = AtPose;
    Eigen::Vector3f travel = Eigen::Vector3f::Zero();
    float lateral = 0.0f;
};

// A pure translation is swept sideways when its axial part is below the gap
// and its lateral part is not, along the axis when its axial part reaches
// the gap and both lateral components stay below it; anything else (a
// rotation, a travel of 2^-16 or less, an oblique or a sub-gap move) is cut
// at the current pose. A gap of 0 never sweeps. The slack the motion's
// rounding may bring (see motionSlack) widens the gap.
AxisMove classifyAxisMove(const matrix::Transform& motion, float gap, float slack = 0.0f);

// The rigid frame of a sideways sweep by (tx, ty) across the z axis: x' is
// the tool axis, z' points back along the motion, y' = z' x x'. The lateral
// travel must be positive.
matrix::Transform sidewaysFrame(float tx, float ty);

// The frame of a sweep by `travel` of any direction (nonzero): z' = -travel
// normalised, x' across the dominant component of z', y' = z' x x'.
matrix::Transform sweepFrame(const Eigen::Vector3f& travel);

// A copy of `box` given untransformed centre and half sizes, placed by T.
matrix::JOBB placedBox(const matrix::JOBB& box, const Eigen::Vector3f& centre, const Eigen::Vector3f& halfSizes,
                       const matrix::Transform& T);

}  // namespace modifier
