// The TGA reader's decoding: every variant it reads, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderCases.h"
#include "image/ZarnImageTGA.h"

namespace {

using namespace decodetest;

// Builds a one-row type 1 picture, w wide, of 8-bit indices, whose colour map starts at index
// first and declares length entries of entryBits each; map is stored as given, so it may hold
// fewer bytes than length entries need, as the refusal of a map past the end relies on.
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
  // Entry i holds the bytes i, 2i, 3i, read as blue, green, red: index 3 gives red 9, green 6,
  // blue 3, so 0x090603.
  for (int i = 0; i < 16; ++i) Append(sixteenEntries, {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  Bytes tenEntries;
  // Entries for indices 250 to 259 are grey 10 to 100; index 250 is entry 0, grey 10, and 255 is
  // entry 5, grey 60 or 0x3C3C3C, while 256 to 259 are out of reach of an 8-bit index.
  for (int k = 1; k <= 10; ++k)
    Append(tenEntries, {uint8_t(10 * k), uint8_t(10 * k), uint8_t(10 * k)});
  // One pixel per row: red (bytes 0, 0, 255 as blue, green, red) stored first, then blue; 0x20
  // makes the first stored row the top one.
  Tga topDown = TgaOf(2, 24, 1, 2, {0, 0, 255, 255, 0, 0});
  topDown.descriptor = 0x20;
  Tga withId = TgaOf(2, 24, 1, 1, {9, 8, 7});
  // Five ID bytes are declared ahead of the pixels, which must be skipped to read 9, 8, 7 as
  // 0x070809.
  withId.idLength = 5;
  // Descriptor bit 4: each row stored from its right end, at every bitmap depth.
  auto rightToLeft = [](Tga t, uint8_t descriptor) {
    t.descriptor = descriptor;
    return t.Build();
  };
  // Pixels numbered 1 to 6 in two stored rows, 1 2 3 then 4 5 6, with only the blue byte set so
  // each value is its number; 0x10 keeps rows bottom-up and reverses each, giving 6 5 4 on top,
  // while 0x30 gives 3 2 1 then 6 5 4.
  const Tga threeWide = TgaOf(2, 24, 3, 2, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0});

  // 16-bit pixels are little-endian 5-5-5 with red highest, so 0x7C00 is red 31, scaled to 0xF8.
  // Map indices below the first entry or past the last decode as black. A packet header's top bit
  // marks a run and its low seven bits hold the count less one: 0x89 is a run of 10, of which the
  // 2 x 2 grey picture takes 4; 0x82 is a run of 3 that fills the stored bottom row and spills one
  // pixel into the next; 0x01 is a raw packet of 2.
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
         // Without the trailer only the header's image type can identify the file.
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
  // Rows are rounded up to a multiple of four bytes: 24 bits 5 wide is 15 bytes, padded to 16; 32
  // bits keep only blue, green and red, so 3 wide is 9 bytes, padded to 12.
  const struct {
    uint8_t depth;
    uint16_t width;
    size_t rowBytes;
  } cases[] = {{32, 3, 12}, {24, 5, 16}, {8, 3, 4}, {16, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.depth) << " bits, " << c.width << " wide");
    // Exactly the raw data two rows need, so the pixel byte count differs from it only by the
    // rows' padding and any dropped alpha.
    Bytes file =
        TgaOf(2, c.depth, c.width, 2, Bytes(size_t(c.width) * 2 * (c.depth / 8), 1)).Build();
    ZarnImageTGA r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    EXPECT_EQ(r.GetPixelBytes(), 2 * c.rowBytes);
  }
}

TEST(TgaDecodeTest, ConversionsOfRows) {
  // Each 5-bit field is shifted left by three, so 31 becomes 248 rather than 255, the top bit of
  // 0xFFFF is ignored, and output comes as blue, green, red.
  const uint8_t sixteen[] = {0x00, 0x7C, 0x1F, 0x00, 0xFF, 0xFF};
  uint8_t out[9] = {};
  ZarnImageTGA::Convert16To24(out, sixteen, 3);
  EXPECT_EQ(Bytes(out, out + 9), (Bytes{0, 0, 248, 248, 0, 0, 248, 248, 248}));
  // Every fourth byte, the alpha, is dropped: 4 and 8 vanish.
  const uint8_t thirtyTwo[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ZarnImageTGA::Convert32To24(out, thirtyTwo, 2);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 5, 6, 7}));
  // ReadWordLE takes the low byte first and moves the cursor past both bytes.
  const BYTE word[] = {0x34, 0x12};
  const BYTE* cursor = word;
  EXPECT_EQ(ReadWordLE(&cursor), 0x1234);
  EXPECT_EQ(cursor, word + 2);
}

