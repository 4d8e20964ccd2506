#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstring>

#include "host/common/frame.h"

namespace zarn::host {
namespace {

// Every clock read moves virtual time on a little, so that a busy wait ends.
constexpr uint64_t kReadStepMicros = 100;
// Audio the headless device keeps for tests: two minutes of stereo at 48 kHz.
constexpr size_t kAudioKeep = 48000u * 2u * 120u;

}  // namespace

HeadlessBackend::HeadlessBackend(Core& core, const HeadlessOptions& options)
    : core_(core), options_(options) {
  if (options_.refreshRate <= 0) options_.refreshRate = 60;
}

std::unique_ptr<Backend> MakeHeadlessBackend(Core& core) {
  HeadlessOptions options;
  options.keepAudio = false;  // a program's run may be long; ZARN_CAPTURE writes it out
  return std::make_unique<HeadlessBackend>(core, options);
}

Host* MakeHeadlessHost(const Settings& settings, const HeadlessOptions& options) {
  return new Host(settings, [&options](Core& core) {
    return std::make_unique<HeadlessBackend>(core, options);
  });
}

void HeadlessBackend::DesktopSize(int* width, int* height) {
  *width = options_.desktopWidth;
  *height = options_.desktopHeight;
}

bool HeadlessBackend::OpenWindow(const char*, int, int) {
  windowOpen_ = true;
  return true;
}

void HeadlessBackend::ShowWindow(bool shown) {
  if (shown && !shown_ && options_.activateOnShow) {
    Event e;
    e.kind = EventKind::Activate;
    e.value = 1;
    core_.Post(e);
  }
  shown_ = shown;
}

void HeadlessBackend::CloseWindow() {
  windowOpen_ = false;
  shown_ = false;
}

void HeadlessBackend::Show(const Frame& frame) {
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
}

void HeadlessBackend::BeforeChange(const void* memory) {
  if (borrowed_ && memory == shownView_.pixels) Keep();
}

void HeadlessBackend::Keep() {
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

uint32_t HeadlessBackend::Milliseconds() {
  Advance(kReadStepMicros);
  return static_cast<uint32_t>(micros_ / 1000);
}

void HeadlessBackend::SleepMs(uint32_t ms) {
  ++sleepCalls_;
  slept_ += ms;
  Advance(static_cast<uint64_t>(ms) * 1000);
}

void HeadlessBackend::Paced::SleepUntil(uint64_t when) {
  const uint64_t micros = when / 1000u;
  if (micros > owner_->micros_) owner_->Advance(micros - owner_->micros_);
}

void HeadlessBackend::SetClockMs(uint32_t ms) {
  micros_ = static_cast<uint64_t>(ms) * 1000;
  audioStartMicros_ = micros_;
  audioFramesPulled_ = 0;
}

void HeadlessBackend::Advance(uint64_t micros) {
  micros_ += micros;
  PullAudio();
}

bool HeadlessBackend::OpenAudio(int rate, int channels, AudioCallback callback, void* user) {
  if (rate <= 0 || channels <= 0 || channels > 2 || !callback) return false;
  audioCallback_ = callback;
  audioUser_ = user;
  audioRate_ = rate;
  audioChannels_ = channels;
  audioStartMicros_ = micros_;
  audioFramesPulled_ = 0;
  return true;
}

void HeadlessBackend::CloseAudio() {
  audioCallback_ = nullptr;
  audioUser_ = nullptr;
}

void HeadlessBackend::UnlockAudio() {
  if (audioLocks_ > 0 && --audioLocks_ == 0) PullAudio();
}

// The device plays what virtual time has made due; tests that asked keep it, and the core
// captures it.
void HeadlessBackend::PullAudio() {
  if (!audioCallback_ || audioLocks_ > 0) return;
  uint64_t due = (micros_ - audioStartMicros_) * static_cast<uint64_t>(audioRate_) / 1000000u;
  int16_t chunk[1024 * 2];
  while (audioFramesPulled_ < due) {
    int frames = static_cast<int>(std::min<uint64_t>(due - audioFramesPulled_, 1024));
    audioCallback_(audioUser_, chunk, frames);
    audioFramesPulled_ += frames;
    const size_t count = static_cast<size_t>(frames) * audioChannels_;
    if (options_.keepAudio && audio_.size() + count <= kAudioKeep)
      audio_.insert(audio_.end(), chunk, chunk + count);
    core_.CaptureAudio(chunk, count);
  }
}

std::vector<int16_t> HeadlessBackend::TakeAudio() {
  PullAudio();
  std::vector<int16_t> out;
  out.swap(audio_);
  return out;
}

}  // namespace zarn::host
