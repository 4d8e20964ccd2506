/*
 * Sits directly on DirectDraw 7 and GDI. Bitmaps are loaded as a program resource first and as a
 * file second, then drawn into a memory DC and stretched onto the surface's own DC. Palettes are
 * read straight from the bitmap's colour-table bytes. Colour matching paints a GDI colour into the
 * top-left pixel, reads the raw value back through a lock, and writes the saved bytes back. The
 * temporary HBITMAP of each loader is deleted before it returns.
 */
#include "display/ZarnDirectDraw.h"

#include <cstring>

#include "display/ZarnSurface.h"
#include "image/SurfaceMemory.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// A lock is retried this often while the surface is still busy.
constexpr int kBusyRetries = 100;

// The name as a bitmap resource of the program, else as a BMP file.
HBITMAP LoadNamedBitmap(const char* name, int cx, int cy) {
  // The first LoadImage looks in the running module's bitmap resources and the second treats the
  // name as a path. A cx or cy of 0 keeps the bitmap's own size; other values make LoadImage
  // stretch it to them.
  if (!name) return nullptr;
  HANDLE image =
      LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION);
  if (!image)
    image = LoadImageA(nullptr, name, IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
  return static_cast<HBITMAP>(image);
}

HGDIOBJ AsObject(HBITMAP bitmap) { return reinterpret_cast<HGDIOBJ>(bitmap); }

// bmHeight is negative for a top-down DIB section, so the height is made positive. The outputs are
// left untouched when GetObject fails.
bool BitmapSize(HBITMAP bitmap, int* width, int* height) {
  BITMAP info;
  std::memset(&info, 0, sizeof(info));
  if (!GetObjectA(AsObject(bitmap), sizeof(info), &info)) return false;
  *width = info.bmWidth;
  *height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

// The surface is made exactly the bitmap's size, so the stretch is one to one. On a failed copy
// the new surface is released, so the caller gets either a filled surface or null.
IDirectDrawSurface7* SurfaceOfBitmap(IDirectDraw7* directDraw, HBITMAP bitmap, int memType) {
  int width = 0, height = 0;
  if (!BitmapSize(bitmap, &width, &height)) return nullptr;
  DDSURFACEDESC2 desc = OffscreenDesc(width, height, memType);
  IDirectDrawSurface7* surface = nullptr;
  if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) return nullptr;
  if (CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0) != DD_OK) {
    surface->Release();
    return nullptr;
  }
  return surface;
}

