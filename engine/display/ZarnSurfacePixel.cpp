// The per-format pixel routines, on locked memory, and the colour fills.
#include <cstring>
#include <utility>

#include "display/ZarnSurface.h"

namespace {

// floor(v / 256) for negative v as well.
inline int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// o moved toward c by a / 256 (a at most 256).
inline DWORD BlendChannel(DWORD o, DWORD c, int a) {
  // The step is floored, so the result always lies between o and c for a from 0 to 256 and never
  // leaves the channel's range. For example, o = 10, c = 0, a = 128 gives -1280, floored to -5, so
  // the channel becomes 5. A move downward by any nonzero amount is at least one step: o = 10, c =
  // 0, a = 1 gives 9. A move upward can round to nothing: o = 0, c = 10, a = 1 stays 0.
  return static_cast<DWORD>(static_cast<int>(o) +
                            FloorDiv256((static_cast<int>(c) - static_cast<int>(o)) * a));
}

// Capped at 256, where the channel becomes c outright. A larger alpha would carry the result past
// c and out of its field.
inline int Alpha(WORD alpha) { return alpha > 256 ? 256 : alpha; }

// Only the low 16 bits of v are stored. memcpy lets p sit on any byte boundary.
inline void Store16(BYTE* p, DWORD v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}
inline DWORD Load16(const BYTE* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}
// Least significant byte first. The top byte of v is dropped, so 0xAABBCCDD stores DD, CC, BB.
inline void Store24(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
}
// The fourth byte is never read, so the result's top byte is always zero.
inline DWORD Load24(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16);
}
// All four bytes of v are stored, the top one included.
inline void Store32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }
inline DWORD Load32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// A 16-bit pixel blended channel by channel; layout 555 or 565.
DWORD Blend16(DWORD old, DWORD colour, int a, bool is565) {
  // 565 layout: red in bits 11 to 15, six-bit green in bits 5 to 10, blue in bits 0 to 4. Bits of
  // colour above these fields are masked away.
  if (is565) {
    DWORD r = BlendChannel((old >> 11) & 31, (colour >> 11) & 31, a);
    DWORD g = BlendChannel((old >> 5) & 63, (colour >> 5) & 63, a);
    DWORD b = BlendChannel(old & 31, colour & 31, a);
    return (r << 11) | (g << 5) | b;
  }
  // 555 layout: red in bits 10 to 14. Bit 15 of the result is always zero. Each blended channel
  // stays within its field, so the ORs never overlap.
  DWORD r = BlendChannel((old >> 10) & 31, (colour >> 10) & 31, a);
  DWORD g = BlendChannel((old >> 5) & 31, (colour >> 5) & 31, a);
  DWORD b = BlendChannel(old & 31, colour & 31, a);
  return (r << 10) | (g << 5) | b;
}

}  // namespace

// Chooses the routines from the format's type. Types 15 and 16 share every routine but the blend,
// since both store two bytes per pixel. Any other type clears all five routines, which makes the
// entry points refuse.
void ZarnSurface::SetPixelFunctions() {
  SurfacePixelFormat format;
  GetPixelFormat(&format);
  switch (format.type) {
    case 8:
      putPixelFn = &ZarnSurface::PutPixel8;
      blendPixelFn = &ZarnSurface::BlendPixel8;
      getPixelFn = &ZarnSurface::GetPixel8;
      vLineFn = &ZarnSurface::VLine8;
      hLineFn = &ZarnSurface::HLine8;
      break;
    case 15:
    case 16:
      putPixelFn = &ZarnSurface::PutPixel16;
      blendPixelFn = format.type == 15 ? &ZarnSurface::BlendPixel555 : &ZarnSurface::BlendPixel565;
      getPixelFn = &ZarnSurface::GetPixel16;
      vLineFn = &ZarnSurface::VLine16;
      hLineFn = &ZarnSurface::HLine16;
      break;
    case 24:
      putPixelFn = &ZarnSurface::PutPixel24;
      blendPixelFn = &ZarnSurface::BlendPixel24;
      getPixelFn = &ZarnSurface::GetPixel24;
      vLineFn = &ZarnSurface::VLine24;
      hLineFn = &ZarnSurface::HLine24;
      break;
    case 32:
      putPixelFn = &ZarnSurface::PutPixel32;
      blendPixelFn = &ZarnSurface::BlendPixel32;
      getPixelFn = &ZarnSurface::GetPixel32;
      vLineFn = &ZarnSurface::VLine32;
      hLineFn = &ZarnSurface::HLine32;
      break;
    default:
      putPixelFn = nullptr;
      blendPixelFn = nullptr;
      getPixelFn = nullptr;
      vLineFn = nullptr;
      hLineFn = nullptr;
      break;
  }
}

