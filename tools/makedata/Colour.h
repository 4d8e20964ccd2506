// 24-bit colours and the few operations the drawings mix them with.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zarn::makedata {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb Hex(uint32_t v) {
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

inline uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// a + (b - a) * t, per channel.
inline Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t),
             ClampByte(a.b + (b.b - a.b) * t)};
}

// Brightness scaled by f (below 1 darker, above 1 lighter).
inline Rgb Scale(Rgb c, double f) {
  return Rgb{ClampByte(c.r * f), ClampByte(c.g * f), ClampByte(c.b * f)};
}

inline Rgb Lighten(Rgb c, double t) { return Mix(c, Rgb{255, 255, 255}, t); }
inline Rgb Darken(Rgb c, double t) { return Mix(c, Rgb{0, 0, 0}, t); }

// The 5-6-5 value the engine's 24 -> 16 bit conversion (truncation) gives.
constexpr uint16_t To565(Rgb c) {
  return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// The 24-bit colour whose conversion gives `v` whether it truncates or rounds: each channel
// with its high bits repeated into the low ones.
constexpr Rgb From565(uint16_t v) {
  uint8_t r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
  return Rgb{static_cast<uint8_t>(r5 << 3 | r5 >> 2), static_cast<uint8_t>(g6 << 2 | g6 >> 4),
             static_cast<uint8_t>(b5 << 3 | b5 >> 2)};
}

// Every sprite sheet's transparent colour: its top-left pixel.
constexpr Rgb kKey{255, 0, 255};

}  // namespace zarn::makedata
