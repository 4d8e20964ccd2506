// Secondary sound buffers and their 3-D controls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dsound/dsound_internal.h"
#include "platform/testing.h"

namespace zarn::dsound {
namespace {

template <int kBits>
inline int32_t SampleAt(const uint8_t* p) {
  if constexpr (kBits == 8) {
    return (static_cast<int32_t>(p[0]) - 128) * 256;
  } else {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
}

// Linear interpolation between neighbouring frames; exact when the rates match.
template <int kBits, int kChannels>
bool MixFrames(const uint8_t* data, uint32_t frames, uint64_t* phase, uint64_t step, bool looping,
               int32_t gainLeft, int32_t gainRight, int32_t* acc, int n) {
  constexpr int kBytes = kBits / 8;
  constexpr int kAlign = kBytes * kChannels;
  const uint64_t end = static_cast<uint64_t>(frames) << 32;
  uint64_t ph = *phase;
  for (int i = 0; i < n; ++i) {
    if (ph >= end) {
      if (!looping) return false;
      ph %= end;
    }
    uint32_t index = static_cast<uint32_t>(ph >> 32);
    uint32_t next = index + 1 < frames ? index + 1 : (looping ? 0 : index);
    int32_t frac = static_cast<int32_t>((ph >> 17) & 0x7FFF);
    const uint8_t* a = data + static_cast<size_t>(index) * kAlign;
    const uint8_t* b = data + static_cast<size_t>(next) * kAlign;
    int32_t l0 = SampleAt<kBits>(a), l1 = SampleAt<kBits>(b);
    int32_t left = l0 + (((l1 - l0) * frac) >> 15);
    int32_t right = left;
    if constexpr (kChannels == 2) {
      int32_t r0 = SampleAt<kBits>(a + kBytes), r1 = SampleAt<kBits>(b + kBytes);
      right = r0 + (((r1 - r0) * frac) >> 15);
    }
    acc[2 * i] += (left * gainLeft) >> 15;
    acc[2 * i + 1] += (right * gainRight) >> 15;
    ph += step;
  }
  if (ph >= end) {
    if (!looping) return false;
    ph %= end;
  }
  *phase = ph;
  return true;
}

bool Finite(D3DVALUE v) { return std::isfinite(v); }

// The 3-D view of a buffer: a tear-off that keeps its buffer alive.
class Buffer3D final : public zarn::RefCounted<IDirectSound3DBuffer> {
 public:
  explicit Buffer3D(Buffer* buffer) : buffer_(buffer) { buffer_->AddRef(); }
  Buffer3D(const Buffer3D&) = delete;
  Buffer3D& operator=(const Buffer3D&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (riid == IID_IDirectSound3DBuffer) {
      AddRef();
      *out = static_cast<IDirectSound3DBuffer*>(this);
      return DS_OK;
    }
    if (riid == IID_IDirectSoundBuffer) {
      buffer_->AddRef();
      *out = static_cast<IDirectSoundBuffer*>(buffer_);
      return DS_OK;
    }
    return E_NOINTERFACE;
  }

  HRESULT GetPosition(D3DVECTOR* v) override { return Get(v, &Source3D::position); }
  HRESULT GetVelocity(D3DVECTOR* v) override { return Get(v, &Source3D::velocity); }
  HRESULT GetConeOrientation(D3DVECTOR* v) override { return Get(v, &Source3D::coneOrientation); }
  HRESULT GetMode(LPDWORD v) override { return Get(v, &Source3D::mode); }
  HRESULT GetMinDistance(D3DVALUE* v) override { return Get(v, &Source3D::minDistance); }
  HRESULT GetMaxDistance(D3DVALUE* v) override { return Get(v, &Source3D::maxDistance); }
  HRESULT GetConeOutsideVolume(LPLONG v) override { return Get(v, &Source3D::outsideVolume); }
  HRESULT GetConeAngles(LPDWORD inside, LPDWORD outside) override {
    if (!inside && !outside) return DSERR_INVALIDPARAM;
    if (inside) *inside = buffer_->source.insideAngle;
    if (outside) *outside = buffer_->source.outsideAngle;
    return DS_OK;
  }

  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.position = {x, y, z}; });
  }
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.velocity = {x, y, z}; });
  }
  HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.coneOrientation = {x, y, z}; });
  }
  HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override {
    if (inside > DS3D_MAXCONEANGLE || outside > DS3D_MAXCONEANGLE || inside > outside)
      return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) {
      s.insideAngle = inside;
      s.outsideAngle = outside;
    });
  }
  HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.outsideVolume = volume; });
  }
  HRESULT SetMode(DWORD mode, DWORD apply) override {
    if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.mode = mode; });
  }
  HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override {
    if (!Finite(distance) || distance <= 0) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.minDistance = distance; });
  }
  HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override {
    if (!Finite(distance) || distance <= 0) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Source3D& s) { s.maxDistance = distance; });
  }

 private:
  ~Buffer3D() override { buffer_->Release(); }

  template <typename T>
  HRESULT Get(T* out, T Source3D::*field) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = buffer_->source.*field;
    return DS_OK;
  }
  // Deferred settings wait in `pending`; immediate ones go to both copies.
  template <typename F>
  HRESULT Set(DWORD apply, F change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    if (FaultHit("Set3D")) return DSERR_GENERIC;
    AudioLock lock;
    change(buffer_->pending);
    if (apply == DS3D_IMMEDIATE) change(buffer_->source);
    return DS_OK;
  }

  Buffer* buffer_;
};

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

