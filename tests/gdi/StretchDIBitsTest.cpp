// StretchDIBits: every bitmap format into every buffer format, orientation, clipping and
// stretching, and the bitmaps it refuses.
#include <gtest/gtest.h>

#include <map>

#include "GdiTestSupport.h"
#include "platform/testing.h"

namespace {

using gditest::DibInfo;
using gditest::Format;
using gditest::kFormats;
using gditest::TestBuffer;

class StretchDIBitsTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
};

// expected follows the kFormats order, so it can be indexed by f.
struct OnePixel {
  const char* what;
  int bitCount;
  uint32_t compression;
  uint32_t pixel;        // the stored pixel (an index for 1, 4 and 8 bits)
  uint32_t expected[5];  // in 8 (default palette), 555, 565, 24 and 32 bits
};

TEST_F(StretchDIBitsTest, ConvertsEveryBitmapFormatIntoEveryBufferFormat) {
  const OnePixel cases[] = {
      {"24 red", 24, BI_RGB, 0xFF0000, {0xE0, 0x7C00, 0xF800, 0xFF0000, 0xFF0000}},
      {"24 truncated", 24, BI_RGB, 0x103060, {0x05, 0x08CC, 0x118C, 0x103060, 0x103060}},
      {"24 yellow", 24, BI_RGB, 0xFFFF00, {0xFC, 0x7FE0, 0xFFE0, 0xFFFF00, 0xFFFF00}},
      {"32 fourth byte ignored",
       32,
       BI_RGB,
       0xAB00FFFF,
       {0x1F, 0x03FF, 0x07FF, 0x00FFFF, 0x00FFFF}},
      {"32 bitfields", 32, BI_BITFIELDS, 0x00FF0000, {0xE0, 0x7C00, 0xF800, 0xFF0000, 0xFF0000}},
      // 16-bit bitmaps are 5-5-5; green widens to 6 bits by a shift.
      {"16 white", 16, BI_RGB, 0x7FFF, {0xFF, 0x7FFF, 0xFFDF, 0xFFFFFF, 0xFFFFFF}},
      {"16 low bits", 16, BI_RGB, 0x0421, {0x00, 0x0421, 0x0841, 0x080808, 0x080808}},
      {"16 top bit ignored", 16, BI_RGB, 0x801F, {0x03, 0x001F, 0x001F, 0x0000FF, 0x0000FF}},
      {"16 bitfields 565", 16, BI_BITFIELDS, 0x07E0, {0x1C, 0x03E0, 0x07E0, 0x00FF00, 0x00FF00}},
      // Indexed: table entry 1 is yellow; indices past the table are black.
      {"8 in table", 8, BI_RGB, 1, {0xFC, 0x7FE0, 0xFFE0, 0xFFFF00, 0xFFFF00}},
      {"8 past table", 8, BI_RGB, 5, {0, 0, 0, 0, 0}},
      {"4 in table", 4, BI_RGB, 1, {0xFC, 0x7FE0, 0xFFE0, 0xFFFF00, 0xFFFF00}},
      {"4 past table", 4, BI_RGB, 15, {0, 0, 0, 0, 0}},
      {"1", 1, BI_RGB, 1, {0xFC, 0x7FE0, 0xFFE0, 0xFFFF00, 0xFFFF00}},
  };
  for (const OnePixel& c : cases) {
    DibInfo info(1, 1, c.bitCount, c.compression);
    // Entries 2 to 255 are white but the count is 2, so indices 5 and 15 coming out black show
    // that the count is kept.
    if (c.bitCount <= 8) {
      info.header().biClrUsed = 2;
      info.Colour(0, 0, 0, 0);
      info.Colour(1, 255, 255, 0);
      for (int i = 2; i < 256; ++i) info.Colour(i, 255, 255, 255);  // present but not counted
    }
    if (c.compression == BI_BITFIELDS) {
      if (c.bitCount == 16)
        info.Masks(0xF800, 0x07E0, 0x001F);
      else
        info.Masks(0xFF0000, 0xFF00, 0xFF);
    }
    // Sub-byte pixels sit in the high bits of the first byte, so index 1 at 4 bits is 1 << 4 =
    // 0x10 and at 1 bit 0x80. Every 1 x 1 row fits in the 4 bytes of `bits`.
    uint32_t bits = c.bitCount < 8 ? c.pixel << (8 - c.bitCount) : c.pixel;
    for (size_t f = 0; f < 5; ++f) {
      SCOPED_TRACE(std::string(c.what) + " into " + gditest::Name(kFormats[f]));
      // Pixel 1 as a copy, pixels 2 and 3 stretched (a path of its own); pixel 0 untouched.
      TestBuffer b(4, 1, kFormats[f]);
      // The return value is the number of rows drawn, which is 1 for both the copy and the
      // stretch.
      EXPECT_EQ(StretchDIBits(b.dc(), 1, 0, 1, 1, 0, 0, 1, 1, &bits, info.info(), DIB_RGB_COLORS,
                              SRCCOPY),
                1);
      EXPECT_EQ(StretchDIBits(b.dc(), 2, 0, 2, 1, 0, 0, 1, 1, &bits, info.info(), DIB_RGB_COLORS,
                              SRCCOPY),
                1);
      EXPECT_EQ(b.Get(0, 0), b.Untouched());
      EXPECT_EQ(b.Get(1, 0), c.expected[f]);
      EXPECT_EQ(b.Get(2, 0), c.expected[f]);
      EXPECT_EQ(b.Get(3, 0), c.expected[f]);
      EXPECT_TRUE(b.GuardsIntact());
    }
  }
}

