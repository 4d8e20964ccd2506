// Secondary sound buffers and their 3-D controls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dsound/dsound_internal.h"
#include "platform/testing.h"

namespace zarn::dsound {
namespace {

// Brings both widths to the signed 16-bit scale. 8-bit samples are unsigned around 128 and scaled
// by 256, so 0 becomes -32768 and 255 becomes 32512. 16-bit samples are read little-endian byte by
// byte.
template <int kBits>
inline int32_t SampleAt(const uint8_t* p) {
  if constexpr (kBits == 8) {
    return (static_cast<int32_t>(p[0]) - 128) * 256;
  } else {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
}

// At the output rate every frame is copied as it is.
template <int kBits, int kChannels>
bool CopyFrames(const uint8_t* data, uint32_t frames, uint64_t* phase, bool looping,
                int32_t gainLeft, int32_t gainRight, int32_t* acc, int n) {
  constexpr int kBytes = kBits / 8;
  constexpr int kAlign = kBytes * kChannels;
  // `phase` counts in frames times kOutputRate. For example, 10·kOutputRate+7 gives frame 10 with
  // fraction 7, and the fraction is carried unchanged into the new phase.
  uint64_t index = *phase / kOutputRate;
  const uint64_t fraction = *phase % kOutputRate;
  for (int i = 0; i < n; ++i) {
    // A looping voice wraps to its first frame. A one-shot stops partway through the chunk,
    // leaving the rest of `acc` untouched and `*phase` not written.
    if (index >= frames) {
      if (!looping) return false;
      index %= frames;
    }
    const uint8_t* a = data + static_cast<size_t>(index) * kAlign;
    int32_t left = SampleAt<kBits>(a);
    int32_t right = kChannels == 2 ? SampleAt<kBits>(a + kBytes) : left;
    // The gains are Q15, so the shift by 15 scales each sample by gain/32768. A mono source feeds
    // the same sample to both sides.
    acc[2 * i] += (left * gainLeft) >> 15;
    acc[2 * i + 1] += (right * gainRight) >> 15;
    ++index;
  }
  // A one-shot that ends exactly at the end of the chunk is reported as finished here, not on the
  // next pass.
  if (index >= frames) {
    if (!looping) return false;
    index %= frames;
  }
  *phase = index * kOutputRate + fraction;
  return true;
}

template <int kBits>
void ToFloat(const uint8_t* data, size_t samples, float* out) {
  constexpr int kBytes = kBits / 8;
  for (size_t i = 0; i < samples; ++i)
    out[i] = static_cast<float>(SampleAt<kBits>(data + i * kBytes));
}

// A converted sample, rounded; held within twice the 16-bit range, where a filter's overshoot
// ends, so that a gain cannot overflow.
inline int32_t Rounded(float v) {
  // Rounds half away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  v = std::clamp(v, -65536.0f, 65535.0f);
  return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f);
}

// Input frames the resampler is given at once: enough for a pass at the highest frequency.
constexpr uint32_t kMaxFeed = 1536;
// Output frames a restart may run through to put the sound before the play position into the
// filter exactly; longer ones start a fraction of a frame off.
constexpr uint64_t kMaxPrime = 8192;

// Euclid's algorithm. For example, (12, 18) goes to (18, 12), then (12, 6), then (6, 0), giving 6.
uint64_t Gcd(uint64_t a, uint64_t b) {
  while (b) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Rejects NaN and infinity for every 3-D setter that takes a D3DVALUE.
bool Finite(D3DVALUE v) { return std::isfinite(v); }

// The 3-D view of a buffer: a tear-off that keeps its buffer alive.
class Buffer3D final : public zarn::RefCounted<IDirectSound3DBuffer> {
 public:
  // The reference taken here on the buffer is dropped in the destructor, so the buffer outlives
  // every view of it.
  explicit Buffer3D(Buffer* buffer) : buffer_(buffer) { buffer_->AddRef(); }
  Buffer3D(const Buffer3D&) = delete;
  Buffer3D& operator=(const Buffer3D&) = delete;

  // Asking for IDirectSoundBuffer hands back the buffer itself and raises the buffer's count, not
  // this view's.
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
  // Either pointer may be null, but not both.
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
  // The inside angle may not exceed the outside one; for example, 90 inside and 60 outside is
  // refused.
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

  // Reads from the buffer's live `source` settings, not from `pending`.
  template <typename T>
  HRESULT Get(T* out, T Source3D::*field) {
    return Get3D(out, buffer_->source, field);
  }
  // Deferred settings wait in `pending`; immediate ones go to both copies.
  template <typename F>
  HRESULT Set(DWORD apply, F change) {
    // Set3D is given Follow3D to run after a change, so that the heard pitch can follow the new
    // Doppler state.
    return Set3D(apply, "Set3D", buffer_->pending, buffer_->source, change,
                 [this] { buffer_->Follow3D(); });
  }

  Buffer* buffer_;
};

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A control's value, where the buffer was made with that control.
template <typename T>
HRESULT ReadControl(T* out, DWORD flags, DWORD control, T value) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!(flags & control)) return DSERR_CONTROLUNAVAIL;
  *out = value;
  return DS_OK;
}

}  // namespace

