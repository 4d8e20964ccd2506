// The host core: what every backend shares, and the process's one host.
#include "host/host.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/common/audio_capture.h"
#include "host/common/files.h"
#include "host/common/frame.h"
#include "host/common/frame_clock.h"
#include "host/common/input_script.h"
#include "host/common/settings.h"
#include "platform/scan_codes.h"

namespace zarn::host {
namespace {

// Joystick instance numbers are unique in the process, across hosts.
uint32_t lastJoystickInstance = 0;

// Clamps instead of wrapping: LONG_MAX plus 5 stays LONG_MAX, so piled-up mouse or wheel deltas
// cannot change sign.
long SaturatingAdd(long a, long b) {
  long sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? LONG_MAX : LONG_MIN;
  return sum;
}

Event OfKind(EventKind kind) {
  Event e;
  e.kind = kind;
  return e;
}

}  // namespace

// Holds what the backend need not see: a copy of the settings, frame counting, both captures,
// pacing, and the pending script. The script stays sorted by frame, as ParseInputScript leaves it.
struct Host::State {
  explicit State(const Settings& s)
      : settings(s), clock(s.frames), capture(s.captureDir, s.captureEvery), audio(s.captureDir) {}

  Settings settings;
  FrameClock clock;
  FrameCapture capture;
  AudioCapture audio;
  // Empty until the backend exists, since it paces on the backend's clock. The constructor
  // emplaces it, so later methods can use it.
  std::optional<Pacer> pacer;  // on the backend's clock, once there is one
  std::deque<ScriptEvent> script;
  int screenW = 0, screenH = 0;  // the emulated display; 0: the desktop
};

// The backend is made first because the pacer, the refresh rate and the starting cursor come from
// it. On a 1920x1080 desktop the cursor starts at 960,540.
Host::Host(const Settings& settings, const MakeBackend& make)
    : state_(std::make_unique<State>(settings)) {
  backend_ = make(*this);
  state_->pacer.emplace(&backend_->Clock());
  state_->pacer->SetRate(backend_->Refresh());
  int w = 0, h = 0;
  backend_->DesktopSize(&w, &h);
  mouse_.x = w / 2;
  mouse_.y = h / 2;
  const std::string& path = settings.inputScript;
  // A script is read only when one is named and the backend accepts scripted input. A read failure
  // is kept in scriptError_, which Get turns into a refusal to start.
  if (path.empty() || !backend_->Scripted()) return;
  std::string text, why;
  if (!ReadInputScript(path, &text, &why)) {
    scriptError_ = "ZARN_INPUT names " + path + ", which cannot be read: " + why;
    std::fprintf(stderr, "zarn: %s\n", scriptError_.c_str());
    return;
  }
  std::vector<std::string> problems;
  // Bad lines are reported and skipped; the rest of the script still runs.
  std::vector<ScriptEvent> events = ParseInputScript(text, &problems);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "zarn: input script %s %s\n", path.c_str(), problem.c_str());
  state_->script.assign(events.begin(), events.end());
}

// The backend is reset before state_ and the other members are destroyed, so it goes while the
// host it was made with is still whole.
Host::~Host() { backend_.reset(); }

// Display.

void Host::DesktopSize(int* width, int* height) { backend_->DesktopSize(width, height); }
int Host::RefreshRate() { return state_->pacer->Rate(); }

void Host::SetScreen(int width, int height, int refreshRate) {
  // A width or height that is not positive sets both to 0, which means the desktop's size is used.
  state_->screenW = width > 0 && height > 0 ? width : 0;
  state_->screenH = width > 0 && height > 0 ? height : 0;
  // A rate of 0 or less returns to the backend's own refresh rate.
  state_->pacer->SetRate(refreshRate > 0 ? refreshRate : backend_->Refresh());
  // The cursor stays on the screen, as it does when a real display changes its mode.
  MoveCursor(0, 0, &mouse_.x, &mouse_.y);
  backend_->ScreenChanged();
}

bool Host::OpenWindow(const char* title, int width, int height) {
  return backend_->OpenWindow(title, width, height);
}
void Host::ShowWindow(bool shown) { backend_->ShowWindow(shown); }
void Host::ResizeWindow(int width, int height) { backend_->ResizeWindow(width, height); }
void Host::CloseWindow() { backend_->CloseWindow(); }
void Host::SetCursorVisible(bool visible) { backend_->SetCursorVisible(visible); }

// The present is counted before the capture, so the first captured frame is numbered 1. FrameEnded
// then checks the limit and releases script events due at the new count.
void Host::Present(const Frame& frame, bool wait) {
  if (wait) WaitVerticalBlank();
  state_->clock.Presented();
  backend_->Show(frame);
  state_->capture.OnPresent(frame, state_->clock.Presents());
  FrameEnded();
}

