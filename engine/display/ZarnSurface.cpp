/*
 * ZarnSurface wraps one DirectDraw surface, made blank at a given size or from a named image file
 * or bitmap resource, a ZarnFile, a memory block or a C stream. Every way of making it registers
 * it with its ZarnScreen, gives it a number and sets its pixel routines. Lock/Unlock and
 * GetDC/ReleaseDC keep counts, so only the outermost call of a nested pair reaches DirectDraw. A
 * lost surface is restored and its picture read back from fileName. Around these sit rectangle and
 * blit clipping, colour keys, an alpha mask read from a file, and name and description getters.
 */
#include "display/ZarnSurface.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "display/ZarnDirectDraw.h"
#include "display/ZarnScreen.h"
#include "image/SurfaceMemory.h"
#include "image/ZarnImage.h"
#include "platform/diagnostics.h"

namespace {

// A surface that stays lost after this many restores is reported lost: the display may be
// taken by another program for as long as it likes.
constexpr int kRestoreTries = 4;
// How many times SetColorKey() tries to lock while the surface is still being drawn.
constexpr int kBusyRetries = 100;

// The target must hold 256 bytes; longer names are cut to 255 characters.
void CopyName(char* to, const char* from) {
  if (!from) from = "";
  std::strncpy(to, from, 255);
  to[255] = '\0';
}

void ClearDesc(DDSURFACEDESC2* desc) {
  std::memset(desc, 0, sizeof(*desc));
  // DirectDraw reads dwSize to learn the structure's version, so it is set after zeroing.
  desc->dwSize = sizeof(*desc);
}

}  // namespace

ZarnSurface::ZarnSurface()
    : dds(nullptr),
      width(0),
      height(0),
      hdc(nullptr),
      colorKey(0),
      font(nullptr),
      screen(nullptr),
      clipRect{0, 0, 0, 0},
      pixelFormat{0, 0, 0, 0, 0, 0, 0},
      alphaMask(nullptr),
      next(nullptr),
      prev(nullptr),
      lockCount(0),
      dcCount(0),
      surfaceNumber(-1),
      spanLeft(nullptr),
      spanRight(nullptr),
      putPixelFn(nullptr),
      blendPixelFn(nullptr),
      getPixelFn(nullptr),
      vLineFn(nullptr),
      hLineFn(nullptr),
      list(nullptr) {
  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
  fileName[0] = saveName[0] = fontName[0] = '\0';
  // Runs with the zeroed format; each successful Create runs it again with the real one.
  SetPixelFunctions();
}

ZarnSurface::~ZarnSurface() {
  // The device context goes back first: a font still selected into it cannot be deleted.
  if (hdc && dds) {
    // A count of 1 makes ReleaseDC really release the context, however many nested GetDC calls are
    // still open.
    dcCount = 1;
    ReleaseDC();
  }
  if (font) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  delete[] alphaMask;
  delete[] spanLeft;
  delete[] spanRight;
  if (dds) dds->Release();
  // Only a surface that is on a list is taken off its screen.
  if (list && screen) screen->UnregisterSurface(this);
}

IDirectDraw7* ZarnSurface::DirectDrawOf(ZarnScreen* owner) {
  return owner ? owner->DirectDrawObject() : nullptr;
}

// Fails with DDERR_ALREADYINITIALIZED when a surface already exists. On success it returns the
// HRESULT (DD_OK), whereas the file-based Creates return 1.
int ZarnSurface::Create(ZarnScreen* owner, int w, int h, BYTE memType) {
  IDirectDraw7* directDraw = DirectDrawOf(owner);
  if (!directDraw) return DDERR_INVALIDPARAMS;
  if (dds) return DDERR_ALREADYINITIALIZED;
  ClearDesc(&surfaceDesc);
  surfaceDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  surfaceDesc.ddsCaps.dwCaps = CapsOfMemoryType(memType);
  surfaceDesc.dwWidth = static_cast<DWORD>(w);
  surfaceDesc.dwHeight = static_cast<DWORD>(h);
  IDirectDrawSurface7* made = nullptr;
  HRESULT hr = directDraw->CreateSurface(&surfaceDesc, &made, nullptr);
  if (hr < 0) return hr;
  if (!made) return DDERR_GENERIC;
  dds = made;
  screen = owner;
  width = w;
  height = h;
  clipRect = RECT{0, 0, w, h};
  ReadPixelFormat(dds, &pixelFormat);
  screen->RegisterSurface(this);
  surfaceNumber = NextSurfaceNumber();
  SetPixelFunctions();
  return hr;
}

