/*
 * Carries out the DirectDraw object and the module's create and enumerate functions over the one
 * process-wide Display, which holds the mode list, the current mode, the video memory budget and
 * the exclusive owner. Most calls check their arguments first, then ask FaultHit about a named
 * point and fail with a set error when it is hit, and only then act, so bad arguments keep their
 * own error even when that point is hit. Exclusive mode is a single owner pointer on Display:
 * SetCooperativeLevel takes or drops it, SetDisplayMode and RestoreDisplayMode check it, and the
 * destructor drops it. Creation calls null the out pointer before any check, so a failure leaves
 * the caller with null.
 */
#include "ddraw/DirectDraw.h"

#include <cstring>

#include "ddraw/Clipper.h"
#include "ddraw/Display.h"
#include "ddraw/Palette.h"
#include "ddraw/Surface.h"
#include "host/host.h"
#include "platform/testing.h"

// Our own identifiers; nothing outside the stand-in relies on their values.
const IID IID_IDirectDraw = {0x5A524E01, 0x0001, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x44, 0x01}};
const IID IID_IDirectDraw7 = {0x5A524E01, 0x0007, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x44, 0x07}};
const IID IID_IDirectDrawSurface7 = {
    0x5A524E02, 0x0007, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x53, 0x07}};
const IID IID_IDirectDrawClipper = {
    0x5A524E03, 0x0001, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x43, 0x01}};
const IID IID_IDirectDrawPalette = {
    0x5A524E04, 0x0001, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x50, 0x01}};

namespace zarn::ddraw {
namespace {

// The GUID accepted for the second driver; SecondDriverGuid hands the same value to the
// enumeration callback.
const GUID kSecondDriver = {0x5A524E44, 0x0002, 0x4444, {0x80, 0, 0, 0, 0x5A, 0x44, 0x32, 0x02}};

// A null GUID means the primary driver; the second driver's GUID counts only while Display enables
// a second driver, and anything else is refused.
bool DriverOf(const GUID* guid, DirectDraw::Driver* out) {
  if (!guid) {
    *out = DirectDraw::Driver::Primary;
    return true;
  }
  if (*guid == kSecondDriver && Display::Get().secondDriver) {
    *out = DirectDraw::Driver::Second;
    return true;
  }
  return false;
}

// Mirroring caps are left out when Display refuses mirroring, and memory sizes are filled only for
// the hardware caps. Free memory is clamped at zero, so a budget of 8 MB with 9 MB used reports 0
// rather than wrapping.
void FillCaps(DDCAPS* caps, bool hardware) {
  const Display& d = Display::Get();
  std::memset(caps, 0, sizeof *caps);
  caps->dwSize = sizeof *caps;
  caps->dwCaps =
      DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY | DDCAPS_PALETTE;
  caps->dwCKeyCaps = DDCKEYCAPS_SRCBLT;
  caps->dwFXCaps = d.refuseMirror ? 0 : DDFXCAPS_BLTMIRRORLEFTRIGHT | DDFXCAPS_BLTMIRRORUPDOWN;
  caps->dwPalCaps = DDPCAPS_8BIT;
  if (hardware) {
    caps->dwVidMemTotal = static_cast<DWORD>(d.Budget());
    caps->dwVidMemFree = static_cast<DWORD>(d.Budget() > d.Used() ? d.Budget() - d.Used() : 0);
  }
}

// The whole description is zeroed first, so only the fields named in dwFlags carry values; the
// pitch comes from the layout and width, and the refresh rate from the host.
void DescribeMode(const DisplayConfig& c, DDSURFACEDESC2* desc) {
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof *desc;
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = static_cast<DWORD>(c.width);
  desc->dwHeight = static_cast<DWORD>(c.height);
  desc->lPitch = PitchOf(c.layout, c.width);
  desc->dwRefreshRate = static_cast<DWORD>(host::Get().RefreshRate());
  Describe(c.layout, &desc->ddpfPixelFormat);
}

}  // namespace

const GUID& SecondDriverGuid() { return kSecondDriver; }

DirectDraw::~DirectDraw() { Display::Get().DropExclusive(this); }

// Only one object at a time can be the Display's owner.
bool DirectDraw::Exclusive() const { return Display::Get().Owner() == this; }

// On a fault or an unknown IID the caller's pointer stays null and no reference is added. Both
// accepted IIDs give the same object, cast to the matching base.
HRESULT DirectDraw::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (FaultHit("ddraw.QueryInterface")) return E_NOINTERFACE;
  if (iid == IID_IDirectDraw) {
    *out = static_cast<IDirectDraw*>(this);
  } else if (iid == IID_IDirectDraw7) {
    *out = static_cast<IDirectDraw7*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Either pointer may be null but not both, and each given one must carry dwSize equal to
// sizeof(DDCAPS).
HRESULT DirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  if (!driverCaps && !emulationCaps) return DDERR_INVALIDPARAMS;
  if ((driverCaps && driverCaps->dwSize != sizeof(DDCAPS)) ||
      (emulationCaps && emulationCaps->dwSize != sizeof(DDCAPS)))
    return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.GetCaps")) return DDERR_GENERIC;
  if (driverCaps) FillCaps(driverCaps, true);
  if (emulationCaps) FillCaps(emulationCaps, false);
  return DD_OK;
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer || flags != 0) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.CreateClipper")) return DDERR_OUTOFMEMORY;
  *clipper = new Clipper();
  return DD_OK;
}

