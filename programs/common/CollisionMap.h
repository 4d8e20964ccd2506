// Reading a game's collision picture: the colours under a few points, under one lock.
#pragma once

#include <cstdint>

#include "zarn.h"

// Sets colours[i] to the picture's colour at (xs[i], ys[i]) for the n points that lie inside
// both the area the game checks (x from 1 to width - 1, y from 1 to height - 1) and the picture
// itself, which may be smaller. A point outside, or a picture that cannot be locked (a missing
// one), keeps the colour read before.
inline void ReadCollisionColours(ZarnSurface* map, int width, int height, const int* xs,
                                 const int* ys, int32_t* colours, int n) {
  if (map->Lock() < 0) return;
  const int w = map->GetWidth() < width ? map->GetWidth() : width;
  const int h = map->GetHeight() < height ? map->GetHeight() : height;
  for (int i = 0; i < n; ++i)
    if (xs[i] > 0 && xs[i] < w && ys[i] > 0 && ys[i] < h)
      colours[i] = static_cast<int32_t>(map->GetPixel(xs[i], ys[i]));
  map->Unlock();
}
