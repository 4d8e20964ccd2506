// The picture dispatcher: recognition by content, the four sources, and every failure result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DispatchFixture.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "image/ZarnFile.h"
#include "image/ZarnImage.h"
#include "image/ZarnImageBase.h"
#include "platform/diagnostics.h"
#include "platform/picture_size.h"

namespace {

// For example, Unsupported("from memory") gives this line, then "cannot load picture from memory:
// unsupported type or depth" and a newline. What was read is named either as from memory or as a
// quoted path.
const char kUnsupported[] = "Error: ZarnImage - Unsupported Image type.";
// The same, followed by the line that names what was read, on a line of its own.
std::string Unsupported(const std::string& what, const char* why = "unsupported type or depth") {
  return std::string(kUnsupported) + "\ncannot load picture " + what + ": " + why + "\n";
}

// DetectImageType returns 0 when nothing is recognised, 1 for BMP, 2 for PSD, 3 for TGA, 4 for PCX
// and 5 for JPEG, as the cases show.
TEST(DetectImageTypeTest, SignaturesInTheirOrder) {
  Tga footed;
  footed.data = Bytes(12, 0);
  Bytes bmpWithFooter = footed.Build();
  // A TGA with its footer that also starts with BM shows which test is tried first.
  bmpWithFooter[0] = 'B';
  bmpWithFooter[1] = 'M';
  Bytes footerDepth15 = bmpWithFooter;
  // Byte 16 is the TGA header's depth field. At 15 the footer no longer decides, and the BM
  // signature gives 1.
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
  // The cut-short cases show that a signature matches only when all its bytes lie within the given
  // size. An Exif JPEG is not recognised; only the JFIF marker is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnImage image;
    EXPECT_EQ(image.DetectImageType(static_cast<int>(c.data.size()), c.data.data()), c.type);
  }
  ZarnImage image;
  // A null buffer gives 0 even with a nonzero size.
  EXPECT_EQ(image.DetectImageType(10, nullptr), 0);
}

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
  // Size 0 from memory is refused as cut short rather than as an unknown type.
  EXPECT_EQ(image.ReadImage(display.dd(), 0, junk.data(), 1, 0), nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("from memory", "cut short"));
}

TEST_F(DispatchTest, AGivenTypeSkipsTheSignatureTest) {
  Bytes exif = SmallJpeg(jpegfiles::Marker::Exif);
  const int size = static_cast<int>(exif.size());
  EXPECT_EQ(image.ReadImage(display.dd(), size, exif.data(), 1, 0), nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("from memory"));
  // The Exif JPEG is not recognised by content, yet with type 5 it loads as its 8 x 8 picture.
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), size, exif.data(), 1, 5)), std::make_pair(8, 8));

  // A TGA without the footer is found only when named.
  Tga plain;
  plain.footer = false;
  plain.data = Bytes(12, 9);
  Bytes tga = plain.Build();
  EXPECT_EQ(image.ReadImage(display.dd(), int(tga.size()), tga.data(), 1, 0), nullptr);
  // The 12 bytes fill 2 x 2 pixels of 3 bytes each.
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(tga.size()), tga.data(), 1, 3)),
            std::make_pair(2, 2));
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
  // An empty file is opened and then refused as cut short, and the message quotes its path.
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), Unsupported("\"" + empty + "\"", "cut short"));
  EXPECT_EQ(image.ReadImage(display.dd(), static_cast<const char*>(nullptr), 1, 0), nullptr);
  // With a short read armed, and then a failed open, the same file that loaded above gives null.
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
  // The read leaves the file at its end: 7 bytes of prefix plus the BMP.
  EXPECT_EQ(file.Tell(), total);

  file.Seek(7, FILE_BEGIN);
  // With the exact size and type 1, reading stops at the BMP's last byte, which is also the file's
  // end.
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), &file, 1, 1)),
            std::make_pair(2, 2));
  EXPECT_EQ(file.Tell(), total);

  EXPECT_EQ(image.ReadImage(display.dd(), 0, &file, 1, 0), nullptr);  // at the end: nothing read
  file.SeekToStart();
  // A negative size gives null, as do a failing read, a null file and a file that was never
  // opened.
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
  // Size 0 reads the stream from its position to its end, leaving ftell at the BMP's length.
  EXPECT_EQ(std::ftell(f), static_cast<long>(bmp.size()));
  std::rewind(f);
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), f, 1, 0)), std::make_pair(2, 2));
  // A negative size gives null.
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
    // SizeOf releases the surface if one was made and returns at once for null.
    SizeOf(s);
    std::fclose(pipe);
  }
  EXPECT_EQ(image.ReadImage(display.dd(), 0, static_cast<std::FILE*>(nullptr), 1, 0), nullptr);
}

