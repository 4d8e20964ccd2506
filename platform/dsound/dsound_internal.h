// The sound stand-in's own parts: the software mixer and the objects behind the interfaces.
// Every field the mixer reads is changed only under the host's audio lock (AudioLock).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsound/resampler.h"
#include "host/host.h"
#include "platform/dsound.h"
#include "platform/refcounted.h"
#include "platform/testing.h"

namespace zarn::dsound {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int32_t kUnityGain = 32768;  // Q15
// Frames mixed per pass, so the sum fits on the stack of the audio thread.
constexpr int kMixChunk = 512;

// Holds the host's audio lock for a scope, so the audio thread never sees half a change.
class AudioLock {
 public:
  AudioLock();
  ~AudioLock();
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  host::Host& host_;
};

struct Listener3D {
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR velocity{0, 0, 0};
  D3DVECTOR front{0, 0, 1};
  D3DVECTOR top{0, 1, 0};
  D3DVALUE distanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  D3DVALUE rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  D3DVALUE dopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
};

struct Source3D {
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR velocity{0, 0, 0};
  D3DVECTOR coneOrientation{0, 0, 1};
  DWORD insideAngle = DS3D_DEFAULTCONEANGLE;
  DWORD outsideAngle = DS3D_DEFAULTCONEANGLE;
  LONG outsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
  D3DVALUE minDistance = DS3D_DEFAULTMINDISTANCE;
  D3DVALUE maxDistance = DS3D_DEFAULTMAXDISTANCE;
  DWORD mode = DS3DMODE_NORMAL;
};

// The 3-D interfaces' settings, a source's or the listener's. A value is read from the
// settings in force. A change goes to the deferred copy, and with DS3D_IMMEDIATE to the
// settings in force as well, which `follow` then applies; a failure armed as `fault` refuses it.
template <typename T, typename Settings>
HRESULT Get3D(T* out, const Settings& current, T Settings::*field) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = current.*field;
  return DS_OK;
}
template <typename Settings, typename Change, typename Follow>
HRESULT Set3D(DWORD apply, const char* fault, Settings& pending, Settings& current, Change change,
              Follow follow) {
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  if (FaultHit(fault)) return DSERR_GENERIC;
  AudioLock lock;
  change(pending);
  if (apply == DS3D_IMMEDIATE) {
    change(current);
    follow();
  }
  return DS_OK;
}

// Gain of a level in hundredths of a decibel (-10000 and below: silence).
double DecibelGain(LONG hundredths);
int32_t ToQ15(double gain);
// The simple 3-D model: distance attenuation (min / distance) ^ rolloff, muted or held beyond
// the maximum distance, a cone, and a left/right balance from the direction in listener space.
void SpatialGains(const Listener3D& listener, const Source3D& source, bool muteAtMax, double* left,
                  double* right);
// The Doppler shift: heard frequency over played frequency, from the two velocities along the
// line between listener and source; 1 when nothing moves along it or the factor is 0.
double DopplerRatio(const Listener3D& listener, const Source3D& source);

// Sample memory shared by a buffer and its duplicates. Lock hands out `staging`, Unlock copies
// it back, so the game never writes what the mixer is reading.
struct SampleMemory {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> staging;
  int locks = 0;
};

class Device;

class Buffer final : public zarn::RefCounted<IDirectSoundBuffer> {
 public:
  Buffer(Device* device, DWORD flags, const WAVEFORMATEX& format,
         std::shared_ptr<SampleMemory> memory);
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer* Duplicate() const;  // null when memory runs out

