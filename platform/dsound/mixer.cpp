// The software mixer: every playing buffer, resampled to the output rate, through Q15 gains,
// summed in 32 bits and saturated to 16 bits.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dsound/dsound_internal.h"
#include "platform/testing.h"
#include "win32/internal.h"

namespace zarn::dsound {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpeedOfSound = 343.3;  // metres a second, in air

void ResetMixer() { Mixer::Get().Reset(); }
const bool kResetRegistered = (win32::AddResetHook(ResetMixer), true);

double Dot(const D3DVECTOR& a, const D3DVECTOR& b) {
  return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

AudioLock::AudioLock() : host_(host::Get()) { host_.LockAudio(); }
AudioLock::~AudioLock() { host_.UnlockAudio(); }

double DecibelGain(LONG hundredths) {
  if (hundredths <= DSBVOLUME_MIN) return 0.0;
  if (hundredths >= 0) return 1.0;
  return std::pow(10.0, hundredths / 2000.0);
}

int32_t ToQ15(double gain) {
  if (!(gain > 0.0)) return 0;
  if (gain >= 1.0) return kUnityGain;
  return static_cast<int32_t>(std::lround(gain * kUnityGain));
}

void SpatialGains(const Listener3D& listener, const Source3D& source, bool muteAtMax, double* left,
                  double* right) {
  *left = *right = 1.0;
  if (source.mode == DS3DMODE_DISABLE) return;
  D3DVECTOR r = source.position;
  if (source.mode != DS3DMODE_HEADRELATIVE) {
    r.x -= listener.position.x;
    r.y -= listener.position.y;
    r.z -= listener.position.z;
  }
  double distance = std::sqrt(Dot(r, r));
  double gain = 1.0;
  double minD = source.minDistance, maxD = std::max(source.maxDistance, source.minDistance);
  if (distance > maxD) {
    if (muteAtMax) {
      *left = *right = 0.0;
      return;
    }
    distance = maxD;
  }
  if (distance > minD) gain = std::pow(minD / distance, double(listener.rolloffFactor));

  // The cone: full inside half the inner angle, the outside volume beyond half the outer.
  double coneLength = std::sqrt(Dot(source.coneOrientation, source.coneOrientation));
  if (distance > 0 && coneLength > 0 && source.insideAngle < 360) {
    double cosine = -Dot(source.coneOrientation, r) / (coneLength * distance);
    double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 360.0 / kPi;  // full angle
    double outside = DecibelGain(source.outsideVolume);
    if (angle >= source.outsideAngle) {
      gain *= outside;
    } else if (angle > source.insideAngle) {
      double t = (angle - source.insideAngle) / double(source.outsideAngle - source.insideAngle);
      gain *= 1.0 + (outside - 1.0) * t;
    }
  }

  // Balance from the side the sound comes from, in head-relative space the listener's own.
  double side = 0;
  if (distance > 0) {
    if (source.mode == DS3DMODE_HEADRELATIVE) {
      side = r.x / distance;
    } else {
      D3DVECTOR rightAxis = Cross(listener.top, listener.front);
      double length = std::sqrt(Dot(rightAxis, rightAxis));
      if (length > 0) side = Dot(r, rightAxis) / (length * distance);
    }
  }
  side = std::clamp(side, -1.0, 1.0);
  *left = gain * std::min(1.0, 1.0 - side);
  *right = gain * std::min(1.0, 1.0 + side);
}

double DopplerRatio(const Listener3D& listener, const Source3D& source) {
  if (source.mode == DS3DMODE_DISABLE || !(listener.dopplerFactor > 0)) return 1.0;
  // In doubles: a difference of two large float positions may not fit a float.
  double r[3] = {source.position.x, source.position.y, source.position.z};
  if (source.mode != DS3DMODE_HEADRELATIVE) {
    r[0] -= listener.position.x;
    r[1] -= listener.position.y;
    r[2] -= listener.position.z;
  }
  const double distance = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (!(distance > 0) || !std::isfinite(distance)) return 1.0;
  auto along = [&](const D3DVECTOR& v) {
    return (r[0] * v.x + r[1] * v.y + r[2] * v.z) / distance * listener.dopplerFactor;
  };
  // Speeds along the line from the listener to the source, scaled by the factor: the source
  // moving away, the listener moving toward it. A head-relative source moves with the
  // listener, so its velocity is all there is.
  const double away = along(source.velocity);
  const double toward = source.mode == DS3DMODE_HEADRELATIVE ? 0.0 : along(listener.velocity);
  if (away == 0 && toward == 0) return 1.0;
  // Sound's speed in the program's units: metres a second over metres a unit.
  const double c = kSpeedOfSound / listener.distanceFactor;
  // At or beyond the speed of sound the formula has no answer: the highest or lowest pitch.
  if (c + away <= 0) return std::numeric_limits<double>::infinity();
  return std::max(0.0, (c + toward) / (c + away));
}

bool PlayableFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

Mixer& Mixer::Get() {
  (void)kResetRegistered;
  static Mixer* mixer = new Mixer;  // never destroyed: see the class comment
  return *mixer;
}

bool Mixer::Join(unsigned* generation) {
  if (devices_ == 0 || !host_) {
    host::Host& h = host::Get();
    if (FaultHit("OpenAudio") || !h.OpenAudio(kOutputRate, kOutputChannels, &Callback, this))
      return false;
    host_ = &h;
  }
  ++devices_;
  *generation = generation_;
  return true;
}

void Mixer::Leave(unsigned generation) {
  // Devices left from before a reset belong to a host that is gone.
  if (generation != generation_ || devices_ == 0) return;
  if (--devices_ == 0 && host_) {
    host_->CloseAudio();
    host_ = nullptr;
    playing_.clear();
  }
}

void Mixer::Start(Buffer* buffer) {
  if (std::find(playing_.begin(), playing_.end(), buffer) == playing_.end())
    playing_.push_back(buffer);
}

void Mixer::Stop(Buffer* buffer) {
  playing_.erase(std::remove(playing_.begin(), playing_.end(), buffer), playing_.end());
}

void Mixer::Reset() {
  ++generation_;
  devices_ = 0;
  host_ = nullptr;
  playing_.clear();
  master_ = 0xFFFFFFFFu;
}

void Mixer::Callback(void* user, int16_t* out, int frames) {
  static_cast<Mixer*>(user)->Render(out, frames);
}

void Mixer::Render(int16_t* out, int frames) {
  // The wave output's volume: 0xFFFF is unity.
  int64_t masterLeft = master_ & 0xFFFFu, masterRight = master_ >> 16;
  if (masterLeft == 0xFFFF) masterLeft = 0x10000;
  if (masterRight == 0xFFFF) masterRight = 0x10000;
  int32_t acc[kMixChunk * 2];
  while (frames > 0) {
    int n = std::min(frames, kMixChunk);
    std::fill(acc, acc + n * 2, 0);
    for (size_t i = 0; i < playing_.size();) {
      Buffer* b = playing_[i];
      if (b->Mix(acc, n, b->device()->listener)) {
        ++i;
      } else {
        playing_.erase(playing_.begin() + static_cast<long>(i));
      }
    }
    for (int i = 0; i < n; ++i) {
      int64_t l = (acc[2 * i] * masterLeft) >> 16;
      int64_t r = (acc[2 * i + 1] * masterRight) >> 16;
      out[2 * i] = static_cast<int16_t>(std::clamp<int64_t>(l, -32768, 32767));
      out[2 * i + 1] = static_cast<int16_t>(std::clamp<int64_t>(r, -32768, 32767));
    }
    out += n * 2;
    frames -= n;
  }
}

}  // namespace zarn::dsound
