// JPEG decoding with libjpeg-turbo into 24-bit rows (blue, green, red), top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zarn::ole {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  long pitch = 0;  // bytes per row, a multiple of 4
  std::unique_ptr<uint8_t[]> rows;
};

// The largest picture decoded: checked against the header before any pixel is made, so a
// lying header cannot make the decoder allocate or work without bound.
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixelBytes = int64_t{256} << 20;

// False for anything libjpeg rejects (never exits the program), for colour spaces other
// than grey, YCbCr and RGB, and for pictures past the limits. A file that ends early is
// decoded as far as it goes, the rest filled as libjpeg fills it.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture* out);

}  // namespace zarn::ole
