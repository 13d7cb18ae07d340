#pragma once
// Overlap of a triangle with an axis-aligned box.

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace parametric {

// A triangle: its three vertices and its normal, none owned.
struct JFace {
    const Eigen::Vector3f* v0;
    const Eigen::Vector3f* v1;
    const Eigen::Vector3f* v2;
    const Eigen::Vector3f* normal;
};

class JBoxFaceTester {
public:
    // Whether the triangle overlaps the box of centre `centre` and half sizes
    // (hx, hy, hz), by separating axes (Akenine-Moeller): the nine edge cross
    // axes, the box's axes, then the triangle's plane (with the face's own
    // normal). Touching counts as overlap.
    static bool test(const Eigen::Vector3f& centre, float hx, float hy, float hz, const JFace& face);
};

}  // namespace parametric
