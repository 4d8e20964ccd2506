// The headless backend: no display, a virtual clock, scripted input, frames kept in memory,
// audio played into memory. A headless run is the same every time.
#pragma once

#include <cstdint>
#include <vector>

#include "host/backend.h"

namespace zarn::host {

struct HeadlessOptions {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int refreshRate = 60;
  bool activateOnShow = true;
  // Keep the audio played in memory until TakeAudio (tests); a run of a program keeps none.
  bool keepAudio = true;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(Core& core, const HeadlessOptions& options);
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  void DesktopSize(int* width, int* height) override;
  int Refresh() override { return options_.refreshRate; }
  bool OpenWindow(const char* title, int width, int height) override;
  void ShowWindow(bool shown) override;
  void CloseWindow() override;
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void Show(const Frame& frame) override;
  void BeforeChange(const void* memory) override;
  bool Scripted() const override { return true; }

  uint32_t Milliseconds() override;
  void SleepMs(uint32_t ms) override;
  PaceClock& Clock() override { return clock_; }

  bool OpenAudio(int rate, int channels, AudioCallback callback, void* user) override;
  void CloseAudio() override;
  void LockAudio() override { ++audioLocks_; }
  void UnlockAudio() override;

  // Test controls.
  uint64_t Now() const { return micros_; }
  void SetClockMs(uint32_t ms);
  uint64_t Slept() const { return slept_; }
  long SleepCalls() const { return sleepCalls_; }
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
  // The virtual clock frames are paced on: it moves only when slept on.
  class Paced final : public PaceClock {
   public:
    explicit Paced(HeadlessBackend* owner) : owner_(owner) {}
    uint64_t Now() override { return owner_->micros_ * 1000u; }
    void SleepUntil(uint64_t when) override;
    bool Virtual() const override { return true; }

   private:
    HeadlessBackend* owner_;
  };

  void Advance(uint64_t micros);
  void PullAudio();
  void Keep();  // takes its own copy of a frame it shows from the program's memory

  Core& core_;
  HeadlessOptions options_;
  bool windowOpen_ = false;
  bool shown_ = false;
  bool cursorVisible_ = true;
  // The last frame: shown from the program's memory (`borrowed_`, no copy made) until that
  // memory is about to change, then from lastFrame_.
  Frame shownView_;
  bool borrowed_ = false;
  std::vector<uint8_t> lastFrame_;
  Frame lastFrameView_;
  std::vector<uint32_t> lastPalette_;

  uint64_t micros_ = 0;
  Paced clock_{this};
  uint64_t slept_ = 0;
  long sleepCalls_ = 0;

  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  int audioRate_ = 0;
  int audioChannels_ = 0;
  int audioLocks_ = 0;
  uint64_t audioFramesPulled_ = 0;
  uint64_t audioStartMicros_ = 0;
  std::vector<int16_t> audio_;
};

// A host over a headless backend of its own (tests); the backend is its Machine().
Host* MakeHeadlessHost(const Settings& settings, const HeadlessOptions& options);

}  // namespace zarn::host
