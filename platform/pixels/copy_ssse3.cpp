// The keyed copy of 24-bit pixels, four at a time: shuffled into 32-bit lanes for the key test,
// the lanes' results shuffled back onto their bytes.
#include <tmmintrin.h>

#include "copy_forms.h"

namespace zarn::pixels::ssse3 {
namespace {

struct Shuffles {
  __m128i expand, collapse;
};

// Pixels at bytes first, first + 3, ... (four of them) of a 16-byte step.
Shuffles ShufflesFrom(int first) {
  alignas(16) int8_t expand[16], collapse[16];
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 4; ++b)
      expand[4 * k + b] = static_cast<int8_t>(b < 3 ? first + 3 * k + b : -128);
  for (int i = 0; i < 16; ++i) {
    const int k = (i - first) / 3;
    collapse[i] = static_cast<int8_t>(i >= first && k < 4 ? 4 * k : -128);
  }
  return Shuffles{_mm_load_si128(reinterpret_cast<const __m128i*>(expand)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(collapse))};
}

struct Consts {
  __m128i mask, low, bias, limit;
};

inline void Step(uint8_t* d, const uint8_t* s, const Shuffles& sh, const Consts& c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i lanes = _mm_and_si128(_mm_shuffle_epi8(v, sh.expand), c.mask);
  const __m128i keepLanes =
      _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(lanes, c.low), c.bias), c.limit);
  const __m128i keep = _mm_shuffle_epi8(keepLanes, sh.collapse);
  if (_mm_movemask_epi8(keep) == 0) return;
  __m128i* to = reinterpret_cast<__m128i*>(d);
  const __m128i old = _mm_loadu_si128(to);
  _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, old)));
}

}  // namespace

void CopyKeyed(const KeyedJob& j) {
  if (j.w < 6) {
    scalar::CopyKeyed(j);
    return;
  }
  const Shuffles main = ShufflesFrom(0), end = ShufflesFrom(4);
  Consts c;
  c.mask = _mm_set1_epi32(static_cast<int>(j.key.mask));
  c.low = _mm_set1_epi32(static_cast<int>(j.key.low));
  c.bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
  c.limit = _mm_set1_epi32(static_cast<int>((j.key.high - j.key.low) ^ 0x80000000u));
  for (int y = 0; y < j.h; ++y) {
    const uint8_t* s = j.src + y * j.srcPitch;
    uint8_t* d = j.dst + y * j.dstPitch;
    // Steps of four pixels read and write 16 bytes: the last two steps end at the row's end,
    // the one before at pixel w - 6 (overlapping steps give the same result).
    int x = 0;
    for (; x + 8 <= j.w; x += 4) Step(d + 3 * x, s + 3 * x, main, c);
    if (x > j.w - 6) x = j.w - 6;
    Step(d + 3 * x, s + 3 * x, main, c);
    const int tail = 3 * j.w - 16;
    Step(d + tail, s + tail, end, c);
  }
}

}  // namespace zarn::pixels::ssse3
