// A host backend: only what one kind of machine does differently. The core (host.h) keeps the
// settings, the frame count and pace, the captures, the input script and the input state, and
// calls these entries for the rest. A backend is one folder, host/<name>/, and one line of
// backends.def.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/common/pacer.h"
#include "host/host.h"

namespace zarn::host {

class Backend {
 public:
  virtual ~Backend() = default;

  // The display: a window or none, and what it shows.
  virtual void DesktopSize(int* width, int* height) = 0;
  // The emulated display's refresh, in Hz, until the program asks for another.
  virtual int Refresh() { return 60; }
  // The program set the emulated display's size (Core::Screen).
  virtual void ScreenChanged() {}
  virtual bool OpenWindow(const char* title, int width, int height) = 0;
  virtual void ShowWindow(bool shown) = 0;
  virtual void ResizeWindow(int width, int height) { (void)width, (void)height; }
  virtual void CloseWindow() = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Shows a presented frame (see Host::Present for how long its pixels may be read).
  virtual void Show(const Frame& frame) = 0;
  virtual void BeforeChange(const void* memory) { (void)memory; }

  // Native events. Pump hands what has come to the core (Core::Post). Await blocks until
  // more may have come; false when nothing can come by itself.
  virtual void Pump() {}
  virtual bool Await() { return false; }
  // The machine's own lock keys, and its pointer on the emulated screen; false where there
  // are none and the core's own state serves.
  virtual bool LockKeys(unsigned* locks) { return (void)locks, false; }
  virtual bool Pointer(int* x, int* y) { return (void)x, (void)y, false; }
  // The core plays the ZARN_INPUT script into this backend, and closes a program that waits
  // once the script is used up.
  virtual bool Scripted() const { return false; }

  // Time: the program's clock and sleeps, and the clock frames are paced on.
  virtual uint32_t Milliseconds() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual PaceClock& Clock() = 0;

  // Audio output, pulled through the callback for 16-bit samples.
  virtual bool OpenAudio(int rate, int channels, AudioCallback callback, void* user) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
};

// One line of backends.def: ZARN_HOST's word for it, what it is, and what makes it.
struct BackendEntry {
  const char* name;
  const char* description;
  std::unique_ptr<Backend> (*create)(Core& core);
};

// What makes each backend (the functions backends.def names).
#define ZARN_BACKEND(word, description, make) std::unique_ptr<Backend> make(Core& core);
#include "host/backends.def"
#undef ZARN_BACKEND

// Every backend, in the order of backends.def; the first serves when ZARN_HOST is not set.
extern const BackendEntry kBackends[];
extern const size_t kBackendCount;

// The entry of that name (as the settings check it, case does not matter); null when none.
const BackendEntry* FindBackend(const std::string& name);

}  // namespace zarn::host
