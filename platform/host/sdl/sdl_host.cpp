// The SDL backend: one real window (full-screen desktop, or a resizable window with
// ZARN_WINDOWED=1), its events, keyboard, mouse, the first joystick and the audio device.
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/sdl/scancodes.h"

namespace zarn::host {
namespace {

Uint32 TextureFormat(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Rgb555: return SDL_PIXELFORMAT_RGB555;
    case PixelLayout::Rgb565: return SDL_PIXELFORMAT_RGB565;
    case PixelLayout::Rgb888: return SDL_PIXELFORMAT_BGR24;  // bytes in memory: blue, green, red
    case PixelLayout::Xrgb8888:
    case PixelLayout::Indexed8:  // converted through the palette first
      return SDL_PIXELFORMAT_RGB888;
  }
  return SDL_PIXELFORMAT_RGB565;
}

// True when the user named `driver` in SDL_VIDEODRIVER.
bool DriverAskedFor(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && driver && strcasecmp(asked, driver) == 0;
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(Core& core, const SdlOptions& options)
      : core_(core),
        settings_(core.HostSettings()),
        options_(options),
        clock_(options.clock ? options.clock : &MachineClock()) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A full-screen program that loses the focus gets out of the way, as one that had changed
    // the display's mode would, and comes back when the player returns to it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      videoError_ = SDL_GetError();
    } else {
      // With no display to reach, SDL falls back to drivers that show nothing; a program
      // would then run unseen, or wait for ever for input that cannot come.
      const char* driver = SDL_GetCurrentVideoDriver();
      if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
          !DriverAskedFor(driver)) {
        videoError_ = std::string("no display was found; SDL offers only its '") + driver +
                      "' driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
      } else {
        videoReady_ = true;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) joystickReady_ = true;
      }
    }
    SDL_DisplayMode mode;
    if (videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      desktopW_ = mode.w;
      desktopH_ = mode.h;
      // The desktop's refresh is not the emulated display's: frames keep their own pace.
      desktopRefresh_ = options_.desktopRefresh > 0 ? options_.desktopRefresh : mode.refresh_rate;
    }
    clientW_ = desktopW_;
    clientH_ = desktopH_;
  }

  ~SdlBackend() override {
    CloseAudio();
    CloseWindow();
    if (joystick_) SDL_JoystickClose(joystick_);
    if (virtualJoystick_ >= 0) SDL_JoystickDetachVirtual(virtualJoystick_);
    SDL_Quit();
  }

  void DesktopSize(int* width, int* height) override {
    *width = desktopW_;
    *height = desktopH_;
  }
  void ScreenChanged() override {
    int w = 0, h = 0;
    core_.Screen(&w, &h);
    if (w > 0) FitWindow();
  }

  bool OpenWindow(const char* title, int width, int height) override {
    if (window_) return true;
    if (!videoReady_) {
      std::fprintf(stderr,
                   "zarn: cannot open a display (%s); set ZARN_HOST=headless to run without "
                   "one\n",
                   videoError_.c_str());
      return false;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int w = width, h = height;
    if (settings_.windowed) {
      flags |= SDL_WINDOW_RESIZABLE;
      WindowedSize(&w, &h);
    } else {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               w, h, flags);
    if (!window_) {
      std::fprintf(stderr,
                   "zarn: cannot open a window (%s); set ZARN_HOST=headless to run without one\n",
                   SDL_GetError());
      return false;
    }
    // No vertical sync: frames are paced to the emulated display, and a present that was not
    // asked to wait returns at once.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "zarn: cannot draw into the window (%s)\n", SDL_GetError());
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    clientW_ = width;
    clientH_ = height;
    fittedW_ = w;
    fittedH_ = h;
    return true;
  }

  void ShowWindow(bool shown) override {
    if (!window_) return;
    if (shown) {
      SDL_ShowWindow(window_);
      FitWindow();  // the window's frame may be known only now
      SDL_RaiseWindow(window_);
      // Black until the program presents its first frame.
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    } else {
      SDL_HideWindow(window_);
    }
  }

  void ResizeWindow(int width, int height) override {
    if (width > 0 && height > 0) {
      clientW_ = width;
      clientH_ = height;
    }
  }

  void CloseWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    enlarged_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void SetCursorVisible(bool visible) override {
    if (videoReady_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void Show(const Frame& frame) override {
    if (renderer_ && frame.pixels && frame.width > 0 && frame.height > 0) Draw(frame);
  }

  bool Await() override {
    if (!videoReady_) return false;
    SDL_WaitEventTimeout(nullptr, 500);
    return true;
  }

  bool LockKeys(unsigned* locks) override {
    const SDL_Keymod mod = SDL_GetModState();
    *locks = (mod & KMOD_CAPS ? kCapsLock : 0u) | (mod & KMOD_NUM ? kNumLock : 0u);
    return true;
  }

  bool Pointer(int* x, int* y) override {
    ToScreen(x, y);
    return true;
  }

  bool AttachVirtualJoystick(int axes, int buttons) {
    if (!joystickReady_ || virtualJoystick_ >= 0) return false;
    virtualJoystick_ =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    if (virtualJoystick_ < 0) return false;
    Pump();  // opens it, as any joystick that is plugged in
    return joystick_ && SDL_JoystickIsVirtual(virtualJoystick_);
  }
  bool SetVirtualJoystickAxis(int axis, int value) {
    const Sint16 v = static_cast<Sint16>(std::clamp(value, -32768, 32767));
    return virtualJoystick_ >= 0 && joystick_ &&
           SDL_JoystickSetVirtualAxis(joystick_, axis, v) == 0;
  }
  bool SetVirtualJoystickButton(int button, bool down) {
    return virtualJoystick_ >= 0 && joystick_ &&
           SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
  }

  bool Describe(SdlView* view) const {
    if (!window_) return false;
    view->place = place_;
    SDL_GetWindowSize(window_, &view->windowW, &view->windowH);
    view->desktopRefresh = desktopRefresh_;
    SDL_RendererInfo info;
    view->presentVsync = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                         (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
  }

  uint32_t Milliseconds() override { return SDL_GetTicks(); }
  void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
  PaceClock& Clock() override { return *clock_; }

  bool OpenAudio(int rate, int channels, AudioCallback callback, void* user) override {
    if (audio_) CloseAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "zarn: no audio device (%s)\n", SDL_GetError());
      return false;
    }
    audioCallback_ = callback;
    audioUser_ = user;
    audioChannels_ = channels;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    // The mixer takes a callback's worth of every playing buffer at once, so a stream must
    // be filled that far ahead of its write cursor: 10 ms (441 frames at 44100 Hz, a whole
    // number of milliseconds, which SDL's disk driver paces exactly) keeps a ring that
    // refills in time on the headless host in time here too.
    want.samples = static_cast<Uint16>(rate / 100);
    want.callback = &SdlBackend::AudioThunk;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio_) {
      std::fprintf(stderr, "zarn: cannot open the audio device (%s)\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  void CloseAudio() override {
    if (!audio_) return;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void LockAudio() override {
    if (audio_) SDL_LockAudioDevice(audio_);
  }
  void UnlockAudio() override {
    if (audio_) SDL_UnlockAudioDevice(audio_);
  }

 private:
  static void AudioThunk(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlBackend*>(user);
    int frames = len / (2 * self->audioChannels_);
    self->audioCallback_(self->audioUser_, reinterpret_cast<int16_t*>(stream), frames);
  }

  void Draw(const Frame& frame) {
    int rx = frame.regionX, ry = frame.regionY, rw = frame.regionW, rh = frame.regionH;
    if (rw <= 0 || rh <= 0) {
      rx = ry = 0;
      rw = frame.width;
      rh = frame.height;
    }
    Uint32 format = TextureFormat(frame.layout);
    if (!texture_ || texW_ != frame.width || texH_ != frame.height || texFormat_ != format) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                   frame.height);
      texW_ = frame.width;
      texH_ = frame.height;
      texFormat_ = format;
      if (!texture_) return;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    if (frame.layout == PixelLayout::Indexed8) {
      converted_.resize(static_cast<size_t>(frame.width) * frame.height);
      const uint8_t* src = static_cast<const uint8_t*>(frame.pixels);
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          uint8_t i = src[y * frame.pitch + x];
          converted_[static_cast<size_t>(y) * frame.width + x] =
              frame.palette ? frame.palette[i] : i * 0x010101u;
        }
      SDL_UpdateTexture(texture_, nullptr, converted_.data(), frame.width * 4);
    } else {
      SDL_UpdateTexture(texture_, nullptr, frame.pixels, static_cast<int>(frame.pitch));
    }
    shown_ = {rx, ry, rw, rh};
    const FramePlace place = Place(rw, rh);
    const SDL_Rect src{rx, ry, rw, rh};
    const SDL_Rect dst{place.x, place.y, place.w, place.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (place.Exact(rw, rh) || !Enlarge(src, place.multiple)) {
      SDL_RenderCopy(renderer_, texture_, &src, &dst);
    } else {
      SDL_RenderCopy(renderer_, enlarged_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    place_ = place;
  }

  // A window's client size for the emulated display (640 x 480 until a mode is set): the
  // largest whole multiple of it that fits the desktop's usable area with room for the
  // window's frame, or on a desktop smaller than the mode the largest size of its shape.
  void WindowedSize(int* w, int* h) {
    int screenW = 0, screenH = 0;
    core_.Screen(&screenW, &screenH);
    const int modeW = screenW > 0 ? screenW : 640, modeH = screenW > 0 ? screenH : 480;
    SDL_Rect usable{0, 0, desktopW_, desktopH_};
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (videoReady_ && SDL_GetDisplayUsableBounds(display, &usable) != 0)
      usable = SDL_Rect{0, 0, desktopW_, desktopH_};
    // What a window manager's frame takes, until the window's own is known.
    int top = 40, left = 8, bottom = 8, right = 8;
    int t = 0, l = 0, b = 0, r = 0;
    if (window_ && SDL_GetWindowBordersSize(window_, &t, &l, &b, &r) == 0 && t + l + b + r > 0) {
      top = t;
      left = l;
      bottom = b;
      right = r;
    }
    const FramePlace fit =
        PlaceFrame(modeW, modeH, usable.w - left - right, usable.h - top - bottom, Scaling::Whole);
    *w = std::max(1, fit.w);
    *h = std::max(1, fit.h);
  }

  // A plain window takes the size for the display's mode, once for each new size, so that a
  // window the player has resized keeps its size.
  void FitWindow() {
    if (!window_ || !settings_.windowed) return;
    int w = 0, h = 0;
    WindowedSize(&w, &h);
    if (w == fittedW_ && h == fittedH_) return;
    fittedW_ = w;
    fittedH_ = h;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  // Where a frame of w x h goes in the window now.
  FramePlace Place(int w, int h) {
    int outW = 0, outH = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int maxSide = 1 << 14;
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0)
      maxSide = std::min(info.max_texture_width, info.max_texture_height);
    return PlaceFrame(w, h, outW, outH, settings_.scaling, maxSide);
  }

  // Draws the texture's `src` enlarged `multiple` times without smoothing into `enlarged_`,
  // which is then smoothed only on its way to the final size; false when the display
  // cannot draw into a texture.
  bool Enlarge(const SDL_Rect& src, int multiple) {
    const int w = src.w * multiple, h = src.h * multiple;
    if (!enlarged_ || enlargedW_ != w || enlargedH_ != h) {
      if (enlarged_) SDL_DestroyTexture(enlarged_);
      enlarged_ = nullptr;
      if (!SDL_RenderTargetSupported(renderer_)) return false;
      enlarged_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!enlarged_) return false;
      enlargedW_ = w;
      enlargedH_ = h;
      SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(renderer_, enlarged_) != 0) return false;
    SDL_RenderCopy(renderer_, texture_, &src, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
  }

  // The cursor in the program's screen coordinates: the pixel of the emulated display under
  // it (clamped to the display), so both hosts and every event speak of the same pixels.
  void ToScreen(int* sx, int* sy) {
    if (!pointerKnown_ && window_) {
      // No motion seen yet: ask where the pointer really is.
      int gx = 0, gy = 0, wx = 0, wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(window_, &wx, &wy);
      pointerX_ = gx - wx;
      pointerY_ = gy - wy;
      pointerKnown_ = true;
    }
    int screenW = 0, screenH = 0;
    core_.Screen(&screenW, &screenH);
    SDL_Rect src = shown_;
    if (src.w <= 0 || src.h <= 0)
      src = screenW > 0 ? SDL_Rect{0, 0, screenW, screenH} : SDL_Rect{0, 0, clientW_, clientH_};
    if (!window_ || src.w <= 0 || src.h <= 0) {
      *sx = desktopW_ / 2;
      *sy = desktopH_ / 2;
      return;
    }
    int winW = 1, winH = 1, outW = 1, outH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const long px = winW > 0 ? static_cast<long>(pointerX_) * outW / winW : pointerX_;
    const long py = winH > 0 ? static_cast<long>(pointerY_) * outH / winH : pointerY_;
    const FramePlace dst = Place(src.w, src.h);
    const long x = src.x + (px - dst.x) * src.w / std::max(1, dst.w);
    const long y = src.y + (py - dst.y) * src.h / std::max(1, dst.h);
    *sx = static_cast<int>(std::clamp<long>(x, src.x, src.x + src.w - 1));
    *sy = static_cast<int>(std::clamp<long>(y, src.y, src.y + src.h - 1));
  }

  // The machine's events, as the core's.
  void Pump() override {
    if (!videoReady_) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      Event e;
      switch (ev.type) {
        case SDL_QUIT:
          e.kind = EventKind::Close;
          core_.Post(e);
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
              ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            bool active = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (active != active_) {
              active_ = active;
              e.kind = EventKind::Activate;
              e.value = active ? 1 : 0;
              core_.Post(e);
            }
          } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            e.kind = EventKind::Close;
            core_.Post(e);
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          int scan = PlatformScanCode(ev.key.keysym.scancode);
          if (scan == 0) break;
          e.kind = ev.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
          e.code = scan;
          e.value = ev.key.repeat ? 1 : 0;
          core_.Post(e);
          break;
        }
        case SDL_MOUSEMOTION:
          pointerX_ = ev.motion.x;
          pointerY_ = ev.motion.y;
          pointerKnown_ = true;
          e.kind = EventKind::MouseMove;
          ToScreen(&e.x, &e.y);
          e.dx = ev.motion.xrel;
          e.dy = ev.motion.yrel;
          core_.Post(e);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          int button = -1;
          switch (ev.button.button) {
            case SDL_BUTTON_LEFT: button = 0; break;
            case SDL_BUTTON_RIGHT: button = 1; break;
            case SDL_BUTTON_MIDDLE: button = 2; break;
            case SDL_BUTTON_X1: button = 3; break;
            case SDL_BUTTON_X2: button = 4; break;
            default: break;
          }
          if (button < 0) break;
          e.kind = EventKind::MouseButton;
          e.code = button;
          e.value = ev.type == SDL_MOUSEBUTTONDOWN;
          core_.Post(e);
          break;
        }
        case SDL_MOUSEWHEEL: {
          int delta = ev.wheel.y * 120;
          if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
          e.kind = EventKind::MouseWheel;
          e.value = delta;
          core_.Post(e);
          break;
        }
        case SDL_JOYDEVICEADDED:
          if (!joystick_ && joystickReady_) {
            joystick_ = SDL_JoystickOpen(ev.jdevice.which);
            if (joystick_) {
              joyId_ = SDL_JoystickInstanceID(joystick_);
              JoystickState stick;
              stick.instance = static_cast<uint32_t>(joyId_) + 1;
              stick.gamepad = SDL_JoystickGetType(joystick_) == SDL_JOYSTICK_TYPE_GAMECONTROLLER;
              stick.axisCount = std::min(SDL_JoystickNumAxes(joystick_), 8);
              stick.buttonCount = std::min(SDL_JoystickNumButtons(joystick_), 32);
              stick.hatCount = std::min(SDL_JoystickNumHats(joystick_), 4);
              for (int& hat : stick.hats) hat = -1;
              const char* name = SDL_JoystickName(joystick_);
              std::snprintf(stick.name, sizeof stick.name, "%s", name ? name : "Joystick");
              core_.AttachJoystick(stick);
            }
          }
          break;
        case SDL_JOYDEVICEREMOVED:
          if (joystick_ && ev.jdevice.which == joyId_) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            e.kind = EventKind::JoyRemoved;
            core_.Post(e);
          }
          break;
        case SDL_JOYAXISMOTION:
          if (joystick_ && ev.jaxis.which == joyId_ && ev.jaxis.axis < 8) {
            e.kind = EventKind::JoyAxis;
            e.code = ev.jaxis.axis;
            e.value = ev.jaxis.value;
            core_.Post(e);
          }
          break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
          if (joystick_ && ev.jbutton.which == joyId_ && ev.jbutton.button < 32) {
            e.kind = EventKind::JoyButton;
            e.code = ev.jbutton.button;
            e.value = ev.type == SDL_JOYBUTTONDOWN;
            core_.Post(e);
          }
          break;
        case SDL_JOYHATMOTION:
          if (joystick_ && ev.jhat.which == joyId_ && ev.jhat.hat < 4) {
            static const int kAngles[16] = {-1,    0,     9000, 4500, 18000, -1, 13500, -1,
                                            27000, 31500, -1,   -1,   22500, -1, -1,    -1};
            core_.SetJoystickHat(ev.jhat.hat, kAngles[ev.jhat.value & 15]);
          }
          break;
        default: break;
      }
    }
  }

  Core& core_;
  const Settings& settings_;
  SdlOptions options_;
  PaceClock* clock_;
  bool videoReady_ = false;
  bool joystickReady_ = false;
  std::string videoError_;
  int desktopW_ = 1024, desktopH_ = 768;
  int desktopRefresh_ = 0;  // what the desktop says; frames never pace to it
  int clientW_ = 0, clientH_ = 0;
  int fittedW_ = 0, fittedH_ = 0;  // the plain window's size, as last fitted to the display
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  Uint32 texFormat_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // the frame at a whole multiple, before smoothing
  int enlargedW_ = 0, enlargedH_ = 0;
  std::vector<uint32_t> converted_;
  SDL_Rect shown_{0, 0, 0, 0};       // the part of the last frame shown
  FramePlace place_;                 // and where it went
  int pointerX_ = 0, pointerY_ = 0;  // the pointer in window coordinates
  bool pointerKnown_ = false;
  bool active_ = false;
  SDL_Joystick* joystick_ = nullptr;
  int virtualJoystick_ = -1;  // the device index of a test's virtual joystick
  SDL_JoystickID joyId_ = -1;
  SDL_AudioDeviceID audio_ = 0;
  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  int audioChannels_ = 2;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(Core& core) {
  return std::make_unique<SdlBackend>(core, SdlOptions{});
}

Host* MakeSdlHost(const Settings& settings, const SdlOptions& options) {
  return new Host(settings,
                  [&options](Core& core) { return std::make_unique<SdlBackend>(core, options); });
}

namespace {

SdlBackend* Sdl(Host* host) { return host ? dynamic_cast<SdlBackend*>(&host->Machine()) : nullptr; }

}  // namespace

bool DescribeSdlView(Host* host, SdlView* view) {
  SdlBackend* sdl = Sdl(host);
  return sdl && sdl->Describe(view);
}

bool AttachVirtualJoystick(Host* host, int axes, int buttons) {
  SdlBackend* sdl = Sdl(host);
  return sdl && sdl->AttachVirtualJoystick(axes, buttons);
}

bool SetVirtualJoystickAxis(Host* host, int axis, int value) {
  SdlBackend* sdl = Sdl(host);
  return sdl && sdl->SetVirtualJoystickAxis(axis, value);
}

bool SetVirtualJoystickButton(Host* host, int button, bool down) {
  SdlBackend* sdl = Sdl(host);
  return sdl && sdl->SetVirtualJoystickButton(button, down);
}

}  // namespace zarn::host