Buffer::Buffer(Device* device, DWORD flags, const WAVEFORMATEX& format,
               std::shared_ptr<SampleMemory> memory)
    : device_(device),
      flags_(flags),
      format_(format),
      memory_(std::move(memory)),
      frames_(static_cast<DWORD>(memory_->bytes.size() / format.nBlockAlign)),
      frequency_(format.nSamplesPerSec) {
  format_.cbSize = 0;
  device_->AddRef();
  device_->Add(this);
}

Buffer::~Buffer() {
  {
    AudioLock lock;
    Mixer::Get().Stop(this);
  }
  device_->Remove(this);
  device_->Release();
}

Buffer* Buffer::Duplicate() const {
  Buffer* copy = new (std::nothrow) Buffer(device_, flags_, format_, memory_);
  if (!copy) return nullptr;
  copy->volume_ = volume_;
  copy->pan_ = pan_;
  copy->frequency_ = frequency_;
  copy->gainLeft_ = gainLeft_;
  copy->gainRight_ = gainRight_;
  copy->source = source;
  copy->pending = pending;
  return copy;
}

HRESULT Buffer::QueryInterface(REFIID riid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (FaultHit("QueryInterface")) return E_NOINTERFACE;
  if (riid == IID_IDirectSoundBuffer) {
    AddRef();
    *out = static_cast<IDirectSoundBuffer*>(this);
    return DS_OK;
  }
  if (riid == IID_IDirectSound3DBuffer && (flags_ & DSBCAPS_CTRL3D)) {
    Buffer3D* view = new (std::nothrow) Buffer3D(this);
    if (!view) return DSERR_OUTOFMEMORY;
    *out = static_cast<IDirectSound3DBuffer*>(view);
    return DS_OK;
  }
  return E_NOINTERFACE;
}

DWORD Buffer::PlayBytes() const {
  uint32_t index = static_cast<uint32_t>(phase_ >> 32);
  if (index >= frames_) index = 0;
  return index * format_.nBlockAlign;
}

HRESULT Buffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
  if (FaultHit("GetCurrentPosition")) return DSERR_GENERIC;
  AudioLock lock;
  // The mixer takes nothing ahead of what it plays, so both cursors stand together.
  DWORD at = PlayBytes();
  if (playCursor) *playCursor = at;
  if (writeCursor) *writeCursor = at;
  return DS_OK;
}

HRESULT Buffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  if (!format && !written) return DSERR_INVALIDPARAM;
  DWORD n = sizeof(WAVEFORMATEX);
  if (format) {
    n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
    std::memcpy(format, &format_, n);
  }
  if (written) *written = n;
  return DS_OK;
}

HRESULT Buffer::GetVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT Buffer::GetPan(LPLONG pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT Buffer::GetFrequency(LPDWORD frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  *frequency = frequency_;
  return DS_OK;
}

HRESULT Buffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  AudioLock lock;
  if (!lost_ && FaultHit("BufferLost")) {
    lost_ = true;
    playing_ = false;
    Mixer::Get().Stop(this);
  }
  DWORD s = 0;
  if (playing_) s |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  if (lost_) s |= DSBSTATUS_BUFFERLOST;
  *status = s;
  return DS_OK;
}

