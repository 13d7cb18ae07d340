#pragma once
// Oriented bounding box of a shape, a tool or a piece.

#include <iosfwd>

#include <Eigen/Core>

#include "geometry/Transform.h"

namespace matrix {

// 27 floats: the box in its owner's own frame (orRotation, orCenter) and
// after the last pose (rotation, center), with its half sizes. The columns of
// a rotation are the box's own x, y and z axes.
struct JOBB {
    Eigen::Matrix3f orRotation = Eigen::Matrix3f::Identity();
    Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
    Eigen::Vector3f orCenter = Eigen::Vector3f::Zero();
    Eigen::Vector3f center = Eigen::Vector3f::Zero();
    Eigen::Vector3f semiExt = Eigen::Vector3f::Zero();

    // Identity axes, zero centres, zero half sizes.
    JOBB() = default;
    // Identity axes; both centres at `centre`.
    JOBB(const Eigen::Vector3f& centre, const Eigen::Vector3f& halfSizes);

    // Sets the current axes and centre to T applied to the untransformed
    // ones. Absolute: the result does not depend on earlier calls.
    void transform(const Transform& T);

    // Separating-axis test of the two boxes at their current frames. False
    // only when a separating axis is found; touching counts as overlap.
    // When two axes are nearly parallel only the face axes are tested (the
    // cross axes are degenerate then), so the answer may be a false overlap,
    // never a false separation.
    bool overlaps(const JOBB& other) const;
};

// "OBB( center=x y z; semiExt=(x=.. y=.. z=..) )"; in the Windows build the
// long form of modelfile/JOBBPrint.h.
std::ostream& operator<<(std::ostream& os, const JOBB& box);

}  // namespace matrix
