// The sound device, its primary buffer and the 3-D listener.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dsound/dsound_internal.h"
#include "platform/testing.h"

// Interface identities: tags of our own, distinct from one another.
const GUID IID_IDirectSound = {0x5A534E44, 0x0001, 0x0000, {'z', 'a', 'r', 'n', 'd', 's', 0, 1}};
const GUID IID_IDirectSoundBuffer = {
    0x5A534E44, 0x0002, 0x0000, {'z', 'a', 'r', 'n', 'd', 's', 0, 2}};
const GUID IID_IDirectSound3DBuffer = {
    0x5A534E44, 0x0003, 0x0000, {'z', 'a', 'r', 'n', 'd', 's', 0, 3}};
const GUID IID_IDirectSound3DListener = {
    0x5A534E44, 0x0004, 0x0000, {'z', 'a', 'r', 'n', 'd', 's', 0, 4}};

namespace zarn::dsound {
namespace {

bool Finite(D3DVALUE v) { return std::isfinite(v); }

// A view of the device's primary buffer: its format and whether it is kept playing. Each
// creation gives its own view, with the capabilities it was asked for.
class Primary final : public zarn::RefCounted<IDirectSoundBuffer> {
 public:
  Primary(Device* device, DWORD flags) : device_(device), flags_(flags) { device_->AddRef(); }
  Primary(const Primary&) = delete;
  Primary& operator=(const Primary&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;

  // Both cursors always read 0, because the primary buffer's memory is never handed out. Either
  // pointer may be null, but not both.
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    if (!play && !write) return DSERR_INVALIDPARAM;
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  // Copies at most `size` bytes of the device's recorded format. With no format pointer, `written`
  // gets the full size a caller needs. For example, size 16 copies 16 bytes and writes 16, giving
  // a truncated format.
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
    if (!format && !written) return DSERR_INVALIDPARAM;
    DWORD n = sizeof(WAVEFORMATEX);
    if (format) {
      n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
      std::memcpy(format, &device_->primaryFormat, n);
    }
    if (written) *written = n;
    return DS_OK;
  }
  // A primary view offers no volume, pan or frequency control, whatever flags it was created with.
  HRESULT GetVolume(LPLONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetPan(LPLONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetFrequency(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = device_->primaryPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
  }
  // The mixer owns the output: the primary buffer's memory is never handed out.
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override {
    return DSERR_PRIOLEVELNEEDED;
  }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  // A play is accepted only with zero reserved and priority and the looping flag. Bad arguments
  // are reported before the armed fault is checked. The playing flag lives on the device, so every
  // primary view of it reports the same status.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0 || priority != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    if (FaultHit("Play")) return DSERR_GENERIC;
    device_->primaryPlaying = true;
    return DS_OK;
  }
  // No validation is needed: stopping an already stopped primary simply leaves the flag false.
  HRESULT Stop() override {
    if (FaultHit("Stop")) return DSERR_GENERIC;
    device_->primaryPlaying = false;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  // The output keeps its own rate; the format is recorded for what reads it back.
  HRESULT SetFormat(LPCWAVEFORMATEX format) override {
    if (!format) return DSERR_INVALIDPARAM;
    // level_ starts at 0, so a device whose cooperative level was never set is refused here.
    if (device_->level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!PlayableFormat(*format)) return DSERR_BADFORMAT;
    if (FaultHit("SetFormat")) return DSERR_GENERIC;
    device_->primaryFormat = *format;
    // Only the base WAVEFORMATEX is stored, and PCM carries no extra bytes, so GetFormat never
    // reports a tail that isn't kept.
    device_->primaryFormat.cbSize = 0;
    return DS_OK;
  }
  HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  // Nothing behind a primary view can be lost, so restoring always succeeds.
  HRESULT Restore() override { return DS_OK; }

  Device* device() const { return device_; }

 private:
  ~Primary() override { device_->Release(); }
  Device* device_;
  DWORD flags_;
};

// The listener keeps the primary buffer it came from alive.
class Listener final : public zarn::RefCounted<IDirectSound3DListener> {
 public:
  // Holds a reference on the primary view. device_ is cached from it and stays valid because the
  // primary in turn holds the device.
  explicit Listener(Primary* primary) : primary_(primary), device_(primary->device()) {
    primary_->AddRef();
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // A listener answers only for its own interface. The buffer interface stays with the primary
  // view it came from.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (riid != IID_IDirectSound3DListener) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectSound3DListener*>(this);
    return DS_OK;
  }

  // Reads the settings in force, so a deferred change is not seen until it is committed.
  HRESULT GetPosition(D3DVECTOR* v) override {
    if (!v) return DSERR_INVALIDPARAM;
    *v = device_->listener.position;
    return DS_OK;
  }
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override {
    if (!front || !top) return DSERR_INVALIDPARAM;
    *front = device_->listener.front;
    *top = device_->listener.top;
    return DS_OK;
  }
  HRESULT GetDistanceFactor(D3DVALUE* v) override { return Get(v, &Listener3D::distanceFactor); }
  HRESULT GetRolloffFactor(D3DVALUE* v) override { return Get(v, &Listener3D::rolloffFactor); }
  HRESULT GetDopplerFactor(D3DVALUE* v) override { return Get(v, &Listener3D::dopplerFactor); }

  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    // Non-finite coordinates are refused before anything reaches the settings the mixer's distance
    // and Doppler maths read.
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) { l.position = {x, y, z}; });
  }
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) { l.velocity = {x, y, z}; });
  }
  HRESULT SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE tx, D3DVALUE ty,
                         D3DVALUE tz, DWORD apply) override {
    for (D3DVALUE v : {fx, fy, fz, tx, ty, tz})
      if (!Finite(v)) return DSERR_INVALIDPARAM;
    // Front and top must span a plane, or there is no "right".
    double cx = double(ty) * fz - double(tz) * fy, cy = double(tz) * fx - double(tx) * fz,
           cz = double(tx) * fy - double(ty) * fx;
    // The cross product is computed in doubles, so squares of large float components cannot
    // overflow. For example, front (0,0,1) with top (0,1,0) gives (1,0,0) and passes. Top (0,0,2),
    // parallel to that front, gives zero and is refused, as does a zero vector for either.
    if (cx * cx + cy * cy + cz * cz == 0.0) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) {
      l.front = {fx, fy, fz};
      l.top = {tx, ty, tz};
    });
  }
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override {
    // Must be strictly positive, because the mixer divides the speed of sound by it.
    if (!Finite(factor) || factor <= 0) return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) { l.distanceFactor = factor; });
  }
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(factor >= DS3D_MINROLLOFFFACTOR && factor <= DS3D_MAXROLLOFFFACTOR))
      return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) { l.rolloffFactor = factor; });
  }
  HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override {
    if (!(factor >= DS3D_MINDOPPLERFACTOR && factor <= DS3D_MAXDOPPLERFACTOR))
      return DSERR_INVALIDPARAM;
    return Set(apply, [&](Listener3D& l) { l.dopplerFactor = factor; });
  }
  // Applies the pending listener and every buffer's pending source under one audio lock, so the
  // mixer sees them all change between two passes.
  HRESULT CommitDeferredSettings() override {
    if (FaultHit("CommitDeferredSettings")) return DSERR_GENERIC;
    AudioLock lock;
    device_->CommitAll();
    return DS_OK;
  }

 private:
  ~Listener() override { primary_->Release(); }

  HRESULT Get(D3DVALUE* out, D3DVALUE Listener3D::*field) {
    return Get3D(out, device_->listener, field);
  }
  template <typename F>
  HRESULT Set(DWORD apply, F change) {
    return Set3D(apply, "SetListener", device_->pendingListener, device_->listener, change,
                 [this] { device_->Follow3D(); });
  }

  Primary* primary_;
  Device* device_;
};

