#include "simulation/tools/Motion.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/Numeric.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modifier {

namespace {

// Poses, their inverses and their products each round every coordinate by
// up to an ulp of the largest one; a rotated pose spreads that over the
// three tool axes.
constexpr float MOTION_SLACK_ULPS = 8.0f;

}  // namespace

float motionSlack(float magnitude) {
    if (!(magnitude > 0.0f)) return 0.0f;
    if (!std::isfinite(magnitude)) return magnitude;
    // The next float up from a positive finite one has its bits plus one.
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    ++bits;
    float next;
    std::memcpy(&next, &bits, sizeof next);
    const float ulp = next - magnitude;
    return MOTION_SLACK_ULPS * ulp;
}

bool isPureTranslation(const matrix::Transform& motion, float slack) {
    const auto& m = motion.matrix();
#if defined(__SSE2__)
    // Most motions pass: the linear part compared a column at a time (the
    // matrix is stored by columns of four), as below.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 gap = _mm_set1_ps(geom::EPS16);
    const __m128 unit[3] = {_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f),
                            _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)};
    int within = 0x7;
    for (int c = 0; c < 3; ++c) {
        const __m128 off = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(m.data() + 4 * c), unit[c]), magnitude);
        within &= _mm_movemask_ps(_mm_cmplt_ps(off, gap));
    }
    if (within != 0x7) return false;
#else
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) < geom::EPS16)) return false;
#endif
    const Eigen::Vector3f t = motion.translation();
    return std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) > geom::EPS16 + slack;
}

int sweepAxis(const Eigen::Vector3f& m, float gap) {
    const bool x = std::fabs(m[0]) >= gap, y = std::fabs(m[1]) >= gap, z = std::fabs(m[2]) >= gap;
    if (x) return (!y && !z) ? 0 : -1;
    if (!y) return z ? 2 : -1;
    return z ? -1 : 1;
}

}  // namespace modifier
