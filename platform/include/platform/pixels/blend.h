// Blends and shades of pixel rows: the engine's software mixing blits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pixels {

// Each channel's new value, S of the source pixel, D of the destination pixel, a the job's
// weight and m the pixel's mask byte (floor rounds toward minus infinity):
//   kHalf      (S >> 1) + (D >> 1)
//   kBlend     S + floor((D - S) a / 256)
//   kShade     floor(D a / 256)
//   kShadeHalf D >> 1
//   kMasked    D + floor((S - D) m / 256)
enum class Mix { kHalf, kBlend, kShade, kShadeHalf, kMasked };

struct MixJob {
  Mix rule;
  // The pixel format type of both: 15 (5-5-5; bit 15 is written as 0), 16 (5-6-5), 24, 32
  // (bytes 0 to 2 are channels; the destination's fourth byte keeps its value).
  int type;
  uint8_t* dst;  // the first pixel
  ptrdiff_t dstPitch;
  const uint8_t* src;  // never read by the shades unless keyed
  ptrdiff_t srcPitch;
  const uint8_t* mask;  // kMasked: the opacity byte of the first source pixel
  ptrdiff_t maskPitch;
  int w, h;
  // Keyed: source pixels that are the key (IsKey, key.h; a key some pixel meets) keep the
  // destination pixel under them as it was.
  bool keyed;
  uint32_t key;
  uint32_t weight;  // a: at most 256
};

void MixRows(const MixJob& job);

}  // namespace zarn::pixels