// The entry points need routines and a lock's memory pointer.
int ZarnSurface::PutPixel(int x, int y, DWORD colour) {
  // The routines themselves check nothing but coordinates, so each entry point demands a routine,
  // an open lock and its memory pointer. Failing any of these gives -1, or 0 from GetPixel, which
  // matches a pixel whose value is zero.
  if (!putPixelFn || lockCount <= 0 || !surfaceDesc.lpSurface) return -1;
  return (this->*putPixelFn)(x, y, colour);
}
int ZarnSurface::BlendPixel(int x, int y, DWORD colour, WORD alpha) {
  if (!blendPixelFn || lockCount <= 0 || !surfaceDesc.lpSurface) return -1;
  return (this->*blendPixelFn)(x, y, colour, alpha);
}
DWORD ZarnSurface::GetPixel(int x, int y) {
  if (!getPixelFn || lockCount <= 0 || !surfaceDesc.lpSurface) return 0;
  return (this->*getPixelFn)(x, y);
}
int ZarnSurface::VLine(int y1, int y2, int x, DWORD colour) {
  if (!vLineFn || lockCount <= 0 || !surfaceDesc.lpSurface) return -1;
  return (this->*vLineFn)(y1, y2, x, colour);
}
int ZarnSurface::HLine(int x1, int x2, int y, DWORD colour) {
  if (!hLineFn || lockCount <= 0 || !surfaceDesc.lpSurface) return -1;
  return (this->*hLineFn)(x1, x2, y, colour);
}

// Pixel (x, y) of the locked memory, `size` bytes per pixel.
#define ZARN_PIXEL(x, y, size)                                              \
  (static_cast<BYTE*>(surfaceDesc.lpSurface) +                              \
   static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(surfaceDesc.lPitch) + \
   static_cast<ptrdiff_t>(x) * (size))

// Half-open: right and bottom are outside. The write routines test only this rectangle, so they
// stay on the surface only while clipRect lies within it.
#define ZARN_INSIDE_CLIP(x, y) \
  ((x) >= clipRect.left && (x) < clipRect.right && (y) >= clipRect.top && (y) < clipRect.bottom)

// GetPixel does not clip, but never reads outside the surface.
#define ZARN_INSIDE_SURFACE(x, y) ((x) >= 0 && (x) < width && (y) >= 0 && (y) < height)

// Keeps the colour's low byte. Returns 0 whether or not the pixel was inside the clip.
int ZarnSurface::PutPixel8(int x, int y, DWORD colour) {
  if (ZARN_INSIDE_CLIP(x, y)) *ZARN_PIXEL(x, y, 1) = static_cast<BYTE>(colour);
  return 0;
}
int ZarnSurface::PutPixel16(int x, int y, DWORD colour) {
  if (ZARN_INSIDE_CLIP(x, y)) Store16(ZARN_PIXEL(x, y, 2), colour);
  return 0;
}
int ZarnSurface::PutPixel24(int x, int y, DWORD colour) {
  if (ZARN_INSIDE_CLIP(x, y)) Store24(ZARN_PIXEL(x, y, 3), colour);
  return 0;
}
int ZarnSurface::PutPixel32(int x, int y, DWORD colour) {
  if (ZARN_INSIDE_CLIP(x, y)) Store32(ZARN_PIXEL(x, y, 4), colour);
  return 0;
}

