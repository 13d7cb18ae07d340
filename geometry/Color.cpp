#include "geometry/Color.h"

#include <cstdint>

#include "geometry/Numeric.h"

namespace geom {

namespace {

// One channel's contribution before shifting: trunc(c * 255) as a 32-bit
// pattern (two's complement for negative values).
std::uint32_t channelBits(float c) {
    return static_cast<std::uint32_t>(truncSaturate<std::int32_t>(static_cast<double>(c) * 255.0));
}

}  // namespace

int Color::getRGB() const {
    const std::uint32_t bits = (channelBits(r) << 16) | (channelBits(g) << 8) | channelBits(b);
    return static_cast<int>(bits);
}

}  // namespace geom
