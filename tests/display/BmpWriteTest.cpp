// BMP files written from surfaces of every format, read back byte by byte, and every failure:
// a failed call leaves no file and never touches an existing one.
#include <array>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

using Bgr = std::array<uint8_t, 3>;

std::vector<uint8_t> Headers(uint32_t width, uint32_t height) {
  const uint32_t row = (width * 3 + 3) & ~3u;
  std::vector<uint8_t> h = {'B', 'M'};
  AppendLe32(h, 54 + row * height);
  AppendLe16(h, 0);
  AppendLe16(h, 0);
  AppendLe32(h, 54);
  AppendLe32(h, 40);
  AppendLe32(h, width);
  AppendLe32(h, height);
  AppendLe16(h, 1);
  AppendLe16(h, 24);
  AppendLe32(h, 0);
  AppendLe32(h, 0);
  AppendLe32(h, 10000);
  AppendLe32(h, 10000);
  AppendLe32(h, 0);
  AppendLe32(h, 0);
  return h;
}

// The whole file: headers, then the rows from the bottom, each padded with zeros.
std::vector<uint8_t> FileOf(uint32_t width, uint32_t height, const std::vector<Bgr>& pixels) {
  std::vector<uint8_t> file = Headers(width, height);
  const uint32_t row = (width * 3 + 3) & ~3u;
  for (uint32_t y = height; y-- > 0;) {
    for (uint32_t x = 0; x < width; ++x) {
      const Bgr& p = pixels[y * width + x];
      file.insert(file.end(), p.begin(), p.end());
    }
    for (uint32_t i = width * 3; i < row; ++i) file.push_back(0);
  }
  return file;
}

struct Golden {
  Format format;
  std::vector<uint32_t> raw;  // 3 x 2, rows from the top
  std::vector<Bgr> written;
};

