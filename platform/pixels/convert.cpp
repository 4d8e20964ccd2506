// The row conversions: what they share, and the SSE2 form (the x86-64 floor).
#include <cstring>

#include "pixels/convert_forms.h"
#include "pixels/dispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::pixels {

// Bytes per source pixel. Tail multiplies the vector loop's stopping index by this to find where
// the scalar rest begins. Every 32-bit source, the default case included, takes 4.
int SourceBytes(Conversion c) {
  switch (c) {
    case Conversion::kBgr24To565:
    case Conversion::kBgr24To555:
    case Conversion::kRgb24To565:
    case Conversion::kRgb24To555:
    case Conversion::kBgr24ToBgrx32: return 3;
    case Conversion::k555To565:
    case Conversion::k555To555: return 2;
    default: return 4;
  }
}

// Bytes per destination pixel, the other half of Tail's offset. Only the two 4-byte outputs take 4
// and the packed 3-byte output takes 3; every 16-bit output falls to the default 2.
int DestBytes(Conversion c) {
  switch (c) {
    case Conversion::kBgr24ToBgrx32:
    case Conversion::kBgrx32ToBgrx32: return 4;
    case Conversion::kBgrx32ToBgr24: return 3;
    default: return 2;
  }
}

// Maps each source byte through a 256-entry table and writes the low destBytes bytes of the entry:
// byte by byte, low first, for 3 bytes, and in host order for 2 and 4. A destBytes outside 1-4
// writes nothing.
void IndexedRow(const uint8_t* s, int n, const uint32_t* table, int destBytes, uint8_t* d) {
  switch (destBytes) {
    case 1:
      for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(table[s[i]]);
      break;
    case 2: {
      // Whole 16-bit stores from a table of 16-bit entries.
      uint16_t narrow[256];
      // Narrows all 256 entries whatever n is, so the table must hold 256 entries even for a short
      // row.
      for (int v = 0; v < 256; ++v) narrow[v] = static_cast<uint16_t>(table[v]);
      for (int i = 0; i < n; ++i) std::memcpy(d + 2 * i, &narrow[s[i]], 2);
      break;
    }
    case 3:
      // An entry of 0x00AABBCC gives the bytes CC, BB, AA; its top byte is dropped.
      for (int i = 0; i < n; ++i, d += 3) {
        const uint32_t v = table[s[i]];
        d[0] = static_cast<uint8_t>(v);
        d[1] = static_cast<uint8_t>(v >> 8);
        d[2] = static_cast<uint8_t>(v >> 16);
      }
      break;
    case 4:
      for (int i = 0; i < n; ++i) std::memcpy(d + 4 * i, &table[s[i]], 4);
      break;
    default: break;
  }
}

namespace scalar {
// Destination pixel i is byte i of planes 0, 1, 2 and 3, in that order, so n pixels write 4n
// bytes.
void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d) {
  for (int i = 0; i < n; ++i, d += 4) {
    d[0] = planes[0][i];
    d[1] = planes[1][i];
    d[2] = planes[2][i];
    d[3] = planes[3][i];
  }
}
}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {
void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d) {
  int i = 0;
  // Each step takes 16 bytes from each plane and writes 64 output bytes.
  for (; i + 16 <= n; i += 16) {
    auto load = [i](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    };
    const __m128i a = load(planes[0]), b = load(planes[1]);
    const __m128i c = load(planes[2]), e = load(planes[3]);
    // The byte unpacks pair plane 0 with plane 1 and plane 2 with plane 3. The Lo halves hold
    // pixels 0-7 and the Hi halves pixels 8-15.
    const __m128i abLo = _mm_unpacklo_epi8(a, b), abHi = _mm_unpackhi_epi8(a, b);
    const __m128i ceLo = _mm_unpacklo_epi8(c, e), ceHi = _mm_unpackhi_epi8(c, e);
    __m128i* q = reinterpret_cast<__m128i*>(d + 4 * i);
    // The 16-bit unpacks join each pair into 4-byte pixels, so the four stores carry pixels 0-3,
    // 4-7, 8-11 and 12-15.
    _mm_storeu_si128(q, _mm_unpacklo_epi16(abLo, ceLo));
    _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(abLo, ceLo));
    _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(abHi, ceHi));
    _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(abHi, ceHi));
  }
  // For n = 20 the loop stops at i = 16, and the scalar form writes the last 4 pixels, starting at
  // offset 16 in each plane and 64 in d.
  if (i < n) {
    const uint8_t* const rest[4] = {planes[0] + i, planes[1] + i, planes[2] + i, planes[3] + i};
    scalar::Interleave4(rest, n - i, d + 4 * i);
  }
}
}  // namespace sse2
#endif

