// The AVX2 form of the row conversions: sixteen pixels a step.
#include "pixels/convert_forms.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace zarn::pixels {
namespace {

// Unaligned 32-byte loads and stores, so rows need no particular alignment.
inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Sixteen 3-byte pixels into two registers of eight 32-bit lanes, in memory order with the
// top byte 0, reading exactly their 48 bytes.
inline void Load24x16(const uint8_t* s, __m256i* lo, __m256i* hi) {
  // Each 128-bit half gets the 12 bytes of four pixels, then a shuffle spreads them.
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                          1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // After the permute, the low half holds bytes 0-15 and the high half bytes 12-27. The shuffle
  // works within each half and spreads its bytes 0-11, giving pixels 0-3 and 4-7; each -1 zeroes a
  // top byte.
  const __m256i first =
      _mm256_permutevar8x32_epi32(Load(s), _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
  // From s + 16, dwords 2-5 and 5-7 put bytes 24-39 and 36-47 into the two halves, giving pixels
  // 8-11 and 12-15. The repeated 7 fills bytes the shuffle never reads, so nothing past byte 47 is
  // used.
  const __m256i second =
      _mm256_permutevar8x32_epi32(Load(s + 16), _mm256_setr_epi32(2, 3, 4, 5, 5, 6, 7, 7));
  *lo = _mm256_shuffle_epi8(first, spread);
  *hi = _mm256_shuffle_epi8(second, spread);
}

// 32-bit lanes, the colour bytes in memory order, into 16-bit values in the low half of each.
template <bool Rgb, bool Six>
inline __m256i Lanes16(__m256i x) {
  // The same shifts and masks as the SSE2 form, over eight lanes; Bgr bytes FF, 00, 80 still give
  // 0x801F as 565.
  __m256i r, g;
  if (Six) {
    r = _mm256_and_si256(Rgb ? _mm256_slli_epi32(x, 8) : _mm256_srli_epi32(x, 8),
                         _mm256_set1_epi32(0xF800));
    g = _mm256_and_si256(_mm256_srli_epi32(x, 5), _mm256_set1_epi32(0x07E0));
  } else {
    r = _mm256_and_si256(Rgb ? _mm256_slli_epi32(x, 7) : _mm256_srli_epi32(x, 9),
                         _mm256_set1_epi32(0x7C00));
    g = _mm256_and_si256(_mm256_srli_epi32(x, 6), _mm256_set1_epi32(0x03E0));
  }
  const __m256i b = _mm256_and_si256(Rgb ? _mm256_srli_epi32(x, 19) : _mm256_srli_epi32(x, 3),
                                     _mm256_set1_epi32(0x1F));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// Sixteen 16-bit values in order from two registers of eight lanes (each below 0x10000).
inline __m256i Pack16(__m256i lo, __m256i hi) {
  // packus works within each 128-bit half, so its qwords hold pixels 0-3, 8-11, 4-7 and 12-15.
  // 0xD8 picks qwords 0, 2, 1, 3 to put them back in order. The unsigned pack keeps values up to
  // 0xFFFF unchanged, so no sign trick is needed.
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

template <bool Rgb, bool Six>
void From24(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  // Each step reads 48 source bytes and writes 32. Tail does the rest: n = 20 leaves 4 pixels,
  // from s + 48 into d + 32.
  for (; i + 16 <= n; i += 16) {
    __m256i lo, hi;
    Load24x16(s + 3 * i, &lo, &hi);
    Store(d + 2 * i, Pack16(Lanes16<Rgb, Six>(lo), Lanes16<Rgb, Six>(hi)));
  }
  constexpr Conversion c = Rgb ? (Six ? Conversion::kRgb24To565 : Conversion::kRgb24To555)
                               : (Six ? Conversion::kBgr24To565 : Conversion::kBgr24To555);
  Tail(c, s, i, n, d);
}

template <bool Rgb, bool Six>
void From32(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // Sixteen 4-byte pixels are 64 source bytes, hence two 32-byte loads.
    const __m256i lo = Load(s + 4 * i);
    const __m256i hi = Load(s + 4 * i + 32);
    Store(d + 2 * i, Pack16(Lanes16<Rgb, Six>(lo), Lanes16<Rgb, Six>(hi)));
  }
  constexpr Conversion c = Rgb ? (Six ? Conversion::kRgbx32To565 : Conversion::kRgbx32To555)
                               : (Six ? Conversion::kBgrx32To565 : Conversion::kBgrx32To555);
  Tail(c, s, i, n, d);
}

template <bool Six>
void From555(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  // Sixteen 2-byte pixels fill exactly one register.
  for (; i + 16 <= n; i += 16) {
    const __m256i v = Load(s + 2 * i);
    __m256i out;
    if (Six) {
      out = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x7FE0)), 1),
                            _mm256_and_si256(v, _mm256_set1_epi16(0x1F)));
    } else {
      out = _mm256_and_si256(v, _mm256_set1_epi16(0x7FFF));
    }
    Store(d + 2 * i, out);
  }
  Tail(Six ? Conversion::k555To565 : Conversion::k555To555, s, i, n, d);
}

void Bgr24ToBgrx32(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i lo, hi;
    Load24x16(s + 3 * i, &lo, &hi);
    // No mask is needed, as Load24x16 already zeroes the fourth byte.
    Store(d + 4 * i, lo);
    Store(d + 4 * i + 32, hi);
  }
  Tail(Conversion::kBgr24ToBgrx32, s, i, n, d);
}

void Bgrx32ToBgrx32(const uint8_t* s, int n, uint8_t* d) {
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  // Eight 4-byte pixels a step; the and clears each fourth byte.
  for (; i + 8 <= n; i += 8) Store(d + 4 * i, _mm256_and_si256(Load(s + 4 * i), colour));
  Tail(Conversion::kBgrx32ToBgrx32, s, i, n, d);
}

// The slots follow the order of Conversion; the null slot is Bgrx32 to Bgr24.
constexpr RowTable kRows = {
    &From24<false, true>, &From24<false, false>, &From24<true, true>, &From24<true, false>,
    &From32<false, true>, &From32<false, false>, &From32<true, true>, &From32<true, false>,
    &From555<true>,       &From555<false>,       &Bgr24ToBgrx32,      nullptr,
    &Bgrx32ToBgrx32,
};

}  // namespace

namespace convert_detail {
// Returns a pointer to the first entry of the static table.
const ConvertRowFunction* Avx2Rows() { return kRows; }
}  // namespace convert_detail
}  // namespace zarn::pixels

#endif
