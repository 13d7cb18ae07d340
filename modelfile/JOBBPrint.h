#pragma once
// The long print form of a bounding box, with its matrix printers. In the
// Windows build of the library the box's stream operator prints this form;
// elsewhere it prints the short one.

#include <iosfwd>

#include <Eigen/Core>

#include "geometry/JOBB.h"

namespace matrix {

// "OBB( orCenter=..; center=..; orRotation=[..]; rotation=[..];
// semiExt=(x=.. y=.. z=..) )", each centre as one row in Eigen's format.
std::ostream& printLong(std::ostream& os, const JOBB& box);

// "[" the x axis (first column) "|" the y axis "|" the z axis "]", each as
// one row in Eigen's format.
void printRotationRows(std::ostream& os, const Eigen::Matrix3f& m);

// The four rows of m to the diagnostic log, one line each.
void printMatrix4(const Eigen::Matrix4f& m);

}  // namespace matrix
