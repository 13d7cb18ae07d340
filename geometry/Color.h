#pragma once
// RGB colour with channels meant to lie in 0 to 1 (nothing clamps them), and
// the named colours of the system.

namespace geom {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    // From a packed 0x00RRGGBB value: each byte divided by 255. Color() is black.
    constexpr explicit Color(int packed = 0) { set(packed); }
    constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue) {}

    constexpr void set(float red, float green, float blue) {
        r = red;
        g = green;
        b = blue;
    }
    constexpr void set(int packed) {
        r = static_cast<float>(static_cast<double>((packed >> 16) & 0xFF) / 255.0);
        g = static_cast<float>(static_cast<double>((packed >> 8) & 0xFF) / 255.0);
        b = static_cast<float>(static_cast<double>(packed & 0xFF) / 255.0);
    }

    // Packs to 0xRRGGBB: each channel times 255 (in double precision)
    // truncated toward zero, not clamped and not masked, so a channel outside
    // 0 to 1 spills into its neighbours. NaN channels count as 0 and huge
    // ones saturate instead of overflowing.
    int getRGB() const;
};

namespace detail {
// k/255 as the float nearest to it.
constexpr float byteOf(int k) { return static_cast<float>(k) / 255.0f; }
}  // namespace detail

inline constexpr Color COLOR_WHITE{1.0f, 1.0f, 1.0f};
inline constexpr Color COLOR_RED{1.0f, 0.0f, 0.0f};
inline constexpr Color COLOR_GREEN{0.0f, 1.0f, 0.0f};
inline constexpr Color COLOR_BLUE{0.0f, 0.0f, 1.0f};
inline constexpr Color COLOR_PINK{1.0f, detail::byteOf(192), detail::byteOf(203)};
inline constexpr Color COLOR_ORANGE{1.0f, detail::byteOf(165), 0.0f};
inline constexpr Color COLOR_DEEP_PINK{1.0f, detail::byteOf(20), detail::byteOf(147)};
inline constexpr Color COLOR_CYAN{0.0f, 1.0f, 1.0f};
inline constexpr Color COLOR_YELLOW{1.0f, 1.0f, 0.0f};
inline constexpr Color COLOR_DARK_GRAY{detail::byteOf(169), detail::byteOf(169), detail::byteOf(169)};
inline constexpr Color COLOR_GRAY{detail::byteOf(128), detail::byteOf(128), detail::byteOf(128)};
inline constexpr Color COLOR_SILVER{detail::byteOf(192), detail::byteOf(192), detail::byteOf(192)};

}  // namespace geom
