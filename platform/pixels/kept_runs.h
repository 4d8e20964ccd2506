// The walks behind KeptRuns and CopyRuns, written once over a form's own pieces (a step's
// kept lanes, a span move) and built in each form's file for its instructions. Everything has
// internal linkage, so that each file keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copy_forms.h"
#include "lanes.h"

namespace zarn::pixels {
namespace {

// Pixels [from, w) of a row one at a time, going on from `in` (inside a run) with n bounds
// written; returns the bounds written in all, the last run closed at w.
template <int B>
int RunsFrom(const uint8_t* row, int w, const Key& key, uint16_t* bounds, int from, int n,
             bool in) {
  for (int x = from; x < w; ++x) {
    if (KeptPixel<B>(LoadPixel<B>(row + x * B), key) != in) {
      bounds[n++] = static_cast<uint16_t>(x);
      in = !in;
    }
  }
  if (in) bounds[n++] = static_cast<uint16_t>(w);
  return n;
}

// Steps of Bytes bytes, KeptBits(p) giving one bit a byte, set in the lanes of kept pixels;
// a step wholly inside or outside a run costs one test. Bytes is a multiple of B (1, 2 or 4),
// so every change of state falls on a pixel's first byte.
template <int B, int Bytes, class KeptBits>
int RunsBySteps(const uint8_t* row, int w, const Key& key, uint16_t* bounds, KeptBits bits) {
  constexpr uint32_t kFull = Bytes == 32 ? 0xFFFFFFFFu : (1u << Bytes) - 1;
  int n = 0;
  bool in = false;
  const int bytes = w * B;
  int x = 0;
  for (; x + Bytes <= bytes; x += Bytes) {
    const uint32_t kept = bits(row + x);
    uint32_t change = (in ? ~kept : kept) & kFull;
    while (change) {
      const int t = __builtin_ctz(change);
      bounds[n++] = static_cast<uint16_t>((x + t) / B);
      in = !in;
      change = (in ? ~kept : kept) & kFull & (~0u << t);
    }
  }
  return RunsFrom<B>(row, w, key, bounds, x / B, n, in) / 2;
}

template <void (*Move)(uint8_t*, const uint8_t*, size_t)>
void CopyRunsWith(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
                  const RunTable& runs, int left, int top, int w, int h, int bytes) {
  // Held in locals: the stores may alias the table as far as the compiler knows.
  const uint32_t* first = runs.first + top;
  const uint16_t* const bounds = runs.bounds;
  const int right = left + w;
  const uint8_t* s = picture + top * picturePitch;
  for (int y = 0; y < h; ++y, s += picturePitch, dst += dstPitch) {
    const uint16_t* b = bounds + 2 * static_cast<size_t>(first[y]);
    const uint16_t* const e = bounds + 2 * static_cast<size_t>(first[y + 1]);
    while (b < e && b[1] <= left) b += 2;
    for (; b < e && b[0] < right; b += 2) {
      const int from = b[0] > left ? b[0] : left;
      const int to = b[1] < right ? b[1] : right;
      Move(dst + static_cast<ptrdiff_t>(from - left) * bytes,
           s + static_cast<ptrdiff_t>(from) * bytes, static_cast<size_t>(to - from) * bytes);
    }
  }
}

}  // namespace
}  // namespace zarn::pixels
