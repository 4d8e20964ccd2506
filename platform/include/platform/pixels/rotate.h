// Rotated spans: one destination row of a rotated blit, stepping through the source in 16.16
// fixed point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pixels {

struct RotatedRow {
  uint8_t* dst;        // the first pixel drawn
  const uint8_t* src;  // the source rectangle's top-left pixel
  ptrdiff_t srcPitch;
  const uint8_t* srcEnd;  // one past the last byte of the source's memory
  int64_t u, v;           // before the first pixel's step
  int64_t uStep, vStep;
  int64_t count;       // pixels drawn
  int64_t uMax, vMax;  // the source rectangle's last column and row, in whole pixels
};

// Draws r.count pixels: for each, u and v first step on, then the source pixel at column
// u >> 16 and row v >> 16 (held inside the rectangle) is written. Keyed: a pixel that is
// `key` (IsKey, key.h; a key some pixel meets) is left out. 32-bit pixels write their
// low three bytes; the destination's fourth keeps its value. The row must not overlap the
// source's memory: a form may read pixels ahead of those it has written.
using RotatedRowFn = void (*)(const RotatedRow& r, uint32_t key);

// The row function of the form in use, for pixels of `bytes` (1 to 4) bytes.
RotatedRowFn RotatedRowFor(int bytes, bool keyed);

}  // namespace zarn::pixels
