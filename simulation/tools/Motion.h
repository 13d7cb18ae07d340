#pragma once
// What a tool reads from its motion since the previous step: whether it is a
// pure translation, and which of the tool's own axes it sweeps along. Every
// tool that cuts only the leading part of a sweep uses these two tests.

#include <Eigen/Core>

#include "geometry/Transform.h"

namespace modifier {

// How far rounding may carry the translation of a motion computed in single
// precision from poses whose coordinates reach `magnitude` (absolute value):
// a few ulps of it. Added to the gaps below, so that a move along one axis far
// from the origin still counts as one; 0 for a magnitude of 0, and under
// 2^-16 for magnitudes up to 64.
float motionSlack(float magnitude);

// No rotation at all (every entry of the linear part within 2^-16 of the
// identity, off-diagonal ones included) and a travel longer than 2^-16 plus
// the slack the motion's rounding may bring.
bool isPureTranslation(const matrix::Transform& motion, float slack = 0.0f);

// The tool axis a translation m sweeps along: the only component at or above
// the gap. -1 when none or more than one is.
int sweepAxis(const Eigen::Vector3f& m, float gap);

}  // namespace modifier
