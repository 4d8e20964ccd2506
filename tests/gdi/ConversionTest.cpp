// Colours to pixels and back in every format, through PixelOfColour / ColourOfPixel and
// through a context's GetPixel / SetPixel.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/testing.h"

namespace {

using gditest::Format;
using gditest::TestBuffer;

// Every test starts on a fresh headless machine, so objects and settings from earlier tests do not
// carry over.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
};

// One row of the table: a colour, the pixel it packs to in the format, and the colour that pixel
// unpacks to. The last differs from the input when packing drops low bits.
struct ColourCase {
  Format format;
  COLORREF colour;
  uint32_t pixel;     // what the colour becomes
  COLORREF readBack;  // what that pixel reads as
};

TEST_F(ConversionTest, ColoursBecomePixelsByTruncationAndReadBackWidened) {
  // Take RGB(240, 255, 0) in Rgb565: red 240 >> 3 = 30 goes to 0xF000 and green 255 >> 2 = 63 to
  // 0x07E0, giving 0xF7E0. Reading back widens 30 as (30 << 3) | (30 >> 2) = 247. RGB(7, 3, 7)
  // loses every bit, while RGB(8, 4, 8) keeps one bit per channel, giving 0x0821. In the ramp, the
  // entry nearest RGB(16, 48, 96) has red 0, green level 1 (36) and blue level 1 (85), which is
  // index 0x05.
  const ColourCase cases[] = {
      {Format::Rgb565, RGB(255, 0, 0), 0xF800, RGB(255, 0, 0)},
      {Format::Rgb565, RGB(0, 255, 0), 0x07E0, RGB(0, 255, 0)},
      {Format::Rgb565, RGB(0, 0, 255), 0x001F, RGB(0, 0, 255)},
      {Format::Rgb565, RGB(255, 255, 0), 0xFFE0, RGB(255, 255, 0)},
      {Format::Rgb565, RGB(0, 255, 255), 0x07FF, RGB(0, 255, 255)},
      {Format::Rgb565, RGB(255, 255, 255), 0xFFFF, RGB(255, 255, 255)},
      {Format::Rgb565, RGB(240, 255, 0), 0xF7E0, RGB(247, 255, 0)},  // the frame-rate colour
      {Format::Rgb565, RGB(7, 3, 7), 0x0000, RGB(0, 0, 0)},
      {Format::Rgb565, RGB(8, 4, 8), 0x0821, RGB(8, 4, 8)},
      {Format::Rgb555, RGB(255, 0, 0), 0x7C00, RGB(255, 0, 0)},
      {Format::Rgb555, RGB(255, 255, 255), 0x7FFF, RGB(255, 255, 255)},
      {Format::Rgb555, RGB(8, 15, 8), 0x0421, RGB(8, 8, 8)},
      {Format::Rgb888, RGB(1, 2, 3), 0x010203, RGB(1, 2, 3)},
      {Format::Xrgb8888, RGB(1, 2, 3), 0x010203, RGB(1, 2, 3)},
      // The default palette is a 3-3-2 ramp: the nearest entry.
      {Format::Indexed8, RGB(255, 0, 0), 0xE0, RGB(255, 0, 0)},
      {Format::Indexed8, RGB(0, 0, 255), 0x03, RGB(0, 0, 255)},
      {Format::Indexed8, RGB(255, 255, 255), 0xFF, RGB(255, 255, 255)},
      {Format::Indexed8, RGB(16, 48, 96), 0x05, RGB(0, 36, 85)},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(std::string(gditest::Name(c.format)) + " colour " + std::to_string(c.colour));
    // Two pixels, so pixel (0, 0) can show that writing (1, 0) touched nothing else.
    TestBuffer b(2, 1, c.format);
    // The free conversion functions are checked on their own before the same values go through a
    // context.
    EXPECT_EQ(zarn::gdi::PixelOfColour(b.buffer(), c.colour), c.pixel);
    EXPECT_EQ(zarn::gdi::ColourOfPixel(b.buffer(), c.pixel), c.readBack);
    // SetPixel answers with the colour it could paint.
    EXPECT_EQ(SetPixel(b.dc(), 1, 0, c.colour), c.readBack);
    EXPECT_EQ(b.Get(1, 0), c.pixel);
    EXPECT_EQ(GetPixel(b.dc(), 1, 0), c.readBack);
    EXPECT_EQ(b.Get(0, 0), b.Untouched());
    EXPECT_TRUE(b.GuardsIntact());
  }
}

