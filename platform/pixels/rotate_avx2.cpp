// Rotated spans, eight pixels a step: the source positions in 32-bit lanes, the pixels read
// with one gather. The positions of a row move linearly, so when its two ends fit in 32 bits
// every position between does, and the lanes' arithmetic (modulo 2^32) gives them exactly.
#include <immintrin.h>

#include <cstring>

#include "rotate_forms.h"

namespace zarn::pixels::avx2 {
namespace {

inline bool Fits32(int64_t a) { return a >= -2147483647LL - 1 && a <= 2147483647LL; }
inline int64_t Clamp(int64_t a, int64_t hi) { return a < 0 ? 0 : a > hi ? hi : a; }
inline int64_t Larger(int64_t a, int64_t b) { return a > b ? a : b; }

// Pixels [0, n) of a step's eight, written through local bytes.
template <int B>
inline void StoreSome(uint8_t* d, __m128i pixels, __m128i skip, int n) {
  // Only n * B bytes of the destination are read and written, so a short last step never touches
  // memory past the row's end; lanes marked in skip take the old bytes.
  alignas(16) uint8_t under[16];
  std::memcpy(under, d, static_cast<size_t>(n) * B);
  const __m128i old = _mm_load_si128(reinterpret_cast<const __m128i*>(under));
  _mm_store_si128(reinterpret_cast<__m128i*>(under), _mm_blendv_epi8(pixels, old, skip));
  std::memcpy(d, under, static_cast<size_t>(n) * B);
}

template <int B, bool Keyed>
void Row(const RotatedRow& r, uint32_t key, RotatedRowFn fallback) {
  const int64_t n = r.count;
  // A row falls back to the scalar form whenever the eight-lane path can't run; an empty row draws
  // nothing.
  if (n <= 0) return;
  // ua and ub are the first and last pixels' positions, as in the scalar form. The test below
  // sends the row to the scalar form when any of them leaves 32 bits, when the pitch is not
  // positive, or when the rectangle's byte offsets could reach 2^31.
  const int64_t ua = r.u + r.uStep, ub = r.u + n * r.uStep;
  const int64_t va = r.v + r.vStep, vb = r.v + n * r.vStep;
  const ptrdiff_t pitch = r.srcPitch;
  // Byte offsets of the rectangle's pixels in 32 bits; smaller pixels are read four bytes at
  // a time, which must stay inside the source's memory.
  bool vector = Fits32(ua) && Fits32(ub) && Fits32(va) && Fits32(vb) && pitch > 0 &&
                r.vMax * pitch + (r.uMax + 1) * B < (1LL << 31);
  // The gather reads four bytes at each offset. For 1- and 2-byte pixels, the furthest pixel any
  // lane can reach comes from the larger ends clamped to the rectangle, and it needs four readable
  // bytes before srcEnd: B = 1, pitch 100, last row 2 and last column 50 need 254 bytes.
  if (vector && B < 4) {
    const int64_t lastRow = Clamp(Larger(va, vb) >> 16, r.vMax);
    const int64_t lastCol = Clamp(Larger(ua, ub) >> 16, r.uMax);
    vector = lastRow * pitch + lastCol * B + 4 <= r.srcEnd - r.src;
  }
  if (!vector) {
    fallback(r, key);
    return;
  }
  auto inside = [](int64_t a, int64_t hi) { return a >= 0 && a <= hi; };
  // This is the scalar form's test: with both ends inside, every position is inside, and the
  // per-lane clamps are skipped.
  const bool clamp = !(inside(ua >> 16, r.uMax) && inside(ub >> 16, r.uMax) &&
                       inside(va >> 16, r.vMax) && inside(vb >> 16, r.vMax));

  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Lane i starts at ua + i * uStep, worked modulo 2^32; the casts through uint32_t keep the low
  // 32 bits of the step.
  __m256i u = _mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int32_t>(ua)),
      _mm256_mullo_epi32(lane,
                         _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(r.uStep)))));
  __m256i v = _mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int32_t>(va)),
      _mm256_mullo_epi32(lane,
                         _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(r.vStep)))));
  // One step moves every lane on by eight pixels.
  const __m256i u8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(8 * r.uStep)));
  const __m256i v8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(8 * r.vStep)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i uMax = _mm256_set1_epi32(static_cast<int32_t>(r.uMax));
  const __m256i vMax = _mm256_set1_epi32(static_cast<int32_t>(r.vMax));
  const __m256i pitchV = _mm256_set1_epi32(static_cast<int32_t>(pitch));
  const __m256i low24 = _mm256_set1_epi32(0xFFFFFF);
  const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i key32 = _mm256_set1_epi32(static_cast<int32_t>(key));
  const int* base = reinterpret_cast<const int*>(r.src);
  uint8_t* d = r.dst;
  for (int64_t k = 0; k < n; k += 8, d += 8 * B) {
    // The arithmetic shift keeps negative positions negative, so the clamp pins them to 0.
    __m256i col = _mm256_srai_epi32(u, 16), row = _mm256_srai_epi32(v, 16);
    u = _mm256_add_epi32(u, u8);
    v = _mm256_add_epi32(v, v8);
    if (clamp) {
      col = _mm256_min_epi32(_mm256_max_epi32(col, zero), uMax);
      row = _mm256_min_epi32(_mm256_max_epi32(row, zero), vMax);
    }
    const __m256i scaled = B == 4   ? _mm256_slli_epi32(col, 2)
                           : B == 2 ? _mm256_slli_epi32(col, 1)
                                    : col;
    // This is the byte offset of each lane's pixel from src. Clamped or inside, it stays below the
    // 2^31 bound checked above, and the gathers use scale 1 to read it as bytes.
    const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(row, pitchV), scaled);
    const int left = n - k < 8 ? static_cast<int>(n - k) : 8;
    // Lanes past the row's end are inactive: with left = 3, only lanes 0 to 2 are set.
    const __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
    // Inactive lanes read no memory and come back as zero.
    const __m256i got = left == 8 ? _mm256_i32gather_epi32(base, offset, 1)
                                  : _mm256_mask_i32gather_epi32(zero, base, offset, active, 1);
    if (B == 4) {
      const __m256i value = _mm256_and_si256(got, low24);
      // Only the low 24 bits of the source are compared with the key. A destination pixel keeps
      // its top byte whether it is written or skipped.
      const __m256i skip = Keyed ? _mm256_cmpeq_epi32(value, key32) : zero;
      int* to = reinterpret_cast<int*>(d);
      if (left == 8) {
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        __m256i out = _mm256_or_si256(value, _mm256_and_si256(under, top));
        if (Keyed) out = _mm256_blendv_epi8(out, under, skip);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
      } else {
        // The masked load and store touch only active lanes, and the store also leaves out keyed
        // lanes.
        const __m256i under = _mm256_maskload_epi32(to, active);
        const __m256i out = _mm256_or_si256(value, _mm256_and_si256(under, top));
        _mm256_maskstore_epi32(to, _mm256_andnot_si256(skip, active), out);
      }
    } else {
      // The low bytes of each lane, together in the low 128 bits.
      const __m256i pick =
          B == 2 ? _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                    4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)
                 : _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                    4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
      // The shuffle packs each 128-bit half's low bytes into its first dwords. The permute then
      // joins the two halves' packed dwords at the bottom, giving eight 16-bit or eight 8-bit
      // pixels.
      const __m256i packed = _mm256_shuffle_epi8(got, pick);
      const __m128i pixels = _mm256_castsi256_si128(
          _mm256_permutevar8x32_epi32(packed, B == 2 ? _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)
                                                     : _mm256_setr_epi32(0, 4, 1, 2, 3, 5, 6, 7)));
      const __m128i skip = !Keyed ? _mm_setzero_si128()
                           : B == 2
                               ? _mm_cmpeq_epi16(pixels, _mm_set1_epi16(static_cast<short>(key)))
                               : _mm_cmpeq_epi8(pixels, _mm_set1_epi8(static_cast<char>(key)));
      // A full step writes 16 bytes for 16-bit pixels and 8 bytes for 8-bit ones.
      if (left == 8 && B == 2) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(pixels, under, skip));
      } else if (left == 8) {
        const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(pixels, under, skip));
      } else {
        StoreSome<B>(d, pixels, skip, left);
      }
    }
  }
}

RotatedRowFn Scalar(int bytes, bool keyed) { return scalar::RotatedRowFor(bytes, keyed); }

// One function a case, so that a row costs one call.
template <int B, bool Keyed>
void Drawn(const RotatedRow& r, uint32_t key) {
  // The fallback is looked up once per case, on that case's first call.
  static const RotatedRowFn fallback = Scalar(B, Keyed);
  Row<B, Keyed>(r, key, fallback);
}

}  // namespace

// Only 1-, 2- and 4-byte pixels have a form here; other sizes give nullptr.
RotatedRowFn RotatedRowFor(int bytes, bool keyed) {
  switch (bytes) {
    case 1: return keyed ? Drawn<1, true> : Drawn<1, false>;
    case 2: return keyed ? Drawn<2, true> : Drawn<2, false>;
    case 4: return keyed ? Drawn<4, true> : Drawn<4, false>;
    default: return nullptr;
  }
}

}  // namespace zarn::pixels::avx2