// `frames_` is bytes divided by block size; for example, 4000 bytes at 4 bytes per frame gives
// 1000 frames. The sample memory is shared with duplicates. The buffer holds a reference on its
// device and is registered with it until the destructor runs.
Buffer::Buffer(Device* device, DWORD flags, const WAVEFORMATEX& format,
               std::shared_ptr<SampleMemory> memory)
    : device_(device),
      flags_(flags),
      format_(format),
      memory_(std::move(memory)),
      frames_(static_cast<DWORD>(memory_->bytes.size() / format.nBlockAlign)),
      setFrequency_(format.nSamplesPerSec),
      frequency_(format.nSamplesPerSec) {
  // GetFormat then reports a plain WAVEFORMATEX with no extra bytes.
  format_.cbSize = 0;
  device_->AddRef();
  device_->Add(this);
}

// The voice is taken out of the mixer under the audio lock before the device forgets it, so the
// mixer cannot reach a buffer that is being destroyed.
Buffer::~Buffer() {
  {
    AudioLock lock;
    Mixer::Get().Stop(this);
  }
  device_->Remove(this);
  device_->Release();
}

// The copy shares the same SampleMemory and copies volume, pan, frequency and both sets of 3-D
// settings. Its play position, looping, lost state and resampler start fresh.
Buffer* Buffer::Duplicate() const {
  Buffer* copy = new (std::nothrow) Buffer(device_, flags_, format_, memory_);
  if (!copy) return nullptr;
  copy->volume_ = volume_;
  copy->pan_ = pan_;
  copy->setFrequency_ = setFrequency_;
  copy->frequency_ = frequency_;
  copy->gainLeft_ = gainLeft_;
  copy->gainRight_ = gainRight_;
  copy->source = source;
  copy->pending = pending;
  return copy;
}

// Each request for the 3-D interface makes a new Buffer3D, and only buffers made with
// DSBCAPS_CTRL3D offer it.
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

// A phase at or past the end reads as frame 0. For example, frame 250 with 4-byte frames gives
// 1000.
DWORD Buffer::PlayBytes() const {
  uint64_t index = phase_ / kOutputRate;
  if (index >= frames_) index = 0;
  return static_cast<DWORD>(index) * format_.nBlockAlign;
}

// `feed_` can be negative after Prime backs up before the start, so it is wrapped into range. With
// 1000 frames, a feed of -3 reads as frame 997.
DWORD Buffer::WriteBytes() const {
  if (!Resampled() || !resampler_) return PlayBytes();
  int64_t index = feed_ % static_cast<int64_t>(frames_);
  if (index < 0) index += frames_;
  return static_cast<DWORD>(index) * format_.nBlockAlign;
}

HRESULT Buffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
  if (FaultHit("GetCurrentPosition")) return DSERR_GENERIC;
  AudioLock lock;
  // The write cursor stands where the mixer has read to: a resampled voice reads ahead of
  // what it plays by the filter's reach, one at the output rate takes nothing ahead.
  if (playCursor) *playCursor = PlayBytes();
  if (writeCursor) *writeCursor = WriteBytes();
  return DS_OK;
}

// Copies at most `size` bytes. `written` receives the count copied, or the full struct size when
// `format` is null.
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
  return ReadControl(volume, flags_, DSBCAPS_CTRLVOLUME, volume_);
}

HRESULT Buffer::GetPan(LPLONG pan) { return ReadControl(pan, flags_, DSBCAPS_CTRLPAN, pan_); }

HRESULT Buffer::GetFrequency(LPDWORD frequency) {
  return ReadControl(frequency, flags_, DSBCAPS_CTRLFREQUENCY, setFrequency_);
}

HRESULT Buffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  AudioLock lock;
  // When FaultHit reports "BufferLost", the buffer becomes lost and stops, as a real loss would.
  // Later Lock and Play calls then fail until Restore.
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

