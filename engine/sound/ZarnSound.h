// The program's sound device: the DirectSound device for its window, the primary buffer's
// format, a 3-D listener, and the master volumes of the MIDI, wave and auxiliary outputs.
#pragma once

#include "platform/dsound.h"
#include "platform/mmsystem.h"
#include "platform/win32.h"

class ZarnSound {
 public:
  ZarnSound();
  virtual ~ZarnSound();
  ZarnSound(const ZarnSound&) = delete;
  ZarnSound& operator=(const ZarnSound&) = delete;

  HRESULT Create(HWND window, BOOL exclusive);
  HRESULT GetCaps();
  HRESULT SetPrimaryFormat(DWORD samplesPerSecond, BOOL sixteenBits, BOOL stereo);
  HRESULT LoopPrimary(BOOL on);
  HRESULT Enable3D();
  HRESULT SetListenerFactors(D3DVALUE doppler, D3DVALUE rolloff, D3DVALUE distance);
  HRESULT SetListener(D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE frontX, D3DVALUE frontY,
                      D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY, D3DVALUE topZ,
                      BOOL setOrientation);

  // Percentages of full volume; the multimedia result, or an HRESULT of the checks. They need
  // no Create.
  HRESULT SetMidiVolume(BYTE leftPercent, BYTE rightPercent);
  HRESULT SetWaveVolume(BYTE leftPercent, BYTE rightPercent);
  HRESULT SetAuxVolume(BYTE leftPercent, BYTE rightPercent);
  // Low word left, high word right; 0 when the output cannot be asked.
  DWORD GetMidiVolume();
  DWORD GetWaveVolume();
  DWORD GetAuxVolume();

  // Read by the sample buffers loaded on this device (ZarnSoundBuffer).
  int32_t disabled;  // 1 until Create has set the cooperative level: plays are silent
  IDirectSound* device;
  DSCAPS caps;
  IDirectSound3DListener* listener;

 private:
  HRESULT CreatePrimary(DWORD flags, IDirectSoundBuffer** primary);
  void ReleaseDevice();
};
