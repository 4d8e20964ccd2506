// Helpers of the sound tests: WAV images built in memory, a window for the cooperative level,
// and the audio the headless device has played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LittleEndian.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;
using Chunk = std::pair<std::string, Bytes>;

using test_support::AppendLe16;
using test_support::AppendLe32;
inline void PutId(Bytes& b, const std::string& id) {
  b.insert(b.end(), id.begin(), id.begin() + 4);
}

struct WaveParts {
  std::string riff = "RIFF", wave = "WAVE", format = "fmt ";
  uint16_t tag = 1, channels = 1, bits = 16;
  uint32_t rate = 44100;
  uint32_t formatSize = 16;         // 18 adds a cbSize of 0
  std::vector<Chunk> beforeFormat;  // between "WAVE" and the format
  std::vector<Chunk> beforeData;    // between the format and the data
  Bytes data;
  int64_t dataSizeField = -1;  // -1: the data's real size
  std::vector<Chunk> afterData;
};

// A chunk: its name, its size (the real one when `sizeField` is -1), its bytes and the pad
// byte RIFF puts after an odd size.
inline void AppendChunk(Bytes& b, const Chunk& c, int64_t sizeField = -1) {
  PutId(b, c.first);
  AppendLe32(b, sizeField >= 0 ? static_cast<uint32_t>(sizeField)
                               : static_cast<uint32_t>(c.second.size()));
  b.insert(b.end(), c.second.begin(), c.second.end());
  if (c.second.size() % 2) b.push_back(0);
}

inline Bytes MakeWave(const WaveParts& s) {
  Bytes b;
  PutId(b, s.riff);
  AppendLe32(b, 0);  // patched below
  PutId(b, s.wave);
  for (const Chunk& c : s.beforeFormat) AppendChunk(b, c);
  PutId(b, s.format);
  AppendLe32(b, s.formatSize);
  Bytes f;
  AppendLe16(f, s.tag);
  AppendLe16(f, s.channels);
  AppendLe32(f, s.rate);
  uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
  AppendLe32(f, s.rate * align);
  AppendLe16(f, align);
  AppendLe16(f, s.bits);
  f.resize(s.formatSize, 0);
  if (f.size() % 2) f.push_back(0);
  b.insert(b.end(), f.begin(), f.end());
  for (const Chunk& c : s.beforeData) AppendChunk(b, c);
  AppendChunk(b, {"data", s.data}, s.dataSizeField);
  for (const Chunk& c : s.afterData) AppendChunk(b, c);
  uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riffSize, 4);
  return b;
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) AppendLe16(b, static_cast<uint16_t>(s));
  return b;
}

// n samples 0, 7, 14, ...: every one distinct, so a shift or a skip shows.
inline std::vector<int16_t> Ramp(int n, int step = 7, int start = 0) {
  std::vector<int16_t> r(n);
  for (int i = 0; i < n; ++i) r[i] = static_cast<int16_t>((start + i * step) % 30000);
  return r;
}

inline std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, int channel) {
  std::vector<int16_t> out;
  for (size_t i = channel; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

inline std::vector<int16_t> Head(const std::vector<int16_t>& v, size_t n) {
  return std::vector<int16_t>(v.begin(), v.begin() + std::min(n, v.size()));
}

inline bool Silent(const std::vector<int16_t>& v) {
  for (int16_t s : v)
    if (s != 0) return false;
  return !v.empty();
}

// What the headless device plays while `ms` milliseconds of virtual time pass.
inline std::vector<int16_t> PlayFor(DWORD ms) {
  Sleep(ms);
  return zarn::testing::TakeAudio();
}

inline HWND MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SoundTest";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SoundTest", "SoundTest", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                         nullptr, nullptr);
}

// A fresh headless machine with a window, and nothing played yet.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::UseHeadless();
    window = MakeWindow();
    ASSERT_NE(window, nullptr);
  }
  HWND window = nullptr;
};

}  // namespace soundtest
