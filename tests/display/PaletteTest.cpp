// The 8-bit palette: loading and replacing it, single entries and ranges, the fill and grey
// operations, and the three palette fades on the virtual clock.
#include <array>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

// The entries start at -1, so a failed read also shows up in the returned array.
std::array<int, 3> EntryOf(ZarnScreen* screen, int index) {
  std::array<int, 3> rgb{-1, -1, -1};
  EXPECT_EQ(screen->GetPaletteEntry(index, &rgb[0], &rgb[1], &rgb[2]), DD_OK);
  return rgb;
}

// Reads the whole entry, peFlags included, which GetPaletteEntry does not return.
PALETTEENTRY Raw(ZarnScreen* screen, int index) {
  PALETTEENTRY e{};
  EXPECT_EQ(screen->GetPalette(index, 1, &e), DD_OK);
  return e;
}

// Writes one whole entry, flags included, through the range call with a count of 1.
void Put(ZarnScreen* screen, int index, BYTE r, BYTE g, BYTE b, BYTE flags = 0) {
  PALETTEENTRY e{r, g, b, flags};
  ASSERT_EQ(screen->SetPalette(index, 1, &e), DD_OK);
}

// An 8-bit BMP of 2 x 2 pixels with a whole colour table: entry i is (i, 255 - i, 7).
std::vector<uint8_t> EightBitBmp() {
  // 256 table entries follow in blue, green, red, zero order. Two one-byte pixels are padded to 4
  // bytes per row, so the two rows take 8 bytes.
  std::vector<uint8_t> f = BmpHeaders(2, 2, 8, 1024, 8);
  for (int i = 0; i < 256; ++i) {
    f.push_back(7);                              // blue
    f.push_back(static_cast<uint8_t>(255 - i));  // green
    f.push_back(static_cast<uint8_t>(i));        // red
    f.push_back(0);
  }
  for (int i = 0; i < 8; ++i) f.push_back(static_cast<uint8_t>(i));
  return f;
}

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    window = FreshMachine(565);
    // An 8-bit full screen that has no palette loaded yet.
    screen = OpenFull(window, 8);
    ASSERT_TRUE(screen);
  }
  // No such file: the default 3-3-2 ramp.
  void LoadRamp() { ASSERT_EQ(screen->LoadPaletteFrom(dir.Path("none.bmp").c_str()), DD_OK); }

  TempDir dir;
  HWND window = nullptr;
  ScreenPtr screen;
};

TEST_F(Palette, EveryOperationNeedsAPalette) {
  PALETTEENTRY entries[256] = {};
  int r = 0, g = 0, b = 0;
  ZarnScreen* s = screen.get();
  // All nine calls run before any check, and with no palette each returns DDERR_NOPALETTEATTACHED.
  const HRESULT results[] = {
      s->SetPaletteEntry(1, 1, 2, 3), s->GetPaletteEntry(1, &r, &g, &b),
      s->SetPalette(0, 256, entries), s->GetPalette(0, 256, entries),
      s->FillPaletteRange(1, 2, 3),   s->MakeGreyPalette(),
      s->FadePaletteIn(0, entries),   s->FadePaletteOut(0),
      s->FadePaletteTo(1, 2, 3, 0),
  };
  for (HRESULT hr : results) EXPECT_EQ(hr, DDERR_NOPALETTEATTACHED);

  // A null path, or a screen that was never opened, gives -1 instead.
  EXPECT_EQ(screen->LoadPaletteFrom(nullptr), -1);
  ZarnScreen unopened;
  EXPECT_EQ(unopened.LoadPaletteFrom(dir.Path("none.bmp").c_str()), -1);
}

