// Colour fills, 32 bytes a store.
#include "fill_forms.h"
#include "fill_rows.h"
#include "vectors.h"

namespace zarn::pixels::avx2 {

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  FillRows<Avx2Vector, sse2::Fill>(dst, pitch, w, h, bytes, value);
}

}  // namespace zarn::pixels::avx2
