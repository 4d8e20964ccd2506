// The picture dispatcher: recognition by content, the four sources, and every failure result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "TempDir.h"
#include "image/ZarnFile.h"
#include "image/ZarnImage.h"
#include "image/ZarnImageBase.h"
#include "image/ZarnImageJPG.h"
#include "platform/diagnostics.h"
#include "platform/picture_size.h"

namespace {

using test_support::TempDir;

const char kUnsupported[] = "Error: ZarnImage - Unsupported Image type.";
// The same, followed by the line that names what was read, on a line of its own.
std::string Unsupported(const std::string& what, const char* why = "unsupported type or depth") {
  return std::string(kUnsupported) + "\ncannot load picture " + what + ": " + why + "\n";
}

Bytes SmallBmp() {
  Bmp b;
  b.data = Bytes(16, 0x40);
  return b.Build();
}

Bytes SmallJpeg(jpegfiles::Marker marker = jpegfiles::Marker::Jfif) {
  return jpegfiles::Encode(8, 8, std::vector<uint32_t>(64, 0x808080), 90, marker);
}

TEST(DetectImageTypeTest, SignaturesInTheirOrder) {
  Tga footed;
  footed.data = Bytes(12, 0);
  Bytes bmpWithFooter = footed.Build();
  bmpWithFooter[0] = 'B';
  bmpWithFooter[1] = 'M';
  Bytes footerDepth15 = bmpWithFooter;
  footerDepth15[16] = 15;
  const struct {
    const char* name;
    Bytes data;
    int type;
  } cases[] = {
      {"empty", {}, 0},
      {"BM", {'B', 'M'}, 1},
      {"B alone", {'B'}, 0},
      {"TGA footer wins over BM", bmpWithFooter, 3},
      {"TGA footer with depth 15: the BMP test decides", footerDepth15, 1},
      {"PSD", {'8', 'B', 'P', 'S', 0}, 2},
      {"PSD version byte not zero", {'8', 'B', 'P', 'S', 1}, 0},
      {"PSD cut short", {'8', 'B', 'P', 'S'}, 0},
      {"PCX", {10, 5, 1}, 4},
      {"PCX cut short", {10, 5}, 0},
      {"PCX version 3", {10, 3, 1}, 0},
      {"JFIF", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, 5},
      {"JFIF cut short", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I'}, 0},
      {"JFIF markers 1 and 3 not looked at", {0xFF, 0, 0xFF, 0, 0, 0, 'J', 'F', 'I', 'F'}, 5},
      {"Exif", SmallJpeg(jpegfiles::Marker::Exif), 0},
      {"made by libjpeg", SmallJpeg(), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnImage image;
    EXPECT_EQ(image.DetectImageType(static_cast<int>(c.data.size()), c.data.data()), c.type);
  }
  ZarnImage image;
  EXPECT_EQ(image.DetectImageType(10, nullptr), 0);
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(display.dd(), nullptr);
    zarn::testing::TakeDebugOutput();
  }
  void TearDown() override {
    zarn::testing::SetPictureSizeLimit(zarn::kPictureMaxSide, zarn::kPictureMaxPixels);
  }

  // The surface's size, or 0, 0 for none; the surface is released.
  std::pair<int, int> SizeOf(IDirectDrawSurface7* s) {
    if (!s) return {0, 0};
    SurfacePixels p = ReadSurface(s);
    s->Release();
    return {p.width, p.height};
  }

  HeadlessDisplay display;
  ZarnImage image;
  TempDir dir;
};

TEST_F(DispatchTest, UnknownTypesGiveNullAndOnlyTypeZeroSaysSo) {
  const Bytes junk = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    int type;
    std::string message;
  } cases[] = {{0, Unsupported("from memory")}, {7, ""}, {-1, ""}, {6, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(image.Decode(display.dd(), 8, junk.data(), 1, c.type), nullptr);
    EXPECT_EQ(zarn::testing::TakeDebugOutput(), c.message);
  }
  EXPECT_EQ(image.ReadImage(display.dd(), 0, junk.data(), 1, 0), nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("from memory", "cut short"));
}

TEST_F(DispatchTest, AGivenTypeSkipsTheSignatureTest) {
  Bytes exif = SmallJpeg(jpegfiles::Marker::Exif);
  const int size = static_cast<int>(exif.size());
  EXPECT_EQ(image.ReadImage(display.dd(), size, exif.data(), 1, 0), nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("from memory"));
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), size, exif.data(), 1, 5)), std::make_pair(8, 8));

  // A TGA without the footer is found only when named.
  Tga plain;
  plain.footer = false;
  plain.data = Bytes(12, 9);
  Bytes tga = plain.Build();
  EXPECT_EQ(image.ReadImage(display.dd(), int(tga.size()), tga.data(), 1, 0), nullptr);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(tga.size()), tga.data(), 1, 3)),
            std::make_pair(2, 2));
}

