// Pictures all the way into surfaces on the headless display, in each display format, read
// back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "image/ZarnImage.h"

namespace {

struct PathCase {
  const char* name;
  Bytes file;
  int width, height;
  std::vector<uint32_t> rgb;  // top row first
};

// 24-bit rows of 9 bytes are padded to 12 and stored bottom row first in blue, green, red order,
// so the second stored row, 10, 11, 12, becomes the top-left 0x0C0B0A.
std::vector<PathCase> Cases() {
  Bmp rgb24;
  rgb24.width = 3;
  rgb24.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};

  // The collision colours the games compare against, in a BMP as the data generator writes.
  Bmp collision;
  collision.width = 5;
  collision.height = 1;
  // Five 3-byte pixels plus one pad byte make the 16-byte row; blue, green, red order turns 0, 0,
  // 255 into red.
  collision.data = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0};

  Bmp rle;
  rle.width = 4;
  rle.height = 2;
  rle.bits = 8;
  rle.compression = 1;
  rle.clrUsed = 4;
  rle.colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Bottom row first: a run of 3 of index 1 (red), end of line, then an absolute group of three
  // pixels 2, 3, 2 padded to an even length, then end of bitmap. The fourth pixel of each row is
  // never written and reads as black.
  rle.data = {3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 1};

  Tga tga;
  tga.imageType = 9;
  tga.depth = 8;
  tga.mapType = 1;
  tga.mapLength = 2;
  tga.mapEntryBits = 24;
  tga.map = {0, 0, 255, 255, 0, 0};
  tga.width = 3;
  tga.height = 1;
  // 0x81 is a run of two of map entry 0, which is red from its blue, green, red bytes 0, 0, 255;
  // 0x00 is one literal pixel, entry 1, blue.
  tga.data = {0x81, 0, 0x00, 1};

  Pcx pcx8;
  pcx8.lines = {1, 2, 0xC2, 3};
  pcx8.palette = {0, 0x102030, 0x405060, 0x708090};
  Pcx pcx24;
  pcx24.xMax = 1;
  pcx24.yMax = 0;
  pcx24.planes = 3;
  // One row of 2 bytes per plane; 0xFF must go as a run of one (0xC1) to stand as a value, giving
  // red 0xFF, 0x00, green 0x00, 0xFF and blue 0xFF, 0x80.
  pcx24.lines = {0xC1, 0xFF, 0x00, 0x00, 0xC1, 0xFF, 0xC1, 0xFF, 0x80};

  Psd psd;
  psd.width = 2;
  psd.height = 1;
  psd.image = {255, 0, 0, 255, 0, 0};

  return {
      {"BMP 24 bits",
       rgb24.Build(),
       3,
       2,
       {0x0C0B0A, 0x0F0E0D, 0x121110, 0x030201, 0x060504, 0x090807}},
      {"BMP collision colours",
       collision.Build(),
       5,
       1,
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF}},
      {"BMP RLE8",
       rle.Build(),
       4,
       2,
       {0x00FF00, 0x0000FF, 0x00FF00, 0, 0xFF0000, 0xFF0000, 0xFF0000, 0}},
      {"TGA colour-mapped RLE", tga.Build(), 3, 1, {0xFF0000, 0xFF0000, 0x0000FF}},
      {"PCX 8 bits with palette", pcx8.Build(), 2, 2, {0x102030, 0x405060, 0x708090, 0x708090}},
      {"PCX three planes", pcx24.Build(), 2, 1, {0xFF00FF, 0x00FF80}},
      {"PSD three channels", psd.Build(), 2, 1, {0xFF0000, 0x00FF00}},
  };
}

class PicturePathTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_NE(display.dd(), nullptr); }
  HeadlessDisplay display{GetParam()};
};

TEST_P(PicturePathTest, EveryFormatReachesTheSurfaceInTheDisplaysFormat) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    ZarnImage image;
    IDirectDrawSurface7* s = image.ReadImage(display.dd(), static_cast<int>(c.file.size()),
                                             c.file.data(), 1, ZarnImageTypeDetect);
    ASSERT_NE(s, nullptr);
    SurfacePixels p = ReadSurface(s);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // The expected colours go through PixelOf into the display's format, so one list serves 565,
    // 555 and 32.
    EXPECT_EQ(p.raw, PixelsOf(c.rgb, GetParam()));
    s->Release();
  }
}

TEST_P(PicturePathTest, JpegMatchesLibjpegAndStandsUpright) {
  // Top half red, bottom half blue: an upside-down render shows at once.
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) rgb.push_back(y < 8 ? 0xE01010 : 0x1010E0);
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    Bytes file = jpegfiles::Encode(24, 16, rgb, 90, jpegfiles::Marker::Jfif, grey);
    int w = 0, h = 0;
    // Compared with libjpeg's decode of the same file rather than with rgb, since quality 90 is
    // lossy.
    std::vector<uint32_t> expected = jpegfiles::Decode(file, &w, &h);
    ASSERT_EQ(expected.size(), 24u * 16u);
    ZarnImage image;
    IDirectDrawSurface7* s =
        image.ReadImage(display.dd(), static_cast<int>(file.size()), file.data(), 1, 0);
    ASSERT_NE(s, nullptr);
    SurfacePixels p = ReadSurface(s);
    EXPECT_EQ(p.width, 24);  // 96 pixels per inch both ways: the pixel size exactly
    EXPECT_EQ(p.height, 16);
    EXPECT_EQ(p.raw, PixelsOf(expected, GetParam()));
    s->Release();
  }
}

TEST_P(PicturePathTest, SixteenBitBmpIsFiveFiveFive) {
  if (GetParam() != 565) GTEST_SKIP() << "the 5-6-5 case is the one the games see";
  Bmp b;
  b.width = 3;
  b.height = 1;
  b.bits = 16;
  // Little-endian 0x7C00 is full red and 0x001F full blue in 5-5-5. Three 2-byte pixels plus 2 pad
  // bytes fill the 8-byte row, and on the 5-6-5 display red must land at 0xF800.
  b.data = {0x00, 0x7C, 0x1F, 0x00, 0x00, 0x00, 0, 0};
  Bytes file = b.Build();
  ZarnImage image;
  IDirectDrawSurface7* s = image.ReadImage(display.dd(), static_cast<int>(file.size()), file.data(),
                                           1, ZarnImageTypeDetect);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadSurface(s).raw, (std::vector<uint32_t>{0xF800, 0x001F, 0x0000}));
  s->Release();
}

// Test names become Format565, Format555 and Format32.
INSTANTIATE_TEST_SUITE_P(DisplayFormats, PicturePathTest, ::testing::Values(565, 555, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Format" + std::to_string(info.param);
                         });

}  // namespace
