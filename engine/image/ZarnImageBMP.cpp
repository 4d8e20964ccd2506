#include "image/ZarnImageBMP.h"

#include <cstring>
#include <new>

#include "platform/diagnostics.h"

namespace {
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
using zarn::Refusal;
using zarn::Refuse;
}  // namespace

ZarnImageBMP::ZarnImageBMP() : paletteInfo(nullptr), infoHeader(), fileHeader(), colorCount(0) {}

ZarnImageBMP::~ZarnImageBMP() { FreePalette(); }

void ZarnImageBMP::FreePalette() {
  delete[] reinterpret_cast<BYTE*>(paletteInfo);
  paletteInfo = nullptr;
}

int ZarnImageBMP::CheckSignature(const BYTE* head, int headLength, const BYTE*, int) {
  return head && headLength >= 2 && head[0] == 'B' && head[1] == 'M' ? 1 : 0;
}

bool ZarnImageBMP::DecodePixels(int size, const BYTE* data) {
  FreePalette();
  FreeBuffers();
  if (!data || size < kFileHeaderBytes + kInfoHeaderBytes) return Refuse(Refusal::kCutShort);

  fileHeader.bfType = Le16(data);
  fileHeader.bfSize = Le32(data + 2);
  fileHeader.bfReserved1 = Le16(data + 6);
  fileHeader.bfReserved2 = Le16(data + 8);
  fileHeader.bfOffBits = Le32(data + 10);
  const BYTE* h = data + kFileHeaderBytes;
  infoHeader.biSize = Le32(h);
  infoHeader.biWidth = static_cast<LONG>(Le32(h + 4));
  infoHeader.biHeight = static_cast<LONG>(Le32(h + 8));
  infoHeader.biPlanes = Le16(h + 12);
  infoHeader.biBitCount = Le16(h + 14);
  infoHeader.biCompression = Le32(h + 16);
  infoHeader.biSizeImage = Le32(h + 20);
  infoHeader.biXPelsPerMeter = static_cast<LONG>(Le32(h + 24));
  infoHeader.biYPelsPerMeter = static_cast<LONG>(Le32(h + 28));
  infoHeader.biClrUsed = Le32(h + 32);
  infoHeader.biClrImportant = Le32(h + 36);

  // Shorter headers (the 12-byte core form) lay their fields out differently. Longer ones
  // (52 to 124 bytes) begin with these 40 bytes, and their colour table follows them whole.
  if (infoHeader.biSize < kInfoHeaderBytes) return Refuse(Refusal::kUnsupported);
  const int64_t tableOffset = int64_t{kFileHeaderBytes} + infoHeader.biSize;

  const int bits = infoHeader.biBitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Refuse(Refusal::kUnsupported);
  // Top-down files (negative height) are refused, and so is any size past the limits.
  if (infoHeader.biHeight < 0) return Refuse(Refusal::kUnsupported);
  if (infoHeader.biWidth <= 0 || infoHeader.biHeight == 0) return Refuse(Refusal::kDamaged);
  if (!WithinLimits(infoHeader.biWidth, infoHeader.biHeight)) return Refuse(Refusal::kTooLarge);
  const DWORD compression = infoHeader.biCompression;
  if (compression != BI_RGB && !(compression == BI_RLE8 && bits == 8))
    return Refuse(Refusal::kUnsupported);

  const int64_t rowBytes = RowBytes(infoHeader.biWidth, bits);
  // Plain rows must all be there before any room is made for them. A last row that lacks
  // only its padding is accepted (some writers drop it); anything shorter is refused.
  // (Run-length data can end the picture early, so only the limits bound it.)
  const int64_t offset = fileHeader.bfOffBits;
  const int64_t needed =
      rowBytes * (infoHeader.biHeight - 1) + (int64_t{infoHeader.biWidth} * bits + 7) / 8;
  if (compression == BI_RGB && !Inside(size, offset, needed)) return Refuse(Refusal::kCutShort);
  if (!AllocBuffer(rowBytes * infoHeader.biHeight)) return false;
  width = infoHeader.biWidth;
  height = infoHeader.biHeight;
  bitsPerPixel = static_cast<uint8_t>(bits);

  // GDI gets a plain 40-byte header: it must not look for fields or colours the copy lacks.
  BITMAPINFOHEADER header = infoHeader;
  header.biSize = kInfoHeaderBytes;
  header.biCompression = BI_RGB;  // the buffer holds plain rows once decoded
  header.biSizeImage = 0;
  header.biClrUsed = 0;
  header.biClrImportant = 0;

  if (bits <= 8) {
    const uint32_t maxColours = 1u << bits;
    if (infoHeader.biClrUsed > maxColours) return Refuse(Refusal::kDamaged);
    colorCount = static_cast<int32_t>(infoHeader.biClrUsed ? infoHeader.biClrUsed : maxColours);
    if (!Inside(size, tableOffset, int64_t{4} * colorCount)) return Refuse(Refusal::kCutShort);
    const size_t blockBytes = kInfoHeaderBytes + 4 * static_cast<size_t>(colorCount) + 4;
    paletteInfo = reinterpret_cast<BITMAPINFO*>(new (std::nothrow) BYTE[blockBytes]());
    if (!paletteInfo) return Refuse(Refusal::kOutOfMemory);
    header.biClrUsed = static_cast<DWORD>(colorCount);
    paletteInfo->bmiHeader = header;
    const BYTE* entry = data + tableOffset;
    RGBQUAD* colours = Colours(paletteInfo);
    for (int i = 0; i < colorCount; ++i, entry += 4) {
      RGBQUAD& c = colours[i];
      c.rgbBlue = entry[0];
      c.rgbGreen = entry[1];
      c.rgbRed = entry[2];
      c.rgbReserved = 0;
    }
  } else {
    if (!CreateBitmapInfo()) return false;
    bitmapInfo->bmiHeader = header;
  }

  if (compression == BI_RLE8) return DecodeRLE8(data, size, fileHeader.bfOffBits);

  // Plain rows as the file holds them, bottom row first.
  const int64_t available = size - offset;
  const int64_t copy =
      available < static_cast<int64_t>(pixelBytes) ? available : static_cast<int64_t>(pixelBytes);
  std::memcpy(pixels, data + offset, static_cast<size_t>(copy));
  // A last row without its padding.
  std::memset(pixels + copy, 0, pixelBytes - static_cast<size_t>(copy));
  return true;
}

