// The headless machine: virtual time, scripted input, settings that end a run, capture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FolderNames.h"
#include "host/common/frame.h"
#include "host/headless/headless_host.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using zarn::testing::HeadlessConfig;

// Writes an input script beside the test's other files and returns a configuration that plays it.
HeadlessConfig WithScript(const char* name, const std::string& text) {
  // The temporary ofstream is closed when the full expression ends, so the file is complete before
  // anything reads it.
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  HeadlessConfig config;
  config.inputScript = path;
  return config;
}

// Virtual time moves by exactly what is slept: 25 ms gives 25000 microseconds.
TEST(HeadlessClock, SleepVerticalBlankAndReads) {
  zarn::testing::UseHeadless();
  uint64_t t0 = zarn::testing::NowMicroseconds();
  Sleep(25);
  EXPECT_EQ(zarn::testing::NowMicroseconds() - t0, 25000u);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 25u);
  // A busy wait on the clock ends.
  DWORD start = timeGetTime();
  int reads = 0;
  while (timeGetTime() - start < 5) ++reads;
  // The busy loop can end only if reading timeGetTime moves virtual time forward.
  EXPECT_GT(reads, 0);
  // The clock is set 16 ms below the 32-bit wrap, and the next read must not already be back near
  // zero.
  zarn::testing::SetClockMilliseconds(0xFFFFFFF0u);
  EXPECT_GE(timeGetTime(), 0xFFFFFFF0u);
}

TEST(HeadlessScript, KeysArriveAtTheirFrameAndUnknownLinesAreSkipped) {
  // Each line is a frame number, a verb and a key. A "press" goes down at its frame and up at the
  // next. The comment line, the line that does not parse and the unknown key name are all skipped.
  zarn::testing::UseHeadless(WithScript("headless_script.txt",
                                        "# comment\n0 down Left\n2 up Left\n2 press Space\n"
                                        "nonsense\n1 down NoSuchKey\n"));
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Script";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "Script", "Script", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // Drains every pending message but keeps only key downs and ups, in the order they came.
  auto keysSeen = [] {
    std::vector<std::pair<UINT, WPARAM>> keys;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
        keys.emplace_back(msg.message, msg.wParam);
    return keys;
  };
  using Keys = std::vector<std::pair<UINT, WPARAM>>;
  // Lines for frame 0 are delivered before any vertical blank.
  EXPECT_EQ(keysSeen(), (Keys{{WM_KEYDOWN, VK_LEFT}}));
  // The rest arrives at its frames, in the script's order.
  zarn::host::Get().WaitVerticalBlank();
  EXPECT_EQ(keysSeen(), Keys{});
  zarn::host::Get().WaitVerticalBlank();
  // Frame 2 brings the script's two lines in the order they were written.
  EXPECT_EQ(keysSeen(), (Keys{{WM_KEYUP, VK_LEFT}, {WM_KEYDOWN, VK_SPACE}}));
  zarn::host::Get().WaitVerticalBlank();
  EXPECT_EQ(keysSeen(), (Keys{{WM_KEYUP, VK_SPACE}}));
  // Waiting for vertical blanks advances frames without presenting any.
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
}

// A lock key turns over as it goes down (not while it is held); a script can also set one
// as the machine would have started.
TEST(HeadlessScript, LockKeysTurnOverAtEachPressOrAsTheScriptSays) {
  zarn::testing::UseHeadless(WithScript("headless_locks.txt",
                                        "1 press CapsLock\n2 down NumLock\n3 down NumLock\n"
                                        "4 up NumLock\n5 capslock off\n5 numlock on\n"
                                        "6 capslock off\n"));
  zarn::host::Host& host = zarn::host::Get();
  using zarn::host::kCapsLock;
  using zarn::host::kNumLock;
  // NumLock is on at start. CapsLock pressed at frame 1 adds caps. NumLock going down at 2 clears
  // num, and the second down at 3, with the key still held, changes nothing. At 5 the script sets
  // caps off and num on, and at 6 turning caps off again leaves things as they are.
  const unsigned expected[] = {
      kNumLock, kNumLock | kCapsLock, kCapsLock, kCapsLock, kCapsLock, kNumLock, kNumLock};
  for (unsigned locks : expected) {
    EXPECT_EQ(host.LockKeys(), locks) << "frame " << host.Frames();
    host.WaitVerticalBlank();
  }
}

TEST(HeadlessScript, ScanCodesOfNames) {
  // Names match without regard to case, and an unknown name gives -1.
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Escape"), 0x01);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("escape"), 0x01);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("a"), 0x1E);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("1"), 0x02);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Up"), 0xC8);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("F12"), 0x58);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Nope"), -1);
}

