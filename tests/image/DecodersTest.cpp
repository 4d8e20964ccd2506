// The four bitmap readers' decoding, without a display: crafted files per variant, read back
// through the bitmap header they produce, and the files each must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DibView.h"
#include "PictureFixtures.h"
#include "image/ZarnImageBMP.h"
#include "image/ZarnImagePCX.h"
#include "image/ZarnImagePSD.h"
#include "image/ZarnImageTGA.h"
#include "platform/diagnostics.h"
#include "platform/picture_size.h"

namespace {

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

const BITMAPINFO* HeaderOf(const ZarnImageBMP& r) { return r.TransferHeader(); }
const BITMAPINFO* HeaderOf(const ZarnImageBase& r) { return r.GetBitmapInfo(); }

template <typename Reader>
void ExpectDecodes(const std::vector<DecodeCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader;
    ASSERT_TRUE(reader.DecodePixels(static_cast<int>(c.file.size()), c.file.data()));
    EXPECT_EQ(reader.GetWidth(), c.width);
    EXPECT_EQ(reader.GetHeight(), c.height);
    const BITMAPINFO* header = HeaderOf(reader);
    ASSERT_NE(header, nullptr);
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
    EXPECT_FALSE(reader.DecodePixels(static_cast<int>(c.file.size()), c.file.data()));
  }
}

Colours Repeat(uint32_t colour, int count) { return Colours(count, colour); }
std::vector<uint32_t> GreyTable() {
  std::vector<uint32_t> t;
  for (uint32_t i = 0; i < 256; ++i) t.push_back(i * 0x010101u);
  return t;
}

// ---------------------------------------------------------------------------------------------
// BMP

Bmp Bmp8(int w, int h, Bytes data, uint32_t compression = 0) {
  Bmp b;
  b.width = w;
  b.height = h;
  b.bits = 8;
  b.compression = compression;
  b.colours = GreyTable();
  b.data = std::move(data);
  return b;
}

Bytes Rle8(int w, int h, Bytes codes) { return Bmp8(w, h, std::move(codes), 1).Build(); }

TEST(BmpDecodeTest, Variants) {
  Bmp rgb24;
  rgb24.width = 3;
  rgb24.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};

  Bmp sixteen = Bmp8(2, 1, {5, 20, 0, 0});
  sixteen.clrUsed = 16;
  sixteen.colours.resize(16);

  Bytes tall;
  for (int y = 0; y < 100; ++y) Append(tall, {40, static_cast<uint8_t>(y), 0, 0});
  Colours tallExpected;
  for (int y = 99; y >= 0; --y)
    for (int x = 0; x < 40; ++x) tallExpected.push_back(static_cast<uint32_t>(y) * 0x010101u);

  Bmp v5 = Bmp8(2, 1, {1, 0, 0, 0});
  v5.infoSize = 124;
  v5.clrUsed = 2;
  v5.colours = {0x102030, 0xA0B0C0};

  Bmp unpaddedLastRow;
  unpaddedLastRow.width = 1;
  unpaddedLastRow.data = {1, 2, 3, 0, 4, 5, 6};

  std::vector<DecodeCase> cases = {
      {"24-bit rows of 9 bytes padded to 12",
       rgb24.Build(),
       3,
       2,
       {0x0C0B0A, 0x0F0E0D, 0x121110, 0x030201, 0x060504, 0x090807}},
      {"8-bit with 16 colours; an index past them is black", sixteen.Build(), 2, 1, {0x050505, 0}},
      {"RLE8 40x100, every row ended by end of line", Rle8(40, 100, tall), 40, 100, tallExpected},
      {"RLE8 end of bitmap mid-row leaves the rest index 0",
       Rle8(4, 2, {2, 7, 0, 1}),
       4,
       2,
       {0, 0, 0, 0, 0x070707, 0x070707, 0, 0}},
      {"RLE8 delta 5 right, 3 up",
       Rle8(8, 4, {1, 9, 0, 2, 5, 3, 2, 4, 0, 1}),
       8,
       4,
       {0, 0, 0, 0, 0, 0, 0x040404, 0x040404, 0,        0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0,        0,        0x090909, 0, 0, 0, 0, 0, 0, 0}},
      {"RLE8 odd absolute run of 5 takes 6 bytes",
       Rle8(6, 1, {0, 5, 1, 2, 3, 4, 5, 3, 1, 8, 0, 1}),
       6,
       1,
       {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x080808}},
      {"RLE8 run past the row end is cut there",
       Rle8(3, 2, {5, 6, 0, 0, 1, 2, 0, 1}),
       3,
       2,
       {0x020202, 0, 0, 0x060606, 0x060606, 0x060606}},
      {"RLE8 delta past the top ends the picture",
       Rle8(2, 2, {1, 3, 0, 2, 0, 5}),
       2,
       2,
       {0, 0, 0x030303, 0}},
      {"RLE8 absolute run past the row end is cut there",
       Rle8(2, 1, {0, 3, 1, 2, 3, 0, 0, 0}),
       2,
       1,
       {0x010101, 0x020202}},
      {"long info header: colours behind it", v5.Build(), 2, 1, {0xA0B0C0, 0x102030}},
      {"last row without its padding", unpaddedLastRow.Build(), 1, 2, {0x060504, 0x030201}},
  };
  ExpectDecodes<ZarnImageBMP>(cases);
}

