// Uncompressed BMP files made in memory, and the 24-bit ones (what the frame capture and
// makedata write) read back as 0x00RRGGBB pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace test_support {

// The file and info headers of a file whose colour table (`tableBytes`) and pixels
// (`pixelBytes`) follow them; biClrUsed 0 (the whole table).
inline std::vector<uint8_t> BmpHeaders(int width, int height, int bits, uint32_t tableBytes,
                                       uint32_t pixelBytes) {
  std::vector<uint8_t> out{'B', 'M'};
  AppendLe32(out, 54 + tableBytes + pixelBytes);
  AppendLe32(out, 0);
  AppendLe32(out, 54 + tableBytes);
  AppendLe32(out, 40);
  AppendLe32(out, static_cast<uint32_t>(width));
  AppendLe32(out, static_cast<uint32_t>(height));
  AppendLe16(out, 1);
  AppendLe16(out, static_cast<uint32_t>(bits));
  AppendLe32(out, 0);
  AppendLe32(out, pixelBytes);
  AppendLe32(out, 2835);
  AppendLe32(out, 2835);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  return out;
}

// A 24-bit file of 0x00RRGGBB pixels given row by row from the top (stored from the bottom,
// rows padded to 4 bytes).
inline std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint32_t>& rgb) {
  const int row = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out = BmpHeaders(width, height, 24, 0, static_cast<uint32_t>(row * height));
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * width + x];
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int i = width * 3; i < row; ++i) out.push_back(0);
  }
  return out;
}

// The bitmap of a resource: the file without its 14-byte file header.
inline std::vector<uint8_t> ResourceOf(const std::vector<uint8_t>& bmp) {
  return std::vector<uint8_t>(bmp.begin() + 14, bmp.end());
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Colours row by row from the top.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Reads an uncompressed 24-bit file, stored from the bottom or (negative height) the top.
inline bool ReadBmp24(const std::string& path, RgbPicture* out) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offset = Le32(b, 10);
  const int32_t w = static_cast<int32_t>(Le32(b, 18));
  int32_t h = static_cast<int32_t>(Le32(b, 22));
  const uint32_t bits = Le16(b, 28);
  if (bits != 24 || w <= 0 || h == 0) return false;
  const bool topDown = h < 0;
  if (topDown) h = -h;
  const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (offset + row * h > b.size()) return false;
  out->width = w;
  out->height = h;
  out->rgb.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = &b[offset + row * (topDown ? y : h - 1 - y)];
    for (int x = 0; x < w; ++x)
      out->rgb[static_cast<size_t>(y) * w + x] =
          p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
  }
  return true;
}

inline bool WriteBmp24(const std::string& path, const RgbPicture& picture) {
  return WriteFileBytes(path, Bmp24(picture.width, picture.height, picture.rgb));
}

}  // namespace test_support
