// Pixel layouts of buffers and device-independent bitmaps, and the conversions between them
// as a display driver does them: channels are cut down by truncation, widened to 8 bits by
// repeating their high bits, and 5-bit green becomes 6-bit green by a shift; an 8-bit
// destination takes the nearest entry of its palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/pixel_buffer.h"

namespace zarn::gdi {

struct Channel {
  int shift = 0;
  int bits = 0;  // 1 to 8
};

// What one row of pixels holds. Indexed formats (1, 4 and 8 bits) carry their colours, a
// direct format (16, 24 and 32 bits) where each channel lies in the little-endian value.
struct PixelFormat {
  int bitCount = 0;
  Channel red, green, blue;
  int colourCount = 0;         // indexed: entries in the table; indices past it are black
  COLORREF colours[256] = {};  // indexed

  bool Indexed() const { return bitCount <= 8; }
};

// A contiguous mask of 1 to 8 bits; false for anything else.
bool ChannelOfMask(DWORD mask, Channel* out);
// A direct format of 16, 24 or 32 bits from its channel masks (all 0 for 24 and 32 bits: blue,
// green, red bytes); false for masks that are not contiguous, overlap or do not fit.
bool DirectFormatOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue, PixelFormat* out);
// The buffer's format; false when GDI cannot draw into it.
bool FormatOfBuffer(const PixelBuffer& buffer, PixelFormat* out);
// The colours of an 8-bit buffer without a palette: a 3-3-2 ramp.
void DefaultPalette(COLORREF out[256]);

int ConvertChannel(int value, int from, int to);
uint32_t PixelOfRgb(const PixelFormat& format, COLORREF colour);
COLORREF RgbOfPixel(const PixelFormat& format, uint32_t pixel);
// Index of the palette entry closest to the colour (lowest index on ties).
int NearestIndex(const PixelFormat& format, COLORREF colour);

inline int BytesPerPixel(int bitCount) { return bitCount / 8; }
uint32_t ReadPixel(const uint8_t* row, int bitCount, int x);
void WritePixel(uint8_t* row, int bitCount, int x, uint32_t value);

// Converts rows of one format into another, precomputing what it can.
class Converter {
 public:
  Converter(const PixelFormat& source, const PixelFormat& dest);

  // Writes `count` destination pixels from `dest` on, taking source pixel columns[i] of `row`;
  // `contiguous`: the columns follow one another.
  void ConvertRow(const uint8_t* row, const int32_t* columns, int count, uint8_t* dest,
                  bool contiguous) const;
  uint32_t Convert(uint32_t sourcePixel) const;
  // The two formats store pixels identically, so rows may be copied as bytes.
  bool RawCopy() const { return rawCopy_; }

 private:
  template <int SourceBits, int DestBits>
  void Row(const uint8_t* row, const int32_t* columns, int count, uint8_t* dest) const;
  uint32_t Nearest(COLORREF colour) const;

  using RowFunction = void (Converter::*)(const uint8_t*, const int32_t*, int, uint8_t*) const;
  PixelFormat source_;
  PixelFormat dest_;
  RowFunction row_ = nullptr;
  // Contiguous pixels of the common layouts, through the row kernels.
  void (*span_)(const uint8_t*, int, uint8_t*) = nullptr;
  bool rawCopy_ = false;
  uint32_t indexTable_[256] = {};                              // indexed source: destination pixels
  uint32_t red_[256] = {}, green_[256] = {}, blue_[256] = {};  // direct source, by channel
  mutable std::vector<uint64_t> nearestCache_;                 // direct source into a palette
};

}  // namespace zarn::gdi