// Run-length packets of every length from 1 to 128, crossing row ends, the last one longer
// than the pixels left: the same bitmap as the raw file of the same pixels, at every depth.
TEST(TgaDecodeTest, RunLengthPacketsAcrossRowsGiveTheRawBitmap) {
  // 851 pixels; with an odd width no depth fills its rows to four bytes exactly, and row ends fall
  // inside packets.
  const uint16_t w = 37, h = 23;
  const int64_t n = int64_t{w} * h;
  for (uint8_t depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(::testing::Message() << int(depth) << " bits");
    const int bytes = depth / 8;
    uint32_t seed = depth;
    // A linear congruential generator seeded with the depth, so each depth gets its own fixed
    // stream.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    Bytes raw, packed;
    for (int64_t done = 0; done < n;) {
      // The top seven bits give 0 to 127, so counts cover the whole seven-bit packet field.
      const int count = 1 + static_cast<int>(next() >> 25);  // 1 to 128
      Bytes pixel(bytes);
      const bool run = next() & 1;
      packed.push_back(static_cast<uint8_t>((run ? 0x80 : 0) | (count - 1)));
      // A run stores its one pixel once and repeats it count times in raw; a raw packet stores
      // count fresh pixels. raw stops at n pixels, so the last packet may run past the picture's
      // end, which the decoder has to tolerate.
      for (int i = 0; i < count; ++i) {
        if (i == 0 || !run)
          for (uint8_t& b : pixel) b = static_cast<uint8_t>(next() >> 24);
        if (i == 0 || !run) Append(packed, pixel);
        if (done + i < n) Append(raw, pixel);
      }
      done += count;
    }
    // Types 3 and 2 are grey and true colour; adding 8 gives their run-length forms, 11 and 10.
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
      // Zero-filling up to the next row boundary supplies the expected padding.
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
  // The header declares 200 ID bytes, but the file is cut to the 18-byte header and 50 more.
  idPastEnd.resize(18 + 50);
  // Two hundred three-byte entries need 600 bytes; only 30 are present.
  Tga longMap = Mapped(0, 200, 24, Bytes(30, 1), {}, 1);
  longMap.footer = false;
  // Of the types used here 1 to 3 and 9 to 11 decode while 0, 4 and 12 must be refused, and 15
  // bits is accepted only as a map entry size. The last two declare sizes far beyond their data:
  // 22627 x 26435 is 598,144,745 pixels, 1,794,434,235 bytes at three each, and 65535 x 65535 is
  // 4,294,836,225 pixels, whose size at four bytes each passes 32 bits, while its one run packet,
  // 0xFF, covers only 128.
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
         // Two by two at 24 bits needs 12 bytes; 11 are given.
         Tga t = TgaOf(2, 24, 2, 2, Bytes(11, 1));
         t.footer = false;
         return t.Build();
       }()},
      {"RLE data ends before the picture",
       [] {
         // The run of 2 covers half of the 4 pixels before the data ends.
         Tga t = TgaOf(10, 24, 2, 2, {0x81, 1, 2, 3});
         t.footer = false;
         return t.Build();
       }()},
      {"RLE raw packet past the end",
       [] {
         // 0x01 announces a raw packet of 2 pixels, 6 bytes, but only 4 follow.
         Tga t = TgaOf(10, 24, 2, 1, {0x01, 1, 2, 3, 4});
         t.footer = false;
         return t.Build();
       }()},
      {"22627 x 26435 at 24 bits from 69 bytes", TgaOf(2, 24, 22627, 26435, {}).Build()},
      {"65535 x 65535", TgaOf(10, 32, 65535, 65535, {0xFF, 1, 2, 3, 4}).Build()},
  };
  ExpectRefuses<ZarnImageTGA>(cases);
}

}  // namespace