// The top byte of an Xrgb8888 pixel plays no part in its colour, and SetPixel writes it as zero
// instead of keeping what was there.
TEST_F(ConversionTest, ThirtyTwoBitPixelsIgnoreAndClearTheFourthByte) {
  TestBuffer b(1, 1, Format::Xrgb8888);
  b.Set(0, 0, 0xAB102030);
  EXPECT_EQ(GetPixel(b.dc(), 0, 0), RGB(0x10, 0x20, 0x30));
  SetPixel(b.dc(), 0, 0, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(b.Get(0, 0), 0x00102030u);
}

// SetPixel(GetPixel(p)) gives p back for every pixel value the format holds.
TEST_F(ConversionTest, GetAndSetPixelAreExactInverses) {
  // Formats of at most 16 bits are checked at every value. The 24-bit ones step by 0x10101, so p
  // runs over the 256 values whose three bytes are equal, from 0x000000 to 0xFFFFFF.
  struct Case {
    Format format;
    uint32_t values;  // every value below this is a pixel of the format
    uint32_t step;
  };
  const Case cases[] = {{Format::Rgb565, 0x10000, 1},
                        {Format::Rgb555, 0x8000, 1},
                        {Format::Indexed8, 0x100, 1},
                        {Format::Rgb888, 0x1000000, 0x10101},
                        {Format::Xrgb8888, 0x1000000, 0x10101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gditest::Name(c.format));
    TestBuffer b(1, 1, c.format);
    int wrong = 0;
    for (uint32_t p = 0; p < c.values; p += c.step) {
      b.Set(0, 0, p);
      COLORREF colour = GetPixel(b.dc(), 0, 0);
      // Writing ~p first means a SetPixel that wrote nothing cannot pass by leaving p in place.
      b.Set(0, 0, ~p);
      SetPixel(b.dc(), 0, 0, colour);
      // Only the first four mismatches are reported one by one, but the count still covers them
      // all.
      if (b.Get(0, 0) != p && ++wrong < 5) ADD_FAILURE() << "pixel " << p;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ConversionTest, PixelsOutsideTheContextAreInvalid) {
  TestBuffer b(3, 2, Format::Rgb565);
  // Each point breaks one bound of the 3 x 2 context: x below 0 or at the width 3, y below 0 or at
  // the height 2. The last point is far out on both axes.
  const POINT outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-100000, 100000}};
  for (const POINT& p : outside) {
    EXPECT_EQ(GetPixel(b.dc(), p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
    EXPECT_EQ(SetPixel(b.dc(), p.x, p.y, RGB(255, 255, 255)), CLR_INVALID) << p.x << "," << p.y;
  }
  EXPECT_TRUE(b.GuardsIntact());
  // A null context is refused the same way.
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST_F(ConversionTest, AnEightBitBufferUsesItsOwnPalette) {
  PALETTEENTRY palette[256] = {};
  palette[7] = PALETTEENTRY{200, 100, 50, 0};
  palette[9] = PALETTEENTRY{10, 20, 250, 0};
  // Only entries 7 and 9 are non-black, so the nearest entry is one of those or black.
  TestBuffer b(1, 1, Format::Indexed8, palette);
  // RGB(190, 110, 40) lies closest to entry 7, and SetPixel answers with that entry's exact
  // colour.
  EXPECT_EQ(SetPixel(b.dc(), 0, 0, RGB(190, 110, 40)), RGB(200, 100, 50));
  EXPECT_EQ(b.Get(0, 0), 7u);
  SetPixel(b.dc(), 0, 0, RGB(0, 0, 255));
  EXPECT_EQ(b.Get(0, 0), 9u);
  // The palette may change while the context lives.
  palette[9] = PALETTEENTRY{1, 2, 3, 0};
  EXPECT_EQ(GetPixel(b.dc(), 0, 0), RGB(1, 2, 3));
}

}  // namespace
