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

// Progressive and multi-scan pictures are decoded pass by pass over their blocks: at most
// this many passes over every block of the picture, so the work stays near what the file's
// size allows (its data holds at least a bit for each block).
constexpr int kMaxBlockPasses = 16;

// False for anything libjpeg rejects (never exits the program), for colour spaces other
// than grey, YCbCr and RGB, for pictures past the largest picture (platform/picture_size.h),
// checked from the header, and for files whose data is too short for the blocks their
// header declares or that would cost more than their size allows. The reason is recorded
// (platform/diagnostics.h). A file that ends early but within that is decoded as far as it
// goes, the rest filled as libjpeg fills it.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture* out);

// What libjpeg's memory manager may hold for one picture (set as its max_memory_to_use):
// enough for every picture within the largest picture's size that it can decode, a
// progressive one keeping all its coefficients, and no more.
long JpegWorkMemoryLimit();

}  // namespace zarn::ole
