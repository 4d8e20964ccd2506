// The voice resampler over speexdsp's windowed-sinc converter. libsamplerate clears tones as
// well, but its medium converter costs two to eight times as much an output frame as the
// qualities below, and its fastest one, still dearer, drops the top fifth of the band.
#include "dsound/resampler.h"

#include <speex/speex_resampler.h>

#include <new>

#include "dsound/dsound_internal.h"

namespace zarn::dsound {
namespace {

// Quality 8 passes 0.96 of the source's band: tones up to 0.82 of its Nyquist frequency,
// with the noise of 8-bit samples, come out more than 80 dB clear of the ideal result, at
// about 27 ns an output frame. The library tabulates that filter only for ratios whose output
// side reduces to 16 or less (11025, 22050 Hz and their multiples); others interpolate the
// table at five times the cost, and there quality 5 (passing 0.94, tones still 85 dB clear at
// 16 bits) keeps a dozen such voices within a few percent of a core.
constexpr int kQuality = 8;
constexpr int kInterpolatedQuality = 5;
constexpr uint32_t kLargestTabulated = 16;

int QualityFor(uint32_t rate) {
  uint32_t a = rate, b = kOutputRate;
  while (b) {
    uint32_t t = a % b;
    a = b;
    b = t;
  }
  return kOutputRate / a <= kLargestTabulated ? kQuality : kInterpolatedQuality;
}

}  // namespace

std::unique_ptr<Resampler> Resampler::Make(int channels, uint32_t rate) {
  std::unique_ptr<Resampler> r(new (std::nothrow) Resampler);
  if (!r || !r->Init(channels, rate)) return nullptr;
  return r;
}

bool Resampler::Init(int channels, uint32_t rate) {
  if (channels < 1 || channels > 2) return false;
  channels_ = channels;
  rate_ = rate;
  for (int c = 0; c < channels; ++c) {
    int error = 0;
    states_[c] = speex_resampler_init(1, rate, kOutputRate, QualityFor(rate), &error);
    if (!states_[c]) return false;
    speex_resampler_set_input_stride(states_[c], static_cast<spx_uint32_t>(channels));
    speex_resampler_set_output_stride(states_[c], static_cast<spx_uint32_t>(channels));
    speex_resampler_skip_zeros(states_[c]);
  }
  lookahead_ = static_cast<uint32_t>(speex_resampler_get_input_latency(states_[0]));
  return true;
}

Resampler::~Resampler() {
  for (SpeexResamplerState* s : states_)
    if (s) speex_resampler_destroy(s);
}

bool Resampler::SetRate(uint32_t rate) {
  if (rate == rate_) return true;
  rate_ = rate;
  for (int c = 0; c < channels_; ++c) {
    if (speex_resampler_set_rate(states_[c], rate, kOutputRate) != RESAMPLER_ERR_SUCCESS ||
        speex_resampler_set_quality(states_[c], QualityFor(rate)) != RESAMPLER_ERR_SUCCESS)
      return false;
  }
  lookahead_ = static_cast<uint32_t>(speex_resampler_get_input_latency(states_[0]));
  return true;
}

void Resampler::Reset() {
  for (int c = 0; c < channels_; ++c) {
    speex_resampler_reset_mem(states_[c]);
    // The first frame put out is then the first frame taken in, not the filter's delay.
    speex_resampler_skip_zeros(states_[c]);
  }
}

void Resampler::Process(const float* in, uint32_t* inFrames, float* out, uint32_t* outFrames) {
  spx_uint32_t taken = *inFrames, made = *outFrames;
  for (int c = 0; c < channels_; ++c) {
    taken = *inFrames;
    made = *outFrames;
    speex_resampler_process_float(states_[c], 0, in + c, &taken, out + c, &made);
  }
  *inFrames = taken;
  *outFrames = made;
}

}  // namespace zarn::dsound
