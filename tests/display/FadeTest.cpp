// The fading copy in every format, and the picture fades from and to black, frame by frame on
// the virtual clock.
#include <functional>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

// One BlitOpaqueFade case: the source and destination fill values, the level, and the value every
// destination pixel must hold afterwards.
struct FadeCase {
  Format format;
  uint32_t source;
  uint32_t before;  // the destination pixel before the copy
  WORD level;
  uint32_t after;
};

// Each channel becomes (channel * level) >> 8. Levels above 256 count as 256, and 8 bits draws
// nothing. For example, 24 bits at 128 gives 0x80 -> 0x40, 0xFF -> 0x7F, 0x40 -> 0x20.
const FadeCase kFades[] = {
    {kFormats[2], 0xFFFF, 0x1234, 128, 0x7BEF},  // (31, 63, 31) -> (15, 31, 15)
    {kFormats[2], 0xFFFF, 0x1234, 256, 0xFFFF},
    {kFormats[2], 0xFFFF, 0x1234, 0, 0x0000},
    {kFormats[2], 0x1234, 0x0000, 200, 0x09AF},  // (2, 17, 20) -> (1, 13, 15)
    {kFormats[2], 0xFFFF, 0x0000, 300, 0xFFFF},  // above 256 counts as 256
    {kFormats[1], 0x7FFF, 0x1234, 128, 0x3DEF},
    {kFormats[1], 0xFFFF, 0x1234, 256, 0x7FFF},  // the top bit is no colour
    {kFormats[3], 0x80FF40, 0x123456, 128, 0x407F20},
    {kFormats[3], 0x80FF40, 0x123456, 256, 0x80FF40},
    {kFormats[4], 0xAB80FF40, 0xCD000000, 128, 0xCD407F20},  // the fourth byte stays
    {kFormats[4], 0xAB80FF40, 0xCD000000, 256, 0xCD80FF40},
    {kFormats[0], 0x55, 0x12, 128, 0x12},  // 8 bits: nothing drawn
};

// Names each parameterised run by format and level in the test output.
void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.format.name << " " << c.level; }