// A 3 x 2 picture of letters: each letter is one grey level of an 8-bit bitmap, so the
// expected pictures below read as drawings ('.' is untouched).
class Pictures {
 public:
  // Rows top-down, stored as the sign of `height` says.
  Pictures(const std::vector<std::string>& rows, bool topDown)
      : width_(static_cast<int>(rows[0].size())),
        height_(static_cast<int>(rows.size())),
        info_(width_, topDown ? -height_ : height_, 8) {
    // Entry i has red 10 * (i + 1), so Read can map a pixel back to its letter.
    for (int i = 0; i < 12; ++i) info_.Colour(i, static_cast<uint8_t>(10 * (i + 1)), 0, 0);
    info_.header().biClrUsed = 12;
    // An 8-bit row is rounded up to 4 bytes, so 3 pixels take a stride of 4.
    stride_ = (width_ + 3) / 4 * 4;
    bits_.assign(static_cast<size_t>(stride_) * height_, 0);
    for (int r = 0; r < height_; ++r)
      for (int x = 0; x < width_; ++x)
        bits_[static_cast<size_t>(topDown ? r : height_ - 1 - r) * stride_ + x] =
            static_cast<uint8_t>(rows[r][x] - 'a');
  }
  const void* bits() const { return bits_.data(); }
  const BITMAPINFO* info() const { return info_.info(); }

  // The buffer (24-bit) as letters.
  static std::vector<std::string> Read(const TestBuffer& b) {
    std::vector<std::string> out;
    for (int y = 0; y < b.height(); ++y) {
      std::string row;
      for (int x = 0; x < b.width(); ++x) {
        uint32_t v = b.Get(x, y);
        // 'c' is index 2, which is red 30; 30 / 10 - 1 = 2 turns it back into 'c'.
        row += v == b.Untouched() ? '.' : static_cast<char>('a' + ((v >> 16) / 10 - 1));
      }
      out.push_back(row);
    }
    return out;
  }

 private:
  // These are declared before info_, so they are set before info_ is built from them; members
  // initialise in declaration order.
  int width_, height_;
  DibInfo info_;
  int stride_ = 0;
  std::vector<uint8_t> bits_;
};

struct PlacementCase {
  const char* what;
  int x, y, w, h, sx, sy, sw, sh;
  // The value StretchDIBits must return, which is the number of rows it drew.
  int rows;  // the result
  std::vector<std::string> expected;
};

// Source "abc" over "def"; destination 4 x 3.
TEST_F(StretchDIBitsTest, ClipsToTheDestinationAndTheSourceAndStretchesByNearestPixel) {
  // In halved, centre x 0.5 * 1.5 = 0.75 gives column 0 and 1.5 * 1.5 = 2.25 gives column 2, while
  // y 0.5 * 2 = 1 gives the "def" row, hence df. Three rows from two sample 0.33, 1.0 and 1.67,
  // which are a, d, d.
  const PlacementCase cases[] = {
      {"whole", 1, 1, 3, 2, 0, 0, 3, 2, 2, {"....", ".abc", ".def"}},
      {"past the left edge", -1, 0, 3, 2, 0, 0, 3, 2, 2, {"bc..", "ef..", "...."}},
      {"past the right edge", 2, 0, 3, 2, 0, 0, 3, 2, 2, {"..ab", "..de", "...."}},
      {"past the top", 0, -1, 3, 2, 0, 0, 3, 2, 1, {"def.", "....", "...."}},
      {"past the bottom", 0, 2, 3, 2, 0, 0, 3, 2, 1, {"....", "....", "abc."}},
      {"off every edge", -5, -5, 3, 2, 0, 0, 3, 2, 0, {"....", "....", "...."}},
      {"far away", 100000, 0, 3, 2, 0, 0, 3, 2, 0, {"....", "....", "...."}},
      // The source rectangle of a bottom-up bitmap counts its rows from the bottom.
      {"bottom row", 0, 0, 3, 1, 0, 0, 3, 1, 1, {"def.", "....", "...."}},
      {"top row", 0, 0, 3, 1, 0, 1, 3, 1, 1, {"abc.", "....", "...."}},
      {"source past the right", 0, 0, 3, 2, 1, 0, 3, 2, 2, {"bc..", "ef..", "...."}},
      {"source past the left", 0, 0, 3, 2, -1, 0, 3, 2, 2, {".ab.", ".de.", "...."}},
      {"source past the top", 0, 0, 3, 2, 0, 1, 3, 2, 1, {"....", "abc.", "...."}},
      {"source outside", 0, 0, 3, 2, 3, 0, 3, 2, 0, {"....", "....", "...."}},
      {"doubled", 0, 0, 4, 2, 0, 1, 2, 1, 2, {"aabb", "aabb", "...."}},
      {"halved: the pixel under each centre", 0, 0, 2, 1, 0, 0, 3, 2, 1, {"df..", "....", "...."}},
      {"three rows from two", 0, 0, 1, 3, 0, 0, 1, 2, 3, {"a...", "d...", "d..."}},
  };
  for (bool topDown : {false, true}) {
    Pictures picture({"abc", "def"}, topDown);
    for (const PlacementCase& c : cases) {
      // A top-down bitmap measures its source rectangle from the top instead.
      int sy = c.sy;
      // The source has 2 rows. Bottom row (sy 0, sh 1) becomes sy 1 when top-down, which is still
      // the "def" row, so each expected picture holds for both orientations.
      if (topDown) sy = 2 - c.sy - c.sh;
      SCOPED_TRACE(std::string(c.what) + (topDown ? " (top-down)" : " (bottom-up)"));
      TestBuffer b(4, 3, Format::Rgb888);
      EXPECT_EQ(StretchDIBits(b.dc(), c.x, c.y, c.w, c.h, c.sx, sy, c.sw, c.sh, picture.bits(),
                              picture.info(), DIB_RGB_COLORS, SRCCOPY),
                c.rows);
      EXPECT_EQ(Pictures::Read(b), c.expected);
      EXPECT_TRUE(b.GuardsIntact());
    }
  }
}

