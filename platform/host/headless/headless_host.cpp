#include "host/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/common/files.h"

namespace zarn::host {
namespace {

// Every clock read moves virtual time on a little, so that a busy wait ends.
constexpr uint64_t kReadStepMicros = 100;
// Audio the headless device keeps for tests: two minutes of stereo at 48 kHz.
constexpr size_t kAudioKeep = 48000u * 2u * 120u;
// The platform's scan codes of the lock keys.
constexpr int kCapsLockScan = 0x3A;
constexpr int kNumLockScan = 0x45;
// Joystick instance numbers are unique in the process, across hosts.
uint32_t lastJoystickInstance = 0;

long SaturatingAdd(long a, long b) {
  long sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? LONG_MAX : LONG_MIN;
  return sum;
}

}  // namespace

HeadlessHost::HeadlessHost(const Settings& settings, const HeadlessOptions& options)
    : settings_(settings),
      options_(options),
      capture_(settings.captureDir, settings.captureEvery),
      clock_(settings.frames) {
  if (options_.refreshRate <= 0) options_.refreshRate = 60;
  refreshRate_ = options_.refreshRate;
  mouse_.x = options_.desktopWidth / 2;
  mouse_.y = options_.desktopHeight / 2;
  if (!settings_.inputScript.empty()) LoadScript(settings_.inputScript);
}

HeadlessHost::~HeadlessHost() {
  if (audioFile_) std::fclose(audioFile_);
}

void HeadlessHost::LoadScript(const std::string& path) {
  std::string text, why;
  if (!ReadInputScript(path, &text, &why)) {
    scriptError_ = "ZARN_INPUT names " + path + ", which cannot be read: " + why;
    std::fprintf(stderr, "zarn: %s\n", scriptError_.c_str());
    return;
  }
  std::vector<std::string> problems;
  std::vector<ScriptEvent> events = ParseInputScript(text, &problems);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "zarn: input script %s %s\n", path.c_str(), problem.c_str());
  script_.assign(events.begin(), events.end());
}

void HeadlessHost::DesktopSize(int* width, int* height) {
  *width = options_.desktopWidth;
  *height = options_.desktopHeight;
}

void HeadlessHost::SetScreen(int width, int height, int refreshRate) {
  screenW_ = width > 0 && height > 0 ? width : 0;
  screenH_ = width > 0 && height > 0 ? height : 0;
  refreshRate_ = refreshRate > 0 ? refreshRate : options_.refreshRate;
  // The cursor stays on the screen, as it does when a real display changes its mode.
  MoveCursor(0, 0, &mouse_.x, &mouse_.y);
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
  if (frame.palette)
    lastPalette_.assign(frame.palette, frame.palette + 256);
  else
    lastPalette_.clear();
  // The display shows the program's memory as it stands: a copy of its own is made only when
  // that memory is about to change while it still holds the last frame (BeforeChange).
  shownView_ = frame;
  shownView_.palette = lastPalette_.empty() ? nullptr : lastPalette_.data();
  borrowed_ = true;
  if (!frame.pixels) Keep();
  clock_.Presented();
  capture_.OnPresent(borrowed_ ? shownView_ : lastFrameView_, clock_.Presents());
  FrameEnded();
}

void HeadlessHost::BeforeChange(const void* memory) {
  if (borrowed_ && memory == shownView_.pixels) Keep();
}

