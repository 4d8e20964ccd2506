// Reading a game's collision picture: the colours under a few points, under one lock.
#pragma once

#include <cstdint>

#include "zarn.h"

namespace collision_map {

// `value`, a channel of `have` bits, at `bits` bits: cut to its top bits, or widened by
// repeating its bits from the top, so that a full channel stays full.
inline uint32_t ChannelBits(uint32_t value, int have, int bits) {
  if (have <= 0) return 0;
  if (have >= bits) return value >> (have - bits);
  uint32_t out = 0;
  for (int left = bits; left > 0; left -= have)
    out |= left >= have ? value << (left - have) : value >> (have - left);
  return out;
}

inline int BitsOf(uint32_t max) {
  int n = 0;
  for (; max; max >>= 1) ++n;
  return n;
}

}  // namespace collision_map

// A collision picture's colour as the 5-6-5 value its meanings are given in, whatever layout
// the display keeps the picture in (5-5-5, or more bits a channel). Formats without channels
// give the pixel as it is.
inline int32_t CollisionColour565(uint32_t pixel, const SurfacePixelFormat& f) {
  using collision_map::BitsOf;
  using collision_map::ChannelBits;
  if (f.type == 16 || f.redMax == 0 || f.greenMax == 0 || f.blueMax == 0)
    return static_cast<int32_t>(pixel);
  const uint32_t r = ChannelBits(pixel >> f.redShift & f.redMax, BitsOf(f.redMax), 5);
  const uint32_t g = ChannelBits(pixel >> f.greenShift & f.greenMax, BitsOf(f.greenMax), 6);
  const uint32_t b = ChannelBits(pixel >> f.blueShift & f.blueMax, BitsOf(f.blueMax), 5);
  return static_cast<int32_t>(r << 11 | g << 5 | b);
}

// Sets colours[i] to the picture's colour at (xs[i], ys[i]), as a 5-6-5 value, for the n points
// that lie inside both the area the game checks (x from 1 to width - 1, y from 1 to height - 1)
// and the picture itself, which may be smaller. A point outside, or a picture that cannot be
// locked (a missing one, or one whose memory is lost), keeps the colour read before. False
// when the picture could not be locked.
inline bool ReadCollisionColours(ZarnSurface* map, int width, int height, const int* xs,
                                 const int* ys, int32_t* colours, int n) {
  if (map->Lock() < 0) return false;
  SurfacePixelFormat format;
  map->GetPixelFormat(&format);
  const int w = map->GetWidth() < width ? map->GetWidth() : width;
  const int h = map->GetHeight() < height ? map->GetHeight() : height;
  for (int i = 0; i < n; ++i)
    if (xs[i] > 0 && xs[i] < w && ys[i] > 0 && ys[i] < h)
      colours[i] = CollisionColour565(map->GetPixel(xs[i], ys[i]), format);
  map->Unlock();
  return true;
}
