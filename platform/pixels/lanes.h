// Pieces several kernels' forms share: one pixel read and written whole, and the key test on
// 16 bytes of 1-, 2- or 4-byte pixels. Everything has internal linkage, so that a file built
// for wider instructions keeps its own copy of what it uses.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/pixels/copy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored little-endian");

namespace zarn::pixels {
namespace {

template <int B>
inline uint32_t LoadPixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, B);
  return v;
}

template <int B>
inline void StorePixel(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, B);
}

// The scalar key test: a pixel is copied when its masked value lies outside [low, high];
// 8- and 16-bit pixels are compared whole.
template <int B>
inline bool KeptPixel(uint32_t v, const Key& key) {
  const uint32_t mask = B <= 2 ? 0xFFFFFFFFu : key.mask;
  return ((v & mask) - key.low) > key.high - key.low;
}

#if defined(__SSE2__)
// Lanes of one pixel: the range test of the scalar form done modulo the lane width, compared
// unsigned by flipping the sign bits.
template <int B>
struct Lanes;
template <>
struct Lanes<1> {
  static __m128i Set(uint32_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
  static __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi8(a, b); }
  static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
  static constexpr uint32_t kSign = 0x80u;
};
template <>
struct Lanes<2> {
  static __m128i Set(uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
  static __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
  static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
  static constexpr uint32_t kSign = 0x8000u;
};
template <>
struct Lanes<4> {
  static __m128i Set(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
  static __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
  static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
  static constexpr uint32_t kSign = 0x80000000u;
};

// A key spread over the lanes, and what a copied 32-bit pixel keeps of its value.
struct KeyLanes {
  __m128i mask, low, bias, limit, written;
};

template <int B>
inline KeyLanes KeyLanesOf(const Key& key, uint32_t written) {
  using L = Lanes<B>;
  return KeyLanes{L::Set(key.mask), L::Set(key.low), L::Set(L::kSign),
                  L::Set((key.high - key.low) ^ L::kSign), L::Set(B == 4 ? written : ~0u)};
}

// All ones in the lanes of pixels that are copied. Range: the key is a range; else one value.
template <int B, bool Range>
inline __m128i Kept(__m128i v, const KeyLanes& c) {
  using L = Lanes<B>;
  const __m128i m = B <= 2 ? v : _mm_and_si128(v, c.mask);
  if (Range) return L::Greater(_mm_xor_si128(L::Sub(m, c.low), c.bias), c.limit);
  return _mm_xor_si128(L::Equal(m, c.low), _mm_set1_epi32(-1));
}

inline __m128i Select(__m128i keep, __m128i v, __m128i old) {
  return _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, old));
}
#endif

}  // namespace
}  // namespace zarn::pixels
