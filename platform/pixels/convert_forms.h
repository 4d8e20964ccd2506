// What the forms of the row conversions share: the per-pixel formulas (the reference, and the
// tail of every vector loop) and each form's table of kernels.
//
// Everything here has internal linkage on purpose: the files of the wider forms are compiled
// for other instruction sets, and a shared inline copy built for AVX2 must never be the one
// the linker keeps for the SSE2 file.
#pragma once

#include <cstdint>

#include "platform/pixels/convert.h"

namespace zarn::pixels {
namespace {

using RowTable = ConvertRowFunction[kConversionCount];

// Blue in bits 0-7, green 8-15, red 16-23, whatever order the bytes have in memory.
template <bool Rgb>
inline uint32_t LoadBgr(const uint8_t* p) {
  const uint32_t b = p[Rgb ? 2 : 0], g = p[1], r = p[Rgb ? 0 : 2];
  return b | g << 8 | r << 16;
}

inline uint32_t To565(uint32_t bgr) {
  return ((bgr >> 8) & 0xF800) | ((bgr >> 5) & 0x07E0) | ((bgr >> 3) & 0x001F);
}
inline uint32_t To555(uint32_t bgr) {
  return ((bgr >> 9) & 0x7C00) | ((bgr >> 6) & 0x03E0) | ((bgr >> 3) & 0x001F);
}

inline uint32_t Load16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

template <int SourceBytes, bool Rgb, bool Six>
void ScalarTo16(const uint8_t* s, int n, uint8_t* d) {
  for (int i = 0; i < n; ++i, s += SourceBytes, d += 2) {
    const uint32_t bgr = LoadBgr<Rgb>(s);
    Store16(d, Six ? To565(bgr) : To555(bgr));
  }
}

inline void Scalar555To565(const uint8_t* s, int n, uint8_t* d) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = Load16(s + 2 * i);
    Store16(d + 2 * i, ((v & 0x7FE0) << 1) | (v & 0x1F));
  }
}

inline void Scalar555To555(const uint8_t* s, int n, uint8_t* d) {
  for (int i = 0; i < n; ++i) Store16(d + 2 * i, Load16(s + 2 * i) & 0x7FFF);
}

// Three colour bytes from SourceBytes-byte pixels into DestBytes-byte pixels, the fourth
// destination byte 0.
template <int SourceBytes, int DestBytes>
void ScalarBytes(const uint8_t* s, int n, uint8_t* d) {
  for (int i = 0; i < n; ++i, s += SourceBytes, d += DestBytes) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if constexpr (DestBytes == 4) d[3] = 0;
  }
}

// The reference kernels, in the order of Conversion.
constexpr RowTable kScalarRows = {
    &ScalarTo16<3, false, true>,
    &ScalarTo16<3, false, false>,
    &ScalarTo16<3, true, true>,
    &ScalarTo16<3, true, false>,
    &ScalarTo16<4, false, true>,
    &ScalarTo16<4, false, false>,
    &ScalarTo16<4, true, true>,
    &ScalarTo16<4, true, false>,
    &Scalar555To565,
    &Scalar555To555,
    &ScalarBytes<3, 4>,
    &ScalarBytes<4, 3>,
    &ScalarBytes<4, 4>,
};

// The rest of a row that a vector loop stopped short of, done i pixels in.
inline void Tail(Conversion c, const uint8_t* s, int i, int n, uint8_t* d) {
  if (i >= n) return;
  kScalarRows[static_cast<int>(c)](s + static_cast<int64_t>(i) * SourceBytes(c), n - i,
                                   d + static_cast<int64_t>(i) * DestBytes(c));
}

}  // namespace

namespace convert_detail {
// Each wider form's kernels, by Conversion; null where the form has none of its own.
const ConvertRowFunction* Sse2Rows();
const ConvertRowFunction* Ssse3Rows();
const ConvertRowFunction* Avx2Rows();
}  // namespace convert_detail

namespace scalar {
void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d);
}
namespace sse2 {
void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d);
}

}  // namespace zarn::pixels