void Host::BeforeChange(const void* memory) { backend_->BeforeChange(memory); }

// A frame that only waits still counts toward Frames, through Paced.
void Host::WaitVerticalBlank() {
  state_->pacer->Wait();
  state_->clock.Paced();
  FrameEnded();
}

long Host::PresentedFrames() const { return state_->clock.Presents(); }

void Host::Idle() {
  state_->clock.Idle();
  FrameEnded();
}

long Host::Frames() const { return state_->clock.Frames(); }

// Runs at the end of each counted frame. The limit queues a single Close, since TakeLimitReached
// is true only once. Then the script events whose frame has now arrived are released.
void Host::FrameEnded() {
  if (state_->clock.TakeLimitReached()) Queue(OfKind(EventKind::Close));
  ReleaseScript();
}

// Events and input state.

void Host::ReleaseScript() {
  std::deque<ScriptEvent>& script = state_->script;
  // Events at frame N are released once Frames reaches N, so a frame-0 event is available before
  // the first frame ends.
  while (!script.empty() && script.front().frame <= state_->clock.Frames()) {
    Queue(script.front().event);
    script.pop_front();
  }
}

// Every input query starts here: due script events are released and the backend pumps its own, so
// each read below sees the latest state.
void Host::Gather() {
  ReleaseScript();
  backend_->Pump();
}

bool Host::PollEvent(Event* event) {
  Gather();
  if (queue_.empty()) return false;
  *event = queue_.front();
  queue_.pop_front();
  return true;
}

// Marking the pass as waited keeps the frame clock from counting it as an idle frame.
void Host::WaitEvent() {
  ++waitCalls_;
  state_->clock.Waited();
  Gather();
  while (queue_.empty()) {
    // When Await returns true the backend may have new events, so it pumps and the queue is
    // checked again.
    if (backend_->Await()) {
      backend_->Pump();
      continue;
    }
    // Nothing will happen by itself: jump to the next scripted events, or end the run the
    // normal way once the script is used up.
    std::deque<ScriptEvent>& script = state_->script;
    if (script.empty()) {
      Queue(OfKind(EventKind::Close));
      break;
    }
    // Releases every event of the earliest pending frame at once. With events at 120, 120 and 300,
    // the two at 120 are queued and the one at 300 waits. The frame count itself is not advanced.
    const long frame = script.front().frame;
    while (!script.empty() && script.front().frame == frame) {
      Queue(script.front().event);
      script.pop_front();
    }
  }
}

void Host::Keyboard(uint8_t keys[256]) {
  Gather();
  // keys_ holds 0x80 for a key that is down and 0 for one that is up, indexed by scan code.
  std::memcpy(keys, keys_, 256);
}

unsigned Host::LockKeys() {
  Gather();
  unsigned locks = 0;
  // The backend's own lock state is used when it reports one; otherwise the locks tracked from
  // events are used.
  return backend_->LockKeys(&locks) ? locks : locks_;
}

void Host::Mouse(MouseState* state) {
  Gather();
  // Relative motion and the wheel build up between reads and are zeroed here, so each call reports
  // what happened since the previous one.
  backend_->Pointer(&mouse_.x, &mouse_.y);
  *state = mouse_;
  mouse_.accumX = mouse_.accumY = mouse_.accumWheel = 0;
}

void Host::Joystick(JoystickState* state) {
  Gather();
  *state = joystick_;
}

void Host::Cursor(int* x, int* y) {
  Gather();
  // A backend that knows the real pointer answers; otherwise the host's tracked position is used.
  if (backend_->Pointer(x, y)) return;
  *x = mouse_.x;
  *y = mouse_.y;
}

// Clamped to the emulated screen, or to the desktop when none is set. At x 10 on a 640-wide
// screen, dx -50 gives 0 and dx 1000 gives 639.
void Host::MoveCursor(int dx, int dy, int* x, int* y) {
  int w = state_->screenW, h = state_->screenH;
  if (w <= 0) backend_->DesktopSize(&w, &h);
  // In 64 bits: a script may move by any int.
  *x = static_cast<int>(std::clamp<long long>(static_cast<long long>(mouse_.x) + dx, 0, w - 1));
  *y = static_cast<int>(std::clamp<long long>(static_cast<long long>(mouse_.y) + dy, 0, h - 1));
}

