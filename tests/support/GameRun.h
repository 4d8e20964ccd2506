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

namespace game_run {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows from the top
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  // The 5-6-5 value a captured colour was widened from (truncation undoes the widening).
  uint16_t At565(int x, int y) const;
};

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads an uncompressed 24-bit BMP (what the frame capture writes, and what makedata writes).
inline bool ReadBmp24(const std::string& path, Picture* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t offset = Le32(b, 10);
  int32_t w = static_cast<int32_t>(Le32(b, 18));
  int32_t h = static_cast<int32_t>(Le32(b, 22));
  int bits = b[28] | (b[29] << 8);
  if (bits != 24 || w <= 0 || h == 0) return false;
  bool topDown = h < 0;
  if (topDown) h = -h;
  size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (offset + row * h > b.size()) return false;
  out->width = w;
  out->height = h;
  out->rgb.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = &b[offset + row * (topDown ? y : h - 1 - y)];
    for (int x = 0; x < w; ++x)
      out->rgb[static_cast<size_t>(y) * w + x] = p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
  }
  return true;
}

// Writes a 24-bit bottom-up BMP of the picture.
inline bool WriteBmp24(const std::string& path, const Picture& pic) {
  size_t row = (static_cast<size_t>(pic.width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> b(54 + row * pic.height, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(pic.width));
  put32(22, static_cast<uint32_t>(pic.height));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < pic.height; ++y) {
    uint8_t* p = &b[54 + row * (pic.height - 1 - y)];
    for (int x = 0; x < pic.width; ++x) {
      uint32_t c = pic.At(x, y);
      p[x * 3] = c & 0xFF;
      p[x * 3 + 1] = (c >> 8) & 0xFF;
      p[x * 3 + 2] = (c >> 16) & 0xFF;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

// The 5-6-5 value a 24-bit colour becomes on the display (channels truncated).
inline uint16_t To565(uint32_t c) {
  return static_cast<uint16_t>((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 |
                               ((c & 0xFF) >> 3));
}

inline uint16_t Picture::At565(int x, int y) const { return To565(At(x, y)); }

struct Options {
  long frames = -1;        // ZARN_FRAMES
  std::string script;      // text of the input script (ZARN_INPUT)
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
