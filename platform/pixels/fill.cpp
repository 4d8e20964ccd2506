// Colour fills: the scalar form (the reference), the SSE2 form and the one place that picks a
// form.
#include "platform/pixels/fill.h"

#include <cstring>

#include "fill_forms.h"
#include "platform/pixels/cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::pixels {

FillPattern PatternOf(int bytes, uint32_t value) {
  FillPattern p;
  for (int i = 0; i < 128; ++i) p.bytes[i] = static_cast<uint8_t>(value >> (8 * (i % bytes)));
  return p;
}

namespace scalar {

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  for (int x = 0; x < w; ++x) std::memcpy(dst + x * bytes, &value, bytes);
  const size_t rowBytes = static_cast<size_t>(w) * bytes;
  for (int y = 1; y < h; ++y) std::memcpy(dst + y * pitch, dst, rowBytes);
}

}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  const size_t n = static_cast<size_t>(w) * bytes;
  if (n < 16) {
    scalar::Fill(dst, pitch, w, h, bytes, value);
    return;
  }
  const FillPattern p = PatternOf(bytes, value);
  auto at = [&p](size_t offset) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p.bytes + offset));
  };
  const __m128i a = at(0), b = at(16), c = at(32),
                tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bytes + (n - 16) % 48));
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst + y * pitch;
    size_t i = 0;
    for (; i + 48 <= n; i += 48) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
    }
    // Less than three stores are left: a, then b, then one ending at the row's end.
    if (i + 16 <= n) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
      i += 16;
      if (i + 16 <= n) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), b);
        i += 16;
      }
    }
    if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), tail);
  }
}

}  // namespace sse2
#endif

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  if (w <= 0 || h <= 0 || bytes < 1 || bytes > 4) return;
  switch (ActiveForm()) {
#if defined(__x86_64__) || defined(__i386__)
    case Form::kAvx512:
    case Form::kAvx2: avx2::Fill(dst, pitch, w, h, bytes, value); return;
#endif
#if defined(__SSE2__)
    case Form::kSsse3:
    case Form::kSse2: sse2::Fill(dst, pitch, w, h, bytes, value); return;
#endif
    default: scalar::Fill(dst, pitch, w, h, bytes, value); return;
  }
}

}  // namespace zarn::pixels
