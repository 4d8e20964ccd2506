// The one interface between the platform stand-in and the real machine. The host core here
// owns what every machine shares (the settings, the frame clock and pacer, frame capture, the
// input script, the input state, audio capture) and asks a backend (backend.h, one folder
// each, listed in backends.def) only for what differs. Nothing above platform/ sees this
// header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::host {

// How a frame fills a window or desktop larger than itself.
enum class Scaling {
  Whole,  // the largest whole multiple that fits, centred on black
  Fill,   // as large as fits: a whole-multiple enlargement, then smoothed to the final size
};

// Host settings come from the environment (see README and common/settings.h).
struct Settings {
  std::string host;                 // ZARN_HOST: a backend's name; empty: the first listed
  bool windowed = false;            // ZARN_WINDOWED=1
  long frames = -1;                 // ZARN_FRAMES=N: close the program after N frames (-1: never)
  std::string captureDir;           // ZARN_CAPTURE=DIR
  long captureEvery = 1;            // ZARN_CAPTURE_EVERY=K
  std::string inputScript;          // ZARN_INPUT=FILE (headless)
  int pixelFormat = 565;            // ZARN_PIXEL_FORMAT: 565, 555 or 32
  Scaling scaling = Scaling::Fill;  // ZARN_SCALE
  bool debugOutput = false;         // ZARN_DEBUG=1: debugger output goes to standard error
};

enum class PixelLayout { Indexed8, Rgb555, Rgb565, Rgb888, Xrgb8888 };

// A view of pixels to show: the part `region` of a buffer, rows top down.
struct Frame {
  const void* pixels = nullptr;
  int width = 0;  // buffer size
  int height = 0;
  long pitch = 0;  // bytes per row
  PixelLayout layout = PixelLayout::Rgb565;
  const uint32_t* palette = nullptr;                       // 256 entries 0x00RRGGBB, for Indexed8
  int regionX = 0, regionY = 0, regionW = 0, regionH = 0;  // part to show (all of it when 0)
};

enum class EventKind {
  Activate,     // value: 1 gained, 0 lost
  Close,        // the window is asked to close from outside
  KeyDown,      // code: platform scan code; value: 1 when auto-repeat
  KeyUp,        // code: platform scan code
  MouseMove,    // x, y: cursor on the virtual screen; dx, dy: relative motion
  MouseButton,  // code: 0 left, 1 right, 2 middle, 3.. extra; value: 1 down, 0 up
  MouseWheel,   // value: wheel delta in units of 120 per notch
  JoyAxis,      // code: axis index; value: -32768..32767
  JoyButton,    // code: button index; value: 1 down, 0 up
  JoyAdded,
  JoyRemoved,
  LockKey,  // code: a LockKey; value: 1 on, 0 off (set without a key press: headless scripts)
};

// The keyboard's lock keys, as bits of Host::LockKeys.
enum LockKey : unsigned { kCapsLock = 1, kNumLock = 2 };

struct Event {
  EventKind kind = EventKind::Close;
  int code = 0;
  int value = 0;
  int x = 0, y = 0;
  int dx = 0, dy = 0;
};

// Polled input state, by platform scan code (bit 7 set = down).
struct MouseState {
  int x = 0, y = 0;             // cursor on the virtual screen
  long accumX = 0, accumY = 0;  // relative motion not yet taken
  long accumWheel = 0;          // wheel delta not yet taken
  uint8_t buttons[8] = {};      // bit 7 set = down
};

struct JoystickState {
  bool present = false;
  int axisCount = 0, buttonCount = 0, hatCount = 0;
  int axes[8] = {};          // -32768..32767
  uint8_t buttons[32] = {};  // bit 7 set = down
  int hats[4] = {};          // -1 centred, else hundredths of degrees clockwise from north
  char name[64] = {};
  uint32_t instance = 0;  // a new number at every attach, so a replugged stick is another one
  bool gamepad = false;
};

using AudioCallback = void (*)(void* user, int16_t* out, int frames);  // interleaved S16

class Backend;
struct ScriptEvent;

// What the host core does for its backend: the input state and the captures live here.
class Core {
 public:
  // An event from the machine: the input state takes it, then the program is given it. A
  // mouse move carries its place on the screen already.
  virtual void Post(const Event& event) = 0;
  // A joystick was plugged in, as `stick` describes it; the program hears of it.
  virtual void AttachJoystick(const JoystickState& stick) = 0;
  virtual void SetJoystickHat(int hat, int angle) = 0;
  // Audio the backend played, for ZARN_CAPTURE.
  virtual void CaptureAudio(const int16_t* samples, size_t count) = 0;
  virtual const Settings& HostSettings() const = 0;
  // The emulated display's size; 0 x 0 until the program sets a mode (the desktop).
  virtual void Screen(int* width, int* height) const = 0;

