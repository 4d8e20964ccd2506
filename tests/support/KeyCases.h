// The colour-key rule that every keyed path and the sprites' pixel hit test share, as a table
// per pixel size: a pixel is the key when its key bits (the whole 8- or 16-bit pixel, the low
// 24 bits of a 24- or 32-bit one) equal the whole key. A 32-bit pixel's fourth byte takes no
// part, and a key with a bit beyond the key bits matches no pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

struct KeyCase {
  const char* name;
  uint32_t pixel;    // a raw value, every byte the pixel holds
  uint32_t key;      // given to SetColorKey(key), unless fromPicture
  bool fromPicture;  // SetColorKey(): the key taken from the picture, whose pixels are `pixel`
  bool transparent;  // `pixel` is the key
};

inline std::vector<KeyCase> KeyCasesFor(int bytes) {
  const uint32_t colour = bytes == 1 ? 0xA5u : bytes == 2 ? 0x5A3Cu : 0x3C5AA5u;
  // The lowest bit a pixel does not compare: above its size, or 32 bits' fourth byte.
  const uint32_t beyond = bytes >= 3 ? 0x1000000u : 1u << (8 * bytes);
  const uint32_t fourth = 0xAB000000u;
  std::vector<KeyCase> cases = {
      {"the key", colour, colour, false, true},
      {"a neighbour of the key", colour ^ 1, colour, false, false},
      {"a key wider than the pixel compares", colour, colour | beyond, false, false},
      {"the key taken from the picture", colour, 0, true, true},
  };
  if (bytes == 4) {
    cases.push_back({"a pixel with a fourth byte", colour | fourth, colour, false, true});
    cases.push_back(
        {"a neighbour with a fourth byte", (colour ^ 1) | fourth, colour, false, false});
    cases.push_back(
        {"a key with the pixel's fourth byte", colour | fourth, colour | fourth, false, false});
    cases.push_back(
        {"the key taken from a picture with a fourth byte", colour | fourth, 0, true, true});
  }
  return cases;
}

}  // namespace test_support
