/*
 * Converts a presented frame's pixels, in any of five layouts, into 0x00RRGGBB values and saves
 * them as 24-bit BMP files. FrameCapture::OnPresent ties these together. For every every_-th frame
 * it makes the capture folder, converts the frame with FrameToRgb, and writes the BMP through
 * WriteThenRename, so a half-written image never appears under its final name. Warn prints only
 * the first failure, and capture still tries again at later frames.
 */
#include "host/common/frame.h"

#include <cstdio>

#include "host/common/files.h"

namespace zarn::host {

int BytesPerPixel(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Indexed8: return 1;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565: return 2;
    case PixelLayout::Rgb888: return 3;
    case PixelLayout::Xrgb8888: return 4;
  }
  return 0;
}

namespace {

// Widens a channel of `bits` bits to 8 by repeating its high bits.
inline uint32_t Widen(uint32_t v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); }

// The 555 and 565 layouts are read as little-endian 16-bit values. For example, the 565 value
// 0xF800 has red 31, which widens to 0xFF, so the result is 0xFF0000. Without a palette, Indexed8
// gives grey, so 0x80 becomes 0x808080.
inline uint32_t PixelToRgb(const uint8_t* p, PixelLayout layout, const uint32_t* palette) {
  switch (layout) {
    case PixelLayout::Indexed8: return palette ? (palette[*p] & 0xFFFFFFu) : (*p * 0x010101u);
    case PixelLayout::Rgb555: {
      uint32_t v = p[0] | (p[1] << 8);
      return (Widen((v >> 10) & 31, 5) << 16) | (Widen((v >> 5) & 31, 5) << 8) | Widen(v & 31, 5);
    }
    case PixelLayout::Rgb565: {
      uint32_t v = p[0] | (p[1] << 8);
      return (Widen((v >> 11) & 31, 5) << 16) | (Widen((v >> 5) & 63, 6) << 8) | Widen(v & 31, 5);
    }
    case PixelLayout::Rgb888:
    // The three bytes are taken in memory order as the low, middle and high bytes. Xrgb8888's
    // fourth byte is dropped.
    case PixelLayout::Xrgb8888: return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
  }
  return 0;
}

}  // namespace

std::vector<uint32_t> FrameToRgb(const Frame& frame, int* width, int* height) {
  int rx = frame.regionX, ry = frame.regionY, rw = frame.regionW, rh = frame.regionH;
  // A region with no positive width or height means the whole frame.
  if (rw <= 0 || rh <= 0) {
    rx = 0;
    ry = 0;
    rw = frame.width;
    rh = frame.height;
  }
  std::vector<uint32_t> out;
  // A frame with no pixels, or an empty one, gives an empty vector and 0 x 0.
  if (!frame.pixels || rw <= 0 || rh <= 0) {
    *width = 0;
    *height = 0;
    return out;
  }
  int bpp = BytesPerPixel(frame.layout);
  out.resize(static_cast<size_t>(rw) * rh);
  const uint8_t* base = static_cast<const uint8_t*>(frame.pixels);
  for (int y = 0; y < rh; ++y) {
    // Rows are stepped by pitch, which may exceed width times bytes per pixel. The region's x
    // offset is scaled by bytes per pixel.
    const uint8_t* row = base + (ry + y) * frame.pitch + static_cast<long>(rx) * bpp;
    for (int x = 0; x < rw; ++x)
      out[static_cast<size_t>(y) * rw + x] = PixelToRgb(row + x * bpp, frame.layout, frame.palette);
  }
  *width = rw;
  *height = rh;
  return out;
}

bool WriteRgbBmp(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h) {
  if (w <= 0 || h <= 0 || rgb.size() < static_cast<size_t>(w) * h) return false;
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
  // 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
  // 54 bytes: the 14-byte file header followed by the 40-byte info header. Fields not set stay
  // zero, which includes compression 0 (none).
  uint8_t header[54] = {};
  auto put16 = [&](int at, uint32_t v) {
    header[at] = v & 0xFF;
    header[at + 1] = (v >> 8) & 0xFF;
  };
  auto put32 = [&](int at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  header[0] = 'B';
  header[1] = 'M';
  // The total file size goes at offset 2, the pixel data offset 54 at offset 10, and the info
  // header size 40 at offset 14.
  put32(2, 54 + imageBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  // A positive height marks bottom-up rows, which is why the loop below writes the last row first.
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  // These are the horizontal and vertical resolution fields, in pixels per metre.
  put32(38, 2835);
  put32(42, 2835);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = h - 1; ok && y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgb[static_cast<size_t>(y) * w + x];
      // Each pixel is stored in blue, green, red order, as 24-bit BMP stores it. The padding bytes
      // stay zero from the row's initialisation.
      row[x * 3] = c & 0xFF;
      row[x * 3 + 1] = (c >> 8) & 0xFF;
      row[x * 3 + 2] = (c >> 16) & 0xFF;
    }
    ok = std::fwrite(row.data(), 1, rowBytes, f) == rowBytes;
  }
  // fclose always runs, and its result counts, because buffered data may only fail to write when
  // the file is closed.
  return std::fclose(f) == 0 && ok;
}

void FrameCapture::OnPresent(const Frame& frame, long number) {
  // With every_ 1 every frame is captured; with every_ 30 only frames 30, 60 and so on are.
  if (dir_.empty() || number % every_ != 0) return;
  // Made again at every frame, with the folders above it, in case it went while the program ran.
  std::string reason;
  if (!MakeFolders(dir_, &reason)) {
    Warn(reason);
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.bmp", number);
  int w = 0, h = 0;
  std::vector<uint32_t> rgb = FrameToRgb(frame, &w, &h);
  // An empty frame makes WriteRgbBmp return false without setting errno, so `reason` comes back
  // empty. That case is reported as an empty frame.
  const bool written = WriteThenRename(
      dir_ + "/" + name, [&](const std::string& part) { return WriteRgbBmp(part, rgb, w, h); },
      &reason);
  if (!written) Warn(reason.empty() ? "the frame is empty" : reason);
}

void FrameCapture::Warn(const std::string& reason) {
  // Only the first failure is printed; later frames still try to write.
  if (warned_) return;
  warned_ = true;
  std::fprintf(stderr, "zarn: cannot write captured frames into %s: %s\n", dir_.c_str(),
               reason.c_str());
}

}  // namespace zarn::host
