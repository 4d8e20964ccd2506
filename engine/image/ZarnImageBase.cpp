#include "image/ZarnImageBase.h"

#include <cstring>
#include <new>

#include "image/SurfaceMemory.h"
#include "platform/diagnostics.h"
#include "platform/picture_size.h"

ZarnImageBase::ZarnImageBase()
    : bitmapInfo(nullptr),
      width(0),
      height(0),
      bitsPerPixel(0),
      pixels(nullptr),
      topDown(0),
      colorUsage(DIB_RGB_COLORS),
      surface(nullptr),
      pixelBytes(0) {}

ZarnImageBase::~ZarnImageBase() { FreeBuffers(); }

int64_t ZarnImageBase::RowBytes(int64_t w, int bits) {
  if (w <= 0 || bits <= 0) return 0;
  return (w * bits + 31) / 32 * 4;
}

bool ZarnImageBase::WithinLimits(int64_t w, int64_t h) { return zarn::PictureSizeAllowed(w, h); }

bool ZarnImageBase::AllocPixels(int w, int h, BYTE bits) {
  if (bits <= 0 || !WithinLimits(w, h)) return zarn::Refuse(zarn::Refusal::kTooLarge);
  width = w;
  height = h;
  bitsPerPixel = bits;
  const int64_t rowBytes = RowBytes(w, bits);
  if (!AllocBuffer(rowBytes * h)) return false;
  // The decoders write every pixel of every row; only the padding behind the last pixel of a
  // row would be left as it came, so it is cleared here (the last four bytes hold it whole).
  const int64_t used = (int64_t{w} * bits + 7) / 8;
  if (used < rowBytes)
    for (int64_t y = 0; y < h; ++y) std::memset(pixels + y * rowBytes + rowBytes - 4, 0, 4);
  return true;
}

bool ZarnImageBase::AllocBuffer(int64_t size) {
  FreeBuffers();
  // No picture within the limit needs more than 4 bytes a pixel.
  if (size <= 0 || size > zarn::CurrentPictureSizeLimit().maxPixels * 4) {
    zarn::Refuse(zarn::Refusal::kTooLarge);
    return false;
  }
  // Not cleared: every reader writes what it shows (see AllocPixels), and clearing a buffer
  // about to be written whole costs as much as a pass over the picture.
  pixels = new (std::nothrow) BYTE[static_cast<size_t>(size)];
  if (!pixels) {
    zarn::Refuse(zarn::Refusal::kOutOfMemory);
    return false;
  }
  pixelBytes = static_cast<size_t>(size);
  return true;
}

bool ZarnImageBase::CreateBitmapInfo() {
  delete[] reinterpret_cast<BYTE*>(bitmapInfo);
  bitmapInfo = reinterpret_cast<BITMAPINFO*>(new (std::nothrow) BYTE[kBitmapInfoBytes]());
  if (!bitmapInfo) return zarn::Refuse(zarn::Refusal::kOutOfMemory);
  BITMAPINFOHEADER& h = bitmapInfo->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = bitsPerPixel;
  h.biCompression = BI_RGB;
  return true;
}

bool ZarnImageBase::CreateSurface(IDirectDraw7* directDraw, BYTE memoryType) {
  surface = nullptr;
  if (!directDraw || width <= 0 || height <= 0) return false;
  DDSURFACEDESC2 desc = OffscreenDesc(width, height, memoryType);
  if (FAILED(directDraw->CreateSurface(&desc, &surface, nullptr)) || !surface) {
    surface = nullptr;
    return false;
  }
  return true;
}

IDirectDrawSurface7* ZarnImageBase::DecodedToSurface(bool decoded, IDirectDraw7* directDraw,
                                                     BYTE memoryType) {
  if (!decoded || !CreateSurface(directDraw, memoryType)) {
    FreeBuffers();
    return nullptr;
  }
  return CopyToSurface();
}

bool ZarnImageBase::TransferTo(const BITMAPINFO* header) {
  if (!surface) return false;
  HDC dc = nullptr;
  // A surface that refuses its device context is returned undrawn.
  if (FAILED(surface->GetDC(&dc)) || !dc) return true;
  int rows = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, pixels, header, colorUsage,
                           SRCCOPY);
  surface->ReleaseDC(dc);
  // GDI_ERROR is negative; the stand-in also reports a refused transfer as 0 rows.
  return rows > 0;
}

void ZarnImageBase::DropSurface() {
  if (surface) surface->Release();
  surface = nullptr;
}

IDirectDrawSurface7* ZarnImageBase::CopyToSurface() {
  bool drawn = TransferTo(bitmapInfo);
  FreeBuffers();
  if (!drawn) DropSurface();
  IDirectDrawSurface7* result = surface;
  surface = nullptr;  // the caller's from now on
  return result;
}

int ZarnImageBase::FreeBuffers() {
  delete[] pixels;
  pixels = nullptr;
  pixelBytes = 0;
  delete[] reinterpret_cast<BYTE*>(bitmapInfo);
  bitmapInfo = nullptr;
  return 1;
}
