// The one interface between the platform stand-in and the real machine. Two backends sit
// behind it: sdl/ (a real window, keyboard, mouse, joystick and audio device) and headless/
// (memory only: virtual clock, scripted input, frame and audio capture). Nothing above
// platform/ sees this header.
#pragma once

#include <cstdint>
#include <string>

namespace zarn::host {

// How a frame fills a window or desktop larger than itself.
enum class Scaling {
  Whole,  // the largest whole multiple that fits, centred on black
  Fill,   // as large as fits: a whole-multiple enlargement, then smoothed to the final size
};

// Host settings come from the environment (see README and common/settings.h).
struct Settings {
  bool headless = false;            // ZARN_HOST=headless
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

class Host {
 public:
  virtual ~Host() = default;

  // Display.
  virtual void DesktopSize(int* width, int* height) = 0;
  // The emulated display's refresh in Hz, which vertical-blank waits pace to (never the real
  // desktop's: the programs move by a fixed step a frame).
  virtual int RefreshRate() = 0;
  // The emulated display: the program's screen in pixels (0 x 0: the desktop) and its refresh
  // in Hz (0: the host's own, 60 Hz unless a test asks otherwise). The cursor lives on this
  // screen.
  virtual void SetScreen(int width, int height, int refreshRate) = 0;
  virtual bool OpenWindow(const char* title, int width, int height) = 0;
  virtual void ShowWindow(bool shown) = 0;
  virtual void ResizeWindow(int width, int height) = 0;  // the program's idea of its client area
  virtual void CloseWindow() = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Shows a frame. `wait`: pace to the display's refresh (the vertical blank) first; without
  // it the call returns at once. A host may go on reading the frame's pixels where they lie
  // until the next Present: whoever owns them calls BeforeChange first when they are about to
  // be written or freed.
  virtual void Present(const Frame& frame, bool wait) = 0;
  // The pixels at `memory` (a Frame's `pixels`) are about to change or go.
  virtual void BeforeChange(const void* memory) { (void)memory; }
  // Paces to the display's refresh, whether anything is presented or not.
  virtual void WaitVerticalBlank() = 0;
  virtual long PresentedFrames() = 0;
  // The program's loop found no message waiting: a frame of its own, or a wait, follows.
  virtual void Idle() = 0;
  // Frames of the run so far (see common/frame_clock.h); ZARN_FRAMES and the input script
  // count these.
  virtual long Frames() = 0;

  // Events and input state. PollEvent never blocks; WaitEvent blocks until an event waits.
  virtual bool PollEvent(Event* event) = 0;
  virtual void WaitEvent() = 0;
  virtual void Keyboard(uint8_t keys[256]) = 0;
  // The lock keys toggled on now (LockKey bits): each press of one turns it over.
  virtual unsigned LockKeys() = 0;
  virtual void Mouse(MouseState* state) = 0;  // takes the accumulated motion and wheel
  virtual void Joystick(JoystickState* state) = 0;
  // The cursor position alone; unlike Mouse it leaves the accumulated motion in place.
  virtual void Cursor(int* x, int* y) = 0;

  // Time.
  virtual uint32_t Milliseconds() = 0;
  virtual void SleepMs(uint32_t ms) = 0;

  // Audio: the callback is pulled for 16-bit samples.
  virtual bool OpenAudio(int rate, int channels, AudioCallback callback, void* user) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
};

// The process's host, made on first use from the settings.
Host& Get();
const Settings& CurrentSettings();

// Replaces the process's host (tests). Takes ownership.
void Install(Host* host, const Settings& settings);

Host* MakeSdlHost(const Settings& settings);

}  // namespace zarn::host
