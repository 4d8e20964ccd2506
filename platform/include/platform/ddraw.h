// DirectDraw 7 as the engine uses it: display modes, the flip chain, surfaces in memory,
// hardware-style blits, clippers and palettes. Our own declarations; only the flag
// combinations the engine depends on keep the platform's numbers.
#pragma once

#include "platform/win32.h"

// ---------------------------------------------------------------------------------------------
// Results: DD_OK is 0, every error is negative and distinct.
// ---------------------------------------------------------------------------------------------

#define DD_OK S_OK
#define DD_FALSE S_FALSE
#define ZARN_DDERR(code) ZARN_HR(0x88760000u | (code))
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_ALREADYINITIALIZED ZARN_DDERR(5)
#define DDERR_CANNOTATTACHSURFACE ZARN_DDERR(10)
#define DDERR_CURRENTLYNOTAVAIL ZARN_DDERR(40)
#define DDERR_EXCEPTION ZARN_DDERR(55)
#define DDERR_INVALIDCAPS ZARN_DDERR(100)
#define DDERR_INVALIDMODE ZARN_DDERR(120)
#define DDERR_INVALIDOBJECT ZARN_DDERR(130)
#define DDERR_INVALIDPIXELFORMAT ZARN_DDERR(145)
#define DDERR_INVALIDRECT ZARN_DDERR(150)
#define DDERR_NOCLIPPERATTACHED ZARN_DDERR(205)
#define DDERR_NOCOLORKEY ZARN_DDERR(215)
#define DDERR_NOCOOPERATIVELEVELSET ZARN_DDERR(212)
#define DDERR_NOEXCLUSIVEMODE ZARN_DDERR(225)
#define DDERR_NOFLIPHW ZARN_DDERR(230)
#define DDERR_NOMIRRORHW ZARN_DDERR(250)
#define DDERR_NOTFOUND ZARN_DDERR(255)
#define DDERR_NOPALETTEATTACHED ZARN_DDERR(300)
#define DDERR_OUTOFVIDEOMEMORY ZARN_DDERR(380)
#define DDERR_PRIMARYSURFACEALREADYEXISTS ZARN_DDERR(564)
#define DDERR_SURFACEBUSY ZARN_DDERR(430)
#define DDERR_SURFACELOST ZARN_DDERR(450)
#define DDERR_SURFACENOTATTACHED ZARN_DDERR(460)
#define DDERR_UNSUPPORTEDMODE ZARN_DDERR(590)
#define DDERR_WASSTILLDRAWING ZARN_DDERR(540)
#define DDERR_WRONGMODE ZARN_DDERR(587)
#define DDERR_NOTFLIPPABLE ZARN_DDERR(582)
#define DDERR_NOTLOCKED ZARN_DDERR(584)
#define DDERR_NOTPALETTIZED ZARN_DDERR(589)
#define DDERR_CANTCREATEDC ZARN_DDERR(610)
#define DDERR_DCALREADYCREATED ZARN_DDERR(620)
#define DDERR_NODC ZARN_DDERR(650)
#define DDERR_NOHWND ZARN_DDERR(569)
#define DDERR_EXCLUSIVEMODEALREADYSET ZARN_DDERR(581)
#define DDERR_INVALIDDIRECTDRAWGUID ZARN_DDERR(561)

// ---------------------------------------------------------------------------------------------
// Flags
// ---------------------------------------------------------------------------------------------

// Cooperative levels (DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX
// is 0x53).
#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_ALLOWREBOOT 0x00000002u
#define DDSCL_NOWINDOWCHANGES 0x00000004u
#define DDSCL_NORMAL 0x00000008u
#define DDSCL_EXCLUSIVE 0x00000010u
#define DDSCL_ALLOWMODEX 0x00000040u

// Surface description members.
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_BACKBUFFERCOUNT 0x00000020u
#define DDSD_LPSURFACE 0x00000800u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_CKSRCBLT 0x00010000u
#define DDSD_REFRESHRATE 0x00040000u

