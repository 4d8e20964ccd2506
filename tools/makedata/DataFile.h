// Writers of the files the games read: 24-bit BMP pictures, tile map files and 16-bit PCM WAV
// sounds. Each returns false when the file cannot be written. A file that already holds the
// same bytes is left alone, so rebuilding the data touches nothing that did not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"

namespace zarn::makedata {

// `bytes` as the whole of the file at `path`, written beside it and renamed over it, so that
// a reader finds the old file or the new one, never half of one.
bool ReplaceFile(const std::string& path, std::string_view bytes);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// 24-bit BI_RGB, bottom-up rows padded to 4 bytes, a 40-byte info header, pixels at offset 54.
std::vector<uint8_t> EncodeBmp(const std::vector<uint32_t>& rgb, int width, int height);
bool WriteBmp(const std::string& path, const Canvas& picture, Rgb key = kKey);

// The map file: int32 columns, int32 rows, the cells row by row, then an empty animation
// block (a count of 0), all little-endian.
std::vector<uint8_t> EncodeMap(int cols, int rows, const std::vector<int32_t>& cells);
bool WriteMap(const std::string& path, int cols, int rows, const std::vector<int32_t>& cells);

// RIFF/WAVE with one "fmt " chunk (PCM, mono, 16 bits, cbSize 0) followed directly by "data".
// Samples in [-1, 1] are clipped and scaled to 16 bits.
std::vector<uint8_t> EncodeWave(const std::vector<float>& samples, int rate);
bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace zarn::makedata