// The shared end of every file-based Create: dds must already hold the new surface. It returns 1,
// or -1 after releasing the surface when its size cannot be read.
int ZarnSurface::CompleteCreate(ZarnScreen* owner, const char* name) {
  // The size comes from the first lock, or from the surface itself when that lock fails.
  if (Lock() >= 0) {
    Unlock();
  } else {
    DDSURFACEDESC2 desc;
    ClearDesc(&desc);
    if (dds->GetSurfaceDesc(&desc) != DD_OK) {
      dds->Release();
      dds = nullptr;
      return -1;
    }
    surfaceDesc = desc;
  }
  // surfaceDesc was filled either by Lock or by GetSurfaceDesc above.
  width = static_cast<int32_t>(surfaceDesc.dwWidth);
  height = static_cast<int32_t>(surfaceDesc.dwHeight);
  clipRect = RECT{0, 0, width, height};
  screen = owner;
  CopyName(fileName, name);
  ReadPixelFormat(dds, &pixelFormat);
  screen->RegisterSurface(this);
  surfaceNumber = NextSurfaceNumber();
  SetPixelFunctions();
  return 1;
}

int ZarnSurface::Create(ZarnScreen* owner, const char* name, BYTE memType) {
  IDirectDraw7* directDraw = DirectDrawOf(owner);
  // The image reader is tried first; only then is a bitmap resource of the same name looked for.
  // -2, -3 and -4 mark the resource steps that failed.
  if (!name || !directDraw || dds) return -1;
  ZarnImage image;
  dds = image.ReadImage(directDraw, name, memType, ZarnImageTypeDetect);
  if (!dds) {
    HRSRC resource = FindResourceA(nullptr, name, RT_BITMAP);
    if (!resource) return -2;
    HGLOBAL data = LoadResource(nullptr, resource);
    if (!data) return -3;
    if (!LockResource(data)) return -4;
    int w = 0, h = 0;
    dds = LoadBitmapSurfaceSized(directDraw, name, &w, &h, memType);
    if (!dds) return -1;
  }
  return CompleteCreate(owner, name);
}

int ZarnSurface::Create(ZarnScreen* owner, LONG size, ZarnFile* file, BYTE memType) {
  IDirectDraw7* directDraw = DirectDrawOf(owner);
  if (!file || !directDraw || dds) return -1;
  ZarnImage image;
  dds = image.ReadImage(directDraw, size, file, memType, ZarnImageTypeDetect);
  if (!dds) return -1;
  return CompleteCreate(owner, nullptr);
}

int ZarnSurface::Create(ZarnScreen* owner, LONG size, const void* data, BYTE memType) {
  IDirectDraw7* directDraw = DirectDrawOf(owner);
  if (!data || !directDraw || dds) return -1;
  ZarnImage image;
  dds = image.ReadImage(directDraw, size, static_cast<const BYTE*>(data), memType,
                        ZarnImageTypeDetect);
  if (!dds) return -1;
  return CompleteCreate(owner, nullptr);
}

int ZarnSurface::Create(ZarnScreen* owner, LONG size, FILE* stream, BYTE memType) {
  IDirectDraw7* directDraw = DirectDrawOf(owner);
  if (!stream || !directDraw || dds) return -1;
  ZarnImage image;
  dds = image.ReadImage(directDraw, size, stream, memType, ZarnImageTypeDetect);
  if (!dds) return -1;
  return CompleteCreate(owner, nullptr);
}

