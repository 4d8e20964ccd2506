// The pixel work behind Blt and BltFast: fills, copies, keyed copies and nearest-neighbour
// stretches with mirroring. Callers have validated and clipped every rectangle; nothing here
// checks bounds again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixels/copy.h"
#include "platform/win32.h"

namespace zarn::ddraw {

struct PixelView {
  uint8_t* bits = nullptr;  // top-left pixel
  long pitch = 0;
  int width = 0;
  int height = 0;
  int bytes = 0;  // per pixel: 1 to 4
};

// A source key: pixels whose value (masked) lies in [low, high] are left out.
struct KeyRange {
  bool on = false;
  uint32_t mask = 0;
  uint32_t low = 0;
  uint32_t high = 0;
};

// Writes the low bytes of `value` into every pixel of `rect`.
void Fill(const PixelView& dst, const RECT& rect, uint32_t value);

// Where pixel (x, y) of a view lies.
inline uint8_t* PixelOf(const PixelView& v, long x, long y) {
  return v.bits + y * v.pitch + x * v.bytes;
}

// Copies `src` rectangle `from` to (x, y) of `dst`. Source and destination may be the same
// memory and overlap: rows and bytes move as with memmove. Inline, as the copies of small
// pictures cost little more than the calls on their way.
inline void Copy(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from) {
  const long w = from.right - from.left;
  const long h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * dst.bytes;
  const uint8_t* s = PixelOf(src, from.left, from.top);
  uint8_t* d = PixelOf(dst, x, y);
  if (dst.bits != src.bits)
    pixels::CopyRows(d, dst.pitch, s, src.pitch, rowBytes, static_cast<int>(h));
  else
    pixels::MoveRows(d, dst.pitch, s, src.pitch, rowBytes, static_cast<int>(h));
}

// As Copy, leaving out keyed pixels. The two rectangles must not overlap in memory.
inline void CopyKeyed(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from,
                      const KeyRange& key) {
  if (!key.on || key.low > key.high) {
    Copy(dst, x, y, src, from);
    return;
  }
  const int w = from.right - from.left;
  const int h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  pixels::CopyKeyed(PixelOf(dst, x, y), dst.pitch, PixelOf(src, from.left, from.top), src.pitch, w,
                    h, dst.bytes, pixels::Key{key.mask, key.low, key.high});
}

// Where a keyed picture keeps its pixels: each row's runs of kept pixels (pixels::KeptRuns),
// found once for a picture that is drawn keyed again and again, so that its copies read and
// write only those pixels, taken from the picture itself, which must stay unchanged while the
// runs are kept. It costs 4 bytes a row and 4 bytes a run.
struct KeptRuns {
  KeyRange key;
  std::vector<uint32_t> first;   // height + 1
  std::vector<uint16_t> bounds;  // two a run
};

// Finds the runs of `src` under `key` (on, not empty); false, with nothing kept, when they are
// so many that copying by runs would not pay.
bool FindKeptRuns(const PixelView& src, const KeyRange& key, KeptRuns* out);

// CopyKeyed from the picture the runs were found in.
void CopyKeptRuns(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from,
                  const KeptRuns& runs);

// Nearest-neighbour stretch of `from` onto `to` (which may reach beyond the destination);
// only the part `clip` (inside both `to` and the destination) is written. Destination
// pixel i of n (counted from to.left) takes source pixel floor((2i + 1) * m / (2n)) of the m
// source pixels, mirrored when asked; rows likewise. The rectangles must not overlap in
// memory.
struct Stretch {
  RECT from{};
  RECT to{};
  RECT clip{};
  bool mirrorX = false;
  bool mirrorY = false;
  KeyRange key;
};
void StretchCopy(const PixelView& dst, const PixelView& src, const Stretch& job);

}  // namespace zarn::ddraw
