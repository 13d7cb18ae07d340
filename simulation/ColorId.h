#pragma once
// The library's packed colour: red in the low byte, then green, then blue.

#include <cstdint>

#include "geometry/Color.h"

namespace modifier {

using ColorId = std::uint32_t;

// (B*255) << 16 | (G*255) << 8 | (R*255): each product is formed in single
// precision and truncated toward zero, without clamping, so a channel outside
// 0 to 1 spills into its neighbours. NaN channels count as 0 and huge ones
// saturate instead of overflowing.
ColorId packColor(const geom::Color& c);

}  // namespace modifier
