// The JPEG stand-in under the picture loader, reached as the games reach it, through ZarnImage:
// damaged files fail cleanly or are drawn as far as they go, and the work and memory a file may
// cost are bounded before it is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "DispatchFixture.h"
#include "image/ZarnImageJPG.h"
#include "platform/diagnostics.h"

namespace {

using JpegDecoderTest = DispatchTest;

TEST_F(JpegDecoderTest, DamagedJpegsFailWithoutEndingTheProgram) {
  Bytes good = SmallJpeg();
  Bytes garbage(good.begin(), good.begin() + 20);
  garbage.resize(400, 0x5A);
  // Noise, so that the scan data outweighs the tables and the cut lands inside it.
  std::vector<uint32_t> noise(64 * 64);
  uint32_t seed = 1;
  for (uint32_t& c : noise) c = (seed = seed * 1664525u + 1013904223u) >> 8;
  Bytes big = jpegfiles::Encode(64, 64, noise, 90);
  Bytes truncated(big.begin(), big.begin() + static_cast<long>(big.size() / 2));
  EXPECT_EQ(image.ReadImage(display.dd(), int(garbage.size()), garbage.data(), 1, 0), nullptr);
  // A file that ends early is drawn as far as it goes, as libjpeg fills the rest.
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(truncated.size()), truncated.data(), 1, 0)),
            std::make_pair(64, 64));
  // A header claiming far more blocks than its data could code is refused before any room
  // is made for them; the same file with its own size is drawn.
  Bytes lying = big;
  for (size_t i = 0; i + 8 < lying.size(); ++i) {
    if (lying[i] == 0xFF && lying[i + 1] == 0xC0) {  // start of frame: height, width at 5, 7
      lying[i + 5] = lying[i + 7] = 9000 >> 8;
      lying[i + 6] = lying[i + 8] = 9000 & 0xFF;
      break;
    }
  }
  ASSERT_NE(lying, big);
  ZarnImageJPG reader;
  EXPECT_EQ(reader.LoadPicture(int(lying.size()), lying.data()), nullptr);
  // What the loader does not read (a BMP named as JPEG) fails cleanly too.
  Bytes bmp = SmallBmp();
  EXPECT_EQ(image.ReadImage(display.dd(), int(bmp.size()), bmp.data(), 1, 5), nullptr);
}