TEST_F(Palette, LoadPaletteFromAttachesItToTheFrontBuffer) {
  LoadRamp();
  // The ramp holds 3 red, 3 green and 2 blue bits: 0xE0 is every red bit, 0x1C every green bit and
  // 0x03 both blue bits, each read back as 255.
  EXPECT_EQ(EntryOf(screen.get(), 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(EntryOf(screen.get(), 0xE0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(EntryOf(screen.get(), 0x1C), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(EntryOf(screen.get(), 0x03), (std::array<int, 3>{0, 0, 255}));
  IDirectDrawPalette* shown = nullptr;
  // GetPalette succeeds on the front buffer, so the loaded palette is attached to it; the
  // reference it returns is released at once.
  ASSERT_EQ(screen->FrontBuffer()->GetDDS()->GetPalette(&shown), DD_OK);
  shown->Release();

  // What the display shows follows the palette at once.
  ZarnSurface* back = screen->BackBuffer();
  // Index 1 is on the display after the flip; only its palette entry then changes, and the last
  // frame must already show (255, 128, 0) without another flip.
  ASSERT_EQ(back->Fill(1), DD_OK);
  ASSERT_EQ(screen->Flip(1, 0, 0), DD_OK);
  ASSERT_EQ(screen->SetPaletteEntry(1, 255, 128, 0), DD_OK);
  int w = 0, h = 0;
  std::vector<uint32_t> frame = zarn::testing::LastFrame(&w, &h);
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[0], 0xFF8000u);
}

TEST_F(Palette, ALaterLoadReplacesTheOldPalette) {
  LoadRamp();
  IDirectDrawPalette* first = nullptr;
  // first now holds a reference of the test's own.
  ASSERT_EQ(screen->FrontBuffer()->GetDDS()->GetPalette(&first), DD_OK);

  const std::string picture = dir.Write("table.bmp", EightBitBmp());
  ASSERT_EQ(screen->LoadPaletteFrom(picture.c_str()), DD_OK);
  // Entry i of the file's table is (i, 255 - i, 7), so entry 5 is (5, 250, 7) and entry 200 is
  // (200, 55, 7).
  EXPECT_EQ(EntryOf(screen.get(), 5), (std::array<int, 3>{5, 250, 7}));
  EXPECT_EQ(EntryOf(screen.get(), 200), (std::array<int, 3>{200, 55, 7}));
  // Neither the screen nor the front buffer holds the first palette any more.
  EXPECT_EQ(first->Release(), 0u);
}

TEST_F(Palette, AFailedLoadKeepsTheCurrentPalette) {
  const std::string picture = dir.Write("table.bmp", EightBitBmp());
  ASSERT_EQ(screen->LoadPaletteFrom(picture.c_str()), DD_OK);
  const std::string shortFile = dir.Write("short.bmp", std::vector<uint8_t>(100, 0));
  // A 100-byte file of zeros is refused, and so is the ramp when CreatePalette fails; neither one
  // replaces the table palette.
  EXPECT_LT(screen->LoadPaletteFrom(shortFile.c_str()), 0);
  zarn::testing::ArmFault("ddraw.CreatePalette");
  EXPECT_LT(screen->LoadPaletteFrom(dir.Path("none.bmp").c_str()), 0);
  zarn::testing::ClearFaults();
  EXPECT_EQ(EntryOf(screen.get(), 5), (std::array<int, 3>{5, 250, 7}));
  ASSERT_EQ(screen->SetPaletteEntry(5, 1, 2, 3), DD_OK);
  EXPECT_EQ(EntryOf(screen.get(), 5), (std::array<int, 3>{1, 2, 3}));
}

TEST_F(Palette, EntriesAndRanges) {
  LoadRamp();
  Put(screen.get(), 3, 9, 9, 9, 0x05);
  // The low bytes of the arguments; the flags byte stays.
  ASSERT_EQ(screen->SetPaletteEntry(3, 300, -1, 128), DD_OK);
  // 300 keeps 44, its low byte, and -1 becomes 255.
  EXPECT_EQ(EntryOf(screen.get(), 3), (std::array<int, 3>{44, 255, 128}));
  EXPECT_EQ(Raw(screen.get(), 3).peFlags, 0x05);

  int r = -7, g = -7, b = -7;
  zarn::testing::ArmFault("ddraw.GetEntries");
  // A failed read leaves the caller's outputs untouched.
  EXPECT_EQ(screen->GetPaletteEntry(3, &r, &g, &b), DDERR_GENERIC);
  EXPECT_EQ(r, -7);
  zarn::testing::ArmFault("ddraw.GetEntries");
  // SetPaletteEntry also reads through GetEntries, so a failed read fails the write too, and the
  // entry keeps its value.
  EXPECT_EQ(screen->SetPaletteEntry(3, 1, 1, 1), DDERR_GENERIC);
  zarn::testing::ClearFaults();
  EXPECT_EQ(EntryOf(screen.get(), 3), (std::array<int, 3>{44, 255, 128}));

  PALETTEENTRY table[256] = {};
  // A range must lie inside 0..256. {256, 0} is empty and allowed; {250, 7} ends at 257 and is
  // refused, as are a negative start, a negative count and a start past 256.
  struct Range {
    int start, count;
    HRESULT result;
  } const ranges[] = {
      {0, 256, DD_OK},
      {250, 6, DD_OK},
      {256, 0, DD_OK},
      {250, 7, DDERR_INVALIDPARAMS},
      {-1, 2, DDERR_INVALIDPARAMS},
      {0, -1, DDERR_INVALIDPARAMS},
      {257, 0, DDERR_INVALIDPARAMS},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(testing::Message() << range.start << " + " << range.count);
    EXPECT_EQ(screen->GetPalette(range.start, range.count, table), range.result);
    EXPECT_EQ(screen->SetPalette(range.start, range.count, table), range.result);
  }
  // A single index must be 0..255.
  for (int index : {-1, 256}) {
    EXPECT_EQ(screen->SetPaletteEntry(index, 1, 2, 3), DDERR_INVALIDPARAMS);
    EXPECT_EQ(screen->GetPaletteEntry(index, &r, &g, &b), DDERR_INVALIDPARAMS);
  }
}

TEST_F(Palette, FillAndGreyLeaveEntryZeroAndTheFlags) {
  LoadRamp();
  Put(screen.get(), 0, 200, 100, 50, 0x01);
  Put(screen.get(), 7, 255, 255, 254, 0x02);
  Put(screen.get(), 8, 1, 2, 4);
  // Entry 0 and every flags byte are left alone. Here (255, 255, 254) becomes 254 and (1, 2, 4)
  // becomes 2, which is the truncated mean of each.
  ASSERT_EQ(screen->MakeGreyPalette(), DD_OK);
  EXPECT_EQ(EntryOf(screen.get(), 0), (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(EntryOf(screen.get(), 7), (std::array<int, 3>{254, 254, 254}));
  EXPECT_EQ(EntryOf(screen.get(), 8), (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ(Raw(screen.get(), 7).peFlags, 0x02);

  // The fill writes entries 1 to 255 and leaves entry 0.
  ASSERT_EQ(screen->FillPaletteRange(10, 20, 30), DD_OK);
  EXPECT_EQ(EntryOf(screen.get(), 0), (std::array<int, 3>{200, 100, 50}));
  for (int i : {1, 7, 128, 255})
    EXPECT_EQ(EntryOf(screen.get(), i), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(Raw(screen.get(), 7).peFlags, 0x02);

  // A failed read stops FillPaletteRange and a failed write stops MakeGreyPalette; entry 7 keeps
  // the fill.
  zarn::testing::ArmFault("ddraw.GetEntries");
  EXPECT_EQ(screen->FillPaletteRange(1, 1, 1), DDERR_GENERIC);
  zarn::testing::ArmFault("ddraw.SetEntries");
  EXPECT_EQ(screen->MakeGreyPalette(), DDERR_GENERIC);
  zarn::testing::ClearFaults();
  EXPECT_EQ(EntryOf(screen.get(), 7), (std::array<int, 3>{10, 20, 30}));
}

// 83 steps of 3 levels with a snap inside 5: a channel 255 levels away ends 6 short.
TEST_F(Palette, FadeOutEndsWhereItsStepsDo) {
  LoadRamp();
  // The fades never touch entry 0, so its 200s stay.
  Put(screen.get(), 0, 200, 200, 200);
  Put(screen.get(), 1, 255, 255, 255, 0x04);
  Put(screen.get(), 2, 100, 50, 3);
  Put(screen.get(), 3, 6, 5, 0);
  ASSERT_EQ(screen->FadePaletteOut(0), DD_OK);
  EXPECT_EQ(EntryOf(screen.get(), 0), (std::array<int, 3>{200, 200, 200}));
  // 255 - 83 x 3 = 6, which is never within 5 of 0, so the channel stops at 6.
  EXPECT_EQ(EntryOf(screen.get(), 1), (std::array<int, 3>{6, 6, 6}));
  EXPECT_EQ(Raw(screen.get(), 1).peFlags, 0x04);
  // 100 falls by 3 to 4 after 32 steps and then snaps to 0; 50 and 3 reach 0 the same way, and 6
  // steps to 3 and then snaps.
  EXPECT_EQ(EntryOf(screen.get(), 2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(EntryOf(screen.get(), 3), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(Palette, FadeInAndFadeToMoveTowardsTheirTargets) {
  LoadRamp();
  PALETTEENTRY target[256];
  for (int i = 0; i < 256; ++i)
    target[i] = PALETTEENTRY{static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 128, 0};
  // Entries 255 and 100 start away from black; entry 0 keeps the ramp's black.
  Put(screen.get(), 255, 255, 255, 255);
  Put(screen.get(), 100, 100, 100, 100);
  ASSERT_EQ(screen->FadePaletteIn(0, target), DD_OK);
  EXPECT_EQ(EntryOf(screen.get(), 0), (std::array<int, 3>{0, 0, 0}));  // never touched
  // Entry 100 reaches its target. Entry 255's red is 255 away from 0 and ends 6 short, as in the
  // fade out.
  EXPECT_EQ(EntryOf(screen.get(), 100), (std::array<int, 3>{155, 100, 128}));
  EXPECT_EQ(EntryOf(screen.get(), 255), (std::array<int, 3>{6, 255, 128}));

  // Every entry from 1 up heads for one colour. Entry 100's red, at 155, reaches 0 well within the
  // 83 steps.
  ASSERT_EQ(screen->FadePaletteTo(0, 250, 300, 0), DD_OK);  // 300: its low byte, 44
  EXPECT_EQ(EntryOf(screen.get(), 100), (std::array<int, 3>{0, 250, 44}));
  EXPECT_EQ(EntryOf(screen.get(), 255), (std::array<int, 3>{0, 250, 44}));
  // A null target is refused.
  EXPECT_EQ(screen->FadePaletteIn(0, nullptr), DDERR_INVALIDPARAMS);
}

// A failing second write stops the fade after one step, which so shows the first step.
TEST_F(Palette, TheFirstStepSnapsWithinFiveAndMovesByThree) {
  LoadRamp();
  Put(screen.get(), 1, 100, 100, 100);
  Put(screen.get(), 2, 150, 50, 109);
  zarn::testing::ArmFault("ddraw.SetEntries", 1, 1);
  EXPECT_EQ(screen->FadePaletteTo(104, 96, 100, 0), DDERR_GENERIC);
  zarn::testing::ClearFaults();
  // Entry 1 is within 5 of (104, 96, 100) on every channel and snaps there. Entry 2 moves 3
  // towards it on each channel: 150 to 147, 50 to 53, 109 to 106.
  EXPECT_EQ(EntryOf(screen.get(), 1), (std::array<int, 3>{104, 96, 100}));
  EXPECT_EQ(EntryOf(screen.get(), 2), (std::array<int, 3>{147, 53, 106}));

  // A failed first read writes nothing.
  zarn::testing::ArmFault("ddraw.GetEntries");
  // A failed read before the first step leaves entry 1 at its snapped value.
  EXPECT_EQ(screen->FadePaletteOut(0), DDERR_GENERIC);
  zarn::testing::ClearFaults();
  EXPECT_EQ(EntryOf(screen.get(), 1), (std::array<int, 3>{104, 96, 100}));
}

// Each step waits its delay on the clock, also while the 32-bit millisecond count wraps.
TEST_F(Palette, FadesWaitTheirDelayEveryStep) {
  LoadRamp();
  // Sets the virtual clock, runs a fade out with a 10 ms delay and returns the virtual
  // microseconds it took.
  auto timed = [&](uint32_t start) {
    zarn::testing::SetClockMilliseconds(start);
    const uint64_t before = zarn::testing::NowMicroseconds();
    EXPECT_EQ(screen->FadePaletteOut(10), DD_OK);
    return zarn::testing::NowMicroseconds() - before;
  };
  const uint64_t plain = timed(1000);
  // Whole milliseconds: a step may start late in one.
  EXPECT_GE(plain, 83u * 9000u);
  // 83 steps of 10 ms each, allowing 9 to 10.2 ms per step.
  EXPECT_LE(plain, 83u * 10200u);
  // A step that begins in the last 10 ms before the wrap waits as long as the others.
  const uint64_t wrapping = timed(0xFFFFFFFFu - 415u);
  // Starting 415 ms before the 32-bit count wraps puts the wrap about halfway through the 830 ms
  // fade; both runs must agree within 2 ms.
  EXPECT_GE(wrapping + 2000, plain);
  EXPECT_LE(wrapping, plain + 2000);

  const uint64_t before = zarn::testing::NowMicroseconds();
  // With a delay of 0 no step waits, and the whole fade takes under 100 ms of virtual time.
  EXPECT_EQ(screen->FadePaletteOut(0), DD_OK);
  EXPECT_LT(zarn::testing::NowMicroseconds() - before, 100000u);
}

}  // namespace
}  // namespace extra_test
