#include "host/headless/headless_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/common/keynames.h"

namespace zarn::host {
namespace {

// Every clock read moves virtual time on a little, so that a busy wait ends.
constexpr uint64_t kReadStepMicros = 100;
// Audio the headless device keeps for tests: two minutes of stereo at 48 kHz.
constexpr size_t kAudioKeep = 48000u * 2u * 120u;
// Joystick instance numbers are unique in the process, across hosts.
uint32_t lastJoystickInstance = 0;

}  // namespace

HeadlessHost::HeadlessHost(const Settings& settings, const HeadlessOptions& options)
    : settings_(settings), options_(options), capture_(settings.captureDir, settings.captureEvery) {
  if (options_.refreshRate <= 0) options_.refreshRate = 60;
  mouse_.x = options_.desktopWidth / 2;
  mouse_.y = options_.desktopHeight / 2;
  if (!settings_.inputScript.empty()) LoadScript(settings_.inputScript);
}

HeadlessHost::~HeadlessHost() {
  if (audioFile_) std::fclose(audioFile_);
}

void HeadlessHost::LoadScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "zarn: cannot read the input script %s\n", path.c_str());
    return;
  }
  std::string line;
  int number = 0;
  std::vector<ScriptEvent> events;
  auto bad = [&](const char* why) {
    std::fprintf(stderr, "zarn: input script %s line %d: %s\n", path.c_str(), number, why);
  };
  while (std::getline(in, line)) {
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    long frame;
    std::string verb;
    if (!(words >> frame)) {
      if (line.find_first_not_of(" \t\r") != std::string::npos) bad("expected a frame number");
      continue;
    }
    if (!(words >> verb) || frame < 0) {
      bad("expected an event after the frame number");
      continue;
    }
    Event e;
    if (verb == "down" || verb == "up" || verb == "press") {
      std::string key;
      words >> key;
      int scan = ScanCodeOfKeyName(key);
      if (scan < 0) {
        bad("unknown key name");
        continue;
      }
      e.kind = verb == "up" ? EventKind::KeyUp : EventKind::KeyDown;
      e.code = scan;
      events.push_back({frame, e});
      if (verb == "press") {
        e.kind = EventKind::KeyUp;
        events.push_back({frame + 1, e});
      }
    } else if (verb == "mouse") {
      e.kind = EventKind::MouseMove;
      if (!(words >> e.dx >> e.dy)) {
        bad("mouse needs dx dy");
        continue;
      }
      events.push_back({frame, e});
    } else if (verb == "button") {
      std::string which, state;
      words >> which >> state;
      e.kind = EventKind::MouseButton;
      e.code = which == "left" ? 0 : which == "right" ? 1 : which == "middle" ? 2 : -1;
      if (e.code < 0 || (state != "down" && state != "up")) {
        bad("button needs left|right|middle down|up");
        continue;
      }
      e.value = state == "down";
      events.push_back({frame, e});
    } else if (verb == "wheel") {
      e.kind = EventKind::MouseWheel;
      if (!(words >> e.value)) {
        bad("wheel needs a delta");
        continue;
      }
      events.push_back({frame, e});
    } else if (verb == "joy") {
      std::string what;
      words >> what;
      if (what == "attach" || what == "detach") {
        e.kind = what == "attach" ? EventKind::JoyAdded : EventKind::JoyRemoved;
      } else if (what == "axis") {
        e.kind = EventKind::JoyAxis;
        if (!(words >> e.code >> e.value) || e.code < 0 || e.code >= 8) {
          bad("joy axis needs an axis 0..7 and a value");
          continue;
        }
      } else if (what == "button") {
        std::string state;
        e.kind = EventKind::JoyButton;
        if (!(words >> e.code >> state) || e.code < 0 || e.code >= 32 ||
            (state != "down" && state != "up")) {
          bad("joy button needs a button 0..31 and down|up");
          continue;
        }
        e.value = state == "down";
      } else {
        bad("joy needs attach, detach, axis or button");
        continue;
      }
      events.push_back({frame, e});
    } else if (verb == "activate" || verb == "deactivate") {
      e.kind = EventKind::Activate;
      e.value = verb == "activate";
      events.push_back({frame, e});
    } else if (verb == "close") {
      e.kind = EventKind::Close;
      events.push_back({frame, e});
    } else {
      bad("unknown event");
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  script_.assign(events.begin(), events.end());
}

void HeadlessHost::DesktopSize(int* width, int* height) {
  *width = options_.desktopWidth;
  *height = options_.desktopHeight;
}

bool HeadlessHost::OpenWindow(const char*, int, int) {
  windowOpen_ = true;
  return true;
}

void HeadlessHost::ShowWindow(bool shown) {
  if (shown && !shown_ && options_.activateOnShow) {
    Event e;
    e.kind = EventKind::Activate;
    e.value = 1;
    Queue(e);
  }
  shown_ = shown;
}

void HeadlessHost::CloseWindow() {
  windowOpen_ = false;
  shown_ = false;
}

void HeadlessHost::Present(const Frame& frame, bool wait) {
  if (wait) WaitVerticalBlank();
  // Keep a copy of what was shown, in its own format.
  int bpp = BytesPerPixel(frame.layout);
  int rx = frame.regionX, ry = frame.regionY, rw = frame.regionW, rh = frame.regionH;
  if (rw <= 0 || rh <= 0) {
    rx = ry = 0;
    rw = frame.width;
    rh = frame.height;
  }
  long pitch = static_cast<long>(rw) * bpp;
  lastFrame_.assign(static_cast<size_t>(pitch) * rh, 0);
  const uint8_t* src = static_cast<const uint8_t*>(frame.pixels);
  if (src) {
    for (int y = 0; y < rh; ++y)
      std::memcpy(&lastFrame_[static_cast<size_t>(y) * pitch],
                  src + (ry + y) * frame.pitch + static_cast<long>(rx) * bpp, pitch);
  }
  if (frame.palette)
    lastPalette_.assign(frame.palette, frame.palette + 256);
  else
    lastPalette_.clear();
  lastFrameView_ = Frame{};
  lastFrameView_.pixels = lastFrame_.data();
  lastFrameView_.width = rw;
  lastFrameView_.height = rh;
  lastFrameView_.pitch = pitch;
  lastFrameView_.layout = frame.layout;
  lastFrameView_.palette = lastPalette_.empty() ? nullptr : lastPalette_.data();

  ++presented_;
  capture_.OnPresent(lastFrameView_, presented_);
  if (settings_.frames >= 0 && presented_ >= settings_.frames && !closeSent_) {
    closeSent_ = true;
    Event e;
    e.kind = EventKind::Close;
    Queue(e);
  }
  ReleaseScript();
}

void HeadlessHost::WaitVerticalBlank() {
  const uint64_t period = 1000000ull / static_cast<uint64_t>(options_.refreshRate);
  uint64_t next = (micros_ / period + 1) * period;
  Advance(next - micros_);
}

void HeadlessHost::ReleaseScript() {
  while (!script_.empty() && script_.front().frame <= presented_) {
    Queue(script_.front().event);
    script_.pop_front();
  }
}

void HeadlessHost::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      if (e.code >= 0 && e.code < 256) keys_[e.code] = e.kind == EventKind::KeyDown ? 0x80 : 0;
      break;
    case EventKind::MouseMove:
      mouse_.accumX += e.dx;
      mouse_.accumY += e.dy;
      mouse_.x = std::clamp(mouse_.x + e.dx, 0, options_.desktopWidth - 1);
      mouse_.y = std::clamp(mouse_.y + e.dy, 0, options_.desktopHeight - 1);
      break;
    case EventKind::MouseButton:
      if (e.code >= 0 && e.code < 8) mouse_.buttons[e.code] = e.value ? 0x80 : 0;
      break;
    case EventKind::MouseWheel: mouse_.accumWheel += e.value; break;
    case EventKind::JoyAdded:
      joystick_ = JoystickState{};
      joystick_.present = true;
      joystick_.instance = ++lastJoystickInstance;
      joystick_.axisCount = e.code > 0 ? std::min(e.code, 8) : 2;
      joystick_.buttonCount = e.value > 0 ? std::min(e.value, 32) : 10;
      std::snprintf(joystick_.name, sizeof joystick_.name, "Headless joystick");
      break;
    case EventKind::JoyRemoved: joystick_ = JoystickState{}; break;
    case EventKind::JoyAxis:
      if (joystick_.present && e.code >= 0 && e.code < 8)
        joystick_.axes[e.code] = std::clamp(e.value, -32768, 32767);
      break;
    case EventKind::JoyButton:
      if (joystick_.present && e.code >= 0 && e.code < 32)
        joystick_.buttons[e.code] = e.value ? 0x80 : 0;
      break;
    case EventKind::Activate:
    case EventKind::Close: break;
  }
}

