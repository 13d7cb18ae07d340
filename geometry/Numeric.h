#pragma once
// Tolerances and numeric conversions shared by the whole library.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace geom {

// 2^-16: pure-translation test of a motion, alignment of an axis with a ray
// family, arc construction, polygon side tests. Comparisons against it are strict.
constexpr float EPS16 = 1.52587890625e-05f;
// 2^-32: squared-distance threshold of the segment test.
constexpr float EPS32 = 2.3283064365386963e-10f;

// Truncation toward zero into a signed integer type without undefined
// behaviour: NaN gives 0, values beyond the type's range saturate.
template <typename Int>
Int truncSaturate(double v) {
    static_assert(std::numeric_limits<Int>::is_integer && std::numeric_limits<Int>::is_signed,
                  "signed integer type expected");
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // max()+1 is a power of two and exact in double; anything at or above it saturates.
    constexpr double hiExclusive = -lo;
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hiExclusive) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Whether two floats have the same bit pattern: unlike ==, tells the zeros
// apart and finds a NaN equal to itself.
inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace geom