// One small file per reader, for the failure paths every reader shares.
std::vector<std::pair<const char*, Bytes>> OnePerReader() {
  // Only the pixel data is set on each; the other fields keep the builders' defaults.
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
    // With surface creation failing, and then with no display at all, every reader gives null.
    zarn::testing::ArmFault("ddraw.CreateSurface.system");
    EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0), nullptr);
    EXPECT_EQ(image.ReadImage(nullptr, int(file.size()), file.data(), 1, 0), nullptr);
    // Faults are cleared each time so the next reader starts with none armed.
    zarn::testing::ClearFaults();
  }
}

TEST_F(DispatchTest, FailedTransferReleasesTheSurface) {
  DWORD total = 0, before = 0, after = 0;
  // Free video memory is taken before any load, to compare with the value after each failed one.
  ASSERT_EQ(display.dd()->GetAvailableVidMem(nullptr, &total, &before), DD_OK);
  for (const auto& [name, file] : OnePerReader()) {
    if (std::string(name) == "JPEG") continue;  // its drawing failures are not reported
    SCOPED_TRACE(name);
    zarn::testing::ArmFault("gdi.StretchDIBits");
    // Memory type 0 asks for a video-memory surface, so a surface left unreleased would show as
    // less free video memory.
    EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 0, 0), nullptr);
    zarn::testing::ClearFaults();
    ASSERT_EQ(display.dd()->GetAvailableVidMem(nullptr, &total, &after), DD_OK);
    EXPECT_EQ(after, before);  // the video memory of the dropped surface is back
  }
}

TEST_F(DispatchTest, JpegFailuresOnTheWayToThePicture) {
  Bytes jpeg = SmallJpeg();
  // Each site on the JPEG path is failed in turn. The last load, with none armed, shows the file
  // itself loads.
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
  // Type 2 is not checked against any caps; the test only shows that it loads.
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(bmp.size()), bmp.data(), 2, 0)),
            std::make_pair(2, 2));
}

TEST_F(DispatchTest, PicturesPastTheLimitsAreRefused) {
  // The limit drops to 16 pixels a side and 1 Mi pixels, and TearDown restores the display's own
  // limit.
  zarn::testing::SetPictureSizeLimit(16, 1 << 20);
  Bmp wide;
  wide.width = 17;
  wide.height = 1;
  wide.data = Bytes(17 * 3 + 3, 0);
  Bytes file = wide.Build();
  // At 17 wide, one over the side limit, both the BMP and the JPEG are refused.
  EXPECT_EQ(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0), nullptr);
  Bytes jpeg = jpegfiles::Encode(17, 2, std::vector<uint32_t>(34, 0), 90);
  EXPECT_EQ(image.ReadImage(display.dd(), int(jpeg.size()), jpeg.data(), 1, 0), nullptr);
  // At exactly 16 wide the BMP loads.
  wide.width = 16;
  file = wide.Build();
  EXPECT_EQ(SizeOf(image.ReadImage(display.dd(), int(file.size()), file.data(), 1, 0)),
            std::make_pair(16, 1));
}

}  // namespace