int ZarnSurface::Restore() {
  if (!dds) return -1;
  HRESULT hr;
  ZarnSurface* front = screen ? screen->FrontBuffer() : nullptr;
  if (screen && screen->BackBuffer() == this && screen->IsFullScreen() && front && front != this)
    hr = front->Restore();  // the flip chain comes back with its front
  else
    hr = dds->Restore();
  // Success goes on to Reload with fileName, so a surface without a file name returns -2 even
  // after a good restore.
  if (hr < 0) return hr;
  return Reload(fileName);
}

int ZarnSurface::Reload(const char* name) {
  if (!dds) return -1;
  if (!name) name = fileName;
  IDirectDraw7* directDraw = DirectDrawOf(screen);
  // -2 also covers an empty name, as for a surface made blank.
  if (!name[0] || !directDraw) return -2;
  ZarnImage image;
  // The picture goes into a temporary surface and is copied over the whole surface. The result is
  // Blt's HRESULT, DD_OK on success.
  IDirectDrawSurface7* picture = image.ReadImage(directDraw, name, 1, ZarnImageTypeDetect);
  if (!picture) {
    // A surface made from a bitmap resource gets its picture back from there.
    if (FindResourceA(nullptr, name, RT_BITMAP)) return ReloadBitmapSurface(dds, name);
    return -2;
  }
  RECT area{0, 0, width, height};
  HRESULT hr = dds->Blt(&area, picture, &area, DDBLT_WAIT, nullptr);
  picture->Release();
  return hr;
}

int ZarnSurface::Lock() {
  // A nested lock only counts and returns the new depth. The first lock returns 1 and leaves
  // lpSurface and the pitch in surfaceDesc.
  if (lockCount > 0) return ++lockCount;
  if (!dds) return -1;
  // Straight into the kept description: the display writes it only when the lock succeeds,
  // and a failed lock leaves it out of use.
  surfaceDesc.dwSize = sizeof(surfaceDesc);
  HRESULT hr = dds->Lock(nullptr, &surfaceDesc, DDLOCK_WAIT, nullptr);
  if (hr == DDERR_SURFACELOST) hr = LockLost();
  if (hr < 0) return hr;
  lockCount = 1;
  return 1;
}

HRESULT ZarnSurface::LockLost() {
  HRESULT hr = DDERR_SURFACELOST;
  // Up to kRestoreTries rounds of restore and lock, stopping at the first result that is not
  // SURFACELOST.
  for (int attempt = 0; attempt < kRestoreTries && hr == DDERR_SURFACELOST; ++attempt) {
    Restore();
    surfaceDesc.dwSize = sizeof(surfaceDesc);
    hr = dds->Lock(nullptr, &surfaceDesc, DDLOCK_WAIT, nullptr);
  }
  return hr;
}

int ZarnSurface::Unlock() {
  // Only the outermost Unlock reaches DirectDraw. The return is the remaining depth, or a negative
  // error.
  if (lockCount > 1) return --lockCount;
  if (!dds) return -1;
  HRESULT hr = dds->Unlock(nullptr);
  if (hr < 0 && (hr = UnlockFailed(hr)) < 0) return hr;
  if (lockCount > 0) --lockCount;
  return lockCount;
}

HRESULT ZarnSurface::UnlockFailed(HRESULT hr) {
  bool lost = false;
  for (int attempt = 0; attempt < kRestoreTries && hr == DDERR_SURFACELOST; ++attempt) {
    Restore();
    lost = true;
    hr = dds->Unlock(nullptr);
  }
  // The platform holds no lock (a lost surface gives its lock up with its memory): neither
  // does this surface, or it would stay locked for good.
  if (hr == DDERR_NOTLOCKED) {
    lockCount = 0;
    // A surface that was restored on the way reports SURFACELOST, so its caller learns the picture
    // was reloaded.
    return lost ? DDERR_SURFACELOST : hr;
  }
  return hr;
}

HDC ZarnSurface::GetDC() {
  // A nested GetDC hands back the same context. A failed first call returns null and leaves the
  // count at 0.
  if (dcCount > 0) {
    ++dcCount;
    return hdc;
  }
  if (!dds) return nullptr;
  HDC dc = nullptr;
  if (dds->GetDC(&dc) == DD_OK && dc) {
    hdc = dc;
    dcCount = 1;
  }
  return hdc;
}

