// Mixing voices into one 1024-frame callback buffer, each case beside a peer doing the same
// work on the same data:
// - at the output rate, our mixer against SDL's mixing of the same 16-bit data
//   (SDL_MixAudioFormat);
// - resampled with a band-limited filter, our mixer against SDL's audio streams (also
//   band-limited, with a far shorter filter: measured against a high-quality converter, 55 dB
//   clear for a 1 kHz tone from 22050 Hz and 13 dB at 9 kHz, where ours is 96 dB) feeding the
//   same SDL mix;
// - the same resampled voices through a plain linear interpolation, the cheap job that
//   band-limiting replaced: a different quality of work, shown for its cost.
// The results differ in rounding and in filters: only the speed is compared.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "dsound/dsound_internal.h"
#include "platform/dsound.h"
#include "platform/testing.h"

namespace {

constexpr int kFrames = 1024;
constexpr double kBufferSeconds = kFrames / 44100.0;

struct VoiceKind {
  DWORD rate;
  WORD channels;
};

// The mix a game like the farm makes, and more: a dozen voices at the rates of the day.
const std::vector<VoiceKind> kMixedRates = {
    {22050, 1}, {22050, 1}, {22050, 1}, {22050, 2}, {11025, 1}, {11025, 1},
    {11025, 2}, {11025, 1}, {44100, 2}, {44100, 1}, {48000, 2}, {32000, 1},
};

std::vector<VoiceKind> Same(int count, DWORD rate, WORD channels) {
  return std::vector<VoiceKind>(static_cast<size_t>(count), VoiceKind{rate, channels});
}

// One second of quiet noise (so that sums rarely clip) for a voice.
std::vector<int16_t> Noise(const VoiceKind& v, uint32_t seed) {
  std::vector<int16_t> s(static_cast<size_t>(v.rate) * v.channels);
  for (int16_t& x : s) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) / 4 - 8192);
  }
  return s;
}

HWND Window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SoundBench";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SoundBench", "SoundBench", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                         nullptr, nullptr);
}

template <typename Body>
void Measure(benchmark::State& state, size_t voices, Body body) {
  for (auto _ : state) body();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(voices) * kFrames);
}

// Looping voices on a headless device, at gains away from unity as a game sets them; the
// benchmark calls the mixer directly.
struct Voices {
  explicit Voices(const std::vector<VoiceKind>& kinds) {
    zarn::testing::UseHeadless();
    DirectSoundCreate(nullptr, &ds, nullptr);
    ds->SetCooperativeLevel(Window(), DSSCL_NORMAL);
    uint32_t seed = 1;
    for (const VoiceKind& v : kinds) {
      WORD align = static_cast<WORD>(2 * v.channels);
      WAVEFORMATEX f{WAVE_FORMAT_PCM, v.channels, v.rate, v.rate * align, align, 16, 0};
      std::vector<int16_t> data = Noise(v, seed++);
      DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN,
                        static_cast<DWORD>(data.size() * 2), 0, &f};
      IDirectSoundBuffer* b = nullptr;
      ds->CreateSoundBuffer(&desc, &b, nullptr);
      void *p1, *p2;
      DWORD n1, n2;
      b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
      std::memcpy(p1, data.data(), n1);
      b->Unlock(p1, n1, p2, n2);
      b->SetVolume(-300);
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

void ZarnMix(benchmark::State& state, const std::vector<VoiceKind>& kinds) {
  Voices voices(kinds);
  std::vector<int16_t> out(kFrames * 2);
  Measure(state, kinds.size(), [&] {
    zarn::dsound::Mixer::Get().Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  });
}

// SDL: each voice at another rate through its own audio stream to 44100 Hz stereo, then
// mixed; voices at 44100 Hz stereo are mixed as they are.
void SdlMix(benchmark::State& state, const std::vector<VoiceKind>& kinds) {
  struct Source {
    std::vector<int16_t> data;
    VoiceKind kind;
    SDL_AudioStream* stream = nullptr;
    size_t at = 0;  // frames
  };
  std::vector<Source> sources;
  uint32_t seed = 1;
  for (const VoiceKind& v : kinds) {
    Source s{Noise(v, seed++), v};
    if (v.rate != 44100 || v.channels != 2)
      s.stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(v.channels),
                                    static_cast<int>(v.rate), AUDIO_S16SYS, 2, 44100);
    sources.push_back(std::move(s));
  }
  std::vector<int16_t> out(kFrames * 2), converted(kFrames * 2);
  const int volume = SDL_MIX_MAXVOLUME * 71 / 100;  // about -3 dB
  Measure(state, kinds.size(), [&] {
    std::fill(out.begin(), out.end(), 0);
    for (Source& s : sources) {
      const size_t frames = s.data.size() / s.kind.channels;
      const int16_t* from = converted.data();
      if (s.stream) {
        while (SDL_AudioStreamAvailable(s.stream) < kFrames * 4) {
          const size_t n = std::min<size_t>(512, frames - s.at);
          SDL_AudioStreamPut(s.stream, s.data.data() + s.at * s.kind.channels,
                             static_cast<int>(n * s.kind.channels * 2));
          s.at = (s.at + n) % frames;
        }
        SDL_AudioStreamGet(s.stream, converted.data(), kFrames * 4);
      } else {
        if (s.at + kFrames > frames) s.at = 0;
        from = s.data.data() + s.at * 2;
        s.at += kFrames;
      }
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(from),
                         AUDIO_S16SYS, kFrames * 4, volume);
    }
    benchmark::DoNotOptimize(out.data());
  });
  for (Source& s : sources)
    if (s.stream) SDL_FreeAudioStream(s.stream);
}