HRESULT Buffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                     LPDWORD bytes2, DWORD flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (lost_) return DSERR_BUFFERLOST;
  if (FaultHit("Lock")) return DSERR_GENERIC;
  const DWORD size = static_cast<DWORD>(memory_->bytes.size());
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    GetCurrentPosition(nullptr, &offset);
  }
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  DWORD first = std::min(bytes, size - offset);
  DWORD second = bytes - first;
  if (second && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  SampleMemory& m = *memory_;
  if (m.locks == 0) {
    try {
      m.staging = m.bytes;
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
  }
  ++m.locks;
  *part1 = m.staging.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = second ? m.staging.data() : nullptr;
  if (bytes2) *bytes2 = second;
  return DS_OK;
}

HRESULT Buffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
  SampleMemory& m = *memory_;
  if (m.locks == 0 || !part1) return DSERR_INVALIDPARAM;
  const uintptr_t base = Address(m.staging.data()), size = m.staging.size();
  auto inside = [&](LPVOID p, DWORD n) {
    uintptr_t a = Address(p);
    return a >= base && a - base <= size && n <= size - (a - base);
  };
  if (!inside(part1, bytes1) || (part2 && !inside(part2, bytes2))) return DSERR_INVALIDPARAM;
  HRESULT hr = FaultHit("Unlock") ? DSERR_GENERIC : DS_OK;
  if (hr == DS_OK) {
    AudioLock lock;
    std::memcpy(m.bytes.data() + (Address(part1) - base), part1, bytes1);
    if (part2 && bytes2) std::memcpy(m.bytes.data() + (Address(part2) - base), part2, bytes2);
  }
  if (--m.locks == 0) std::vector<uint8_t>().swap(m.staging);
  return hr;
}

HRESULT Buffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  if (lost_) return DSERR_BUFFERLOST;
  if (device_->level() == 0) return DSERR_PRIOLEVELNEEDED;
  if (FaultHit("Play")) return DSERR_GENERIC;
  AudioLock lock;
  playing_ = true;
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  Mixer::Get().Start(this);
  return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(DWORD position) {
  if (position >= memory_->bytes.size()) return DSERR_INVALIDPARAM;
  if (FaultHit("SetCurrentPosition")) return DSERR_GENERIC;
  AudioLock lock;
  phase_ = static_cast<uint64_t>(position / format_.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT Buffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

void Buffer::UpdateGains() {
  gainLeft_ = ToQ15(DecibelGain(volume_ + (pan_ > 0 ? -pan_ : 0)));
  gainRight_ = ToQ15(DecibelGain(volume_ + (pan_ < 0 ? pan_ : 0)));
}

HRESULT Buffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  if (FaultHit("SetVolume")) return DSERR_GENERIC;
  AudioLock lock;
  volume_ = volume;
  UpdateGains();
  return DS_OK;
}

HRESULT Buffer::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  if (FaultHit("SetPan")) return DSERR_GENERIC;
  AudioLock lock;
  pan_ = pan;
  UpdateGains();
  return DS_OK;
}

HRESULT Buffer::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  if (FaultHit("SetFrequency")) return DSERR_GENERIC;
  AudioLock lock;
  frequency_ = frequency;
  return DS_OK;
}

HRESULT Buffer::Stop() {
  if (FaultHit("Stop")) return DSERR_GENERIC;
  AudioLock lock;
  playing_ = false;
  Mixer::Get().Stop(this);
  return DS_OK;
}

HRESULT Buffer::Restore() {
  if (FaultHit("Restore")) return DSERR_BUFFERLOST;
  lost_ = false;
  return DS_OK;
}

bool Buffer::Mix(int32_t* acc, int frames, const Listener3D& listener) {
  int32_t left = gainLeft_, right = gainRight_;
  if (flags_ & DSBCAPS_CTRL3D) {
    double l = 1, r = 1;
    SpatialGains(listener, source, (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE) != 0, &l, &r);
    double v = DecibelGain(volume_);
    left = ToQ15(v * l);
    right = ToQ15(v * r);
  }
  const uint64_t step = (static_cast<uint64_t>(frequency_) << 32) / kOutputRate;
  const uint8_t* data = memory_->bytes.data();
  bool more = false;
  const bool stereo = format_.nChannels == 2;
  if (format_.wBitsPerSample == 8) {
    more = stereo
               ? MixFrames<8, 2>(data, frames_, &phase_, step, looping_, left, right, acc, frames)
               : MixFrames<8, 1>(data, frames_, &phase_, step, looping_, left, right, acc, frames);
  } else {
    more = stereo
               ? MixFrames<16, 2>(data, frames_, &phase_, step, looping_, left, right, acc, frames)
               : MixFrames<16, 1>(data, frames_, &phase_, step, looping_, left, right, acc, frames);
  }
  if (!more) {
    // A one-shot play ends at the start again, as a new play expects.
    playing_ = false;
    phase_ = 0;
  }
  return more;
}

}  // namespace zarn::dsound
