/*
 * Owns the display. The constructor obtains an IDirectDraw7 by querying the first DirectDraw
 * interface and lists drivers and modes. One of the Open calls then builds the two ZarnSurface
 * buffers, which Flip, Restore, Fill and LoadBackground work on; each of those four returns -1
 * until both buffers exist. Each Open refuses a screen that already has a front buffer. Surfaces
 * made elsewhere are linked into the surfaces list, which never deletes them.
 */
#include "display/ZarnScreen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "display/ZarnDirectDraw.h"
#include "image/SurfaceMemory.h"

namespace {

int surfaceNumberCounter = 0;

// Full-screen cooperative level and flip-chain capabilities.
constexpr DWORD kFullScreenLevel =
    DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;
// A complex primary with attached back buffers, which Direct3D can also render into.
constexpr DWORD kFlipChainCaps =
    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;

// DirectDraw checks dwSize, so every description starts zeroed with its size set.
void ClearDesc(DDSURFACEDESC2* desc) {
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(*desc);
}

HRESULT CreateOffscreen(IDirectDraw7* directDraw, int width, int height, int memType,
                        IDirectDrawSurface7** out) {
  DDSURFACEDESC2 desc = OffscreenDesc(width, height, memType);
  return directDraw->CreateSurface(&desc, out, nullptr);
}

// One of the buffers the screen builds itself: `w` by `h`, drawn within `clip`, its pixel
// format read from its surface.
void SetUpBuffer(ZarnScreen* screen, ZarnSurface* buffer, int w, int h, const RECT& clip) {
  // The pixel format is read from buffer->dds, so SetSurfaceDDS must already have run for this
  // buffer.
  screen->SetSurfaceWidth(buffer, w);
  screen->SetSurfaceHeight(buffer, h);
  screen->AttachSurface(buffer);
  buffer->SetClipRect(&clip);
  screen->InitSurfacePixelFormat(buffer);
  buffer->SetPixelFunctions();
}

}  // namespace

int NextSurfaceNumber() { return ++surfaceNumberCounter; }

// lastTime starts at construction, so the first frame-rate span is measured from here.
ZarnScreen::ZarnScreen()
    : directDraw(nullptr),
      frontBuffer(nullptr),
      backBuffer(nullptr),
      palette(nullptr),
      clipper(nullptr),
      width(0),
      height(0),
      bitsPerPixel(0),
      window(nullptr),
      fullScreen(0),
      modeCount(0),
      modeList(nullptr),
      driverCount(0),
      driverList(nullptr),
      frameCount(0),
      elapsedMs(0),
      lastTime(timeGetTime()),
      framesPerSecond(0) {
  // The first interface is released either way. On any failure directDraw stays null, and each
  // Open then returns -1.
  IDirectDraw* first = nullptr;
  if (DirectDrawCreate(nullptr, &first, nullptr) == DD_OK && first) {
    void* seventh = nullptr;
    if (first->QueryInterface(IID_IDirectDraw7, &seventh) == DD_OK)
      directDraw = static_cast<IDirectDraw7*>(seventh);
    first->Release();
  }
  ListDrivers();
  ListDisplayModes();
}

ZarnScreen::~ZarnScreen() {
  if (directDraw) directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
  FreeDisplayModes();
  FreeDrivers();
  if (directDraw) directDraw->RestoreDisplayMode();
  // Registered surfaces are only unlinked. The DirectDraw object is released last, after the
  // clipper and palette made from it.
  ForgetAllSurfaces();
  if (!fullScreen) delete backBuffer;
  backBuffer = nullptr;
  delete frontBuffer;
  frontBuffer = nullptr;
  if (clipper) clipper->Release();
  if (palette) palette->Release();
  if (directDraw) directDraw->Release();
}

// Used on the failure paths of both Open calls; nulling frontBuffer lets a later Open pass its
// already-open check.
void ZarnScreen::DeleteBuffers() {
  delete backBuffer;
  delete frontBuffer;
  backBuffer = frontBuffer = nullptr;
}