class FadeCopy : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeCopy, ScalesEveryChannel) {
  const FadeCase& c = GetParam();
  HWND window = FreshMachine(c.format.hostFormat);
  ScreenPtr screen = OpenFull(window, c.format.bitsPerPixel);
  ASSERT_TRUE(screen);
  auto source = MakeSurface(screen.get(), 5, 3);
  auto dest = MakeSurface(screen.get(), 5, 3);
  ASSERT_TRUE(source && dest);
  // Every pixel of both surfaces is set, so a pixel the copy skips keeps the before value and
  // fails the check.
  FillRaw(source.get(), c.source);
  FillRaw(dest.get(), c.before);
  EXPECT_EQ(source->BlitOpaqueFade(dest.get(), 0, 0, nullptr, c.level), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(Peek(dest.get(), x, y), c.after) << x << ", " << y;
  // The copy locks both surfaces and must unlock both before it returns.
  EXPECT_EQ(source->GetLockCount(), 0);
  EXPECT_EQ(dest->GetLockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FadeCopy, ::testing::ValuesIn(kFades));

// The channel arithmetic pixel by pixel, against which the paired 16-bit words must agree.
uint32_t Reference(uint32_t v, int type, unsigned level) {
  // Scales a channel as (c * level) >> 8. Type 16 has a 6-bit green at shift 5; otherwise all
  // three channels are 5 bits, and the top bit of a 15-bit pixel is dropped.
  auto scale = [&](uint32_t c) { return (c * level) >> 8; };
  if (type == 16)
    return (scale((v >> 11) & 31) << 11) | (scale((v >> 5) & 63) << 5) | scale(v & 31);
  return (scale((v >> 10) & 31) << 10) | (scale((v >> 5) & 31) << 5) | scale(v & 31);
}

// Odd and even widths at odd and even places, with clipping on both surfaces.
TEST(FadeCopyPlaces, SixteenBitPairsAgreeWithSinglePixels) {
  // Covers both 16-bit layouts, 5-5-5 and 5-6-5.
  for (const Format& f : {kFormats[1], kFormats[2]}) {
    SCOPED_TRACE(f.name);
    HWND window = FreshMachine(f.hostFormat);
    ScreenPtr screen = OpenFull(window, 16);
    ASSERT_TRUE(screen);
    auto source = MakeSurface(screen.get(), 9, 4);
    auto dest = MakeSurface(screen.get(), 12, 6);
    ASSERT_TRUE(source && dest);
    uint32_t v = 99;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) {
        // A linear congruential step gives varied but repeatable pixels. Bits from 9 upward are
        // kept because the low bits of such a sequence vary little.
        v = v * 1103515245u + 12345u;
        Poke(source.get(), x, y, (v >> 9) & 0xFFFF);
      }
    struct Place {
      int x, y;
      RECT source;
      WORD level;
    } const places[] = {
        {0, 0, {0, 0, 9, 4}, 77}, {1, 1, {0, 0, 9, 4}, 200},   {2, 0, {1, 1, 5, 3}, 255},
        {3, 2, {2, 0, 8, 4}, 13}, {-3, -1, {0, 0, 9, 4}, 128}, {8, 4, {0, 0, 9, 4}, 190},
    };
    // The clip leaves out the last column and row of the 12 x 6 destination, so they must keep
    // 0x5555.
    const RECT destClip{0, 0, 11, 5};
    dest->SetClipRect(&destClip);
    for (const Place& p : places) {
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << " level " << p.level);
      FillRaw(dest.get(), 0x5555);
      RECT src = p.source;
      EXPECT_EQ(source->BlitOpaqueFade(dest.get(), p.x, p.y, &src, p.level), 0);
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
          // Maps a destination pixel back into the source rectangle. Pixels left of or above the
          // place fall outside the rectangle and so count as undrawn.
          int sx = x - p.x + p.source.left, sy = y - p.y + p.source.top;
          // A pixel is drawn only inside the destination clip and the source rectangle. For
          // example, at place (8, 4) only columns 8 to 10 of row 4 are drawn.
          bool drawn = x < destClip.right && y < destClip.bottom && sx >= p.source.left &&
                       sx < p.source.right && sy >= p.source.top && sy < p.source.bottom;
          uint32_t want = drawn ? Reference(Peek(source.get(), sx, sy), f.type, p.level) : 0x5555;
          ASSERT_EQ(Peek(dest.get(), x, y), want) << x << ", " << y;
        }
      }
    }
  }
}

TEST(FadeCopyFailures, LocksAreGivenBack) {
  HWND window = FreshMachine(565);
  ScreenPtr screen = OpenFull(window, 16);
  ASSERT_TRUE(screen);
  auto source = MakeSurface(screen.get(), 4, 4);
  auto dest = MakeSurface(screen.get(), 4, 4);
  ASSERT_TRUE(source && dest);
  FillRaw(source.get(), 0xFFFF);
  FillRaw(dest.get(), 0x1111);
  for (int skip : {0, 1}) {
    SCOPED_TRACE(skip);
    // Arming with skip 0 and then 1 moves the failing Lock from the first call to the second, so a
    // failure while one surface is already locked is covered too.
    zarn::testing::ArmFault("ddraw.Lock", 1, skip);
    EXPECT_LT(source->BlitOpaqueFade(dest.get(), 0, 0, nullptr, 256), 0);
    zarn::testing::ClearFaults();
    // Whichever Lock failed, no lock is left held and the destination is unchanged.
    EXPECT_EQ(source->GetLockCount(), 0);
    EXPECT_EQ(dest->GetLockCount(), 0);
    EXPECT_EQ(Peek(dest.get(), 0, 0), 0x1111u);
  }
  // A surface that was never created fails with -1, as either source or destination.
  ZarnSurface never;
  EXPECT_EQ(never.BlitOpaqueFade(dest.get(), 0, 0, nullptr, 256), -1);
  EXPECT_EQ(source->BlitOpaqueFade(&never, 0, 0, nullptr, 256), -1);
  // Placing the copy at x = 4 on a 4-wide destination clips everything away, which still counts as
  // success.
  EXPECT_EQ(source->BlitOpaqueFade(dest.get(), 4, 0, nullptr, 256), 0);  // nothing left
}

