// Plain and keyed copies, 32 bytes a step.
#include <immintrin.h>

#include <cstring>

#include "copy_forms.h"

namespace zarn::pixels::avx2 {
namespace {

template <int B>
struct Lanes;
template <>
struct Lanes<1> {
  static __m256i Set(uint32_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
  static __m256i Greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi8(a, b); }
  static __m256i Equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
  static constexpr uint32_t kSign = 0x80u;
};
template <>
struct Lanes<2> {
  static __m256i Set(uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
  static __m256i Greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
  static __m256i Equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi16(a, b); }
  static constexpr uint32_t kSign = 0x8000u;
};
template <>
struct Lanes<4> {
  static __m256i Set(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
  static __m256i Greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
  static __m256i Equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
  static constexpr uint32_t kSign = 0x80000000u;
};

struct Consts {
  __m256i mask, low, bias, limit, written;
};

// One step of 32 bytes, without branches (whether a step is keyed is rarely predictable in
// small pictures). Done twice over the same pixels it gives the same result, so a row's last
// step may overlap the one before. Range: the key is a range; else one value.
template <int B, bool Range>
inline __m256i Mixed(__m256i v, __m256i old, const Consts& c) {
  using L = Lanes<B>;
  const __m256i m = B <= 2 ? v : _mm256_and_si256(v, c.mask);
  const __m256i out = _mm256_and_si256(v, c.written);
  if (Range)
    return _mm256_blendv_epi8(old, out,
                              L::Greater(_mm256_xor_si256(L::Sub(m, c.low), c.bias), c.limit));
  return _mm256_blendv_epi8(out, old, L::Equal(m, c.low));
}

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <int B, bool Range>
void Keyed(const KeyedJob& j) {
  using L = Lanes<B>;
  constexpr int kStep = 32 / B;
  Consts c;
  c.mask = L::Set(j.key.mask);
  c.low = L::Set(j.key.low);
  c.bias = L::Set(L::kSign);
  c.limit = L::Set((j.key.high - j.key.low) ^ L::kSign);
  c.written = L::Set(B == 4 ? j.written : 0xFFFFFFFFu);
  // Held in locals: the stores may alias the job as far as the compiler knows.
  const int last = (j.w - kStep) * B;
  const uint8_t* s = j.src;
  uint8_t* d = j.dst;
  const ptrdiff_t sp = j.srcPitch, dp = j.dstPitch;
  const int h = j.h;
  if (j.w <= 2 * kStep) {
    // One or two steps a row (tiles and small sprites), every load before the stores.
    for (int y = 0; y < h; ++y, s += sp, d += dp) {
      const __m256i a = Load(s), b = Load(s + last);
      const __m256i oa = Load(d), ob = Load(d + last);
      Store(d, Mixed<B, Range>(a, oa, c));
      Store(d + last, Mixed<B, Range>(b, ob, c));
    }
    return;
  }
  for (int y = 0; y < h; ++y, s += sp, d += dp) {
    for (int x = 0; x < last; x += 32) Store(d + x, Mixed<B, Range>(Load(s + x), Load(d + x), c));
    Store(d + last, Mixed<B, Range>(Load(s + last), Load(d + last), c));
  }
}

template <int B>
void KeyedOf(const KeyedJob& j) {
  if (j.w < 32 / B) {
    sse2::CopyKeyed(j);
  } else if (j.key.high == j.key.low) {
    Keyed<B, false>(j);
  } else {
    Keyed<B, true>(j);
  }
}

inline void Move32(uint8_t* d, const uint8_t* s) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

inline void Row(uint8_t* d, const uint8_t* s, size_t n) {
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 64));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 96));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 64), e);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 96), f);
  }
  for (; i + 32 <= n; i += 32) Move32(d + i, s + i);
  if (i < n) Move32(d + n - 32, s + n - 32);
}

inline void Row16To31(uint8_t* d, const uint8_t* s, size_t n) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
}

}  // namespace

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (rowBytes < 16) {
    for (int y = 0; y < h; ++y) CopyShortRow(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  } else if (rowBytes < 32) {
    for (int y = 0; y < h; ++y) Row16To31(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  } else if (rowBytes <= kLongRow) {
    for (int y = 0; y < h; ++y) Row(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  } else {
    for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  }
}

void CopyKeyed(const KeyedJob& job) {
  switch (job.bytes) {
    case 1: KeyedOf<1>(job); break;
    case 2: KeyedOf<2>(job); break;
    case 3: ssse3::CopyKeyed(job); break;
    default: KeyedOf<4>(job); break;
  }
}

}  // namespace zarn::pixels::avx2
