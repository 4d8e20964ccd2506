// Transfers between contexts and from device-independent bitmaps, and single pixels.
#include "gdi/transfer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gdi/dib_decoder.h"
#include "gdi/objects.h"
#include "platform/testing.h"

namespace zarn::gdi {
namespace {

struct AxisMap {
  int64_t first = 0;            // first destination position written
  std::vector<int32_t> source;  // the source position of each
};

// Destination positions d .. d + dLen - 1 inside [0, dBound) whose source position lies in
// [0, sBound). The mapping never decreases, so they form one run.
void MapAxis(int64_t d, int64_t dLen, int64_t dBound, int64_t s, int64_t sLen, int64_t sBound,
             AxisMap* out) {
  // lo and hi keep destination positions inside [0, dBound): with d = -3, dLen 10 and dBound 5, i
  // runs over 3..7, which are destination positions 0..4.
  int64_t lo = std::max<int64_t>(0, -d), hi = std::min<int64_t>(dLen, dBound - d);
  if (hi > lo) out->source.reserve(static_cast<size_t>(hi - lo));
  for (int64_t i = lo; i < hi; ++i) {
    // Same sizes map each position onto itself: no division needed.
    int64_t at = sLen == dLen ? s + i
                              : s + static_cast<int64_t>((static_cast<uint64_t>(2 * i + 1) *
                                                          static_cast<uint64_t>(sLen)) /
                                                         static_cast<uint64_t>(2 * dLen));
    // Positions before the run are skipped; once the run has started, the first position outside
    // the source ends it, since later ones cannot come back inside.
    if (at < 0 || at >= sBound) {
      if (!out->source.empty()) break;
      continue;
    }
    if (out->source.empty()) out->first = d + i;
    out->source.push_back(static_cast<int32_t>(at));
  }
}

// Bytes holding width pixels, rounded up: 10 pixels at 1 bit take 2 bytes.
int64_t RowBytes(int64_t width, int bitCount) { return (width * bitCount + 7) / 8; }

// Whether the half-open address ranges [aLo, aHi) and [bLo, bHi) share a byte.
bool Intersect(uintptr_t aLo, uintptr_t aHi, uintptr_t bLo, uintptr_t bHi) {
  return aLo < bHi && bLo < aHi;
}

}  // namespace

int Transfer(const PixelBuffer& dest, int64_t x, int64_t y, int64_t w, int64_t h,
             const SourceImage& source, int64_t sx, int64_t sy, int64_t sw, int64_t sh) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  PixelFormat destFormat;
  if (!FormatOfBuffer(dest, &destFormat)) return 0;
  AxisMap cols, rows;
  MapAxis(x, w, dest.width, sx, sw, source.width, &cols);
  // Nothing is written, and 0 is returned, when no column or no row is both inside the destination
  // and mapped into the source.
  if (cols.source.empty()) return 0;
  MapAxis(y, h, dest.height, sy, sh, source.height, &rows);
  if (rows.source.empty()) return 0;

  const int bpp = BytesPerPixel(dest.bitCount);
  const uint8_t* top = source.top;
  ptrdiff_t pitch = source.pitch;
  const int64_t srcRowBytes = RowBytes(source.width, source.format.bitCount);

