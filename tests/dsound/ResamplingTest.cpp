// Sounds at other rates than the device's 44100 Hz, through the whole mixer, judged against
// the ideal band-limited result that the test computes itself: a long Kaiser-windowed sinc in
// double precision, evaluated at the exact time of every output frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MixerFixture.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

using namespace soundtest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kOut = 44100;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The source as the mixer reads it, one channel: what a sample is worth at 16 bits.
using Signal = std::vector<double>;

// The Kaiser window (beta 14) over |u| < 1, tabulated finely enough that its error stays
// far below what is judged.
double Window(double u) {
  constexpr int kSteps = 1 << 16;
  static const std::vector<double> table = [] {
    std::vector<double> w(kSteps + 2);
    const double beta = 14, norm = BesselI0(beta);
    for (int i = 0; i <= kSteps + 1; ++i) {
      double v = std::min(1.0, double(i) / kSteps);
      w[i] = BesselI0(beta * std::sqrt(1 - v * v)) / norm;
    }
    return w;
  }();
  double at = std::fabs(u) * kSteps;
  int i = static_cast<int>(at);
  return table[i] + (table[i + 1] - table[i]) * (at - i);
}

// The ideal value of `x` at source time t (in source frames), band-limited to the lower of
// the source's and the output's Nyquist frequency; `rate` is source frames per output frame.
// Outside the signal it is silent, or, for a loop, the signal again.
double Ideal(const Signal& x, double t, double rate, bool loop) {
  // Passing 0.95 of the band and stopping at its edge, as a high-quality converter does; at
  // the output rate the samples themselves.
  const double cutoff = rate == 1 ? 1 : 0.975 * (rate > 1 ? 1 / rate : 1);
  const int half = static_cast<int>(std::ceil(192 / cutoff));
  const long n0 = static_cast<long>(std::floor(t));
  const long size = static_cast<long>(x.size());
  double sum = 0;
  for (long n = n0 - half + 1; n <= n0 + half; ++n) {
    long at = n;
    if (loop) at = ((n % size) + size) % size;
    if (at < 0 || at >= size) continue;
    const double d = t - n, u = d / half;
    if (std::fabs(u) >= 1) continue;
    const double a = kPi * d * cutoff;
    const double sinc = std::fabs(a) < 1e-12 ? 1 : std::sin(a) / a;
    sum += x[at] * cutoff * sinc * Window(u);
  }
  return sum;
}