void Host::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      // Codes outside the 256-entry table change no state but are still queued.
      if (e.code < 0 || e.code >= 256) break;
      // A lock key turns over as it goes down, not while it is held.
      if (e.kind == EventKind::KeyDown && !(keys_[e.code] & 0x80))
        locks_ ^= e.code == DIK_CAPITAL ? kCapsLock : e.code == DIK_NUMLOCK ? kNumLock : 0u;
      keys_[e.code] = e.kind == EventKind::KeyDown ? 0x80 : 0;
      break;
    case EventKind::LockKey:
      // Here the code is the lock's bit and the value sets or clears it, instead of toggling it.
      locks_ = e.value ? locks_ | static_cast<unsigned>(e.code)
                       : locks_ & ~static_cast<unsigned>(e.code);
      break;
    case EventKind::MouseMove:
      mouse_.accumX = SaturatingAdd(mouse_.accumX, e.dx);
      mouse_.accumY = SaturatingAdd(mouse_.accumY, e.dy);
      // The absolute position arrives already clamped by Queue's MoveCursor, or as the backend
      // gave it through Post.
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
      // Attaching resets the whole state and takes a new instance number. Code and value carry the
      // axis and button counts, capped at 8 and 32. A script's attach carries 0, which gives 2
      // axes and 10 buttons.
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
    // These change no tracked state; they reach the program only through the queue.
    case EventKind::Activate:
    case EventKind::Close: break;
  }
}

// Events from the host or the script move the cursor relatively: the position is made absolute
// here, before the state is updated.
void Host::Queue(const Event& event) {
  Event e = event;
  if (e.kind == EventKind::MouseMove) MoveCursor(e.dx, e.dy, &e.x, &e.y);
  Apply(e);
  queue_.push_back(e);
}

// Backend events are taken as they are, with their position already filled in.
void Host::Post(const Event& event) {
  Apply(event);
  queue_.push_back(event);
}

// The given state is kept whole. The JoyAdded event is queued without Apply, which would reset it.
void Host::AttachJoystick(const JoystickState& stick) {
  joystick_ = stick;
  joystick_.present = true;
  queue_.push_back(OfKind(EventKind::JoyAdded));
}

void Host::SetJoystickHat(int hat, int angle) {
  // Hats outside 0..3 are ignored, and the angle is stored as given.
  if (hat >= 0 && hat < 4) joystick_.hats[hat] = angle;
}

// Time and audio.

uint32_t Host::Milliseconds() { return backend_->Milliseconds(); }
void Host::SleepMs(uint32_t ms) { backend_->SleepMs(ms); }

bool Host::OpenAudio(int rate, int channels, AudioCallback callback, void* user) {
  return backend_->OpenAudio(rate, channels, callback, user);
}
void Host::CloseAudio() { backend_->CloseAudio(); }
void Host::LockAudio() { backend_->LockAudio(); }
void Host::UnlockAudio() { backend_->UnlockAudio(); }

void Host::CaptureAudio(const int16_t* samples, size_t count) {
  state_->audio.Write(samples, count);
}

const Settings& Host::HostSettings() const { return state_->settings; }

void Host::Screen(int* width, int* height) const {
  *width = state_->screenW;
  *height = state_->screenH;
}

// The process's host.

namespace {

// Function-local statics build the host and the settings on first use.
std::unique_ptr<Host>& Instance() {
  static std::unique_ptr<Host> host;
  return host;
}

Settings& Current() {
  static Settings settings;
  return settings;
}

}  // namespace

// A run with settings it cannot follow would not do what was asked of it.
void Refuse(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) std::fprintf(stderr, "zarn: %s\n", problem.c_str());
  std::fprintf(stderr, "zarn: not started; see the README's host settings\n");
  std::exit(2);
}

// On the first call, settings are read from the environment and a bad configuration is refused.
// Then the capture folder is made and the host is built on the named backend. An unknown name
// falls back to the table's first entry.
Host& Get() {
  auto& host = Instance();
  if (!host) {
    std::vector<std::string> problems;
    Current() = ParseSettings([](const char* name) { return std::getenv(name); }, &problems);
    if (!problems.empty()) Refuse(problems);
    // The capture folder is made now, with any folders above it, so that a run asked to keep
    // its frames does not start unless it can.
    const std::string& capture = Current().captureDir;
    std::string reason;
    if (!capture.empty() && !MakeFolders(capture, &reason))
      Refuse({"ZARN_CAPTURE='" + capture + "': cannot make the folder: " + reason});
    const BackendEntry* entry = FindBackend(Current().host);
    if (!entry) entry = &kBackends[0];
    host = std::make_unique<Host>(Current(), entry->create);
    // Refused with no problems of its own, because the constructor already printed why the script
    // could not be read.
    if (!host->ScriptError().empty()) Refuse({});
  }
  return *host;
}

const Settings& CurrentSettings() {
  Get();
  return Current();
}

// Any existing host is destroyed before the settings change, so it never runs under new settings.
// The given host is owned from then on.
void Install(Host* host, const Settings& settings) {
  Instance().reset();
  Current() = settings;
  Instance().reset(host);
}

}  // namespace zarn::host
