// Colour fills, 32 bytes a store.
#include <immintrin.h>

#include "fill_forms.h"

namespace zarn::pixels::avx2 {

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  const size_t n = static_cast<size_t>(w) * bytes;
  if (n < 32) {
    sse2::Fill(dst, pitch, w, h, bytes, value);
    return;
  }
  const FillPattern p = PatternOf(bytes, value);
  auto at = [&p](size_t offset) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.bytes + offset));
  };
  const __m256i a = at(0), b = at(32), c = at(64), tail = at((n - 32) % 96);
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst + y * pitch;
    size_t i = 0;
    for (; i + 96 <= n; i += 96) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 64), c);
    }
    // Less than three stores are left: a, then b, then one ending at the row's end.
    if (i + 32 <= n) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
      i += 32;
      if (i + 32 <= n) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), b);
        i += 32;
      }
    }
    if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), tail);
  }
}

}  // namespace zarn::pixels::avx2
