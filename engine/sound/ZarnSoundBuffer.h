// One sampled sound from a WAV image, held in several voices: voice 0 holds the samples and the
// others are duplicates sharing its memory, so the sound can sound several times at once.
// A streamed sample instead plays a ring of blocks refilled from its open file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/dsound.h"
#include "platform/win32.h"
#include "sound/ZarnSound.h"

class ZarnFile;

class ZarnSoundBuffer {
 public:
  ZarnSoundBuffer();
  ~ZarnSoundBuffer();
  ZarnSoundBuffer(const ZarnSoundBuffer&) = delete;
  ZarnSoundBuffer& operator=(const ZarnSoundBuffer&) = delete;

  void Release();
  HRESULT Enable3D();

  HRESULT Load(ZarnSound* sound, const char* fileName, int voices);
  HRESULT LoadFromStream(ZarnSound* sound, DWORD size, FILE* stream, int voices);
  HRESULT LoadFromFile(ZarnSound* sound, DWORD size, ZarnFile* file, int voices);
  HRESULT LoadFromMemory(ZarnSound* sound, DWORD size, const void* image, int voices);
  HRESULT LoadFromResource(ZarnSound* sound, const char* resourceName, int voices);
  HRESULT LoadWave(ZarnSound* sound, DWORD size, const BYTE* image, int voices);
  HRESULT CreateVoiceBuffers(DWORD bytes, const WAVEFORMATEX* format, int voices);
  HRESULT WriteVoiceData(const BYTE* samples, DWORD length);

  IDirectSoundBuffer* GetFreeVoice();
  HRESULT Play(DWORD flags);
  HRESULT PlayWithSettings(DWORD flags, LONG pan, LONG volume, DWORD frequency);
  HRESULT Play3D(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD flags);
  HRESULT Stop();
  void SetVolume(LONG volume);
  void SetPan(LONG pan);
  int GetPlayingCount();
  HRESULT SetCone(D3DVALUE orientationX, D3DVALUE orientationY, D3DVALUE orientationZ,
                  DWORD insideAngle, DWORD outsideAngle, LONG outsideVolume);
  HRESULT Set3DParameters(DWORD mode, D3DVALUE minDistance, D3DVALUE maxDistance,
                          D3DVALUE velocityX, D3DVALUE velocityY, D3DVALUE velocityZ);

  // Streaming: chosen before the load, which then keeps the file open; UpdateStream refills
  // the blocks the play has passed and returns 1 once a one-shot stream has ended.
  HRESULT EnableStreaming(WORD blockSize, BYTE blockCount);
  HRESULT FillStreamBlock(BYTE block);
  HRESULT UpdateStream(BOOL fillAll);

  int32_t voiceCount;
  int32_t currentVoice;             // the voice handed out last
  ZarnSound* owner;                 // not owned
  IDirectSoundBuffer** voices;      // voiceCount entries; 0 holds the samples
  IDirectSound3DBuffer** voices3D;  // for 3-D samples: entry i belongs to voice i
  int32_t streaming;
  DWORD playFlags;     // of the last play of a stream: non-zero loops the file
  int32_t endPlaying;  // the play has reached the stream's end block
  BYTE endBlock;       // the block where the file's data ended; 255: not yet
  WORD blockSize;
  BYTE blockCount;
  BYTE fillBlock;    // next block to refill
  DWORD dataLength;  // bytes of sample data in the stream's file
  FILE* stream;
  int32_t use3D;

 private:
  HRESULT OpenStream(ZarnSound* sound, FILE* file);
  HRESULT RestartStream();
  DWORD ReadStreamData(BYTE* out, DWORD count);
  void FreeVoices();

  // Where the stream's data starts in its file, and how much of it has been read.
  long dataStart = 0;
  DWORD dataPosition = 0;
  // Byte in the ring where the data ends, and how far ahead of the play cursor it was when
  // last looked at: once the cursor passes it the distance grows, even if calls were rare.
  DWORD endOffset = 0;
  DWORD endAhead = 0;
};
