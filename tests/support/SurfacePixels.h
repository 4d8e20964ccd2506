// Raw pixels of engine surfaces, written and read through the surface's own lock: locks nest,
// so every access may stand alone or inside a lock the caller holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "LittleEndian.h"
#include "RawPicture.h"
#include "display/ZarnSurface.h"

namespace test_support {

inline int BytesOf(ZarnSurface* surface) {
  SurfacePixelFormat format;
  surface->GetPixelFormat(&format);
  switch (format.type) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
  }
  return 0;
}

// Of a locked surface.
inline uint8_t* PixelAddress(ZarnSurface* surface, int x, int y, int bytes) {
  return static_cast<uint8_t*>(surface->GetSurfacePointer()) +
         static_cast<long>(y) * surface->GetPitch() + static_cast<long>(x) * bytes;
}

inline void Poke(ZarnSurface* surface, int x, int y, int bytes, uint32_t value) {
  ASSERT_GE(surface->Lock(), 0);
  StoreLe(PixelAddress(surface, x, y, bytes), bytes, value);
  surface->Unlock();
}

// 0xDEADBEEF where the surface cannot be locked.
inline uint32_t Peek(ZarnSurface* surface, int x, int y, int bytes) {
  if (surface->Lock() < 0) return 0xDEADBEEFu;
  const uint32_t value = LoadLe(PixelAddress(surface, x, y, bytes), bytes);
  surface->Unlock();
  return value;
}

inline void Poke(ZarnSurface* surface, int x, int y, uint32_t value) {
  Poke(surface, x, y, BytesOf(surface), value);
}
inline uint32_t Peek(ZarnSurface* surface, int x, int y) {
  return Peek(surface, x, y, BytesOf(surface));
}

// Every pixel, row by row.
inline std::vector<uint32_t> Pixels(ZarnSurface* surface) {
  std::vector<uint32_t> out;
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x) out.push_back(Peek(surface, x, y));
  return out;
}

inline RawPicture ReadPicture(ZarnSurface* surface, int bytes) {
  RawPicture p;
  p.width = surface->GetWidth();
  p.height = surface->GetHeight();
  EXPECT_GE(surface->Lock(), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(Peek(surface, x, y, bytes));
  surface->Unlock();
  return p;
}

inline void FillRaw(ZarnSurface* surface, uint32_t value) {
  ASSERT_GE(surface->Lock(), 0);
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x) Poke(surface, x, y, value);
  surface->Unlock();
}

using Points = std::set<std::pair<int, int>>;

// The pixels that no longer hold `background`.
inline Points Changed(ZarnSurface* surface, uint32_t background) {
  Points out;
  EXPECT_GE(surface->Lock(), 0);
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x)
      if (Peek(surface, x, y) != background) out.insert({x, y});
  surface->Unlock();
  return out;
}

}  // namespace test_support
