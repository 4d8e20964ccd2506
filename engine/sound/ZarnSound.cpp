/*
 * Wraps one DirectSound device and the multimedia master volumes. Create must come first: until it
 * succeeds, disabled stays 1 and the device calls return DSERR_UNINITIALIZED. Each primary-buffer
 * call makes a primary buffer object, uses it and releases it at once. Enable3D keeps only the
 * listener taken from it; this class's listener calls and ZarnSoundBuffer's 3-D settings commit
 * through that listener. The volume calls need no device.
 */
#include "sound/ZarnSound.h"

#include <cstring>

namespace {

// percent * 65535 / 100, cut to 16 bits: a percentage above 100 wraps, as callers expect.
DWORD VolumeWord(BYTE leftPercent, BYTE rightPercent) {
  // Example: left 50 and right 100 give 50 * 65535 / 100 = 32767 and 65535, so the word is
  // 0xFFFF7FFF. A percentage of 150 gives 98302, which is cut to 32766.
  DWORD left = (static_cast<DWORD>(leftPercent) * 65535u / 100u) & 0xFFFFu;
  DWORD right = (static_cast<DWORD>(rightPercent) * 65535u / 100u) & 0xFFFFu;
  return (right << 16) | left;
}

}  // namespace

ZarnSound::ZarnSound() : disabled(1), device(nullptr), caps(), listener(nullptr) {}

ZarnSound::~ZarnSound() { ReleaseDevice(); }

// The listener is released before the device it came from. Both pointers end null, so a second
// call, or the destructor after a failed Create, does nothing.
void ZarnSound::ReleaseDevice() {
  if (listener) listener->Release();
  listener = nullptr;
  if (device) device->Release();
  device = nullptr;
}

HRESULT ZarnSound::Create(HWND window, BOOL exclusive) {
  // A second Create replaces the device rather than leaking it.
  ReleaseDevice();
  // This is set before anything can fail, so a failed Create leaves plays silent instead of
  // running on a half-made device.
  disabled = 1;
  HRESULT hr = DirectSoundCreate(nullptr, &device, nullptr);
  if (hr != DS_OK) {
    device = nullptr;
    return hr;
  }
  hr = device->SetCooperativeLevel(window, exclusive ? DSSCL_EXCLUSIVE : DSSCL_NORMAL);
  if (hr != DS_OK) return hr;
  disabled = 0;
  // Exclusive mode also sets the primary format to 22050 Hz, 16-bit stereo. disabled is already 0
  // here, so a failure of this step is returned but sounds still play.
  if (exclusive) return SetPrimaryFormat(22050, TRUE, TRUE);
  return DS_OK;
}

HRESULT ZarnSound::GetCaps() {
  if (!device) return DSERR_UNINITIALIZED;
  // DSCAPS must carry its own size before the device fills it.
  caps.dwSize = sizeof(DSCAPS);
  return device->GetCaps(&caps);
}

// This has no device check because every caller tests device first. The output is cleared first,
// so a failed creation leaves no stale pointer for the caller to release.
HRESULT ZarnSound::CreatePrimary(DWORD flags, IDirectSoundBuffer** primary) {
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = flags;
  *primary = nullptr;
  return device->CreateSoundBuffer(&desc, primary, nullptr);
}

HRESULT ZarnSound::SetPrimaryFormat(DWORD samplesPerSecond, BOOL sixteenBits, BOOL stereo) {
  if (!device) return DSERR_UNINITIALIZED;
  IDirectSoundBuffer* primary = nullptr;
  HRESULT hr = CreatePrimary(DSBCAPS_PRIMARYBUFFER, &primary);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX format;
  std::memset(&format, 0, sizeof(format));
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = stereo ? 2 : 1;
  format.nSamplesPerSec = samplesPerSecond;
  format.wBitsPerSample = sixteenBits ? 16 : 8;
  // Example: 16-bit stereo gives a frame of 16 / 8 * 2 = 4 bytes, and at 22050 Hz that makes 88200
  // bytes a second.
  format.nBlockAlign = static_cast<WORD>(format.wBitsPerSample / 8 * format.nChannels);
  format.nAvgBytesPerSec = format.nBlockAlign * samplesPerSecond;
  format.cbSize = 0;
  hr = primary->SetFormat(&format);
  primary->Release();
  return hr;
}

HRESULT ZarnSound::LoopPrimary(BOOL on) {
  if (!device) return DSERR_UNINITIALIZED;
  IDirectSoundBuffer* primary = nullptr;
  HRESULT hr = CreatePrimary(DSBCAPS_PRIMARYBUFFER, &primary);
  if (FAILED(hr)) return hr;
  hr = on ? primary->Play(0, 0, DSBPLAY_LOOPING) : primary->Stop();
  primary->Release();
  return hr;
}

