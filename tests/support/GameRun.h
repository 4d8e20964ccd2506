// Runs a game's executable on the headless host, the way a user would start it, and reads
// back the frames it presented (captured as 24-bit BMP files).
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "PixelFormats.h"

namespace game_run {

using test_support::Le32;
using test_support::ReadBmp24;
using test_support::WriteBmp24;

// The 5-6-5 value a 24-bit colour becomes on the display (channels truncated).
inline uint16_t To565(uint32_t c) { return static_cast<uint16_t>(test_support::PixelOf(c, 565)); }

struct Picture : test_support::RgbPicture {
  // The 5-6-5 value a captured colour was widened from (truncation undoes the widening).
  uint16_t At565(int x, int y) const { return To565(At(x, y)); }
};

struct Options {
  long frames = -1;    // ZARN_FRAMES
  std::string script;  // text of the input script (ZARN_INPUT)
  long captureEvery = 1;
  std::string pixelFormat;  // ZARN_PIXEL_FORMAT
};

struct Result {
  int exitStatus = -1;
  std::string captureDir;
  long captured = 0;  // frame files written
  // Frame n (first 1) as captured; false when it was not captured.
  bool Frame(long n, Picture* out) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.bmp", n);
    return ReadBmp24(captureDir + name, out);
  }
};

// Starts `exe` in `workDir` on the headless host and waits for it to end.
inline Result Run(const std::string& exe, const std::string& workDir, const Options& options,
                  const std::string& scratch) {
  Result result;
  ::mkdir(scratch.c_str(), 0777);
  result.captureDir = scratch + "/capture";
  std::string clean = "rm -rf '" + result.captureDir + "'";
  if (std::system(clean.c_str()) != 0) return result;
  std::string scriptPath;
  if (!options.script.empty()) {
    scriptPath = scratch + "/input.txt";
    std::ofstream(scriptPath) << options.script;
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    setenv("ZARN_HOST", "headless", 1);
    setenv("ZARN_CAPTURE", result.captureDir.c_str(), 1);
    setenv("ZARN_CAPTURE_EVERY", std::to_string(options.captureEvery).c_str(), 1);
    if (options.frames >= 0) setenv("ZARN_FRAMES", std::to_string(options.frames).c_str(), 1);
    if (!scriptPath.empty()) setenv("ZARN_INPUT", scriptPath.c_str(), 1);
    if (!options.pixelFormat.empty()) setenv("ZARN_PIXEL_FORMAT", options.pixelFormat.c_str(), 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (long n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.bmp", n * options.captureEvery);
    struct stat st;
    if (::stat((result.captureDir + name).c_str(), &st) != 0) break;
    result.captured = n;
  }
  return result;
}

}  // namespace game_run
