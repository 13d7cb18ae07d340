#pragma once
// Three floats in the low lanes of an SSE register and back: the vectors of
// three coordinates that the per-step set-up works on four lanes wide.

#if defined(__SSE2__)
#include <emmintrin.h>

namespace geom {

// (p[0], p[1], p[2], 0).
inline __m128 load3(const float* p) { return _mm_setr_ps(p[0], p[1], p[2], 0.0f); }

// The three low lanes of v into p[0..2]; p[3] untouched.
inline void store3(float* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

}  // namespace geom
#endif
