#include "ddraw/Blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixels/copy.h"
#include "platform/pixels/fill.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored little-endian");

namespace zarn::ddraw {
namespace {

template <int B>
inline uint32_t Load(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, B);
  return v;
}

template <int B>
inline void Store(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, B);
}

template <int B>
void StretchRow(uint8_t* d, const uint8_t* s, const long* cols, int n, const KeyRange& key) {
  if (!key.on) {
    for (int x = 0; x < n; ++x) Store<B>(d + x * B, Load<B>(s + cols[x]));
    return;
  }
  const uint32_t range = key.high - key.low;
  for (int x = 0; x < n; ++x) {
    uint32_t v = Load<B>(s + cols[x]);
    if (((v & key.mask) - key.low) > range) Store<B>(d + x * B, v);
  }
}

// Source pixel of destination pixel i of n, for m source pixels.
inline long Nearest(long long i, long long m, long long n) { return (2 * i + 1) * m / (2 * n); }

}  // namespace

void Fill(const PixelView& dst, const RECT& rect, uint32_t value) {
  const int b = dst.bytes;
  const long w = rect.right - rect.left;
  const long h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  pixels::Fill(dst.bits + rect.top * dst.pitch + rect.left * b, dst.pitch, static_cast<int>(w),
               static_cast<int>(h), b, value);
}

void Copy(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from) {
  const int b = dst.bytes;
  const long w = from.right - from.left;
  const long h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * b;
  const uint8_t* s = src.bits + from.top * src.pitch + from.left * b;
  uint8_t* d = dst.bits + static_cast<long>(y) * dst.pitch + static_cast<long>(x) * b;
  if (dst.bits != src.bits)
    pixels::CopyRows(d, dst.pitch, s, src.pitch, rowBytes, static_cast<int>(h));
  else
    pixels::MoveRows(d, dst.pitch, s, src.pitch, rowBytes, static_cast<int>(h));
}

void CopyKeyed(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from,
               const KeyRange& key) {
  if (!key.on || key.low > key.high) {
    Copy(dst, x, y, src, from);
    return;
  }
  const int b = dst.bytes;
  const int w = from.right - from.left;
  const int h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  const uint8_t* s = src.bits + from.top * src.pitch + from.left * b;
  uint8_t* d = dst.bits + static_cast<long>(y) * dst.pitch + static_cast<long>(x) * b;
  pixels::CopyKeyed(d, dst.pitch, s, src.pitch, w, h, b, pixels::Key{key.mask, key.low, key.high});
}

void StretchCopy(const PixelView& dst, const PixelView& src, const Stretch& job) {
  const int b = dst.bytes;
  const long sw = job.from.right - job.from.left;
  const long sh = job.from.bottom - job.from.top;
  const long dw = job.to.right - job.to.left;
  const long dh = job.to.bottom - job.to.top;
  const int cw = job.clip.right - job.clip.left;
  const int ch = job.clip.bottom - job.clip.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || cw <= 0 || ch <= 0) return;
  KeyRange key = job.key;
  if (key.low > key.high) key.on = false;

  static thread_local std::vector<long> cols;
  cols.resize(static_cast<size_t>(cw));
  for (int c = 0; c < cw; ++c) {
    long m = Nearest(job.clip.left + c - job.to.left, sw, dw);
    long sx = job.mirrorX ? job.from.right - 1 - m : job.from.left + m;
    cols[c] = sx * b;
  }
  const uint8_t* lastSource = nullptr;
  const uint8_t* lastRow = nullptr;
  for (int r = 0; r < ch; ++r) {
    long m = Nearest(job.clip.top + r - job.to.top, sh, dh);
    long sy = job.mirrorY ? job.from.bottom - 1 - m : job.from.top + m;
    const uint8_t* s = src.bits + sy * src.pitch;
    uint8_t* d = dst.bits + static_cast<long>(job.clip.top + r) * dst.pitch +
                 static_cast<long>(job.clip.left) * b;
    // A repeated source row gives the row just written (not when keyed: the row beneath
    // differs).
    if (!key.on && s == lastSource) {
      std::memcpy(d, lastRow, static_cast<size_t>(cw) * b);
      continue;
    }
    switch (b) {
      case 1: StretchRow<1>(d, s, cols.data(), cw, key); break;
      case 2: StretchRow<2>(d, s, cols.data(), cw, key); break;
      case 3: StretchRow<3>(d, s, cols.data(), cw, key); break;
      default: StretchRow<4>(d, s, cols.data(), cw, key); break;
    }
    lastSource = s;
    lastRow = d;
  }
}

}  // namespace zarn::ddraw
