// The vector registers the forms' kernels are written over (row_moves.h, fill_rows.h): each
// gives kBytes, and Load and Store of one register at any alignment. Each is defined only where
// its instructions are enabled, with internal linkage, so that a file built for wider
// instructions keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(__AVX2__) || defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace zarn::pixels {
namespace {

#if defined(__SSE2__)
struct Sse2Vector {
  static constexpr size_t kBytes = 16;
  static __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};
#endif

#if defined(__AVX2__)
struct Avx2Vector {
  static constexpr size_t kBytes = 32;
  static __m256i Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
};
#endif

#if defined(__AVX512F__)
struct Avx512Vector {
  static constexpr size_t kBytes = 64;
  static __m512i Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
};
#endif

}  // namespace
}  // namespace zarn::pixels
