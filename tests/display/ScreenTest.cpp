// The display: opening results with injected failures, ownership of the buffers, presenting
// with and without waiting, lost surfaces, the frame-rate count on the virtual clock.
#include <functional>
#include <memory>
#include <string>

#include "DisplayTest.h"

namespace display_test {
namespace {

// A site name to fail, how many calls there fail, and how many calls pass first; a case that
// leaves it as {} has a null site and arms nothing.
struct Fault {
  const char* site;
  int times;
  int skip;
};

// Only a non-null site is armed, so one case table can mix cases with no fault, one fault or two.
void Arm(const Fault& f) {
  if (f.site) zarn::testing::ArmFault(f.site, f.times, f.skip);
}

// `second` carries a further fault for cases that need two sites to fail together, such as the
// flip chain refused in video memory and then again in system memory; `expected` is
// OpenFullScreen's or OpenWindowed's return value.
struct OpeningCase {
  const char* name;
  Fault fault;
  Fault second;
  int expected;
  bool buffers;  // both buffer objects exist afterwards
};

// Each failing step has its own negative code: -1 for no DirectDraw object or interface, -2 for
// the cooperative level, -4 for the mode, -8 for the flip chain and -32 for the attached back
// buffer. A video-memory refusal alone falls back to system memory and still opens.
TEST(ScreenOpening, FullScreenResults) {
  const OpeningCase cases[] = {
      {"opens", {}, {}, 0, true},
      {"no DirectDraw object", {"ddraw.DirectDrawCreate", 1, 0}, {}, -1, false},
      {"no IDirectDraw7", {"ddraw.QueryInterface", 1, 0}, {}, -1, false},
      {"cooperative level refused", {"ddraw.SetCooperativeLevel", 1, 0}, {}, -2, false},
      {"mode refused", {"ddraw.SetDisplayMode", 1, 0}, {}, -4, false},
      {"flip chain refused in both memories",
       {"ddraw.CreateSurface.chainVideo", 1, 0},
       {"ddraw.CreateSurface.chainSystem", 1, 0},
       -8,
       false},
      {"flip chain in system memory", {"ddraw.CreateSurface.chainVideo", 1, 0}, {}, 0, true},
      {"back buffer not attached", {"ddraw.GetAttachedSurface", 1, 0}, {}, -32, false},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = FreshMachine();
    // The faults are armed before the screen is constructed;
    // WithoutDirectDrawNothingOpensAndNothingCrashes shows a DirectDrawCreate fault armed that
    // early leaving the screen without a DirectDraw object.
    Arm(c.fault);
    Arm(c.second);
    ZarnScreen* screen = new ZarnScreen();
    EXPECT_EQ(screen->OpenFullScreen(window, 640, 480, 16, 0), c.expected);
    EXPECT_EQ(screen->FrontBuffer() != nullptr, c.buffers);
    EXPECT_EQ(screen->BackBuffer() != nullptr, c.buffers);
    // The mode-refused case at -4 still reports full screen, so only the -1 failures leave the
    // flag at 0.
    EXPECT_EQ(screen->IsFullScreen(), c.expected == -1 ? 0 : 1);  // -1 records nothing
    // Only -8 and -32 qualify: failures after the mode was set. The retry returns 0, which shows
    // no buffer half-made by the first attempt blocks a second opening.
    if (c.expected < -4) {
      // Both buffers are gone and the screen opens on a second try.
      EXPECT_EQ(screen->OpenFullScreen(window, 640, 480, 16, 0), 0);
    }
    // Runs both for a first opening that succeeded and for one that succeeded on the retry; the
    // back buffer takes the requested size, surface number -1, a link back to this screen and the
    // 16-bit put-pixel function.
    if (c.buffers || c.expected < -4) {
      ZarnSurface* back = screen->BackBuffer();
      EXPECT_EQ(back->GetWidth(), 640);
      EXPECT_EQ(back->GetHeight(), 480);
      EXPECT_EQ(back->GetSurfaceNumber(), -1);
      EXPECT_EQ(back->GetScreen(), screen);
      SurfacePixelFormat format;
      EXPECT_EQ(back->GetPixelFormat(&format)->type, 16);
      EXPECT_TRUE(back->GetPutPixelFn() == &ZarnSurface::PutPixel16);
    }
    DeleteScreen(screen);
  }
}

// 641 x 480 is not a listed mode, so the opening stops at the mode step with -4 and no buffers.
// Once 800 x 600 is open, any second opening, full-screen or windowed, returns -1 and leaves both
// buffers as they were.
TEST(ScreenOpening, RefusesAModeThatIsNotListedAndASecondOpening) {
  HWND window = FreshMachine();
  ZarnScreen screen;
  EXPECT_EQ(screen.OpenFullScreen(window, 641, 480, 16, 0), -4);
  EXPECT_EQ(screen.FrontBuffer(), nullptr);
  ASSERT_EQ(screen.OpenFullScreen(window, 800, 600, 16, 0), 0);
  ZarnSurface* front = screen.FrontBuffer();
  ZarnSurface* back = screen.BackBuffer();
  EXPECT_EQ(screen.OpenFullScreen(window, 640, 480, 16, 0), -1);
  EXPECT_EQ(screen.OpenWindowed(window, 640, 480), -1);
  EXPECT_EQ(screen.FrontBuffer(), front);
  EXPECT_EQ(screen.BackBuffer(), back);
  EXPECT_EQ(back->GetWidth(), 800);
  // The full-screen back buffer is deleted by the test itself, as
  // TheProgramDeletesTheFullScreenBackBufferFirst does, before the stack screen is destroyed.
  delete back;
}

TEST(ScreenOpening, SystemMemoryWhenVideoMemoryIsShort) {
  HWND window = FreshMachine();
  // A budget of zero leaves no video memory, so the front buffer must land in system memory, seen
  // in its DDSCAPS_SYSTEMMEMORY cap.
  zarn::testing::SetVideoMemoryBudget(0);
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  DDSCAPS2 caps{};
  ASSERT_EQ(screen->FrontBuffer()->GetDDS()->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
}

// Failures up to the back buffer (-1 to -8) leave no buffers; the clipper failures -16, -32 and
// -64 still return both buffers. For the last case, -32 | -64 evaluates to -32, since every bit
// set in -64 is already set in -32.
TEST(ScreenOpening, WindowedResults) {
  const OpeningCase cases[] = {
      {"opens", {}, {}, 0, true},
      {"no screen device context", {"gdi.GetDC", 1, 0}, {}, -1, false},
      {"cooperative level refused", {"ddraw.SetCooperativeLevel", 1, 0}, {}, -2, false},
      {"primary refused", {"ddraw.CreateSurface.primary", 1, 0}, {}, -4, false},
      {"back buffer refused in both memories",
       {"ddraw.CreateSurface.video", 1, 0},
       {"ddraw.CreateSurface.system", 1, 0},
       -8,
       false},
      {"back buffer in system memory", {"ddraw.CreateSurface.video", 1, 0}, {}, 0, true},
      {"no clipper", {"ddraw.CreateClipper", 1, 0}, {}, -16, true},
      {"clipper without the window", {"ddraw.SetHWnd", 1, 0}, {}, -32, true},
      {"clipper not attached", {"ddraw.SetClipper", 1, 0}, {}, -64, true},
      {"clipper neither bound nor attached",
       {"ddraw.SetHWnd", 1, 0},
       {"ddraw.SetClipper", 1, 0},
       -32 | -64,
       true},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = FreshMachine();
    // The screen is constructed before any fault is armed, so the faults reach only OpenWindowed's
    // own calls.
    ZarnScreen* screen = new ZarnScreen();
    Arm(c.fault);
    Arm(c.second);
    EXPECT_EQ(screen->OpenWindowed(window, 320, 240), c.expected);
    EXPECT_EQ(screen->FrontBuffer() != nullptr, c.buffers);
    EXPECT_EQ(screen->BackBuffer() != nullptr, c.buffers);
    EXPECT_EQ(screen->IsFullScreen(), 0);
    if (c.buffers) {
      EXPECT_EQ(screen->BackBuffer()->GetWidth(), 320);
      // The windowed front buffer is the primary covering the whole desktop, so it takes the
      // system metrics, while only the back buffer takes the requested 320 width.
      EXPECT_EQ(screen->FrontBuffer()->GetWidth(), GetSystemMetrics(SM_CXSCREEN));
      EXPECT_EQ(screen->FrontBuffer()->GetHeight(), GetSystemMetrics(SM_CYSCREEN));
      EXPECT_EQ(screen->GetBitsPerPixel(), 16);
    }
    delete screen;  // windowed: the screen owns both buffers
  }
}

TEST(ScreenOpening, WithoutDirectDrawNothingOpensAndNothingCrashes) {
  HWND window = FreshMachine();
  // Armed without a count, unlike the one-shot faults above, and before construction, so the
  // screen never gets a DirectDraw object. Both openings, WaitVBlank and a surface's Create then
  // fail, and the surface keeps number -1.
  zarn::testing::ArmFault("ddraw.DirectDrawCreate");
  ZarnScreen screen;
  EXPECT_EQ(screen.DirectDrawObject(), nullptr);
  EXPECT_EQ(screen.OpenFullScreen(window, 640, 480, 16, 0), -1);
  EXPECT_EQ(screen.OpenWindowed(window, 640, 480), -1);
  EXPECT_LT(screen.WaitVBlank(), 0);
  ZarnSurface surface;
  EXPECT_LT(surface.Create(&screen, 4, 4, 1), 0);
  EXPECT_EQ(surface.GetSurfaceNumber(), -1);
}

// ---------------------------------------------------------------------------------------------
// An open (or failed) screen in use
// ---------------------------------------------------------------------------------------------

class Screen : public ::testing::Test {
 protected:
  // Every test starts on a machine from FreshMachine; `dir` holds bitmap files written during the
  // test.
  void SetUp() override { window = FreshMachine(); }
  HWND window = nullptr;
  TempDir dir;
};

TEST_F(Screen, OperationsOnAScreenThatIsNotOpenFail) {
  // Covers a screen that was never opened and one whose opening stopped at the mode step; in both,
  // every drawing and presenting call fails and no frame is presented.
  for (bool failedOpening : {false, true}) {
    SCOPED_TRACE(failedOpening ? "after a failed opening" : "never opened");
    ZarnScreen screen;
    if (failedOpening) {
      zarn::testing::ArmFault("ddraw.SetDisplayMode");
      ASSERT_EQ(screen.OpenFullScreen(window, 640, 480, 16, 0), -4);
    }
    EXPECT_LT(screen.Flip(1, 1, 0), 0);
    EXPECT_LT(screen.Flip(1, 1, 1), 0);
    EXPECT_LT(screen.Restore(), 0);
    EXPECT_LT(screen.Fill(0), 0);
    EXPECT_LT(screen.LoadBackground("picture.bmp"), 0);
    EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
  }
}

TEST_F(Screen, FlipPresentsTheBackBufferAndWaitsOnlyForVsyncOne) {
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  struct Case {
    int vsync;
    bool waits;
  };
  long frames = zarn::testing::PresentedFrames();
  // Vsync 1 is tried twice, before and after the other values, showing a non-waiting flip leaves
  // no state that stops the next vsync-1 flip from waiting.
  for (Case c : {Case{1, true}, Case{2, false}, Case{0, false}, Case{1, true}}) {
    ASSERT_EQ(screen->Fill(0xF800), DD_OK);
    // On the 16666 µs refresh grid that WaitVBlankEndsAtTheNextRefresh checks, the next refresh
    // after 1,005,000 µs is 61 × 16666 = 1,016,626 µs, 11,626 µs away, so a waiting flip takes at
    // least 5000 µs.
    zarn::testing::SetClockMilliseconds(1005);  // between two refreshes
    uint64_t before = zarn::testing::NowMicroseconds();
    EXPECT_EQ(screen->Flip(c.vsync, 1, 0), DD_OK);
    uint64_t waited = zarn::testing::NowMicroseconds() - before;
    if (c.waits)
      EXPECT_GE(waited, 5000u) << "vsync " << c.vsync;
    else
      EXPECT_LT(waited, 1000u) << "vsync " << c.vsync;
    EXPECT_EQ(zarn::testing::PresentedFrames(), ++frames);
  }
  int w = 0, h = 0, bits = 0;
  long pitch = 0;
  std::vector<uint8_t> raw = zarn::testing::LastFrameRaw(&w, &h, &pitch, &bits);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The frame's bytes are 16-bit little-endian pixels, so the first two bytes rebuild the fill
  // colour 0xF800.
  EXPECT_EQ(raw[0] | (raw[1] << 8), 0xF800);
}

TEST_F(Screen, FillClearsOnlyTheBackBuffer) {
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  // The front buffer is filled directly, so a screen Fill that reached it would overwrite 0x1234.
  ASSERT_EQ(screen->FrontBuffer()->Fill(0x1234), DD_OK);
  EXPECT_EQ(screen->Fill(0xABCD), DD_OK);
  EXPECT_EQ(Peek(screen->BackBuffer(), 0, 0), 0xABCDu);
  EXPECT_EQ(Peek(screen->BackBuffer(), 639, 479), 0xABCDu);
  EXPECT_EQ(Peek(screen->FrontBuffer(), 0, 0), 0x1234u);
}

TEST_F(Screen, LoadBackgroundStretchesABitmapOverTheBackBuffer) {
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  // A 2 x 2 bitmap stretched over 640 x 480 puts one source pixel at each corner, converted to 16
  // bits: 0xFF0000 to 0xF800, 0x00FF00 to 0x07E0, 0x0000FF to 0x001F, white to 0xFFFF.
  std::string path = dir.Write("back.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(screen->LoadBackground(nullptr), -1);
  EXPECT_EQ(screen->LoadBackground(path.c_str()), DD_OK);
  EXPECT_EQ(Peek(screen->BackBuffer(), 0, 0), 0xF800u);
  EXPECT_EQ(Peek(screen->BackBuffer(), 639, 0), 0x07E0u);
  EXPECT_EQ(Peek(screen->BackBuffer(), 0, 479), 0x001Fu);
  EXPECT_EQ(Peek(screen->BackBuffer(), 639, 479), 0xFFFFu);
  // Clears the debug output gathered so far, so the comparison below sees only the missing file's
  // message.
  zarn::testing::TakeDebugOutput();
  EXPECT_EQ(screen->LoadBackground(dir.Path("missing.bmp").c_str()), E_FAIL);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "handle is null\n");
}

TEST_F(Screen, LostDisplayIsRestoredByFlipAndReportedWhileItCannotBe) {
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  ASSERT_EQ(screen->Flip(1, 1, 0), DD_OK);
  long frames = zarn::testing::PresentedFrames();

  // Lost while active: Flip restores, that frame is not shown, the next one is.
  zarn::testing::LoseVideoSurfaces();
  // The Flip that finds the surfaces lost restores them and presents nothing; the next Flip
  // presents again.
  EXPECT_EQ(screen->Flip(1, 1, 0), DD_OK);
  EXPECT_EQ(zarn::testing::PresentedFrames(), frames);
  EXPECT_EQ(screen->Flip(1, 1, 0), DD_OK);
  EXPECT_EQ(zarn::testing::PresentedFrames(), ++frames);

  // Inactive: every frame fails cleanly, and locks give up instead of spinning.
  zarn::testing::QueueActivate(false);
  // Delivers the queued deactivation to the window before the next Flip.
  PumpMessages();
  for (int i = 0; i < 3; ++i) EXPECT_LT(screen->Flip(1, 1, 0), 0);
  // A lock on a lost surface of an inactive screen returns DDERR_SURFACELOST and leaves the lock
  // count at 0.
  EXPECT_EQ(screen->BackBuffer()->Lock(), DDERR_SURFACELOST);
  EXPECT_EQ(screen->BackBuffer()->GetLockCount(), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), frames);

  zarn::testing::QueueActivate(true);
  PumpMessages();
  EXPECT_EQ(screen->Flip(1, 1, 0), DD_OK);
  EXPECT_EQ(screen->Flip(1, 1, 0), DD_OK);
  // Two successful flips after reactivation add one frame: the first restores, the second
  // presents.
  EXPECT_EQ(zarn::testing::PresentedFrames(), frames + 1);
}

// Opening a window again makes a new clipper and lets go of the old one.
TEST_F(Screen, ReopeningAWindowReleasesTheOldClipper) {
  ZarnScreen screen;
  ASSERT_EQ(screen.OpenWindowed(window, 320, 240), 0);
  IDirectDrawClipper* first = nullptr;
  ASSERT_EQ(screen.FrontBuffer()->GetDDS()->GetClipper(&first), DD_OK);
  ASSERT_NE(first, nullptr);
  // Two switches, so the second must also let go of the clipper the first one made; each `now` is
  // released before the next switch.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(screen.SwitchDisplayMode(320, 240, 0, 0), 0);
    IDirectDrawClipper* now = nullptr;
    ASSERT_EQ(screen.FrontBuffer()->GetDDS()->GetClipper(&now), DD_OK);
    ASSERT_NE(now, nullptr);
    HWND bound = nullptr;
    EXPECT_EQ(now->GetHWnd(&bound), DD_OK);
    EXPECT_EQ(bound, window);
    now->Release();
  }
  // Only this test's reference is left.
  EXPECT_EQ(first->Release(), 0u);
}

TEST_F(Screen, WindowedFlipShowsTheBackBufferUnscaledOrStretched) {
  ZarnScreen screen;
  ASSERT_EQ(screen.OpenWindowed(window, 320, 240), 0);
  ASSERT_EQ(screen.Fill(0x07E0), DD_OK);
  // The client area (the whole desktop) is larger than the back buffer.
  EXPECT_EQ(screen.Flip(2, 0, 0), DD_OK);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 1);
  EXPECT_EQ(screen.Flip(2, 1, 0), DD_OK);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 2);
  int w = 0, h = 0;
  std::vector<uint32_t> frame = zarn::testing::LastFrame(&w, &h);
  ASSERT_EQ(w, GetSystemMetrics(SM_CXSCREEN));
  ASSERT_EQ(h, GetSystemMetrics(SM_CYSCREEN));
  // 0x07E0 is full green in 16 bits, so both the first and last pixels of the stretched 32-bit
  // frame have all green bits set.
  EXPECT_EQ(frame[0] & 0x00FF00, 0x00FF00u);
  EXPECT_EQ(frame[static_cast<size_t>(w) * h - 1] & 0x00FF00, 0x00FF00u);

  zarn::testing::SetClockMilliseconds(1005);
  uint64_t before = zarn::testing::NowMicroseconds();
  EXPECT_EQ(screen.Flip(1, 1, 0), DD_OK);
  EXPECT_GE(zarn::testing::NowMicroseconds() - before, 5000u);
}

