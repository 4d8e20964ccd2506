/*
 * Parses the generated BMP, map and WAVE files back into plain structs, checking each header field
 * against the single layout the games accept. Each reader loads the whole file, reads fixed
 * little-endian offsets through U32 and U16, and on the first mismatch returns the struct with
 * only `error` set. Callers must check that `error` is empty before using any other field.
 */
#include "DataReaders.h"

#include <cstring>

#include "BmpFile.h"
#include "LittleEndian.h"
#include "PixelFormats.h"

namespace zarn::makedata::test {

namespace {
uint32_t U32(const std::vector<uint8_t>& d, size_t at) { return test_support::Le32(d, at); }
uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>(test_support::Le16(d, at));
}
}  // namespace

std::vector<uint8_t> ReadFile(const std::string& path) { return test_support::ReadFileBytes(path); }

uint16_t To565(uint32_t rgb) { return static_cast<uint16_t>(test_support::PixelOf(rgb, 565)); }

// Rounds each channel to nearest with (v*max+127)/255 and compares the packed result with To565;
// for example, red 255 at 5 bits gives (7905+127)/255 = 31, and red 128 gives (3968+127)/255 = 16.
bool Exact565(uint32_t rgb) {
  auto round = [](uint32_t v, int bits) {
    uint32_t max = (1u << bits) - 1;
    return (v * max + 127) / 255;
  };
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  uint16_t rounded = static_cast<uint16_t>(round(r, 5) << 11 | round(g, 6) << 5 | round(b, 5));
  return rounded == To565(rgb);
}

uint16_t Bmp::At565(int x, int y) const { return To565(At(x, y)); }

Bmp ReadBmp(const std::string& path) {
  Bmp bmp;
  std::vector<uint8_t> d = ReadFile(path);
  // Each failure uses the comma operator to set the message and then return bmp, with width and
  // height still 0 and rgb empty.
  if (d.size() < 54) return bmp.error = "missing or shorter than the headers", bmp;
  if (d[0] != 'B' || d[1] != 'M') return bmp.error = "no BM signature", bmp;
  if (U32(d, 2) != d.size()) return bmp.error = "file size field wrong", bmp;
  if (U32(d, 10) != 54) return bmp.error = "pixels not at offset 54", bmp;
  if (U32(d, 14) != 40) return bmp.error = "info header not 40 bytes", bmp;
  // Both sizes are read signed, so a negative height, which marks a top-down BMP, is turned away
  // along with zero sizes.
  int32_t w = static_cast<int32_t>(U32(d, 18)), h = static_cast<int32_t>(U32(d, 22));
  if (w <= 0 || h <= 0) return bmp.error = "not bottom-up or empty", bmp;
  if (U16(d, 26) != 1 || U16(d, 28) != 24) return bmp.error = "not one plane of 24 bits", bmp;
  if (U32(d, 30) != 0) return bmp.error = "compressed", bmp;
  if (U32(d, 46) != 0) return bmp.error = "announces a colour table", bmp;
  // Rows are padded to a multiple of four bytes: width 129 gives 387 bytes, rounded up to 388.
  size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (d.size() != 54 + row * h) return bmp.error = "pixel data size wrong", bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.rgb.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // The file stores rows bottom-up, so output row y reads file row h-1-y. Each pixel's bytes are
    // blue, green, red, packed below as 0x00RRGGBB.
    const uint8_t* p = &d[54 + row * (h - 1 - y)];
    for (int x = 0; x < w; ++x)
      bmp.rgb[static_cast<size_t>(y) * w + x] = p[x * 3] | p[x * 3 + 1] << 8 | p[x * 3 + 2] << 16;
  }
  return bmp;
}

MapFile ReadMap(const std::string& path) {
  MapFile map;
  std::vector<uint8_t> d = ReadFile(path);
  if (d.size() < 8) return map.error = "missing or shorter than the header", map;
  int32_t cols = static_cast<int32_t>(U32(d, 0)), rows = static_cast<int32_t>(U32(d, 4));
  // The 4096 cap keeps cols*rows*4 at no more than 64 MiB.
  if (cols <= 0 || rows <= 0 || cols > 4096 || rows > 4096) return map.error = "bad size", map;
  size_t end = 8 + static_cast<size_t>(cols) * rows * 4;
  if (d.size() < end) return map.error = "cells cut short", map;
  map.cols = cols;
  map.rows = rows;
  for (size_t at = 8; at < end; at += 4) map.cells.push_back(static_cast<int32_t>(U32(d, at)));
  if (d.size() == end) return map;
  if (d.size() < end + 4) return map.error = "animation count cut short", map;
  int32_t count = static_cast<int32_t>(U32(d, end));
  size_t at = end + 4;
  // Each animation record is 24 bytes with its frame count at offset 20, then four bytes per
  // frame; 3 frames span 24+12 = 36 bytes. Only the sizes are walked.
  for (int32_t i = 0; i < count; ++i) {
    if (d.size() < at + 24) return map.error = "animation record cut short", map;
    int32_t frames = static_cast<int32_t>(U32(d, at + 20));
    at += 24 + 4 * static_cast<size_t>(frames);
  }
  // The walk must end exactly at the end of the file. A negative count skips the loop and fails
  // here.
  if (count < 0 || at != d.size()) return map.error = "animation block size wrong", map;
  map.animations = count;
  return map;
}

Wave ReadWave(const std::string& path) {
  Wave w;
  std::vector<uint8_t> d = ReadFile(path);
  if (d.size() < 44) return w.error = "missing or too short", w;
  if (std::memcmp(&d[0], "RIFF", 4) || std::memcmp(&d[8], "WAVE", 4))
    return w.error = "not RIFF/WAVE", w;
  if (U32(d, 4) != d.size() - 8) return w.error = "RIFF size wrong", w;
  if (std::memcmp(&d[12], "fmt ", 4)) return w.error = "format chunk not first", w;
  w.formatSize = U32(d, 16);
  // The format body starts at 20, and 8 more bytes must remain for the next chunk's id and size,
  // which are read without any further length check.
  if (w.formatSize < 16 || 20 + w.formatSize + 8 > d.size()) return w.error = "bad format size", w;
  w.tag = U16(d, 20);
  w.channels = U16(d, 22);
  w.rate = U32(d, 24);
  w.byteRate = U32(d, 28);
  w.align = U16(d, 32);
  w.bits = U16(d, 34);
  if (w.formatSize >= 18 && U16(d, 36) != 0) return w.error = "extra format bytes", w;
  size_t data = 20 + w.formatSize;
  // Whatever chunk follows the format is taken as the samples; its id is only recorded so the
  // tests can check it.
  w.dataId.assign(reinterpret_cast<const char*>(&d[data]), 4);
  uint32_t size = U32(d, data + 4);
  if (data + 8 + size != d.size()) return w.error = "data size does not end the file", w;
  if (w.bits != 16 || size % 2) return w.error = "not whole 16-bit samples", w;
  for (size_t at = data + 8; at < d.size(); at += 2)
    w.samples.push_back(static_cast<int16_t>(U16(d, at)));
  return w;
}

}  // namespace zarn::makedata::test
