// The display: the DirectDraw object, the front and back buffers opened full screen (a flip
// chain) or in a window (a clipped primary and an off-screen back buffer), the frame-rate count,
// the palette, the display-mode and driver lists, and the list of every surface created on it.
#pragma once

#include <cstdint>

#include "display/ZarnCList.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"

// One display mode. The list ends in one empty node, the next to be filled.
struct DisplayModeNode {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  DisplayModeNode* next;
};

// One DirectDraw driver. The list ends in one empty node, the next to be filled.
struct DriverNode {
  GUID* driverGuid;  // null for the primary display driver, else &guid
  GUID guid;
  char name[512];
  char description[512];
  DDCAPS halCaps;
  DDCAPS helCaps;
  HMONITOR monitor;
  DriverNode* next;
};

// The process-wide running surface number: the first call gives 1.
int NextSurfaceNumber();

// Enumeration callbacks; the context is the list's first node.
HRESULT EnumModesCallback(DDSURFACEDESC2* mode, LPVOID context);
BOOL EnumDriversCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                         HMONITOR monitor);

class ZarnScreen {
 public:
  ZarnScreen();
  ZarnScreen(const ZarnScreen&) = delete;
  ZarnScreen& operator=(const ZarnScreen&) = delete;
  // In full-screen mode the back buffer is the program's: delete it before the screen.
  virtual ~ZarnScreen();

  // 0 or the negative code of the failing step.
  int OpenFullScreen(HWND window, int width, int height, int bitsPerPixel, int vgaFlag);
  int OpenWindowed(HWND window, int width, int height);

  // Presents the back buffer (vsync exactly 1 waits); -1 on a screen that is not open.
  HRESULT Flip(int vsync, int stretch, int showFps);
  HRESULT Restore();
  HRESULT Fill(DWORD color);
  HRESULT LoadBackground(const char* name);

  ZarnSurface* FrontBuffer() { return frontBuffer; }
  ZarnSurface* BackBuffer() { return backBuffer; }
  int IsFullScreen() { return fullScreen; }
  HWND GetWindowHandle() { return window; }
  IDirectDraw7* DirectDrawObject() { return directDraw; }
  int GetFramesPerSecond() const { return framesPerSecond; }
  int GetBitsPerPixel() const { return bitsPerPixel; }
  ZarnCList<ZarnSurface>* Surfaces() { return &surfaces; }

  void RegisterSurface(ZarnSurface* surface);
  ZarnSurface* UnregisterSurface(ZarnSurface* surface);
  void ForgetAllSurfaces();
  int SnapshotSurfaces();
  int RestoreSnapshots();

  // Fill in the buffers the screen builds itself.
  void SetSurfaceDDS(ZarnSurface* surface, IDirectDrawSurface7* dds);
  void SetSurfaceWidth(ZarnSurface* surface, int width);
  void SetSurfaceHeight(ZarnSurface* surface, int height);
  void AttachSurface(ZarnSurface* surface);
  int InitSurfacePixelFormat(ZarnSurface* surface);

  // Palette (8 bits per pixel) and fades.
  HRESULT LoadPaletteFrom(const char* name);
  HRESULT SetPaletteEntry(int index, int red, int green, int blue);
  HRESULT GetPaletteEntry(int index, int* red, int* green, int* blue);
  HRESULT SetPalette(int start, int count, PALETTEENTRY* entries);
  HRESULT GetPalette(int start, int count, PALETTEENTRY* entries);
  HRESULT FillPaletteRange(int red, int green, int blue);
  HRESULT MakeGreyPalette();
  HRESULT FadePaletteIn(DWORD delay, PALETTEENTRY* target);
  HRESULT FadePaletteOut(DWORD delay);
  HRESULT FadePaletteTo(int red, int green, int blue, DWORD delay);
  int FadeFromBlack(WORD speed);
  int FadeToBlack(WORD speed);

  // Display modes and drivers.
  void ListDisplayModes();
  void ListDrivers();
  int CountDisplayModes();
  int DisplayModeAt(unsigned index, int* width, int* height, int* bitsPerPixel);
  int HasDisplayMode(int width, int height, int bitsPerPixel);
  int SelectDriver(unsigned n);
  int SwitchDisplayMode(int width, int height, int bitsPerPixel, int vgaFlag);
  HRESULT WaitVBlank();
  DWORD PackColor(COLORREF colour, ZarnSurface* surface);

 private:
  bool IsOpen() const { return frontBuffer && backBuffer; }
  // The window's client area in screen coordinates; false when the window gives none (a
  // windowed opening without a window).
  bool ClientAreaOnScreen(RECT* area) const;
  void DeleteBuffers();
  void FreeDisplayModes();
  void FreeDrivers();

  IDirectDraw7* directDraw;
  ZarnSurface* frontBuffer;
  ZarnSurface* backBuffer;
  IDirectDrawPalette* palette;
  IDirectDrawClipper* clipper;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  HWND window;
  int32_t fullScreen;
  int32_t modeCount;
  DisplayModeNode* modeList;
  int32_t driverCount;
  DriverNode* driverList;
  uint32_t frameCount;
  uint32_t elapsedMs;
  uint32_t lastTime;
  int32_t framesPerSecond;
  ZarnCList<ZarnSurface> surfaces;
};
