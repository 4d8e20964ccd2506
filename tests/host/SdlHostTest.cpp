// The SDL host on SDL's own drivers that show nothing: its pace is the emulated display's,
// whatever the desktop runs at, and with no display it says so instead of running unseen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "host/common/settings.h"
#include "host/sdl/sdl_host.h"

namespace {

using zarn::host::Frame;
using zarn::host::Host;
using zarn::host::SdlOptions;
using zarn::host::SdlView;
using zarn::host::Settings;

using test_support::FakeClock;
using test_support::kMs;

// Sets an environment variable for one test, or clears it, and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) {
      had_ = true;
      was_ = was;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, was_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string was_;
};

TEST(SdlHost, PacesToTheEmulatedDisplayWhateverTheDesktopRuns) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  FakeClock clock;
  SdlOptions options;
  options.clock = &clock;
  options.desktopRefresh = 144;
  std::unique_ptr<Host> host(zarn::host::MakeSdlHost(Settings{}, options));
  ASSERT_TRUE(host->OpenWindow("pace", 640, 480));
  std::vector<uint16_t> pixels(64 * 48, 0x1234);
  Frame frame;
  frame.pixels = pixels.data();
  frame.width = 64;
  frame.height = 48;
  frame.pitch = 128;

  SdlView view;
  ASSERT_TRUE(zarn::host::DescribeSdlView(host.get(), &view));
  EXPECT_EQ(view.desktopRefresh, 144);
  EXPECT_EQ(host->RefreshRate(), 60);

  struct Rate {
    int asked, paced;
  } rates[] = {{0, 60}, {75, 75}, {0, 60}};
  for (const Rate& r : rates) {
    SCOPED_TRACE(r.asked);
    host->SetScreen(640, 480, r.asked);
    EXPECT_EQ(host->RefreshRate(), r.paced);
    host->Present(frame, true);
    const uint64_t start = clock.now;
    for (int i = 0; i < r.paced; ++i) host->Present(frame, true);
    EXPECT_EQ(clock.now - start, 1000 * kMs);  // one second
    // A present that was not asked to wait does not.
    const long sleeps = clock.sleeps;
    for (int i = 0; i < 10; ++i) host->Present(frame, false);
    EXPECT_EQ(clock.now - start, 1000 * kMs);
    EXPECT_EQ(clock.sleeps, sleeps);
  }
  // Waiting for the vertical blank alone keeps the same pace.
  const uint64_t start = clock.now;
  for (int i = 0; i < 60; ++i) host->WaitVerticalBlank();
  EXPECT_NEAR(static_cast<double>(clock.now - start), 1000.0 * kMs, 1000.0 * kMs / 60);
  // The run's frames count the paced waits, which outnumber the presents here.
  const long paced = (1 + 60) + (1 + 75) + (1 + 60) + 60;
  EXPECT_EQ(host->Frames(), paced);
}

TEST(SdlHost, FramesTakeTheScalingTheSettingsAskFor) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");  // a 1024 x 768 desktop
  struct Case {
    const char* scaling;  // as ZARN_SCALE gives it; null: not set
    int frameW, frameH;
    int x, y, w, h, multiple;
  } cases[] = {
      {"whole", 640, 480, 192, 144, 640, 480, 1},
      {"whole", 320, 240, 32, 24, 960, 720, 3},
      {"fill", 640, 480, 0, 0, 1024, 768, 2},
      // Unless asked otherwise, a full-screen frame fills the screen with its shape kept.
      {nullptr, 640, 480, 0, 0, 1024, 768, 2},
      {nullptr, 800, 600, 0, 0, 1024, 768, 2},
      {nullptr, 320, 200, 0, 64, 1024, 640, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.scaling ? c.scaling : "default") << " " << c.frameW);
    std::vector<std::string> problems;
    const Settings settings = zarn::host::ParseSettings(
        [&c](const char* name) { return std::string(name) == "ZARN_SCALE" ? c.scaling : nullptr; },
        &problems);
    ASSERT_TRUE(problems.empty());
    std::unique_ptr<Host> host(zarn::host::MakeSdlHost(settings, SdlOptions{}));
    ASSERT_TRUE(host->OpenWindow("scaled", c.frameW, c.frameH));
    std::vector<uint16_t> pixels(static_cast<size_t>(c.frameW) * c.frameH);
    Frame frame;
    frame.pixels = pixels.data();
    frame.width = c.frameW;
    frame.height = c.frameH;
    frame.pitch = c.frameW * 2;
    host->Present(frame, false);
    SdlView view;
    ASSERT_TRUE(zarn::host::DescribeSdlView(host.get(), &view));
    EXPECT_EQ(view.place.x, c.x);
    EXPECT_EQ(view.place.y, c.y);
    EXPECT_EQ(view.place.w, c.w);
    EXPECT_EQ(view.place.h, c.h);
    EXPECT_EQ(view.place.multiple, c.multiple);
  }
}

