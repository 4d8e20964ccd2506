// Any bytes as a bitmap: a BMP file when they start with "BM", else a packed bitmap as a
// resource holds it. What decodes is drawn with StretchDIBits into a small buffer of a format
// and at a place chosen from the bytes, and packed input is also handed to StretchDIBits
// directly as a header and its bits, so the conversions and the clipping see any header.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/dib_decoder.h"
#include "gdi/pixel_buffer.h"
#include "platform/gdi.h"

namespace {

using zarn::gdi::DecodedDib;

// Bitmaps up to a million pixels keep each run short; the limit itself is a comparison the
// unit tests check.
constexpr int64_t kFuzzPixels = int64_t{1} << 20;

struct Params {
  uint64_t h;
  int Next(int range) {  // 0 .. range - 1
    h = h * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((h >> 33) % static_cast<uint64_t>(range));
  }
};

uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// A buffer with guard bytes around it; they must stay as they were.
class Target {
 public:
  explicit Target(Params& p) {
    static const int kBits[] = {8, 16, 16, 24, 32};
    int f = p.Next(5);
    buffer_.width = 1 + p.Next(40);
    buffer_.height = 1 + p.Next(30);
    buffer_.bitCount = kBits[f];
    if (f == 1) buffer_.redMask = 0x7C00, buffer_.greenMask = 0x03E0, buffer_.blueMask = 0x1F;
    if (f == 2) buffer_.redMask = 0xF800, buffer_.greenMask = 0x07E0, buffer_.blueMask = 0x1F;
    buffer_.pitch = buffer_.width * (buffer_.bitCount / 8) + 3;
    memory_.assign(static_cast<size_t>(buffer_.pitch) * buffer_.height + 2 * kGuard, 0xA5);
    buffer_.bits = memory_.data() + kGuard;
    dc_ = zarn::gdi::CreateBufferDC(buffer_);
    if (!dc_) std::abort();
  }
  ~Target() {
    zarn::gdi::ReleaseBufferDC(dc_);
    for (size_t i = 0; i < kGuard; ++i)
      if (memory_[i] != 0xA5 || memory_[memory_.size() - 1 - i] != 0xA5) std::abort();
  }
  HDC dc() const { return dc_; }

 private:
  static constexpr size_t kGuard = 64;
  zarn::gdi::PixelBuffer buffer_;
  std::vector<uint8_t> memory_;
  HDC dc_ = nullptr;
};

void Draw(Params& p, const void* bits, const BITMAPINFO* info, int width, int height) {
  Target target(p);
  int x = p.Next(96) - 48, y = p.Next(96) - 48, w = 1 + p.Next(80), h = 1 + p.Next(80);
  int sx = p.Next(width + 8) - 4, sy = p.Next(height + 8) - 4;
  int sw = 1 + p.Next(width + 4), sh = 1 + p.Next(height + 4);
  int rows =
      StretchDIBits(target.dc(), x, y, w, h, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, SRCCOPY);
  if (rows < 0 || rows > h) std::abort();
}

struct Info {
  alignas(4) uint8_t bytes[sizeof(BITMAPINFOHEADER) + 256 * 4] = {};
  BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes); }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes); }
};

void DrawDecoded(Params& p, const DecodedDib& dib) {
  Info info;
  BITMAPINFOHEADER& h = info.header();
  h.biSize = 40;
  h.biWidth = dib.width;
  h.biHeight = -dib.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(dib.bitCount);
  h.biCompression = dib.bitCount == 16 ? BI_BITFIELDS : BI_RGB;
  if (dib.bitCount == 8) {
    h.biClrUsed = static_cast<DWORD>(dib.colourCount);
    std::memcpy(info.bytes + 40, dib.colours, sizeof dib.colours);
  } else if (dib.bitCount == 16) {
    DWORD masks[3] = {dib.redMask, dib.greenMask, dib.blueMask};
    std::memcpy(info.bytes + 40, masks, sizeof masks);
  }
  Draw(p, dib.pixels.get(), info.info(), dib.width, dib.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Params p{Hash(data, size)};
  const bool file = size >= 2 && data[0] == 'B' && data[1] == 'M';
  DecodedDib dib;
  bool decoded = file ? zarn::gdi::DecodeBmpFile(data, size, &dib, kFuzzPixels)
                      : zarn::gdi::DecodePackedDib(data, size, &dib, kFuzzPixels);
  if (decoded) {
    // What decodes lies inside the limits, in a stored format, with every row present.
    if (!zarn::gdi::DibSizeAllowed(dib.width, dib.height, kFuzzPixels) || !dib.pixels) std::abort();
    if (dib.bitCount != 8 && dib.bitCount != 16 && dib.bitCount != 24 && dib.bitCount != 32)
      std::abort();
    if (dib.pitch != zarn::gdi::DibStride(dib.width, dib.bitCount)) std::abort();
    if (dib.colourCount < 0 || dib.colourCount > 256) std::abort();
    DrawDecoded(p, dib);
  }

  // Packed input as a header, a colour table and bits, as callers of StretchDIBits pass them.
  if (!file && size >= sizeof(BITMAPINFOHEADER)) {
    Info info;
    std::memcpy(info.bytes, data, std::min(size, sizeof info.bytes));
    const BITMAPINFOHEADER& h = info.header();
    int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    if (width > 0 && height > 0 && width * height <= kFuzzPixels) {
      int64_t need = zarn::gdi::DibStride(width, h.biBitCount) * height;
      const size_t at = sizeof(BITMAPINFOHEADER);
      if (need >= 0 && static_cast<uint64_t>(need) <= size - at)
        Draw(p, data + at, info.info(), static_cast<int>(width), static_cast<int>(height));
    }
  }
  return 0;
}
