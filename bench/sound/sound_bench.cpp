// Mixing N voices into one 1024-frame callback buffer: our mixer against SDL's own mixing of
// the same 16-bit data (SDL_MixAudioFormat at full volume), with and without resampling.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "dsound/dsound_internal.h"
#include "platform/dsound.h"
#include "platform/testing.h"

namespace {

constexpr int kFrames = 1024;
constexpr int kSourceFrames = 44100;  // one second of each voice

std::vector<int16_t> Noise(int samples, uint32_t seed) {
  std::vector<int16_t> v(samples);
  for (int16_t& s : v) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>((seed >> 16) / 4);  // quiet enough that sums rarely clip
  }
  return v;
}

HWND Window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SoundBench";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SoundBench", "SoundBench", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                         nullptr, nullptr);
}

// N looping voices on a headless device; the benchmark calls the mixer directly.
struct Voices {
  Voices(int count, DWORD rate, WORD channels) {
    zarn::testing::UseHeadless();
    DirectSoundCreate(nullptr, &ds, nullptr);
    ds->SetCooperativeLevel(Window(), DSSCL_NORMAL);
    for (int i = 0; i < count; ++i) {
      WORD align = static_cast<WORD>(2 * channels);
      WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
      std::vector<int16_t> data = Noise(static_cast<int>(rate) * channels, i + 1);
      DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN,
                        static_cast<DWORD>(data.size() * 2), 0, &f};
      IDirectSoundBuffer* b = nullptr;
      ds->CreateSoundBuffer(&desc, &b, nullptr);
      void *p1, *p2;
      DWORD n1, n2;
      b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
      std::memcpy(p1, data.data(), n1);
      b->Unlock(p1, n1, p2, n2);
      b->SetVolume(-300);  // gains away from unity, as a game sets them
      b->Play(0, 0, DSBPLAY_LOOPING);
      buffers.push_back(b);
    }
  }
  ~Voices() {
    for (IDirectSoundBuffer* b : buffers) b->Release();
    ds->Release();
  }
  IDirectSound* ds = nullptr;
  std::vector<IDirectSoundBuffer*> buffers;
};

void ZarnMix(benchmark::State& state, DWORD rate) {
  const int count = static_cast<int>(state.range(0));
  Voices voices(count, rate, rate == 44100 ? 2 : 1);
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    zarn::dsound::Mixer::Get().Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count * kFrames);
}

void BM_ZarnMix(benchmark::State& state) { ZarnMix(state, 44100); }
void BM_ZarnMixResampled(benchmark::State& state) { ZarnMix(state, 22050); }

void BM_SdlMix(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::vector<int16_t>> sources;
  for (int i = 0; i < count; ++i) sources.push_back(Noise(kSourceFrames * 2, i + 1));
  std::vector<int16_t> out(kFrames * 2);
  size_t at = 0;
  const int volume = SDL_MIX_MAXVOLUME * 71 / 100;  // about -3 dB
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0);
    for (const auto& s : sources)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                         reinterpret_cast<const Uint8*>(s.data() + at), AUDIO_S16SYS, kFrames * 4,
                         volume);
    at = (at + kFrames * 2) % (kSourceFrames * 2 - kFrames * 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count * kFrames);
}

// SDL's way to a resampled mix: each 22050 Hz mono voice through its own audio stream to
// 44100 Hz stereo, then mixed.
void BM_SdlMixResampled(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::vector<int16_t>> sources;
  std::vector<SDL_AudioStream*> streams;
  for (int i = 0; i < count; ++i) {
    sources.push_back(Noise(22050, i + 1));
    streams.push_back(SDL_NewAudioStream(AUDIO_S16SYS, 1, 22050, AUDIO_S16SYS, 2, 44100));
  }
  std::vector<int16_t> out(kFrames * 2), converted(kFrames * 2);
  size_t at = 0;
  const int volume = SDL_MIX_MAXVOLUME * 71 / 100;
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0);
    for (int i = 0; i < count; ++i) {
      while (SDL_AudioStreamAvailable(streams[i]) < kFrames * 4) {
        // 512 mono frames at half the rate: one buffer once converted.
        SDL_AudioStreamPut(streams[i], sources[i].data() + at, kFrames);
        at = (at + kFrames / 2) % (22050 - kFrames);
      }
      SDL_AudioStreamGet(streams[i], converted.data(), kFrames * 4);
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                         reinterpret_cast<const Uint8*>(converted.data()), AUDIO_S16SYS,
                         kFrames * 4, volume);
    }
    benchmark::DoNotOptimize(out.data());
  }
  for (SDL_AudioStream* s : streams) SDL_FreeAudioStream(s);
  state.SetItemsProcessed(state.iterations() * count * kFrames);
}

BENCHMARK(BM_ZarnMix)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_SdlMix)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_ZarnMixResampled)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_SdlMixResampled)->Arg(1)->Arg(4)->Arg(12)->Arg(32);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"", "Resampled"}) {
    for (int n : {1, 4, 12, 32}) {
      std::string suffix = std::string(kind) + "/" + std::to_string(n);
      double ratio;
      if (reporter.Ratio("BM_ZarnMix" + suffix, "BM_SdlMix" + suffix, &ratio))
        std::printf("mix%s %2d voices: zarn / SDL time = %.2f\n", kind, n, ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
