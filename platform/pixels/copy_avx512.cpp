// Plain copies, 64 bytes a step.
#include <immintrin.h>

#include "copy_forms.h"
#include "row_moves.h"

namespace zarn::pixels::avx512 {
namespace {

struct Avx512Vector {
  static constexpr size_t kBytes = 64;
  static __m512i Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
};
using Moves64 = RowMoves<Avx512Vector>;

}  // namespace

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (rowBytes <= 64)
    avx2::CopyRows(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 128)
    Rows<Moves64::Two>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else if (rowBytes <= 256)
    Rows<Moves64::Four>(dst, dstPitch, src, srcPitch, rowBytes, h);
  else
    Rows<Moves64::Long>(dst, dstPitch, src, srcPitch, rowBytes, h);
}

}  // namespace zarn::pixels::avx512