TEST_F(DispatchTest, DamagedJpegsFailWithoutEndingTheProgram) {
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
TEST_F(DispatchTest, JpegWorkIsBoundedByTheFilesSize) {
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
TEST_F(DispatchTest, JpegWorkMemoryIsBoundedByTheLargestPicture) {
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

TEST_F(DispatchTest, JpegDamagedAfterItsLastRowIsDrawnWhole) {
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

TEST_F(DispatchTest, NamedFile) {
  std::string path = dir.Write("pic.bmp", SmallBmp());
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), path.c_str(), 1, 0)), std::make_pair(2, 2));
  const std::string missing = dir.Path("missing.bmp");
  EXPECT_EQ(image.ReadImage(display.dd(), missing.c_str(), 1, 0), nullptr);
  // The file service names what it could not open; the reader adds nothing.
  EXPECT_EQ(zarn::testing::TakeDebugOutput(),
            "cannot open \"" + missing + "\": No such file or directory\n");
  std::string empty = dir.Write("empty.bmp", {});
  EXPECT_EQ(image.ReadImage(display.dd(), empty.c_str(), 1, 0), nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("\"" + empty + "\"", "cut short"));
  EXPECT_EQ(image.ReadImage(display.dd(), static_cast<const char*>(nullptr), 1, 0), nullptr);
  zarn::testing::ArmFault("ReadFile.short");
  EXPECT_EQ(image.ReadImage(display.dd(), path.c_str(), 1, 0), nullptr);
  zarn::testing::ArmFault("CreateFileA");
  EXPECT_EQ(image.ReadImage(display.dd(), path.c_str(), 1, 0), nullptr);
}

TEST_F(DispatchTest, OpenFileReadsFromItsPosition) {
  Bytes bmp = SmallBmp();
  Bytes contents = {9, 9, 9, 9, 9, 9, 9};
  Append(contents, bmp);
  std::string path = dir.Write("inside.bin", contents);
  const DWORD total = static_cast<DWORD>(contents.size());

  ZarnFile file;
  ASSERT_EQ(file.OpenRead(path.c_str()), 0);
  // Size 0 from the middle: the whole length is asked for and the shorter read accepted;
  // the unread end of the buffer is zero, so the picture still decodes the same.
  file.Seek(7, FILE_BEGIN);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), 0, &file, 1, 0)), std::make_pair(2, 2));
  EXPECT_EQ(file.Tell(), total);

  file.Seek(7, FILE_BEGIN);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), &file, 1, 1)),
            std::make_pair(2, 2));
  EXPECT_EQ(file.Tell(), total);

  EXPECT_EQ(image.ReadImage(display.dd(), 0, &file, 1, 0), nullptr);  // at the end: nothing read
  file.SeekToStart();
  EXPECT_EQ(image.ReadImage(display.dd(), -1, &file, 1, 0), nullptr);
  zarn::testing::ArmFault("ReadFile");
  EXPECT_EQ(image.ReadImage(display.dd(), 0, &file, 1, 0), nullptr);
  EXPECT_EQ(image.ReadImage(display.dd(), 0, static_cast<ZarnFile*>(nullptr), 1, 0), nullptr);
  ZarnFile closed;
  EXPECT_EQ(image.ReadImage(display.dd(), 0, &closed, 1, 0), nullptr);
}

TEST_F(DispatchTest, StreamReadsFromItsPositionAndNeedsSeekingForTheWholeLength) {
  Bytes bmp = SmallBmp();
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::rewind(f);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), 0, f, 1, 0)), std::make_pair(2, 2));
  EXPECT_EQ(std::ftell(f), static_cast<long>(bmp.size()));
  std::rewind(f);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), f, 1, 0)), std::make_pair(2, 2));
  EXPECT_EQ(image.ReadImage(display.dd(), -5, f, 1, 0), nullptr);
  std::fclose(f);

  // A pipe cannot tell its length: size 0 fails, a given size reads.
  for (int given : {0, static_cast<int>(bmp.size())}) {
    SCOPED_TRACE(given);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], bmp.data(), bmp.size()), static_cast<ssize_t>(bmp.size()));
    ::close(fds[1]);
    std::FILE* pipe = ::fdopen(fds[0], "rb");
    ASSERT_NE(pipe, nullptr);
    IDirectDrawSurface7* s = image.ReadImage(display.dd(), given, pipe, 1, 0);
    EXPECT_EQ(s != nullptr, given != 0);
    SizeOf(s);
    std::fclose(pipe);
  }
  EXPECT_EQ(image.ReadImage(display.dd(), 0, static_cast<std::FILE*>(nullptr), 1, 0), nullptr);
}

