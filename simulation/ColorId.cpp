#include "simulation/ColorId.h"

#include "geometry/Numeric.h"

namespace modifier {

namespace {

// trunc(c * 255) as a 32-bit pattern; the product is a float, so that
// 192/255 (a float) gives exactly 192.
ColorId channelBits(float c) {
    const float product = c * 255.0f;
    return static_cast<ColorId>(geom::truncSaturate<std::int32_t>(static_cast<double>(product)));
}

}  // namespace

ColorId packColor(const geom::Color& c) {
    return (channelBits(c.b) << 16) | (channelBits(c.g) << 8) | channelBits(c.r);
}

}  // namespace modifier
