// Small fixtures for the GDI tests: buffers in every pixel format with a context onto them,
// and BMP files built in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "gdi/pixel_buffer.h"
#include "platform/gdi.h"

namespace gditest {

enum class Format { Indexed8, Rgb555, Rgb565, Rgb888, Xrgb8888 };

inline constexpr Format kFormats[] = {Format::Indexed8, Format::Rgb555, Format::Rgb565,
                                      Format::Rgb888, Format::Xrgb8888};

inline const char* Name(Format f) {
  switch (f) {
    case Format::Indexed8: return "8";
    case Format::Rgb555: return "555";
    case Format::Rgb565: return "565";
    case Format::Rgb888: return "24";
    case Format::Xrgb8888: return "32";
  }
  return "?";
}

inline int BitsOf(Format f) {
  switch (f) {
    case Format::Indexed8: return 8;
    case Format::Rgb555:
    case Format::Rgb565: return 16;
    case Format::Rgb888: return 24;
    case Format::Xrgb8888: return 32;
  }
  return 0;
}

// Pixel memory with a padded pitch and guard rows above and below, all filled with a
// canary, and a device context drawing into it.
class TestBuffer {
 public:
  static constexpr uint8_t kCanary = 0xCD;

  TestBuffer(int width, int height, Format format, const PALETTEENTRY* palette = nullptr) {
    const int bpp = BitsOf(format) / 8;
    pitch_ = width * bpp + 8;
    memory_.assign(static_cast<size_t>(pitch_) * (height + 2), kCanary);
    buffer_.bits = memory_.data() + pitch_;
    buffer_.pitch = pitch_;
    buffer_.width = width;
    buffer_.height = height;
    buffer_.bitCount = BitsOf(format);
    buffer_.palette = palette;
    if (format == Format::Rgb555) {
      buffer_.redMask = 0x7C00, buffer_.greenMask = 0x03E0, buffer_.blueMask = 0x001F;
    } else if (format == Format::Rgb565) {
      buffer_.redMask = 0xF800, buffer_.greenMask = 0x07E0, buffer_.blueMask = 0x001F;
    } else if (format != Format::Indexed8) {
      buffer_.redMask = 0xFF0000, buffer_.greenMask = 0xFF00, buffer_.blueMask = 0xFF;
    }
    dc_ = zarn::gdi::CreateBufferDC(buffer_);
  }
  ~TestBuffer() {
    if (dc_) zarn::gdi::ReleaseBufferDC(dc_);
  }
  TestBuffer(const TestBuffer&) = delete;
  TestBuffer& operator=(const TestBuffer&) = delete;

  HDC dc() const { return dc_; }
  const zarn::gdi::PixelBuffer& buffer() const { return buffer_; }
  int width() const { return buffer_.width; }
  int height() const { return buffer_.height; }

  uint32_t Get(int x, int y) const {
    const int bytes = buffer_.bitCount / 8;
    return test_support::LoadLe(buffer_.bits + y * pitch_ + x * bytes, bytes);
  }
  void Set(int x, int y, uint32_t v) {
    const int bytes = buffer_.bitCount / 8;
    test_support::StoreLe(buffer_.bits + y * pitch_ + x * bytes, bytes, v);
  }
  void Fill(uint32_t v) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) Set(x, y, v);
  }
  // A pixel value never written by the tests' conversions, to see what was left alone.
  uint32_t Untouched() const {
    uint32_t v = 0;
    for (int i = 0; i < buffer_.bitCount / 8; ++i) v |= static_cast<uint32_t>(kCanary) << (8 * i);
    return v;
  }
  // Nothing was written into the padding or the guard rows.
  bool GuardsIntact() const {
    const int rowBytes = width() * (buffer_.bitCount / 8);
    for (size_t i = 0; i < memory_.size(); ++i) {
      long row = static_cast<long>(i) / pitch_ - 1, col = static_cast<long>(i) % pitch_;
      bool inside = row >= 0 && row < height() && col < rowBytes;
      if (!inside && memory_[i] != kCanary) return false;
    }
    return true;
  }

 private:
  long pitch_ = 0;
  std::vector<uint8_t> memory_;
  zarn::gdi::PixelBuffer buffer_;
  HDC dc_ = nullptr;
};

using test_support::AppendLe16;
using test_support::AppendLe32;