void HeadlessHost::Queue(const Event& event) {
  Event e = event;
  if (e.kind == EventKind::MouseMove) {
    e.x = std::clamp(mouse_.x + e.dx, 0, options_.desktopWidth - 1);
    e.y = std::clamp(mouse_.y + e.dy, 0, options_.desktopHeight - 1);
  }
  Apply(e);
  queue_.push_back(e);
}

bool HeadlessHost::PollEvent(Event* event) {
  ReleaseScript();
  if (queue_.empty()) return false;
  *event = queue_.front();
  queue_.pop_front();
  return true;
}

void HeadlessHost::WaitEvent() {
  ++waitCalls_;
  ReleaseScript();
  if (!queue_.empty()) return;
  // Nothing will happen by itself: jump to the next scripted events, or end the run the
  // normal way once the script is used up.
  if (!script_.empty()) {
    long frame = script_.front().frame;
    while (!script_.empty() && script_.front().frame == frame) {
      Queue(script_.front().event);
      script_.pop_front();
    }
    return;
  }
  Event e;
  e.kind = EventKind::Close;
  Queue(e);
}

void HeadlessHost::Keyboard(uint8_t keys[256]) {
  ReleaseScript();
  std::memcpy(keys, keys_, 256);
}

void HeadlessHost::Mouse(MouseState* state) {
  ReleaseScript();
  *state = mouse_;
  mouse_.accumX = mouse_.accumY = mouse_.accumWheel = 0;
}

