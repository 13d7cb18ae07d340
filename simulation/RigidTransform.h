#pragma once
// Products and inverses of rigid poses, written out so that every sum runs
// in a fixed order.

#include "geometry/Transform.h"

namespace matrix {

// Inline: every simulation step calls them several times.

// The inverse of a rigid pose: transposed rotation, translation -R^T t, last
// row 0, 0, 0, 1.
inline Transform rigidInverse(const Transform& t) {
    const Eigen::Matrix4f& m = t.matrix();
    Eigen::Matrix4f inv;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inv(i, j) = m(j, i);
        inv(i, 3) = -(m(0, i) * m(0, 3) + m(1, i) * m(1, 3) + m(2, i) * m(2, 3));
    }
    inv.row(3) << 0.0f, 0.0f, 0.0f, 1.0f;
    Transform out;
    out.matrix() = inv;
    return out;
}

// out := rigidInverse(b) * a as a full 4x4 product. With (tool pose, piece
// pose) it gives the tool's pose in the piece's frame.
inline void getRelativeTransform(Transform& out, const Transform& a, const Transform& b) {
    const Eigen::Matrix4f inv = rigidInverse(b).matrix();
    const Eigen::Matrix4f& m = a.matrix();
    Eigen::Matrix4f r;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            r(i, j) = inv(i, 0) * m(0, j) + inv(i, 1) * m(1, j) + inv(i, 2) * m(2, j) + inv(i, 3) * m(3, j);
    out.matrix() = r;
}

}  // namespace matrix