// A BMP described by its fields; pixel rows are given top-down as values (indices or raw
// pixel values) and stored as the bitmap's own layout.
struct Bmp {
  int width = 1;
  int height = 1;  // negative: top-down
  int bitCount = 24;
  uint32_t compression = BI_RGB;
  uint32_t headerSize = 40;
  uint32_t coloursUsed = 0;
  std::vector<RGBQUAD> colours;
  uint32_t masks[3] = {};
  std::vector<uint8_t> pixels;   // the stored pixel bytes
  int64_t offBitsOverride = -1;  // file header's pixel offset, when not the natural one

  // Rows of values, top row first, laid out bottom-up (or top-down for a negative height).
  Bmp& Rows(const std::vector<std::vector<uint32_t>>& rows) {
    const int stride = (width * bitCount + 31) / 32 * 4;
    const int h = static_cast<int>(rows.size());
    pixels.assign(static_cast<size_t>(stride) * h, 0);
    for (int r = 0; r < h; ++r) {
      int stored = height < 0 ? r : h - 1 - r;
      uint8_t* row = pixels.data() + static_cast<size_t>(stored) * stride;
      for (int x = 0; x < static_cast<int>(rows[r].size()); ++x) {
        uint32_t v = rows[r][x];
        if (bitCount < 8) {
          int perByte = 8 / bitCount;
          int shift = 8 - bitCount * (x % perByte + 1);
          row[x / perByte] |= static_cast<uint8_t>(v << shift);
        } else {
          for (int i = 0; i < bitCount / 8; ++i)
            row[x * bitCount / 8 + i] = static_cast<uint8_t>(v >> (8 * i));
        }
      }
    }
    return *this;
  }

  std::vector<uint8_t> Info() const {
    std::vector<uint8_t> v;
    AppendLe32(v, headerSize);
    AppendLe32(v, static_cast<uint32_t>(width));
    AppendLe32(v, static_cast<uint32_t>(height));
    AppendLe16(v, 1);
    AppendLe16(v, static_cast<uint32_t>(bitCount));
    AppendLe32(v, compression);
    AppendLe32(v, static_cast<uint32_t>(pixels.size()));
    AppendLe32(v, 2835);
    AppendLe32(v, 2835);
    AppendLe32(v, coloursUsed);
    AppendLe32(v, 0);
    if (headerSize > 40) {
      for (uint32_t m : masks) AppendLe32(v, m);
      while (v.size() < headerSize) v.push_back(0);
    } else if (compression == BI_BITFIELDS) {
      for (uint32_t m : masks) AppendLe32(v, m);
    }
    for (const RGBQUAD& c : colours) {
      v.push_back(c.rgbBlue);
      v.push_back(c.rgbGreen);
      v.push_back(c.rgbRed);
      v.push_back(c.rgbReserved);
    }
    return v;
  }
  // As a bitmap resource holds it.
  std::vector<uint8_t> Packed() const {
    std::vector<uint8_t> v = Info();
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
  }
  // As a file holds it.
  std::vector<uint8_t> File() const {
    std::vector<uint8_t> info = Info();
    std::vector<uint8_t> v{'B', 'M'};
    AppendLe32(v, static_cast<uint32_t>(14 + info.size() + pixels.size()));
    AppendLe32(v, 0);
    AppendLe32(v, offBitsOverride >= 0 ? static_cast<uint32_t>(offBitsOverride)
                                       : static_cast<uint32_t>(14 + info.size()));
    v.insert(v.end(), info.begin(), info.end());
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
  }
};

// A BITMAPINFO with room for a full colour table, for StretchDIBits and CreateDIBSection.
struct DibInfo {
  alignas(4) uint8_t bytes[sizeof(BITMAPINFOHEADER) + 256 * 4] = {};
  DibInfo(int width, int height, int bitCount, uint32_t compression = BI_RGB) {
    BITMAPINFOHEADER& h = header();
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = compression;
  }
  BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes); }
  void Colour(int i, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* e = bytes + sizeof(BITMAPINFOHEADER) + 4 * i;
    e[0] = b, e[1] = g, e[2] = r, e[3] = 0;
  }
  void Masks(uint32_t r, uint32_t g, uint32_t b) {
    std::memcpy(bytes + 40, &r, 4);
    std::memcpy(bytes + 44, &g, 4);
    std::memcpy(bytes + 48, &b, 4);
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes); }
};

}  // namespace gditest