TEST(BmpDecodeTest, SixteenAndThirtyTwoBitRowsAreCopiedAsTheyStand) {
  for (uint16_t bits : {16, 32}) {
    SCOPED_TRACE(bits);
    Bmp b;
    b.width = 1;
    b.height = 2;
    b.bits = bits;
    b.clrUsed = 7;  // no table above 8 bits: GDI must not be told of one
    b.data = {0x00, 0x7C, 0x1F, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};
    Bytes file = b.Build();
    ZarnImageBMP r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    ASSERT_EQ(r.GetPixelBytes(), 8u);
    EXPECT_EQ(Bytes(r.GetPixels(), r.GetPixels() + 8), b.data);
    EXPECT_EQ(r.TransferHeader()->bmiHeader.biBitCount, bits);
    EXPECT_EQ(r.TransferHeader()->bmiHeader.biClrUsed, 0u);
  }
}

TEST(BmpDecodeTest, Refusals) {
  auto with = [](auto change) {
    Bmp b;
    b.data = Bytes(16, 0);
    change(b);
    return b.Build();
  };
  Bytes base = with([](Bmp&) {});
  std::vector<RefuseCase> cases = {
      {"shorter than the headers", Bytes(base.begin(), base.begin() + 53)},
      {"top-down", with([](Bmp& b) { b.height = -2; })},
      {"negative width and height", with([](Bmp& b) { b.width = b.height = -2; })},
      {"zero width", with([](Bmp& b) { b.width = 0; })},
      {"1 bit", with([](Bmp& b) { b.bits = 1; })},
      {"4 bits", with([](Bmp& b) { b.bits = 4; })},
      {"bit fields", with([](Bmp& b) { b.bits = 32, b.compression = 3; })},
      {"RLE4", with([](Bmp& b) { b.bits = 4, b.compression = 2; })},
      {"RLE8 at 24 bits", with([](Bmp& b) { b.compression = 1; })},
      {"core header",
       [&] {
         Bytes f = base;
         SetLe32(f, 14, 12);
         return f;
       }()},
      {"257 colours", with([](Bmp& b) { b.bits = 8, b.clrUsed = 257; })},
      {"colour count 0x80000010", with([](Bmp& b) { b.bits = 8, b.clrUsed = 0x80000010u; })},
      {"colour table past the end", with([](Bmp& b) { b.bits = 8, b.data.clear(); })},
      {"pixel offset past the end", with([](Bmp& b) { b.offBits = 32886; })},
      {"rows short by more than the padding", with([](Bmp& b) { b.data.resize(13); })},
      {"24-bit height 1509949441", with([](Bmp& b) { b.width = 1, b.height = 1509949441; })},
      {"32-bit width 1073741825", with([](Bmp& b) { b.width = 1073741825, b.height = 1; })},
      {"wider than the limit", with([](Bmp& b) { b.width = 16385, b.height = 1; })},
      {"RLE8 data ends before the picture", Rle8(2, 2, {2, 1, 0, 0, 2, 1})},
      {"RLE8 delta cut off", Rle8(2, 2, {0, 2, 1})},
      {"RLE8 absolute run cut off", Rle8(4, 1, {0, 4, 1, 2})},
  };
  ExpectRefuses<ZarnImageBMP>(cases);
}

// ---------------------------------------------------------------------------------------------
// TGA

Tga TgaOf(uint8_t type, uint8_t depth, uint16_t w, uint16_t h, Bytes data) {
  Tga t;
  t.imageType = type;
  t.depth = depth;
  t.width = w;
  t.height = h;
  t.data = std::move(data);
  return t;
}

Tga Mapped(uint16_t first, uint16_t length, uint8_t entryBits, Bytes map, Bytes data, uint16_t w) {
  Tga t = TgaOf(1, 8, w, 1, std::move(data));
  t.mapType = 1;
  t.mapFirst = first;
  t.mapLength = length;
  t.mapEntryBits = entryBits;
  t.map = std::move(map);
  return t;
}