// Signal-to-noise ratio of `heard` against `ideal` (same length), in dB.
double Snr(const std::vector<double>& ideal, const std::vector<int16_t>& heard) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < ideal.size(); ++i) {
    signal += ideal[i] * ideal[i];
    noise += (heard[i] - ideal[i]) * (heard[i] - ideal[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

double LevelDb(const std::vector<double>& ideal, const std::vector<int16_t>& heard) {
  double a = 0, b = 0;
  for (size_t i = 0; i < ideal.size(); ++i) {
    a += double(heard[i]) * heard[i];
    b += ideal[i] * ideal[i];
  }
  return 10 * std::log10(a / b);
}

// A tone of `hz` at `rate` frames a second, as stored in 8 or 16 bits and as the mixer
// reads it back.
Signal Tone(double hz, double rate, size_t frames, int bits, double phase = 0) {
  Signal s(frames);
  for (size_t i = 0; i < frames; ++i) {
    double v = std::sin(2 * kPi * hz * i / rate + phase);
    s[i] = bits == 8 ? std::lround(v * 100) * 256.0 : std::lround(v * 20000);
  }
  return s;
}

// Interleaves one or two channels into PCM bytes.
Bytes Store(const std::vector<Signal>& channels, int bits) {
  Bytes b;
  for (size_t i = 0; i < channels[0].size(); ++i)
    for (const Signal& c : channels) {
      long v = std::lround(c[i]);
      if (bits == 8) {
        b.push_back(static_cast<uint8_t>(v / 256 + 128));
      } else {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      }
    }
  return b;
}

class ResamplingTest : public MixerTest {
 protected:
  // Output frames [from, from + count) of one channel against the ideal at source times
  // t(k); the SNR in dB, and the level difference in `level`.
  static double Judge(const std::vector<int16_t>& out, int channel, const Signal& x,
                      const std::function<double(size_t)>& t, double rate, bool loop, size_t from,
                      size_t count, double* level = nullptr) {
    std::vector<int16_t> heard = Channel(out, channel);
    EXPECT_GE(heard.size(), from + count);
    if (heard.size() < from + count) return 0;
    std::vector<double> ideal(count);
    std::vector<int16_t> part(heard.begin() + from, heard.begin() + from + count);
    for (size_t k = 0; k < count; ++k) ideal[k] = Ideal(x, t(from + k), rate, loop);
    if (level) *level = LevelDb(ideal, part);
    return Snr(ideal, part);
  }
};

struct ToneCase {
  DWORD rate;       // the file's rate
  DWORD frequency;  // the rate it plays at
  int bits, channels;
  double hz, hzRight;  // the tones, at the file's rate; the right one 0.6 of the left when 0
};

std::string Name(const ToneCase& c) {
  return std::to_string(c.hz) + " Hz from " + std::to_string(c.rate) + " at " +
         std::to_string(c.frequency) + ", " + std::to_string(c.bits) + "-bit, " +
         std::to_string(c.channels) + " channel(s)";
}

// Tones up to 0.82 of the file's Nyquist frequency come out within 70 dB of the ideal and at
// its level, at the file's own rate and played at half, twice and four times it. The 8-bit
// tones repeat every few samples, so that the rounding to 8 bits puts nothing at the edge of
// the band, where two good filters may differ by more than that.
TEST_F(ResamplingTest, TonesComeOutAsTheIdealBandLimitedResult) {
  const ToneCase cases[] = {
      {22050, 22050, 16, 1, 440, 0},
      {22050, 22050, 16, 1, 4500, 0},
      {22050, 22050, 16, 1, 9000, 0},
      {22050, 22050, 16, 2, 9000, 0},
      {22050, 22050, 8, 1, 22050 * 2 / 5.0, 0},  // 8820 Hz
      {22050, 22050, 8, 2, 22050 / 5.0, 22050 / 7.0},
      {11025, 11025, 16, 1, 1000, 0},
      {11025, 11025, 16, 1, 4500, 0},
      {11025, 11025, 16, 2, 4500, 0},
      {11025, 11025, 8, 1, 11025 * 2 / 5.0, 0},  // 4410 Hz
      {11025, 11025, 8, 2, 11025 * 2 / 5.0, 11025 / 3.0},
      {32000, 32000, 16, 1, 12000, 0},
      {48000, 48000, 16, 2, 15000, 0},  // downward, with a ratio far from whole numbers
      {22050, 11025, 16, 1, 1000, 0},   // half the rate
      {22050, 44100, 16, 1, 1000, 0},   // twice: copied
      {22050, 88200, 16, 1, 1000, 0},   // four times
      {11025, 44100, 8, 2, 1000, 0},    // four times: copied
      {44100, 88200, 16, 2, 5000, 0},   // twice, downward
  };
  const size_t kFrames = 6000;
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(Name(c));
    std::vector<Signal> channels{Tone(c.hz, c.rate, kFrames, c.bits)};
    if (c.channels == 2)
      channels.push_back(Tone(c.hzRight ? c.hzRight : c.hz * 0.6, c.rate, kFrames, c.bits, 1.0));
    IDirectSoundBuffer* b =
        MakeBuffer(Format(static_cast<WORD>(c.channels), static_cast<WORD>(c.bits), c.rate),
                   Store(channels, c.bits));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> out = PlayFor(1000);
    const double step = c.frequency / kOut;
    // The steady middle: away from the sound's abrupt start and end, beyond the reach of
    // the ideal filter's ringing from them.
    const size_t length = static_cast<size_t>(kFrames / step);
    const size_t from = 1000, count = std::min<size_t>(length - 2000, 2500);
    for (int ch = 0; ch < 2; ++ch) {
      SCOPED_TRACE(ch == 0 ? "left" : "right");
      const Signal& x = channels[c.channels == 2 ? ch : 0];
      double level = 0;
      double snr = Judge(
          out, ch, x, [&](size_t k) { return k * step; }, step, false, from, count, &level);
      EXPECT_GE(snr, 70.0);
      EXPECT_NEAR(level, 0.0, 0.05);
    }
  }
}

// A loop whose end leads smoothly into its start plays on without a seam: the whole output is
// the endless tone, and no step between output frames is larger than the tone's own.
TEST_F(ResamplingTest, ALoopRunsOnWithoutASeam) {
  struct Case {
    DWORD rate;
    int bits;
    double hz;
    size_t frames;  // a whole number of periods
  } cases[] = {{22050, 16, 441, 250}, {11025, 16, 2205, 35}, {22050, 8, 3150, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const Signal x = Tone(c.hz, c.rate, c.frames, c.bits);
    IDirectSoundBuffer* b =
        MakeBuffer(Format(1, static_cast<WORD>(c.bits), c.rate), Store({x}, c.bits));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<int16_t> out = PlayFor(200);
    const double step = c.rate / kOut;
    EXPECT_GE(Judge(
                  out, 0, x, [&](size_t k) { return k * step; }, step, true, 300, 4000),
              70.0);
    // The largest step of the ideal tone, plus rounding.
    const double biggest = 2 * std::sin(kPi * c.hz / kOut) * (c.bits == 8 ? 100 * 256 : 20000);
    std::vector<int16_t> left = Channel(out, 0);
    int worst = 0;
    for (size_t i = 300; i + 1 < left.size(); ++i)
      worst = std::max(worst, std::abs(left[i + 1] - left[i]));
    EXPECT_LE(worst, biggest + 2);
    ASSERT_EQ(b->Stop(), DS_OK);
  }
}

// A change of frequency while a sound plays goes on from where it was, at the new pace, with
// nothing lost or repeated: also from the output rate, where the sound was copied, to another,
// and between ratios the library tabulates and ratios it interpolates.
TEST_F(ResamplingTest, AFrequencyChangeGoesOnFromWhereTheSoundWas) {
  struct Case {
    DWORD rate;
    // 40 ms each: every change comes at a whole source frame.
    std::vector<DWORD> frequencies;
  } cases[] = {{22050, {22050, 33075}}, {22050, {22050, 11025}},       {44100, {44100, 22050}},
               {22050, {44100, 29400}}, {44100, {44100, 66150}},       {22050, {22050, 32000}},
               {32000, {32000, 22050}}, {22050, {22050, 44100, 33075}}};
  for (const Case& c : cases) {
    std::string name;
    for (DWORD f : c.frequencies) name += std::to_string(f) + " ";
    SCOPED_TRACE(name);
    const Signal x = Tone(700, c.rate, 20000, 16);
    IDirectSoundBuffer* b = MakeBuffer(Format(1, 16, c.rate), Store({x}, 16));
    std::vector<int16_t> out;
    std::vector<size_t> switched;  // the output frame where each frequency starts
    for (DWORD f : c.frequencies) {
      switched.push_back(out.size() / 2);
      ASSERT_EQ(b->SetFrequency(f), DS_OK);
      if (out.empty()) {
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
      }
      std::vector<int16_t> part = PlayFor(40);  // 1764 frames
      out.insert(out.end(), part.begin(), part.end());
    }
    auto t = [&](size_t k) {
      double at = 0;
      for (size_t i = 0; i < switched.size(); ++i) {
        const size_t end = i + 1 < switched.size() ? switched[i + 1] : SIZE_MAX;
        at += (std::min(k, end) - switched[i]) * (c.frequencies[i] / kOut);
        if (k <= end) break;
      }
      return at;
    };
    const double fastest = *std::max_element(c.frequencies.begin(), c.frequencies.end()) / kOut;
    // Around each change: 300 frames before it to 1500 after.
    for (size_t i = 1; i < switched.size(); ++i)
      EXPECT_GE(Judge(out, 0, x, t, fastest, false, switched[i] - 300, 1800), 70.0)
          << "at the change to " << c.frequencies[i];
    ASSERT_EQ(b->Stop(), DS_OK);
  }
}

// A play started again from the start sounds as the first did; the filter remembers nothing
// of the earlier play.
TEST_F(ResamplingTest, APlayFromTheStartForgetsWhatWentBefore) {
  const Signal x = Tone(5000, 22050, 4000, 16);
  for (WORD channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<Signal> parts{x};
    if (channels == 2) parts.push_back(Tone(3000, 22050, 4000, 16));
    IDirectSoundBuffer* b = MakeBuffer(Format(channels, 16, 22050), Store(parts, 16));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> first = PlayFor(30);
    ASSERT_EQ(b->Stop(), DS_OK);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(PlayFor(30), first) << "cut off and restarted";
    PlayFor(500);  // to its end
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(PlayFor(30), first) << "played again after it ended";
    ASSERT_EQ(b->Stop(), DS_OK);
  }
}

// A play from a set position, or a jump there while playing, sounds as the sound does at that
// place, as if it had played up to it: the filter holds what leads up to the position, not
// what the voice played before.
TEST_F(ResamplingTest, APlayFromAnyPositionSoundsAsTheSoundThere) {
  const Signal x = Tone(5000, 22050, 8000, 16);
  const DWORD at = 3001;  // frames
  IDirectSoundBuffer* fresh = MakeBuffer(Format(1, 16, 22050), Store({x}, 16));
  ASSERT_EQ(fresh->SetCurrentPosition(at * 2), DS_OK);
  ASSERT_EQ(fresh->Play(0, 0, 0), DS_OK);
  const std::vector<int16_t> there = PlayFor(30);
  ASSERT_EQ(fresh->Stop(), DS_OK);
  EXPECT_GE(Judge(
                there, 0, x, [&](size_t k) { return at + k * 0.5; }, 0.5, false, 0, 1000),
            70.0);

  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16, 22050), Store({x}, 16));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  PlayFor(20);
  ASSERT_EQ(b->SetCurrentPosition(at * 2), DS_OK);
  EXPECT_EQ(PlayFor(30), there) << "a jump while playing";
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(at * 2), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(PlayFor(30), there) << "stopped, moved and played";
}

// The mixer reads a resampled voice ahead of what it plays, by the filter's reach: the write
// cursor says how far, and what is written behind it is not heard in this pass.
TEST_F(ResamplingTest, TheWriteCursorStandsWhereTheMixerHasRead) {
  const Signal x = Tone(1000, 22050, 2205, 16);
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16, 22050), Store({x}, 16));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  PlayFor(20);  // 882 output frames, 441 source frames
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 441u * 2);
  EXPECT_GT(write, play);
  EXPECT_LE(write, play + 2 * 128) << "no more than the filter needs";
  // Silence written between the two cursors does not reach the output: the mixer has it.
  Write(b, play, Bytes(write - play, 0));
  const std::vector<int16_t> out = PlayFor(1);
  const double step = 0.5;
  EXPECT_GE(Judge(
                out, 0, x, [&](size_t k) { return (882 + k) * step; }, step, true, 0, 20),
            70.0);
}

