// Shared by the picture readers' decoding tests: crafted files read without a display and
// checked through the bitmap header each reader produces, and the builders of the files that
// more than one reader's tests make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "DibView.h"
#include "PictureFixtures.h"
#include "image/ZarnImageBMP.h"
#include "image/ZarnImageBase.h"

namespace decodetest {

using Colours = std::vector<uint32_t>;

struct DecodeCase {
  const char* name;
  Bytes file;
  int width, height;
  Colours expected;  // top row first
};

struct RefuseCase {
  const char* name;
  Bytes file;
};

// The header to check depends on the reader: the BMP reader's own transfer header, or
// GetBitmapInfo for a reader that binds to ZarnImageBase. The exact-match overload wins for
// ZarnImageBMP.
inline const BITMAPINFO* HeaderOf(const ZarnImageBMP& r) { return r.TransferHeader(); }
inline const BITMAPINFO* HeaderOf(const ZarnImageBase& r) { return r.GetBitmapInfo(); }

template <typename Reader>
void ExpectDecodes(const std::vector<DecodeCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader;
    // A fresh reader per case means no state carries over. An ASSERT failure returns from this
    // function and skips the remaining cases.
    ASSERT_TRUE(reader.DecodePixels(static_cast<int>(c.file.size()), c.file.data()));
    EXPECT_EQ(reader.GetWidth(), c.width);
    EXPECT_EQ(reader.GetHeight(), c.height);
    const BITMAPINFO* header = HeaderOf(reader);
    ASSERT_NE(header, nullptr);
    // Whatever header the file carried, the reader must produce a 40-byte header with uncompressed
    // rows, because DibColours reads the colour table right after a header of that size.
    EXPECT_EQ(header->bmiHeader.biSize, 40u);
    EXPECT_EQ(header->bmiHeader.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(DibColours(reader.GetPixels(), header), c.expected);
  }
}

template <typename Reader>
void ExpectRefuses(const std::vector<RefuseCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader;
    // Only the false result is checked here, not what is left in the reader afterwards.
    EXPECT_FALSE(reader.DecodePixels(static_cast<int>(c.file.size()), c.file.data()));
  }
}

inline Colours Repeat(uint32_t colour, int count) { return Colours(count, colour); }
inline std::vector<uint32_t> GreyTable() {
  std::vector<uint32_t> t;
  // Entry i holds i in each channel, so with this table an 8-bit index 7 reads back as 0x070707.
  for (uint32_t i = 0; i < 256; ++i) t.push_back(i * 0x010101u);
  return t;
}

inline Bmp Bmp8(int w, int h, Bytes data, uint32_t compression = 0) {
  Bmp b;
  b.width = w;
  b.height = h;
  b.bits = 8;
  // Compression 1 is RLE8, which Rle8 passes; the default 0 leaves the rows uncompressed.
  b.compression = compression;
  b.colours = GreyTable();
  b.data = std::move(data);
  return b;
}

inline Bytes Rle8(int w, int h, Bytes codes) { return Bmp8(w, h, std::move(codes), 1).Build(); }

inline Tga TgaOf(uint8_t type, uint8_t depth, uint16_t w, uint16_t h, Bytes data) {
  Tga t;
  t.imageType = type;
  t.depth = depth;
  t.width = w;
  t.height = h;
  t.data = std::move(data);
  return t;
}

inline Pcx PcxOf(int w, int h, int8_t planes, int16_t bytesPerLine, Bytes lines) {
  Pcx p;
  // The header holds the last column and row rather than the size, so a 2000-pixel-wide picture
  // gets xMax 1999.
  p.xMax = static_cast<int16_t>(w - 1);
  p.yMax = static_cast<int16_t>(h - 1);
  p.planes = planes;
  p.bytesPerLine = bytesPerLine;
  p.lines = std::move(lines);
  return p;
}

inline Psd PsdOf(uint16_t channels, uint32_t w, uint32_t h, uint16_t compression, Bytes image) {
  Psd p;
  p.channels = channels;
  p.width = w;
  p.height = h;
  p.compression = compression;
  p.image = std::move(image);
  return p;
}

}  // namespace decodetest
