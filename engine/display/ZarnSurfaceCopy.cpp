// The surface copy: its own DirectDraw surface, mask and font. Kept apart because it draws
// the picture with BlitOpaque.
#include <cstring>
#include <new>

#include "display/ZarnDirectDraw.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"

ZarnSurface::ZarnSurface(const ZarnSurface& source) : ZarnSurface() {
  clipRect = source.clipRect;
  colorKey = source.colorKey;
  surfaceDesc = source.surfaceDesc;
  surfaceDesc.lpSurface = nullptr;  // the source's memory, not ours
  screen = source.screen;
  std::memcpy(fileName, source.fileName, sizeof(fileName));
  width = source.width;
  height = source.height;
  pixelFormat = source.pixelFormat;
  SetPixelFunctions();

  if (source.alphaMask && width > 0 && height > 0) {
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    alphaMask = new (std::nothrow) uint8_t[size];
    if (alphaMask) std::memcpy(alphaMask, source.alphaMask, size);
  }
  if (source.font) {
    LOGFONTA logFont;
    std::memset(&logFont, 0, sizeof(logFont));
    if (GetObjectA(reinterpret_cast<HGDIOBJ>(source.font), sizeof(logFont), &logFont))
      font = CreateFontIndirectA(&logFont);
  }

  IDirectDraw7* directDraw = DirectDrawOf(screen);
  if (!directDraw || !source.dds) return;
  // Size, memory placement and pixel format of the source, which need not be the display's
  // (a surface made before the display changed its mode); a lock's pitch and memory pointer,
  // and the flip-chain roles of a display buffer, do not carry over.
  DDSURFACEDESC2 sourceDesc;
  std::memset(&sourceDesc, 0, sizeof(sourceDesc));
  sourceDesc.dwSize = sizeof(sourceDesc);
  if (source.dds->GetSurfaceDesc(&sourceDesc) != DD_OK) return;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = sourceDesc.ddpfPixelFormat;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (source.surfaceDesc.ddsCaps.dwCaps &
                                                  (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY));
  // The display's key, where the source has one, so the keyed blits find it on the copy too.
  DDCOLORKEY key;
  if (source.dds->GetColorKey(DDCKEY_SRCBLT, &key) == DD_OK) {
    desc.dwFlags |= DDSD_CKSRCBLT;
    desc.ddckCKSrcBlt = key;
  }
  IDirectDrawSurface7* made = nullptr;
  if (directDraw->CreateSurface(&desc, &made, nullptr) != DD_OK || !made) return;
  dds = made;
  surfaceDesc = desc;
  // The routines follow the memory the copy really has.
  ReadPixelFormat(dds, &pixelFormat);
  SetPixelFunctions();

  // The whole picture is copied, whatever part the clip rectangles leave open.
  ZarnSurface& from = const_cast<ZarnSurface&>(source);
  RECT whole{0, 0, source.width, source.height};
  RECT kept = clipRect;
  from.clipRect = clipRect = whole;
  // The display refuses to blit from a locked surface: a locked source is copied in memory.
  if (from.lockCount > 0)
    from.BlitOpaqueSoft(this, 0, 0, &whole);
  else
    from.BlitOpaque(this, 0, 0, &whole);
  from.clipRect = clipRect = kept;
  screen->RegisterSurface(this);
  surfaceNumber = NextSurfaceNumber();
}