int ZarnSurface::ReleaseDC() {
  if (dcCount > 1) {
    --dcCount;
    return 0;
  }
  if (!dds) return -1;
  // A failed release leaves both the count and the context as they were.
  if (dds->ReleaseDC(hdc) != DD_OK) return -1;
  if (dcCount > 0) --dcCount;
  hdc = nullptr;
  return 0;
}

int ZarnSurface::SetColorKey(DWORD key) {
  if (!dds) return -1;
  colorKey = key;
  // The same low and high value key exactly one colour.
  DDCOLORKEY ck{key, key};
  return dds->SetColorKey(DDCKEY_SRCBLT, &ck);
}

int ZarnSurface::SetColorKey() {
  if (!dds) return -1;
  int locked = DDERR_WASSTILLDRAWING;
  for (int i = 0; i < kBusyRetries && locked == DDERR_WASSTILLDRAWING; ++i) locked = Lock();
  if (locked < 0) return -1;
  // Only the pixel's own bytes are read: a 1 x 1 surface may hold no more.
  DWORD bits = surfaceDesc.ddpfPixelFormat.dwRGBBitCount;
  int bytes = static_cast<int>((bits + 7) / 8);
  if (bytes < 1) bytes = 1;
  if (bytes > 4) bytes = 4;
  DWORD key = 0;
  const BYTE* p = static_cast<const BYTE*>(surfaceDesc.lpSurface);
  if (p)
    for (int i = 0; i < bytes; ++i) key |= static_cast<DWORD>(p[i]) << (8 * i);
  if (bits < 32) key &= (DWORD(1) << bits) - 1;
  // The fourth byte of 32-bit pixels is no colour; the keyed paths compare the low 24 bits.
  if (bits == 32 && (surfaceDesc.ddpfPixelFormat.dwFlags & DDPF_RGB))
    key &= surfaceDesc.ddpfPixelFormat.dwRBitMask | surfaceDesc.ddpfPixelFormat.dwGBitMask |
           surfaceDesc.ddpfPixelFormat.dwBBitMask;
  Unlock();
  colorKey = key;
  DDCOLORKEY ck{key, key};
  return dds->SetColorKey(DDCKEY_SRCBLT, &ck) == DD_OK ? 0 : -2;
}

int ZarnSurface::ClipRect(RECT* rect) {
  if (!rect) return 0;
  const RECT& clip = clipRect;
  // No overlap returns 0 and leaves the rectangle untouched. Otherwise it is cut in place: with
  // clip 0, 0, 640, 480, the rectangle -10, -10, 50, 50 becomes 0, 0, 50, 50.
  if (rect->top >= clip.bottom || rect->left >= clip.right || rect->bottom <= clip.top ||
      rect->right <= clip.left)
    return 0;
  if (rect->top < clip.top) rect->top = clip.top;
  if (rect->left < clip.left) rect->left = clip.left;
  if (rect->bottom > clip.bottom) rect->bottom = clip.bottom;
  if (rect->right > clip.right) rect->right = clip.right;
  return 1;
}

void ZarnSurface::SetClipRect(const RECT* rect) {
  // Null means the whole surface. For example, with width 100, the rectangle 120, 0, 150, 10
  // becomes the empty 100, 0, 100, 10.
  RECT r = rect ? *rect : RECT{0, 0, width, height};
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > width) r.right = width;
  if (r.bottom > height) r.bottom = height;
  // An empty clip stays inside the surface, with its far sides on its near ones.
  if (r.left > width) r.left = width;
  if (r.top > height) r.top = height;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  clipRect = r;
}

