/*
 * Appends 16-bit samples as raw bytes to audio.raw in the capture folder, creating the folder and
 * opening the file on the first write. An empty folder turns capture off. A failure is reported
 * once on stderr and stops every later write.
 */
#include "host/common/audio_capture.h"

#include <cerrno>
#include <cstring>

#include "host/common/files.h"

namespace zarn::host {

AudioCapture::~AudioCapture() {
  if (file_) std::fclose(file_);
}

void AudioCapture::Write(const int16_t* samples, size_t count) {
  if (dir_.empty() || failed_) return;
  if (!file_) {
    const std::string path = dir_ + "/audio.raw";
    std::string reason;
    if (MakeFolders(dir_, &reason)) {
      file_ = std::fopen(path.c_str(), "wb");
      if (!file_) reason = std::strerror(errno);
    }
    if (!file_) {
      failed_ = true;
      std::fprintf(stderr, "zarn: cannot write the captured audio into %s: %s\n", path.c_str(),
                   reason.c_str());
      return;
    }
  }
  // A short write is treated as failure, since a partial sample stream cannot be resumed in step.
  if (std::fwrite(samples, sizeof(int16_t), count, file_) != count) {
    failed_ = true;
    std::fprintf(stderr, "zarn: cannot write the captured audio into %s\n", dir_.c_str());
  }
}

}  // namespace zarn::host
