// Nearest-neighbour stretch rows: every destination pixel of a row takes the source pixel its
// column maps to, from the source row its row maps to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixels/copy.h"

namespace zarn::pixels {

struct StretchJob {
  uint8_t* dst;  // the first destination pixel
  ptrdiff_t dstPitch;
  int w, h;   // destination pixels
  int bytes;  // per pixel, 1 to 4
  // The source column of each of the w destination pixels, counted from the row pointers;
  // any order (mirrors run backward).
  const int32_t* columns;
  // The start of the source row of each of the h destination rows.
  const uint8_t* const* rows;
  // Bytes readable from each row pointer; every column lies inside them.
  size_t rowBytes;
  // Null or empty: every pixel is copied; else keyed pixels are left out (as CopyKeyed).
  const Key* key;
};

// The destination must not overlap the source in memory.
void Stretch(const StretchJob& job);

}  // namespace zarn::pixels
