// Runs a game's own code inside the test on the headless host, as the shell's loop runs it:
// the start-up, one frame at a time with chosen keys down, and the window's close. The audio
// the headless device plays is taken before each frame's input, so a sound started in a frame
// begins with the first audio frame of what follows. Needs the game's sources and the shell
// linked into the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "shell.h"

namespace game_session {

using Stream = std::vector<int16_t>;  // interleaved stereo

class Session {
 public:
  // `prepare` runs on the fresh machine before the start (to arm faults, say).
  explicit Session(const std::string& folder, const std::function<void()>& prepare = {}) {
    char here[4096];
    home_ = getcwd(here, sizeof here) ? here : "/";
    EXPECT_EQ(chdir(folder.c_str()), 0);
    zarn::testing::UseHeadless();
    if (prepare) prepare();
    EXPECT_TRUE(InitApplication(GetModuleHandleA(nullptr), SW_SHOWDEFAULT));
    Pump();
    Input.Update();  // forgets the keys of an earlier session
    Input.Update();
    Take();
    audio_.clear();
  }
  ~Session() {
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    Pump();
    if (chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home_;
  }

  // One frame with exactly these keys down; the audio frame at which its input runs.
  size_t Frame(const std::set<std::string>& keys = {}) {
    for (const std::string& k : held_)
      if (!keys.count(k)) zarn::testing::QueueKey(zarn::testing::ScanCodeOfName(k), false);
    for (const std::string& k : keys)
      if (!held_.count(k)) zarn::testing::QueueKey(zarn::testing::ScanCodeOfName(k), true);
    held_ = keys;
    Pump();
    Take();
    const size_t at = audio_.size() / 2;
    HandleInput();
    UpdateGame();
    DrawGame();
    return at;
  }
  // Runs to frame `last` (the first frame is 1) with the keys of each frame; the audio frame
  // of every frame's input.
  std::vector<size_t> Run(long last, const std::map<long, std::set<std::string>>& keys) {
    std::vector<size_t> at{0};
    for (long n = 1; n <= last; ++n) {
      auto k = keys.find(n);
      at.push_back(Frame(k == keys.end() ? std::set<std::string>{} : k->second));
    }
    Take();
    return at;
  }
  const Stream& Audio() const { return audio_; }

 private:
  void Take() {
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

  std::string home_;
  std::set<std::string> held_;
  Stream audio_;
};

}  // namespace game_session
