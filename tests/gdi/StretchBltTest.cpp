// StretchBlt and BitBlt between memory contexts and buffer contexts: conversions both ways,
// stretching over a whole surface, copies within one buffer, and what they refuse.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/testing.h"

namespace {

using gditest::DibInfo;
using gditest::Format;
using gditest::kFormats;
using gditest::TestBuffer;

// A memory context holding a top-down DIB section of the given pixels.
class MemoryBitmap {
 public:
  // The height is negated for a top-down DIB section, so row y starts at bits_ + y * stride_, just
  // as Set and Get assume.
  MemoryBitmap(int width, int height, int bitCount, uint32_t compression = BI_RGB)
      : info_(width, -height, bitCount, compression) {
    // Only 16-bit bitmaps use the 5-6-5 masks here.
    if (compression == BI_BITFIELDS) info_.Masks(0xF800, 0x07E0, 0x001F);
    bitmap_ = CreateDIBSection(nullptr, info_.info(), DIB_RGB_COLORS, &bits_, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    SelectObject(dc_, reinterpret_cast<HGDIOBJ>(bitmap_));
    // Rows are rounded up to 4 bytes; 3 pixels at 24 bits make 12.
    stride_ = (width * bitCount + 31) / 32 * 4;
    bytes_ = bitCount / 8;
  }
  ~MemoryBitmap() {
    // The context goes first, so the bitmap is no longer selected when it is deleted.
    DeleteDC(dc_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
  }
  HDC dc() const { return dc_; }
  void Set(int x, int y, uint32_t v) {
    test_support::StoreLe(static_cast<uint8_t*>(bits_) + y * stride_ + x * bytes_, bytes_, v);
  }
  uint32_t Get(int x, int y) const {
    return test_support::LoadLe(static_cast<const uint8_t*>(bits_) + y * stride_ + x * bytes_,
                                bytes_);
  }

 private:
  DibInfo info_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  void* bits_ = nullptr;
  int stride_ = 0, bytes_ = 0;
};

class StretchBltTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
};

TEST_F(StretchBltTest, ABitmapConvertsIntoEveryBufferFormat) {
  MemoryBitmap source(2, 1, 24);
  source.Set(0, 0, 0xFF0000);
  source.Set(1, 0, 0x103060);
  // Both arrays follow the kFormats order: 8, 555, 565, 24 and 32. For 0x103060 at 5-6-5, red 0x10
  // >> 3 = 2, green 0x30 >> 2 = 12 and blue 0x60 >> 3 = 12 give 0x118C. At 3-3-2 they give 0, 1
  // and 1, which is 0x05.
  const uint32_t red[] = {0xE0, 0x7C00, 0xF800, 0xFF0000, 0xFF0000};
  const uint32_t odd[] = {0x05, 0x08CC, 0x118C, 0x103060, 0x103060};
  for (size_t f = 0; f < 5; ++f) {
    SCOPED_TRACE(gditest::Name(kFormats[f]));
    TestBuffer b(3, 1, kFormats[f]);
    EXPECT_TRUE(StretchBlt(b.dc(), 1, 0, 2, 1, source.dc(), 0, 0, 2, 1, SRCCOPY));
    // The copy starts at x = 1, so pixel 0 must keep the canary.
    EXPECT_EQ(b.Get(0, 0), b.Untouched());
    EXPECT_EQ(b.Get(1, 0), red[f]);
    EXPECT_EQ(b.Get(2, 0), odd[f]);
    EXPECT_TRUE(b.GuardsIntact());
  }
}

TEST_F(StretchBltTest, ABufferCopiesBackIntoABitmap) {
  TestBuffer b(3, 1, Format::Rgb565);
  b.Set(0, 0, 0xF800);
  b.Set(1, 0, 0x0821);
  b.Set(2, 0, 0xFFFF);
  MemoryBitmap wide(3, 1, 24);
  EXPECT_TRUE(BitBlt(wide.dc(), 0, 0, 3, 1, b.dc(), 0, 0, SRCCOPY));
  // Widening 5 bits maps 31 to 0xFF and 1 to 0x08, and 6 bits map 1 to 0x04, so 0x0821 becomes
  // 0x080408.
  EXPECT_EQ(wide.Get(0, 0), 0xFF0000u);
  EXPECT_EQ(wide.Get(1, 0), 0x080408u);
  EXPECT_EQ(wide.Get(2, 0), 0xFFFFFFu);
  // Into 5-5-5 green loses its low bit; a 5-6-5 bitmap takes the pixels as they are.
  MemoryBitmap same(3, 1, 16, BI_BITFIELDS);
  EXPECT_TRUE(BitBlt(same.dc(), 0, 0, 3, 1, b.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(same.Get(1, 0), 0x0821u);
  MemoryBitmap narrow(3, 1, 16);
  EXPECT_TRUE(BitBlt(narrow.dc(), 0, 0, 3, 1, b.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(narrow.Get(0, 0), 0x7C00u);
  // 0x0821 holds red 1, green 1 of 6 bits and blue 1. Green drops to 0 in 5 bits, leaving (1 <<
  // 10) | 1 = 0x0401.
  EXPECT_EQ(narrow.Get(1, 0), 0x0401u);
  EXPECT_EQ(narrow.Get(2, 0), 0x7FFFu);
}

TEST_F(StretchBltTest, EightBitColoursMatchTheNearestEntryOfTheDestinationPalette) {
  // The DIB is top-down (height -1), so bits[0] is the left pixel: index 1, close to blue, then
  // index 0, close to red.
  DibInfo info(2, -1, 8);
  info.Colour(0, 250, 0, 0);
  info.Colour(1, 10, 10, 240);
  info.header().biClrUsed = 2;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  static_cast<uint8_t*>(bits)[0] = 1;
  static_cast<uint8_t*>(bits)[1] = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  TestBuffer b(2, 1, Format::Indexed8);  // the 3-3-2 default palette
  EXPECT_TRUE(BitBlt(b.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY));
  // Near-blue becomes 0x03 and near-red becomes 0xE0 in the buffer's palette.
  EXPECT_EQ(b.Get(0, 0), 0x03u);
  EXPECT_EQ(b.Get(1, 0), 0xE0u);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}

// A bitmap stretched over a whole surface, as bitmaps are loaded onto surfaces.
TEST_F(StretchBltTest, StretchesABitmapOverTheWholeBuffer) {
  MemoryBitmap source(2, 2, 24);
  source.Set(0, 0, 0x0000FF);
  source.Set(1, 0, 0x00FF00);
  source.Set(0, 1, 0xFF0000);
  source.Set(1, 1, 0xFFFFFF);
  TestBuffer b(5, 3, Format::Rgb565);
  // Source column is (x + 0.5) * 2 / 5, rounded down: 0.2, 0.6, 1.0, 1.4 and 1.8 give 0 0 1 1 1.
  // Rows give (y + 0.5) * 2 / 3: 0.33, 1.0 and 1.67, which are 0 1 1.
  EXPECT_TRUE(StretchBlt(b.dc(), 0, 0, 5, 3, source.dc(), 0, 0, 2, 2, SRCCOPY));
  // Columns 0 to 4 take source columns 0 0 1 1 1; rows 0 to 2 take source rows 0 1 1.
  const uint32_t expected[3][5] = {{0x001F, 0x001F, 0x07E0, 0x07E0, 0x07E0},
                                   {0xF800, 0xF800, 0xFFFF, 0xFFFF, 0xFFFF},
                                   {0xF800, 0xF800, 0xFFFF, 0xFFFF, 0xFFFF}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Get(x, y), expected[y][x]) << x << "," << y;
  // A part of the source, rows counted from the top.
  b.Fill(0);
  EXPECT_TRUE(StretchBlt(b.dc(), 0, 0, 2, 1, source.dc(), 1, 1, 1, 1, SRCCOPY));
  EXPECT_EQ(b.Get(0, 0), 0xFFFFu);
  EXPECT_EQ(b.Get(1, 0), 0xFFFFu);
  EXPECT_EQ(b.Get(2, 0), 0u);
  EXPECT_TRUE(b.GuardsIntact());
}

TEST_F(StretchBltTest, DrawsOnlyWhatLiesInsideBothContexts) {
  MemoryBitmap source(2, 2, 24);
  // Raw 24-bit values 1 to 4 make each destination pixel show which source pixel it came from.
  source.Set(0, 0, 1);
  source.Set(1, 0, 2);
  source.Set(0, 1, 3);
  source.Set(1, 1, 4);
  using Rows = std::vector<std::vector<uint32_t>>;  // 0: untouched
  struct Case {
    const char* what;
    int dest[4];    // x, y, width, height
    int source[4];  // the same in the bitmap
    Rows expected;
  };
  // With the source at (1, 1), only pixel 4 lies inside; at 2 x and 1.5 x it covers destination
  // columns 0 and 1 of row 0. With the destination at (-1, -1), source pixel (1, 1) lands at (0,
  // 0).
  const Case cases[] = {
      // Larger, from (1, 1): the right and lower parts would come from outside.
      {"source past the bitmap",
       {0, 0, 4, 3},
       {1, 1, 2, 2},
       Rows{{4, 4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"source before the bitmap",
       {0, 0, 3, 2},
       {-1, 0, 3, 2},
       Rows{{0, 1, 2, 0}, {0, 3, 4, 0}, {0, 0, 0, 0}}},
      {"destination past its corner",
       {3, 2, 2, 2},
       {0, 0, 2, 2},
       Rows{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
      {"destination before its corner",
       {-1, -1, 2, 2},
       {0, 0, 2, 2},
       Rows{{4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBuffer b(4, 3, Format::Rgb888);
    EXPECT_TRUE(StretchBlt(b.dc(), c.dest[0], c.dest[1], c.dest[2], c.dest[3], source.dc(),
                           c.source[0], c.source[1], c.source[2], c.source[3], SRCCOPY));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(b.Get(x, y), c.expected[y][x] ? c.expected[y][x] : b.Untouched())
            << x << "," << y;
    EXPECT_TRUE(b.GuardsIntact());
  }
}

TEST_F(StretchBltTest, CopiesWithinOneBufferAsFromASnapshot) {
  TestBuffer b(5, 2, Format::Rgb888);
  for (int x = 0; x < 5; ++x) b.Set(x, 0, static_cast<uint32_t>(x + 1));
  for (int x = 0; x < 5; ++x) b.Set(x, 1, static_cast<uint32_t>(x + 11));
  // The copy overlaps, shifted right by one. Copying in place from the left would give 1 1 1 1 1;
  // the expected 1 1 2 3 4 is what the untouched rows give.
  EXPECT_TRUE(BitBlt(b.dc(), 1, 0, 4, 2, b.dc(), 0, 0, SRCCOPY));
  const uint32_t right[2][5] = {{1, 1, 2, 3, 4}, {11, 11, 12, 13, 14}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Get(x, y), right[y][x]) << x << "," << y;
  // Down by one row, stretched twice as wide.
  EXPECT_TRUE(StretchBlt(b.dc(), 0, 1, 4, 1, b.dc(), 1, 0, 2, 1, SRCCOPY));
  // Source pixels 1 and 2 of row 0, now values 1 and 2, each fill two columns of row 1; column 4
  // keeps 14.
  const uint32_t down[5] = {1, 1, 2, 2, 14};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Get(x, 1), down[x]) << x;
  EXPECT_TRUE(b.GuardsIntact());
}

TEST_F(StretchBltTest, RefusesWhatItCannotDo) {
  MemoryBitmap source(2, 2, 24);
  TestBuffer b(2, 2, Format::Rgb565);
  HDC screen = GetDC(nullptr);
  // A raster operation other than SRCCOPY is refused.
  EXPECT_FALSE(StretchBlt(b.dc(), 0, 0, 2, 2, source.dc(), 0, 0, 2, 2, 0x00EE0086));
  EXPECT_FALSE(StretchBlt(b.dc(), 0, 0, -2, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(b.dc(), 0, 0, 2, 2, source.dc(), 0, 0, 2, -2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(b.dc(), 0, 0, 2, 2, nullptr, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(nullptr, 0, 0, 2, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(BitBlt(screen, 0, 0, 2, 2, source.dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(b.dc(), 0, 0, 2, 2, screen, 0, 0, SRCCOPY));
  // A width of 0 succeeds without drawing. The checks after it show that none of the refused calls
  // wrote anything.
  EXPECT_TRUE(BitBlt(b.dc(), 0, 0, 0, 2, source.dc(), 0, 0, SRCCOPY));  // nothing to do
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.Get(x, y), b.Untouched());
  ReleaseDC(nullptr, screen);
}

}  // namespace