TEST_F(Screen, FrameRateCountsFlipsOverPeriodsLongerThanOneSecond) {
  struct Step {
    uint32_t at;
    int flips;
    int expected;  // frames per second after these flips
  };
  struct Case {
    const char* name;
    uint32_t start;
    std::vector<Step> steps;
  };
  // The expected rates agree with the flips counted before the period closes, times 1000, over the
  // elapsed milliseconds, rounded down: 61 × 1000 / 1001 = 60. Across the wrap, 0x400 + 0xF0 =
  // 1264 ms and 10 × 1000 / 1264 = 7. In the last case the flip at 1001 closes an empty period and
  // counts in the next: 31 × 1000 / 1001 = 30.
  const Case cases[] = {
      {"61 flips over 1001 ms", 0, {{500, 61, 0}, {1001, 1, 60}}},
      {"exactly 1000 ms does not close the period",
       0,
       {{1000, 1, 0}, {1000, 60, 0}, {1001, 1, 60}}},
      {"the timer wraps", 0xFFFFFC00u, {{0xFFFFFE00u, 10, 0}, {0x000000F0u, 1, 7}}},
      {"a new period starts after each", 0, {{1001, 1, 0}, {1500, 30, 0}, {2002, 1, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window2 = FreshMachine();
    // The clock is set before opening, so the first period starts at `start`, which the wrap case
    // needs.
    zarn::testing::SetClockMilliseconds(c.start);
    OpenScreen screen(window2, 16);
    ASSERT_EQ(screen.result, 0);
    EXPECT_EQ(screen->GetFramesPerSecond(), 0);
    for (const Step& s : c.steps) {
      for (int i = 0; i < s.flips; ++i) {
        zarn::testing::SetClockMilliseconds(s.at);
        ASSERT_EQ(screen->Flip(2, 1, 0), DD_OK);
      }
      EXPECT_EQ(screen->GetFramesPerSecond(), s.expected) << "at " << s.at;
    }
  }
}

TEST_F(Screen, FrameRateTextIsDrawnInItsColour) {
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  ASSERT_EQ(screen->Fill(0), DD_OK);
  // The third argument 1 draws the frame-rate text on the presented frame.
  ASSERT_EQ(screen->Flip(2, 1, 1), DD_OK);
  int w = 0, h = 0, bits = 0;
  long pitch = 0;
  std::vector<uint8_t> raw = zarn::testing::LastFrameRaw(&w, &h, &pitch, &bits);
  ASSERT_EQ(bits, 16);
  int painted = 0, outside = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // `pitch` is in bytes per row, and each 16-bit pixel takes two bytes.
      const uint8_t* p = &raw[static_cast<size_t>(y * pitch + x * 2)];
      uint32_t v = p[0] | (p[1] << 8);
      if (!v) continue;
      EXPECT_EQ(v, 0xF7E0u) << x << "," << y;  // GDI colour 0xFFF0
      if (x >= 10 && x < 200 && y >= 20 && y < 60)
        ++painted;
      else
        ++outside;
    }
  }
  EXPECT_GT(painted, 20);
  EXPECT_EQ(outside, 0);
  // The text is drawn through a device context on the back buffer, which must be released again.
  EXPECT_EQ(screen->BackBuffer()->GetDCCount(), 0);
}

TEST_F(Screen, WindowedRestoreReportsAFrontThatStaysLost) {
  ZarnScreen screen;
  ASSERT_EQ(screen.OpenWindowed(window, 320, 240), 0);
  IDirectDrawSurface7* front = screen.FrontBuffer()->GetDDS();
  IDirectDrawSurface7* back = screen.BackBuffer()->GetDDS();
  zarn::testing::LoseSurface(front);
  zarn::testing::LoseSurface(back);
  // With the front's restore failing, Restore still brings the back surface back and reports
  // failure.
  zarn::testing::ArmFault("ddraw.Restore");  // the front's
  EXPECT_LT(screen.Restore(), 0);
  EXPECT_EQ(back->IsLost(), DD_OK);
  EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
  // Flip meets the lost front and restores it.
  EXPECT_EQ(screen.Flip(2, 1, 0), DD_OK);
  EXPECT_EQ(front->IsLost(), DD_OK);
  EXPECT_EQ(screen.Flip(2, 1, 0), DD_OK);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 1);
}