// ZARN_WINDOWED=1: the window's client area is the largest whole multiple of the display's
// mode that fits the desktop with room for the window's frame, so that every game pixel is
// a square of screen pixels with no black round it; a mode the desktop cannot hold at all
// gets the largest window of its shape.
TEST(SdlHost, APlainWindowIsTheLargestWholeMultipleOfTheModeThatFits) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");  // a 1024 x 768 desktop
  struct Case {
    int modeW, modeH;  // 0: no mode set yet
    int windowW, windowH;
  } cases[] = {
      {0, 0, 640, 480},      // until a mode is set, the programs' usual one
      {640, 480, 640, 480},  // twice would be 960 high
      {320, 240, 960, 720},  {400, 300, 800, 600}, {800, 600, 800, 600},
      {1024, 768, 960, 720},  // larger than the room: shrunk to it, shape kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modeW << "x" << c.modeH);
    Settings settings;
    settings.windowed = true;
    std::unique_ptr<Host> host(zarn::host::MakeSdlHost(settings, SdlOptions{}));
    ASSERT_TRUE(host->OpenWindow("window", 1024, 768));
    host->ShowWindow(true);
    if (c.modeW > 0) host->SetScreen(c.modeW, c.modeH, 0);
    SdlView view;
    ASSERT_TRUE(zarn::host::DescribeSdlView(host.get(), &view));
    EXPECT_EQ(view.windowW, c.windowW);
    EXPECT_EQ(view.windowH, c.windowH);
  }
}

TEST(SdlHost, ADriverThatShowsNothingIsNoDisplayUnlessAskedFor) {
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  ScopedEnv x11("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  testing::internal::CaptureStderr();
  std::unique_ptr<Host> host(zarn::host::MakeSdlHost(Settings{}, SdlOptions{}));
  const bool opened = host->OpenWindow("none", 640, 480);
  const std::string said = testing::internal::GetCapturedStderr();
  if (opened) GTEST_SKIP() << "this machine has a display SDL can reach without X or Wayland";
  EXPECT_NE(said.find("cannot open a display"), std::string::npos) << said;
  EXPECT_NE(said.find("shows nothing"), std::string::npos) << said;
  EXPECT_NE(said.find("ZARN_HOST=headless"), std::string::npos) << said;
  // A program waiting for input is closed instead of waiting for ever.
  host->WaitEvent();
  zarn::host::Event e;
  ASSERT_TRUE(host->PollEvent(&e));
  EXPECT_EQ(e.kind, zarn::host::EventKind::Close);
}

TEST(SdlHost, ADriverThatShowsNothingServesWhenNamed) {
  // (Not "offscreen" here: its windows load and unload the system's GL libraries, whose
  // memory the leak check then cannot tell from ours.)
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  ScopedEnv x11("DISPLAY", nullptr);
  std::unique_ptr<Host> host(zarn::host::MakeSdlHost(Settings{}, SdlOptions{}));
  EXPECT_TRUE(host->OpenWindow("named", 320, 240));
}

// On a real display the renderer does not wait for the desktop's vertical blank either, so a
// present that was not asked to wait returns at once. (SDL's dummy driver reports waiting
// whatever it is asked; the real-window checks run this under Xvfb.)
TEST(SdlHostOnADisplay, PresentsWithoutTheDesktopsVerticalSync) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  std::unique_ptr<Host> host(zarn::host::MakeSdlHost(Settings{}, SdlOptions{}));
  ASSERT_TRUE(host->OpenWindow("vsync", 640, 480));
  SdlView view;
  ASSERT_TRUE(zarn::host::DescribeSdlView(host.get(), &view));
  EXPECT_FALSE(view.presentVsync);
}

}  // namespace
