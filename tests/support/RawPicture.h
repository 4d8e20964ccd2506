// Raw pixel values row by row, as a surface of any format holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace test_support {

struct RawPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const RawPicture& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
  bool operator!=(const RawPicture& o) const { return !(*this == o); }
};

// The top-left 40 x 40 values in hex, enough to see where two pictures part.
inline std::ostream& operator<<(std::ostream& out, const RawPicture& p) {
  out << p.width << "x" << p.height << ":";
  for (int y = 0; y < p.height && y < 40; ++y) {
    out << "\n ";
    for (int x = 0; x < p.width && x < 40; ++x) out << std::hex << p.at(x, y) << " ";
  }
  return out << std::dec;
}

}  // namespace test_support