// A windowed screen whose window shows no client area (none was given, or it is gone) has
// nowhere to present: the windowed present and the fade to black fail and draw nothing.
TEST_F(Screen, WindowedPresentsWithoutAWindowFail) {
  struct Case {
    const char* name;
    std::function<void(ZarnScreen*)> open;
  } const cases[] = {
      // The mode switch of a never-opened screen opens a window without a window.
      {"no window", [](ZarnScreen* s) { ASSERT_EQ(s->SwitchDisplayMode(320, 240, 0, 0), 0); }},
      {"window destroyed",
       [](ZarnScreen* s) {
         HWND own = test_support::ShowPopup("DisplayTestGone", 320, 240);
         ASSERT_NE(own, nullptr);
         ASSERT_EQ(s->OpenWindowed(own, 320, 240), 0);
         DestroyWindow(own);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long frames = zarn::testing::PresentedFrames();
    ZarnScreen screen;
    // An ASSERT inside the lambda only returns from the lambda; ASSERT_NO_FATAL_FAILURE stops this
    // test too when the opening failed.
    ASSERT_NO_FATAL_FAILURE(c.open(&screen));
    ASSERT_FALSE(screen.IsFullScreen());
    ASSERT_EQ(screen.Fill(0x07E0), DD_OK);
    for (int stretch : {0, 1}) EXPECT_EQ(screen.Flip(2, stretch, 0), DDERR_NOHWND) << stretch;
    EXPECT_EQ(screen.FadeToBlack(100), DDERR_NOHWND);
    // FadeToBlack fails before it makes its faded picture, so the screen's surface list stays
    // empty.
    EXPECT_EQ(screen.Surfaces()->GetCount(), 0);  // no picture was made to fade
    EXPECT_EQ(zarn::testing::PresentedFrames(), frames);
  }
}

TEST_F(Screen, WaitVBlankEndsAtTheNextRefresh) {
  ZarnScreen screen;
  zarn::testing::SetClockMilliseconds(1005);
  // No opening is needed: from 1,005,000 µs the wait ends on the next multiple of 16666 µs,
  // 1,016,626 µs.
  EXPECT_EQ(screen.WaitVBlank(), DD_OK);
  uint64_t now = zarn::testing::NowMicroseconds();
  EXPECT_EQ(now % (1000000 / 60), 0u);
  EXPECT_GT(now, 1005000u);
}

// ---------------------------------------------------------------------------------------------
// Ownership
// ---------------------------------------------------------------------------------------------

TEST_F(Screen, TheProgramDeletesTheFullScreenBackBufferFirst) {
  // A full-screen back buffer has to be unregistered and deleted by the program; once both buffers
  // are unregistered, only the 8 x 8 picture is left in the list.
  ZarnScreen* screen = new ZarnScreen();
  ASSERT_EQ(screen->OpenFullScreen(window, 640, 480, 16, 0), 0);
  ZarnSurface* picture = new ZarnSurface();
  ASSERT_EQ(picture->Create(screen, 8, 8, 2), DD_OK);
  ZarnSurface* back = screen->BackBuffer();
  EXPECT_EQ(screen->UnregisterSurface(back), back);
  EXPECT_EQ(screen->UnregisterSurface(screen->FrontBuffer()), screen->FrontBuffer());
  EXPECT_EQ(screen->Surfaces()->GetCount(), 1);
  // Deleting a surface takes it out of its screen's list, dropping the count to 0.
  delete picture;
  EXPECT_EQ(screen->Surfaces()->GetCount(), 0);
  delete back;
  delete screen;
}

// The opposite order to the test above: the screen goes first, and the later deletes of `a` and
// `b` must not reach the freed screen.
TEST_F(Screen, SurfacesOutlivingTheirScreenNoLongerTouchIt) {
  ZarnScreen* screen = new ZarnScreen();
  ZarnSurface* a = new ZarnSurface();
  ZarnSurface* b = new ZarnSurface();
  ASSERT_EQ(a->Create(screen, 8, 8, 1), DD_OK);
  ASSERT_EQ(b->Create(screen, 8, 8, 1), DD_OK);
  delete screen;  // forgets both without deleting them
  delete a;
  delete b;
}

}  // namespace
}  // namespace display_test