// The 3-3-2 ramp.
void DefaultPalette(PALETTEENTRY* table) {
  // Bits 7-5 of the index are red, 4-2 green and 1-0 blue, each scaled to 0-255. Index 164 (binary
  // 10100100) gives red 5*255/7 = 182, green 1*255/7 = 36 and blue 0.
  for (int i = 0; i < 256; ++i) {
    table[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
    table[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
    table[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
    table[i].peFlags = 0;
  }
}

DWORD ReadLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
WORD ReadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Colour count of a bitmap info header: biClrUsed, or 2 to the bit count, at most 256.
DWORD ColourCount(DWORD bitCount, DWORD colorsUsed) {
  // A 4-bit header with biClrUsed 0 gives 16 colours; an 8-bit one claiming 300 is cut to the 256
  // the palette holds.
  DWORD count = colorsUsed ? colorsUsed : (DWORD(1) << bitCount);
  return count > 256 ? 256 : count;
}

// Locks the whole surface with the given flags, again while it is still drawing.
HRESULT LockBusy(IDirectDrawSurface7* surface, DDSURFACEDESC2* desc, DWORD flags) {
  // hr starts as the busy code, so Lock is tried at least once. The description is cleared and
  // resized before each try because Lock writes into it. After 100 busy answers, the busy code
  // itself is returned.
  HRESULT hr = DDERR_WASSTILLDRAWING;
  for (int i = 0; i < kBusyRetries && hr == DDERR_WASSTILLDRAWING; ++i) {
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(*desc);
    hr = surface->Lock(nullptr, desc, flags, nullptr);
  }
  return hr;
}

// Bytes of one pixel of a bit count, 1 to 4.
int PixelBytes(DWORD bitCount) {
  // Rounded up: 15 bits give 2 bytes and 24 give 3. A zero count still reads 1 byte, and more than
  // 32 bits is capped at the 4 bytes a DWORD holds.
  int bytes = static_cast<int>((bitCount + 7) / 8);
  return bytes < 1 ? 1 : (bytes > 4 ? 4 : bytes);
}

DWORD ReadPixelBytes(const void* memory, int bytes) {
  const BYTE* p = static_cast<const BYTE*>(memory);
  DWORD value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<DWORD>(p[i]) << (8 * i);
  return value;
}

}  // namespace

IDirectDrawSurface7* MakeSurface(IDirectDraw7* directDraw, int width, int height,
                                 DDSURFACEDESC2* desc) {
  if (!directDraw) return nullptr;
  DDSURFACEDESC2 temporary;
  if (!desc) {
    std::memset(&temporary, 0, sizeof(temporary));
    desc = &temporary;
  }
  // A caller's description is overwritten with the request, so afterwards it holds the size, flags
  // and caps asked for; other fields keep what the caller left in them.
  desc->dwSize = sizeof(*desc);
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc->dwWidth = static_cast<DWORD>(width);
  desc->dwHeight = static_cast<DWORD>(height);
  desc->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface7* surface = nullptr;
  if (directDraw->CreateSurface(desc, &surface, nullptr) != DD_OK) return nullptr;
  return surface;
}

HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int dx,
                            int dy) {
  if (!bitmap || !surface) return E_FAIL;
  // The result of Restore is not checked; GetDC below reports any failure that remains.
  surface->Restore();
  HDC memoryDc = CreateCompatibleDC(nullptr);
  if (!memoryDc) {
    OutputDebugStringA("createcompatible dc failed\n");
    return E_FAIL;
  }
  // The previous object is selected back before DeleteDC, so the bitmap is no longer selected into
  // any DC when the caller deletes it.
  HGDIOBJ previous = SelectObject(memoryDc, AsObject(bitmap));
  int bitmapWidth = 0, bitmapHeight = 0;
  BitmapSize(bitmap, &bitmapWidth, &bitmapHeight);
  // With x 0 and dx 0, a 64-pixel-wide bitmap is read across all 64 columns.
  if (dx == 0) dx = bitmapWidth;
  if (dy == 0) dy = bitmapHeight;

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  // The destination is always the surface's full size, so a source rectangle of another size is
  // stretched or shrunk to fit.
  surface->GetSurfaceDesc(&desc);

  HDC surfaceDc = nullptr;
  // A failing GetDC returns its own error. A failed StretchBlt after a good GetDC becomes E_FAIL,
  // decided only after the DC is released.
  HRESULT hr = surface->GetDC(&surfaceDc);
  if (hr == DD_OK) {
    BOOL copied = StretchBlt(surfaceDc, 0, 0, static_cast<int>(desc.dwWidth),
                             static_cast<int>(desc.dwHeight), memoryDc, x, y, dx, dy, SRCCOPY);
    surface->ReleaseDC(surfaceDc);
    if (!copied) hr = E_FAIL;
  }
  if (previous) SelectObject(memoryDc, previous);
  DeleteDC(memoryDc);
  return hr;
}

HRESULT LoadPaletteFromBitmap(IDirectDraw7* directDraw, IDirectDrawPalette** out,
                              const char* name) {
  if (!directDraw || !name || !out) return E_INVALIDARG;
  // The ramp fills every entry first, so a missing file, or a resource with a short or absent
  // table, leaves ramp colours where the bitmap gives none.
  PALETTEENTRY table[256];
  DefaultPalette(table);

  // A bitmap resource has no file header, so the data starts with the info header: its size at
  // offset 0, the bit count at 14, biClrUsed at 32, and the colour table right after it.
  HRSRC resource = FindResourceA(nullptr, name, RT_BITMAP);
  if (resource) {
    HGLOBAL handle = LoadResource(nullptr, resource);
    const BYTE* data = handle ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
    if (!data) return E_FAIL;
    uint64_t size = SizeofResource(nullptr, resource);
    if (size >= sizeof(BITMAPINFOHEADER)) {
      DWORD headerSize = ReadLe32(data);
      WORD bitCount = ReadLe16(data + 14);
      DWORD count = 0;
      if (headerSize >= 40 && bitCount <= 8) count = ColourCount(bitCount, ReadLe32(data + 32));
      // The table must lie inside the resource.
      uint64_t room = size > headerSize ? (size - headerSize) / 4 : 0;
      // A 104-byte resource with a 40-byte header has room for 16 quads. An 8-bit header asking
      // for 256 colours therefore takes 16, and the other 240 stay ramp.
      if (count > room) count = static_cast<DWORD>(room);
      for (DWORD i = 0; i < count; ++i) {
        const BYTE* quad = data + headerSize + 4 * i;
        // Resource quads are blue, green, red, reserved, so bytes 2, 1 and 0 give red, green and
        // blue.
        table[i].peRed = quad[2];
        table[i].peGreen = quad[1];
        table[i].peBlue = quad[0];
        table[i].peFlags = 0;
      }
    }
  } else {
    // Without a resource of that name the name is opened as a file. If it opens, it must yield the
    // 14-byte file header, the 40-byte info header and 1024 table bytes, or E_FAIL is returned.
    HANDLE file =
        CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      BYTE fileHeader[14];
      BYTE infoHeader[40];
      DWORD got = 0;
      bool ok = ReadFile(file, fileHeader, sizeof(fileHeader), &got, nullptr) &&
                got == sizeof(fileHeader);
      ok = ok && ReadFile(file, infoHeader, sizeof(infoHeader), &got, nullptr) &&
           got == sizeof(infoHeader);
      ok = ok && ReadFile(file, table, sizeof(table), &got, nullptr) && got == sizeof(table);
      CloseHandle(file);
      if (!ok) return E_FAIL;
      WORD bitCount = ReadLe16(infoHeader + 14);
      DWORD count = 0;
      // The table is taken to follow the info header directly, so colours are counted only when
      // that header is exactly 40 bytes.
      if (ReadLe32(infoHeader) == 40 && bitCount <= 8)
        count = ColourCount(bitCount, ReadLe32(infoHeader + 32));
      // The file holds blue, green, red, reserved; only the real colour entries are turned.
      for (DWORD i = 0; i < count; ++i) {
        BYTE blue = table[i].peRed;
        table[i].peRed = table[i].peBlue;
        table[i].peBlue = blue;
      }
    }
  }

  IDirectDrawPalette* made = nullptr;
  HRESULT hr = directDraw->CreatePalette(DDPCAPS_8BIT, table, &made, nullptr);
  if (SUCCEEDED(hr) && made) *out = made;
  return hr;
}