TEST(TgaDecodeTest, Variants) {
  Bytes sixteenEntries;
  for (int i = 0; i < 16; ++i) Append(sixteenEntries, {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  Bytes tenEntries;
  for (int k = 1; k <= 10; ++k)
    Append(tenEntries, {uint8_t(10 * k), uint8_t(10 * k), uint8_t(10 * k)});
  Tga topDown = TgaOf(2, 24, 1, 2, {0, 0, 255, 255, 0, 0});
  topDown.descriptor = 0x20;
  Tga withId = TgaOf(2, 24, 1, 1, {9, 8, 7});
  withId.idLength = 5;
  // Descriptor bit 4: each row stored from its right end, at every bitmap depth.
  auto rightToLeft = [](Tga t, uint8_t descriptor) {
    t.descriptor = descriptor;
    return t.Build();
  };
  const Tga threeWide = TgaOf(2, 24, 3, 2, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0});

  std::vector<DecodeCase> cases = {
      {"16-bit 5-5-5",
       TgaOf(2, 16, 2, 1, {0x00, 0x7C, 0x1F, 0x00}).Build(),
       2,
       1,
       {0xF80000, 0x0000F8}},
      {"24-bit colour map of 16; index 16 is black",
       Mapped(0, 16, 24, sixteenEntries, {3, 16}, 2).Build(),
       2,
       1,
       {0x090603, 0}},
      {"colour map 250..259 keeps 250..255, pixels behind all ten",
       Mapped(250, 10, 24, tenEntries, {250, 255, 0}, 3).Build(),
       3,
       1,
       {0x0A0A0A, 0x3C3C3C, 0}},
      {"16-bit colour map entries",
       Mapped(0, 1, 16, {0x00, 0x7C}, {0}, 1).Build(),
       1,
       1,
       {0xF80000}},
      {"15-bit entries count as 16",
       Mapped(0, 1, 15, {0x1F, 0x00}, {0}, 1).Build(),
       1,
       1,
       {0x0000F8}},
      {"32-bit colour map entries",
       Mapped(0, 1, 32, {1, 2, 3, 4}, {0}, 1).Build(),
       1,
       1,
       {0x030201}},
      {"grey 8 bits", TgaOf(3, 8, 2, 1, {0x10, 0xF0}).Build(), 2, 1, {0x101010, 0xF0F0F0}},
      {"grey and alpha at 16 bits", TgaOf(3, 16, 1, 1, {0x4D, 0xFF}).Build(), 1, 1, {0x4D4D4D}},
      {"RLE grey: the last packet stops at the last pixel", TgaOf(11, 8, 2, 2, {0x89, 50}).Build(),
       2, 2, Repeat(0x323232, 4)},
      {"32-bit rows drop the alpha",
       TgaOf(2, 32, 3, 1, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 9}).Build(),
       3,
       1,
       {0x030201, 0x060504, 0x090807}},
      {"24-bit 5 wide, bottom row first",
       TgaOf(2, 24, 5, 2, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5,  0, 0,
                           6, 0, 0, 7, 0, 0, 8, 0, 0, 9, 0, 0, 10, 0, 0})
           .Build(),
       5,
       2,
       {6, 7, 8, 9, 10, 1, 2, 3, 4, 5}},
      {"descriptor bit 5: first row on top", topDown.Build(), 1, 2, {0xFF0000, 0x0000FF}},
      {"descriptor bit 5 clear: first row at the bottom",
       TgaOf(2, 24, 1, 2, {0, 0, 255, 255, 0, 0}).Build(),
       1,
       2,
       {0x0000FF, 0xFF0000}},
      {"right to left, bottom row first", rightToLeft(threeWide, 0x10), 3, 2, {6, 5, 4, 3, 2, 1}},
      {"right to left, top row first", rightToLeft(threeWide, 0x30), 3, 2, {3, 2, 1, 6, 5, 4}},
      {"right to left, run-length packets across rows",
       rightToLeft(TgaOf(10, 24, 3, 1, {0x81, 1, 0, 0, 0x00, 2, 0, 0}), 0x10),
       3,
       1,
       {2, 1, 1}},
      {"right to left, 8-bit grey",
       rightToLeft(TgaOf(3, 8, 2, 1, {0x10, 0xF0}), 0x10),
       2,
       1,
       {0xF0F0F0, 0x101010}},
      {"RLE 24-bit run of 3 takes 4 bytes, packets cross rows",
       TgaOf(10, 24, 2, 2, {0x82, 1, 2, 3, 0x00, 4, 5, 6}).Build(),
       2,
       2,
       {0x030201, 0x060504, 0x030201, 0x030201}},
      {"RLE 16-bit raw packet",
       TgaOf(10, 16, 2, 1, {0x01, 0x00, 0x7C, 0x1F, 0x00}).Build(),
       2,
       1,
       {0xF80000, 0x0000F8}},
      {"RLE 32-bit", TgaOf(10, 32, 2, 1, {0x81, 1, 2, 3, 4}).Build(), 2, 1, Repeat(0x030201, 2)},
      {"ID field skipped", withId.Build(), 1, 1, {0x070809}},
      {"no footer needed once the type is known",
       [] {
         Tga t = TgaOf(2, 24, 1, 1, {1, 2, 3});
         t.footer = false;
         return t.Build();
       }(),
       1,
       1,
       {0x030201}},
  };
  ExpectDecodes<ZarnImageTGA>(cases);
}

TEST(TgaDecodeTest, RowsArePaddedToFourBytes) {
  const struct {
    uint8_t depth;
    uint16_t width;
    size_t rowBytes;
  } cases[] = {{32, 3, 12}, {24, 5, 16}, {8, 3, 4}, {16, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.depth) << " bits, " << c.width << " wide");
    Bytes file =
        TgaOf(2, c.depth, c.width, 2, Bytes(size_t(c.width) * 2 * (c.depth / 8), 1)).Build();
    ZarnImageTGA r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    EXPECT_EQ(r.GetPixelBytes(), 2 * c.rowBytes);
  }
}

