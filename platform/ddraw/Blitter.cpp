#include "ddraw/Blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The unsigned range test of the scalar loop, 16, 8 or 4 pixels at a time: (v - low) taken
// modulo the lane width and compared unsigned (by flipping the sign bit) against high - low.
// Returns how many pixels of the row it did.
template <int B>
int KeyedSimd(uint8_t* d, const uint8_t* s, int w, const KeyRange& key) {
  constexpr int kPerStep = 16 / B;
  __m128i bias, low, limit, mask;
  if (B == 1) {
    bias = _mm_set1_epi8(static_cast<char>(0x80));
    low = _mm_set1_epi8(static_cast<char>(key.low));
    limit = _mm_xor_si128(_mm_set1_epi8(static_cast<char>(key.high - key.low)), bias);
  } else if (B == 2) {
    bias = _mm_set1_epi16(static_cast<short>(0x8000));
    low = _mm_set1_epi16(static_cast<short>(key.low));
    limit = _mm_xor_si128(_mm_set1_epi16(static_cast<short>(key.high - key.low)), bias);
  } else {
    bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
    low = _mm_set1_epi32(static_cast<int>(key.low));
    limit = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(key.high - key.low)), bias);
  }
  mask = _mm_set1_epi32(static_cast<int>(B == 4 ? key.mask : 0xFFFFFFFFu));
  int x = 0;
  for (; x + kPerStep <= w; x += kPerStep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * B));
    __m128i keep;
    if (B == 1) {
      keep = _mm_cmpgt_epi8(_mm_xor_si128(_mm_sub_epi8(v, low), bias), limit);
    } else if (B == 2) {
      keep = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(v, low), bias), limit);
    } else {
      const __m128i t = _mm_sub_epi32(_mm_and_si128(v, mask), low);
      keep = _mm_cmpgt_epi32(_mm_xor_si128(t, bias), limit);
    }
    __m128i* out = reinterpret_cast<__m128i*>(d + x * B);
    const __m128i old = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, old)));
  }
  return x;
}
#endif

template <int B>
void KeyedRows(uint8_t* d, long dPitch, const uint8_t* s, long sPitch, int w, int h,
               const KeyRange& key) {
  const uint32_t range = key.high - key.low;
  for (int y = 0; y < h; ++y, d += dPitch, s += sPitch) {
    int x = 0;
#if defined(__SSE2__)
    if (B != 3) x = KeyedSimd<B>(d, s, w, key);
#endif
    for (; x < w; ++x) {
      uint32_t v = Load<B>(s + x * B);
      if (((v & key.mask) - key.low) > range) Store<B>(d + x * B, v);
    }
  }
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
  const size_t rowBytes = static_cast<size_t>(w) * b;
  uint8_t* first = dst.bits + rect.top * dst.pitch + rect.left * b;
  if (b == 1) {
    std::memset(first, value & 0xFF, rowBytes);
  } else {
    // One pixel, then the filled part doubled until the row is full.
    std::memcpy(first, &value, b);
    for (size_t have = b; have < rowBytes;) {
      size_t n = std::min(have, rowBytes - have);
      std::memcpy(first + have, first, n);
      have += n;
    }
  }
  for (long y = 1; y < h; ++y) std::memcpy(first + y * dst.pitch, first, rowBytes);
}

void Copy(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from) {
  const int b = dst.bytes;
  const long w = from.right - from.left;
  const long h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * b;
  const uint8_t* s = src.bits + from.top * src.pitch + from.left * b;
  uint8_t* d = dst.bits + static_cast<long>(y) * dst.pitch + static_cast<long>(x) * b;
  if (dst.bits != src.bits) {
    for (long i = 0; i < h; ++i) std::memcpy(d + i * dst.pitch, s + i * src.pitch, rowBytes);
  } else if (d > s) {
    // Moving down (or right) within one surface: the last row first, so no row is overwritten
    // before it is read.
    for (long i = h - 1; i >= 0; --i) std::memmove(d + i * dst.pitch, s + i * src.pitch, rowBytes);
  } else {
    for (long i = 0; i < h; ++i) std::memmove(d + i * dst.pitch, s + i * src.pitch, rowBytes);
  }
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
  switch (b) {
    case 1: KeyedRows<1>(d, dst.pitch, s, src.pitch, w, h, key); break;
    case 2: KeyedRows<2>(d, dst.pitch, s, src.pitch, w, h, key); break;
    case 3: KeyedRows<3>(d, dst.pitch, s, src.pitch, w, h, key); break;
    default: KeyedRows<4>(d, dst.pitch, s, src.pitch, w, h, key); break;
  }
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
