// A surface's picture as an uncompressed 24-bit BMP file, whatever the surface's format.
//
// The whole file is made in memory before the file is opened, so a surface that cannot be read
// leaves an existing file as it was, and a write that fails takes its partial file away: no
// call leaves a file that claims pixels it does not hold.
#include <cstdint>
#include <cstring>
#include <new>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

void WriteHeaders(uint8_t* p, uint32_t width, uint32_t height, uint32_t fileSize) {
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, fileSize);
  Put32(p + 6, 0);  // both reserved words
  Put32(p + 10, kHeaderBytes);
  Put32(p + 14, 40);
  Put32(p + 18, width);
  Put32(p + 22, height);  // positive: rows bottom-up
  Put16(p + 26, 1);
  Put16(p + 28, 24);
  Put32(p + 30, 0);  // BI_RGB
  Put32(p + 34, 0);
  Put32(p + 38, 10000);
  Put32(p + 42, 10000);
  Put32(p + 46, 0);
  Put32(p + 50, 0);
}

uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }

// One row of `width` pixels as blue, green, red; the low bits the shifts leave stay 0.
void ConvertRow(const uint8_t* from, uint8_t* to, uint32_t width, DWORD bits, DWORD greenMask,
                const PALETTEENTRY* palette) {
  switch (bits) {
    case 32:
      for (uint32_t i = 0; i < width; ++i, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
      break;
    case 24: std::memcpy(to, from, static_cast<size_t>(width) * 3); break;
    case 16:
      if (greenMask == 0x7E0) {
        for (uint32_t i = 0; i < width; ++i, from += 2, to += 3) {
          uint32_t v = Load16(from);
          to[0] = static_cast<uint8_t>((v & 31) << 3);
          to[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
          to[2] = static_cast<uint8_t>(((v >> 11) & 31) << 3);
        }
      } else {
        for (uint32_t i = 0; i < width; ++i, from += 2, to += 3) {
          uint32_t v = Load16(from);
          to[0] = static_cast<uint8_t>((v & 31) << 3);
          to[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
          to[2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
        }
      }
      break;
    case 8:
      for (uint32_t i = 0; i < width; ++i, ++from, to += 3) {
        const PALETTEENTRY& e = palette[*from];
        to[0] = e.peBlue;
        to[1] = e.peGreen;
        to[2] = e.peRed;
      }
      break;
  }
}

}  // namespace

int ZarnSurface::WriteBmpFile(const char* name) {
  if (!name) return -1;
  if (!dds) return -3;
  DDPIXELFORMAT format;
  std::memset(&format, 0, sizeof(format));
  format.dwSize = sizeof(format);
  if (dds->GetPixelFormat(&format) != DD_OK) return -3;
  const DWORD bits = format.dwRGBBitCount;
  const bool known = bits == 8 || bits == 16 || bits == 24 || bits == 32;

  // 8 bits: the colours are those the display shows, from the front buffer's palette.
  PALETTEENTRY palette[256];
  if (bits == 8) {
    ZarnSurface* front = screen ? screen->FrontBuffer() : nullptr;
    if (!front || !front->GetDDS()) return -4;
    IDirectDrawPalette* shown = nullptr;
    if (front->GetDDS()->GetPalette(&shown) != DD_OK || !shown) return -5;
    HRESULT read = shown->GetEntries(0, 0, 256, palette);
    shown->Release();
    if (read != DD_OK) return -5;
  }

  const int lockFailed = bits == 8 ? -6 : -3;
  if (Lock() < 0) return lockFailed;
  const uint32_t w = surfaceDesc.dwWidth;
  const uint32_t h = surfaceDesc.dwHeight;
  const uint8_t* pixels = static_cast<const uint8_t*>(surfaceDesc.lpSurface);
  const int64_t pitch = surfaceDesc.lPitch;
  if (!pixels) {
    Unlock();
    return lockFailed;
  }
  const uint64_t rowSize = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  const uint64_t fileSize = kHeaderBytes + rowSize * h;
  // The header holds the size in 32 bits.
  if (fileSize > 0xFFFFFFFFu) {
    Unlock();
    return -8;
  }
  // A depth without a conversion gets the headers alone.
  const uint64_t bytes = known ? fileSize : kHeaderBytes;
  uint8_t* file = new (std::nothrow) uint8_t[bytes];
  if (!file) {
    Unlock();
    return -8;
  }
  WriteHeaders(file, w, h, static_cast<uint32_t>(fileSize));
  if (known) {
    uint8_t* row = file + kHeaderBytes;
    for (uint32_t y = h; y-- > 0; row += rowSize) {
      ConvertRow(pixels + int64_t(y) * pitch, row, w, bits, format.dwGBitMask, palette);
      std::memset(row + uint64_t(w) * 3, 0, rowSize - uint64_t(w) * 3);
    }
  }
  Unlock();

  HANDLE out = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    delete[] file;
    return -2;
  }
  DWORD written = 0;
  bool whole = WriteFile(out, file, static_cast<DWORD>(bytes), &written, nullptr) &&
               written == static_cast<DWORD>(bytes);
  whole = CloseHandle(out) && whole;
  delete[] file;
  if (!whole) {
    DeleteFileA(name);
    return -7;
  }
  return 1;
}
