#include "image/ZarnImageTGA.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/diagnostics.h"
#include "platform/pixels/convert.h"

namespace {

using zarn::Refusal;
using zarn::Refuse;

constexpr int kHeaderBytes = 18;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE";

bool IsGrey(int imageType) { return imageType == 3 || imageType == 11; }
bool IsRunLength(int imageType) { return imageType >= 9 && imageType <= 11; }

// One file pixel of depth bits into the bitmap: 1 byte (index) or 3 bytes (blue, green, red).
template <int Depth, bool Grey>
inline void ConvertPixel(BYTE* out, const BYTE* in) {
  if constexpr (Depth == 8) {
    out[0] = in[0];
  } else if constexpr (Depth == 16 && Grey) {  // grey and alpha
    out[0] = out[1] = out[2] = in[0];
  } else if constexpr (Depth == 16) {  // 5-5-5, bit 15 ignored
    const unsigned v = in[0] | in[1] << 8;
    out[0] = static_cast<BYTE>((v & 31) << 3);
    out[1] = static_cast<BYTE>(((v >> 5) & 31) << 3);
    out[2] = static_cast<BYTE>(((v >> 10) & 31) << 3);
  } else {  // 24 and 32 bits: blue, green, red; alpha dropped
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}

// count file pixels from in into the bitmap's layout at out.
template <int Depth, bool Grey>
inline void ConvertPixels(BYTE* out, const BYTE* in, int64_t count) {
  if constexpr (Depth == 8 || Depth == 24) {
    std::memcpy(out, in, static_cast<size_t>(count) * (Depth / 8));
  } else if constexpr (Depth == 32) {
    ZarnImageTGA::Convert32To24(out, in, static_cast<int>(count));
  } else {
    for (int64_t i = 0; i < count; ++i) ConvertPixel<Depth, Grey>(out + 3 * i, in + 2 * i);
  }
}

// count copies of one bitmap pixel of `bytes` bytes.
inline void Repeat(BYTE* out, const BYTE* value, int bytes, int64_t count) {
  if (bytes == 1) {
    std::memset(out, value[0], static_cast<size_t>(count));
    return;
  }
  // The first pixel, then what is already written doubled until the run is full.
  std::memcpy(out, value, static_cast<size_t>(bytes));
  const size_t total = static_cast<size_t>(count) * bytes;
  for (size_t filled = bytes; filled < total;) {
    const size_t n = filled < total - filled ? filled : total - filled;
    std::memcpy(out + filled, out, n);
    filled += n;
  }
}

// Decodes total pixels of run-length packets into rows of rowBytes; packets run across row
// ends and stop at the last pixel. False when the data ends first.
template <int Depth, bool Grey>
bool RunLength(const BYTE* data, int64_t size, int64_t pos, BYTE* pixels, int64_t rowBytes,
               int width, int height) {
  constexpr int in = Depth / 8;
  constexpr int out = Depth == 8 ? 1 : 3;
  const int64_t total = int64_t{width} * height;
  int64_t done = 0;
  int64_t column = 0;
  BYTE* row = pixels;
  while (done < total) {
    if (pos >= size) return false;
    const BYTE h = data[pos++];
    int64_t n = (h & 0x7F) + 1;
    if (n > total - done) n = total - done;
    const bool run = (h & 0x80) != 0;
    BYTE value[3] = {};
    if (run) {
      if (size - pos < in) return false;
      ConvertPixel<Depth, Grey>(value, data + pos);
      pos += in;
    } else if (size - pos < n * in) {
      return false;
    }
    // The packet's pixels, a row's piece at a time.
    for (int64_t left = n; left > 0;) {
      const int64_t k = left < width - column ? left : width - column;
      BYTE* at = row + column * out;
      if (run) {
        Repeat(at, value, out, k);
      } else {
        ConvertPixels<Depth, Grey>(at, data + pos, k);
        pos += k * in;
      }
      left -= k;
      column += k;
      if (column == width) {
        column = 0;
        row += rowBytes;
      }
    }
    done += n;
  }
  return true;
}

// Turns each row round: pixels stored right to left (descriptor bit 4) come to the
// bitmap's left-to-right order.
void MirrorRows(BYTE* pixels, int64_t rowBytes, int width, int height, int bytes) {
  for (int y = 0; y < height; ++y) {
    BYTE* left = pixels + y * rowBytes;
    BYTE* right = left + int64_t{width - 1} * bytes;
    for (; left < right; left += bytes, right -= bytes)
      for (int i = 0; i < bytes; ++i) std::swap(left[i], right[i]);
  }
}

template <int Depth, bool Grey>
void Raw(const BYTE* data, BYTE* pixels, int64_t rowBytes, int width, int height) {
  constexpr int in = Depth / 8;
  for (int y = 0; y < height; ++y) {
    const BYTE* src = data + int64_t{y} * width * in;
    BYTE* dst = pixels + y * rowBytes;
    ConvertPixels<Depth, Grey>(dst, src, width);
  }
}

}  // namespace

WORD ReadWordLE(const BYTE** cursor) {
  const BYTE* p = *cursor;
  *cursor += 2;
  return static_cast<WORD>(p[0] | p[1] << 8);
}

ZarnImageTGA::ZarnImageTGA() : header(), colorMap(nullptr) {}

ZarnImageTGA::~ZarnImageTGA() {
  delete[] colorMap;
  colorMap = nullptr;
}

int ZarnImageTGA::CheckSignature(const BYTE* head, int headLength, const BYTE* tail,
                                 int tailLength) {
  if (!head || !tail || headLength < 17 || tailLength < 18) return 0;
  if (std::memcmp(tail + tailLength - 18, kFooterSignature, 16) != 0) return 0;
  const BYTE depth = head[16];
  return depth == 8 || depth == 16 || depth == 24 || depth == 32 ? 1 : 0;
}

void ZarnImageTGA::Convert16To24(BYTE* destination, const BYTE* source, int count) {
  for (int i = 0; i < count; ++i) ConvertPixel<16, false>(destination + 3 * i, source + 2 * i);
}

void ZarnImageTGA::Convert32To24(BYTE* destination, const BYTE* source, int count) {
  if (count > 0)
    zarn::pixels::ConvertRow(zarn::pixels::Conversion::kBgrx32ToBgr24)(source, count, destination);
}

bool ZarnImageTGA::ReadColorMap(int size, const BYTE* data) {
  const int first = Le16(header + 3);
  const int length = Le16(header + 5);
  int entrySize = header[7];
  if (entrySize == 15) entrySize = 16;
  const int64_t start = kHeaderBytes + header[0];
  if (!Inside(size, start, int64_t{length} * (entrySize / 8))) return Refuse(Refusal::kCutShort);
  colorMap = new (std::nothrow) BYTE[768]();
  if (!colorMap) return Refuse(Refusal::kOutOfMemory);
  if (entrySize != 16 && entrySize != 24 && entrySize != 32) return true;  // left black
  const BYTE* p = data + start;
  for (int k = 0; k < length && first + k < 256; ++k) {
    BYTE* c = colorMap + 3 * (first + k);
    if (entrySize == 16) {
      const WORD v = ReadWordLE(&p);
      c[0] = static_cast<BYTE>(((v >> 10) & 31) << 3);
      c[1] = static_cast<BYTE>(((v >> 5) & 31) << 3);
      c[2] = static_cast<BYTE>((v & 31) << 3);
    } else {
      c[0] = p[2];
      c[1] = p[1];
      c[2] = p[0];
      p += entrySize / 8;
    }
  }
  return true;
}

bool ZarnImageTGA::DecodePixels(int size, const BYTE* data) {
  FreeBuffers();
  delete[] colorMap;
  colorMap = nullptr;
  if (!data || size < kHeaderBytes) return Refuse(Refusal::kCutShort);
  std::memcpy(header, data, kHeaderBytes);
  const int mapType = header[1];
  const int imageType = header[2];
  const int depth = header[16];
  const int w = Le16(header + 12);
  const int h = Le16(header + 14);
  // Other image types and depths have nothing this reader could decode.
  if (!((imageType >= 1 && imageType <= 3) || IsRunLength(imageType)))
    return Refuse(Refusal::kUnsupported);
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return Refuse(Refusal::kUnsupported);
  if (w == 0 || h == 0) return Refuse(Refusal::kDamaged);
  if (!WithinLimits(w, h)) return Refuse(Refusal::kTooLarge);
  // Bit 5: the first row stored is the top one; bit 4 (below): rows run right to left.
  topDown = (header[17] & 0x20) ? 1 : 0;

  int entrySize = header[7];
  if (entrySize == 15) entrySize = 16;
  const int64_t offset =
      int64_t{kHeaderBytes} + header[0] + int64_t{Le16(header + 5)} * (entrySize / 8);
  if (offset > size) return Refuse(Refusal::kCutShort);
  // The data must be able to fill the picture before any room is made for it: raw pixels
  // one by one, and a run-length packet (a header byte and one pixel value at the least)
  // gives at most 128 pixels. A lying header in a small file is refused here.
  const int64_t total = int64_t{w} * h;
  const int64_t needed =
      IsRunLength(imageType) ? (total + 127) / 128 * (1 + depth / 8) : total * (depth / 8);
  if (size - offset < needed) return Refuse(Refusal::kCutShort);
  if (!AllocPixels(w, h, depth == 8 ? 8 : 24)) return false;
  // Grey pictures show their levels; other 8-bit pictures take the colour map, and an
  // index picture without one has nothing to show.
  const bool indexed = imageType == 1 || imageType == 9;
  if (depth == 8 && indexed && mapType == 0) return Refuse(Refusal::kDamaged);
  if (depth == 8 && mapType != 0 && !IsGrey(imageType) && !ReadColorMap(size, data)) return false;

  const bool grey = IsGrey(imageType);
  const int64_t rowBytes = RowBytes(width, bitsPerPixel);
  bool ok;
  if (IsRunLength(imageType)) {
    switch (depth) {
      case 8: ok = RunLength<8, false>(data, size, offset, pixels, rowBytes, width, height); break;
      case 16:
        ok = grey ? RunLength<16, true>(data, size, offset, pixels, rowBytes, width, height)
                  : RunLength<16, false>(data, size, offset, pixels, rowBytes, width, height);
        break;
      case 24:
        ok = RunLength<24, false>(data, size, offset, pixels, rowBytes, width, height);
        break;
      default:
        ok = RunLength<32, false>(data, size, offset, pixels, rowBytes, width, height);
        break;
    }
  } else {
    ok = Inside(size, offset, int64_t{width} * height * (depth / 8));
    if (ok) {
      const BYTE* src = data + offset;
      switch (depth) {
        case 8: Raw<8, false>(src, pixels, rowBytes, width, height); break;
        case 16:
          if (grey) {
            Raw<16, true>(src, pixels, rowBytes, width, height);
          } else {
            Raw<16, false>(src, pixels, rowBytes, width, height);
          }
          break;
        case 24: Raw<24, false>(src, pixels, rowBytes, width, height); break;
        default: Raw<32, false>(src, pixels, rowBytes, width, height); break;
      }
    }
  }
  if (!ok) return Refuse(Refusal::kCutShort);
  if (header[17] & 0x10) MirrorRows(pixels, rowBytes, width, height, depth == 8 ? 1 : 3);
  if (!CreateBitmapInfo()) return false;

  if (depth == 8) {
    RGBQUAD* colours = Colours(bitmapInfo);
    for (int i = 0; i < 256; ++i) {
      if (grey) {
        colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
      } else if (colorMap) {
        colours[i] = RGBQUAD{colorMap[3 * i + 2], colorMap[3 * i + 1], colorMap[3 * i], 0};
      }
    }
  }
  delete[] colorMap;
  colorMap = nullptr;
  return true;
}

IDirectDrawSurface7* ZarnImageTGA::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  return DecodedToSurface(DecodePixels(size, data), directDraw, memoryType);
}
