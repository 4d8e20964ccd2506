// A program that streams two sounds as a program streaming music would: each through a ring
// of four blocks refilled every 30 ms, first at the device's 44100 Hz (10 ms blocks), then at
// 22050 Hz (20 ms blocks), with silence around them. On any host the device must play both
// sounds whole, each fragment once: the real-window check compares the SDL host's disk audio
// with the headless capture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/win32.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A rising sweep, different at every moment, so that a fragment played twice shows; it fades
// out into silence, so that nothing of it rings on past its data whenever the stream stops.
bool WriteSweep(const char* path, uint32_t rate, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  std::vector<uint8_t> b;
  for (char c : {'R', 'I', 'F', 'F'}) b.push_back(static_cast<uint8_t>(c));
  Le(b, 36 + frames * 2, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) b.push_back(static_cast<uint8_t>(c));
  Le(b, 16, 4);
  Le(b, 1, 2);  // PCM, mono, 16 bits
  Le(b, 1, 2);
  Le(b, rate, 4);
  Le(b, rate * 2, 4);
  Le(b, 2, 2);
  Le(b, 16, 2);
  for (char c : {'d', 'a', 't', 'a'}) b.push_back(static_cast<uint8_t>(c));
  Le(b, frames * 2, 4);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    const double hz = 200 + 3800.0 * i / frames;
    phase += 2 * 3.14159265358979 * hz / rate;
    const double fade = std::clamp((frames - 0.01 * rate - i) / (0.02 * rate), 0.0, 1.0);
    const long v = std::lround(12000 * fade * std::sin(phase));
    Le(b, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// The longest time between two refills, in real time: on a machine too busy to wake the
// program every 30 ms, a ring falls behind as it would with a sound card.
double longestGap = 0;

// Plays the file to its end, refilling every 30 ms; false when the stream fails.
bool Stream(ZarnSound* sound, const char* path, WORD blockSize) {
  ZarnSoundBuffer stream;
  if (stream.EnableStreaming(blockSize, 4) != DS_OK || stream.Load(sound, path, 1) != DS_OK ||
      stream.Play(0) != DS_OK)
    return false;
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    Sleep(30);
    const auto now = std::chrono::steady_clock::now();
    longestGap =
        std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    HRESULT r = stream.UpdateStream(TRUE);
    if (r == 1) return true;
    if (r != DS_OK) return false;
  }
  return false;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "Zarn Stream Probe";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, wc.lpszClassName, WS_POPUP, 0, 0, 64, 64,
                                nullptr, nullptr, instance, nullptr);
  if (!window || !WriteSweep("sweep44.wav", 44100, 2.0) || !WriteSweep("sweep22.wav", 22050, 1.5))
    return 1;
  ZarnSound sound;
  if (sound.Create(window, FALSE) != DS_OK) return 1;
  Sleep(300);
  bool ok = Stream(&sound, "sweep44.wav", 882);
  Sleep(300);
  ok = ok && Stream(&sound, "sweep22.wav", 882);
  Sleep(300);
  std::printf(ok ? "streamed\n" : "stream failed\n");
  std::printf("longest refill gap %.2f ms\n", longestGap);
  DestroyWindow(window);
  return ok ? 0 : 1;
}
