// Colour fills of pixel rectangles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pixels {

// Writes the low `bytes` bytes (1 to 4) of `value` into each of w x h pixels, rows `pitch`
// bytes apart.
void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value);

}  // namespace zarn::pixels
