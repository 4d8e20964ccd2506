// Decoding BMP files and packed bitmaps (a bitmap resource is a BMP file without its 14-byte
// file header) into plain top-down rows. Takes any bytes: anything it cannot read safely is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi.h"
#include "platform/picture_size.h"

namespace zarn::gdi {

// The largest bitmap taken from outside is the largest picture (platform/picture_size.h): a
// header that declares more is refused before anything is allocated. `maxPixels` can only
// lower it.
inline bool DibSizeAllowed(int64_t width, int64_t height, int64_t maxPixels = kPictureMaxPixels) {
  return PictureSizeAllowed(width, height) && width * height <= maxPixels;
}

// Bytes in a row of a device-independent bitmap: whole 32-bit words.
inline int64_t DibStride(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

struct DecodedDib {
  int width = 0;
  int height = 0;
  int bitCount = 0;  // 8 (1-, 4- and 8-bit pictures, as colour indices), 16, 24 or 32
  DWORD redMask = 0, greenMask = 0, blueMask = 0;  // 16 bits: 5-5-5 or 5-6-5
  int colourCount = 0;                             // 8 bits: entries read from the table
  RGBQUAD colours[256] = {};
  long pitch = 0;  // rows top-down, DibStride of the stored format
  std::unique_ptr<uint8_t[]> pixels;
};

// A whole BMP file. `maxPixels` can only lower the limit (the fuzz target keeps its runs fast).
bool DecodeBmpFile(const uint8_t* data, size_t size, DecodedDib* out,
                   int64_t maxPixels = kPictureMaxPixels);
// An info header followed by its colour table and pixels.
bool DecodePackedDib(const uint8_t* data, size_t size, DecodedDib* out,
                     int64_t maxPixels = kPictureMaxPixels);

}  // namespace zarn::gdi