void HeadlessHost::Joystick(JoystickState* state) {
  ReleaseScript();
  *state = joystick_;
}

void HeadlessHost::Cursor(int* x, int* y) {
  ReleaseScript();
  *x = mouse_.x;
  *y = mouse_.y;
}

uint32_t HeadlessHost::Milliseconds() {
  Advance(kReadStepMicros);
  return static_cast<uint32_t>(micros_ / 1000);
}

void HeadlessHost::SleepMs(uint32_t ms) {
  ++sleepCalls_;
  slept_ += ms;
  Advance(static_cast<uint64_t>(ms) * 1000);
}

void HeadlessHost::SetClockMs(uint32_t ms) {
  micros_ = static_cast<uint64_t>(ms) * 1000;
  audioStartMicros_ = micros_;
  audioFramesPulled_ = 0;
}

void HeadlessHost::Advance(uint64_t micros) {
  micros_ += micros;
  PullAudio();
}

bool HeadlessHost::OpenAudio(int rate, int channels, AudioCallback callback, void* user) {
  if (rate <= 0 || channels <= 0 || channels > 2 || !callback) return false;
  audioCallback_ = callback;
  audioUser_ = user;
  audioRate_ = rate;
  audioChannels_ = channels;
  audioStartMicros_ = micros_;
  audioFramesPulled_ = 0;
  return true;
}

void HeadlessHost::CloseAudio() {
  audioCallback_ = nullptr;
  audioUser_ = nullptr;
}

void HeadlessHost::UnlockAudio() {
  if (audioLocks_ > 0 && --audioLocks_ == 0) PullAudio();
}

void HeadlessHost::PullAudio() {
  if (!audioCallback_ || audioLocks_ > 0) return;
  uint64_t due = (micros_ - audioStartMicros_) * static_cast<uint64_t>(audioRate_) / 1000000u;
  int16_t chunk[1024 * 2];
  while (audioFramesPulled_ < due) {
    int frames = static_cast<int>(std::min<uint64_t>(due - audioFramesPulled_, 1024));
    audioCallback_(audioUser_, chunk, frames);
    audioFramesPulled_ += frames;
    CaptureAudio(chunk, static_cast<size_t>(frames) * audioChannels_);
  }
}

// What the device plays goes to the tests that asked to keep it, and with ZARN_CAPTURE into
// DIR/audio.raw as the SDL host's disk audio writes it: 16-bit samples, interleaved, raw.
void HeadlessHost::CaptureAudio(const int16_t* samples, size_t count) {
  if (options_.keepAudio && audio_.size() + count <= kAudioKeep)
    audio_.insert(audio_.end(), samples, samples + count);
  if (settings_.captureDir.empty() || audioFileFailed_) return;
  if (!audioFile_) {
    ::mkdir(settings_.captureDir.c_str(), 0777);
    const std::string path = settings_.captureDir + "/audio.raw";
    audioFile_ = std::fopen(path.c_str(), "wb");
    if (!audioFile_) {
      audioFileFailed_ = true;
      std::fprintf(stderr, "zarn: cannot write the captured audio into %s\n", path.c_str());
      return;
    }
  }
  if (std::fwrite(samples, sizeof(int16_t), count, audioFile_) != count) {
    audioFileFailed_ = true;
    std::fprintf(stderr, "zarn: cannot write the captured audio into %s\n",
                 settings_.captureDir.c_str());
  }
}

std::vector<int16_t> HeadlessHost::TakeAudio() {
  PullAudio();
  std::vector<int16_t> out;
  out.swap(audio_);
  return out;
}

Host* MakeHeadlessHost(const Settings& settings) {
  HeadlessOptions options;
  options.keepAudio = false;  // a program's run may be long; ZARN_CAPTURE writes it out
  return new HeadlessHost(settings, options);
}

}  // namespace zarn::host