// A streamed sound at 22050 Hz: its ring's blocks are refilled from the file as it plays, and
// the output is the file's sound with no seam at any block.
TEST_F(ResamplingTest, AStreamRunsOnAcrossItsRefilledBlocks) {
  const Signal x = Tone(3000, 22050, 22050, 16);
  WaveParts parts;
  parts.rate = 22050;
  parts.data = Store({x}, 16);
  const Bytes image = MakeWave(parts);
  const std::string path = ::testing::TempDir() + "resampled_stream.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  ZarnSound sound;
  ASSERT_EQ(sound.Create(window, FALSE), DS_OK);
  ZarnSoundBuffer stream;
  ASSERT_EQ(stream.EnableStreaming(882, 4), DS_OK);  // 20 ms blocks
  ASSERT_EQ(stream.Load(&sound, path.c_str(), 1), DS_OK);
  zarn::testing::TakeAudio();
  ASSERT_EQ(stream.Play(0), DS_OK);
  std::vector<int16_t> out;
  for (int i = 0; i < 40; ++i) {
    std::vector<int16_t> part = PlayFor(10);
    out.insert(out.end(), part.begin(), part.end());
    ASSERT_EQ(stream.UpdateStream(FALSE), DS_OK);
  }
  EXPECT_GE(Judge(
                out, 0, x, [](size_t k) { return k * 0.5; }, 0.5, false, 300, 16000),
            70.0);
}

}  // namespace
