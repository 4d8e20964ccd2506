// The master volumes of the process's own MIDI, wave and auxiliary outputs. The wave output's
// volume scales what the sound mixer plays; the others are only kept.
#include "platform/mmsystem.h"

#include <algorithm>
#include <cstring>

#include "dsound/dsound_internal.h"
#include "win32/internal.h"

namespace {

// State of one output: whether it exists, whether its volume can be set, and the last volume set.
// The default volume is the largest DWORD, so both channel halves start at their maximum.
struct Output {
  bool present = true;
  bool volumeControl = true;
  DWORD volume = 0xFFFFFFFFu;
};

// Of indexes this by the integer value of a MultimediaOutput, so the kinds must map to 0, 1 and 2.
Output outputs[3];

Output& Of(zarn::testing::MultimediaOutput kind) { return outputs[static_cast<int>(kind)]; }

// Puts back the defaults, including anything SetMultimediaOutput changed and every stored volume.
void ResetOutputs() {
  for (Output& o : outputs) o = Output();
}
// The comma expression registers the hook during static initialisation and still yields a
// constant; Capabilities names it so the constant counts as used.
const bool kResetRegistered = (zarn::win32::AddResetHook(ResetOutputs), true);

// Shared body of the three DevCaps calls. A null caps pointer is reported before a bad device, and
// device 0 is the only one that exists. When volume control is off, the support flags are cleared,
// so callers see no volume capability.
template <typename Caps>
MMRESULT Capabilities(const Output& o, UINT_PTR device, Caps* caps, UINT size, const char* name,
                      DWORD volumeFlags, Caps filled) {
  (void)kResetRegistered;
  if (!caps) return MMSYSERR_INVALPARAM;
  if (device != 0 || !o.present) return MMSYSERR_BADDEVICEID;
  // Callers pass a value-initialised struct, so the last byte of szPname stays zero and a longer
  // name is cut but still terminated.
  std::strncpy(filled.szPname, name, MAXPNAMELEN - 1);
  filled.vDriverVersion = 0x0100;
  filled.dwSupport = o.volumeControl ? volumeFlags : 0;
  // A caller's smaller struct gets only the leading bytes; a size of 0 writes nothing and still
  // succeeds.
  std::memcpy(caps, &filled, std::min<size_t>(size, sizeof(Caps)));
  return MMSYSERR_NOERROR;
}

// A bad device is reported before a missing volume control, so an absent output always gives
// MMSYSERR_BADDEVICEID.
MMRESULT SetVolume(Output& o, uintptr_t device, DWORD volume) {
  if (device != 0 || !o.present) return MMSYSERR_BADDEVICEID;
  if (!o.volumeControl) return MMSYSERR_NOTSUPPORTED;
  o.volume = volume;
  return MMSYSERR_NOERROR;
}

MMRESULT GetVolume(const Output& o, uintptr_t device, LPDWORD volume) {
  if (!volume) return MMSYSERR_INVALPARAM;
  if (device != 0 || !o.present) return MMSYSERR_BADDEVICEID;
  if (!o.volumeControl) return MMSYSERR_NOTSUPPORTED;
  *volume = o.volume;
  return MMSYSERR_NOERROR;
}

// The handle's value is used as the device number, so only a null handle names the one device.
uintptr_t Id(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

using zarn::testing::MultimediaOutput;

}  // namespace

MMRESULT midiOutGetDevCapsA(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size) {
  MIDIOUTCAPSA filled{};
  filled.wTechnology = MOD_SWSYNTH;
  filled.wVoices = 32;
  filled.wNotes = 32;
  filled.wChannelMask = 0xFFFF;
  return Capabilities(Of(MultimediaOutput::Midi), device, caps, size, "Zarn MIDI",
                      MIDICAPS_VOLUME | MIDICAPS_LRVOLUME, filled);
}
MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume) {
  return SetVolume(Of(MultimediaOutput::Midi), Id(device), volume);
}
MMRESULT midiOutGetVolume(HMIDIOUT device, LPDWORD volume) {
  return GetVolume(Of(MultimediaOutput::Midi), Id(device), volume);
}

MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size) {
  WAVEOUTCAPSA filled{};
  filled.wChannels = 2;
  return Capabilities(Of(MultimediaOutput::Wave), device, caps, size, "Zarn Wave",
                      WAVECAPS_VOLUME | WAVECAPS_LRVOLUME, filled);
}
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  // The mixer's master volume changes only after the stored volume was accepted; a refused call
  // leaves the sound untouched.
  MMRESULT result = SetVolume(Of(MultimediaOutput::Wave), Id(device), volume);
  if (result == MMSYSERR_NOERROR) {
    // The mixer is changed only while AudioLock is held.
    zarn::dsound::AudioLock lock;
    zarn::dsound::Mixer::Get().SetMasterVolume(volume);
  }
  return result;
}
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume) {
  return GetVolume(Of(MultimediaOutput::Wave), Id(device), volume);
}

MMRESULT auxGetDevCapsA(UINT_PTR device, AUXCAPSA* caps, UINT size) {
  AUXCAPSA filled{};
  filled.wTechnology = AUXCAPS_AUXIN;
  return Capabilities(Of(MultimediaOutput::Aux), device, caps, size, "Zarn Aux",
                      AUXCAPS_VOLUME | AUXCAPS_LRVOLUME, filled);
}
MMRESULT auxSetVolume(UINT device, DWORD volume) {
  return SetVolume(Of(MultimediaOutput::Aux), device, volume);
}
MMRESULT auxGetVolume(UINT device, LPDWORD volume) {
  return GetVolume(Of(MultimediaOutput::Aux), device, volume);
}

namespace zarn::testing {
// Volumes are left as they are. An output marked absent fails every call with MMSYSERR_BADDEVICEID
// until the reset hook runs.
void SetMultimediaOutput(MultimediaOutput output, bool present, bool volumeControl) {
  Output& o = Of(output);
  o.present = present;
  o.volumeControl = volumeControl;
}
}  // namespace zarn::testing
