// The vector form of the blends and shades, written once over the compiler's vector types and
// built twice: 16 bytes a step in blend.cpp, 32 in blend_avx2.cpp. Everything here has
// internal linkage, so that each file keeps the code built for its own instructions.
#pragma once

#include <cstdint>
#include <cstring>

#include "blend_forms.h"

namespace zarn::pixels {
namespace {

template <int N>
struct Vec {
  typedef uint8_t U8 __attribute__((vector_size(N)));
  typedef uint16_t U16 __attribute__((vector_size(N)));
  typedef int16_t I16 __attribute__((vector_size(N)));
  typedef uint32_t U32 __attribute__((vector_size(N)));
  typedef uint8_t MaskBytes __attribute__((vector_size(N / 4)));  // one a 32-bit pixel
  typedef uint8_t MaskHalf __attribute__((vector_size(N / 2)));   // one a 16-bit pixel
};

template <class V>
inline V LoadV(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
inline void StoreV(uint8_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// 16-bit pixels by layout: a step of N / 2.
template <int N, int Type, Mix R, bool Keyed>
inline typename Vec<N>::U16 Mix16(typename Vec<N>::U16 s, typename Vec<N>::U16 d,
                                  typename Vec<N>::U16 m, uint16_t a, uint16_t key) {
  using U16 = typename Vec<N>::U16;
  using I16 = typename Vec<N>::I16;
  constexpr int rs = Type == 16 ? 11 : 10;
  constexpr uint16_t gm = Type == 16 ? 63 : 31;
  constexpr uint16_t half = Type == 16 ? 0x7BEF : 0x3DEF;  // each channel's bits after >> 1
  constexpr uint16_t whole = Type == 16 ? 0xFFFF : 0x7FFF;
  auto red = [](U16 p) { return Type == 16 ? U16(p >> 11) : U16((p >> 10) & 31); };
  auto green = [](U16 p) { return U16((p >> 5) & gm); };
  auto blue = [](U16 p) { return U16(p & 31); };
  U16 out;
  if (R == Mix::kHalf) {
    out = ((s >> 1) & half) + ((d >> 1) & half);
  } else if (R == Mix::kShadeHalf) {
    out = (d >> 1) & half;
  } else if (R == Mix::kShade) {
    out =
        U16(((red(d) * a) >> 8) << rs) | U16(((green(d) * a) >> 8) << 5) | U16((blue(d) * a) >> 8);
  } else {
    // A channel X + floor((Y - X) w / 256) added to X's whole pixel as a signed difference,
    // the differences in place: each channel's result lies in its range, so no carry crosses.
    const U16 x = R == Mix::kBlend ? s : d, y = R == Mix::kBlend ? d : s;
    const I16 w = R == Mix::kBlend ? I16(U16{} + a) : I16(m);
    const I16 dr = (I16(red(y) - red(x)) * w) >> 8;
    const I16 dg = (I16(green(y) - green(x)) * w) >> 8;
    const I16 db = (I16(blue(y) - blue(x)) * w) >> 8;
    out = (x & whole) + (U16(dr) << rs) + (U16(dg) << 5) + U16(db);
  }
  if (Keyed) {
    const U16 skip = U16(s == key);
    out = (skip & d) | (~skip & out);
  }
  return out;
}

// Byte channels in 16-bit lanes, the even and the odd bytes apart. Non-negative products:
// X (256 - w) + Y w stays within 255 x 256.
template <int N, Mix R>
inline typename Vec<N>::U8 MixBytes(typename Vec<N>::U8 s, typename Vec<N>::U8 d,
                                    typename Vec<N>::U8 m, uint16_t a) {
  using U8 = typename Vec<N>::U8;
  using U16 = typename Vec<N>::U16;
  if (R == Mix::kHalf) return ((s >> 1) & 0x7F) + ((d >> 1) & 0x7F);
  if (R == Mix::kShadeHalf) return (d >> 1) & 0x7F;
  const U16 s16 = U16(s), d16 = U16(d);
  const U16 se = s16 & 0xFF, so = s16 >> 8, de = d16 & 0xFF, dn = d16 >> 8;
  U16 even, odd;
  if (R == Mix::kShade) {
    even = (de * a) >> 8;
    odd = (dn * a) >> 8;
  } else if (R == Mix::kBlend) {
    const uint16_t keep = static_cast<uint16_t>(256 - a);
    even = (se * keep + de * a) >> 8;
    odd = (so * keep + dn * a) >> 8;
  } else {
    const U16 m16 = U16(m), me = m16 & 0xFF, mo = m16 >> 8;
    even = (de * (256 - me) + se * me) >> 8;
    odd = (dn * (256 - mo) + so * mo) >> 8;
  }
  return U8(even | (odd << 8));
}

// Runs step(d, s, m) along every row, steps of kStep units of B bytes (pixels, or the bytes of
// 24-bit rows) with the mask bytes of their pixels; the tail of a row, shorter than a step,
// goes through a step's worth of local bytes.
template <int B, int kStep, bool kSource, bool kMasked, class Step>
void EachStep(const MixJob& j, int units, Step step) {
  struct Tail {
    alignas(32) uint8_t s[32];
    alignas(32) uint8_t d[32];
    alignas(32) uint8_t m[32];
  };
  for (int y = 0; y < j.h; ++y) {
    uint8_t* d = j.dst + y * j.dstPitch;
    const uint8_t* s = kSource ? j.src + y * j.srcPitch : nullptr;
    const uint8_t* m = kMasked ? j.mask + y * j.maskPitch : nullptr;
    int x = 0;
    for (; x + kStep <= units; x += kStep)
      step(d + B * x, kSource ? s + B * x : nullptr, kMasked ? m + x : nullptr);
    if (x < units) {
      const size_t n = static_cast<size_t>(units - x);
      Tail t{};
      if (kSource) std::memcpy(t.s, s + B * x, B * n);
      std::memcpy(t.d, d + B * x, B * n);
      if (kMasked) std::memcpy(t.m, m + x, n);
      step(t.d, t.s, t.m);
      std::memcpy(d + B * x, t.d, B * n);
    }
  }
}

// Columns [from, to) of every row in whole steps of kStep pixels of B bytes, to as far as
// whole steps reach; returns to.
template <int B, int kStep, bool kSource, bool kMasked, class Step>
int WholeSteps(const MixJob& j, int from, Step step) {
  const int to = from + (j.w - from) / kStep * kStep;
  if (to == from) return from;
  for (int y = 0; y < j.h; ++y) {
    uint8_t* d = j.dst + y * j.dstPitch;
    const uint8_t* s = kSource ? j.src + y * j.srcPitch : nullptr;
    const uint8_t* m = kMasked ? j.mask + y * j.maskPitch : nullptr;
    for (int x = from; x < to; x += kStep)
      step(d + B * x, kSource ? s + B * x : nullptr, kMasked ? m + x : nullptr);
  }
  return to;
}

// Columns [from, w) of every row by the scalar form.
template <int B, bool kSource, bool kMasked>
void ScalarColumns(const MixJob& j, int from) {
  if (from >= j.w) return;
  MixJob t = j;
  t.dst += B * from;
  if (kSource) t.src += B * from;
  if (kMasked) t.mask += from;
  t.w = j.w - from;
  scalar::MixRows(t);
}

template <int N, int Type, Mix R, bool Keyed>
int Steps16(const MixJob& j, int from) {
  using U16 = typename Vec<N>::U16;
  using Half = typename Vec<N>::MaskHalf;
  constexpr bool kSource = Keyed || (R != Mix::kShade && R != Mix::kShadeHalf);
  const uint16_t a = static_cast<uint16_t>(j.weight);
  const uint16_t key = static_cast<uint16_t>(j.key);
  return WholeSteps<2, N / 2, kSource, R == Mix::kMasked>(
      j, from, [&](uint8_t* d, const uint8_t* s, const uint8_t* m) {
        const U16 sv = kSource ? LoadV<U16>(s) : U16{};
        const U16 mv =
            R == Mix::kMasked ? U16(__builtin_convertvector(LoadV<Half>(m), U16)) : U16{};
        StoreV(d, Mix16<N, Type, R, Keyed>(sv, LoadV<U16>(d), mv, a, key));
      });
}

// Rows narrower than a step (small sprites, particles) go by half steps, then pixel by pixel,
// rather than through a step's worth of copied bytes.
template <int N, int Type, Mix R, bool Keyed>
void Rows16(const MixJob& j) {
  constexpr bool kSource = Keyed || (R != Mix::kShade && R != Mix::kShadeHalf);
  int from = Steps16<N, Type, R, Keyed>(j, 0);
  if constexpr (N > 16) from = Steps16<16, Type, R, Keyed>(j, from);
  ScalarColumns<2, kSource, R == Mix::kMasked>(j, from);
}

// 32-bit pixels: keyed on the low 24 bits; the fourth byte stays.
template <int N, Mix R, bool Keyed>
int Steps32(const MixJob& j, int from) {
  using U8 = typename Vec<N>::U8;
  using U32 = typename Vec<N>::U32;
  using Bytes = typename Vec<N>::MaskBytes;
  constexpr bool kSource = Keyed || (R != Mix::kShade && R != Mix::kShadeHalf);
  const uint16_t a = static_cast<uint16_t>(j.weight);
  return WholeSteps<4, N / 4, kSource, R == Mix::kMasked>(
      j, from, [&](uint8_t* d, const uint8_t* s, const uint8_t* m) {
        const U8 sv = kSource ? LoadV<U8>(s) : U8{};
        const U8 dv = LoadV<U8>(d);
        U8 mv{};
        if (R == Mix::kMasked)
          mv = U8(U32(__builtin_convertvector(LoadV<Bytes>(m), U32)) * 0x01010101u);
        const U32 d32 = U32(dv);
        U32 out = (U32(MixBytes<N, R>(sv, dv, mv, a)) & 0xFFFFFFu) | (d32 & 0xFF000000u);
        if (Keyed) {
          const U32 skip = U32((U32(sv) & 0xFFFFFFu) == j.key);
          out = (skip & d32) | (~skip & out);
        }
        StoreV(d, out);
      });
}

template <int N, Mix R, bool Keyed>
void Rows32(const MixJob& j) {
  constexpr bool kSource = Keyed || (R != Mix::kShade && R != Mix::kShadeHalf);
  int from = Steps32<N, R, Keyed>(j, 0);
  if constexpr (N > 16) from = Steps32<16, R, Keyed>(j, from);
  ScalarColumns<4, kSource, R == Mix::kMasked>(j, from);
}

// 24-bit pixels without a key: every byte is a channel, so rows go as bytes.
template <int N, Mix R>
void Rows24(const MixJob& j) {
  using U8 = typename Vec<N>::U8;
  constexpr bool kSource = R != Mix::kShade && R != Mix::kShadeHalf;
  const uint16_t a = static_cast<uint16_t>(j.weight);
  EachStep<1, N, kSource, false>(j, j.w * 3, [&](uint8_t* d, const uint8_t* s, const uint8_t*) {
    StoreV(d, MixBytes<N, R>(kSource ? LoadV<U8>(s) : U8{}, LoadV<U8>(d), U8{}, a));
  });
}

template <int N, Mix R, bool Keyed>
void RowsOfType(const MixJob& j) {
  switch (j.type) {
    case 15: Rows16<N, 15, R, Keyed>(j); break;
    case 16: Rows16<N, 16, R, Keyed>(j); break;
    case 24:
      // Keyed 24-bit pixels are tested three bytes at a time, and a mask byte weighs three
      // bytes, which the steps do not split.
      if (Keyed || R == Mix::kMasked)
        scalar::MixRows(j);
      else
        Rows24<N, R>(j);
      break;
    case 32: Rows32<N, R, Keyed>(j); break;
  }
}

template <int N, Mix R>
void RowsOfKey(const MixJob& j) {
  if (j.keyed)
    RowsOfType<N, R, true>(j);
  else
    RowsOfType<N, R, false>(j);
}

template <int N>
void VectorRows(const MixJob& j) {
  switch (j.rule) {
    case Mix::kHalf: RowsOfKey<N, Mix::kHalf>(j); break;
    case Mix::kBlend: RowsOfKey<N, Mix::kBlend>(j); break;
    case Mix::kShade: RowsOfKey<N, Mix::kShade>(j); break;
    case Mix::kShadeHalf: RowsOfKey<N, Mix::kShadeHalf>(j); break;
    case Mix::kMasked: RowsOfKey<N, Mix::kMasked>(j); break;
  }
}

}  // namespace
}  // namespace zarn::pixels
