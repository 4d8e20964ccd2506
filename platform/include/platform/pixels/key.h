// Colour keys: the one rule every keyed path follows, the display's blits, the engine's software
// blits and the sprites' pixel hit test alike. A pixel is the key when its key bits (the whole
// of an 8- or 16-bit pixel, the colour bytes 0 to 2 of a 24- or 32-bit one) equal the whole key.
// A key with any other bit set, wider than the pixel or with a fourth byte, is met by no pixel;
// a 32-bit pixel's fourth byte never takes part.
#pragma once

#include <cstdint>

namespace zarn::pixels {

// The bits of a pixel of `bytes` bytes that are compared with a key.
constexpr uint32_t KeyBits(int bytes) {
  return bytes >= 3 ? 0xFFFFFFu : bytes == 2 ? 0xFFFFu : 0xFFu;
}

// Whether `pixel`, a raw value of `bytes` bytes, is the key.
constexpr bool IsKey(uint32_t pixel, int bytes, uint32_t key) {
  return (pixel & KeyBits(bytes)) == key;
}

// Whether any pixel of `bytes` bytes is the key: a keyed draw with a key no pixel meets is an
// opaque one.
constexpr bool KeyMet(int bytes, uint32_t key) { return (key & ~KeyBits(bytes)) == 0; }

// A range of keys as the keyed copies take it: a pixel whose value, and-ed with `mask`, lies in
// [low, high] is left out; 8- and 16-bit pixels are compared whole. Empty (low > high): no
// pixel is left out.
struct Key {
  uint32_t mask = 0xFFFFFFFFu;
  uint32_t low = 0;
  uint32_t high = 0;
};

// The pixels of `bytes` bytes whose key bits lie in [low, high], the rule above for a range:
// the range is cut to the values a pixel's key bits can have, and a range beyond them is
// empty. KeyRangeOf(bytes, key, key) leaves out exactly the pixels IsKey finds.
constexpr Key KeyRangeOf(int bytes, uint32_t low, uint32_t high) {
  const uint32_t bits = KeyBits(bytes);
  return Key{bits, low, high < bits ? high : bits};
}

}  // namespace zarn::pixels