  // Drawing a buffer onto itself reads from a copy of the rows it needs.
  std::unique_ptr<uint8_t[]> copy;
  // The row mapping never decreases, so the front and back entries are the lowest and highest
  // source rows read.
  int64_t firstRow = rows.source.front(), lastRow = rows.source.back();
  // Gives the address range of rows r0..r1 for either sign of pitch, ending bytes past the start
  // of the later row.
  auto span = [](const uint8_t* base, ptrdiff_t p, int64_t r0, int64_t r1, int64_t bytes) {
    uintptr_t a = reinterpret_cast<uintptr_t>(base + r0 * p);
    uintptr_t b = reinterpret_cast<uintptr_t>(base + r1 * p);
    return std::make_pair(std::min(a, b), std::max(a, b) + static_cast<uintptr_t>(bytes));
  };
  auto [sLo, sHi] = span(top, pitch, firstRow, lastRow, srcRowBytes);
  auto [dLo, dHi] = span(dest.bits, dest.pitch, rows.first,
                         rows.first + static_cast<int64_t>(rows.source.size()) - 1,
                         static_cast<int64_t>(dest.width) * bpp);
  if (Intersect(sLo, sHi, dLo, dHi)) {
    int64_t count = lastRow - firstRow + 1;
    // Copies source rows firstRow..lastRow one after another; if the allocation fails, nothing is
    // drawn and 0 is returned.
    copy.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count * srcRowBytes)]);
    if (!copy) return 0;
    for (int64_t r = 0; r < count; ++r)
      std::memcpy(copy.get() + r * srcRowBytes, top + (firstRow + r) * pitch,
                  static_cast<size_t>(srcRowBytes));
    // Rebases top so that top + row * pitch still finds each copied row by its original source row
    // number.
    top = copy.get() - firstRow * srcRowBytes;
    pitch = static_cast<ptrdiff_t>(srcRowBytes);
  }

  Converter converter(source.format, destFormat);
  // Columns follow one another only when there is no horizontal stretch, since equal sizes map
  // each position onto itself.
  const bool contiguous = sw == w;
  const int count = static_cast<int>(cols.source.size());
  for (size_t j = 0; j < rows.source.size(); ++j) {
    const uint8_t* srcRow = top + static_cast<ptrdiff_t>(rows.source[j]) * pitch;
    uint8_t* dstRow =
        dest.bits + (rows.first + static_cast<int64_t>(j)) * dest.pitch + cols.first * bpp;
    converter.ConvertRow(srcRow, cols.source.data(), count, dstRow, contiguous);
  }
  return static_cast<int>(rows.source.size());
}

namespace {

// The source a BITMAPINFO and its bits describe. The header is taken as the 40-byte form
// whatever its biSize says, with the colour table or the BI_BITFIELDS masks right after it.
bool DibSource(const BITMAPINFO* info, const void* bits, SourceImage* out) {
  const BITMAPINFOHEADER& header = info->bmiHeader;
  int64_t width = header.biWidth;
  // A negative biHeight marks a top-down image; its magnitude is the row count.
  int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  if (!DibSizeAllowed(width, height)) return false;
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
  // Reads each mask with memcpy, so the table needs no alignment.
  auto mask = [table](int i) {
    DWORD m;
    std::memcpy(&m, table + 4 * i, 4);
    return m;
  };
  SourceImage s;
  int bitCount = header.biBitCount;
  DWORD compression = header.biCompression;
  switch (bitCount) {
    case 1:
    case 4:
    case 8: {
      if (compression != BI_RGB) return false;
      DWORD most = 1u << bitCount;
      // A biClrUsed of 0, or one above 2^bitCount, means a full table; an 8-bit image with
      // biClrUsed 16 reads 16 entries.
      DWORD count = header.biClrUsed > 0 && header.biClrUsed <= most ? header.biClrUsed : most;
      s.format.bitCount = bitCount;
      s.format.colourCount = static_cast<int>(count);
      for (DWORD i = 0; i < count; ++i)
        s.format.colours[i] = RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
      break;
    }
    case 16:
      if (compression == BI_RGB) {
        // A 16-bit BI_RGB image is taken as 5-5-5 with red highest.
        DirectFormatOfMasks(16, 0x7C00, 0x03E0, 0x001F, &s.format);
      } else if (compression != BI_BITFIELDS ||
                 !DirectFormatOfMasks(16, mask(0), mask(1), mask(2), &s.format)) {
        return false;
      }
      break;
    case 24:
      if (compression != BI_RGB) return false;
      DirectFormatOfMasks(24, 0, 0, 0, &s.format);
      break;
    case 32:
      if (compression == BI_RGB) {
        DirectFormatOfMasks(32, 0, 0, 0, &s.format);
      } else if (compression != BI_BITFIELDS ||
                 !DirectFormatOfMasks(32, mask(0), mask(1), mask(2), &s.format)) {
        return false;
      }
      break;
    default: return false;
  }
  int64_t stride = DibStride(width, bitCount);
  const uint8_t* base = static_cast<const uint8_t*>(bits);
  bool bottomUp = header.biHeight > 0;
  // A bottom-up image stores its bottom row first, so its top row is the last one: with height 3
  // and stride 8, top is base + 16 and pitch is -8.
  s.top = bottomUp ? base + (height - 1) * stride : base;
  s.pitch = static_cast<ptrdiff_t>(bottomUp ? -stride : stride);
  s.width = static_cast<int>(width);
  s.height = static_cast<int>(height);
  *out = s;
  return true;
}

bool BufferSource(const PixelBuffer& buffer, SourceImage* out) {
  SourceImage s;
  if (!FormatOfBuffer(buffer, &s.format)) return false;
  s.top = buffer.bits;
  s.pitch = buffer.pitch;
  s.width = buffer.width;
  s.height = buffer.height;
  *out = s;
  return true;
}

BOOL Blit(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
          DWORD rop) {
  DeviceContext* d = FindDc(dest);
  DeviceContext* s = FindDc(source);
  PixelBuffer target, from;
  if (!d || !s || !d->Target(&target) || !s->Target(&from) || rop != SRCCOPY) return FALSE;
  // Zero sizes pass this check; Transfer then draws nothing, yet TRUE is still returned, as it is
  // whatever Transfer writes.
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;  // mirroring is not offered
  SourceImage image;
  if (!BufferSource(from, &image)) return FALSE;
  Transfer(target, x, y, w, h, image, sx, sy, sw, sh);
  return TRUE;
}

}  // namespace
}  // namespace zarn::gdi

