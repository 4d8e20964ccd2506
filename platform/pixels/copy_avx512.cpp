// Plain copies, 64 bytes a step.
#include <immintrin.h>

#include "copy_forms.h"

namespace zarn::pixels::avx512 {
namespace {

inline __m512i Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
inline void Store(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

// Rows of a known length class, straight-line where they are short; loads before stores,
// and the last moves end at the row's end (overlapping the ones before).
inline void Row64To128(uint8_t* d, const uint8_t* s, size_t n) {
  const __m512i a = Load(s), b = Load(s + n - 64);
  Store(d, a);
  Store(d + n - 64, b);
}

inline void Row128To256(uint8_t* d, const uint8_t* s, size_t n) {
  const __m512i a = Load(s), b = Load(s + 64), e = Load(s + n - 128), f = Load(s + n - 64);
  Store(d, a);
  Store(d + 64, b);
  Store(d + n - 128, e);
  Store(d + n - 64, f);
}

inline void RowLong(uint8_t* d, const uint8_t* s, size_t n) {
  size_t i = 0;
  for (; i + 256 < n; i += 256) {
    const __m512i a = Load(s + i), b = Load(s + i + 64), e = Load(s + i + 128),
                  f = Load(s + i + 192);
    Store(d + i, a);
    Store(d + i + 64, b);
    Store(d + i + 128, e);
    Store(d + i + 192, f);
  }
  Row128To256(d + n - 256, s + n - 256, 256);
}

template <void (*Row)(uint8_t*, const uint8_t*, size_t)>
void Rows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch, size_t n,
          int h) {
  for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) Row(dst, src, n);
}

}  // namespace

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (rowBytes <= 64)
    avx2::CopyRows(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 128)
    Rows<Row64To128>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 256)
    Rows<Row128To256>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else
    Rows<RowLong>(dst, dstPitch, src, srcPitch, rowBytes, h);
}

}  // namespace zarn::pixels::avx512