// Surface capabilities (PRIMARYSURFACE | FLIP | COMPLEX | 3DDEVICE | VIDEOMEMORY is 0x6218; with
// SYSTEMMEMORY in place of VIDEOMEMORY 0x2A18).
#define DDSCAPS_BACKBUFFER 0x00000004u
#define DDSCAPS_COMPLEX 0x00000008u
#define DDSCAPS_FLIP 0x00000010u
#define DDSCAPS_FRONTBUFFER 0x00000020u
#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
#define DDSCAPS_PALETTE 0x00000100u
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_3DDEVICE 0x00002000u
#define DDSCAPS_VIDEOMEMORY 0x00004000u
#define DDSCAPS_VISIBLE 0x00008000u
#define DDSCAPS_LOCALVIDMEM 0x10000000u

// Pixel format flags.
#define DDPF_ALPHAPIXELS 0x00000001u
#define DDPF_PALETTEINDEXED4 0x00000008u
#define DDPF_PALETTEINDEXED8 0x00000020u
#define DDPF_RGB 0x00000040u
#define DDPF_PALETTEINDEXED1 0x00000800u
#define DDPF_PALETTEINDEXED2 0x00001000u

#define DDLOCK_SURFACEMEMORYPTR 0x00000000u
#define DDLOCK_WAIT 0x00000001u
#define DDLOCK_READONLY 0x00000010u
#define DDLOCK_WRITEONLY 0x00000020u

#define DDFLIP_WAIT 0x00000001u
#define DDFLIP_NOVSYNC 0x00000008u

#define DDBLT_COLORFILL 0x00000400u
#define DDBLT_DDFX 0x00000800u
#define DDBLT_KEYDEST 0x00002000u
#define DDBLT_KEYSRC 0x00008000u
#define DDBLT_WAIT 0x01000000u

#define DDBLTFAST_NOCOLORKEY 0x00000000u
#define DDBLTFAST_SRCCOLORKEY 0x00000001u
#define DDBLTFAST_DESTCOLORKEY 0x00000002u
#define DDBLTFAST_WAIT 0x00000010u

#define DDBLTFX_MIRRORLEFTRIGHT 0x00000002u
#define DDBLTFX_MIRRORUPDOWN 0x00000004u

#define DDCKEY_DESTBLT 0x00000002u
#define DDCKEY_SRCBLT 0x00000008u

#define DDPCAPS_8BIT 0x00000004u
#define DDPCAPS_ALLOW256 0x00000040u

#define DDSDM_STANDARDVGAMODE 0x00000001u
#define DDEDM_REFRESHRATES 0x00000001u
#define DDEDM_STANDARDVGAMODES 0x00000002u

#define DDWAITVB_BLOCKBEGIN 0x00000001u
#define DDWAITVB_BLOCKEND 0x00000004u

// Driver enumeration (ATTACHEDSECONDARYDEVICES | NONDISPLAYDEVICES is 5).
#define DDENUM_ATTACHEDSECONDARYDEVICES 0x00000001u
#define DDENUM_DETACHEDSECONDARYDEVICES 0x00000002u
#define DDENUM_NONDISPLAYDEVICES 0x00000004u

// Driver capabilities (DDCAPS), our own values.
#define DDCAPS_BLT 0x00000001u
#define DDCAPS_BLTSTRETCH 0x00000002u
#define DDCAPS_BLTCOLORFILL 0x00000004u
#define DDCAPS_COLORKEY 0x00000008u
#define DDCAPS_PALETTE 0x00000010u
#define DDCKEYCAPS_SRCBLT 0x00000001u
#define DDFXCAPS_BLTMIRRORLEFTRIGHT 0x00000001u
#define DDFXCAPS_BLTMIRRORUPDOWN 0x00000002u

#define DDENUMRET_CANCEL 0
#define DDENUMRET_OK 1

// ---------------------------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------------------------

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {  // 32 bytes
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is 32 bytes");

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    LONG lPitch;
    DWORD dwLinearSize;
  };
  DWORD dwBackBufferCount;
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;  // DDBLTFX_MIRRORLEFTRIGHT, DDBLTFX_MIRRORUPDOWN
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwReserved;
  DWORD dwFillColor;  // raw pixel value for DDBLT_COLORFILL
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
typedef DDBLTFX* LPDDBLTFX;

// Driver capabilities: stored by the engine, never interpreted.
struct DDCAPS {
  DWORD dwSize;  // 380
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwReserved[85];
};
static_assert(sizeof(DDCAPS) == 380, "DDCAPS is 380 bytes");
typedef DDCAPS* LPDDCAPS;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