// Writes go to a staging copy that all outstanding locks share, and they reach the played samples
// only in Unlock. A range past the end wraps into `part2`: with 1000 bytes, offset 900 and 300
// bytes give 100 bytes at 900 and 200 at 0.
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
    // The offset comes from WriteBytes, so new data lands where the mixer has not yet read.
    GetCurrentPosition(nullptr, &offset);
  }
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  DWORD first = std::min(bytes, size - offset);
  DWORD second = bytes - first;
  // A range that wraps needs both second-part pointers; one that fits in place accepts them as
  // null.
  if (second && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  SampleMemory& m = *memory_;
  // The staging copy is taken only by the first outstanding lock. If its allocation fails, the
  // call returns without counting a lock.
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
  // `a - base <= size` lets a zero-length part point just past the end.
  auto inside = [&](LPVOID p, DWORD n) {
    uintptr_t a = Address(p);
    return a >= base && a - base <= size && n <= size - (a - base);
  };
  if (!inside(part1, bytes1) || (part2 && !inside(part2, bytes2))) return DSERR_INVALIDPARAM;
  // When FaultHit reports "Unlock", the data is not copied back, but the lock is still released
  // below.
  HRESULT hr = FaultHit("Unlock") ? DSERR_GENERIC : DS_OK;
  if (hr == DS_OK) {
    AudioLock lock;
    // Each part goes back to the same offset in the played bytes, under the audio lock so the
    // mixer never reads a half-written copy.
    std::memcpy(m.bytes.data() + (Address(part1) - base), part1, bytes1);
    if (part2 && bytes2) std::memcpy(m.bytes.data() + (Address(part2) - base), part2, bytes2);
  }
  // Swapping with an empty vector frees the staging memory once no lock is left.
  if (--m.locks == 0) std::vector<uint8_t>().swap(m.staging);
  return hr;
}

// The device must have a cooperative level. The looping flag is replaced on each Play, and the
// position is kept, so a stopped voice resumes where it stopped.
HRESULT Buffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  if (lost_) return DSERR_BUFFERLOST;
  if (device_->level() == 0) return DSERR_PRIOLEVELNEEDED;
  if (FaultHit("Play")) return DSERR_GENERIC;
  AudioLock lock;
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  // The resampler is made before `playing_` is set, so running out of memory leaves the voice
  // stopped.
  if (!EnsureResampler()) return DSERR_OUTOFMEMORY;
  playing_ = true;
  Mixer::Get().Start(this);
  return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(DWORD position) {
  if (position >= memory_->bytes.size()) return DSERR_INVALIDPARAM;
  if (FaultHit("SetCurrentPosition")) return DSERR_GENERIC;
  AudioLock lock;
  // Offsets round down to a whole frame; for example, 1003 with 4-byte frames becomes frame 250.
  phase_ = static_cast<uint64_t>(position / format_.nBlockAlign) * kOutputRate;
  feed_ = static_cast<int64_t>(position / format_.nBlockAlign);
  // A jump: the filter's history belongs to the old place; it takes the sound before the new
  // one, as a voice first played from there does.
  if (resampler_ && Resampled()) RestartResampler();
  return DS_OK;
}

HRESULT Buffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

