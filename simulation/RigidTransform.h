#pragma once
// Products and inverses of rigid poses, written out so that every sum runs
// in a fixed order.

#include "geometry/Transform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace matrix {

// Inline: every simulation step calls them several times.

#if defined(__SSE2__)
namespace rigid_detail {

// The four columns of a 4x4 matrix stored by columns.
struct Columns {
    __m128 c[4];
};

inline void storeColumns(const Columns& m, float* out) {
    for (int j = 0; j < 4; ++j) _mm_storeu_ps(out + 4 * j, m.c[j]);
}

// rigidInverse below, a column per register: the transposed columns are the
// rows of m, and every entry of the translation is the same sum of products
// the scalar form takes, lane by lane.
inline Columns inverseColumns(const float* m) {
    __m128 r0 = _mm_loadu_ps(m), r1 = _mm_loadu_ps(m + 4), r2 = _mm_loadu_ps(m + 8), r3 = _mm_loadu_ps(m + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r_k: row k of m
    const __m128 t =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, _mm_set1_ps(m[12])), _mm_mul_ps(r1, _mm_set1_ps(m[13]))),
                   _mm_mul_ps(r2, _mm_set1_ps(m[14])));
    const __m128 linear = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 negate = _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f);
    const __m128 one = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    return {{_mm_and_ps(r0, linear), _mm_and_ps(r1, linear), _mm_and_ps(r2, linear),
             _mm_or_ps(_mm_xor_ps(_mm_and_ps(t, linear), negate), one)}};
}

// inv * m, column j summed as inv(i, 0) * m(0, j) + ... + inv(i, 3) * m(3, j)
// from the left in every lane i.
inline Columns productColumns(const Columns& inv, const float* m) {
    Columns r;
    for (int j = 0; j < 4; ++j) {
        const float* col = m + 4 * j;
        r.c[j] = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(inv.c[0], _mm_set1_ps(col[0])), _mm_mul_ps(inv.c[1], _mm_set1_ps(col[1]))),
                       _mm_mul_ps(inv.c[2], _mm_set1_ps(col[2]))),
            _mm_mul_ps(inv.c[3], _mm_set1_ps(col[3])));
    }
    return r;
}

}  // namespace rigid_detail
#endif

// The inverse of a rigid pose: transposed rotation, translation -R^T t, last
// row 0, 0, 0, 1.
inline Transform rigidInverse(const Transform& t) {
    Transform out;
#if defined(__SSE2__)
    rigid_detail::storeColumns(rigid_detail::inverseColumns(t.data()), out.data());
#else
    const Eigen::Matrix4f& m = t.matrix();
    Eigen::Matrix4f inv;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inv(i, j) = m(j, i);
        inv(i, 3) = -(m(0, i) * m(0, 3) + m(1, i) * m(1, 3) + m(2, i) * m(2, 3));
    }
    inv.row(3) << 0.0f, 0.0f, 0.0f, 1.0f;
    out.matrix() = inv;
#endif
    return out;
}

// out := rigidInverse(b) * a as a full 4x4 product. With (tool pose, piece
// pose) it gives the tool's pose in the piece's frame.
inline void getRelativeTransform(Transform& out, const Transform& a, const Transform& b) {
#if defined(__SSE2__)
    rigid_detail::storeColumns(rigid_detail::productColumns(rigid_detail::inverseColumns(b.data()), a.data()),
                               out.data());
#else
    const Eigen::Matrix4f inv = rigidInverse(b).matrix();
    const Eigen::Matrix4f& m = a.matrix();
    Eigen::Matrix4f r;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            r(i, j) = inv(i, 0) * m(0, j) + inv(i, 1) * m(1, j) + inv(i, 2) * m(2, j) + inv(i, 3) * m(3, j);
    out.matrix() = r;
#endif
}

}  // namespace matrix