using zarn::host::Event;
using zarn::host::EventKind;
using zarn::host::HeadlessBackend;
using zarn::host::HeadlessOptions;
using zarn::host::Host;
using zarn::host::Settings;

// A host of the test's own over a headless backend, beside the process's.
class HeadlessHost {
 public:
  // This host is made apart from the one Get() returns, so these tests can set their own settings
  // and options without disturbing the process's host.
  HeadlessHost(const Settings& settings, const HeadlessOptions& options)
      : host_(zarn::host::MakeHeadlessHost(settings, options)) {}
  Host* operator->() { return host_.get(); }
  Host& operator*() { return *host_; }
  // The reference dynamic_cast throws std::bad_cast if the host's machine is not a
  // HeadlessBackend.
  HeadlessBackend& Machine() { return dynamic_cast<HeadlessBackend&>(host_->Machine()); }

 private:
  std::unique_ptr<Host> host_;
};

// The events the host has for the program now.
std::vector<Event> Pending(Host& host) {
  // Polls until the host has nothing more, returning the events in their order.
  std::vector<Event> events;
  Event e;
  while (host.PollEvent(&e)) events.push_back(e);
  return events;
}

bool Has(const std::vector<Event>& events, EventKind kind) {
  for (const Event& e : events)
    if (e.kind == kind) return true;
  return false;
}

// One pass of a program's loop: the host sees it look for messages, then the frame.
struct Loop {
  const char* name;
  // Stands for the work a program does after it has looked for messages: presenting, pacing,
  // sleeping or nothing at all.
  std::function<void(Host&)> frame;
};

void PresentPixel(Host& host, bool wait) {
  // Static, so the pointer handed to Present stays valid after this function returns.
  static uint16_t pixel = 0;
  zarn::host::Frame f;
  f.pixels = &pixel;
  f.width = f.height = 1;
  // The pitch is in bytes: one 16-bit pixel per row.
  f.pitch = 2;
  host.Present(f, wait);
}

// These loops cover every way a program may or may not give the host a frame boundary.
const Loop kLoops[] = {
    {"presents at the vertical blank", [](Host& h) { PresentPixel(h, true); }},
    {"presents without waiting", [](Host& h) { PresentPixel(h, false); }},
    // Surfaces lost: the flip paces but shows nothing.
    {"waits for the vertical blank only", [](Host& h) { h.WaitVerticalBlank(); }},
    // The display failed to open: nothing paces the loop but a short sleep, or nothing.
    {"sleeps only", [](Host& h) { h.SleepMs(2); }},
    {"does nothing", [](Host&) {}},
};

// The "does nothing" loop calls only Idle and PollEvent, so the host must count its frames from
// those calls alone.
TEST(HeadlessFrames, TheFrameLimitEndsEveryKindOfLoop) {
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.name);
    Settings settings;
    settings.frames = 5;
    HeadlessHost host(settings, HeadlessOptions{});
    for (int frame = 1; frame <= 5; ++frame) {
      host->Idle();
      // Close must not come early, before any of the five frames.
      EXPECT_FALSE(Has(Pending(*host), EventKind::Close)) << "before frame " << frame;
      loop.frame(*host);
    }
    host->Idle();
    EXPECT_EQ(host->Frames(), 5);
    EXPECT_TRUE(Has(Pending(*host), EventKind::Close));
    // Asked once only.
    host->Idle();
    loop.frame(*host);
    host->Idle();
    EXPECT_FALSE(Has(Pending(*host), EventKind::Close));
  }
}

TEST(HeadlessFrames, ScriptedEventsArriveAtTheirFrameInEveryKindOfLoop) {
  const std::string path = ::testing::TempDir() + "headless_frames.txt";
  // The events are deactivation at frame 3 and activation at frame 7.
  std::ofstream(path) << "3 deactivate\n7 activate\n";
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.name);
    Settings settings;
    settings.inputScript = path;
    HeadlessHost host(settings, HeadlessOptions{});
    ASSERT_TRUE(host->ScriptError().empty());
    std::vector<int> arrivals;  // frame of the run when each activation change came
    for (int frame = 0; frame < 10; ++frame) {
      host->Idle();
      for (const Event& e : Pending(*host))
        if (e.kind == EventKind::Activate) arrivals.push_back(frame * 10 + e.value);
      loop.frame(*host);
    }
    EXPECT_EQ(arrivals, (std::vector<int>{30, 71}));
  }
}