void HeadlessHost::Keep() {
  if (!borrowed_) return;
  borrowed_ = false;
  const Frame& frame = shownView_;
  const int bpp = BytesPerPixel(frame.layout);
  int rx = frame.regionX, ry = frame.regionY, rw = frame.regionW, rh = frame.regionH;
  if (rw <= 0 || rh <= 0) {
    rx = ry = 0;
    rw = frame.width;
    rh = frame.height;
  }
  const long pitch = static_cast<long>(rw) * bpp;
  const uint8_t* src = static_cast<const uint8_t*>(frame.pixels);
  // Every byte is written below, so the copy is not cleared first.
  lastFrame_.resize(static_cast<size_t>(pitch) * rh);
  if (src) {
    for (int y = 0; y < rh; ++y)
      std::memcpy(&lastFrame_[static_cast<size_t>(y) * pitch],
                  src + (ry + y) * frame.pitch + static_cast<long>(rx) * bpp, pitch);
  } else {
    std::fill(lastFrame_.begin(), lastFrame_.end(), 0);
  }
  lastFrameView_ = Frame{};
  lastFrameView_.pixels = lastFrame_.data();
  lastFrameView_.width = rw;
  lastFrameView_.height = rh;
  lastFrameView_.pitch = pitch;
  lastFrameView_.layout = frame.layout;
  lastFrameView_.palette = lastPalette_.empty() ? nullptr : lastPalette_.data();
}

void HeadlessHost::WaitVerticalBlank() {
  const uint64_t period = 1000000ull / static_cast<uint64_t>(refreshRate_);
  uint64_t next = (micros_ / period + 1) * period;
  Advance(next - micros_);
  clock_.Paced();
  FrameEnded();
}

void HeadlessHost::Idle() {
  clock_.Idle();
  FrameEnded();
}

void HeadlessHost::FrameEnded() {
  if (clock_.TakeLimitReached()) {
    Event e;
    e.kind = EventKind::Close;
    Queue(e);
  }
  ReleaseScript();
}

void HeadlessHost::ReleaseScript() {
  while (!script_.empty() && script_.front().frame <= clock_.Frames()) {
    Queue(script_.front().event);
    script_.pop_front();
  }
}

void HeadlessHost::MoveCursor(int dx, int dy, int* x, int* y) const {
  const int w = screenW_ > 0 ? screenW_ : options_.desktopWidth;
  const int h = screenH_ > 0 ? screenH_ : options_.desktopHeight;
  // In 64 bits: a script may move by any int.
  *x = static_cast<int>(std::clamp<long long>(static_cast<long long>(mouse_.x) + dx, 0, w - 1));
  *y = static_cast<int>(std::clamp<long long>(static_cast<long long>(mouse_.y) + dy, 0, h - 1));
}

void HeadlessHost::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      if (e.code < 0 || e.code >= 256) break;
      // A lock key turns over as it goes down, not while it is held.
      if (e.kind == EventKind::KeyDown && !(keys_[e.code] & 0x80))
        locks_ ^= e.code == kCapsLockScan ? kCapsLock : e.code == kNumLockScan ? kNumLock : 0u;
      keys_[e.code] = e.kind == EventKind::KeyDown ? 0x80 : 0;
      break;
    case EventKind::LockKey:
      locks_ = e.value ? locks_ | static_cast<unsigned>(e.code)
                       : locks_ & ~static_cast<unsigned>(e.code);
      break;
    case EventKind::MouseMove:
      mouse_.accumX = SaturatingAdd(mouse_.accumX, e.dx);
      mouse_.accumY = SaturatingAdd(mouse_.accumY, e.dy);
      mouse_.x = e.x;
      mouse_.y = e.y;
      break;
    case EventKind::MouseButton:
      if (e.code >= 0 && e.code < 8) mouse_.buttons[e.code] = e.value ? 0x80 : 0;
      break;
    case EventKind::MouseWheel:
      mouse_.accumWheel = SaturatingAdd(mouse_.accumWheel, e.value);
      break;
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
  if (e.kind == EventKind::MouseMove) MoveCursor(e.dx, e.dy, &e.x, &e.y);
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
  clock_.Waited();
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

unsigned HeadlessHost::LockKeys() {
  ReleaseScript();
  return locks_;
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
    const std::string path = settings_.captureDir + "/audio.raw";
    std::string reason;
    if (MakeFolders(settings_.captureDir, &reason)) {
      audioFile_ = std::fopen(path.c_str(), "wb");
      if (!audioFile_) reason = std::strerror(errno);
    }
    if (!audioFile_) {
      audioFileFailed_ = true;
      std::fprintf(stderr, "zarn: cannot write the captured audio into %s: %s\n", path.c_str(),
                   reason.c_str());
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

}  // namespace zarn::host