TEST_F(StretchDIBitsTest, RefusesWhatItCannotTake) {
  // The zeroed bits give 256 bytes, enough for every 2 x 2 header here.
  uint32_t bits[64] = {};
  TestBuffer b(2, 2, Format::Rgb565);
  struct Case {
    const char* what;
    int width, height, bitCount;
    uint32_t compression;
  };
  const Case headers[] = {
      {"2 bits", 2, 2, 2, BI_RGB},
      {"0 bits", 2, 2, 0, BI_RGB},
      {"run-length", 2, 2, 8, BI_RLE8},
      {"bit fields at 24 bits", 2, 2, 24, BI_BITFIELDS},
      {"bit fields at 8 bits", 2, 2, 8, BI_BITFIELDS},
      {"unknown compression", 2, 2, 24, 9},
      {"no width", 0, 2, 24, BI_RGB},
      {"negative width", -2, 2, 24, BI_RGB},
      {"no height", 2, 0, 24, BI_RGB},
      {"too wide", 40000, 1, 24, BI_RGB},
      {"too many pixels", 30000, 30000, 24, BI_RGB},
      {"the lowest height", 2, INT32_MIN, 24, BI_RGB},
  };
  for (const Case& c : headers) {
    DibInfo info(c.width, c.height, c.bitCount, c.compression);
    EXPECT_EQ(
        StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, info.info(), DIB_RGB_COLORS, SRCCOPY),
        0)
        << c.what;
  }
  DibInfo bad(2, 2, 16, BI_BITFIELDS);
  // 0xF0F0 has a gap between its set bits.
  bad.Masks(0xF0F0, 0x0F00, 0x000F);  // not contiguous
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, bad.info(), 0, SRCCOPY), 0);

  DibInfo good(2, 2, 24);
  const BITMAPINFO* info = good.info();
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, info, 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, nullptr, 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, info, DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, info, 0, 0x00EE0086), 0);
  // A width of 0 returns 0 here, while BitBlt with a width of 0 returns TRUE.
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 0, 2, 0, 0, 2, 2, bits, info, 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, -2, 2, bits, info, 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, bits, info, 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(screen, 0, 0, 2, 2, 0, 0, 2, 2, bits, info, 0, SRCCOPY), 0);
  ReleaseDC(nullptr, screen);
  // None of the refused calls may have written a pixel.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.Get(x, y), b.Untouched());
  EXPECT_TRUE(b.GuardsIntact());
}

// A colour count past what the bit count allows is not trusted: the table holds at most
// 2^bits entries.
TEST_F(StretchDIBitsTest, ColourCountsPastTheBitCountAreCut) {
  DibInfo info(2, 1, 1);
  // A 1-bit table holds at most 2 entries, so a huge count must be cut to 2 and not read past the
  // table.
  info.header().biClrUsed = 0x80000010u;
  info.Colour(0, 255, 0, 0);
  info.Colour(1, 0, 0, 255);
  uint8_t bits[4] = {0x40, 0, 0, 0};  // pixels 0, 1
  TestBuffer b(2, 1, Format::Rgb565);
  EXPECT_EQ(StretchDIBits(b.dc(), 0, 0, 2, 1, 0, 0, 2, 1, bits, info.info(), 0, SRCCOPY), 1);
  // Index 0 is red, 0xF800 at 5-6-5; index 1 is blue, 0x001F.
  EXPECT_EQ(b.Get(0, 0), 0xF800u);
  EXPECT_EQ(b.Get(1, 0), 0x001Fu);
}

}  // namespace
