#pragma once
// What a tool reads from its motion since the previous step: whether it is a
// pure translation, and which of the tool's own axes it sweeps along. Every
// tool that cuts only the leading part of a sweep uses these two tests.

#include <Eigen/Core>

#include "geometry/Transform.h"

namespace modifier {

// No rotation at all (every entry of the linear part within 2^-16 of the
// identity, off-diagonal ones included) and a travel longer than 2^-16.
bool isPureTranslation(const matrix::Transform& motion);

// The tool axis a translation m sweeps along: the only component at or above
// the gap. -1 when none or more than one is.
int sweepAxis(const Eigen::Vector3f& m, float gap);

}  // namespace modifier