void Buffer::UpdateGains() {
  // Pan lowers only the opposite side. With volume -500 and pan 300, the left gain comes from -800
  // and the right from -500.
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
  // DSBFREQUENCY_ORIGINAL is turned into the format's rate before the range check.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  if (FaultHit("SetFrequency")) return DSERR_GENERIC;
  AudioLock lock;
  const DWORD old = setFrequency_;
  setFrequency_ = frequency;
  // If the new rate cannot get a resampler, the earlier rate is put back and the voice keeps
  // playing as it was.
  if (!PlayAt(HeardFrequency())) {
    setFrequency_ = old;
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

DWORD Buffer::HeardFrequency() const {
  // Only 3-D buffers take the Doppler ratio. For example, a ratio of 1.1 on 22050 gives 24255,
  // which is then held inside the allowed frequency range.
  if (!(flags_ & DSBCAPS_CTRL3D)) return setFrequency_;
  const double ratio = DopplerRatio(device_->listener, source);
  if (ratio == 1.0) return setFrequency_;
  // The resampler's input per pass is sized for the highest frequency.
  const double hz = std::clamp(std::round(setFrequency_ * ratio), double(DSBFREQUENCY_MIN),
                               double(DSBFREQUENCY_MAX));
  return static_cast<DWORD>(hz);
}

// Sets the rate the mixer plays at; on the copied path nothing more is needed. A resampler that
// cannot take the new rate is dropped and made again. On failure, the old rate is restored.
bool Buffer::PlayAt(DWORD hz) {
  const DWORD old = frequency_;
  const bool wasResampled = Resampled();
  frequency_ = hz;
  if (!Resampled()) return true;
  if (resampler_ && !resampler_->SetRate(hz)) resampler_.reset();
  if (!resampler_) {
    if (!EnsureResampler()) {
      frequency_ = old;
      return false;
    }
  } else if (!wasResampled) {
    RestartResampler();  // what it held is from before the copied stretch
  }
  return true;
}

// Recomputes the heard pitch from the current listener and source.
void Buffer::Follow3D() {
  // Should memory run out, the voice keeps the pitch it had.
  if (flags_ & DSBCAPS_CTRL3D) PlayAt(HeardFrequency());
}

HRESULT Buffer::Stop() {
  if (FaultHit("Stop")) return DSERR_GENERIC;
  AudioLock lock;
  // The position is not reset, unlike the end of a one-shot in Mix.
  playing_ = false;
  Mixer::Get().Stop(this);
  return DS_OK;
}

HRESULT Buffer::Restore() {
  if (FaultHit("Restore")) return DSERR_BUFFERLOST;
  // Only clears the lost state; the sample data is kept.
  lost_ = false;
  return DS_OK;
}

bool Buffer::EnsureResampler() {
  // Nothing is made for a voice on the copied path, or when a resampler already exists.
  if (!Resampled() || resampler_) return true;
  resampler_ = Resampler::Make(format_.nChannels, frequency_);
  if (!resampler_) return false;
  RestartResampler();
  return true;
}

void Buffer::RestartResampler() {
  resampler_->Reset();
  // Feeding restarts at the frame under the play position. At phase 0 there is no sound before it
  // to prime with.
  feed_ = static_cast<int64_t>(phase_ / kOutputRate);
  if (phase_ != 0) Prime();
}

// Starts the filter some frames before the play position and runs it up to there, so that
// it holds the sound that led up to it. The start is a whole frame that the output reaches
// exactly: `back` input frames take `skip` output frames.
void Buffer::Prime() {
  // For example, when f is half of kOutputRate, inStep is 1 and outStep is 2. A reach of 16 then
  // gives 16 steps: `back` is 16 input frames and `skip` is 32 output frames.
  const uint64_t f = frequency_, g = Gcd(f, kOutputRate);
  const uint64_t inStep = f / g, outStep = kOutputRate / g;
  const uint64_t reach = resampler_->Lookahead();
  const uint64_t steps = (reach + inStep - 1) / inStep;
  uint64_t back = steps * inStep, skip = steps * outStep;
  // When exact alignment would need more than kMaxPrime output frames, only the filter's reach is
  // backed up, and the output count is rounded to the nearest frame.
  if (skip > kMaxPrime) {
    back = reach;
    skip = (reach * kOutputRate + f / 2) / f;
  }
  feed_ -= static_cast<int64_t>(back);
  // The primed output is thrown away; only the filter's history is kept.
  float scratch[kMixChunk * 2];
  while (skip > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(skip, kMixChunk));
    uint32_t made = Resample(scratch, n);
    if (made == 0) break;
    skip -= made;
  }
}

// Reads `count` frames from `from` as floats. A looping voice wraps, while a one-shot reads
// silence before frame 0 and past its end. With 1000 frames, `from` -3 and `count` 10 give 3
// silent frames, then frames 0 to 6.
void Buffer::Gather(int64_t from, uint32_t count, float* out) const {
  const int channels = format_.nChannels;
  const int64_t frames = frames_;
  const uint8_t* data = memory_->bytes.data();
  while (count > 0) {
    int64_t at = from;
    if (looping_) {
      at %= frames;
      if (at < 0) at += frames;
    }
    uint32_t run;
    // The run of silence reaches only to frame 0 when before the start, or covers the rest of the
    // request when past the end.
    if (at < 0 || at >= frames) {
      run = at < 0 ? static_cast<uint32_t>(std::min<int64_t>(count, -at)) : count;
      std::fill(out, out + static_cast<size_t>(run) * channels, 0.0f);
    } else {
      run = static_cast<uint32_t>(std::min<int64_t>(count, frames - at));
      const uint8_t* p = data + static_cast<size_t>(at) * format_.nBlockAlign;
      if (format_.wBitsPerSample == 8) {
        ToFloat<8>(p, static_cast<size_t>(run) * channels, out);
      } else {
        ToFloat<16>(p, static_cast<size_t>(run) * channels, out);
      }
    }
    out += static_cast<size_t>(run) * channels;
    from += run;
    count -= run;
  }
}

uint32_t Buffer::Resample(float* out, uint32_t frames) {
  const int channels = format_.nChannels;
  float in[kMaxFeed * 2];
  uint32_t made = 0;
  while (made < frames) {
    // Enough input for the frames still wanted and the filter's reach beyond them.
    uint64_t need =
        (static_cast<uint64_t>(frames - made) * frequency_ + kOutputRate - 1) / kOutputRate +
        resampler_->Lookahead() + 2;
    uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(need, kMaxFeed));
    uint32_t put = frames - made;
    Gather(feed_, taken, in);
    // Process reports in `taken` how much input it consumed and in `put` how much output it made,
    // and the feed moves only by what was consumed.
    resampler_->Process(in, &taken, out + static_cast<size_t>(made) * channels, &put);
    feed_ += taken;
    // A negative feed stays negative after `%`, which Gather and WriteBytes both handle.
    if (looping_) feed_ %= static_cast<int64_t>(frames_);
    made += put;
    // A pass that consumes nothing and makes nothing ends the loop, so a stalled filter cannot
    // spin.
    if (taken == 0 && put == 0) break;
  }
  return made;
}

