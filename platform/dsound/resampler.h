// Band-limited rate conversion of one voice to the output rate. The filter keeps the sound
// just before what it is converting, so a rate change, a loop seam or a refilled ring block
// runs on without a click; Reset starts it again from silence.
#pragma once

#include <cstdint>
#include <memory>

struct SpeexResamplerState_;

namespace zarn::dsound {

class Resampler {
 public:
  // One or two channels from `rate` Hz to the output rate; null when memory runs out.
  static std::unique_ptr<Resampler> Make(int channels, uint32_t rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // A new source rate, keeping what the filter holds; false when memory runs out (the
  // resampler is then unusable).
  bool SetRate(uint32_t rate);
  uint32_t Rate() const { return rate_; }
  void Reset();
  // Input frames the filter reads ahead of the frame it puts out.
  uint32_t Lookahead() const { return lookahead_; }

  // Converts interleaved frames: takes up to *inFrames, puts out up to *outFrames, and
  // reports how many of each it used.
  void Process(const float* in, uint32_t* inFrames, float* out, uint32_t* outFrames);

 private:
  Resampler() = default;
  bool Init(int channels, uint32_t rate);

  // One state per channel: the library forgets only the first channel's history on a reset
  // of a multi-channel state.
  SpeexResamplerState_* states_[2] = {nullptr, nullptr};
  int channels_ = 0;
  uint32_t rate_ = 0;
  uint32_t lookahead_ = 0;
};

}  // namespace zarn::dsound
