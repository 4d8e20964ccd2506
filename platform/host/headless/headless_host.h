// The headless host: no display, a virtual clock, scripted input, frame and audio capture.
// A headless run is the same every time.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/common/frame.h"
#include "host/common/frame_clock.h"
#include "host/common/input_script.h"
#include "host/host.h"

namespace zarn::host {

struct HeadlessOptions {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int refreshRate = 60;
  bool activateOnShow = true;
  // Keep the audio played in memory until TakeAudio (tests); a run of a program keeps none.
  bool keepAudio = true;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost(const Settings& settings, const HeadlessOptions& options);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void DesktopSize(int* width, int* height) override;
  int RefreshRate() override { return refreshRate_; }
  void SetScreen(int width, int height, int refreshRate) override;
  bool OpenWindow(const char* title, int width, int height) override;
  void ShowWindow(bool shown) override;
  void ResizeWindow(int, int) override {}
  void CloseWindow() override;
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void Present(const Frame& frame, bool wait) override;
  void BeforeChange(const void* memory) override;
  void WaitVerticalBlank() override;
  long PresentedFrames() override { return clock_.Presents(); }
  void Idle() override;
  long Frames() override { return clock_.Frames(); }

  bool PollEvent(Event* event) override;
  void WaitEvent() override;
  void Keyboard(uint8_t keys[256]) override;
  unsigned LockKeys() override;
  void Mouse(MouseState* state) override;
  void Joystick(JoystickState* state) override;
  void Cursor(int* x, int* y) override;

  uint32_t Milliseconds() override;
  void SleepMs(uint32_t ms) override;

  bool OpenAudio(int rate, int channels, AudioCallback callback, void* user) override;
  void CloseAudio() override;
  void LockAudio() override { ++audioLocks_; }
  void UnlockAudio() override;

  // Why the input script could not be read; empty when it was read (or none was named).
  const std::string& ScriptError() const { return scriptError_; }

  // Test controls.
  void Queue(const Event& event);  // delivered now, input state updated at once
  uint64_t Now() const { return micros_; }
  void SetClockMs(uint32_t ms);
  uint64_t Slept() const { return slept_; }
  long SleepCalls() const { return sleepCalls_; }
  long WaitCalls() const { return waitCalls_; }
  bool CursorVisible() const { return cursorVisible_; }
  // The last frame presented, its bytes row after row without padding.
  const std::vector<uint8_t>& LastFrameBytes() {
    Keep();
    return lastFrame_;
  }
  const Frame& LastFrame() {
    Keep();
    return lastFrameView_;
  }
  std::vector<int16_t> TakeAudio();
  int AudioRate() const { return audioRate_; }
  int AudioChannels() const { return audioChannels_; }

 private:
  void LoadScript(const std::string& path);
  void FrameEnded();     // closes at the frame limit, releases the script's due events
  void ReleaseScript();  // moves due script events into the queue
  void MoveCursor(int dx, int dy, int* x, int* y) const;
  void Advance(uint64_t micros);
  void PullAudio();
  void CaptureAudio(const int16_t* samples, size_t count);
  void Apply(const Event& event);
  void Keep();  // takes its own copy of a frame it shows from the program's memory

  Settings settings_;
  HeadlessOptions options_;
  FrameCapture capture_;
  bool windowOpen_ = false;
  bool shown_ = false;
  bool cursorVisible_ = true;
  FrameClock clock_;
  int screenW_ = 0, screenH_ = 0;  // 0: the desktop
  int refreshRate_ = 60;
  std::string scriptError_;
  // The last frame: shown from the program's memory (`borrowed_`, no copy made) until that
  // memory is about to change, then from lastFrame_.
  Frame shownView_;
  bool borrowed_ = false;
  std::vector<uint8_t> lastFrame_;
  Frame lastFrameView_;
  std::vector<uint32_t> lastPalette_;

  std::deque<Event> queue_;
  std::deque<ScriptEvent> script_;

  uint8_t keys_[256] = {};
  unsigned locks_ = kNumLock;  // as most machines start
  MouseState mouse_;
  JoystickState joystick_;

  uint64_t micros_ = 0;
  uint64_t slept_ = 0;
  long sleepCalls_ = 0;
  long waitCalls_ = 0;

  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  int audioRate_ = 0;
  int audioChannels_ = 0;
  int audioLocks_ = 0;
  uint64_t audioFramesPulled_ = 0;
  uint64_t audioStartMicros_ = 0;
  std::vector<int16_t> audio_;
  FILE* audioFile_ = nullptr;  // ZARN_CAPTURE: DIR/audio.raw
  bool audioFileFailed_ = false;
};

}  // namespace zarn::host
