// A drawable picture: one DirectDraw surface with its size, clip rectangle, colour key, pixel
// format, optional opacity mask, device context and font, and the pixel routines of its format.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/ddraw.h"
#include "platform/gdi.h"

class ZarnScreen;
class ZarnFile;

// Channel layout of a surface. `type`: 0 not an RGB format (or an RGB bit count without
// routines), the bit count of palette formats up to 8 bits, 15 (5-5-5), 16 (other 16-bit), 24, 32.
struct SurfacePixelFormat {
  uint8_t blueMax;
  uint8_t greenMax;
  uint8_t redMax;
  uint8_t blueShift;
  uint8_t greenShift;
  uint8_t redShift;
  int32_t type;
};

// Bytes one pixel of a pixel format type takes: 1, 2, 3 or 4; 0 for the types that have no
// software paths.
inline int PixelBytesOf(int type) {
  switch (type) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// Whether two formats lay out their pixels alike, so that raw pixels pass between them.
inline bool SamePixelFormat(const SurfacePixelFormat& a, const SurfacePixelFormat& b) {
  return a.type == b.type && a.redMax == b.redMax && a.greenMax == b.greenMax &&
         a.blueMax == b.blueMax && a.redShift == b.redShift && a.greenShift == b.greenShift &&
         a.blueShift == b.blueShift;
}

// One end of a destination row of a rotated blit, all three in 16.16 fixed point, held wide so
// that corners far off the destination cannot overflow.
struct SpanEdge {
  int64_t x;  // destination column
  int64_t u;  // source column from the source rectangle's left side
  int64_t v;  // source row from the source rectangle's top
};

class ZarnSurface {
 public:
  typedef int (ZarnSurface::*PutPixelFn)(int x, int y, DWORD colour);
  typedef int (ZarnSurface::*BlendPixelFn)(int x, int y, DWORD colour, WORD alpha);
  typedef DWORD (ZarnSurface::*GetPixelFn)(int x, int y);
  typedef int (ZarnSurface::*VLineFn)(int y1, int y2, int x, DWORD colour);
  typedef int (ZarnSurface::*HLineFn)(int x1, int x2, int y, DWORD colour);

  ZarnSurface();
  // Makes its own DirectDraw surface with a copy of the source's picture, mask and font.
  ZarnSurface(const ZarnSurface& source);
  ZarnSurface& operator=(const ZarnSurface&) = delete;
  virtual ~ZarnSurface();

  // Creation. Memory type: 0 video memory, 1 system memory, other values let the driver choose.
  // From a size: the platform's HRESULT. From a picture: 1, or -1 to -4. A surface is created
  // once: a second Create is refused (DDERR_ALREADYINITIALIZED, or -1 for the picture forms).
  int Create(ZarnScreen* screen, int width, int height, BYTE memType);
  int Create(ZarnScreen* screen, const char* name, BYTE memType);
  int Create(ZarnScreen* screen, LONG size, ZarnFile* file, BYTE memType);
  int Create(ZarnScreen* screen, LONG size, const void* data, BYTE memType);
  int Create(ZarnScreen* screen, LONG size, FILE* stream, BYTE memType);

  int Restore();
  int Reload(const char* name);

  // Nested: the result is the depth (0 or more) or a negative error.
  int Lock();
  int Unlock();
  HDC GetDC();
  int ReleaseDC();

  int SetColorKey(DWORD key);
  int SetColorKey();  // from the top-left pixel
  uint32_t GetColorKey() { return colorKey; }

  int ClipRect(RECT* rect);
  void SetClipRect(const RECT* rect);
  // Always inline: every blit of the engine starts here, and its pointers are the caller's
  // locals, which then stay in registers.
  [[gnu::always_inline]] inline int ClipBlit(ZarnSurface* dest, int* x, int* y, RECT* srcRect);

  // The mask is width x height bytes allocated with new[]; the surface owns it.
  int LoadAlphaMask(const char* name);
  int SetAlphaMask(uint8_t* mask);
  const uint8_t* GetAlphaMask() const { return alphaMask; }

  int GetWidth() { return width; }
  int GetHeight() { return height; }
  RECT* GetClipRect() { return &clipRect; }
  IDirectDrawSurface7* GetDDS() { return dds; }
  ZarnScreen* GetScreen() { return screen; }
  LONG GetPitch() { return surfaceDesc.lPitch; }
  void* GetSurfacePointer() { return surfaceDesc.lpSurface; }
  int GetSurfaceNumber() { return surfaceNumber; }
  char* GetSaveName() { return saveName; }
  void SetSaveName(const char* text);
  char* GetFileName(char* buffer);
  char* GetFontName(char* buffer);
  SurfacePixelFormat* GetPixelFormat(SurfacePixelFormat* out) {
    if (out) *out = pixelFormat;
    return out;
  }
  void GetSurfaceDesc(DDSURFACEDESC2* out);
  int GetLockCount() const { return lockCount; }
  int GetDCCount() const { return dcCount; }

  // Links of the display's surface list, written only by ZarnCList. `list` marks the list the
  // surface is in (null: none), so that removing a surface that is not in it changes nothing.
  ZarnSurface* GetNext() { return next; }
  ZarnSurface* GetPrev() { return prev; }
  void SetNext(ZarnSurface* item) { next = item; }
  void SetPrev(ZarnSurface* item) { prev = item; }
  const void* GetList() const { return list; }
  void SetList(const void* owner) { list = owner; }

  // Pixel routines: raw pixel values of the surface's format, only while the surface is
  // locked. Without routines or a lock the entry points draw nothing and return -1 (GetPixel 0).
  void SetPixelFunctions();
  int PutPixel(int x, int y, DWORD colour);
  int BlendPixel(int x, int y, DWORD colour, WORD alpha);
  DWORD GetPixel(int x, int y);
  int VLine(int y1, int y2, int x, DWORD colour);
  int HLine(int x1, int x2, int y, DWORD colour);
  PutPixelFn GetPutPixelFn() const { return putPixelFn; }
  BlendPixelFn GetBlendPixelFn() const { return blendPixelFn; }
  GetPixelFn GetGetPixelFn() const { return getPixelFn; }
  VLineFn GetVLineFn() const { return vLineFn; }
  HLineFn GetHLineFn() const { return hLineFn; }

  int PutPixel8(int x, int y, DWORD colour);
  int PutPixel16(int x, int y, DWORD colour);
  int PutPixel24(int x, int y, DWORD colour);
  int PutPixel32(int x, int y, DWORD colour);
  int BlendPixel8(int x, int y, DWORD colour, WORD alpha);
  int BlendPixel555(int x, int y, DWORD colour, WORD alpha);
  int BlendPixel565(int x, int y, DWORD colour, WORD alpha);
  int BlendPixel24(int x, int y, DWORD colour, WORD alpha);
  int BlendPixel32(int x, int y, DWORD colour, WORD alpha);
  DWORD GetPixel8(int x, int y);
  DWORD GetPixel16(int x, int y);
  DWORD GetPixel24(int x, int y);
  DWORD GetPixel32(int x, int y);
  int VLine8(int y1, int y2, int x, DWORD colour);
  int VLine16(int y1, int y2, int x, DWORD colour);
  int VLine24(int y1, int y2, int x, DWORD colour);
  int VLine32(int y1, int y2, int x, DWORD colour);
  int HLine8(int x1, int x2, int y, DWORD colour);
  int HLine16(int x1, int x2, int y, DWORD colour);
  int HLine24(int x1, int x2, int y, DWORD colour);
  int HLine32(int x1, int x2, int y, DWORD colour);

  HRESULT Fill(DWORD colour);
  HRESULT FillRect(int x1, int y1, int x2, int y2, DWORD colour);
  int InvertRect(int x1, int y1, int x2, int y2);

  // Shapes (raw pixel colours) and GDI text (COLORREF colours).
  int Rect(int x1, int y1, int x2, int y2, DWORD colour);
  int FrameRoundRect(int x1, int y1, int x2, int y2, int radius, DWORD colour);
  int Line(int x1, int y1, int x2, int y2, DWORD colour);
  int SmoothLine(int x1, int y1, int x2, int y2, DWORD colour);
  int Circle(int x, int y, int radius, DWORD colour);
  int FillCircle(int x, int y, int radius, DWORD colour);
  int SelectFont(const char* face, int width, int height, int weight);
  int SetFont();
  int DrawTextAt(int x, int y, COLORREF colour, const char* text);
  int DrawTextInRect(const char* text, COLORREF colour, RECT* rect);

  // Blits: called on the source; (x, y) is where the source rectangle's top-left corner lands
  // (the rotated blits: its centre); a null rectangle is the whole source.
  int BlitOpaque(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyed(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitOpaqueSoft(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyedSoft(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitOpaqueMirrorH(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyedMirrorH(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitOpaqueMirrorV(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyedMirrorV(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitOpaqueScaled(ZarnSurface* dest, int x, int y, const RECT* srcRect, float scale);
  int BlitKeyedScaled(ZarnSurface* dest, int x, int y, const RECT* srcRect, float scale);
  int BlitOpaqueStretched(ZarnSurface* dest, int x, int y, const RECT* srcRect, int width,
                          int height);
  int BlitKeyedStretched(ZarnSurface* dest, int x, int y, const RECT* srcRect, int width,
                         int height);

  int BlitOpaqueHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyedHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitOpaqueBlend(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD alpha);
  int BlitKeyedBlend(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD alpha);
  int BlitOpaqueShade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD shade);
  int BlitKeyedShade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD shade);
  int BlitOpaqueShadeHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitKeyedShadeHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect);
  int BlitMasked(ZarnSurface* dest, int x, int y, const RECT* srcRect);

  int BlitOpaqueFade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD level);

  int BlitOpaqueRotated(ZarnSurface* dest, int cx, int cy, RECT* srcRect, double angle,
                        double scale);
  int BlitKeyedRotated(ZarnSurface* dest, int cx, int cy, RECT* srcRect, double angle,
                       double scale);
  // 0, or a negative error when a surface could not be locked or the formats differ.
  int RotateScaleCore(ZarnSurface* dest, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                      int y4, RECT* srcRect, int keyed);
  void ScanRotatedEdgeA(int xFrom, int xTo, int yFrom, int rows, BYTE kind, int w, int h,
                        const RECT* clip);
  void ScanRotatedEdgeB(int xFrom, int xTo, int yFrom, int rows, BYTE kind, int w, int h,
                        const RECT* clip);

  int WriteBmpFile(const char* fileName);

 protected:
  friend class ZarnScreen;

  // ClipBlit where something is cut.
  int ClipBlitCut(ZarnSurface* dest, int* x, int* y, RECT* srcRect);
  // Lock and Unlock after the display lost the surface (Lock) or refused to unlock it: the
  // retries after restores, and the result.
  HRESULT LockLost();
  HRESULT UnlockFailed(HRESULT hr);

  // Picture forms of Create after the DirectDraw surface exists.
  int CompleteCreate(ZarnScreen* owner, const char* name);
  IDirectDraw7* DirectDrawOf(ZarnScreen* owner);

  DDSURFACEDESC2 surfaceDesc;  // after a first-level Lock: its pitch and memory pointer
  IDirectDrawSurface7* dds;
  int32_t width;
  int32_t height;
  char fileName[256];
  char saveName[256];
  HDC hdc;
  uint32_t colorKey;
  HFONT font;
  ZarnScreen* screen;
  RECT clipRect;  // right and bottom exclusive
  SurfacePixelFormat pixelFormat;
  char fontName[256];
  uint8_t* alphaMask;
  ZarnSurface* next;
  ZarnSurface* prev;
  int32_t lockCount;
  int32_t dcCount;
  int32_t surfaceNumber;
  SpanEdge* spanLeft;  // new[], one record per destination row
  SpanEdge* spanRight;
  int32_t spanRows = 0;  // records in each span buffer
  PutPixelFn putPixelFn;
  BlendPixelFn blendPixelFn;
  GetPixelFn getPixelFn;
  VLineFn vLineFn;
  HLineFn hLineFn;
  const void* list;
};

// The part of a surface that clipping may hand out: its clip rectangle inside the surface.
inline RECT ClipArea(const RECT& clip, int width, int height) {
  RECT r = clip;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > width) r.right = width;
  if (r.bottom > height) r.bottom = height;
  return r;
}

inline int ZarnSurface::ClipBlit(ZarnSurface* dest, int* x, int* y, RECT* srcRect) {
  if (!dest || !x || !y || !srcRect) return 0;
  // Most blits lie inside both clips, with nothing to cut. Both clips are taken inside their
  // surfaces, so nothing handed out lies beyond them.
  const RECT own = ClipArea(clipRect, width, height);
  const RECT& src = *srcRect;
  if (src.left >= own.left && src.top >= own.top && src.right <= own.right &&
      src.bottom <= own.bottom && src.left < src.right && src.top < src.bottom) {
    const RECT area = ClipArea(dest->clipRect, dest->width, dest->height);
    if (*x >= area.left && *y >= area.top && int64_t(*x) + (src.right - src.left) <= area.right &&
        int64_t(*y) + (src.bottom - src.top) <= area.bottom)
      return 1;
  }
  return ClipBlitCut(dest, x, y, srcRect);
}

// Exchanges two integers.
void SwapInt(int* a, int* b);

// Locks the source, then the destination, for the software paths that move pixels between
// them: 0 with both locked and both memories there; on failure the error, nothing locked.
// Inline, as the software blits of small pictures spend much of their time here.
inline int LockBoth(ZarnSurface* source, ZarnSurface* dest) {
  int hr = source->Lock();
  if (hr < 0) return hr;
  if (!source->GetSurfacePointer()) {
    source->Unlock();
    return DDERR_GENERIC;
  }
  hr = dest->Lock();
  if (hr < 0 || !dest->GetSurfacePointer()) {
    if (hr >= 0) dest->Unlock();
    source->Unlock();
    return hr < 0 ? hr : DDERR_GENERIC;
  }
  return 0;
}

inline void UnlockBoth(ZarnSurface* source, ZarnSurface* dest) {
  source->Unlock();
  dest->Unlock();
}
