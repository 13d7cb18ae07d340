#pragma once
// Random rigid rotations for the randomised tests and the soak.

#include <random>

#include <Eigen/Geometry>

#include "geometry/Transform.h"

namespace simtest {

// A rotation from a random quaternion (its norm kept away from 0), no translation.
inline matrix::Transform randomRotation(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Eigen::Quaternionf q(unit(rng), unit(rng), unit(rng), unit(rng));
    if (q.norm() < 1e-3f) q = Eigen::Quaternionf::Identity();
    matrix::Transform t = matrix::Transform::Identity();
    t.linear() = q.normalized().toRotationMatrix();
    return t;
}

}  // namespace simtest
