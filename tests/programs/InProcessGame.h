// Runs a game's own code inside the test on the headless host: the shell's start-up, the
// frame hooks one frame at a time with chosen keys held, and the window's close. Needs the
// game's sources and the shell linked into the test. The game reads its files by bare name,
// so each run works in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameRun.h"
#include "WorkFolder.h"
#include "platform/testing.h"
#include "shell.h"

namespace in_process {

using game_run::Picture;

// The 24-bit colour that every picture conversion turns back into exactly this 5-6-5 value.
inline uint32_t From565(uint16_t c) {
  uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

using game_run::kDisplayLayouts;

// A fresh machine's settings for a display of the 16-bit layout 565 or 555.
inline zarn::testing::HeadlessConfig InLayout(int layout) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = layout;
  return config;
}

inline Picture Solid(int w, int h, uint32_t rgb) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgb.assign(static_cast<size_t>(w) * h, rgb);
  return p;
}

inline void FillRect(Picture* p, int x1, int y1, int x2, int y2, uint32_t rgb) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) p->rgb[static_cast<size_t>(y) * p->width + x] = rgb;
}

using game_run::Folder;

// The running test's own name, for folders of its own.
inline std::string TestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Pixels that are not black.
inline int LitPixels(const Picture& p) {
  int lit = 0;
  for (uint32_t c : p.rgb) lit += c != 0;
  return lit;
}

// Where the box of pixels that differ from the background lies.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // edges included
  bool Empty() const { return left > right; }
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// Compares the values the display holds, in the frame's layout, inside [x1, x2) x [y1, y2).
inline Box Differences(const Picture& frame, const Picture& background, int x1, int y1, int x2,
                       int y2) {
  Box box;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (frame.Value(x, y) != game_run::ToLayout(background.At(x, y), frame.layout)) {
        if (x < box.left) box.left = x;
        if (x > box.right) box.right = x;
        if (y < box.top) box.top = y;
        if (y > box.bottom) box.bottom = y;
      }
  return box;
}

// Where frame `frame` of a run differs from the background inside [x1, x2) x [y1, y2).
inline Box ShownDifferences(const game_run::Result& run, long frame, const Picture& background,
                            int x1, int y1, int x2, int y2) {
  Picture shown;
  EXPECT_TRUE(run.Frame(frame, &shown)) << "frame " << frame;
  return Differences(shown, background, x1, y1, x2, y2);
}

// The program's own WinMain run to its end in `folder` on a fresh machine, as a user starts
// it; its result. `prepare` runs on the fresh machine first.
inline int RunWinMain(const std::string& folder, const zarn::testing::HeadlessConfig& config,
                      const std::function<void()>& prepare = {}) {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) {
    ADD_FAILURE() << "cannot work in " << folder;
    return -1;
  }
  zarn::testing::UseHeadless(config);
  if (prepare) prepare();
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
  EXPECT_EQ(chdir(here), 0);
  return result;
}

using Stream = std::vector<int16_t>;  // interleaved stereo

// The audio the headless device plays is taken before each frame's input, so a sound started
// in a frame begins with the first audio frame of what follows.
class Game {
 public:
  // Starts the program in `folder` as the shell does; keys held by earlier runs in this
  // process are forgotten first. `prepare` runs on the fresh machine before the start (to arm
  // faults, say).
  void Start(const std::string& folder,
             zarn::testing::HeadlessConfig config = zarn::testing::HeadlessConfig(),
             const std::function<void()>& prepare = {}) {
    char here[4096];
    home_ = getcwd(here, sizeof here) ? here : "/";
    ASSERT_EQ(chdir(folder.c_str()), 0);
    zarn::testing::UseHeadless(config);
    shownLayout_ = config.pixelFormat;
    if (prepare) prepare();
    held_.clear();
    ASSERT_TRUE(InitApplication(GetModuleHandleA(nullptr), SW_SHOWDEFAULT));
    Pump();
    Input.Update();
    Input.Update();
    TakeAudio();
    audio_.clear();
    running_ = true;
  }
  void Start(const Folder& folder,
             zarn::testing::HeadlessConfig config = zarn::testing::HeadlessConfig()) {
    Start(folder.Path(), config);
  }

  // One frame as the loop runs it, with exactly these keys down on the machine; the audio
  // frame at which its input runs.
  size_t Frame(const std::set<std::string>& keys = {}) {
    for (const std::string& k : held_)
      if (!keys.count(k)) zarn::testing::QueueKey(zarn::testing::ScanCodeOfName(k), false);
    for (const std::string& k : keys)
      if (!held_.count(k)) zarn::testing::QueueKey(zarn::testing::ScanCodeOfName(k), true);
    held_ = keys;
    Pump();
    TakeAudio();
    const size_t at = audio_.size() / 2;
    HandleInput();
    UpdateGame();
    DrawGame();
    return at;
  }
  void Frames(int n, const std::set<std::string>& keys = {}) {
    for (int i = 0; i < n; ++i) Frame(keys);
  }
  // Runs to frame `last` (the first frame is 1) with the keys of each frame; the audio frame
  // of every frame's input.
  std::vector<size_t> Run(long last, const std::map<long, std::set<std::string>>& keys) {
    std::vector<size_t> at{0};
    for (long n = 1; n <= last; ++n) {
      auto k = keys.find(n);
      at.push_back(Frame(k == keys.end() ? std::set<std::string>{} : k->second));
    }
    TakeAudio();
    return at;
  }
  const Stream& Audio() const { return audio_; }

  // Closes the window the normal way; the game shuts down on its destruction.
  void Stop() {
    if (!running_) return;
    running_ = false;
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    Pump();
    if (chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home_;
  }
  ~Game() { Stop(); }

  // Presses Escape and lets the shell handle it, as between two frames; whether that closed
  // the window (the game shuts down on the way).
  bool CloseWithEscape() {
    if (!running_) return false;
    zarn::testing::QueueKey(zarn::testing::ScanCodeOfName("Escape"), true);
    Pump();
    if (IsWindow(MainWindow)) return false;
    running_ = false;
    if (chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home_;
    return true;
  }

  // The last frame shown, in the display layout the game runs in.
  static Picture Shown() {
    Picture p;
    p.rgb = zarn::testing::LastFrame(&p.width, &p.height);
    p.layout = shownLayout_;
    return p;
  }

 private:
  void TakeAudio() {
    Stream more = zarn::testing::TakeAudio();
    audio_.insert(audio_.end(), more.begin(), more.end());
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) return;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  static inline int shownLayout_ = 565;
  std::set<std::string> held_;
  std::string home_;
  Stream audio_;
  bool running_ = false;
};

}  // namespace in_process