// 8 bits: indices into the default ramp, with entry 1 set to pure red.
const Golden kGolden[] = {
    {kFormats[0],
     {0x01, 0xE0, 0x1C, 0x03, 0x00, 0xFF},
     {{0, 0, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
    {kFormats[1],
     {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x1234, 0x0000},
     {{248, 248, 248}, {0, 0, 248}, {0, 248, 0}, {248, 0, 0}, {160, 136, 32}, {0, 0, 0}}},
    {kFormats[2],
     {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x1234, 0x0000},
     {{248, 252, 248}, {0, 0, 248}, {0, 252, 0}, {248, 0, 0}, {160, 68, 16}, {0, 0, 0}}},
    {kFormats[3],
     {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000},
     {{0x56, 0x34, 0x12}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
    // The fourth byte is dropped.
    {kFormats[4],
     {0xAB123456, 0xFFFF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0xFF000000},
     {{0x56, 0x34, 0x12}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
};

void PrintTo(const Golden& g, std::ostream* out) { *out << g.format.name; }

class BmpWrite : public ::testing::TestWithParam<Golden> {
 protected:
  void SetUp() override {
    const Format& f = GetParam().format;
    window = FreshMachine(f.hostFormat);
    screen = OpenFull(window, f.bitsPerPixel);
    ASSERT_TRUE(screen);
    if (f.type == 8) {
      // No file of that name: the default ramp.
      ASSERT_EQ(screen->LoadPaletteFrom(dir.Path("no-such-picture.bmp").c_str()), DD_OK);
      ASSERT_EQ(screen->SetPaletteEntry(1, 255, 0, 0), DD_OK);
    }
  }

  std::unique_ptr<ZarnSurface> Pattern(int width, int height) {
    auto surface = MakeSurface(screen.get(), width, height);
    if (!surface) return nullptr;
    const std::vector<uint32_t>& raw = GetParam().raw;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        Poke(surface.get(), x, y, raw[static_cast<size_t>((y * width + x) % 6)]);
    return surface;
  }

  TempDir dir;
  HWND window = nullptr;
  ScreenPtr screen;
};

TEST_P(BmpWrite, WritesTheGoldenFile) {
  auto surface = Pattern(3, 2);
  ASSERT_TRUE(surface);
  const std::string path = dir.Path("golden.bmp");
  ASSERT_EQ(surface->WriteBmpFile(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), FileOf(3, 2, GetParam().written));
  EXPECT_EQ(surface->GetLockCount(), 0);
}

// Row sizes round 3 x width up to four bytes; the padding is zero.
TEST_P(BmpWrite, PadsEveryRowWidth) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {4, 2}, {5, 1}, {7, 4}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    auto surface = Pattern(w, h);
    ASSERT_TRUE(surface);
    std::vector<Bgr> expected;
    for (int i = 0; i < w * h; ++i)
      expected.push_back(GetParam().written[static_cast<size_t>(i % 6)]);
    const std::string path = dir.Path("sized.bmp");
    ASSERT_EQ(surface->WriteBmpFile(path.c_str()), 1);
    std::vector<uint8_t> file = ReadFileBytes(path);
    EXPECT_EQ(file, FileOf(static_cast<uint32_t>(w), static_cast<uint32_t>(h), expected));
    EXPECT_EQ(Le32(file, 2), file.size());
  }
}

// Inside a caller's lock the file is the same and the lock stays.
TEST_P(BmpWrite, WritesInsideACallersLock) {
  auto surface = Pattern(3, 2);
  ASSERT_TRUE(surface);
  ASSERT_EQ(surface->Lock(), 1);
  const std::string path = dir.Path("locked.bmp");
  EXPECT_EQ(surface->WriteBmpFile(path.c_str()), 1);
  EXPECT_EQ(surface->GetLockCount(), 1);
  surface->Unlock();
  EXPECT_EQ(ReadFileBytes(path), FileOf(3, 2, GetParam().written));
}

// Failures: the result, and no file left where the call would have written one.
TEST_P(BmpWrite, FailuresLeaveNoFile) {
  const int lockFailed = GetParam().format.type == 8 ? -6 : -3;
  struct Case {
    const char* name;
    const char* fault;
    int result;
  } const cases[] = {
      {"lock", "ddraw.Lock", lockFailed},
      {"write", "WriteFile", -7},
      {"short write", "WriteFile.short", -7},
      {"create", "CreateFileA", -2},
  };
  auto surface = Pattern(3, 2);
  ASSERT_TRUE(surface);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(std::string(c.name) + ".bmp");
    zarn::testing::ArmFault(c.fault);
    EXPECT_EQ(surface->WriteBmpFile(path.c_str()), c.result);
    zarn::testing::ClearFaults();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(surface->GetLockCount(), 0);
  }
  EXPECT_EQ(surface->WriteBmpFile(nullptr), -1);
  EXPECT_EQ(surface->WriteBmpFile(dir.Path("missing/folder.bmp").c_str()), -2);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
}

// A surface that cannot be read leaves the file that was there; a longer one is cut to size.
TEST_P(BmpWrite, ExistingFiles) {
  auto surface = Pattern(3, 2);
  ASSERT_TRUE(surface);
  const std::string path = dir.Write("old.bmp", std::vector<uint8_t>(500, 0x77));
  zarn::testing::ArmFault("ddraw.Lock");
  EXPECT_LT(surface->WriteBmpFile(path.c_str()), 0);
  zarn::testing::ClearFaults();
  EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>(500, 0x77));

  ASSERT_EQ(surface->WriteBmpFile(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), FileOf(3, 2, GetParam().written));
}

std::string GoldenName(const ::testing::TestParamInfo<Golden>& info) {
  return info.param.format.name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BmpWrite, ::testing::ValuesIn(kGolden), GoldenName);

using BmpWriteEightBits = OneSurface;

TEST_F(BmpWriteEightBits, NeedsTheFrontBuffersPalette) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Open(kIndexed8, 2, 2));
  const std::string path = dir.Path("eight.bmp");
  // Opening makes no palette.
  EXPECT_EQ(surface->WriteBmpFile(path.c_str()), -5);
  ASSERT_EQ(screen->LoadPaletteFrom(dir.Path("none").c_str()), DD_OK);
  zarn::testing::ArmFault("ddraw.GetEntries");
  EXPECT_EQ(surface->WriteBmpFile(path.c_str()), -5);
  zarn::testing::ClearFaults();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(surface->WriteBmpFile(path.c_str()), 1);

  // A failed switch leaves the screen without a front buffer.
  std::unique_ptr<ZarnSurface> oldBack(screen->BackBuffer());
  EXPECT_LT(screen->SwitchDisplayMode(999, 999, 8, 0), 0);
  ASSERT_EQ(screen->FrontBuffer(), nullptr);
  EXPECT_EQ(surface->WriteBmpFile(path.c_str()), -4);
}

TEST(BmpWriteFailures, SurfaceWithoutDirectDrawSurface) {
  TempDir dir;
  ZarnSurface never;
  EXPECT_EQ(never.WriteBmpFile(dir.Path("never.bmp").c_str()), -3);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("never.bmp")));
}

// What is written reads back to the same pixels: no channel is rescaled.
using BmpWriteRoundTrip = OneSurface;

TEST_F(BmpWriteRoundTrip, Rgb565IsExact) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 7, 5));
  uint32_t v = 12345;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      v = v * 1103515245u + 12345u;
      Poke(surface.get(), x, y, (v >> 8) & 0xFFFF);
    }
  const std::string path = dir.Path("round.bmp");
  ASSERT_EQ(surface->WriteBmpFile(path.c_str()), 1);
  ZarnSurface back;
  ASSERT_EQ(back.Create(screen.get(), path.c_str(), 1), 1);
  ASSERT_EQ(back.GetWidth(), 7);
  ASSERT_EQ(back.GetHeight(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(Peek(&back, x, y), Peek(surface.get(), x, y)) << x << ", " << y;
}

}  // namespace
}  // namespace extra_test