// One captured frame of the screen as 0x00RRGGBB.
class Frames {
 public:
  explicit Frames(std::string dir) : dir_(std::move(dir)) {}
  // Reads the captured BMP for one frame. 0xDEADBEEF marks a frame that could not be read and
  // matches no 0x00RRGGBB value.
  uint32_t At(long frame, int x, int y) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06ld.bmp", frame);
    test_support::RgbPicture picture;
    if (!test_support::ReadBmp24(dir_ + name, &picture)) return 0xDEADBEEFu;
    return picture.At(x, y);
  }

 private:
  std::string dir_;
};

// A screen that captures every frame, with a picture in its back buffer: magenta with a green
// top-left quarter.
class PictureFade : public ::testing::Test {
 protected:
  // Captures into the scratch folder with a single 320 x 240 x 16 mode and opens full screen. With
  // windowed set, the open screen is then switched rather than opened anew.
  void Open(bool windowed = false) {
    zarn::testing::HeadlessConfig config;
    config.captureDir = dir.Path("frames");
    zarn::testing::UseHeadless(config);
    const zarn::testing::DisplayMode mode{320, 240, 16};
    zarn::testing::SetDisplayModes(&mode, 1);
    window = test_support::ShowDesktopPopup("FadeTest");
    screen.reset(new ZarnScreen());
    ASSERT_EQ(screen->OpenFullScreen(window, 320, 240, 16, 0), 0);
    if (windowed) {
      // The old full-screen back buffer is ours to delete.
      std::unique_ptr<ZarnSurface> old(screen->BackBuffer());
      ASSERT_EQ(screen->SwitchDisplayMode(320, 240, 0, 0), 0);
    }
  }
  // 0xF81F is 5-6-5 magenta and 0x07E0 is 5-6-5 green, and the green part is the top-left 160 x
  // 120 quarter.
  void DrawPicture() {
    ZarnSurface* back = screen->BackBuffer();
    ASSERT_EQ(back->Fill(0xF81F), DD_OK);
    ASSERT_EQ(back->FillRect(0, 0, 160, 120, 0x07E0), DD_OK);
  }
  // Red of the magenta part of a frame, and green of the green part.
  uint32_t Red(long frame) { return frames.At(frame, 300, 200) >> 16; }
  // (10, 10) lies inside the green quarter, and (300, 200) lies in the magenta outside it.
  uint32_t Green(long frame) { return (frames.At(frame, 10, 10) >> 8) & 0xFF; }
  // Points in both colours and in the far corner must all read zero.
  bool Black(long frame) {
    return frames.At(frame, 300, 200) == 0 && frames.At(frame, 10, 10) == 0 &&
           frames.At(frame, 319, 239) == 0;
  }

  TempDir dir;
  // Declared after dir, since members are built in declaration order and the path must already
  // exist.
  Frames frames{dir.Path("frames")};
  HWND window = nullptr;
  ScreenPtr screen;
};

TEST_F(PictureFade, FromBlackInOneStepWhenTheSpeedIsShort) {
  Open();
  DrawPicture();
  ASSERT_EQ(screen->FadeFromBlack(0), 0);
  // Black, the one step at level 0, then the picture.
  ASSERT_EQ(zarn::testing::PresentedFrames(), 3);
  EXPECT_TRUE(Black(1));
  EXPECT_TRUE(Black(2));
  EXPECT_EQ(Red(3), 0xFFu);
  EXPECT_EQ(Green(3), 0xFFu);
  EXPECT_EQ(screen->Surfaces()->GetFirst(), nullptr);  // the picture's copy is gone
}

TEST_F(PictureFade, FromBlackBrightensEveryStep) {
  Open();
  DrawPicture();
  ASSERT_EQ(screen->FadeFromBlack(999), 0);
  const long count = zarn::testing::PresentedFrames();
  // About (speed + 1) / 2 ms at one refresh per step, 2 to 128 steps in any case.
  EXPECT_GE(count, 2 + 25);
  EXPECT_LE(count, 2 + 40);
  EXPECT_TRUE(Black(1));
  EXPECT_TRUE(Black(2));
  // From frame 3 on, each frame is compared with the one before, so brightness may hold but never
  // drop.
  for (long f = 3; f <= count; ++f) {
    EXPECT_GE(Red(f), Red(f - 1)) << f;
    EXPECT_GE(Green(f), Green(f - 1)) << f;
  }
  // The step before the last is still below full red, so the fade really ends on the picture.
  EXPECT_LT(Red(count - 1), 0xFFu);
  EXPECT_EQ(Red(count), 0xFFu);
  int w = 0, h = 0;
  long pitch = 0;
  int bits = 0;
  std::vector<uint8_t> raw = zarn::testing::LastFrameRaw(&w, &h, &pitch, &bits);
  ASSERT_EQ(bits, 16);
  // The last frame's raw pixel at (0, 0) must be the exact green, not a rounded fade value.
  EXPECT_EQ(raw[0] | (raw[1] << 8), 0x07E0);
  EXPECT_EQ(screen->Surfaces()->GetFirst(), nullptr);
}

