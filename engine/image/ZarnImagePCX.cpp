#include "image/ZarnImagePCX.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/diagnostics.h"
#include "platform/pixels/convert.h"

namespace {
constexpr int kHeaderBytes = 128;
constexpr int kPaletteBytes = 768;
using zarn::Refusal;
using zarn::Refuse;
}  // namespace

ZarnImagePCX::ZarnImagePCX() : header() {}

int ZarnImagePCX::CheckSignature(const BYTE* head, int headLength, const BYTE*, int) {
  return head && headLength >= 3 && head[0] == 10 && head[1] == 5 && head[2] == 1 ? 1 : 0;
}

int ZarnImagePCX::DecodeLine(BYTE* destination, const BYTE** cursor, const BYTE* end, int count) {
  const BYTE* p = *cursor;
  int written = 0;
  while (written < count && p < end) {
    const BYTE b = *p++;
    if ((b & 0xC0) != 0xC0) {
      destination[written++] = b;
      continue;
    }
    if (p == end) break;
    const int n = b & 0x3F;
    const BYTE value = *p++;
    if (n > count - written) {
      // A run past the end of the line: the result tells, nothing is written past it.
      std::memset(destination + written, value, static_cast<size_t>(count - written));
      *cursor = p;
      return written + n;
    }
    std::memset(destination + written, value, static_cast<size_t>(n));
    written += n;
  }
  *cursor = p;
  return written;
}

bool ZarnImagePCX::DecodePixels(int size, const BYTE* data) {
  FreeBuffers();
  if (!data || size < kHeaderBytes) return Refuse(Refusal::kCutShort);
  std::memcpy(header, data, kHeaderBytes);
  const int bitsPerPlane = header[3];
  const int xMin = static_cast<int16_t>(Le16(header + 4));
  const int yMin = static_cast<int16_t>(Le16(header + 6));
  const int xMax = static_cast<int16_t>(Le16(header + 8));
  const int yMax = static_cast<int16_t>(Le16(header + 10));
  const int planes = header[65];
  const int bytesPerLine = static_cast<int16_t>(Le16(header + 66));
  // Only 8 bits in one or three planes have a bitmap layout here.
  if (bitsPerPlane != 8 || (planes != 1 && planes != 3)) return Refuse(Refusal::kUnsupported);
  const int w = xMax - xMin + 1;
  const int h = yMax - yMin + 1;
  if (w <= 0 || h <= 0 || bytesPerLine < w) return Refuse(Refusal::kDamaged);
  if (!WithinLimits(w, h)) return Refuse(Refusal::kTooLarge);
  // Every line of every plane is coded on its own, and one code byte gives at most 63 bytes
  // of it: a header whose data cannot fill the picture is refused before room is made.
  const int64_t needed = int64_t{h} * planes * ((int64_t{bytesPerLine} + 62) / 63);
  if (size - kHeaderBytes < needed) return Refuse(Refusal::kCutShort);
  if (!AllocPixels(w, h, static_cast<BYTE>(bitsPerPlane * planes))) return false;

  // The line buffer; three planes also get room for a row of 4-byte pixels to weave into.
  const size_t lineBytes = size_t(bytesPerLine) * planes + 1;
  const size_t woven = planes == 3 ? 4 * size_t(w) : 0;
  std::unique_ptr<BYTE[]> line(new (std::nothrow) BYTE[lineBytes + woven]);
  if (!line) return Refuse(Refusal::kOutOfMemory);
  BYTE* quads = line.get() + lineBytes;
  const BYTE* cursor = data + kHeaderBytes;
  const BYTE* end = data + size;
  const int64_t rowBytes = RowBytes(width, bitsPerPixel);
  for (int y = 0; y < height; ++y) {
    for (int p = 0; p < planes; ++p) {
      // A line that ends early is cut short; one whose last run overruns it is damaged.
      const int got = DecodeLine(line.get() + p * bytesPerLine, &cursor, end, bytesPerLine);
      if (got != bytesPerLine)
        return Refuse(got < bytesPerLine ? Refusal::kCutShort : Refusal::kDamaged);
    }
    BYTE* out = pixels + y * rowBytes;
    if (planes == 1) {
      std::memcpy(out, line.get(), static_cast<size_t>(width));
    } else {
      // Blue, green, red bytes: plane 2, 1, 0 (the fourth byte is dropped again).
      const BYTE* red = line.get();
      const BYTE* green = red + bytesPerLine;
      const BYTE* blue = green + bytesPerLine;
      const BYTE* const order[4] = {blue, green, red, red};
      zarn::pixels::Interleave4(order, width, quads);
      zarn::pixels::ConvertRow(zarn::pixels::Conversion::kBgrx32ToBgr24)(quads, width, out);
    }
  }

  topDown = 1;
  if (!CreateBitmapInfo()) return false;
  // The palette sits at the end behind the marker 12; without it the colours stay black.
  if (planes == 1 && size >= kHeaderBytes + kPaletteBytes + 1 &&
      data[size - kPaletteBytes - 1] == 12) {
    const BYTE* rgb = data + size - kPaletteBytes;
    RGBQUAD* colours = Colours(bitmapInfo);
    for (int i = 0; i < 256; ++i, rgb += 3) colours[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
  }
  return true;
}

IDirectDrawSurface7* ZarnImagePCX::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  return DecodedToSurface(DecodePixels(size, data), directDraw, memoryType);
}