// An n of zero or less returns before any kernel is looked up.
void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d, Form form) {
  if (n > 0) KernelsOf(form).interleave4(planes, n, d);
}

void Interleave4(const uint8_t* const planes[4], int n, uint8_t* d) {
  if (n > 0) Active().interleave4(planes, n, d);
}

#if defined(__SSE2__)
namespace {

// Four pixels in 32-bit lanes (the colour bytes in memory order, the top byte anything) into
// four 16-bit values, each in the low half of its lane.
template <bool Rgb, bool Six>
inline __m128i Lanes16(__m128i x) {
  // Within x, the three colour bytes sit at bits 0-7, 8-15 and 16-23. For Bgr, red is the third
  // byte and blue the first; Rgb swaps the two, so red shifts left and blue shifts right by 19.
  const __m128i bits5 = _mm_set1_epi32(0x1F);
  __m128i r, g, b;
  if (Six) {
    // 565 moves red's top five bits to 11-15 and green's top six to 5-10. Bgr bytes FF, 00, 80
    // give x = 0x8000FF, then red 0x8000, green 0 and blue 0x1F, so the result is 0x801F.
    r = Rgb ? _mm_slli_epi32(x, 8) : _mm_srli_epi32(x, 8);
    g = _mm_and_si128(_mm_srli_epi32(x, 5), _mm_set1_epi32(0x07E0));
    r = _mm_and_si128(r, _mm_set1_epi32(0xF800));
  } else {
    // 555 moves red to bits 10-14 and green's top five bits to 5-9; bit 15 stays 0.
    r = Rgb ? _mm_slli_epi32(x, 7) : _mm_srli_epi32(x, 9);
    g = _mm_and_si128(_mm_srli_epi32(x, 6), _mm_set1_epi32(0x03E0));
    r = _mm_and_si128(r, _mm_set1_epi32(0x7C00));
  }
  // The 0x1F mask keeps only the blue bits, so a lane's top byte never reaches the result.
  b = _mm_and_si128(Rgb ? _mm_srli_epi32(x, 19) : _mm_srli_epi32(x, 3), bits5);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

// Eight 16-bit values from two groups of four lanes (each value below 0x10000, so it is
// sign-extended first and the signed pack keeps it).
inline __m128i Pack16(__m128i lo, __m128i hi) {
  // In the signed pack, values from 0x8000 to 0xFFFF would saturate to 0x7FFF. Sign-extending the
  // low half makes them negative, and a negative value packs to the same 16 bits: 0x801F becomes
  // 0xFFFF801F and packs back to 0x801F.
  lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
  hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
  return _mm_packs_epi32(lo, hi);
}

// Four 3-byte pixels at the start of g into 32-bit lanes.
inline __m128i Spread24(__m128i g) {
  // The lanes take bytes 0-3, 3-6, 6-9 and 9-12, so each lane's top byte is the first byte of the
  // next pixel, never past byte 12.
  const __m128i a = _mm_unpacklo_epi32(g, _mm_srli_si128(g, 3));
  const __m128i b = _mm_unpacklo_epi32(_mm_srli_si128(g, 6), _mm_srli_si128(g, 9));
  return _mm_unpacklo_epi64(a, b);
}

// Eight 3-byte pixels, reading exactly their 24 bytes.
inline void Load24x8(const uint8_t* s, __m128i* lo, __m128i* hi) {
  *lo = Spread24(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  *hi = Spread24(_mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)), 4));
}