TEST_F(PictureFade, ToBlackDarkensTheVisiblePicture) {
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    Open(windowed);
    DrawPicture();
    // The flip presents the drawn picture, which FadeToBlack then starts from.
    ASSERT_GE(screen->Flip(1, 1, 0), 0);
    const long shown = zarn::testing::PresentedFrames();
    ASSERT_EQ(Red(shown), 0xFFu);
    ASSERT_EQ(screen->FadeToBlack(999), 0);
    const long count = zarn::testing::PresentedFrames();
    EXPECT_GE(count - shown, 25 + 1);
    EXPECT_LE(count - shown, 40 + 1);
    // The first step is the picture at full brightness.
    EXPECT_EQ(Red(shown + 1), 0xFFu);
    for (long f = shown + 2; f <= count; ++f) EXPECT_LE(Red(f), Red(f - 1)) << f;
    // The frame halfway through must be neither near full nor near black, so the darkening is
    // spread out and not done in one jump.
    const uint32_t half = Red(shown + (count - shown) / 2);
    EXPECT_GT(half, 0x40u);
    EXPECT_LT(half, 0xC0u);
    EXPECT_TRUE(Black(count));
    EXPECT_EQ(screen->Surfaces()->GetFirst(), nullptr);
    // Drops the screen so the next pass opens a fresh one.
    screen.reset();
  }
}

TEST_F(PictureFade, ToBlackInOneStepWhenTheSpeedIsShort) {
  Open();
  DrawPicture();
  ASSERT_GE(screen->Flip(1, 0, 0), 0);
  ASSERT_EQ(screen->FadeToBlack(0), 0);
  // One frame from the flip, then the picture at full brightness, then black.
  ASSERT_EQ(zarn::testing::PresentedFrames(), 3);
  EXPECT_EQ(Red(2), 0xFFu);
  EXPECT_TRUE(Black(3));
}

TEST_F(PictureFade, Failures) {
  Open();
  DrawPicture();
  // The copy of the picture cannot be made.
  zarn::testing::ArmFault("ddraw.CreateSurface.system");
  EXPECT_EQ(screen->FadeFromBlack(0), DDERR_OUTOFMEMORY);
  zarn::testing::ArmFault("ddraw.CreateSurface.system");
  EXPECT_EQ(screen->FadeToBlack(0), DDERR_OUTOFMEMORY);
  zarn::testing::ClearFaults();
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);

  // From black stops at its first failure; to black goes on.
  zarn::testing::ArmFault("ddraw.Flip", 1, 1);
  EXPECT_EQ(screen->FadeFromBlack(0), DDERR_GENERIC);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 1);
  // Every step still runs, but only the step whose Flip succeeded is presented.
  zarn::testing::ArmFault("ddraw.Flip");
  EXPECT_EQ(screen->FadeToBlack(0), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 2);
  zarn::testing::ClearFaults();
  // Both fades remove their copy of the picture on failure as well.
  EXPECT_EQ(screen->Surfaces()->GetFirst(), nullptr);

  // A screen that was never opened returns -1 from both fades.
  ZarnScreen unopened;
  EXPECT_EQ(unopened.FadeFromBlack(0), -1);
  EXPECT_EQ(unopened.FadeToBlack(0), -1);
}

TEST(PictureFadeEightBits, DoesNothing) {
  HWND window = FreshMachine(565);
  ScreenPtr screen = OpenFull(window, 8);
  ASSERT_TRUE(screen);
  // At 8 bits both fades return 0 without presenting any frame.
  EXPECT_EQ(screen->FadeFromBlack(100), 0);
  EXPECT_EQ(screen->FadeToBlack(100), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
}

}  // namespace
}  // namespace extra_test
