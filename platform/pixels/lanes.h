// Pieces several kernels' forms share: one pixel read and written whole, and the key test on
// a register of 1-, 2- or 4-byte pixels. Everything has internal linkage, so that a file built
// for wider instructions keeps its own copy of what it uses.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/pixels/copy.h"
#include "vectors.h"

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

// The key test on a register of 1-, 2- or 4-byte pixels, written once over a vector type V
// (vectors.h) in the compiler's vector arithmetic: the range test of the scalar form done
// modulo the lane width, compared unsigned by flipping the sign bits, so that each step is
// one subtraction, one xor and the processor's own signed compare.
template <int N, int B>
struct LaneTypes;
template <int N>
struct LaneTypes<N, 1> {
  using Lane = uint8_t;
  typedef uint8_t U __attribute__((vector_size(N)));
  typedef int8_t S __attribute__((vector_size(N)));
};
template <int N>
struct LaneTypes<N, 2> {
  using Lane = uint16_t;
  typedef uint16_t U __attribute__((vector_size(N)));
  typedef int16_t S __attribute__((vector_size(N)));
};
template <int N>
struct LaneTypes<N, 4> {
  using Lane = uint32_t;
  typedef uint32_t U __attribute__((vector_size(N)));
  typedef int32_t S __attribute__((vector_size(N)));
};

// A key spread over the lanes, and what a copied 32-bit pixel keeps of its value.
template <class V, int B>
struct KeyLanes {
  using U = typename LaneTypes<V::kBytes, B>::U;
  U mask, low, bias, limit, written;
};

template <class V, int B>
inline KeyLanes<V, B> KeyLanesOf(const Key& key, uint32_t written) {
  using U = typename KeyLanes<V, B>::U;
  using Lane = typename LaneTypes<V::kBytes, B>::Lane;
  constexpr uint32_t kSign = 1u << (8 * B - 1);
  auto set = [](uint32_t v) { return U{} + static_cast<Lane>(v); };
  return KeyLanes<V, B>{set(key.mask), set(key.low), set(kSign), set((key.high - key.low) ^ kSign),
                        set(B == 4 ? written : ~0u)};
}

// All ones in the lanes of pixels that are copied. Range: the key is a range; else one value.
template <class V, int B, bool Range>
inline typename V::Reg Kept(typename V::Reg v, const KeyLanes<V, B>& c) {
  using U = typename KeyLanes<V, B>::U;
  using S = typename LaneTypes<V::kBytes, B>::S;
  const U m = B <= 2 ? U(v) : U(v) & c.mask;
  if (Range) return typename V::Reg(S((m - c.low) ^ c.bias) > S(c.limit));
  return typename V::Reg(~(m == c.low));
}

// All ones in the lanes of pixels that are the key's one value.
template <class V, int B>
inline typename V::Reg Matched(typename V::Reg v, const KeyLanes<V, B>& c) {
  using U = typename KeyLanes<V, B>::U;
  const U m = B <= 2 ? U(v) : U(v) & c.mask;
  return typename V::Reg(m == c.low);
}

// v and-ed with what a copied pixel keeps.
template <class V, int B>
inline typename V::Reg Written(typename V::Reg v, const KeyLanes<V, B>& c) {
  using U = typename KeyLanes<V, B>::U;
  return typename V::Reg(U(v) & c.written);
}

#if defined(__SSE2__)
inline __m128i Select(__m128i keep, __m128i v, __m128i old) {
  return _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, old));
}
#endif

}  // namespace
}  // namespace zarn::pixels
