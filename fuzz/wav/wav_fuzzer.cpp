// Any bytes as a WAV image: loaded from memory and played a little, then as a streamed file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {
// One sound object made in LLVMFuzzerInitialize serves every input; the stream path carries the
// process id, so processes running at once write different files.
ZarnSound* sound = nullptr;
std::string streamPath;
}  // namespace

// ZarnSound::Create takes a window, so a tiny popup of a registered class is made for it once,
// before any input is run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::testing::UseHeadless();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "WavFuzz";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "WavFuzz", "WavFuzz", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                nullptr, nullptr);
  sound = new ZarnSound;
  sound->Create(window, FALSE);
  streamPath = "/tmp/wav_fuzzer_" + std::to_string(static_cast<long>(getpid())) + ".wav";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // Kept in its own block so the in-memory buffer is destroyed before the same bytes are loaded
    // again as a streamed file.
    ZarnSoundBuffer buffer;
    if (buffer.LoadFromMemory(sound, static_cast<DWORD>(size), data, 2) == DS_OK) {
      buffer.PlayWithSettings(0, 0, 0, 100000);
      buffer.Play(DSBPLAY_LOOPING);
      Sleep(2);  // the mixer reads every sample it was given
    }
  }
  // The input is written out whole so that Load can read it by path.
  FILE* f = std::fopen(streamPath.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ZarnSoundBuffer stream;
  // Set before Load, so the load that follows is the streamed one.
  stream.EnableStreaming(64, 4);
  // The play flag is the low bit of the input length, so odd and even inputs play with different
  // flags.
  if (stream.Load(sound, streamPath.c_str(), 1) == DS_OK && stream.Play(size & 1) == DS_OK) {
    for (int i = 0; i < 4; ++i) {
      Sleep(1);
      // Alternates 0 and 1 over the four updates and stops at the first one that fails.
      if (stream.UpdateStream(i & 1) != DS_OK) break;
    }
  }
  zarn::testing::TakeAudio();
  zarn::testing::TakeDebugOutput();
  return 0;
}
