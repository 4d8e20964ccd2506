// The five pixel formats a display can run in, as the tests of every layer walk through them,
// and what a 0x00RRGGBB colour becomes in a 16-bit layout.
#pragma once

#include <cstdint>
#include <ostream>

#include "CaseName.h"

namespace test_support {

struct PixelFormat {
  const char* name;
  int type;          // SurfacePixelFormat::type
  int bitsPerPixel;  // of the display mode
  int hostFormat;    // the machine's 16-bit layout
  int bytes;         // per pixel
  uint32_t white;    // every colour bit set
  uint32_t mask;     // every bit a pixel holds
};

inline const PixelFormat kPixelFormats[] = {
    {"Indexed8", 8, 8, 565, 1, 0xFF, 0xFF},
    {"Rgb555", 15, 16, 555, 2, 0x7FFF, 0xFFFF},
    {"Rgb565", 16, 16, 565, 2, 0xFFFF, 0xFFFF},
    {"Rgb888", 24, 24, 565, 3, 0xFFFFFF, 0xFFFFFF},
    {"Xrgb8888", 32, 32, 565, 4, 0xFFFFFF, 0xFFFFFFFF},
};

inline void PrintTo(const PixelFormat& format, std::ostream* out) { *out << format.name; }

inline constexpr CaseName FormatName{};

// What 0x00RRGGBB becomes in the layout 565 or 555 (channels cut to their top bits); any other
// layout keeps the colour.
inline uint32_t PixelOf(uint32_t rgb, int layout) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  switch (layout) {
    case 565: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 555: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    default: return rgb & 0xFFFFFF;
  }
}

}  // namespace test_support