DWORD MatchColor(IDirectDrawSurface7* surface, COLORREF colour) {
  DWORD result = 0xFFFFFFFFu;
  if (!surface) return result;

  // The top-left pixel is kept as raw bytes, so it comes back exactly whatever GDI does.
  DDSURFACEDESC2 desc;
  // A failed first lock returns all bits set before anything is painted. The lock is released
  // before GetDC below, which needs the surface unlocked.
  if (LockBusy(surface, &desc, 0) != DD_OK) return result;
  int bytes = PixelBytes(desc.ddpfPixelFormat.dwRGBBitCount);
  BYTE saved[4];
  std::memcpy(saved, desc.lpSurface, static_cast<size_t>(bytes));
  surface->Unlock(nullptr);

  bool painted = false;
  COLORREF previous = CLR_INVALID;
  if (colour != CLR_INVALID) {
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK) {
      // GDI's previous colour is used only when the second lock fails and the raw bytes cannot be
      // written back.
      previous = ::GetPixel(dc, 0, 0);
      ::SetPixel(dc, 0, 0, colour);
      surface->ReleaseDC(dc);
      painted = true;
    }
  }

  if (LockBusy(surface, &desc, 0) == DD_OK) {
    DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
    int size = PixelBytes(bits);
    result = ReadPixelBytes(desc.lpSurface, size);
    // A 16-bit surface reads two bytes masked with 0xFFFF, and a 24-bit one three bytes masked
    // with 0xFFFFFF. 32 bits is left unmasked, since a shift by 32 is not defined.
    if (bits < 32) result &= (DWORD(1) << bits) - 1;
    if (painted)
      std::memcpy(desc.lpSurface, saved, static_cast<size_t>(size < bytes ? size : bytes));
    surface->Unlock(nullptr);
  } else if (painted && previous != CLR_INVALID) {
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK) {
      ::SetPixel(dc, 0, 0, previous);
      surface->ReleaseDC(dc);
    }
  }
  return result;
}

