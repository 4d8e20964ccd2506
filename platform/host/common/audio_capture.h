// ZARN_CAPTURE's audio: what a backend plays, into DIR/audio.raw as SDL's disk audio writes
// it: 16-bit samples, interleaved, raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zarn::host {

class AudioCapture {
 public:
  explicit AudioCapture(std::string dir) : dir_(std::move(dir)) {}
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Adds samples to the file, made at the first; a failure is told once and ends the capture.
  void Write(const int16_t* samples, size_t count);

 private:
  std::string dir_;
  FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace zarn::host
