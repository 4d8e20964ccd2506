// Free functions on the DirectDraw interfaces, below the engine's classes: plain surfaces,
// bitmaps (a resource of the program, else a BMP file) copied into surfaces through GDI, an
// 8-bit palette from a bitmap, GDI colours as pixel values, pixel formats and the MMX check.
#pragma once

#include "platform/ddraw.h"
#include "platform/gdi.h"

struct SurfacePixelFormat;

// An off-screen surface of the display's format; null on failure. A null description uses a
// temporary one.
IDirectDrawSurface7* MakeSurface(IDirectDraw7* directDraw, int width, int height,
                                 DDSURFACEDESC2* desc);
// Stretches the bitmap's rectangle (x, y, dx, dy; 0 for its width or height) over the whole
// surface. E_FAIL when nothing could be copied.
HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int dx,
                            int dy);
// A 256-entry palette from the colour table of a bitmap resource or BMP file, the 3-3-2 ramp
// where the bitmap gives none. *out is written only when the palette was made.
HRESULT LoadPaletteFromBitmap(IDirectDraw7* directDraw, IDirectDrawPalette** out, const char* name);
// The surface's pixel value of a GDI colour (CLR_INVALID: the top-left pixel as it is); all
// bits set when the surface cannot be locked. The top-left pixel is left as it was.
DWORD MatchColor(IDirectDrawSurface7* surface, COLORREF colour);
HRESULT ApplyColorKey(IDirectDrawSurface7* surface, COLORREF colour);
// 1 when the record was filled for a palette or RGB format, else 0.
int ReadPixelFormat(IDirectDrawSurface7* surface, SurfacePixelFormat* format);
int HasMMX();
// New surfaces holding the bitmap; null on failure. Memory type as for ZarnSurface::Create,
// compared as a whole.
IDirectDrawSurface7* LoadBitmapSurface(IDirectDraw7* directDraw, const char* name, int width,
                                       int height, int memType);
IDirectDrawSurface7* LoadBitmapSurfaceSized(IDirectDraw7* directDraw, const char* name, int* width,
                                            int* height, int memType);
HRESULT ReloadBitmapSurface(IDirectDrawSurface7* surface, const char* name);