// Puts the voice back at its first frame and clears the filter's history, so the next Play starts
// clean.
void Buffer::Rewind() {
  playing_ = false;
  phase_ = 0;
  feed_ = 0;
  if (resampler_) resampler_->Reset();
}

bool Buffer::Mix(int32_t* acc, int frames, const Listener3D& listener) {
  // A 3-D buffer replaces the pan gains with its volume times the spatial gains from the listener
  // and source.
  int32_t left = gainLeft_, right = gainRight_;
  if (flags_ & DSBCAPS_CTRL3D) {
    double l = 1, r = 1;
    SpatialGains(listener, source, (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE) != 0, &l, &r);
    double v = DecibelGain(volume_);
    left = ToQ15(v * l);
    right = ToQ15(v * r);
  }
  const uint8_t* data = memory_->bytes.data();
  const bool stereo = format_.nChannels == 2;
  bool more = true;
  if (!Resampled()) {
    if (format_.wBitsPerSample == 8) {
      more = stereo ? CopyFrames<8, 2>(data, frames_, &phase_, looping_, left, right, acc, frames)
                    : CopyFrames<8, 1>(data, frames_, &phase_, looping_, left, right, acc, frames);
    } else {
      more = stereo ? CopyFrames<16, 2>(data, frames_, &phase_, looping_, left, right, acc, frames)
                    : CopyFrames<16, 1>(data, frames_, &phase_, looping_, left, right, acc, frames);
    }
    // Keeps the feed on the copied position, so a later switch to the resampler starts from the
    // right frame.
    feed_ = static_cast<int64_t>(phase_ / kOutputRate);
  } else if (resampler_) {
    // A one-shot lasts exactly its frames at its frequency: the last output frame is the
    // last one that starts inside the data.
    const uint64_t end = static_cast<uint64_t>(frames_) * kOutputRate;
    uint32_t want = static_cast<uint32_t>(frames);
    if (!looping_)
      want = static_cast<uint32_t>(
          std::min<uint64_t>(want, (end - phase_ + frequency_ - 1) / frequency_));
    float out[kMixChunk * 2];
    const uint32_t made = Resample(out, want);
    for (uint32_t i = 0; i < made; ++i) {
      int32_t l = Rounded(out[stereo ? 2 * i : i]);
      int32_t r = stereo ? Rounded(out[2 * i + 1]) : l;
      acc[2 * i] += (l * left) >> 15;
      acc[2 * i + 1] += (r * right) >> 15;
    }
    // The phase advances by `frequency_` for each output frame, and a looping voice wraps inside
    // the data's length.
    phase_ += static_cast<uint64_t>(made) * frequency_;
    if (looping_) {
      phase_ %= end;
    } else if (phase_ >= end) {
      more = false;
    }
  } else {
    more = false;  // no memory for its resampler: the voice ends rather than hang silent
  }
  if (!more) Rewind();  // a one-shot play ends at the start again, as a new play expects
  return more;
}

}  // namespace zarn::dsound
