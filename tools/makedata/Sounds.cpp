/*
 * Builds each animal sound sample by sample into a float buffer, then scales it with Normalise to
 * a fixed peak. Biquad shapes tones and noise, Wander gives slow random modulation, Envelope fades
 * a sound in and out, and Harmonics builds a tone from a running phase. Each sound advances its
 * phase by 2π·f/rate every sample, so pitch can glide without clicks. Seeds are fixed numbers, so
 * the result depends only on `rate`.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>

#include "Rng.h"

namespace zarn::makedata {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A two-pole filter (the usual biquad forms), retuned while it runs.
class Biquad {
 public:
  // `w` is the centre or cutoff as radians per sample, and `alpha` narrows the response as q
  // grows. Retuning keeps the stored history, so the output stays continuous.
  void LowPass(double freq, double q, int rate) {
    double w = kTwoPi * freq / rate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
    Set((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
  }
  void BandPass(double freq, double q, int rate) {
    double w = kTwoPi * freq / rate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
  }
  double Run(double x) {
    // Direct form I: the output mixes the current input with the two previous inputs and two
    // previous outputs, and the history then shifts by one.
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  // Dividing everything by a0 up front means Run needs no division.
  void Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
  }
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Noise that wanders smoothly, `speed` times a second, in [-1, 1].
class Wander {
 public:
  // `step_` is the fraction of one wander segment covered per sample. At speed 45 and rate 44100
  // that is about 0.00102, so a new target is drawn about every 980 samples.
  Wander(uint64_t seed, double speed, int rate) : rng_(seed), step_(speed / rate) {
    a_ = rng_.Signed();
    b_ = rng_.Signed();
  }
  double Next() {
    t_ += step_;
    // On reaching the target, the old target becomes the new start and a fresh random target is
    // drawn.
    if (t_ >= 1) {
      t_ -= 1;
      a_ = b_;
      b_ = rng_.Signed();
    }
    // Smoothstep easing gives zero slope at each target, so the wander has no corners.
    double s = t_ * t_ * (3 - 2 * t_);
    return a_ + (b_ - a_) * s;
  }

 private:
  Rng rng_;
  double step_, t_ = 0, a_, b_;
};

// Attack and release in seconds around a body of length `length`; 0 to 1.
double Envelope(double t, double attack, double release, double length) {
  // This is zero outside the body. The attack ramp and release ramp multiply, so both still apply
  // when the body is shorter than their sum.
  if (t < 0 || t > length) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1;
  double r = release > 0 ? std::min(1.0, (length - t) / release) : 1;
  return a * r;
}

// A band-limited sum of harmonics of a moving pitch; `weight(n)` sets harmonic n's level.
template <typename Weight>
double Harmonics(double phase, double freq, int rate, Weight weight) {
  double sum = 0;
  // Harmonics stop below 0.45·rate to stay under the Nyquist limit, and at 60 at most. At 44100
  // and f = 560 that allows 35; at f = 100 the cap of 60 applies.
  for (int n = 1; n * freq < rate * 0.45 && n <= 60; ++n) sum += weight(n) * std::sin(n * phase);
  return sum;
}

void Normalise(std::vector<float>& s, double peak) {
  // The tiny floor keeps a silent buffer from dividing by zero.
  double top = 1e-9;
  for (float v : s) top = std::max(top, std::abs(static_cast<double>(v)));
  for (float& v : s) v = static_cast<float>(v * peak / top);
}

}  // namespace

std::vector<float> BirdSong(int rate) {
  // Chirps: start, length, lowest and highest pitch; the last ones form a quick trill.
  struct Chirp {
    double start, length, from, to;
  };
  const Chirp chirps[] = {
      {0.00, 0.09, 2600, 4300},  {0.14, 0.08, 2800, 4500},  {0.28, 0.11, 4400, 2500},
      {0.46, 0.035, 3600, 4200}, {0.51, 0.035, 3600, 4200}, {0.56, 0.035, 3600, 4200},
      {0.61, 0.035, 3600, 4200}, {0.66, 0.035, 3600, 4200}, {0.74, 0.14, 3000, 4800}};
  // The buffer is 0.92 s long; the last chirp ends at 0.88 s. Chirps that run past the end are cut
  // short by the loop bound.
  std::vector<float> out(static_cast<size_t>(0.92 * rate));
  for (const Chirp& c : chirps) {
    double phase = 0;
    size_t first = static_cast<size_t>(c.start * rate),
           count = static_cast<size_t>(c.length * rate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
      double t = static_cast<double>(i) / count;
      // The pitch sweeps linearly from `from` to `to`, with a ±180 Hz wobble at 38 Hz on top.
      double f = c.from + (c.to - c.from) * t + 180 * std::sin(kTwoPi * 38 * i / rate);
      phase += kTwoPi * f / rate;
      // A sin² bell that starts and ends at zero, so chirps have no clicks.
      double env = std::pow(std::sin(t * kTwoPi / 2), 2);
      out[first + i] += static_cast<float>(env * (std::sin(phase) + 0.15 * std::sin(2 * phase)));
    }
  }
  Normalise(out, 0.7);
  return out;
}

std::vector<float> LionRoar(int rate) {
  const double length = 1.6;
  std::vector<float> out(static_cast<size_t>(length * rate));
  Wander rough(11, 45, rate), drift(12, 6, rate);
  Rng hiss(13);
  Biquad low, vowel, breath;
  low.LowPass(1800, 0.7, rate);
  vowel.BandPass(620, 2.5, rate);
  breath.BandPass(900, 0.8, rate);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // The pitch climbs into the roar, then sinks as the breath runs out.
    double f = t < 0.45 ? 95 + 85 * t / 0.45 : 180 - 105 * (t - 0.45) / (length - 0.45);
    f *= 1 + 0.04 * drift.Next();
    phase += kTwoPi * f / rate;
    // Harmonic weights of 1/n give a bright, buzzy source for the filters to shape.
    double tone = Harmonics(phase, f, rate, [](int n) { return 1.0 / n; });
    double amp = (0.6 + 0.4 * rough.Next()) * Envelope(t, 0.18, 0.6, length);
    double voice = low.Run(tone) * 0.6 + vowel.Run(tone) * 1.2;
    double air = breath.Run(hiss.Signed()) * 0.5;
    // tanh soft-clips the loud peaks instead of letting them exceed ±1.
    out[i] = static_cast<float>(std::tanh((voice + air) * amp * 1.8));
  }
  Normalise(out, 0.8);
  return out;
}

std::vector<float> ElephantTrumpet(int rate) {
  const double length = 1.4;
  std::vector<float> out(static_cast<size_t>(length * rate));
  Wander waver(21, 9, rate);
  Rng hiss(22);
  Biquad brass1, brass2, air;
  brass1.BandPass(1250, 3, rate);
  brass2.BandPass(2600, 4, rate);
  air.BandPass(3000, 1, rate);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // A quick upward crack, a held blare with vibrato, a drop at the end.
    double f = t < 0.12   ? 300 + 260 * t / 0.12
               : t < 1.05 ? 560 + 40 * (t - 0.12)
                          : 597 - 420 * (t - 1.05);
    f *= 1 + 0.025 * std::sin(kTwoPi * 6.5 * t) + 0.02 * waver.Next();
    phase += kTwoPi * f / rate;
    // A narrow pulse: strong, slowly falling harmonics give the nasal, brassy colour.
    double tone =
        Harmonics(phase, f, rate, [](int n) { return std::sin(n * 0.9) / std::pow(n, 0.7); });
    double amp = Envelope(t, 0.05, 0.25, length);
    double v = tone * 0.35 + brass1.Run(tone) * 1.4 + brass2.Run(tone) * 0.8 +
               air.Run(hiss.Signed()) * 0.3;
    out[i] = static_cast<float>(std::tanh(v * amp * 0.6));
  }
  Normalise(out, 0.8);
  return out;
}

std::vector<float> Splash(int rate) {
  const double length = 1.0;
  std::vector<float> out(static_cast<size_t>(length * rate));
  Rng noise(31);
  Biquad wash, slosh;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // Both filters are retuned every 32 samples, not every sample. slosh is only run after 0.18 s,
    // when its centre starts at 1400 Hz and decays toward 500 Hz.
    if (i % 32 == 0) {
      wash.LowPass(600 + 6000 * std::exp(-t / 0.12), 0.8, rate);
      slosh.BandPass(500 + 900 * std::exp(-(t - 0.18) / 0.1), 1.2, rate);
    }
    double n = noise.Signed();
    // A 4 ms linear fade-in keeps the onset from clicking.
    double hit = wash.Run(n) * std::exp(-t / 0.14) * (t < 0.004 ? t / 0.004 : 1);
    double back = t > 0.18 ? slosh.Run(n) * 0.8 * std::exp(-(t - 0.18) / 0.12) : 0;
    out[i] = static_cast<float>(hit + back);
  }
  // Bubbles: short rising whistles as air comes back up.
  Rng bubbles(32);
  for (int b = 0; b < 12; ++b) {
    double start = 0.28 + 0.6 * bubbles.Unit(), f0 = bubbles.Range(380, 1100),
           a = bubbles.Range(0.15, 0.35);
    size_t first = static_cast<size_t>(start * rate);
    double phase = 0;
    // Each bubble lasts 60 ms, and its pitch rises to 1.24 times f0 by the end.
    for (size_t i = 0; first + i < out.size() && i < static_cast<size_t>(0.06 * rate); ++i) {
      double t = static_cast<double>(i) / rate;
      phase += kTwoPi * f0 * (1 + 4 * t) / rate;
      out[first + i] += static_cast<float>(a * std::sin(phase) * std::exp(-t / 0.018));
    }
  }
  Normalise(out, 0.8);
  return out;
}

}  // namespace zarn::makedata
