// Copying pixels from an image into a buffer: clipping and nearest-neighbour stretching.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/pixel_format.h"

namespace zarn::gdi {

struct SourceImage {
  PixelFormat format;
  const uint8_t* top = nullptr;  // the image's top row
  ptrdiff_t pitch = 0;           // from a row to the one below it (negative when stored bottom-up)
  int width = 0;
  int height = 0;
};

// Draws the source rectangle (sx, sy, sw, sh) over the destination rectangle (x, y, w, h),
// both with positive sizes. Destination pixel i of a row of the rectangle takes source
// pixel sx + floor((2i + 1) * sw / (2w)): the source pixel under its centre, so a copy of the
// same size is exact. Pixels that fall outside the destination, or whose source pixel lies
// outside the source, are left alone. Returns the number of destination rows written.
int Transfer(const PixelBuffer& dest, int64_t x, int64_t y, int64_t w, int64_t h,
             const SourceImage& source, int64_t sx, int64_t sy, int64_t sw, int64_t sh);

}  // namespace zarn::gdi