struct IDirectDrawSurface7;
struct IDirectDrawClipper;
struct IDirectDrawPalette;

typedef BOOL (*LPDDENUMCALLBACKEXA)(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                                    HMONITOR monitor);
typedef HRESULT (*LPDDENUMMODESCALLBACK2)(DDSURFACEDESC2* mode, LPVOID context);

// The first interface DirectDrawCreate returns; the engine asks it for IDirectDraw7.
struct IDirectDraw : IUnknown {
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
};
typedef IDirectDraw* LPDIRECTDRAW;

struct IDirectDraw7 : IUnknown {
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                                IUnknown* outer) = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                                   LPDDENUMMODESCALLBACK2 callback) = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, LPDWORD total, LPDWORD free) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                 DWORD flags) = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

struct IDirectDrawSurface7 : IUnknown {
  virtual HRESULT Blt(const RECT* destRect, IDirectDrawSurface7* source, const RECT* sourceRect,
                      DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, const RECT* sourceRect,
                          DWORD flags) = 0;
  virtual HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) = 0;
  virtual HRESULT GetCaps(DDSCAPS2* caps) = 0;
  virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(const RECT* rect) = 0;
};
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

struct IDirectDrawClipper : IUnknown {
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;
};
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

struct IDirectDrawPalette : IUnknown {
  virtual HRESULT GetCaps(LPDWORD caps) = 0;
  virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) = 0;
  virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) = 0;
};
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface7;
extern const IID IID_IDirectDrawClipper;
extern const IID IID_IDirectDrawPalette;

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer);
HRESULT DirectDrawCreateEx(GUID* driver, void** out, REFIID iid, IUnknown* outer);
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);

// ---------------------------------------------------------------------------------------------
// How the emulated display behaves (headless host and SDL alike)
// ---------------------------------------------------------------------------------------------
//
// - Surface memory is ordinary memory, allocated for exactly pitch x height bytes; the pitch is
//   the row rounded up to 16 bytes. It stays put from creation to release, except that Flip
//   swaps the memory of the front and back buffer. New and restored memory is all zero (black
//   in every format), or under PoisonSurfaces magenta with padding bytes 0xCD.
// - Rectangles: a rectangle that is inverted or reaches outside its surface is
//   DDERR_INVALIDRECT and nothing is drawn; an empty one (zero width or height) is DD_OK and
//   draws nothing. With a clipper attached, a Blt destination may reach beyond the surface and
//   is cut to it (on the primary also to the clipper window's client area).
// - Blt stretches nearest-neighbour: destination pixel i of n in the destination rectangle
//   takes source pixel floor((2i + 1) * m / (2n)) of the m source pixels (from the right or
//   bottom when mirrored); clipping never changes which source pixel a destination pixel gets.
// - Source keys: a pixel is left out when its value lies in [low, high] of the source's
//   DDCKEY_SRCBLT key; 24- and 32-bit pixels (and the key) are compared on their low 24 bits.
//   A keyed blit from a surface without a key is DDERR_NOCOLORKEY.
// - Source and destination of a blit must have the same pixel format; they may be the same
//   surface, overlapping.
// - Blits need no lock. A surface that is locked or holds a device context is busy: Lock,
//   Blt (colour fill included) and BltFast with it as source or destination, and Flip of
//   either buffer, return DDERR_SURFACEBUSY. Unlock of a lost surface gives the lock back and
//   returns DDERR_SURFACELOST; ReleaseDC works on lost surfaces.
// - Lost surfaces: the primary chain and every video-memory surface are lost when the
//   full-screen exclusive program loses activation, when the display mode changes and when
//   exclusive mode ends. Lock, Unlock, GetDC, Blt, BltFast (either surface) and Flip then
//   return DDERR_SURFACELOST; a Flip that waits for the vertical blank still waits first, so
//   a program paced by its flips keeps the display's pace. Restore gives DDERR_WRONGMODE unless the
//   display is in the mode the surface was made for, in the same exclusive session, with the
//   program active; restoring either buffer of the chain restores both. System-memory surfaces are
//   only lost by LoseSurface.
// - Presenting: Flip shows the new front buffer (pacing to the refresh unless DDFLIP_NOVSYNC).
//   The front buffer is the visible picture, shown at every refresh: what a Blt, BltFast,
//   Unlock or ReleaseDC put into it shows at the next WaitForVerticalBlank (unless a Flip
//   showed another picture first). A Blt, BltFast, Unlock or ReleaseDC of the windowed
//   primary shows the clipper window's client area (or the whole primary) at once. On an
//   8-bit front buffer SetPalette and SetEntries of its palette show the frame again in the
//   new colours.
// - Memory placement: DDSCAPS_VIDEOMEMORY must fit the video memory budget
//   (DDERR_OUTOFVIDEOMEMORY); without either memory cap a surface goes to video memory while it
//   fits, else to system memory. The desktop-sized windowed primary does not count.
//
// Failure injection (zarn::testing::ArmFault) sites:
//   ddraw.DirectDrawCreate, ddraw.DirectDrawCreateEx   DDERR_GENERIC
//   ddraw.DirectDrawEnumerateExA, ddraw.EnumDisplayModes  DDERR_GENERIC
//   ddraw.QueryInterface                               E_NOINTERFACE
//   ddraw.GetCaps (every driver's object; use skip to pick one)  DDERR_GENERIC
//   ddraw.SetCooperativeLevel, ddraw.SetDisplayMode    DDERR_GENERIC
//   ddraw.CreateSurface.chainVideo / .video            DDERR_OUTOFVIDEOMEMORY (for the driver's
//                                                      choice: falls back to system memory)
//   ddraw.CreateSurface.chainSystem / .system          DDERR_OUTOFMEMORY
//   ddraw.CreateSurface.primary                        DDERR_OUTOFVIDEOMEMORY
//   ddraw.GetAttachedSurface                           DDERR_NOTFOUND
//   ddraw.CreateClipper, ddraw.CreatePalette           DDERR_OUTOFMEMORY
//   ddraw.SetHWnd, ddraw.SetClipper, ddraw.SetPalette  DDERR_GENERIC
//   ddraw.SetColorKey, ddraw.Restore, ddraw.Flip       DDERR_GENERIC
//   ddraw.Lock                                         DDERR_GENERIC
//   ddraw.Lock.busy (only a Lock without DDLOCK_WAIT)  DDERR_WASSTILLDRAWING
//   ddraw.GetDC                                        DDERR_CANTCREATEDC
//   ddraw.GetEntries, ddraw.SetEntries                 DDERR_GENERIC
//   ddraw.Blt, ddraw.BltFast                           DDERR_GENERIC

