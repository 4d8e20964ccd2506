// The PCX reader's decoding: every variant it reads, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderCases.h"
#include "image/ZarnImagePCX.h"

namespace {

using namespace decodetest;

// Within each row the planes follow one another: {10, 20, 30, 40, 50, 60} is red 10, 20, green 30,
// 40, blue 50, 60, so pixel 0 is 0x0A1E32. In the 0xC0 case that run writes nothing, which leaves
// red 1, 2 and green and blue as runs of two.
TEST(PcxDecodeTest, Variants) {
  // 0xC8 is at least 0xC0, so PcxLiteral writes it as the run 0xC1, 0xC8. The expected 0xABCDEF
  // shows that a run's value indexes the palette just as a literal does.
  Pcx palette = PcxOf(2, 2, 1, 2, PcxLiteral({1, 2, 3, 0xC8}));
  palette.palette = {0, 0x112233, 0x445566, 0x778899};
  // Grown to 256 entries so that index 0xC8 can be set; Build pads the palette to 256 entries
  // either way.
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
    // Width 3 in 4-byte lines over two rows: one plane gives 8 bytes, where rows cut to the width
    // would give 6.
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
    // Every count is 3 and the last byte is a marker. A run of 5 still reports 5 but must write
    // only 3 bytes, and a run code with no value byte after it is consumed without adding to the
    // result.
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
  // A valid file cut to 127 bytes, one short of the 128-byte header.
  Bytes header = PcxOf(2, 1, 1, 2, {1, 2}).Build();
  // A run of 3 overflows the 2-byte line and is refused, though DecodeLine alone reports such
  // runs; three bytes cannot fill two 2-byte rows.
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

}  // namespace
