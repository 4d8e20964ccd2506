// Plain copies, 64 bytes a step.
#include "copy_forms.h"
#include "row_moves.h"
#include "vectors.h"

namespace zarn::pixels::avx512 {
namespace {

using Moves64 = RowMoves<Avx512Vector>;

}  // namespace

// Rows of up to 64 bytes go to the AVX2 form. Longer rows use 64-byte moves: two steps up to 128
// bytes, four up to 256, and the long loop beyond that, with no memcpy cutoff at kLongRow.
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