namespace zarn::testing {

// The display modes EnumDisplayModes lists and SetDisplayMode accepts. The default list holds
// 640x480, 800x600 and 1024x768 at 8, 16 and 32 bits.
struct DisplayMode {
  int width;
  int height;
  int bitsPerPixel;
};
void SetDisplayModes(const DisplayMode* modes, int count);
// A second driver, besides the primary display driver, for the driver enumeration (listed
// with DDENUM_ATTACHEDSECONDARYDEVICES) and DirectDrawCreate.
void SetSecondDriver(bool present);
GUID SecondDriverGuid();
// Bytes of video memory that surfaces may take; video-memory surfaces beyond it fail with
// DDERR_OUTOFVIDEOMEMORY. Default: 16 MiB.
void SetVideoMemoryBudget(long bytes);
long VideoMemoryInUse();
// Makes the flip chain and every video-memory surface lost, as a lost display would.
void LoseVideoSurfaces();
// Makes one surface lost (with its chain partner), whatever its memory.
void LoseSurface(IDirectDrawSurface7* surface);
// Refuses mirrored blits (DDERR_NOMIRRORHW), so software fall-backs can be tested.
void RefuseMirrorBlits(bool refuse);
// New and restored surfaces hold black, as a player expects of a restored display. With
// poison on (until the next UseHeadless) they hold PoisonPixel instead and their row padding
// bytes 0xCD, so a test sees memory nothing drew.
void PoisonSurfaces(bool on);
// Keyed copies that move at least this many bytes go by the source picture's runs of kept
// pixels once it has been drawn keyed twice since it last changed (default 1 MiB, where the
// picture no longer fits the caches); tests lower it to reach that path with small pictures.
// Back to the default at the next UseHeadless.
void KeyedCopiesByRunsFrom(long bytes);
// The value every pixel of a new or restored surface of this format holds under poison.
uint32_t PoisonPixel(const DDPIXELFORMAT& format);

}  // namespace zarn::testing