// Eight pixels a step: 24 source bytes in, 16 destination bytes out.
template <bool Rgb, bool Six>
void Sse2From24(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo, hi;
    Load24x8(s + 3 * i, &lo, &hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                     Pack16(Lanes16<Rgb, Six>(lo), Lanes16<Rgb, Six>(hi)));
  }
  // The scalar conversion that matches these template arguments, so Tail finishes the row with the
  // same formula. With n = 13 the loop stops at i = 8, and Tail converts 5 pixels from s + 24 into
  // d + 16.
  constexpr Conversion c = Rgb ? (Six ? Conversion::kRgb24To565 : Conversion::kRgb24To555)
                               : (Six ? Conversion::kBgr24To565 : Conversion::kBgr24To555);
  Tail(c, s, i, n, d);
}

template <bool Rgb, bool Six>
void Sse2From32(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // Two loads of four 4-byte pixels each; Lanes16's masks discard every fourth byte.
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                     Pack16(Lanes16<Rgb, Six>(lo), Lanes16<Rgb, Six>(hi)));
  }
  constexpr Conversion c = Rgb ? (Six ? Conversion::kRgbx32To565 : Conversion::kRgbx32To555)
                               : (Six ? Conversion::kBgrx32To565 : Conversion::kBgrx32To555);
  Tail(c, s, i, n, d);
}

template <bool Six>
void Sse2From555(const uint8_t* s, int n, uint8_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
    __m128i out;
    if (Six) {
      // 0x7FE0 keeps red and green, and the shift by one puts red at 11-15 and leaves green's
      // lowest bit 0; blue stays put. 0x7FFF becomes 0xFFDF.
      out = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x7FE0)), 1),
                         _mm_and_si128(v, _mm_set1_epi16(0x1F)));
    } else {
      out = _mm_and_si128(v, _mm_set1_epi16(0x7FFF));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), out);
  }
  Tail(Six ? Conversion::k555To565 : Conversion::k555To555, s, i, n, d);
}

void Sse2Bgr24ToBgrx32(const uint8_t* s, int n, uint8_t* d) {
  // Clears the top byte, which Spread24 fills with the next pixel's first byte, so the output
  // matches the reference's 0.
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo, hi;
    Load24x8(s + 3 * i, &lo, &hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_and_si128(lo, colour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i + 16), _mm_and_si128(hi, colour));
  }
  Tail(Conversion::kBgr24ToBgrx32, s, i, n, d);
}

void Sse2Bgrx32ToBgrx32(const uint8_t* s, int n, uint8_t* d) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  // Four pixels a step, 16 bytes each way.
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_and_si128(v, colour));
  }
  Tail(Conversion::kBgrx32ToBgrx32, s, i, n, d);
}

// The slots follow the order of Conversion, as kScalarRows does. The null slot is Bgrx32 to Bgr24,
// which this form has no kernel of its own for.
constexpr RowTable kSse2Rows = {
    &Sse2From24<false, true>, &Sse2From24<false, false>, &Sse2From24<true, true>,
    &Sse2From24<true, false>, &Sse2From32<false, true>,  &Sse2From32<false, false>,
    &Sse2From32<true, true>,  &Sse2From32<true, false>,  &Sse2From555<true>,
    &Sse2From555<false>,      &Sse2Bgr24ToBgrx32,        nullptr,
    &Sse2Bgrx32ToBgrx32,
};

}  // namespace

namespace convert_detail {
// The table has static storage, so the pointer to its first entry stays valid.
const ConvertRowFunction* Sse2Rows() { return kSse2Rows; }
}  // namespace convert_detail
#endif

ConvertRowFunction ConvertRow(Conversion c, Form form) {
  const int index = static_cast<int>(c);
  // A value outside the enum's range, such as a cast integer, returns null instead of reading past
  // the table.
  if (index < 0 || index >= kConversionCount) return nullptr;
  return KernelsOf(form).convert[index];
}

ConvertRowFunction ConvertRow(Conversion c) {
  const int index = static_cast<int>(c);
  if (index < 0 || index >= kConversionCount) return nullptr;
  return Active().convert[index];
}

}  // namespace zarn::pixels
