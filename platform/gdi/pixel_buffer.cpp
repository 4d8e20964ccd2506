/*
 * Converts between COLORREF and raw pixel values in a PixelBuffer's format, derived each call; an
 * undrawable format gives 0 or CLR_INVALID.
 */
#include "gdi/pixel_buffer.h"

#include "gdi/pixel_format.h"

namespace zarn::gdi {

DWORD PixelOfColour(const PixelBuffer& buffer, COLORREF colour) {
  PixelFormat format;
  if (!FormatOfBuffer(buffer, &format)) return 0;
  // The COLORREF's top byte is cleared first.
  return PixelOfRgb(format, colour & 0x00FFFFFFu);
}

COLORREF ColourOfPixel(const PixelBuffer& buffer, DWORD pixel) {
  PixelFormat format;
  if (!FormatOfBuffer(buffer, &format)) return CLR_INVALID;
  return RgbOfPixel(format, pixel);
}

}  // namespace zarn::gdi
