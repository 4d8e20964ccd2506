// The fill's store loop, written once over a vector type (vectors.h) and built in each form's
// own file for its instructions. Everything has internal linkage, so that a file built for
// wider instructions keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fill_forms.h"

namespace zarn::pixels {
namespace {

// Rows of at least V::kBytes bytes; narrower ones go to Narrow, the form below.
template <class V, void (*Narrow)(uint8_t*, ptrdiff_t, int, int, int, uint32_t)>
void FillRows(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  constexpr size_t k = V::kBytes;
  static_assert(3 * k <= 96, "the pattern repeats over 96 bytes");
  const size_t n = static_cast<size_t>(w) * bytes;
  if (n < k) {
    Narrow(dst, pitch, w, h, bytes, value);
    return;
  }
  // Three registers are a whole number of pixels; the last store of a row takes its bytes from
  // where the row's end falls in the pattern.
  const FillPattern p = PatternOf(bytes, value);
  const auto a = V::Load(p.bytes), b = V::Load(p.bytes + k), c = V::Load(p.bytes + 2 * k),
             tail = V::Load(p.bytes + (n - k) % (3 * k));
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst + y * pitch;
    size_t i = 0;
    for (; i + 3 * k <= n; i += 3 * k) {
      V::Store(d + i, a);
      V::Store(d + i + k, b);
      V::Store(d + i + 2 * k, c);
    }
    // Less than three stores are left: a, then b, then one ending at the row's end.
    if (i + k <= n) {
      V::Store(d + i, a);
      i += k;
      if (i + k <= n) {
        V::Store(d + i, b);
        i += k;
      }
    }
    if (i < n) V::Store(d + n - k, tail);
  }
}

}  // namespace
}  // namespace zarn::pixels