// Linear interpolation between neighbouring frames in 32.32 fixed point, Q15 gains, summed in
// 32 bits and saturated: the mixer as it was before it band-limited.
void LinearMix(benchmark::State& state, const std::vector<VoiceKind>& kinds) {
  struct Source {
    std::vector<int16_t> data;
    VoiceKind kind;
    uint64_t phase = 0;
  };
  std::vector<Source> sources;
  uint32_t seed = 1;
  for (const VoiceKind& v : kinds) sources.push_back({Noise(v, seed++), v});
  const int32_t gain = 23198;  // -3 dB in Q15
  std::vector<int32_t> acc(kFrames * 2);
  std::vector<int16_t> out(kFrames * 2);
  Measure(state, kinds.size(), [&] {
    std::fill(acc.begin(), acc.end(), 0);
    for (Source& s : sources) {
      const uint32_t frames = static_cast<uint32_t>(s.data.size() / s.kind.channels);
      const uint64_t end = static_cast<uint64_t>(frames) << 32;
      const uint64_t step = (static_cast<uint64_t>(s.kind.rate) << 32) / 44100;
      const int ch = s.kind.channels;
      uint64_t ph = s.phase;
      for (int i = 0; i < kFrames; ++i) {
        if (ph >= end) ph %= end;
        uint32_t index = static_cast<uint32_t>(ph >> 32);
        uint32_t next = index + 1 < frames ? index + 1 : 0;
        int32_t frac = static_cast<int32_t>((ph >> 17) & 0x7FFF);
        const int16_t* a = s.data.data() + static_cast<size_t>(index) * ch;
        const int16_t* b = s.data.data() + static_cast<size_t>(next) * ch;
        int32_t left = a[0] + (((b[0] - a[0]) * frac) >> 15);
        int32_t right = ch == 2 ? a[1] + (((b[1] - a[1]) * frac) >> 15) : left;
        acc[2 * i] += (left * gain) >> 15;
        acc[2 * i + 1] += (right * gain) >> 15;
        ph += step;
      }
      s.phase = ph;
    }
    for (int i = 0; i < kFrames * 2; ++i)
      out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
    benchmark::DoNotOptimize(out.data());
  });
}

int Count(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_ZarnMix(benchmark::State& state) { ZarnMix(state, Same(Count(state), 44100, 2)); }
void BM_SdlMix(benchmark::State& state) { SdlMix(state, Same(Count(state), 44100, 2)); }
void BM_ZarnMixResampled(benchmark::State& state) { ZarnMix(state, Same(Count(state), 22050, 1)); }
void BM_SdlMixResampled(benchmark::State& state) { SdlMix(state, Same(Count(state), 22050, 1)); }
void BM_LinearMixResampled(benchmark::State& state) {
  LinearMix(state, Same(Count(state), 22050, 1));
}
void BM_ZarnMixMixedRates(benchmark::State& state) { ZarnMix(state, kMixedRates); }
void BM_SdlMixMixedRates(benchmark::State& state) { SdlMix(state, kMixedRates); }
void BM_LinearMixMixedRates(benchmark::State& state) { LinearMix(state, kMixedRates); }

BENCHMARK(BM_ZarnMix)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_SdlMix)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_ZarnMixResampled)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_SdlMixResampled)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_LinearMixResampled)->Arg(1)->Arg(4)->Arg(12)->Arg(32);
BENCHMARK(BM_ZarnMixMixedRates);
BENCHMARK(BM_SdlMixMixedRates);
BENCHMARK(BM_LinearMixMixedRates);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Their time over ours: above 1 the mixer is faster.
  // Per voice count: ours and SDL's at the output rate, then resampled ours, SDL's, linear.
  std::vector<std::string> names;  // the speeds point into these
  for (const char* n : {"1", "4", "12", "32"})
    for (const char* base : {"BM_ZarnMix/", "BM_SdlMix/", "BM_ZarnMixResampled/",
                             "BM_SdlMixResampled/", "BM_LinearMixResampled/"})
      names.push_back(std::string(base) + n);
  std::vector<RatioReporter::Speed> speeds;
  for (size_t i = 0; i < names.size(); i += 5) {
    speeds.push_back({names[i].c_str(), names[i + 1].c_str(), 0});
    speeds.push_back({names[i + 2].c_str(), names[i + 3].c_str(), 0});
    speeds.push_back({names[i + 2].c_str(), names[i + 4].c_str(), 0});
  }
  speeds.push_back({"BM_ZarnMixMixedRates", "BM_SdlMixMixedRates", 0});
  speeds.push_back({"BM_ZarnMixMixedRates", "BM_LinearMixMixedRates", 0});
  reporter.PrintSpeeds(speeds);
  std::printf(
      "(Resampled and MixedRates: SdlMix band-limits with a shorter filter, LinearMix does the "
      "cheaper, lower-quality job band-limiting replaced; both shown for their cost)\n");
  for (const char* name : {"BM_ZarnMixMixedRates", "BM_ZarnMixResampled/12", "BM_SdlMixMixedRates",
                           "BM_LinearMixMixedRates"}) {
    double seconds;
    if (reporter.CpuTime(name, &seconds))
      std::printf("load  %-28s %5.2f%% of one core%s\n", name + 3, 100 * seconds / kBufferSeconds,
                  std::string(name) == "BM_ZarnMixMixedRates" ? "   goal < 3%" : "");
  }
  benchmark::Shutdown();
  return 0;
}
