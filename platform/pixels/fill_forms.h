// The forms of the colour fill; dispatch.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pixels {

// The fill's value repeated over 96 bytes (a multiple of every pixel size and of 32) and 32
// more: a store at byte offset o of a row takes its bytes from offset o % 96.
struct FillPattern {
  alignas(32) uint8_t bytes[128];
};
FillPattern PatternOf(int bytes, uint32_t value);

namespace scalar {
void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value);
}
namespace sse2 {
void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value);
}
namespace avx2 {
void Fill(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value);
}

}  // namespace zarn::pixels