HRESULT ZarnSound::Enable3D() {
  if (!device) return DSERR_UNINITIALIZED;
  IDirectSoundBuffer* primary = nullptr;
  // The primary buffer must be made with DSBCAPS_CTRL3D before the listener interface can be asked
  // of it.
  HRESULT hr = CreatePrimary(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, &primary);
  if (FAILED(hr)) return hr;
  // A second Enable3D replaces the listener rather than leaking it.
  if (listener) listener->Release();
  listener = nullptr;
  hr = primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener));
  if (FAILED(hr)) {
    listener = nullptr;
    primary->Release();
    return hr;
  }
  primary->Release();  // the listener keeps it alive
  return DS_OK;
}

HRESULT ZarnSound::SetListenerFactors(D3DVALUE doppler, D3DVALUE rolloff, D3DVALUE distance) {
  if (!listener) return DSERR_UNINITIALIZED;
  // Each factor is deferred, and the three take effect together at CommitDeferredSettings. A
  // failing setter returns before the commit, so the earlier ones stay pending until a later
  // commit.
  HRESULT hr = listener->SetDopplerFactor(doppler, DS3D_DEFERRED);
  if (FAILED(hr)) return hr;
  hr = listener->SetRolloffFactor(rolloff, DS3D_DEFERRED);
  if (FAILED(hr)) return hr;
  hr = listener->SetDistanceFactor(distance, DS3D_DEFERRED);
  if (FAILED(hr)) return hr;
  return listener->CommitDeferredSettings();
}

HRESULT ZarnSound::SetListener(D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE frontX, D3DVALUE frontY,
                               D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY, D3DVALUE topZ,
                               BOOL setOrientation) {
  if (!listener) return DSERR_UNINITIALIZED;
  HRESULT hr = listener->SetPosition(x, y, z, DS3D_DEFERRED);
  if (FAILED(hr)) return hr;
  if (setOrientation) {
    hr = listener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
  }
  return listener->CommitDeferredSettings();
}

HRESULT ZarnSound::SetMidiVolume(BYTE leftPercent, BYTE rightPercent) {
  MIDIOUTCAPSA outputCaps;
  // Only output device 0 is asked and set. A device that cannot be asked gives DSERR_NODRIVER, and
  // one without volume control gives E_NOTIMPL. Otherwise the MMRESULT is returned as it is, so
  // success is 0, the same as DS_OK.
  if (midiOutGetDevCapsA(0, &outputCaps, sizeof(outputCaps)) != MMSYSERR_NOERROR)
    return DSERR_NODRIVER;
  if (!(outputCaps.dwSupport & MIDICAPS_VOLUME)) return E_NOTIMPL;
  return static_cast<HRESULT>(midiOutSetVolume(nullptr, VolumeWord(leftPercent, rightPercent)));
}

HRESULT ZarnSound::SetWaveVolume(BYTE leftPercent, BYTE rightPercent) {
  WAVEOUTCAPSA outputCaps;
  if (waveOutGetDevCapsA(0, &outputCaps, sizeof(outputCaps)) != MMSYSERR_NOERROR)
    return DSERR_NODRIVER;
  if (!(outputCaps.dwSupport & WAVECAPS_VOLUME)) return E_NOTIMPL;
  return static_cast<HRESULT>(waveOutSetVolume(nullptr, VolumeWord(leftPercent, rightPercent)));
}

HRESULT ZarnSound::SetAuxVolume(BYTE leftPercent, BYTE rightPercent) {
  AUXCAPSA outputCaps;
  if (auxGetDevCapsA(0, &outputCaps, sizeof(outputCaps)) != MMSYSERR_NOERROR) return DSERR_NODRIVER;
  if (!(outputCaps.dwSupport & AUXCAPS_VOLUME)) return E_NOTIMPL;
  return static_cast<HRESULT>(auxSetVolume(0, VolumeWord(leftPercent, rightPercent)));
}

DWORD ZarnSound::GetMidiVolume() {
  DWORD volume = 0;
  // A failed query returns 0, which looks the same as a muted output.
  if (midiOutGetVolume(nullptr, &volume) != MMSYSERR_NOERROR) return 0;
  return volume;
}

DWORD ZarnSound::GetWaveVolume() {
  DWORD volume = 0;
  if (waveOutGetVolume(nullptr, &volume) != MMSYSERR_NOERROR) return 0;
  return volume;
}

DWORD ZarnSound::GetAuxVolume() {
  DWORD volume = 0;
  if (auxGetVolume(0, &volume) != MMSYSERR_NOERROR) return 0;
  return volume;
}