HRESULT ApplyColorKey(IDirectDrawSurface7* surface, COLORREF colour) {
  if (!surface) return E_INVALIDARG;
  DDCOLORKEY key;
  // Low and high keys are equal, so exactly one pixel value is transparent in source-keyed blits.
  // When MatchColor fails, that value is 0xFFFFFFFF.
  key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = MatchColor(surface, colour);
  return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

int ReadPixelFormat(IDirectDrawSurface7* surface, SurfacePixelFormat* format) {
  if (!surface || !format) return 0;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_PIXELFORMAT;
  if (surface->GetSurfaceDesc(&desc) != DD_OK) return 0;
  const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
  if (pf.dwRGBBitCount <= 8) {
    format->type = static_cast<int32_t>(pf.dwRGBBitCount);
    format->redMax = format->greenMax = format->blueMax = 0;
    format->redShift = format->greenShift = format->blueShift = 0;
    return 1;
  }
  // shift counts the zero bits below the mask, and max is the mask moved down and kept to 8 bits.
  // 0xF800 gives shift 11 and max 31; 0x07E0 gives shift 5 and max 63. An empty mask ends at shift
  // 32 and max 0.
  auto channel = [](DWORD mask, uint8_t* shift, uint8_t* max) {
    int count = 0;
    while (count < 32 && !(mask & 1)) {
      mask >>= 1;
      ++count;
    }
    *shift = static_cast<uint8_t>(count);
    *max = static_cast<uint8_t>(mask & 0xFF);
  };
  channel(pf.dwRBitMask, &format->redShift, &format->redMax);
  channel(pf.dwGBitMask, &format->greenShift, &format->greenMax);
  channel(pf.dwBBitMask, &format->blueShift, &format->blueMax);
  // The channel fields are written even for a non-RGB format, which then reports type 0 and result
  // 0.
  if (!(pf.dwFlags & DDPF_RGB)) {
    format->type = 0;
    return 0;
  }
  switch (pf.dwRGBBitCount) {
    case 16:
      // 5-5-5 gives 31 + 31 + 31 = 93 and becomes type 15; 5-6-5 gives 31 + 63 + 31 = 125 and
      // stays 16.
      format->type = format->redMax + format->greenMax + format->blueMax == 93 ? 15 : 16;
      break;
    case 24: format->type = 24; break;
    case 32: format->type = 32; break;
    default: format->type = 0; break;
  }
  return 1;
}

int HasMMX() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  if (info.dwProcessorType == PROCESSOR_INTEL_386 || info.dwProcessorType == PROCESSOR_INTEL_486)
    return 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  // Bit 23 of EDX from CPUID leaf 1 is the MMX feature flag; builds for other processors always
  // answer 0.
  return (edx >> 23) & 1;
#else
  return 0;
#endif
}

IDirectDrawSurface7* LoadBitmapSurface(IDirectDraw7* directDraw, const char* name, int width,
                                       int height, int memType) {
  if (!directDraw) return nullptr;
  // Nonzero width and height make LoadImage scale the bitmap, and the surface takes the scaled
  // size.
  HBITMAP bitmap = LoadNamedBitmap(name, width, height);
  if (!bitmap) return nullptr;
  IDirectDrawSurface7* surface = SurfaceOfBitmap(directDraw, bitmap, memType);
  DeleteObject(AsObject(bitmap));
  return surface;
}

IDirectDrawSurface7* LoadBitmapSurfaceSized(IDirectDraw7* directDraw, const char* name, int* width,
                                            int* height, int memType) {
  if (!directDraw) return nullptr;
  HBITMAP bitmap = LoadNamedBitmap(name, 0, 0);
  if (!bitmap) return nullptr;
  IDirectDrawSurface7* surface = SurfaceOfBitmap(directDraw, bitmap, memType);
  int w = 0, h = 0;
  // The sizes are written only when a surface was made, and are read from the bitmap loaded at its
  // own size.
  if (surface && BitmapSize(bitmap, &w, &h)) {
    if (width) *width = w;
    if (height) *height = h;
  }
  DeleteObject(AsObject(bitmap));
  return surface;
}

// Copies into an existing surface, stretched over its whole area. A null surface gets E_FAIL from
// CopyBitmapToSurface after the bitmap was loaded.
HRESULT ReloadBitmapSurface(IDirectDrawSurface7* surface, const char* name) {
  HBITMAP bitmap = LoadNamedBitmap(name, 0, 0);
  if (!bitmap) {
    OutputDebugStringA("handle is null\n");
    return E_FAIL;
  }
  HRESULT hr = CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
  if (hr != DD_OK) OutputDebugStringA("ddcopybitmap failed\n");
  DeleteObject(AsObject(bitmap));
  return hr;
}
