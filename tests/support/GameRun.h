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

// The display's 16-bit layouts a game can run in (ZARN_PIXEL_FORMAT).
inline constexpr int kDisplayLayouts[] = {565, 555};

// Names the instances of a test parameterised by the display's layout: Rgb565, Rgb555.
struct LayoutName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return "Rgb" + std::to_string(info.param);
  }
};

// The value a 24-bit colour becomes on a display of the 16-bit layout 565 or 555.
inline uint16_t ToLayout(uint32_t c, int layout) {
  return static_cast<uint16_t>(test_support::PixelOf(c, layout));
}

// The colour the frame capture writes for a value of the layout 565 or 555: each channel
// widened to 8 bits by repeating its top bits.
inline uint32_t FromLayout(uint16_t v, int layout) {
  auto widen = [](uint32_t c, int bits) { return c << (8 - bits) | c >> (2 * bits - 8); };
  const int greenBits = layout == 555 ? 5 : 6;
  const uint32_t r = v >> (5 + greenBits) & 31, g = v >> 5 & ((1u << greenBits) - 1), b = v & 31;
  return widen(r, 5) << 16 | widen(g, greenBits) << 8 | widen(b, 5);
}

struct Picture : test_support::RgbPicture {
  // The display layout a captured frame was shown in, or the one a picture is compared in.
  int layout = 565;
  // The 5-6-5 value a captured colour was widened from (truncation undoes the widening).
  uint16_t At565(int x, int y) const { return To565(At(x, y)); }
  // The same in the picture's layout.
  uint16_t Value(int x, int y) const { return ToLayout(At(x, y), layout); }
  // Whether the colour at (x, y) is one a frame shown in the picture's layout can hold.
  bool OfItsLayout(int x, int y) const { return FromLayout(Value(x, y), layout) == At(x, y); }
  // Pixels no frame shown in the picture's layout can hold: 0 for a frame captured in it.
  long NotOfItsLayout() const {
    long n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += !OfItsLayout(x, y);
    return n;
  }
};

struct Options {
  long frames = -1;    // ZARN_FRAMES
  std::string script;  // text of the input script (ZARN_INPUT)
  long captureEvery = 1;
  std::string pixelFormat;  // ZARN_PIXEL_FORMAT
  // The display's 16-bit layout (565 or 555) as ZARN_PIXEL_FORMAT names it.
  void SetLayout(int layout) { pixelFormat = std::to_string(layout); }
};

struct Result {
  int exitStatus = -1;
  std::string captureDir;
  long captured = 0;  // frame files written
  int layout = 565;   // the display's 16-bit layout
  // Frame n (first 1) as captured; false when it was not captured.
  bool Frame(long n, Picture* out) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.bmp", n);
    out->layout = layout;
    return ReadBmp24(captureDir + name, out);
  }
};

// Starts `exe` in `workDir` on the headless host and waits for it to end.
inline Result Run(const std::string& exe, const std::string& workDir, const Options& options,
                  const std::string& scratch) {
  Result result;
  if (options.pixelFormat == "555") result.layout = 555;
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
    // A cross build runs its programs through the emulator (ZARN_TEST_EMULATOR, one command).
    if (const char* emulator = std::getenv("ZARN_TEST_EMULATOR"); emulator && *emulator)
      execl(emulator, emulator, exe.c_str(), static_cast<char*>(nullptr));
    else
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
