// The fading copy the picture fades are made of: every colour channel scaled by level / 256.
#include <cstdint>
#include <cstring>

#include "display/ZarnSurface.h"

namespace {

// The channel masks of a 16-bit format, repeated for a second pixel in the high half.
struct PairMasks {
  uint64_t red, green, blue;
};

PairMasks MasksOf(const SurfacePixelFormat& f) {
  auto pair = [](uint32_t max, uint32_t shift) {
    uint64_t m = uint64_t(max) << shift;
    return m | (m << 16);
  };
  return PairMasks{pair(f.redMax, f.redShift), pair(f.greenMax, f.greenShift),
                   pair(f.blueMax, f.blueShift)};
}

// Two pixels (or one, in the low half) at once: each channel is masked out, multiplied and
// masked back. In 64 bits the high pixel's channels cannot run off the top, and a product
// never reaches the channel above it, so the result is (c * level) >> 8 for every channel.
inline uint32_t FadeWord(uint32_t v, const PairMasks& m, uint64_t level) {
  return static_cast<uint32_t>(((((v & m.red) * level) >> 8) & m.red) |
                               ((((v & m.green) * level) >> 8) & m.green) |
                               ((((v & m.blue) * level) >> 8) & m.blue));
}

void FadeRow16(const uint8_t* s, uint8_t* d, int count, const PairMasks& m, uint64_t level) {
  if (count & 1) {
    uint16_t v;
    std::memcpy(&v, s, 2);
    uint16_t out = static_cast<uint16_t>(FadeWord(v, m, level));
    std::memcpy(d, &out, 2);
    s += 2;
    d += 2;
  }
  for (int i = count / 2; i > 0; --i, s += 4, d += 4) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    uint32_t out = FadeWord(v, m, level);
    std::memcpy(d, &out, 4);
  }
}

void FadeRowBytes(const uint8_t* s, uint8_t* d, int count, int size, unsigned level) {
  for (int i = 0; i < count; ++i, s += size, d += size) {
    d[0] = static_cast<uint8_t>((s[0] * level) >> 8);
    d[1] = static_cast<uint8_t>((s[1] * level) >> 8);
    d[2] = static_cast<uint8_t>((s[2] * level) >> 8);
  }
}

}  // namespace

int ZarnSurface::BlitOpaqueFade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD level) {
  if (!dds || !dest || !dest->dds) return -1;
  RECT work = srcRect ? *srcRect : RECT{0, 0, width, height};
  if (!ClipBlit(dest, &x, &y, &work)) return 0;
  const int type = dest->pixelFormat.type;
  if (type != 15 && type != 16 && type != 24 && type != 32) return 0;
  if (!SamePixelFormat(pixelFormat, dest->pixelFormat)) return DDERR_INVALIDPIXELFORMAT;
  // Above 256 the channels would spill into their neighbours.
  const unsigned scale = level > 256 ? 256 : level;

  const int hr = LockBoth(this, dest);
  if (hr < 0) return hr;
  const uint8_t* from = static_cast<const uint8_t*>(surfaceDesc.lpSurface);
  uint8_t* to = static_cast<uint8_t*>(dest->surfaceDesc.lpSurface);
  const int size = type == 24 ? 3 : (type == 32 ? 4 : 2);
  const int w = work.right - work.left;
  const int h = work.bottom - work.top;
  const int64_t sp = surfaceDesc.lPitch, dp = dest->surfaceDesc.lPitch;
  const uint8_t* s = from + int64_t(work.top) * sp + int64_t(work.left) * size;
  uint8_t* d = to + int64_t(y) * dp + int64_t(x) * size;
  const PairMasks masks = MasksOf(pixelFormat);
  for (int row = 0; row < h; ++row, s += sp, d += dp) {
    if (size == 2)
      FadeRow16(s, d, w, masks, scale);
    else
      FadeRowBytes(s, d, w, size, scale);
  }
  UnlockBoth(this, dest);
  return 0;
}
