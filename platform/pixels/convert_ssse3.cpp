// The SSSE3 form of the row conversions: byte shuffles gather 3-byte pixels into lanes and
// pack them back.
#include "pixels/convert_forms.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>

namespace zarn::pixels {
namespace {

// Four 3-byte pixels starting at byte `first` of a register into 32-bit lanes, blue low; the
// top byte of each lane is 0.
template <int First, bool Rgb>
inline __m128i Gather24(__m128i v) {
  constexpr int b = Rgb ? 2 : 0, r = Rgb ? 0 : 2;
  return _mm_shuffle_epi8(
      v, _mm_setr_epi8(First + b, First + 1, First + r, -1, First + 3 + b, First + 4, First + 3 + r,
                       -1, First + 6 + b, First + 7, First + 6 + r, -1, First + 9 + b, First + 10,
                       First + 9 + r, -1));
}

// Eight 3-byte pixels, reading exactly their 24 bytes.
template <bool Rgb>
inline void Load24x8(const uint8_t* s, __m128i* lo, __m128i* hi) {
  *lo = Gather24<0, Rgb>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  *hi = Gather24<4, Rgb>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)));
}

template <bool Six>
inline __m128i Lanes16(__m128i x) {
  if (Six)
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(x, 8), _mm_set1_epi32(0xF800)),
                                     _mm_and_si128(_mm_srli_epi32(x, 5), _mm_set1_epi32(0x07E0))),
                        _mm_and_si128(_mm_srli_epi32(x, 3), _mm_set1_epi32(0x1F)));
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(x, 9), _mm_set1_epi32(0x7C00)),
                                   _mm_and_si128(_mm_srli_epi32(x, 6), _mm_set1_epi32(0x03E0))),
                      _mm_and_si128(_mm_srli_epi32(x, 3), _mm_set1_epi32(0x1F)));
}

// The low 16 bits of each lane of two registers, in order.
inline __m128i Pack16(__m128i lo, __m128i hi) {
  const __m128i low = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  return _mm_unpacklo_epi64(_mm_shuffle_epi8(lo, low), _mm_shuffle_epi8(hi, low));
}

template <bool Rgb, bool Six>
void From24(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo, hi;
    Load24x8<Rgb>(s + 3 * i, &lo, &hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                     Pack16(Lanes16<Six>(lo), Lanes16<Six>(hi)));
  }
  constexpr Conversion c = Rgb ? (Six ? Conversion::kRgb24To565 : Conversion::kRgb24To555)
                               : (Six ? Conversion::kBgr24To565 : Conversion::kBgr24To555);
  Tail(c, s, i, n, d);
}

void Bgr24ToBgrx32(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo, hi;
    Load24x8<false>(s + 3 * i, &lo, &hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i + 16), hi);
  }
  Tail(Conversion::kBgr24ToBgrx32, s, i, n, d);
}

// Sixteen 4-byte pixels into 48 bytes of 3-byte pixels.
void Bgrx32ToBgr24(const uint8_t* s, int n, uint8_t* d) {
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(s + 4 * i);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(p), squeeze);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), squeeze);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), squeeze);
    const __m128i e = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), squeeze);
    __m128i* q = reinterpret_cast<__m128i*>(d + 3 * i);
    _mm_storeu_si128(q, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(q + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(q + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
  }
  Tail(Conversion::kBgrx32ToBgr24, s, i, n, d);
}

// 32-bit sources and 16-bit ones gain nothing over SSE2 here.
constexpr RowTable kRows = {
    &From24<false, true>,
    &From24<false, false>,
    &From24<true, true>,
    &From24<true, false>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &Bgr24ToBgrx32,
    &Bgrx32ToBgr24,
    nullptr,
};

}  // namespace

namespace convert_detail {
const ConvertRowFunction* Ssse3Rows() { return kRows; }
}  // namespace convert_detail
}  // namespace zarn::pixels

#endif
