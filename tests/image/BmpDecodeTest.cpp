// The BMP reader's decoding: every variant it reads, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderCases.h"
#include "image/ZarnImageBMP.h"

namespace {

using namespace decodetest;

// Each case gets a fresh reader through ExpectDecodes. Colours are compared top row first, so the
// bottom-up rows of a file come out in reverse order.
TEST(BmpDecodeTest, Variants) {
  Bmp rgb24;
  rgb24.width = 3;
  // Two rows of 9 pixel bytes are each padded with three zeros to 12. The first stored row is the
  // bottom one, so the expected top row starts with bytes 10, 11, 12 read as blue, green, red:
  // 0x0C0B0A.
  rgb24.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};

  Bmp sixteen = Bmp8(2, 1, {5, 20, 0, 0});
  // Only the first 16 grey entries are kept. Index 5 reads as 0x050505, while index 20 lies past
  // the table and is expected as black.
  sixteen.clrUsed = 16;
  sixteen.colours.resize(16);

  Bytes tall;
  // Each row is one run of 40 pixels of index y, then the end-of-line code 0, 0. Row 0 is stored
  // first and is the bottom row, so the expected colours run from y = 99 down.
  for (int y = 0; y < 100; ++y) Append(tall, {40, static_cast<uint8_t>(y), 0, 0});
  Colours tallExpected;
  for (int y = 99; y >= 0; --y)
    for (int x = 0; x < 40; ++x) tallExpected.push_back(static_cast<uint32_t>(y) * 0x010101u);

  Bmp v5 = Bmp8(2, 1, {1, 0, 0, 0});
  // The 124-byte info header puts the two-entry table behind it rather than behind 40 bytes.
  // Indices 1 then 0 give 0xA0B0C0, 0x102030, and the reader must still hand over a 40-byte
  // header.
  v5.infoSize = 124;
  v5.clrUsed = 2;
  v5.colours = {0x102030, 0xA0B0C0};

  Bmp unpaddedLastRow;
  unpaddedLastRow.width = 1;
  // The bottom row takes 3 pixel bytes plus 1 of padding, and the top row only its 3 pixel bytes.
  // That is 7 bytes, one short of two padded rows, and the file is still read.
  unpaddedLastRow.data = {1, 2, 3, 0, 4, 5, 6};

  // In the delta case, index 9 lands at the bottom left, and 0, 2, 5, 3 moves to x 6 of the top
  // row, where a run of two index-4 pixels fills x 6 and 7. In the odd absolute run, the byte 3
  // after the five indices is padding, skipped before the run 1, 8.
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
  // At width 1 and height 2, a 16-bit row of 2 bytes pads to 4 and a 32-bit row is 4 bytes, so the
  // same 8 bytes fill both pictures.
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
  // The unchanged file is a 2 x 2 24-bit picture with 16 bytes of rows. Each case changes one
  // thing, and cutting it to 53 bytes leaves it one byte short of the 14-byte file header plus the
  // 40-byte info header.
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
         // Offset 14 holds the info header's size field, and 12 there marks the core header.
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

}  // namespace
