// Small readers of the generated files, written apart from the generator so that the tests
// read what a game would read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::makedata::test {

std::vector<uint8_t> ReadFile(const std::string& path);

// A 24-bit bottom-up BI_RGB BMP with a 40-byte info header; anything else leaves `error` set.
struct Bmp {
  std::string error;
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows from the top
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  // The 16-bit value the engine's conversion (truncation) gives.
  uint16_t At565(int x, int y) const;
};
Bmp ReadBmp(const std::string& path);

// The map file: the header, the cells, the animation block (which may be missing).
struct MapFile {
  std::string error;
  int cols = 0, rows = 0;
  std::vector<int32_t> cells;
  int animations = -1;  // -1: no animation block
  int32_t At(int col, int row) const { return cells[static_cast<size_t>(row) * cols + col]; }
};
MapFile ReadMap(const std::string& path);

// RIFF/WAVE as the sound buffer reads it: the format chunk at 12, then directly the data.
struct Wave {
  std::string error;
  uint32_t formatSize = 0, rate = 0, byteRate = 0;
  uint16_t tag = 0, channels = 0, align = 0, bits = 0;
  std::string dataId;
  std::vector<int16_t> samples;
};
Wave ReadWave(const std::string& path);

uint16_t To565(uint32_t rgb);
// True when the colour converts to the same 16-bit value whether truncated or rounded.
bool Exact565(uint32_t rgb);

}  // namespace zarn::makedata::test