 protected:
  ~Core() = default;
};

class Host final : private Core {
 public:
  // `make` makes the backend, which may keep the core it is given.
  using MakeBackend = std::function<std::unique_ptr<Backend>(Core& core)>;
  Host(const Settings& settings, const MakeBackend& make);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Display.
  void DesktopSize(int* width, int* height);
  // The emulated display's refresh in Hz, which vertical-blank waits pace to (never the real
  // desktop's: the programs move by a fixed step a frame).
  int RefreshRate();
  // The emulated display: the program's screen in pixels (0 x 0: the desktop) and its refresh
  // in Hz (0: the backend's own, 60 Hz unless a test asks otherwise). The cursor lives on this
  // screen.
  void SetScreen(int width, int height, int refreshRate);
  bool OpenWindow(const char* title, int width, int height);
  void ShowWindow(bool shown);
  void ResizeWindow(int width, int height);  // the program's idea of its client area
  void CloseWindow();
  void SetCursorVisible(bool visible);
  // Shows a frame. `wait`: pace to the display's refresh (the vertical blank) first; without
  // it the call returns at once. A backend may go on reading the frame's pixels where they
  // lie until the next Present: whoever owns them calls BeforeChange first when they are
  // about to be written or freed.
  void Present(const Frame& frame, bool wait);
  // The pixels at `memory` (a Frame's `pixels`) are about to change or go.
  void BeforeChange(const void* memory);
  // Paces to the display's refresh, whether anything is presented or not.
  void WaitVerticalBlank();
  long PresentedFrames() const;
  // The program's loop found no message waiting: a frame of its own, or a wait, follows.
  void Idle();
  // Frames of the run so far (see common/frame_clock.h); ZARN_FRAMES and the input script
  // count these.
  long Frames() const;

  // Events and input state. PollEvent never blocks; WaitEvent blocks until an event waits.
  bool PollEvent(Event* event);
  void WaitEvent();
  void Keyboard(uint8_t keys[256]);
  // The lock keys toggled on now (LockKey bits): each press of one turns it over.
  unsigned LockKeys();
  void Mouse(MouseState* state);  // takes the accumulated motion and wheel
  void Joystick(JoystickState* state);
  // The cursor position alone; unlike Mouse it leaves the accumulated motion in place.
  void Cursor(int* x, int* y);

  // Time.
  uint32_t Milliseconds();
  void SleepMs(uint32_t ms);

  // Audio: the callback is pulled for 16-bit samples.
  bool OpenAudio(int rate, int channels, AudioCallback callback, void* user);
  void CloseAudio();
  void LockAudio();
  void UnlockAudio();

  // Input as the machine would give it (tests, the input script): a mouse move is relative
  // motion of the cursor, which stays on the screen.
  void Queue(const Event& event);
  // Why the input script could not be read; empty when it was read (or none was named).
  const std::string& ScriptError() const { return scriptError_; }
  long WaitCalls() const { return waitCalls_; }
  Backend& Machine() { return *backend_; }

 private:
  struct State;

  // Core.
  void Post(const Event& event) override;
  void AttachJoystick(const JoystickState& stick) override;
  void SetJoystickHat(int hat, int angle) override;
  void CaptureAudio(const int16_t* samples, size_t count) override;
  const Settings& HostSettings() const override;
  void Screen(int* width, int* height) const override;

  void Gather();         // the script's due events, then the machine's
  void FrameEnded();     // closes at the frame limit, releases the script's due events
  void ReleaseScript();  // moves due script events into the queue
  void Apply(const Event& event);
  void MoveCursor(int dx, int dy, int* x, int* y);

  std::unique_ptr<State> state_;  // the clocks, captures and script, kept out of this header
  std::string scriptError_;
  long waitCalls_ = 0;
  std::deque<Event> queue_;
  uint8_t keys_[256] = {};
  unsigned locks_ = kNumLock;  // as most machines start
  MouseState mouse_;
  JoystickState joystick_;
  std::unique_ptr<Backend> backend_;  // made last: it may call the core as it starts
};

// The process's host, made on first use from the settings.
Host& Get();
// Ends the process before the program starts, as for a setting it cannot follow: each
// problem on a line of standard error, then status 2.
[[noreturn]] void Refuse(const std::vector<std::string>& problems);
const Settings& CurrentSettings();

// Replaces the process's host (tests). Takes ownership.
void Install(Host* host, const Settings& settings);

}  // namespace zarn::host