  HRESULT QueryInterface(REFIID riid, void** out) override;

  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
  HRESULT GetVolume(LPLONG volume) override;
  HRESULT GetPan(LPLONG pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
               LPDWORD bytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Restore() override;

  // 3-D settings (through Buffer3D); `pending` waits for the listener's commit.
  Source3D source;
  Source3D pending;
  void Commit() {
    source = pending;
    Follow3D();
  }
  // Takes up the pitch that the 3-D settings in force give the voice now.
  void Follow3D();

  // Mixes into interleaved stereo; false when a one-shot play has reached the end.
  bool Mix(int32_t* acc, int frames, const Listener3D& listener);
  // Resampled from the voice's frequency, or copied when that is the output rate.
  bool Resampled() const { return frequency_ != static_cast<DWORD>(kOutputRate); }

  DWORD flags() const { return flags_; }
  Device* device() const { return device_; }

 private:
  ~Buffer() override;
  void UpdateGains();
  // The frequency set, shifted by Doppler for a 3-D voice and held within what plays.
  DWORD HeardFrequency() const;
  // Plays at `hz` from here on; false (the old pace kept) when memory runs out.
  bool PlayAt(DWORD hz);
  DWORD PlayBytes() const;
  DWORD WriteBytes() const;
  // The resampler, made when the voice first needs it; false when memory runs out.
  bool EnsureResampler();
  // Starts the resampler at the play position: from silence at the start, else with the
  // sound before the position in its history.
  void RestartResampler();
  void Prime();
  // Frames converted from `feed_` on; fewer only when the filter takes no more.
  uint32_t Resample(float* out, uint32_t frames);
  // Frames from `from` on as floats: a loop wraps, a one-shot reads silence outside its data.
  void Gather(int64_t from, uint32_t count, float* out) const;
  void Rewind();  // back to the start, the resampler from silence

  Device* device_;
  DWORD flags_;
  WAVEFORMATEX format_;
  std::shared_ptr<SampleMemory> memory_;
  DWORD frames_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  DWORD setFrequency_;  // Hz as set, before any Doppler shift
  DWORD frequency_;     // Hz actually played
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  // The play position in frames, in units of 1/kOutputRate frame, so that any frequency
  // steps it exactly.
  uint64_t phase_ = 0;
  int64_t feed_ = 0;  // the next frame the resampler reads (ahead of the play position)
  std::unique_ptr<Resampler> resampler_;
  int32_t gainLeft_ = kUnityGain;
  int32_t gainRight_ = kUnityGain;
};

class Device final : public zarn::RefCounted<IDirectSound> {
 public:
  explicit Device(unsigned generation);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                            LPUNKNOWN outer) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

  DWORD level() const { return level_; }
  void Add(Buffer* buffer) { buffers_.push_back(buffer); }
  void Remove(Buffer* buffer);
  void CommitAll();  // deferred 3-D settings of the listener and every buffer
  void Follow3D();   // every buffer takes up a change of the listener in force

  Listener3D listener;
  Listener3D pendingListener;
  WAVEFORMATEX primaryFormat;
  bool primaryPlaying = false;

 private:
  ~Device() override;
  unsigned generation_;
  DWORD level_ = 0;
  std::vector<Buffer*> buffers_;
};

// The one mixer behind every device, alive for the whole process (the audio thread may call
// it until the host closes its device at exit).
class Mixer {
 public:
  static Mixer& Get();
  // A device comes or goes: the host's audio is opened for the first and closed after the
  // last. False when there is no audio output.
  bool Join(unsigned* generation);
  void Leave(unsigned generation);
  // The list of playing buffers; under the audio lock.
  void Start(Buffer* buffer);
  void Stop(Buffer* buffer);
  void SetMasterVolume(DWORD word) { master_ = word; }
  void Render(int16_t* out, int frames);
  void Reset();

 private:
  Mixer() = default;
  static void Callback(void* user, int16_t* out, int frames);

  unsigned generation_ = 1;
  int devices_ = 0;
  host::Host* host_ = nullptr;  // whose audio is open
  std::vector<Buffer*> playing_;
  DWORD master_ = 0xFFFFFFFFu;
};

// Validates a PCM format the mixer can play.
bool PlayableFormat(const WAVEFORMATEX& format);

}  // namespace zarn::dsound