// flags must contain DDPCAPS_8BIT and may add only DDPCAPS_ALLOW256, so 0 or any other bit is
// refused.
HRESULT DirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  IUnknown* outer) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  // Only whole 256-entry palettes exist.
  if (outer || !entries || !(flags & DDPCAPS_8BIT) || (flags & ~(DDPCAPS_8BIT | DDPCAPS_ALLOW256)))
    return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.CreatePalette")) return DDERR_OUTOFMEMORY;
  *palette = new Palette(entries);
  return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                                  IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return DDERR_INVALIDPARAMS;
  // All checks on the description are left to Surface::Create.
  return Surface::Create(*this, desc, surface);
}

HRESULT DirectDraw::EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                                     LPDDENUMMODESCALLBACK2 callback) {
  // DDEDM_REFRESHRATES and DDEDM_STANDARDVGAMODES are accepted but do not change which modes are
  // listed.
  if (!callback || (flags & ~(DDEDM_REFRESHRATES | DDEDM_STANDARDVGAMODES)))
    return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.EnumDisplayModes")) return DDERR_GENERIC;
  // A copy: the callback may call back into the stand-in.
  const std::vector<testing::DisplayMode> modes = Display::Get().Modes();
  for (const auto& m : modes) {
    // The layout is only a starting value; LayoutOfDepth overwrites it, and modes of a depth it
    // does not know are skipped.
    DisplayConfig c{m.width, m.height, Layout::Rgb565};
    if (!LayoutOfDepth(m.bitsPerPixel, &c.layout)) continue;
    // Each filter field is compared only when its flag is set in filter->dwFlags.
    if (filter) {
      if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != static_cast<DWORD>(m.width))
        continue;
      if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != static_cast<DWORD>(m.height))
        continue;
      if ((filter->dwFlags & DDSD_PIXELFORMAT) &&
          filter->ddpfPixelFormat.dwRGBBitCount != static_cast<DWORD>(m.bitsPerPixel))
        continue;
    }
    DDSURFACEDESC2 desc;
    DescribeMode(c, &desc);
    // Any callback return other than DDENUMRET_OK ends the walk, and the call still succeeds.
    if (callback(&desc, context) != DDENUMRET_OK) break;
  }
  return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  // The caller's dwSize is not checked; DescribeMode overwrites the whole description.
  DescribeMode(Display::Get().Current(), desc);
  return DD_OK;
}

