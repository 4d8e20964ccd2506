// Blends and shades, 32 bytes a step: the vector form of blend_rows.h built for these
// instructions.
#include "blend_rows.h"

namespace zarn::pixels::avx2 {

void MixRows(const MixJob& job) { VectorRows<32>(job); }

}  // namespace zarn::pixels::avx2
