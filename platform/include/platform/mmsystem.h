// Windows-shaped multimedia services: the PCM wave format record and the master volumes of
// the first MIDI, wave and auxiliary outputs. Our own declarations, written from what the
// engine uses. The outputs are the process's own: nothing here touches the system mixer.
#pragma once

#include "platform/win32.h"

typedef UINT MMRESULT;
typedef UINT MMVERSION;
ZARN_HANDLE_TYPE(HMIDIOUT);
ZARN_HANDLE_TYPE(HWAVEOUT);

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALPARAM 11

#define MAXPNAMELEN 32

#define WAVE_FORMAT_PCM 1

// The format of PCM samples. Read from files field by field, never by casting bytes.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

#define MIDICAPS_VOLUME 0x0001
#define MIDICAPS_LRVOLUME 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define AUXCAPS_VOLUME 0x0001
#define AUXCAPS_LRVOLUME 0x0002

#define MOD_SWSYNTH 7
#define AUXCAPS_AUXIN 2

struct MIDIOUTCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
};

struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};

struct AUXCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  WORD wTechnology;
  WORD wReserved1;
  DWORD dwSupport;
};

// Volume words: low word the left channel, high word the right, each 0 to 0xFFFF. Device 0 is
// the only device of each kind; a handle of 0 names it. The wave output's volume scales
// everything the DirectSound mixer plays.
MMRESULT midiOutGetDevCapsA(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size);
MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume);
MMRESULT midiOutGetVolume(HMIDIOUT device, LPDWORD volume);
MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT auxGetDevCapsA(UINT_PTR device, AUXCAPSA* caps, UINT size);
MMRESULT auxSetVolume(UINT device, DWORD volume);
MMRESULT auxGetVolume(UINT device, LPDWORD volume);

namespace zarn::testing {
enum class MultimediaOutput { Midi, Wave, Aux };
// Makes an output missing (its queries fail with MMSYSERR_BADDEVICEID) or without volume
// control (its support flags lack the volume flag). UseHeadless restores every output, with
// volume control and full volume.
void SetMultimediaOutput(MultimediaOutput output, bool present, bool volumeControl);
}  // namespace zarn::testing
