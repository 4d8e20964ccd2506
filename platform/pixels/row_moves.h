// Row copies of a known length class, written once over a vector type and built in each form's
// own file for its instructions. V gives kBytes, Load and Store. Loads come before stores, and
// the last moves end at the row's end, overlapping the ones before. Everything has internal
// linkage, so that a file built for wider instructions keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pixels {
namespace {

template <class V>
struct RowMoves {
  static constexpr size_t k = V::kBytes;

  // From k to 2k bytes.
  static void Two(uint8_t* d, const uint8_t* s, size_t n) {
    const auto a = V::Load(s), b = V::Load(s + n - k);
    V::Store(d, a);
    V::Store(d + n - k, b);
  }

  // From 2k to 4k bytes.
  static void Four(uint8_t* d, const uint8_t* s, size_t n) {
    const auto a = V::Load(s), b = V::Load(s + k), e = V::Load(s + n - 2 * k),
               f = V::Load(s + n - k);
    V::Store(d, a);
    V::Store(d + k, b);
    V::Store(d + n - 2 * k, e);
    V::Store(d + n - k, f);
  }

  // More than 4k bytes.
  static void Long(uint8_t* d, const uint8_t* s, size_t n) {
    for (size_t i = 0; i + 4 * k < n; i += 4 * k) {
      const auto a = V::Load(s + i), b = V::Load(s + i + k), e = V::Load(s + i + 2 * k),
                 f = V::Load(s + i + 3 * k);
      V::Store(d + i, a);
      V::Store(d + i + k, b);
      V::Store(d + i + 2 * k, e);
      V::Store(d + i + 3 * k, f);
    }
    Four(d + n - 4 * k, s + n - 4 * k, 4 * k);
  }
};

template <void (*Row)(uint8_t*, const uint8_t*, size_t)>
void Rows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch, size_t n,
          int h) {
  for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) Row(dst, src, n);
}

}  // namespace
}  // namespace zarn::pixels