// The alpha is ignored: an 8-bit pixel is written as PutPixel8 would write it.
int ZarnSurface::BlendPixel8(int x, int y, DWORD colour, WORD) { return PutPixel8(x, y, colour); }
int ZarnSurface::BlendPixel555(int x, int y, DWORD colour, WORD alpha) {
  if (!ZARN_INSIDE_CLIP(x, y)) return 0;
  BYTE* p = ZARN_PIXEL(x, y, 2);
  Store16(p, Blend16(Load16(p), colour, Alpha(alpha), false));
  return 0;
}
int ZarnSurface::BlendPixel565(int x, int y, DWORD colour, WORD alpha) {
  if (!ZARN_INSIDE_CLIP(x, y)) return 0;
  BYTE* p = ZARN_PIXEL(x, y, 2);
  Store16(p, Blend16(Load16(p), colour, Alpha(alpha), true));
  return 0;
}
// Byte i of the memory is blended with byte i of colour, the lowest byte first. For example,
// memory 200, colour byte 0, alpha 64 gives (0 - 200) * 64 = -12800, floored to -50, so the byte
// becomes 150.
int ZarnSurface::BlendPixel24(int x, int y, DWORD colour, WORD alpha) {
  if (!ZARN_INSIDE_CLIP(x, y)) return 0;
  BYTE* p = ZARN_PIXEL(x, y, 3);
  int a = Alpha(alpha);
  for (int i = 0; i < 3; ++i)
    p[i] = static_cast<BYTE>(BlendChannel(p[i], (colour >> (8 * i)) & 255, a));
  return 0;
}
int ZarnSurface::BlendPixel32(int x, int y, DWORD colour, WORD alpha) {
  if (!ZARN_INSIDE_CLIP(x, y)) return 0;
  BYTE* p = ZARN_PIXEL(x, y, 4);
  int a = Alpha(alpha);
  for (int i = 0; i < 3; ++i)
    p[i] = static_cast<BYTE>(BlendChannel(p[i], (colour >> (8 * i)) & 255, a));
  // The fourth byte is set to zero rather than blended, whatever it held.
  p[3] = 0;
  return 0;
}

// Reads are bounded by the surface, not by the clip.
DWORD ZarnSurface::GetPixel8(int x, int y) {
  return ZARN_INSIDE_SURFACE(x, y) ? *ZARN_PIXEL(x, y, 1) : 0;
}
DWORD ZarnSurface::GetPixel16(int x, int y) {
  return ZARN_INSIDE_SURFACE(x, y) ? Load16(ZARN_PIXEL(x, y, 2)) : 0;
}
DWORD ZarnSurface::GetPixel24(int x, int y) {
  return ZARN_INSIDE_SURFACE(x, y) ? Load24(ZARN_PIXEL(x, y, 3)) : 0;
}
DWORD ZarnSurface::GetPixel32(int x, int y) {
  return ZARN_INSIDE_SURFACE(x, y) ? Load32(ZARN_PIXEL(x, y, 4)) : 0;
}

namespace {

// The rows (or columns) from..to of a line with both ends included, cut to [low, high).
bool CutSpan(int a, int b, LONG low, LONG high, int* from, int* to) {
  // Both ends count, in either order. For example, a = 10, b = -5, low 0, high 8 orders them as -5
  // and 10, then cuts them to rows 0 through 7. The result is false when the span lies wholly
  // outside, or when high is at most low.
  int first = a < b ? a : b;
  int last = a < b ? b : a;
  if (first < low) first = low;
  if (last > high - 1) last = high - 1;
  if (first > last) return false;
  *from = first;
  *to = last;
  return true;
}

}  // namespace

// Expands to a whole function body, returns included, and uses the enclosing routine's y1, y2, x
// and colour. The pointer steps one pitch per row.
#define ZARN_VLINE(size, store)                                                     \
  if (x < clipRect.left || x >= clipRect.right) return 0;                           \
  int from, to;                                                                     \
  if (!CutSpan(y1, y2, clipRect.top, clipRect.bottom, &from, &to)) return 0;        \
  BYTE* p = ZARN_PIXEL(x, from, size);                                              \
  for (int row = from; row <= to; ++row, p += surfaceDesc.lPitch) store(p, colour); \
  return 0

namespace {
inline void Store8(BYTE* p, DWORD v) { *p = static_cast<BYTE>(v); }
}  // namespace

int ZarnSurface::VLine8(int y1, int y2, int x, DWORD colour) { ZARN_VLINE(1, Store8); }
int ZarnSurface::VLine16(int y1, int y2, int x, DWORD colour) { ZARN_VLINE(2, Store16); }
int ZarnSurface::VLine24(int y1, int y2, int x, DWORD colour) { ZARN_VLINE(3, Store24); }
int ZarnSurface::VLine32(int y1, int y2, int x, DWORD colour) { ZARN_VLINE(4, Store32); }