int ZarnSurface::ClipBlitCut(ZarnSurface* dest, int* x, int* y, RECT* srcRect) {
  // Both clips are taken inside their surfaces, so nothing handed out lies beyond them.
  RECT own = ClipArea(clipRect, width, height);
  RECT& src = *srcRect;
  if (src.top >= own.bottom || src.left >= own.right || src.bottom <= own.top ||
      src.right <= own.left)
    return 0;
  if (src.top < own.top) src.top = own.top;
  if (src.left < own.left) src.left = own.left;
  if (src.bottom > own.bottom) src.bottom = own.bottom;
  if (src.right > own.right) src.right = own.right;
  // 64-bit sizes and positions keep x + w from overflowing for positions near the int limits.
  int64_t w = int64_t(src.right) - src.left;
  int64_t h = int64_t(src.bottom) - src.top;
  if (w <= 0 || h <= 0) return 0;

  RECT area = ClipArea(dest->clipRect, dest->width, dest->height);
  int64_t left = *x, top = *y, right = left + w, bottom = top + h;
  if (top >= area.bottom || left >= area.right || bottom <= area.top || right <= area.left)
    return 0;
  int64_t newLeft = left < area.left ? area.left : left;
  int64_t newTop = top < area.top ? area.top : top;
  int64_t newRight = right > area.right ? area.right : right;
  int64_t newBottom = bottom > area.bottom ? area.bottom : bottom;
  if (newRight <= newLeft || newBottom <= newTop) return 0;

  // The source loses what the destination lost on each side. For example, a 0, 0, 50, 50 source
  // placed at x = -10 on a destination clipped at 0 becomes 10, 0, 50, 50 at x = 0.
  src.left += static_cast<LONG>(newLeft - left);
  src.top += static_cast<LONG>(newTop - top);
  src.right += static_cast<LONG>(newRight - right);
  src.bottom += static_cast<LONG>(newBottom - bottom);
  *x = static_cast<int>(newLeft);
  *y = static_cast<int>(newTop);
  return 1;
}

int ZarnSurface::LoadAlphaMask(const char* name) {
  // Returns 1 on success and 0 otherwise. A surface that already has a mask, or has no size,
  // refuses.
  if (alphaMask || !name || width <= 0 || height <= 0) return 0;
  auto report = zarn::LoadReport::File("alpha mask", name);
  FILE* file = std::fopen(name, "rb");
  if (!file) {
    report.CannotOpen(errno);
    return 0;
  }
  auto refuse = [&](zarn::Refusal why) {
    std::fclose(file);
    zarn::Refuse(why);
    report.Failed();
    return 0;
  };
  unsigned char header[8];
  if (std::fread(header, 1, sizeof(header), file) != sizeof(header))
    return refuse(zarn::Refusal::kCutShort);
  auto le32 = [](const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
  };
  // The file starts with the width and height as little-endian 32-bit values, which must equal the
  // surface's size, followed by width x height bytes.
  if (le32(header) != width || le32(header + 4) != height) return refuse(zarn::Refusal::kMismatch);
  size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  uint8_t* mask = new (std::nothrow) uint8_t[size];
  if (!mask) return refuse(zarn::Refusal::kOutOfMemory);
  size_t got = std::fread(mask, 1, size, file);
  std::fclose(file);
  // Bytes missing at the end are opaque.
  if (got < size) std::memset(mask + got, 255, size - got);
  alphaMask = mask;
  return 1;
}

int ZarnSurface::SetAlphaMask(uint8_t* mask) {
  // The surface takes ownership: the mask must come from new[], and handing back the current
  // pointer does not free it.
  if (mask == alphaMask) return 0;
  delete[] alphaMask;
  alphaMask = mask;
  return 0;
}

void ZarnSurface::SetSaveName(const char* text) { CopyName(saveName, text); }

char* ZarnSurface::GetFileName(char* buffer) {
  // The buffer must hold the whole fileName array, which is copied in full.
  if (buffer) std::memcpy(buffer, fileName, sizeof(fileName));
  return buffer;
}

char* ZarnSurface::GetFontName(char* buffer) {
  if (buffer) std::memcpy(buffer, fontName, sizeof(fontName));
  return buffer;
}

void ZarnSurface::GetSurfaceDesc(DDSURFACEDESC2* out) {
  // A copy of the kept description, including the lpSurface left by the last lock.
  if (out) *out = surfaceDesc;
}
