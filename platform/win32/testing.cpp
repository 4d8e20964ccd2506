// Test controls over the headless host.
#include "platform/testing.h"

#include <cstring>

#include "host/common/frame.h"
#include "host/common/keynames.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "win32/internal.h"

namespace zarn::testing {
namespace {

// Gives the machine of the installed host as the headless backend, or null when some other backend
// is installed. Every helper below checks it, so under any other host the queued events are
// dropped and the readers return zero or empty values.
host::HeadlessBackend* Headless() {
  return dynamic_cast<host::HeadlessBackend*>(&host::Get().Machine());
}

// Builds one host event and queues it, only under the headless host. What code and value mean
// depends on the kind, as the wrappers below show; Pump later turns the queued events into window
// messages.
void Queue(host::EventKind kind, int code = 0, int value = 0, int dx = 0, int dy = 0) {
  if (!Headless()) return;
  host::Event e;
  e.kind = kind;
  e.code = code;
  e.value = value;
  e.dx = dx;
  e.dy = dy;
  host::Get().Queue(e);
}

}  // namespace

void UseHeadless(const HeadlessConfig& config) {
  host::Settings settings;
  settings.host = "headless";
  settings.frames = config.frames;
  settings.captureDir = config.captureDir;
  // A capture interval of zero or less becomes 1, so 0 captures every frame, the same as 1, while
  // 5 stays 5.
  settings.captureEvery = config.captureEvery > 0 ? config.captureEvery : 1;
  settings.inputScript = config.inputScript;
  settings.pixelFormat = config.pixelFormat;
  host::HeadlessOptions options;
  options.desktopWidth = config.desktopWidth;
  options.desktopHeight = config.desktopHeight;
  options.refreshRate = config.refreshRate;
  options.activateOnShow = config.activateOnShow;
  host::Install(host::MakeHeadlessHost(settings, options), settings);
  // These run after Install so that faults, debug output and the window state of an earlier run
  // don't carry over to the new host. RunResetHooks clears windows, queue, quit and activation but
  // keeps the registered listeners and hooks.
  ClearFaults();
  TakeDebugOutput();
  win32::RunResetHooks();
}

// Value 1 or 0; Pump passes value != 0 to SetActive.
void QueueActivate(bool active) { Queue(host::EventKind::Activate, 0, active ? 1 : 0); }
void QueueClose() { Queue(host::EventKind::Close); }
// Code is the raw scan code and value is the repeat flag; Pump makes WM_KEYDOWN or WM_KEYUP from
// them, with the scan code also packed into lParam.
void QueueKey(int scanCode, bool down, bool repeat) {
  Queue(down ? host::EventKind::KeyDown : host::EventKind::KeyUp, scanCode, repeat ? 1 : 0);
}
void QueueMouseMove(int dx, int dy) { Queue(host::EventKind::MouseMove, 0, 0, dx, dy); }
// Pump posts messages only for buttons 0, 1 and 2 (left, right, middle); larger numbers are
// dropped there.
void QueueMouseButton(int button, bool down) {
  Queue(host::EventKind::MouseButton, button, down ? 1 : 0);
}
// The delta rides in value; Pump puts its low 16 bits in the high word of wParam.
void QueueWheel(int delta) { Queue(host::EventKind::MouseWheel, 0, delta); }
void QueueJoystickAttached(bool attached, int axes, int buttons) {
  // For attach and detach, code carries the axis count and value the button count.
  Queue(attached ? host::EventKind::JoyAdded : host::EventKind::JoyRemoved, axes, buttons);
}
void QueueJoystickAxis(int axis, int value) { Queue(host::EventKind::JoyAxis, axis, value); }
void QueueJoystickButton(int button, bool down) {
  Queue(host::EventKind::JoyButton, button, down ? 1 : 0);
}

// These three go straight to the host's virtual joystick rather than through the event queue, and
// they don't require the headless host.
bool AttachMachineJoystick(int axes, int buttons) {
  return host::AttachVirtualJoystick(&host::Get(), axes, buttons);
}
bool SetMachineJoystickAxis(int axis, int value) {
  return host::SetVirtualJoystickAxis(&host::Get(), axis, value);
}
bool SetMachineJoystickButton(int button, bool down) {
  return host::SetVirtualJoystickButton(&host::Get(), button, down);
}

int ScanCodeOfName(const std::string& name) { return host::ScanCodeOfKeyName(name); }

long PresentedFrames() { return host::Get().PresentedFrames(); }

// The last presented frame converted by FrameToRgb. Before any frame is presented, or without the
// headless host, the result is empty and the size 0 by 0. Either size pointer may be null.
std::vector<uint32_t> LastFrame(int* width, int* height) {
  host::HeadlessBackend* h = Headless();
  int w = 0, hh = 0;
  std::vector<uint32_t> out;
  if (h && host::Get().PresentedFrames() > 0) out = host::FrameToRgb(h->LastFrame(), &w, &hh);
  if (width) *width = w;
  if (height) *height = hh;
  return out;
}

// The last frame's bytes as the backend keeps them, with width, height, pitch and a bit depth
// taken from its layout. The same no-frame cases zero every output that was asked for.
std::vector<uint8_t> LastFrameRaw(int* width, int* height, long* pitch, int* bitsPerPixel) {
  host::HeadlessBackend* h = Headless();
  if (!h || host::Get().PresentedFrames() == 0) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (pitch) *pitch = 0;
    if (bitsPerPixel) *bitsPerPixel = 0;
    return {};
  }
  const host::Frame& f = h->LastFrame();
  if (width) *width = f.width;
  if (height) *height = f.height;
  if (pitch) *pitch = f.pitch;
  if (bitsPerPixel) {
    switch (f.layout) {
      case host::PixelLayout::Indexed8: *bitsPerPixel = 8; break;
      // Rgb555 reports 15, the bits its channels use, not the bytes it takes.
      case host::PixelLayout::Rgb555: *bitsPerPixel = 15; break;
      case host::PixelLayout::Rgb565: *bitsPerPixel = 16; break;
      case host::PixelLayout::Rgb888: *bitsPerPixel = 24; break;
      case host::PixelLayout::Xrgb8888: *bitsPerPixel = 32; break;
    }
  }
  return h->LastFrameBytes();
}

// The headless clock, or 0 without the headless host; the same fallback applies to the counters
// below.
uint64_t NowMicroseconds() {
  host::HeadlessBackend* h = Headless();
  return h ? h->Now() : 0;
}
void SetClockMilliseconds(uint32_t ms) {
  if (host::HeadlessBackend* h = Headless()) h->SetClockMs(ms);
}
uint64_t SleptMilliseconds() {
  host::HeadlessBackend* h = Headless();
  return h ? h->Slept() : 0;
}
long SleepCalls() {
  host::HeadlessBackend* h = Headless();
  return h ? h->SleepCalls() : 0;
}
// The count is read from the host itself, but only while the headless backend is installed.
long WaitCalls() { return Headless() ? host::Get().WaitCalls() : 0; }

// Audio comes as 16-bit samples; AudioRate and AudioChannels say how to read them, and both are 0
// without the headless host.
std::vector<int16_t> TakeAudio() {
  host::HeadlessBackend* h = Headless();
  return h ? h->TakeAudio() : std::vector<int16_t>{};
}
int AudioRate() {
  host::HeadlessBackend* h = Headless();
  return h ? h->AudioRate() : 0;
}
int AudioChannels() {
  host::HeadlessBackend* h = Headless();
  return h ? h->AudioChannels() : 0;
}

}  // namespace zarn::testing
