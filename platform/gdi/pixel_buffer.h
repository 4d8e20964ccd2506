// What GDI draws into: a block of pixels in a real pixel format. DirectDraw surfaces hand
// one of these to GDI when a program asks them for a device context.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"
#include "platform/gdi.h"

namespace zarn::gdi {

struct PixelBuffer {
  uint8_t* bits = nullptr;  // top-left pixel
  long pitch = 0;           // bytes per row
  int width = 0;
  int height = 0;
  int bitCount = 0;                                // 8, 16, 24 or 32; pixels little-endian
  DWORD redMask = 0, greenMask = 0, blueMask = 0;  // 0 for the 8-bit palette format
  // 8 bits: the 256 colours the indices stand for (may change while the context lives);
  // null gives the default palette, a 3-3-2 ramp (entry i: red (i >> 5) * 255 / 7, green
  // ((i >> 2) & 7) * 255 / 7, blue (i & 3) * 255 / 3).
  const PALETTEENTRY* palette = nullptr;
};

// A device context that draws into the buffer until it is released; null when none can be
// made (a format GDI cannot draw: 8 bits, or 16, 24 and 32 bits with contiguous masks of at
// most 8 bits each, all 0 meaning blue, green, red bytes at 24 and 32). The buffer's memory
// must stay put until then; the pitch may be negative for rows stored bottom-up.
HDC CreateBufferDC(const PixelBuffer& buffer);
// Releases a context made by CreateBufferDC; false for any other handle.
bool ReleaseBufferDC(HDC dc);

// Pixel value <-> COLORREF in a buffer's format, as a display driver converts: channels are
// cut down by truncation and widened by repeating their high bits, so that
// ColourOfPixel(PixelOfColour(c)) keeps every bit the format can hold.
DWORD PixelOfColour(const PixelBuffer& buffer, COLORREF colour);
COLORREF ColourOfPixel(const PixelBuffer& buffer, DWORD pixel);

}  // namespace zarn::gdi
