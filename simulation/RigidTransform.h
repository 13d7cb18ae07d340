#pragma once
// Products and inverses of rigid poses, written out so that every sum runs
// in a fixed order.

#include "geometry/Transform.h"

namespace matrix {

// The inverse of a rigid pose: transposed rotation, translation -R^T t, last
// row 0, 0, 0, 1.
Transform rigidInverse(const Transform& t);

// out := rigidInverse(b) * a as a full 4x4 product. With (tool pose, piece
// pose) it gives the tool's pose in the piece's frame.
void getRelativeTransform(Transform& out, const Transform& a, const Transform& b);

}  // namespace matrix
