/*
 * Encodes BMP, map and WAV files as bytes, all little-endian through Put16 and Put32, and passes
 * those bytes to WriteBytes. WriteBytes compares them with the file already on disk and calls
 * ReplaceFile only when they differ. ReplaceFile writes a temporary file in the target's folder
 * and renames it over the target. Each Write function is simply its encoder followed by
 * WriteBytes.
 */
#include "DataFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/temporary_file.h"

namespace zarn::makedata {

namespace {

// Keeps only the low 16 bits of v, low byte first; Put32 builds on it, low half first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  // Copies exactly four characters, so the tag must have at least four.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

bool SameContent(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // One byte more than expected, so an old file that is longer reads n = size + 1 and fails the
  // size test instead of matching on its prefix.
  std::vector<uint8_t> old(bytes.size() + 1);
  size_t n = std::fread(old.data(), 1, old.size(), f);
  std::fclose(f);
  return n == bytes.size() && std::equal(bytes.begin(), bytes.end(), old.begin());
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string_view bytes) {
  // Written beside the target and renamed, so a reader never meets half a file.
  int why = 0;
  // The temporary file sits in the target's own folder so the rename stays within one file system;
  // an empty name means it could not be made.
  const std::string temp = CreateTemporaryBeside(std::filesystem::path(path).parent_path(), &why);
  if (temp.empty()) return false;
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The fclose result counts too, because buffered bytes may fail only when the file is closed.
  if (f) ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  // On any failure the temporary file is removed and the old target stays as it was.
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Skipping identical content leaves the file's modification time alone.
  if (SameContent(path, bytes)) return true;
  return ReplaceFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<uint8_t> EncodeBmp(const std::vector<uint32_t>& rgb, int width, int height) {
  // Each row is 3 bytes a pixel, rounded up to a multiple of 4: width 5 gives 15, and (15 + 3) &
  // ~3 = 16.
  uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  uint32_t image = row * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header.
  out.reserve(54 + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + image);  // file size
  Put32(out, 0);           // reserved
  Put32(out, 54);          // pixel data offset
  Put32(out, 40);          // info header size
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
  Put16(out, 1);                              // planes
  Put16(out, 24);                             // bits per pixel
  Put32(out, 0);                              // BI_RGB
  Put32(out, image);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);  // colours used
  Put32(out, 0);  // colours important
  // Bottom-up storage, so the last row of rgb is written first.
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = &rgb[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      // Lowest byte first, which a 24-bit BMP reads as blue, then green, then red.
      out.push_back(src[x] & 0xFF);
      out.push_back((src[x] >> 8) & 0xFF);
      out.push_back((src[x] >> 16) & 0xFF);
    }
    // Zero bytes fill the row to its padded length; with width 5 that is one byte.
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

bool WriteBmp(const std::string& path, const Canvas& picture, Rgb key) {
  return WriteBytes(path, EncodeBmp(picture.ToRgb(key), picture.Width(), picture.Height()));
}

std::vector<uint8_t> EncodeMap(int cols, int rows, const std::vector<int32_t>& cells) {
  std::vector<uint8_t> out;
  out.reserve(12 + cells.size() * 4);
  Put32(out, static_cast<uint32_t>(cols));
  Put32(out, static_cast<uint32_t>(rows));
  for (int32_t v : cells) Put32(out, static_cast<uint32_t>(v));
  Put32(out, 0);  // no tile animations: no program advances their clock
  return out;
}

bool WriteMap(const std::string& path, int cols, int rows, const std::vector<int32_t>& cells) {
  if (cells.size() != static_cast<size_t>(cols) * rows) return false;
  return WriteBytes(path, EncodeMap(cols, rows, cells));
}

std::vector<uint8_t> EncodeWave(const std::vector<float>& samples, int rate) {
  uint32_t data = static_cast<uint32_t>(samples.size()) * 2;
  std::vector<uint8_t> out;
  out.reserve(46 + data);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 26 for the fmt chunk, 8 for the
  // data header, plus the samples.
  Put32(out, 38 + data);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 18);  // with cbSize, so readers of either format size see the same fields
  Put16(out, 1);   // PCM
  Put16(out, 1);   // mono
  Put32(out, static_cast<uint32_t>(rate));
  // Byte rate: rate samples a second times 2 bytes each.
  Put32(out, static_cast<uint32_t>(rate) * 2);
  Put16(out, 2);   // block align
  Put16(out, 16);  // bits per sample
  Put16(out, 0);   // cbSize
  PutTag(out, "data");
  Put32(out, data);
  for (float s : samples) {
    // 0.5 scales to 16383.5 and lround gives 16384; -1 gives -32767, so -32768 is never written.
    double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  return out;
}

bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate) {
  return WriteBytes(path, EncodeWave(samples, rate));
}

}  // namespace zarn::makedata