// Codes: -1 no DirectDraw or already open, -2 cooperative level, -4 display mode, -8 no flip chain
// in either memory, -32 no back buffer. width, height, bitsPerPixel and window are set even when a
// later step fails.
int ZarnScreen::OpenFullScreen(HWND win, int w, int h, int bpp, int vgaFlag) {
  if (!directDraw || frontBuffer) return -1;
  width = w;
  height = h;
  bitsPerPixel = bpp;
  window = win;
  fullScreen = 1;
  if (directDraw->SetCooperativeLevel(window, kFullScreenLevel) != DD_OK) return -2;
  if (directDraw->SetDisplayMode(static_cast<DWORD>(w), static_cast<DWORD>(h),
                                 static_cast<DWORD>(bpp), 0,
                                 vgaFlag ? DDSDM_STANDARDVGAMODE : 0) != DD_OK)
    return -4;

  frontBuffer = new ZarnSurface();
  backBuffer = new ZarnSurface();
  DDSURFACEDESC2 desc;
  ClearDesc(&desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = kFlipChainCaps | DDSCAPS_VIDEOMEMORY;
  IDirectDrawSurface7* front = nullptr;
  if (directDraw->CreateSurface(&desc, &front, nullptr) != DD_OK || !front) {
    front = nullptr;
    desc.ddsCaps.dwCaps = kFlipChainCaps | DDSCAPS_SYSTEMMEMORY;
    if (directDraw->CreateSurface(&desc, &front, nullptr) != DD_OK || !front) {
      DeleteBuffers();
      return -8;
    }
  }
  SetSurfaceDDS(frontBuffer, front);

  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  // The back buffer is the surface attached to the chain's front, so a flip swaps the two.
  if (front->GetAttachedSurface(&caps, &back) != DD_OK || !back) {
    DeleteBuffers();
    return -32;
  }
  SetSurfaceDDS(backBuffer, back);

  RECT whole{0, 0, w, h};
  for (ZarnSurface* buffer : {frontBuffer, backBuffer}) SetUpBuffer(this, buffer, w, h, whole);
  return 0;
}

// -1 for no DirectDraw, an already open screen or no screen DC; -2, -4 and -8 for the cooperative
// level, the primary and the back buffer; a negative clipper code with both buffers open.
// bitsPerPixel is the desktop's: one plane of 32 bits gives 32.
int ZarnScreen::OpenWindowed(HWND win, int w, int h) {
  if (!directDraw || frontBuffer) return -1;
  fullScreen = 0;
  width = w;
  height = h;
  window = win;

  HDC screenDc = ::GetDC(nullptr);
  if (!screenDc) return -1;
  bitsPerPixel = GetDeviceCaps(screenDc, PLANES) * GetDeviceCaps(screenDc, BITSPIXEL);
  ::ReleaseDC(nullptr, screenDc);

  if (directDraw->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK) return -2;

  frontBuffer = new ZarnSurface();
  backBuffer = new ZarnSurface();
  DDSURFACEDESC2 desc;
  ClearDesc(&desc);
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* front = nullptr;
  if (directDraw->CreateSurface(&desc, &front, nullptr) != DD_OK || !front) {
    DeleteBuffers();
    return -4;
  }
  SetSurfaceDDS(frontBuffer, front);

  // The back buffer in video memory (type 0), else in system memory (type 1).
  IDirectDrawSurface7* back = nullptr;
  if (CreateOffscreen(directDraw, w, h, 0, &back) != DD_OK || !back) {
    back = nullptr;
    if (CreateOffscreen(directDraw, w, h, 1, &back) != DD_OK || !back) {
      DeleteBuffers();
      return -8;
    }
  }
  SetSurfaceDDS(backBuffer, back);

  // Clipper failures are reported, but the window still shows the back buffer.
  int result = 0;
  // A clipper from an earlier opening is released first. The new one is tied to the window, so
  // blits to the primary stay inside it.
  if (clipper) {
    clipper->Release();
    clipper = nullptr;
  }
  if (directDraw->CreateClipper(0, &clipper, nullptr) != DD_OK || !clipper) {
    clipper = nullptr;
    result = -16;
  } else {
    if (clipper->SetHWnd(0, window) != DD_OK) result |= -32;
    if (front->SetClipper(clipper) != DD_OK) result |= -64;
  }

  // The primary covers the whole desktop, so the front buffer is sized and clipped to it while the
  // back buffer keeps w by h.
  int desktopWidth = 0, desktopHeight = 0;
  screenDc = ::GetDC(nullptr);
  if (screenDc) {
    desktopWidth = GetDeviceCaps(screenDc, HORZRES);
    desktopHeight = GetDeviceCaps(screenDc, VERTRES);
    ::ReleaseDC(nullptr, screenDc);
  } else {
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  }
  RECT desktop{0, 0, desktopWidth, desktopHeight};
  SetUpBuffer(this, frontBuffer, desktopWidth, desktopHeight, desktop);
  SetUpBuffer(this, backBuffer, w, h, RECT{0, 0, w, h});
  return result;
}

HRESULT ZarnScreen::Flip(int vsync, int stretch, int showFps) {
  if (!IsOpen() || !frontBuffer->dds || !backBuffer->dds) return -1;

  // Frames are counted over spans just over a second: 61 frames in 1016 ms give 61 / 1016 * 1000 =
  // 60.03, stored as 60. The frame that closes a span counts toward the next.
  DWORD now = timeGetTime();
  elapsedMs += now - lastTime;  // unsigned: a wrap of the timer still gives the difference
  lastTime = now;
  if (elapsedMs > 1000) {
    framesPerSecond = static_cast<int32_t>(static_cast<double>(frameCount) / elapsedMs * 1000.0);
    frameCount = 0;
    elapsedMs = 0;
  }
  ++frameCount;

  if (showFps) {
    char text[32];
    std::snprintf(text, sizeof(text), "FPS = %d", framesPerSecond);
    // The text is drawn on the back buffer before it is shown; 0xFFF0 is passed through as given.
    backBuffer->GetDC();
    backBuffer->DrawTextAt(10, 20, 0xFFF0, text);
    backBuffer->ReleaseDC();
  }

  HRESULT hr;
  if (fullScreen) {
    // Swaps the chain, waiting for the vertical blank only when vsync is 1.
    hr = frontBuffer->dds->Flip(nullptr, vsync == 1 ? DDFLIP_WAIT : DDFLIP_NOVSYNC);
  } else {
    RECT target;
    // Without a client area nothing is shown, and the frame is not counted as failed by Restore.
    if (!ClientAreaOnScreen(&target)) return DDERR_NOHWND;
    if (vsync == 1) WaitVBlank();
    if (stretch) {
      hr = frontBuffer->dds->Blt(&target, backBuffer->dds, nullptr, DDBLT_WAIT, nullptr);
    } else {
      // Unscaled: as much of the back buffer as the client area shows, and no more.
      LONG w = target.right - target.left;
      LONG h = target.bottom - target.top;
      if (w > backBuffer->width) w = backBuffer->width;
      if (h > backBuffer->height) h = backBuffer->height;
      RECT source{0, 0, w, h};
      target.right = target.left + w;
      target.bottom = target.top + h;
      hr = frontBuffer->dds->Blt(&target, backBuffer->dds, &source, DDBLT_WAIT, nullptr);
    }
  }
  // The frame is not presented again; the caller gets Restore's result instead.
  if (hr == DDERR_SURFACELOST) return Restore();
  return hr;
}

bool ZarnScreen::ClientAreaOnScreen(RECT* area) const {
  POINT origin{0, 0};
  if (!GetClientRect(window, area) || !ClientToScreen(window, &origin)) return false;
  OffsetRect(area, origin.x, origin.y);
  return true;
}

// In full screen, restoring the front restores the whole flip chain; windowed, the two surfaces
// are separate. Restore brings back memory, not pixels, so the contents must be drawn again.
HRESULT ZarnScreen::Restore() {
  if (!IsOpen()) return -1;
  IDirectDrawSurface7* front = frontBuffer->dds;
  if (fullScreen) {
    if (front && front->IsLost() == DDERR_SURFACELOST) return front->Restore();
    return 0;
  }
  HRESULT frontResult = 0;
  if (front && front->IsLost() == DDERR_SURFACELOST) frontResult = front->Restore();
  IDirectDrawSurface7* back = backBuffer->dds;
  if (back && back->IsLost() == DDERR_SURFACELOST) {
    HRESULT backResult = back->Restore();
    // The first failure counts: a front that stays lost is not hidden by its back buffer.
    return frontResult < 0 ? frontResult : backResult;
  }
  return frontResult;
}

// color goes as it is into every pixel of the back buffer, so it must already be in that buffer's
// pixel format, not a COLORREF.
HRESULT ZarnScreen::Fill(DWORD color) {
  if (!IsOpen() || !backBuffer->dds) return -1;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = color;
  return backBuffer->dds->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

HRESULT ZarnScreen::LoadBackground(const char* name) {
  if (!name || !IsOpen() || !backBuffer->dds) return -1;
  // The bitmap is stretched over the whole back buffer.
  return ReloadBitmapSurface(backBuffer->dds, name);
}

// Appended at the tail; a surface already in a list is left where it is.
void ZarnScreen::RegisterSurface(ZarnSurface* surface) { surfaces.Add(surface, 1); }

ZarnSurface* ZarnScreen::UnregisterSurface(ZarnSurface* surface) {
  if (!surface) return nullptr;
  // The two buffers are never in the list and come back unchanged. Otherwise the result is the
  // item before the removed one, so removing the first returns null although it was removed.
  if (surface == frontBuffer || surface == backBuffer) return surface;
  ZarnSurface* item = surface;
  return surfaces.Remove(&item, 0);
}

// Only unlinks; no surface is deleted.
void ZarnScreen::ForgetAllSurfaces() { surfaces.Clear(0); }

void ZarnScreen::SetSurfaceDDS(ZarnSurface* surface, IDirectDrawSurface7* dds) {
  if (surface) surface->dds = dds;
}
void ZarnScreen::SetSurfaceWidth(ZarnSurface* surface, int w) {
  if (surface) surface->width = w;
}
void ZarnScreen::SetSurfaceHeight(ZarnSurface* surface, int h) {
  if (surface) surface->height = h;
}
void ZarnScreen::AttachSurface(ZarnSurface* surface) {
  if (surface) surface->screen = this;
}
int ZarnScreen::InitSurfacePixelFormat(ZarnSurface* surface) {
  if (!surface) return 0;
  return ReadPixelFormat(surface->dds, &surface->pixelFormat);
}

HRESULT ZarnScreen::WaitVBlank() {
  // Blocks until the next vertical blank begins.
  if (!directDraw) return -1;
  return directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}