using namespace zarn::gdi;

int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  if (zarn::FaultHit("gdi.StretchDIBits")) return 0;
  DeviceContext* dc = FindDc(dest);
  PixelBuffer target;
  if (!dc || !dc->Target(&target) || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY)
    return 0;
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
  SourceImage image;
  if (!DibSource(info, bits, &image)) return 0;
  // The source rectangle of a bottom-up bitmap is measured from its bottom edge.
  int64_t top = info->bmiHeader.biHeight > 0
                    ? static_cast<int64_t>(image.height) - sy - sourceHeight
                    : static_cast<int64_t>(sy);
  return Transfer(target, x, y, width, height, image, sx, top, sourceWidth, sourceHeight);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
  if (zarn::FaultHit("gdi.StretchBlt")) return FALSE;
  return Blit(dest, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  if (zarn::FaultHit("gdi.BitBlt")) return FALSE;
  // BitBlt passes equal source and destination sizes, so each pixel maps straight onto the one
  // beneath it.
  return Blit(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  if (zarn::FaultHit("gdi.GetPixel")) return CLR_INVALID;
  DeviceContext* dc = FindDc(handle);
  PixelBuffer b;
  if (!dc || !dc->Target(&b) || x < 0 || y < 0 || x >= b.width || y >= b.height) return CLR_INVALID;
  uint32_t pixel = ReadPixel(b.bits + static_cast<ptrdiff_t>(y) * b.pitch, b.bitCount, x);
  return ColourOfPixel(b, pixel);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
  if (zarn::FaultHit("gdi.SetPixel")) return CLR_INVALID;
  DeviceContext* dc = FindDc(handle);
  PixelBuffer b;
  if (!dc || !dc->Target(&b) || x < 0 || y < 0 || x >= b.width || y >= b.height) return CLR_INVALID;
  DWORD pixel = PixelOfColour(b, colour);
  WritePixel(b.bits + static_cast<ptrdiff_t>(y) * b.pitch, b.bitCount, x, pixel);
  // Returns the colour actually stored after conversion to the buffer's format, which can differ
  // from the colour asked for.
  return ColourOfPixel(b, pixel);
}