bool ZarnImageBMP::DecodeRLE8(const BYTE* data, int size, DWORD offset) {
  if (!pixels || width <= 0 || height <= 0) return false;
  const int64_t rowBytes = RowBytes(width, bitsPerPixel);
  if (rowBytes * height > static_cast<int64_t>(pixelBytes)) return false;
  // What end-of-line, delta and end-of-bitmap skip shows index 0. Output only moves forward,
  // so everything before `filled` is written, and each gap is cleared when a run lands past
  // it (and the rest at the end), instead of clearing the whole buffer first.
  int64_t filled = 0;
  auto clearTo = [&](int64_t at) {
    if (at <= filled) return;
    std::memset(pixels + filled, 0, static_cast<size_t>(at - filled));
    filled = at;
  };
  int64_t pos = offset;
  int64_t row = 0;
  int64_t column = 0;
  // Runs are clipped at the end of their row; the column may pass it (a delta can move it
  // there), and nothing is then written until the next row begins.
  auto put = [&](int64_t count, const BYTE* literal, BYTE value) {
    int64_t room = width - column;
    int64_t n = count < room ? count : room;
    if (n > 0) {
      const int64_t at = row * rowBytes + column;
      clearTo(at);
      if (literal) {
        std::memcpy(pixels + at, literal, static_cast<size_t>(n));
      } else {
        std::memset(pixels + at, value, static_cast<size_t>(n));
      }
      if (at + n > filled) filled = at + n;
    }
    column += count;
  };
  while (row < height) {
    if (!Inside(size, pos, 2)) return Refuse(Refusal::kCutShort);  // ends before the picture
    const BYTE first = data[pos];
    const BYTE second = data[pos + 1];
    pos += 2;
    if (first > 0) {
      put(first, nullptr, second);
      continue;
    }
    if (second == 1) break;  // end of bitmap: the rest stays index 0
    switch (second) {
      case 0:  // end of line
        ++row;
        column = 0;
        break;
      case 2: {  // delta
        if (!Inside(size, pos, 2)) return Refuse(Refusal::kCutShort);
        column += data[pos];
        row += data[pos + 1];
        pos += 2;
        break;
      }
      default: {  // absolute run, padded to an even count
        const int64_t n = second;
        if (!Inside(size, pos, n)) return Refuse(Refusal::kCutShort);
        put(n, data + pos, 0);
        pos += n + (n & 1);
        break;
      }
    }
  }
  clearTo(static_cast<int64_t>(pixelBytes));
  return true;
}

const BITMAPINFO* ZarnImageBMP::TransferHeader() const {
  return paletteInfo ? paletteInfo : bitmapInfo;
}

IDirectDrawSurface7* ZarnImageBMP::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  if (!DecodePixels(size, data) || !CreateSurface(directDraw, memoryType)) {
    FreePalette();
    FreeBuffers();
    return nullptr;
  }
  bool drawn = TransferTo(TransferHeader());
  FreeBuffers();
  FreePalette();
  if (!drawn) DropSurface();
  IDirectDrawSurface7* result = surface;
  surface = nullptr;
  return result;
}