HRESULT Primary::QueryInterface(REFIID riid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // An armed fault makes every interface look unsupported, even the view's own.
  if (FaultHit("QueryInterface")) return E_NOINTERFACE;
  if (riid == IID_IDirectSoundBuffer) {
    AddRef();
    *out = static_cast<IDirectSoundBuffer*>(this);
    return DS_OK;
  }
  // A listener is handed out only when this view was created with DSBCAPS_CTRL3D. Each query
  // builds a new Listener, so two queries give two distinct objects that share the device's
  // settings.
  if (riid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_CTRL3D)) {
    Listener* listener = new (std::nothrow) Listener(this);
    if (!listener) return DSERR_OUTOFMEMORY;
    *out = static_cast<IDirectSound3DListener*>(listener);
    return DS_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace

// generation_ records the mixer generation this device joined under. After a mixer reset, the
// destructor's Leave carries a stale generation and is ignored.
Device::Device(unsigned generation) : generation_(generation) {
  // The usual power-on format of a primary buffer: 22050 Hz, 8 bits, stereo.
  primaryFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
}

Device::~Device() { Mixer::Get().Leave(generation_); }

HRESULT Device::QueryInterface(REFIID riid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (riid != IID_IDirectSound) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IDirectSound*>(this);
  return DS_OK;
}

// Removes every occurrence of the pointer; a pointer not in the list changes nothing.
void Device::Remove(Buffer* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void Device::CommitAll() {
  // The listener is copied first, so each buffer's Commit retunes against the new listener rather
  // than the old one.
  listener = pendingListener;
  for (Buffer* b : buffers_) b->Commit();
}

void Device::Follow3D() {
  for (Buffer* b : buffers_) b->Follow3D();
}

HRESULT Device::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                                  LPUNKNOWN outer) {
  if (!desc || !buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // dwSize must equal sizeof(DSBUFFERDESC) exactly, so a structure of any other size is refused.
  if (desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  if (FaultHit("CreateSoundBuffer")) return DSERR_GENERIC;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary request must leave size and format empty; its format is set later through
    // SetFormat.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    Primary* primary = new (std::nothrow) Primary(this, desc->dwFlags);
    if (!primary) return DSERR_OUTOFMEMORY;
    *buffer = primary;
    return DS_OK;
  }
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  // The caller's format is copied, so nothing the caller owns is kept.
  WAVEFORMATEX format = *desc->lpwfxFormat;
  if (!PlayableFormat(format)) return DSERR_BADFORMAT;
  DWORD bytes = desc->dwBufferBytes;
  // Besides the size bounds, the block-align check ensures the buffer holds at least one whole
  // frame.
  if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX || bytes < format.nBlockAlign)
    return DSERR_INVALIDPARAM;
  std::shared_ptr<SampleMemory> memory;
  // Both allocations throw rather than return null, so they are caught and reported as
  // DSERR_OUTOFMEMORY. 8-bit PCM is unsigned with silence at 0x80; 16-bit PCM is signed with
  // silence at 0.
  try {
    memory = std::make_shared<SampleMemory>();
    // New memory holds silence.
    memory->bytes.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  Buffer* created = new (std::nothrow) Buffer(this, desc->dwFlags, format, std::move(memory));
  if (!created) return DSERR_OUTOFMEMORY;
  {
    AudioLock lock;
    created->Follow3D();  // a listener already moving is heard so from the first play
  }
  *buffer = created;
  return DS_OK;
}

HRESULT Device::GetCaps(LPDSCAPS caps) {
  // The caller's structure is replaced wholesale, so its unlisted fields come back zero.
  if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  if (FaultHit("GetCaps")) return DSERR_GENERIC;
  DSCAPS c{};
  c.dwSize = sizeof(DSCAPS);
  c.dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
              DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER | DSCAPS_SECONDARYMONO |
              DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  c.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  c.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  c.dwPrimaryBuffers = 1;
  *caps = c;  // no hardware buffers or memory: everything is mixed in software
  return DS_OK;
}

HRESULT Device::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
  if (!original || !duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  Buffer* source = dynamic_cast<Buffer*>(original);
  // A primary view is a different class, so the cast fails and it cannot be duplicated, any more
  // than a buffer from another device.
  if (!source || source->device() != this) return DSERR_INVALIDCALL;  // primary or foreign
  // An armed fault is reported as running out of memory, the same result as a failed Duplicate.
  if (FaultHit("DuplicateSoundBuffer")) return DSERR_OUTOFMEMORY;
  Buffer* copy = source->Duplicate();
  if (!copy) return DSERR_OUTOFMEMORY;
  *duplicate = copy;
  return DS_OK;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD level) {
  if (!window || !IsWindow(window)) return DSERR_INVALIDPARAM;
  // The level is checked as a number between DSSCL_NORMAL and DSSCL_WRITEPRIMARY.
  // Primary::SetFormat reads the stored level back.
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  if (FaultHit("SetCooperativeLevel")) return DSERR_GENERIC;
  level_ = level;
  return DS_OK;
}

}  // namespace zarn::dsound

HRESULT DirectSoundCreate(LPCGUID guid, LPDIRECTSOUND* device, LPUNKNOWN outer) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (guid) return DSERR_NODRIVER;  // only the default device exists
  if (zarn::FaultHit("DirectSoundCreate")) return DSERR_NODRIVER;
  unsigned generation = 0;
  // The first device opens the host's audio output; if that fails, no device is created.
  if (!zarn::dsound::Mixer::Get().Join(&generation)) return DSERR_NODRIVER;
  auto* created = new (std::nothrow) zarn::dsound::Device(generation);
  if (!created) {
    // Undoes the Join so the mixer's device count stays balanced and the audio output can close.
    zarn::dsound::Mixer::Get().Leave(generation);
    return DSERR_OUTOFMEMORY;
  }
  *device = created;
  return DS_OK;
}
