#pragma once
// Single-precision Eigen types used by the 3D geometry of the library.

#include <Eigen/Geometry>

namespace matrix {

// A pose: 4x4 column-major affine transform; poses are expected to be rigid.
using Transform = Eigen::Affine3f;

}  // namespace matrix