// The capabilities argument is ignored; free memory is clamped at zero as in FillCaps.
HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS2*, LPDWORD total, LPDWORD free) {
  if (!total && !free) return DDERR_INVALIDPARAMS;
  const Display& d = Display::Get();
  if (total) *total = static_cast<DWORD>(d.Budget());
  if (free) *free = static_cast<DWORD>(d.Budget() > d.Used() ? d.Budget() - d.Used() : 0);
  return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
  Display& d = Display::Get();
  // Refused only when another object holds exclusive mode; with no owner at all the mode is
  // restored.
  if (d.Owner() && d.Owner() != this) return DDERR_NOEXCLUSIVEMODE;
  d.RestoreMode();
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  const DWORD known = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_NORMAL |
                      DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  // Exactly one of: normal, or full-screen and exclusive together.
  if ((flags & ~known) || exclusive != ((flags & DDSCL_FULLSCREEN) != 0) || normal == exclusive ||
      (normal && (flags & DDSCL_ALLOWMODEX)))
    return DDERR_INVALIDPARAMS;
  // A null window is allowed only for the normal level; a given window must still exist.
  if (window ? !IsWindow(window) : exclusive) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.SetCooperativeLevel")) return DDERR_GENERIC;
  Display& d = Display::Get();
  if (exclusive) {
    if (d.Owner() && d.Owner() != this) return DDERR_EXCLUSIVEMODEALREADYSET;
    // The current owner asking again keeps its hold without taking it a second time.
    if (d.Owner() != this) d.TakeExclusive(this);
  } else {
    d.DropExclusive(this);
  }
  // Level and window are stored only once every check has passed.
  level_ = flags;
  window_ = window;
  return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                   DWORD flags) {
  if (flags & ~DDSDM_STANDARDVGAMODE) return DDERR_INVALIDPARAMS;
  if (!Exclusive()) return DDERR_NOEXCLUSIVEMODE;
  if (FaultHit("ddraw.SetDisplayMode")) return DDERR_GENERIC;
  Display& d = Display::Get();
  DisplayConfig c;
  // Checked before the casts to int; depths above 64 bits are refused as well.
  if (width > 65535 || height > 65535 || bitsPerPixel > 64) return DDERR_UNSUPPORTEDMODE;
  c.width = static_cast<int>(width);
  c.height = static_cast<int>(height);
  const int bits = static_cast<int>(bitsPerPixel);
  // The depth must map to a layout and Display must list that exact width, height and depth.
  if (!LayoutOfDepth(bits, &c.layout) || !d.Lists(c.width, c.height, bits))
    return DDERR_UNSUPPORTEDMODE;
  // A refresh rate of 0 accepts any; otherwise it must equal the host's rate.
  if (refreshRate != 0 && refreshRate != static_cast<DWORD>(host::Get().RefreshRate()))
    return DDERR_UNSUPPORTEDMODE;
  d.SetMode(c);
  return DD_OK;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE) {
  // Only the two blocking flags are accepted, both wait the same way, and the event handle is
  // ignored.
  if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) return DDERR_INVALIDPARAMS;
  Display::Get().WaitVerticalBlank();
  return DD_OK;
}

}  // namespace zarn::ddraw

using zarn::ddraw::DirectDraw;

// Checks run in order: out pointer, aggregation, driver GUID, then the fault point.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer) return DDERR_INVALIDPARAMS;
  DirectDraw::Driver which;
  if (!zarn::ddraw::DriverOf(driver, &which)) return DDERR_INVALIDDIRECTDRAWGUID;
  if (zarn::FaultHit("ddraw.DirectDrawCreate")) return DDERR_GENERIC;
  *out = static_cast<IDirectDraw*>(new DirectDraw(which));
  return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* driver, void** out, REFIID iid, IUnknown* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Only IID_IDirectDraw7 is handed out here.
  if (outer || iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
  DirectDraw::Driver which;
  if (!zarn::ddraw::DriverOf(driver, &which)) return DDERR_INVALIDDIRECTDRAWGUID;
  if (zarn::FaultHit("ddraw.DirectDrawCreateEx")) return DDERR_GENERIC;
  *out = static_cast<IDirectDraw7*>(new DirectDraw(which));
  return DD_OK;
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags) {
  const DWORD known =
      DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES;
  if (!callback || (flags & ~known)) return DDERR_INVALIDPARAMS;
  if (zarn::FaultHit("ddraw.DirectDrawEnumerateExA")) return DDERR_GENERIC;
  // Writable arrays, as the callback takes char pointers.
  char description[] = "Zarn display";
  char name[] = "display";
  // The primary display is reported first, with a null GUID and a null monitor; if the callback
  // stops there, the second display is not offered.
  if (callback(nullptr, description, name, context, nullptr) != DDENUMRET_OK) return DD_OK;
  // The second display is offered only while it is enabled on Display and the caller asked for
  // attached secondary devices; the callback's answer to it is ignored.
  if (zarn::ddraw::Display::Get().secondDriver && (flags & DDENUM_ATTACHEDSECONDARYDEVICES)) {
    GUID guid = zarn::ddraw::SecondDriverGuid();
    char description2[] = "Zarn second display";
    char name2[] = "display2";
    callback(&guid, description2, name2, context, zarn::HandleFrom<HMONITOR>(2));
  }
  return DD_OK;
}
