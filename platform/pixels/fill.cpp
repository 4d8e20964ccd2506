// Colour fills: the scalar form (the reference) and the SSE2 form.
#include "platform/pixels/fill.h"

#include <cstring>

#include "dispatch.h"
#include "fill_forms.h"
#include "fill_rows.h"
#include "vectors.h"

namespace zarn::pixels {

FillPattern PatternOf(int bytes, uint32_t value) {
  FillPattern p;
  // Byte i takes byte i % bytes of value, low byte first: for bytes = 2 and value 0x1234 the
  // pattern runs 34 12 34 12.
  for (int i = 0; i < 128; ++i) p.bytes[i] = static_cast<uint8_t>(value >> (8 * (i % bytes)));
  return p;
}

namespace scalar {

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  // The first row is built one pixel at a time from value's first `bytes` bytes in memory, then
  // copied whole into each later row.
  for (int x = 0; x < w; ++x) std::memcpy(dst + x * bytes, &value, bytes);
  const size_t rowBytes = static_cast<size_t>(w) * bytes;
  for (int y = 1; y < h; ++y) std::memcpy(dst + y * pitch, dst, rowBytes);
}

}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {
void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  FillRows<Sse2Vector, scalar::Fill>(dst, pitch, w, h, bytes, value);
}
}  // namespace sse2
#endif

void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value) {
  // Empty sizes and pixel sizes outside 1 to 4 return here, so every kernel gets at least one
  // pixel.
  if (w <= 0 || h <= 0 || bytes < 1 || bytes > 4) return;
  Active().fill(dst, pitch, w, h, bytes, value);
}

}  // namespace zarn::pixels