TEST(TgaDecodeTest, ConversionsOfRows) {
  const uint8_t sixteen[] = {0x00, 0x7C, 0x1F, 0x00, 0xFF, 0xFF};
  uint8_t out[9] = {};
  ZarnImageTGA::Convert16To24(out, sixteen, 3);
  EXPECT_EQ(Bytes(out, out + 9), (Bytes{0, 0, 248, 248, 0, 0, 248, 248, 248}));
  const uint8_t thirtyTwo[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ZarnImageTGA::Convert32To24(out, thirtyTwo, 2);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 5, 6, 7}));
  const BYTE word[] = {0x34, 0x12};
  const BYTE* cursor = word;
  EXPECT_EQ(ReadWordLE(&cursor), 0x1234);
  EXPECT_EQ(cursor, word + 2);
}

// Run-length packets of every length from 1 to 128, crossing row ends, the last one longer
// than the pixels left: the same bitmap as the raw file of the same pixels, at every depth.
TEST(TgaDecodeTest, RunLengthPacketsAcrossRowsGiveTheRawBitmap) {
  const uint16_t w = 37, h = 23;
  const int64_t n = int64_t{w} * h;
  for (uint8_t depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(::testing::Message() << int(depth) << " bits");
    const int bytes = depth / 8;
    uint32_t seed = depth;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    Bytes raw, packed;
    for (int64_t done = 0; done < n;) {
      const int count = 1 + static_cast<int>(next() >> 25);  // 1 to 128
      Bytes pixel(bytes);
      const bool run = next() & 1;
      packed.push_back(static_cast<uint8_t>((run ? 0x80 : 0) | (count - 1)));
      for (int i = 0; i < count; ++i) {
        if (i == 0 || !run)
          for (uint8_t& b : pixel) b = static_cast<uint8_t>(next() >> 24);
        if (i == 0 || !run) Append(packed, pixel);
        if (done + i < n) Append(raw, pixel);
      }
      done += count;
    }
    const uint8_t rawType = depth == 8 ? 3 : 2;
    const Bytes rawFile = TgaOf(rawType, depth, w, h, raw).Build();
    const Bytes packedFile = TgaOf(rawType + 8, depth, w, h, packed).Build();
    ZarnImageTGA fromRaw, fromPacked;
    ASSERT_TRUE(fromRaw.DecodePixels(static_cast<int>(rawFile.size()), rawFile.data()));
    ASSERT_TRUE(fromPacked.DecodePixels(static_cast<int>(packedFile.size()), packedFile.data()));
    ASSERT_EQ(fromRaw.GetPixelBytes(), fromPacked.GetPixelBytes());
    EXPECT_EQ(Bytes(fromPacked.GetPixels(), fromPacked.GetPixels() + fromPacked.GetPixelBytes()),
              Bytes(fromRaw.GetPixels(), fromRaw.GetPixels() + fromRaw.GetPixelBytes()));
    if (depth < 24) continue;
    // 24 and 32 bits: each row holds the file's blue, green, red, the padding 0.
    const size_t rowBytes = (size_t{w} * 3 + 3) / 4 * 4;
    Bytes expected;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        expected.insert(expected.end(), raw.begin() + (y * w + x) * bytes,
                        raw.begin() + (y * w + x) * bytes + 3);
      expected.resize((y + 1) * rowBytes, 0);
    }
    EXPECT_EQ(Bytes(fromRaw.GetPixels(), fromRaw.GetPixels() + fromRaw.GetPixelBytes()), expected);
  }
}

TEST(TgaDecodeTest, Refusals) {
  Tga longId = TgaOf(2, 24, 1, 1, {1, 2, 3});
  longId.idLength = 200;
  longId.footer = false;
  Bytes idPastEnd = longId.Build();
  idPastEnd.resize(18 + 50);
  Tga longMap = Mapped(0, 200, 24, Bytes(30, 1), {}, 1);
  longMap.footer = false;
  std::vector<RefuseCase> cases = {
      {"shorter than the header", Bytes(17, 0)},
      {"empty", {}},
      {"image type 0", TgaOf(0, 24, 1, 1, {1, 2, 3}).Build()},
      {"image type 4", TgaOf(4, 24, 1, 1, {1, 2, 3}).Build()},
      {"image type 12", TgaOf(12, 24, 1, 1, {1, 2, 3}).Build()},
      {"depth 15", TgaOf(2, 15, 1, 1, {1, 2}).Build()},
      {"colour-mapped without a map", TgaOf(1, 8, 1, 1, {7}).Build()},
      {"RLE colour-mapped without a map", TgaOf(9, 8, 1, 1, {0x80, 7}).Build()},
      {"zero width", TgaOf(2, 24, 0, 1, {}).Build()},
      {"ID field past the end", idPastEnd},
      {"colour map past the end", longMap.Build()},
      {"raw data cut short",
       [] {
         Tga t = TgaOf(2, 24, 2, 2, Bytes(11, 1));
         t.footer = false;
         return t.Build();
       }()},
      {"RLE data ends before the picture",
       [] {
         Tga t = TgaOf(10, 24, 2, 2, {0x81, 1, 2, 3});
         t.footer = false;
         return t.Build();
       }()},
      {"RLE raw packet past the end",
       [] {
         Tga t = TgaOf(10, 24, 2, 1, {0x01, 1, 2, 3, 4});
         t.footer = false;
         return t.Build();
       }()},
      {"22627 x 26435 at 24 bits from 69 bytes", TgaOf(2, 24, 22627, 26435, {}).Build()},
      {"65535 x 65535", TgaOf(10, 32, 65535, 65535, {0xFF, 1, 2, 3, 4}).Build()},
  };
  ExpectRefuses<ZarnImageTGA>(cases);
}