TEST(HeadlessFrames, AWaitForInputIsNoFrame) {
  Settings settings;
  settings.frames = 2;
  HeadlessHost host(settings, HeadlessOptions{});
  host->Queue(Event{});  // something to wake for, so the wait does not end the run
  for (int i = 0; i < 5; ++i) {
    host->Idle();
    // A pass that blocks in WaitEvent counts as no frame, so the frame limit of 2 is never
    // reached.
    host->WaitEvent();
    Pending(*host);
  }
  EXPECT_EQ(host->Frames(), 0);
}

// tarnok's loop looks for messages, runs a frame and sleeps, and never waits for a message:
// the script's activation must reach it while its flips pace without showing anything.
TEST(HeadlessFrames, ActivationReachesALoopThatNeverWaits) {
  HeadlessConfig config = WithScript("headless_never_waits.txt", "2 deactivate\n20 activate\n");
  // The frame limit closes the window after 40 frames, and the pass bound of 1000 keeps a failure
  // from hanging the test.
  config.frames = 40;
  zarn::testing::UseHeadless(config);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "NeverWaits";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "NeverWaits", "NeverWaits", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  std::vector<std::pair<int, WPARAM>> activations;
  int frames = 0;
  MSG msg;
  // The loop drains messages first and counts a frame only on a pass that finds the queue empty,
  // like a loop that never waits for messages.
  for (int pass = 0; pass < 1000 && IsWindow(hwnd); ++pass) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_ACTIVATEAPP) activations.emplace_back(frames, msg.wParam);
      DispatchMessageA(&msg);
      continue;
    }
    ++frames;
    zarn::host::Get().WaitVerticalBlank();  // what a flip of lost surfaces still does
    Sleep(2);
  }
  EXPECT_FALSE(IsWindow(hwnd));  // closed by the frame limit
  EXPECT_EQ(frames, 40);
  using Changes = std::vector<std::pair<int, WPARAM>>;
  // The first activation at frame 0 comes from showing the window; the other two are the script's
  // lines at frames 2 and 20.
  EXPECT_EQ(activations, (Changes{{0, 1}, {2, 0}, {20, 1}}));
}

TEST(HeadlessMouse, MotionOfAnySizeStaysOnTheScreen) {
  HeadlessOptions options;
  options.desktopWidth = 640;
  options.desktopHeight = 480;
  HeadlessHost host(Settings{}, options);
  struct Move {
    int dx, dy;
    int x, y;
  } moves[] = {
      {INT_MAX, INT_MIN, 639, 0},
      {INT_MAX, INT_MIN, 639, 0},
      {-10, 10, 629, 10},
      {INT_MIN, INT_MAX, 0, 479},
  };
  for (const Move& m : moves) {
    Event e;
    e.kind = EventKind::MouseMove;
    e.dx = m.dx;
    e.dy = m.dy;
    host->Queue(e);
    int x = -1, y = -1;
    host->Cursor(&x, &y);
    EXPECT_EQ(x, m.x);
    EXPECT_EQ(y, m.y);
    zarn::host::MouseState state;
    host->Mouse(&state);  // takes the motion
    EXPECT_EQ(state.accumX, m.dx);
    EXPECT_EQ(state.accumY, m.dy);
  }
  // Motion not yet taken adds up without overflow.
  Event wheel;
  wheel.kind = EventKind::MouseWheel;
  wheel.value = INT_MAX;
  // Three wheel steps of INT_MAX are held together, so their sum must fit in a wider type than
  // int.
  for (int i = 0; i < 3; ++i) host->Queue(wheel);
  zarn::host::MouseState state;
  host->Mouse(&state);
  EXPECT_EQ(state.accumWheel, 3L * INT_MAX);
}

TEST(HeadlessScreen, TheEmulatedDisplaySetsThePaceAndHoldsTheCursor) {
  HeadlessHost host(Settings{}, HeadlessOptions{});  // 1024 x 768 at 60 Hz
  int x = 0, y = 0;
  host->Cursor(&x, &y);
  // On the default 1024 x 768 desktop the cursor starts at the centre.
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
  // A refresh rate of 0 keeps 60 Hz, and the cursor is clamped into the new 320 x 200 screen.
  host->SetScreen(320, 200, 0);
  host->Cursor(&x, &y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 199);
  EXPECT_EQ(host->RefreshRate(), 60);
  host->SetScreen(640, 480, 75);
  EXPECT_EQ(host->RefreshRate(), 75);
  uint64_t before = host.Machine().Now();
  for (int i = 0; i < 75; ++i) host->WaitVerticalBlank();
  // 75 vertical blanks at 75 Hz are one second in microseconds, within one frame period of about
  // 13333.
  EXPECT_NEAR(static_cast<double>(host.Machine().Now() - before), 1e6, 1e6 / 75);
  host->SetScreen(0, 0, 0);
  EXPECT_EQ(host->RefreshRate(), 60);
  Event e;
  e.kind = EventKind::MouseMove;
  e.dx = 700;
  host->Queue(e);
  host->Cursor(&x, &y);
  // SetScreen(0, 0, 0) returns to the desktop, and the cursor kept at 319 moves by 700 to 1019,
  // inside the 1024-wide desktop.
  EXPECT_EQ(x, 1019);  // the desktop again
}