// One small file per reader, for the failure paths every reader shares.
std::vector<std::pair<const char*, Bytes>> OnePerReader() {
  Tga tga;
  tga.data = Bytes(12, 1);
  Pcx pcx;
  pcx.lines = {1, 2, 3, 4};
  Psd psd;
  psd.image = Bytes(12, 1);
  return {{"BMP", SmallBmp()},
          {"TGA", tga.Build()},
          {"PCX", pcx.Build()},
          {"PSD", psd.Build()},
          {"JPEG", SmallJpeg()}};
}

TEST_F(DispatchTest, SurfaceThatCannotBeMadeGivesNull) {
  for (const auto& [name, file] : OnePerReader()) {
    SCOPED_TRACE(name);
    zarn::testing::ArmFault("ddraw.CreateSurface.system");
    EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0), nullptr);
    EXPECT_EQ(image.ReadImage(nullptr, int(file.size()), file.data(), 1, 0), nullptr);
    zarn::testing::ClearFaults();
  }
}

TEST_F(DispatchTest, FailedTransferReleasesTheSurface) {
  DWORD total = 0, before = 0, after = 0;
  ASSERT_EQ(display.dd()->GetAvailableVidMem(nullptr, &total, &before), DD_OK);
  for (const auto& [name, file] : OnePerReader()) {
    if (std::string(name) == "JPEG") continue;  // its drawing failures are not reported
    SCOPED_TRACE(name);
    zarn::testing::ArmFault("gdi.StretchDIBits");
    EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 0, 0), nullptr);
    zarn::testing::ClearFaults();
    ASSERT_EQ(display.dd()->GetAvailableVidMem(nullptr, &total, &after), DD_OK);
    EXPECT_EQ(after, before);  // the video memory of the dropped surface is back
  }
}

TEST_F(DispatchTest, JpegFailuresOnTheWayToThePicture) {
  Bytes jpeg = SmallJpeg();
  for (const char* site :
       {"GlobalAlloc", "CreateStreamOnHGlobal", "OleLoadPicture", "gdi.CreateICA"}) {
    SCOPED_TRACE(site);
    zarn::testing::ArmFault(site);
    EXPECT_EQ(image.ReadImage(display.dd(), int(jpeg.size()), jpeg.data(), 1, 0), nullptr);
    zarn::testing::ClearFaults();
  }
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(jpeg.size()), jpeg.data(), 1, 0)),
            std::make_pair(8, 8));
}

TEST_F(DispatchTest, MemoryTypeChoosesWhereTheSurfaceLives) {
  Bytes bmp = SmallBmp();
  const struct {
    BYTE type;
    DWORD caps;
  } cases[] = {{0, DDSCAPS_VIDEOMEMORY}, {1, DDSCAPS_SYSTEMMEMORY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    IDirectDrawSurface7* s = image.ReadImage(display.dd(), int(bmp.size()), bmp.data(), c.type, 0);
    ASSERT_NE(s, nullptr);
    DDSCAPS2 caps = {};
    EXPECT_EQ(s->GetCaps(&caps), DD_OK);
    EXPECT_TRUE(caps.dwCaps & c.caps);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_OFFSCREENPLAIN);
    s->Release();
  }
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), bmp.data(), 2, 0)),
            std::make_pair(2, 2));
}

TEST_F(DispatchTest, PicturesPastTheLimitsAreRefused) {
  zarn::testing::SetPictureSizeLimit(16, 1 << 20);
  Bmp wide;
  wide.width = 17;
  wide.height = 1;
  wide.data = Bytes(17 * 3 + 3, 0);
  Bytes file = wide.Build();
  EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0), nullptr);
  Bytes jpeg = jpegfiles::Encode(17, 2, std::vector<uint32_t>(34, 0), 90);
  EXPECT_EQ(image.ReadImage(display.dd(), int(jpeg.size()), jpeg.data(), 1, 0), nullptr);
  wide.width = 16;
  file = wide.Build();
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0)),
            std::make_pair(16, 1));
}

}  // namespace