// Pictures whose cost has nothing to do with their file's size are refused before they are
// decoded: each block of each component must have a bit of data, whatever the coding, and the
// scans may pass over the picture's blocks at most 16 times. Refused files get their reason.
TEST_F(JpegDecoderTest, JpegWorkIsBoundedByTheFilesSize) {
  auto flat = [](int side) { return std::vector<uint32_t>(size_t(side) * side, 0x808080); };
  auto noise = [](int side) {
    std::vector<uint32_t> rgb(size_t(side) * side);
    uint32_t seed = 7;
    for (uint32_t& c : rgb) c = (seed = seed * 1664525u + 1013904223u) >> 8;
    return rgb;
  };
  auto coded = [](bool grey, bool arithmetic, bool progressive) {
    jpegfiles::Coding c;
    c.grey = grey;
    c.arithmetic = arithmetic;
    c.progressive = progressive;
    return c;
  };
  // The first coefficient of every component, then one coefficient a scan of one component
  // after another, until there are `scans` scans.
  auto script = [](int components, int scans) {
    jpegfiles::Coding c;
    c.grey = components == 1;
    c.fullSizeColour = true;
    jpeg_scan_info dc = {components, {0, 1, 2, 0}, 0, 0, 0, 0};
    c.scans.push_back(dc);
    for (int k = 1; static_cast<int>(c.scans.size()) < scans; ++k)
      for (int i = 0; i < components && static_cast<int>(c.scans.size()) < scans; ++i)
        c.scans.push_back(jpeg_scan_info{1, {i, 0, 0, 0}, k, k, 0, 0});
    return c;
  };
  const struct {
    const char* name;
    Bytes file;
    zarn::Refusal refused;  // kNone: read
  } cases[] = {
      {"flat, arithmetic, progressive: fewer bits than blocks",
       jpegfiles::Encode(512, 512, flat(512), coded(true, true, true)), zarn::Refusal::kCutShort},
      {"flat, arithmetic, one scan",
       jpegfiles::Encode(512, 512, flat(512), coded(true, true, false)), zarn::Refusal::kCutShort},
      {"flat colour, arithmetic", jpegfiles::Encode(512, 512, flat(512), coded(false, true, true)),
       zarn::Refusal::kCutShort},
      {"noise, arithmetic, progressive",
       jpegfiles::Encode(64, 64, noise(64), coded(false, true, true)), zarn::Refusal::kNone},
      {"flat, Huffman, progressive: a bit for every block",
       jpegfiles::Encode(512, 512, flat(512), coded(true, false, true)), zarn::Refusal::kNone},
      {"grey, 16 passes over the blocks", jpegfiles::Encode(64, 64, flat(64), script(1, 16)),
       zarn::Refusal::kNone},
      {"grey, 17 passes", jpegfiles::Encode(64, 64, flat(64), script(1, 17)),
       zarn::Refusal::kTooLarge},
      // The first scan passes over all three components, each later one over a third.
      {"colour, 16 passes", jpegfiles::Encode(64, 64, flat(64), script(3, 1 + 45)),
       zarn::Refusal::kNone},
      {"colour, 17 passes", jpegfiles::Encode(64, 64, flat(64), script(3, 1 + 48)),
       zarn::Refusal::kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    zarn::Refuse(zarn::Refusal::kNone);
    IDirectDrawSurface7* s = image.ReadImage(display.dd(), int(c.file.size()), c.file.data(), 1, 0);
    EXPECT_EQ(s != nullptr, c.refused == zarn::Refusal::kNone);
    if (s) s->Release();
    if (c.refused != zarn::Refusal::kNone) {
      EXPECT_EQ(zarn::LastRefusal(), c.refused);
    }
  }
}

// libjpeg keeps every coefficient of a progressive picture while it reads it: it may keep no
// more than those of the largest picture in three full-size components. With the largest
// picture lowered to 128 x 128, a grey progressive picture of that size is read, and a colour
// one whose three components are all full size, which needs that much and more for its rows,
// is refused as too large.
TEST_F(JpegDecoderTest, JpegWorkMemoryIsBoundedByTheLargestPicture) {
  zarn::testing::SetPictureSizeLimit(128, 128 * 128);
  std::vector<uint32_t> rgb(128 * 128);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint32_t>(i * 0x010305);
  jpegfiles::Coding coding;
  coding.progressive = true;
  coding.fullSizeColour = true;
  const Bytes colour = jpegfiles::Encode(128, 128, rgb, coding);
  coding.grey = true;
  const Bytes grey = jpegfiles::Encode(128, 128, rgb, coding);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(grey.size()), grey.data(), 1, 0)),
            std::make_pair(128, 128));
  zarn::Refuse(zarn::Refusal::kNone);
  EXPECT_EQ(image.ReadImage(display.dd(), int(colour.size()), colour.data(), 1, 0), nullptr);
  EXPECT_EQ(zarn::LastRefusal(), zarn::Refusal::kTooLarge);
  zarn::testing::SetPictureSizeLimit(zarn::kPictureMaxSide, zarn::kPictureMaxPixels);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(colour.size()), colour.data(), 1, 0)),
            std::make_pair(128, 128));
}

TEST_F(JpegDecoderTest, JpegDamagedAfterItsLastRowIsDrawnWhole) {
  // A second frame header between the scan and the end: libjpeg fails only when it finishes,
  // after every row has been decoded, and those rows are the picture.
  std::vector<uint32_t> rgb(16 * 8);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint32_t>(i * 0x050A0F);
  const Bytes good = jpegfiles::Encode(16, 8, rgb, 90);
  ASSERT_GE(good.size(), 4u);
  size_t frame = 0;
  while (frame + 4 < good.size() && !(good[frame] == 0xFF && good[frame + 1] == 0xC0)) ++frame;
  ASSERT_LT(frame + 4, good.size());
  const size_t frameLength = 2 + (size_t{good[frame + 2]} << 8 | good[frame + 3]);
  Bytes twice(good.begin(), good.end() - 2);  // without the end marker
  twice.insert(twice.end(), good.begin() + static_cast<long>(frame),
               good.begin() + static_cast<long>(frame + frameLength));
  twice.insert(twice.end(), {0xFF, 0xD9});
  auto read = [&](const Bytes& file) {
    IDirectDrawSurface7* s = image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0);
    SurfacePixels p = ReadSurface(s);
    if (s) s->Release();
    return p;
  };
  const SurfacePixels expected = read(good);
  const SurfacePixels drawn = read(twice);
  ASSERT_EQ(expected.width, 16);
  EXPECT_EQ(drawn.width, 16);
  EXPECT_EQ(drawn.height, 8);
  EXPECT_EQ(drawn.raw, expected.raw);
}

}  // namespace