TEST(HeadlessFrameCopy, HoldsExactlyWhatWasShownOfEachFrame) {
  HeadlessHost host(Settings{}, HeadlessOptions{});
  std::vector<uint16_t> big(8 * 6), small(3 * 2);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint16_t>(0x1000 + i);
  for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint16_t>(0x2000 + i);
  struct Shown {
    std::vector<uint16_t>* pixels;
    int w, h, rx, ry, rw, rh;
  } shown[] = {{&big, 8, 6, 0, 0, 0, 0}, {&small, 3, 2, 0, 0, 0, 0}, {&big, 8, 6, 2, 1, 5, 4}};
  for (const Shown& s : shown) {
    zarn::host::Frame f;
    f.pixels = s.pixels->data();
    f.width = s.w;
    f.height = s.h;
    f.pitch = s.w * 2;
    f.regionX = s.rx;
    f.regionY = s.ry;
    f.regionW = s.rw;
    f.regionH = s.rh;
    host->Present(f, false);
    // The expected copy is tightly packed, without the frame's pitch. For the region case its
    // first row holds big[10] through big[14].
    const int w = s.rw ? s.rw : s.w, h = s.rh ? s.rh : s.h;
    std::vector<uint16_t> expected;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) expected.push_back((*s.pixels)[(s.ry + y) * s.w + s.rx + x]);
    const std::vector<uint8_t>& bytes = host.Machine().LastFrameBytes();
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    std::vector<uint16_t> copy(expected.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    EXPECT_EQ(copy, expected);
  }
}

TEST(FrameCapture, LeavesOnlyWholeFramesUnderTheirNames) {
  const std::string dir = ::testing::TempDir() + "capture_whole";
  // Any folder left by an earlier run is removed so that only this run's files are listed.
  std::system(("rm -rf '" + dir + "'").c_str());
  zarn::host::FrameCapture capture(dir, 2);
  std::vector<uint16_t> pixels(4 * 3, 0xF800);
  zarn::host::Frame f;
  f.pixels = pixels.data();
  f.width = 4;
  f.height = 3;
  f.pitch = 8;
  // With every second frame captured, frames 1 to 4 leave 2 and 4, numbered with six digits.
  for (long n = 1; n <= 4; ++n) capture.OnPresent(f, n);
  EXPECT_EQ(test_support::FolderNames(dir),
            (std::vector<std::string>{"frame-000002.bmp", "frame-000004.bmp"}));
}

// The folder is made at the first frame with every folder above it that is missing; one that
// cannot be made is named once, with the reason.
TEST(FrameCapture, MakesItsFolderWithTheFoldersAboveIt) {
  const std::string top = ::testing::TempDir() + "capture_deep";
  std::system(("rm -rf '" + top + "'").c_str());
  std::vector<uint16_t> pixels(4 * 3, 0x07E0);
  zarn::host::Frame f;
  f.pixels = pixels.data();
  f.width = 4;
  f.height = 3;
  f.pitch = 8;
  zarn::host::FrameCapture capture(top + "/run/frames", 1);
  capture.OnPresent(f, 1);
  struct stat st;
  EXPECT_EQ(stat((top + "/run/frames/frame-000001.bmp").c_str(), &st), 0);

  // A plain file where a folder must be made blocks the capture.
  std::ofstream(top + "/file") << "not a folder";
  zarn::host::FrameCapture blocked(top + "/file/frames", 1);
  testing::internal::CaptureStderr();
  for (long n = 1; n <= 3; ++n) blocked.OnPresent(f, n);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(top + "/file/frames: Not a directory"), std::string::npos) << said;
  // Three frames fail, but the reason is printed on one line only.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(HeadlessScript, AScriptThatCannotBeReadIsReportedByItsSetting) {
  const std::string folder = ::testing::TempDir();
  Settings settings;
  // A folder given as the script cannot be read as one. The error must name the setting, the path
  // and the reason.
  settings.inputScript = folder;
  HeadlessHost host(settings, HeadlessOptions{});
  EXPECT_NE(host->ScriptError().find("ZARN_INPUT"), std::string::npos) << host->ScriptError();
  EXPECT_NE(host->ScriptError().find(folder), std::string::npos) << host->ScriptError();
  EXPECT_NE(host->ScriptError().find("folder"), std::string::npos) << host->ScriptError();
}

}  // namespace
