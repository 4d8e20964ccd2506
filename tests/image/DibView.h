// Reads a decoded bitmap back as 0x00RRGGBB values, top row first, the way its header
// describes it: what the picture will look like once drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

inline std::vector<uint32_t> DibColours(const uint8_t* pixels, const BITMAPINFO* info) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int w = h.biWidth;
  const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const long pitch = (static_cast<long>(w) * h.biBitCount + 31) / 32 * 4;
  const auto* table = reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
  const uint32_t entries = h.biClrUsed ? h.biClrUsed : 256;
  std::vector<uint32_t> out;
  for (int y = 0; y < rows; ++y) {
    const int stored = h.biHeight < 0 ? y : rows - 1 - y;
    const uint8_t* row = pixels + stored * pitch;
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      switch (h.biBitCount) {
        case 8: {
          const uint8_t i = row[x];
          if (i < entries) c = table[4 * i + 2] << 16 | table[4 * i + 1] << 8 | table[4 * i];
          break;
        }
        case 24: c = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]; break;
        case 32: c = row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x]; break;
        default: break;
      }
      out.push_back(c);
    }
  }
  return out;
}