// Writes count % 4 single bytes first, then whole words. Multiplying by 0x01010101 repeats the
// byte, so colour 0x3C becomes 0x3C3C3C3C. A count of 7 takes three single bytes and one word.
int ZarnSurface::HLine8(int x1, int x2, int y, DWORD colour) {
  if (y < clipRect.top || y >= clipRect.bottom) return 0;
  int from, to;
  if (!CutSpan(x1, x2, clipRect.left, clipRect.right, &from, &to)) return 0;
  BYTE* p = ZARN_PIXEL(from, y, 1);
  int count = to - from + 1;
  for (int i = count % 4; i > 0; --i) *p++ = static_cast<BYTE>(colour);
  DWORD quad = (colour & 0xFF) * 0x01010101u;
  for (int i = count / 4; i > 0; --i, p += 4) std::memcpy(p, &quad, 4);
  return 0;
}

int ZarnSurface::HLine16(int x1, int x2, int y, DWORD colour) {
  if (y < clipRect.top || y >= clipRect.bottom) return 0;
  int from, to;
  if (!CutSpan(x1, x2, clipRect.left, clipRect.right, &from, &to)) return 0;
  BYTE* p = ZARN_PIXEL(from, y, 2);
  int count = to - from + 1;
  // An odd count writes one pixel alone, so the rest go in pairs. 0x1234 becomes 0x12341234, whose
  // two halves are equal, so byte order does not matter.
  if (count % 2) {
    Store16(p, colour);
    p += 2;
  }
  DWORD pair = (colour & 0xFFFF) * 0x00010001u;
  for (int i = count / 2; i > 0; --i, p += 4) std::memcpy(p, &pair, 4);
  return 0;
}

// Three-byte pixels do not repeat within a word, so each one is stored alone.
int ZarnSurface::HLine24(int x1, int x2, int y, DWORD colour) {
  if (y < clipRect.top || y >= clipRect.bottom) return 0;
  int from, to;
  if (!CutSpan(x1, x2, clipRect.left, clipRect.right, &from, &to)) return 0;
  BYTE* p = ZARN_PIXEL(from, y, 3);
  for (int i = from; i <= to; ++i, p += 3) Store24(p, colour);
  return 0;
}

int ZarnSurface::HLine32(int x1, int x2, int y, DWORD colour) {
  if (y < clipRect.top || y >= clipRect.bottom) return 0;
  int from, to;
  if (!CutSpan(x1, x2, clipRect.left, clipRect.right, &from, &to)) return 0;
  BYTE* p = ZARN_PIXEL(from, y, 4);
  for (int i = from; i <= to; ++i, p += 4) Store32(p, colour);
  return 0;
}

// Fills the whole surface through a DirectDraw colour fill, ignoring clipRect. The colour is taken
// in the surface's own pixel format.
HRESULT ZarnSurface::Fill(DWORD colour) {
  if (!dds) return -1;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = colour;
  return dds->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// Blt treats the right and bottom edges as outside the area. An area ClipRect leaves empty returns
// 0 without a blit.
HRESULT ZarnSurface::FillRect(int x1, int y1, int x2, int y2, DWORD colour) {
  if (!dds) return -1;
  RECT area{x1, y1, x2, y2};
  if (!ClipRect(&area)) return 0;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = colour;
  return dds->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// Surfaces deeper than 8 bits are refused with -1. The corners are ordered, then cut to the clip.
// x2 and y2 are excluded. If the cut leaves x2 below x1 or y2 below y1, the loops write nothing,
// yet the result is still 0.
int ZarnSurface::InvertRect(int x1, int y1, int x2, int y2) {
  if (pixelFormat.type > 8) return -1;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 < clipRect.left) x1 = clipRect.left;
  if (y1 < clipRect.top) y1 = clipRect.top;
  if (x2 > clipRect.right) x2 = clipRect.right;
  if (y2 > clipRect.bottom) y2 = clipRect.bottom;
  int locked = Lock();
  if (locked < 0) return locked;
  // Type 8 gives 9 / 8 = 1 byte. Types below 7 give 0, and the surface is then only locked and
  // unlocked.
  int size = (pixelFormat.type + 1) / 8;
  if (size > 0 && surfaceDesc.lpSurface) {
    for (int y = y1; y < y2; ++y) {
      BYTE* p = ZARN_PIXEL(x1, y, size);
      // Every byte becomes 255 minus itself, so index 10 becomes 245, and inverting twice restores
      // the area.
      for (int n = (x2 - x1) * size; n > 0; --n, ++p) *p = static_cast<BYTE>(255 - *p);
    }
  }
  Unlock();
  return 0;
}