// ---------------------------------------------------------------------------------------------
// PCX

Pcx PcxOf(int w, int h, int8_t planes, int16_t bytesPerLine, Bytes lines) {
  Pcx p;
  p.xMax = static_cast<int16_t>(w - 1);
  p.yMax = static_cast<int16_t>(h - 1);
  p.planes = planes;
  p.bytesPerLine = bytesPerLine;
  p.lines = std::move(lines);
  return p;
}

TEST(PcxDecodeTest, Variants) {
  Pcx palette = PcxOf(2, 2, 1, 2, PcxLiteral({1, 2, 3, 0xC8}));
  palette.palette = {0, 0x112233, 0x445566, 0x778899};
  palette.palette.resize(256);
  palette.palette[0xC8] = 0xABCDEF;
  Pcx offset = PcxOf(10, 1, 1, 10, PcxLiteral({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  offset.xMin = 10;
  offset.xMax = 19;
  offset.palette = {0, 0x010203};

  std::vector<DecodeCase> cases = {
      {"8 bits, one plane, palette at the end",
       palette.Build(),
       2,
       2,
       {0x112233, 0x445566, 0x778899, 0xABCDEF}},
      {"no palette marker: black", PcxOf(2, 1, 1, 2, {5, 6}).Build(), 2, 1, {0, 0}},
      {"three planes: red, green, blue",
       PcxOf(2, 1, 3, 2, {10, 20, 30, 40, 50, 60}).Build(),
       2,
       1,
       {0x0A1E32, 0x14283C}},
      {"width 3 of 4 bytes per line: the fourth dropped",
       PcxOf(3, 1, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).Build(),
       3,
       1,
       {0x010509, 0x02060A, 0x03070B}},
      {"run 0xC0 writes nothing",
       PcxOf(2, 1, 3, 2, {0xC0, 0xFF, 1, 2, 0xC2, 3, 0xC2, 4}).Build(),
       2,
       1,
       {0x010304, 0x020304}},
      {"coordinates are inclusive", offset.Build(), 10, 1, Repeat(0x010203, 10)},
  };
  ExpectDecodes<ZarnImagePCX>(cases);
}

TEST(PcxDecodeTest, RowsKeepTheirPaddedSize) {
  for (int8_t planes : {1, 3}) {
    SCOPED_TRACE(int(planes));
    Bytes line(4 * planes, 1);
    Bytes lines = line;
    Append(lines, line);
    Bytes file = PcxOf(3, 2, planes, 4, lines).Build();
    ZarnImagePCX r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    EXPECT_EQ(r.GetPixelBytes(), planes == 1 ? 8u : 24u);
    EXPECT_EQ(r.GetTopDown(), 1);
  }
}

TEST(PcxDecodeTest, DecodeLineStopsAtTheDataAndTheLine) {
  const struct {
    const char* name;
    Bytes data;
    int count;
    int result;
    size_t consumed;
  } cases[] = {
      {"literals", {1, 2, 3}, 3, 3, 3},
      {"run", {0xC3, 7}, 3, 3, 2},
      {"run past the line", {0xC5, 7}, 3, 5, 2},
      {"data ends", {1, 2}, 3, 2, 2},
      {"run without its value", {1, 0xC4}, 3, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[4] = {0, 0, 0, 0xEE};
    const BYTE* cursor = c.data.data();
    EXPECT_EQ(ZarnImagePCX::DecodeLine(out, &cursor, c.data.data() + c.data.size(), c.count),
              c.result);
    EXPECT_EQ(static_cast<size_t>(cursor - c.data.data()), c.consumed);
    EXPECT_EQ(out[3], 0xEE);  // never past count
  }
}

TEST(PcxDecodeTest, Refusals) {
  auto layout = [](int8_t bits, int8_t planes) {
    Pcx p = PcxOf(2, 1, planes, 2, Bytes(16, 1));
    p.bitsPerPlane = bits;
    return p.Build();
  };
  Bytes header = PcxOf(2, 1, 1, 2, {1, 2}).Build();
  std::vector<RefuseCase> cases = {
      {"shorter than the header", Bytes(header.begin(), header.begin() + 127)},
      {"run past the end of a plane's line", PcxOf(2, 1, 1, 2, {0xC3, 9}).Build()},
      {"lines cut short", PcxOf(2, 2, 1, 2, {1, 2, 3}).Build()},
      {"1 bit x 4 planes", layout(1, 4)},
      {"1 bit x 1 plane", layout(1, 1)},
      {"4 bits x 1 plane", layout(4, 1)},
      {"8 bits x 4 planes", layout(8, 4)},
      {"8 bits x 2 planes", layout(8, 2)},
      {"no planes", layout(8, 0)},
      {"wider than a line", PcxOf(3, 1, 1, 2, {1, 2}).Build()},
      {"no bytes per line", PcxOf(1, 1, 1, 0, {}).Build()},
      {"negative bytes per line", PcxOf(1, 1, 1, -2, {1, 2}).Build()},
      {"maximum below minimum", PcxOf(0, 1, 1, 2, {1, 2}).Build()},
  };
  ExpectRefuses<ZarnImagePCX>(cases);
}

// ---------------------------------------------------------------------------------------------
// PSD: checked byte by byte, since the fourth byte (alpha) is what several cases are about.

struct PsdCase {
  const char* name;
  Psd psd;
  Bytes pixels;  // blue, green, red, alpha
};

Psd PsdOf(uint16_t channels, uint32_t w, uint32_t h, uint16_t compression, Bytes image) {
  Psd p;
  p.channels = channels;
  p.width = w;
  p.height = h;
  p.compression = compression;
  p.image = std::move(image);
  return p;
}

TEST(PsdDecodeTest, Variants) {
  Psd colourMode = PsdOf(3, 1, 1, 0, {1, 2, 3});
  colourMode.colourModeData = Bytes(768, 0xEE);
  Psd layered = PsdOf(3, 1, 1, 0, {1, 2, 3});
  layered.layers = Bytes(1000, 0xEE);
  layered.resources = Bytes(12, 0xDD);
  Bytes fiveChannels(5 * 2 * 2, 0);  // row counts of all five channels
  for (uint8_t c = 0; c < 5; ++c)
    Append(fiveChannels, {0x01, uint8_t(10 * c + 1), uint8_t(10 * c + 2)});

  const std::vector<PsdCase> cases = {
      {"three channels: alpha 255",
       PsdOf(3, 2, 1, 0, {1, 2, 3, 4, 5, 6}),
       {5, 3, 1, 255, 6, 4, 2, 255}},
      {"four channels carry alpha",
       PsdOf(4, 2, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}),
       {5, 3, 1, 7, 6, 4, 2, 8}},
      {"five channels, PackBits: every row count skipped",
       PsdOf(5, 1, 2, 1, fiveChannels),
       {21, 11, 1, 31, 22, 12, 2, 32}},
      {"colour-mode data of 768 bytes skipped", colourMode, {3, 2, 1, 255}},
      {"resources and a 1000-byte layer section skipped", layered, {3, 2, 1, 255}},
      {"PackBits 255 repeats twice, 128 is nothing",
       PsdOf(3, 2, 1, 1, {0, 1, 0, 1, 0, 1, 0x80, 0xFF, 9, 0xFF, 8, 0x80, 0xFF, 7}),
       {7, 8, 9, 255, 7, 8, 9, 255}},
      {"one channel goes to blue", PsdOf(1, 2, 1, 0, {1, 2}), {1, 0, 0, 255, 2, 0, 0, 255}},
      {"two channels go to green, then blue", PsdOf(2, 1, 1, 0, {1, 2}), {2, 1, 0, 255}},
      {"no channels: black, opaque", PsdOf(0, 1, 1, 0, {}), {0, 0, 0, 255}},
      {"a packet longer than its plane is cut there",
       PsdOf(3, 2, 1, 1, {0, 1, 0, 1, 0, 1, 0x05, 1, 2, 3, 4, 5, 6, 0xFF, 8, 0xFF, 7}),
       {7, 8, 1, 255, 7, 8, 2, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.psd.Build();
    ZarnImagePSD r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    ASSERT_EQ(r.GetPixelBytes(), c.pixels.size());
    EXPECT_EQ(Bytes(r.GetPixels(), r.GetPixels() + c.pixels.size()), c.pixels);
    EXPECT_EQ(r.GetBitmapInfo()->bmiHeader.biBitCount, 32);
    EXPECT_LT(r.GetBitmapInfo()->bmiHeader.biHeight, 0);  // top-down
  }
}

// Pictures larger than the reader's working pieces: packets of every length cross the
// piece boundaries, and each plane's last packet runs past the plane and is cut.
TEST(PsdDecodeTest, LargePlanesMatchTheirChannels) {
  const uint32_t w = 97, h = 89;
  const int64_t n = int64_t{w} * h;
  for (uint16_t channels : {3, 4}) {
    std::vector<Bytes> planes(channels);
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (Bytes& plane : planes) {
      while (static_cast<int64_t>(plane.size()) < n) {
        const uint8_t v = static_cast<uint8_t>(next() >> 24);
        const size_t count = 1 + (next() >> 25);  // 1 to 128
        if (next() & 1) {
          plane.insert(plane.end(), count, v);
        } else {
          for (size_t i = 0; i < count; ++i) plane.push_back(static_cast<uint8_t>(next() >> 24));
        }
      }
    }
    for (uint16_t compression : {0, 1}) {
      SCOPED_TRACE(std::to_string(channels) + " channels, compression " +
                   std::to_string(compression));
      Bytes image;
      if (compression == 1) image.resize(2u * channels * h, 0);  // row counts, not read
      for (const Bytes& plane : planes) {
        if (compression == 0) {
          image.insert(image.end(), plane.begin(), plane.begin() + n);
          continue;
        }
        // Runs where the plane repeats, literals elsewhere, in the order the plane holds.
        for (int64_t i = 0; i < n;) {
          int64_t run = 1;
          while (i + run < static_cast<int64_t>(plane.size()) && run < 128 &&
                 plane[i + run] == plane[i])
            ++run;
          if (run >= 2) {
            Append(image, {static_cast<uint8_t>(257 - run), plane[i]});
            i += run;
          } else {
            int64_t count = 1;
            while (count < 128 && i + count < static_cast<int64_t>(plane.size()) &&
                   !(i + count + 1 < static_cast<int64_t>(plane.size()) &&
                     plane[i + count] == plane[i + count + 1]))
              ++count;
            image.push_back(static_cast<uint8_t>(count - 1));
            image.insert(image.end(), plane.begin() + i, plane.begin() + i + count);
            i += count;
          }
        }
      }
      const Bytes file = PsdOf(channels, w, h, compression, image).Build();
      ZarnImagePSD r;
      ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
      ASSERT_EQ(static_cast<int64_t>(r.GetPixelBytes()), 4 * n);
      const BYTE* px = r.GetPixels();
      for (int64_t i = 0; i < n; ++i) {
        const Bytes want = {planes[2][i], planes[1][i], planes[0][i],
                            channels == 4 ? planes[3][i] : uint8_t{255}};
        ASSERT_EQ(Bytes(px + 4 * i, px + 4 * i + 4), want) << "pixel " << i;
      }
    }
  }
}

TEST(PsdDecodeTest, Refusals) {
  auto with = [](auto change) {
    Psd p = PsdOf(3, 1, 1, 0, {1, 2, 3});
    change(p);
    return p.Build();
  };
  Bytes good = with([](Psd&) {});
  Bytes longColourMode = good;
  longColourMode[29] = 0x40;  // colour-mode length far past the end
  std::vector<RefuseCase> cases = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 29)},
      {"version 2", with([](Psd& p) { p.version = 2; })},
      {"25 channels", with([](Psd& p) { p.channels = 25; })},
      {"16 bits per channel", with([](Psd& p) { p.depth = 16; })},
      {"grey mode", with([](Psd& p) { p.mode = 1; })},
      {"indexed mode", with([](Psd& p) { p.mode = 2; })},
      {"compression 2", with([](Psd& p) { p.compression = 2; })},
      {"zero width", with([](Psd& p) { p.width = 0; })},
      {"30001 rows", with([](Psd& p) { p.height = 30001; })},
      {"65536 x 16385", with([](Psd& p) { p.width = 65536, p.height = 16385; })},
      {"colour-mode data past the end", longColourMode},
      {"sections cut off", Bytes(good.begin(), good.begin() + 36)},
      {"raw plane cut short", with([](Psd& p) {
         p.image = {1, 2};
       })},
      {"row counts past the end", with([](Psd& p) {
         p.compression = 1, p.image = {0, 1};
       })},
      {"PackBits data ends",
       with([](Psd& p) { p.compression = 1, p.image = {0, 1, 0, 1, 0, 1, 0}; })},
      {"PackBits of only no-ops",
       with([](Psd& p) { p.compression = 1, p.image = Bytes(6, 0), p.image.resize(60, 0x80); })},
  };
  ExpectRefuses<ZarnImagePSD>(cases);
}

// A header that promises more pixels than its file can hold is refused before any room is
// made for them: the reader is left without a pixel buffer.
TEST(DecodersTest, LyingSizesGetNoPixelBuffer) {
  auto tga = [](uint8_t type, Bytes data) {
    Tga t = TgaOf(type, 24, 2000, 2000, std::move(data));
    t.footer = false;
    return t.Build();
  };
  auto bmp = [] {
    Bmp b;
    b.width = b.height = 2000;
    b.data = Bytes(5000, 0);
    return b.Build();
  }();
  Psd psdRaw = PsdOf(3, 2000, 2000, 0, Bytes(3 * 2000 * 1000, 0));  // a third of the planes
  // Row counts in full, then one packet of 128 bytes per plane.
  Bytes packed(3 * 2000 * 2, 0);
  for (int c = 0; c < 3; ++c) Append(packed, {0x81, 7});
  Psd psdPacked = PsdOf(3, 2000, 2000, 1, packed);

  auto refusedWithoutBuffer = [](auto reader, const char* name, const Bytes& file) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(reader.DecodePixels(static_cast<int>(file.size()), file.data()));
    EXPECT_EQ(reader.GetPixels(), nullptr);
    EXPECT_EQ(reader.GetPixelBytes(), 0u);
  };
  refusedWithoutBuffer(ZarnImageTGA(), "TGA, raw rows", tga(2, Bytes(3000, 0)));
  refusedWithoutBuffer(ZarnImageTGA(), "TGA, a few run-length packets",
                       tga(10, {0xFF, 1, 2, 3, 0xFF, 1, 2, 3}));
  refusedWithoutBuffer(ZarnImageBMP(), "BMP, plain rows", bmp);
  refusedWithoutBuffer(ZarnImagePCX(), "PCX, a few full runs",
                       PcxOf(2000, 2000, 3, 2000, Bytes(200, 0xFF)).Build());
  refusedWithoutBuffer(ZarnImagePSD(), "PSD, raw planes", psdRaw.Build());
  refusedWithoutBuffer(ZarnImagePSD(), "PSD, PackBits", psdPacked.Build());
}

// The largest picture is the one the display holds, 16384 pixels a side and 64 Mi pixels in
// all. Every reader refuses a header past it as too large before it makes room for a pixel or
// decodes one, whatever the data (a run-length BMP that is only its end code could fill any
// picture), and reads one at the limit.
TEST(DecodersTest, TheDisplaysLimitIsCheckedFromTheHeader) {
  ASSERT_EQ(zarn::kPictureMaxSide, 16384);
  ASSERT_EQ(zarn::kPictureMaxPixels, int64_t{64} << 20);
  auto bmp = [](int32_t w, int32_t h) {
    Bmp b;
    b.width = w;
    b.height = h;
    b.data = Bytes(static_cast<size_t>(w) * 3 + 3, 0);  // one row, padded
    return b.Build();
  };
  auto emptyRle = [](int32_t w, int32_t h) { return Rle8(w, h, {0, 1}); };
  auto tga = [](uint16_t w, uint16_t h) {
    return TgaOf(2, 24, w, h, Bytes(static_cast<size_t>(w) * 3, 0)).Build();
  };
  auto tgaRle = [](uint16_t w, uint16_t h) {
    // Runs of 128 pixels: as few bytes as such a picture can take.
    Bytes runs;
    for (int64_t left = int64_t{w} * h; left > 0; left -= 128)
      runs.insert(runs.end(), {0xFF, 1, 2, 3});
    return TgaOf(10, 24, w, h, runs).Build();
  };
  auto pcx = [](int w, int h) {
    Bytes runs;
    for (int64_t left = int64_t{w} * h; left > 0; left -= 63)
      runs.insert(runs.end(), {static_cast<uint8_t>(0xC0 | (left < 63 ? left : 63)), 7});
    return PcxOf(w, h, 1, static_cast<int16_t>(w), runs).Build();
  };
  auto psd = [](uint32_t w, uint32_t h) {
    return PsdOf(3, w, h, 0, Bytes(3 * static_cast<size_t>(w) * h, 0)).Build();
  };
  // What a reader made of a file: read, or refused with a reason and without a pixel buffer.
  struct Outcome {
    bool read = false;
    zarn::Refusal reason = zarn::Refusal::kNone;
    bool buffer = false;
  };
  using Decoder = Outcome (*)(const Bytes&);
  auto decoder = [](auto reader) -> Decoder {
    return [](const Bytes& file) {
      decltype(reader) r;
      zarn::Refuse(zarn::Refusal::kNone);
      Outcome o;
      o.read = r.DecodePixels(static_cast<int>(file.size()), file.data());
      o.reason = zarn::LastRefusal();
      o.buffer = r.GetPixels() != nullptr;
      return o;
    };
  };
  const Decoder bmpReader = decoder(ZarnImageBMP()), tgaReader = decoder(ZarnImageTGA()),
                pcxReader = decoder(ZarnImagePCX()), psdReader = decoder(ZarnImagePSD());
  const struct {
    const char* name;
    Decoder decode;
    Bytes file;
    bool reads;
  } cases[] = {
      {"BMP 16384 x 1", bmpReader, bmp(16384, 1), true},
      {"BMP 16385 x 1", bmpReader, bmp(16385, 1), false},
      {"BMP 1 x 16385", bmpReader, bmp(1, 16385), false},
      {"run-length BMP of its end code, 16384 x 16384", bmpReader, emptyRle(16384, 16384), false},
      {"run-length BMP of its end code, 8192 x 8193", bmpReader, emptyRle(8192, 8193), false},
      {"run-length BMP of its end code, 64 x 64", bmpReader, emptyRle(64, 64), true},
      {"TGA 16384 x 1", tgaReader, tga(16384, 1), true},
      {"TGA 16385 x 1", tgaReader, tga(16385, 1), false},
      {"run-length TGA 8192 x 8193", tgaReader, tgaRle(8192, 8193), false},
      {"PCX 16384 x 1", pcxReader, pcx(16384, 1), true},
      {"PCX 1 x 16385", pcxReader, pcx(1, 16385), false},
      {"PSD 16384 x 1", psdReader, psd(16384, 1), true},
      {"PSD 16385 x 1", psdReader, psd(16385, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = c.decode(c.file);
    EXPECT_EQ(o.read, c.reads);
    if (c.reads) continue;
    EXPECT_EQ(o.reason, zarn::Refusal::kTooLarge);
    EXPECT_FALSE(o.buffer);
  }
}

}  // namespace
