// Plain and keyed copies, 32 bytes a step.
#include <immintrin.h>

#include <cstring>

#include "copy_forms.h"
#include "kept_runs.h"
#include "row_moves.h"
#include "vectors.h"

namespace zarn::pixels::avx2 {
namespace {

// The key test for 256-bit registers, written here in intrinsics rather than taken from
// lanes.h's: written once over a vector type, the AVX2 keyed copy ran 8 % more instructions on
// a 32 x 32 keyed sprite and 14 % more on a 256 x 256 one (callgrind, g++ 12 -O2).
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

// Steps a row from which a picture counts as wide.
constexpr int kWide = 4;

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

// All ones in the lanes of pixels that are copied.
template <int B, bool Range>
inline __m256i Kept(__m256i v, const Consts& c) {
  using L = Lanes<B>;
  const __m256i m = B <= 2 ? v : _mm256_and_si256(v, c.mask);
  if (Range) return L::Greater(_mm256_xor_si256(L::Sub(m, c.low), c.bias), c.limit);
  return _mm256_xor_si256(L::Equal(m, c.low), _mm256_set1_epi32(-1));
}

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <int B, bool Range>
inline void Chunk(uint8_t* d, const uint8_t* s, const Consts& c) {
  const __m256i v0 = Load(s), v1 = Load(s + 32), v2 = Load(s + 64), v3 = Load(s + 96);
  const __m256i k0 = Kept<B, Range>(v0, c), k1 = Kept<B, Range>(v1, c), k2 = Kept<B, Range>(v2, c),
                k3 = Kept<B, Range>(v3, c);
  const __m256i all = _mm256_and_si256(_mm256_and_si256(k0, k1), _mm256_and_si256(k2, k3));
  if (_mm256_testc_si256(all, _mm256_set1_epi32(-1))) {
    Store(d, _mm256_and_si256(v0, c.written));
    Store(d + 32, _mm256_and_si256(v1, c.written));
    Store(d + 64, _mm256_and_si256(v2, c.written));
    Store(d + 96, _mm256_and_si256(v3, c.written));
    return;
  }
  const __m256i any = _mm256_or_si256(_mm256_or_si256(k0, k1), _mm256_or_si256(k2, k3));
  if (_mm256_testz_si256(any, any)) return;
  Store(d, _mm256_blendv_epi8(Load(d), _mm256_and_si256(v0, c.written), k0));
  Store(d + 32, _mm256_blendv_epi8(Load(d + 32), _mm256_and_si256(v1, c.written), k1));
  Store(d + 64, _mm256_blendv_epi8(Load(d + 64), _mm256_and_si256(v2, c.written), k2));
  Store(d + 96, _mm256_blendv_epi8(Load(d + 96), _mm256_and_si256(v3, c.written), k3));
}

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
    // One or two steps a row (tiles and small sprites). A row with no keyed pixel, as whole
    // tiles have them, is stored as it is, without reading the destination.
    const __m256i all = _mm256_set1_epi32(-1);
    for (int y = 0; y < h; ++y, s += sp, d += dp) {
      const __m256i a = Load(s), b = Load(s + last);
      const __m256i ka = Kept<B, Range>(a, c), kb = Kept<B, Range>(b, c);
      if (_mm256_testc_si256(_mm256_and_si256(ka, kb), all)) {
        Store(d, _mm256_and_si256(a, c.written));
        Store(d + last, _mm256_and_si256(b, c.written));
        continue;
      }
      const __m256i oa = Load(d), ob = Load(d + last);
      Store(d, _mm256_blendv_epi8(oa, _mm256_and_si256(a, c.written), ka));
      Store(d + last, _mm256_blendv_epi8(ob, _mm256_and_si256(b, c.written), kb));
    }
    return;
  }
  if (j.w < kWide * kStep) {
    for (int y = 0; y < h; ++y, s += sp, d += dp) {
      for (int x = 0; x < last; x += 32) Store(d + x, Mixed<B, Range>(Load(s + x), Load(d + x), c));
      Store(d + last, Mixed<B, Range>(Load(s + last), Load(d + last), c));
    }
    return;
  }
  // Wide pictures go by chunks of four steps: a chunk wholly keyed is left alone, one with no
  // keyed pixel stored as it is, the others mixed. Keyed and opaque stretches are long there,
  // so the chunk's branch is seldom mispredicted, and an edge costs one misprediction a chunk
  // instead of one a step.
  const int chunked = (j.w * B) / 128 * 128;
  for (int y = 0; y < h; ++y, s += sp, d += dp) {
    for (int x = 0; x < chunked; x += 128) Chunk<B, Range>(d + x, s + x, c);
    int x = chunked;
    for (; x < last; x += 32) Store(d + x, Mixed<B, Range>(Load(s + x), Load(d + x), c));
    if (x < j.w * B) Store(d + last, Mixed<B, Range>(Load(s + last), Load(d + last), c));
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

using Moves32 = RowMoves<Avx2Vector>;

void MoveSpan32(uint8_t* d, const uint8_t* s, size_t n) {
  if (n < 16) {
    CopyShortRow(d, s, n);
  } else if (n < 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
  } else if (n <= 64) {
    Moves32::Two(d, s, n);
  } else if (n <= 128) {
    Moves32::Four(d, s, n);
  } else if (n <= kLongRow) {
    Moves32::Long(d, s, n);
  } else {
    std::memcpy(d, s, n);
  }
}

template <int B, bool Range>
int KeptRunsOf(const uint8_t* row, int w, const Key& key, uint16_t* bounds) {
  using L = Lanes<B>;
  Consts c;
  c.mask = L::Set(key.mask);
  c.low = L::Set(key.low);
  c.bias = L::Set(L::kSign);
  c.limit = L::Set((key.high - key.low) ^ L::kSign);
  c.written = _mm256_set1_epi32(-1);
  return RunsBySteps<B, 32>(row, w, key, bounds, [&c](const uint8_t* p) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(Kept<B, Range>(Load(p), c)));
  });
}

template <int B>
int KeptRunsOf(const uint8_t* row, int w, const Key& key, uint16_t* bounds) {
  return key.high == key.low ? KeptRunsOf<B, false>(row, w, key, bounds)
                             : KeptRunsOf<B, true>(row, w, key, bounds);
}

}  // namespace

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (rowBytes < 32)
    sse2::CopyRows(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 64)
    Rows<Moves32::Two>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 128)
    Rows<Moves32::Four>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= kLongRow)
    Rows<Moves32::Long>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else
    for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstPitch, src + y * srcPitch, rowBytes);
}

void CopyKeyed(const KeyedJob& job) {
  switch (job.bytes) {
    case 1: KeyedOf<1>(job); break;
    case 2: KeyedOf<2>(job); break;
    default: KeyedOf<4>(job); break;
  }
}

int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds) {
  switch (bytes) {
    case 1: return KeptRunsOf<1>(row, w, key, bounds);
    case 2: return KeptRunsOf<2>(row, w, key, bounds);
    default: return KeptRunsOf<4>(row, w, key, bounds);
  }
}

void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes) {
  CopyRunsWith<MoveSpan32>(dst, dstPitch, picture, picturePitch, runs, left, top, w, h, bytes);
}

}  // namespace zarn::pixels::avx2
