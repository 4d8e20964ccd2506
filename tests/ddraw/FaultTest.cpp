// Every injectable failure: the armed call fails with its documented result and changes
// nothing, and the same call succeeds once the fault is used up.
#include <functional>
#include <string>

#include "DdrawSupport.h"

namespace ddtest {
namespace {

// A program holding the display full screen, with a few things to act on.
struct Scene {
  // dd holds the display through OpenFullScreen's defaults, 640x480 at 16 bits; plain, video and
  // indexed are 8x8, and every Ref member is released when the Scene goes.
  Ref<IDirectDraw7> dd;
  HWND window = nullptr;
  Ref<IDirectDrawSurface7> plain;  // 16-bit, system memory
  Ref<IDirectDrawSurface7> video;  // 16-bit, video memory
  Ref<IDirectDrawSurface7> indexed;
  Ref<IDirectDrawPalette> palette;
  Ref<IDirectDrawClipper> clipper;
  // front is a borrowed copy of the pointer frontRef owns; it stays null until Front() first runs,
  // which is how Front knows whether the chain exists.
  IDirectDrawSurface7* front = nullptr;  // made on demand
  Ref<IDirectDrawSurface7> frontRef;

  // Makes the chain on the first call only and returns the same front afterwards, so both runs of
  // the GetAttachedSurface or Flip case act on one chain; it is made inside the case's run, after
  // that case's fault is armed.
  IDirectDrawSurface7* Front() {
    if (!front) {
      DDSURFACEDESC2 d{};
      d.dwSize = sizeof d;
      d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
      d.dwBackBufferCount = 1;
      d.ddsCaps.dwCaps = 0x6218;
      EXPECT_EQ(dd->CreateSurface(&d, &front, nullptr), DD_OK);
      frontRef.reset(front);
    }
    return front;
  }
};

// Releases what a creation made; the result is the creation's. The object is taken by
// reference, so it is read after the creation has filled it.
template <class T>
HRESULT Made(HRESULT hr, T*& object) {
  if (object) object->Release();
  return hr;
}

// Builds a one-back-buffer chain and releases it at once, returning only the result; a second
// primary chain is refused with DDERR_PRIMARYSURFACEALREADYEXISTS while one lives, so keeping it
// would fail the unarmed rerun.
HRESULT Chain(Scene& s, DWORD caps) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  d.ddsCaps.dwCaps = caps;
  IDirectDrawSurface7* f = nullptr;
  return Made(s.dd->CreateSurface(&d, &f, nullptr), f);
}

// hr receives the result instead of an EXPECT inside MakeSurface, so the armed failure is not
// itself reported; made is released on return.
HRESULT Plain(Scene& s, DWORD caps) {
  HRESULT hr;
  auto made = MakeSurface(s.dd.get(), 8, 8, 0, caps, &hr);
  return hr;
}

// site is the name passed to ArmFault, expected the result while that fault is armed, and run
// makes the call once against a Scene.
struct Case {
  const char* site;
  HRESULT expected;
  std::function<HRESULT(Scene&)> run;
};

// Each run must be repeatable on the same Scene, so it releases what it creates, unlocks what it
// locks and gives back device contexts; anything left held would make the second, unarmed run
// fail.
const Case kCases[] = {
    {"ddraw.DirectDrawCreate", DDERR_GENERIC,
     [](Scene&) {
       IDirectDraw* d = nullptr;
       return Made(DirectDrawCreate(nullptr, &d, nullptr), d);
     }},
    {"ddraw.DirectDrawCreateEx", DDERR_GENERIC,
     [](Scene&) {
       IDirectDraw7* d = nullptr;
       return Made(
           DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&d), IID_IDirectDraw7, nullptr), d);
     }},
    {"ddraw.DirectDrawEnumerateExA", DDERR_GENERIC,
     [](Scene&) {
       return DirectDrawEnumerateExA([](GUID*, LPSTR, LPSTR, LPVOID, HMONITOR) { return TRUE; },
                                     nullptr, 5);
     }},
    {"ddraw.EnumDisplayModes", DDERR_GENERIC,
     [](Scene& s) {
       return s.dd->EnumDisplayModes(
           0, nullptr, nullptr, [](DDSURFACEDESC2*, LPVOID) -> HRESULT { return DDENUMRET_OK; });
     }},
    {"ddraw.QueryInterface", E_NOINTERFACE,
     [](Scene& s) {
       // This site fails with E_NOINTERFACE, where every other site here gives a DDERR_ result.
       IDirectDraw7* d = nullptr;
       return Made(s.dd->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&d)), d);
     }},
    {"ddraw.GetCaps", DDERR_GENERIC,
     [](Scene& s) {
       DDCAPS caps{};
       caps.dwSize = sizeof caps;
       return s.dd->GetCaps(&caps, nullptr);
     }},
    {"ddraw.SetCooperativeLevel", DDERR_GENERIC,
     [](Scene& s) { return s.dd->SetCooperativeLevel(s.window, 0x53); }},
    {"ddraw.SetDisplayMode", DDERR_GENERIC,
     [](Scene& s) { return s.dd->SetDisplayMode(800, 600, 16, 0, 0); }},
    {"ddraw.CreateSurface.chainVideo", DDERR_OUTOFVIDEOMEMORY,
     [](Scene& s) { return Chain(s, 0x6218); }},
    {"ddraw.CreateSurface.chainSystem", DDERR_OUTOFMEMORY,
     [](Scene& s) { return Chain(s, 0x2A18); }},
    {"ddraw.CreateSurface.video", DDERR_OUTOFVIDEOMEMORY,
     [](Scene& s) { return Plain(s, DDSCAPS_VIDEOMEMORY); }},
    {"ddraw.CreateSurface.system", DDERR_OUTOFMEMORY,
     [](Scene& s) { return Plain(s, DDSCAPS_SYSTEMMEMORY); }},
    {"ddraw.CreateSurface.primary", DDERR_OUTOFVIDEOMEMORY,
     [](Scene& s) {
       DDSURFACEDESC2 d{};
       d.dwSize = sizeof d;
       d.dwFlags = DDSD_CAPS;
       d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
       IDirectDrawSurface7* p = nullptr;
       return Made(s.dd->CreateSurface(&d, &p, nullptr), p);
     }},
    {"ddraw.GetAttachedSurface", DDERR_NOTFOUND,
     [](Scene& s) {
       DDSCAPS2 caps{};
       caps.dwCaps = DDSCAPS_BACKBUFFER;
       IDirectDrawSurface7* b = nullptr;
       return Made(s.Front()->GetAttachedSurface(&caps, &b), b);
     }},
    {"ddraw.CreateClipper", DDERR_OUTOFMEMORY,
     [](Scene& s) {
       IDirectDrawClipper* c = nullptr;
       return Made(s.dd->CreateClipper(0, &c, nullptr), c);
     }},
    {"ddraw.SetHWnd", DDERR_GENERIC, [](Scene& s) { return s.clipper->SetHWnd(0, s.window); }},
    {"ddraw.SetClipper", DDERR_GENERIC,
     [](Scene& s) { return s.plain->SetClipper(s.clipper.get()); }},
    {"ddraw.CreatePalette", DDERR_OUTOFMEMORY,
     [](Scene& s) {
       PALETTEENTRY table[256] = {};
       IDirectDrawPalette* p = nullptr;
       return Made(s.dd->CreatePalette(DDPCAPS_8BIT, table, &p, nullptr), p);
     }},
    {"ddraw.SetPalette", DDERR_GENERIC,
     [](Scene& s) { return s.indexed->SetPalette(s.palette.get()); }},
    {"ddraw.SetColorKey", DDERR_GENERIC,
     [](Scene& s) {
       DDCOLORKEY k{1, 1};
       return s.plain->SetColorKey(DDCKEY_SRCBLT, &k);
     }},
    {"ddraw.Lock", DDERR_GENERIC,
     [](Scene& s) {
       DDSURFACEDESC2 d{};
       d.dwSize = sizeof d;
       HRESULT hr = s.plain->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
       // Unlocking only after a success keeps the second run able to lock; a lock left held would
       // be refused with DDERR_SURFACEBUSY.
       if (hr == DD_OK) s.plain->Unlock(nullptr);
       return hr;
     }},
    {"ddraw.Lock.busy", DDERR_WASSTILLDRAWING,
     [](Scene& s) {
       DDSURFACEDESC2 d{};
       d.dwSize = sizeof d;
       // A lock that waits never sees the busy blitter.
       EXPECT_EQ(s.plain->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
       s.plain->Unlock(nullptr);
       // Flags 0 does not wait, so only this lock can report the armed DDERR_WASSTILLDRAWING; the
       // waiting lock above passes even while the fault is armed.
       HRESULT hr = s.plain->Lock(nullptr, &d, 0, nullptr);
       if (hr == DD_OK) s.plain->Unlock(nullptr);
       return hr;
     }},
    {"ddraw.GetDC", DDERR_CANTCREATEDC,
     [](Scene& s) {
       HDC dc = nullptr;
       HRESULT hr = s.plain->GetDC(&dc);
       if (hr == DD_OK) s.plain->ReleaseDC(dc);
       return hr;
     }},
    {"ddraw.Restore", DDERR_GENERIC,
     [](Scene& s) {
       // The video surface is lost before every Restore so both runs have something to restore:
       // the armed one fails and the next returns DD_OK.
       zarn::testing::LoseSurface(s.video.get());
       return s.video->Restore();
     }},
    {"ddraw.Flip", DDERR_GENERIC, [](Scene& s) { return s.Front()->Flip(nullptr, DDFLIP_WAIT); }},
    {"ddraw.GetEntries", DDERR_GENERIC,
     [](Scene& s) {
       PALETTEENTRY e[4];
       return s.palette->GetEntries(0, 0, 4, e);
     }},
    {"ddraw.SetEntries", DDERR_GENERIC,
     [](Scene& s) {
       PALETTEENTRY e[4] = {};
       return s.palette->SetEntries(0, 0, 4, e);
     }},
    {"ddraw.Blt", DDERR_GENERIC,
     [](Scene& s) { return s.video->Blt(nullptr, s.plain.get(), nullptr, DDBLT_WAIT, nullptr); }},
    {"ddraw.BltFast", DDERR_GENERIC,
     [](Scene& s) { return s.video->BltFast(0, 0, s.plain.get(), nullptr, DDBLTFAST_WAIT); }},
};

class FaultTest : public DdrawTest {
 protected:
  Scene MakeScene() {
    Scene s;
    s.dd = OpenFullScreen();
    s.window = window;
    s.plain = MakeSurface(s.dd.get(), 8, 8, 0, DDSCAPS_SYSTEMMEMORY);
    s.video = MakeSurface(s.dd.get(), 8, 8, 0, DDSCAPS_VIDEOMEMORY);
    s.indexed = MakeSurface(s.dd.get(), 8, 8, 8);
    PALETTEENTRY table[256] = {};
    IDirectDrawPalette* p = nullptr;
    EXPECT_EQ(s.dd->CreatePalette(DDPCAPS_8BIT, table, &p, nullptr), DD_OK);
    s.palette.reset(p);
    IDirectDrawClipper* c = nullptr;
    EXPECT_EQ(s.dd->CreateClipper(0, &c, nullptr), DD_OK);
    s.clipper.reset(c);
    return s;
  }
};

// For each site: a fresh poisoned machine, so holds and surfaces of the last case are gone; the
// Scene built before ArmFault, so its own set-up calls do not use up the fault; then the same run
// twice, armed and unarmed.
TEST_F(FaultTest, EverySiteFailsOnceThenWorks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.site);
    PoisonedMachine();
    Scene s = MakeScene();
    // Blits draw something visible, so a failed one shows.
    Pixels(s.plain.get()).paint([](int, int) { return 0x1234u; });
    // Only the ddraw.Blt and ddraw.BltFast sites contain "Blt"; for them the video surface must
    // keep the 565 poison after the failed copy and show plain's 0x1234 after the successful one.
    const bool blit = std::string(c.site).find("Blt") != std::string::npos;
    zarn::testing::ArmFault(c.site);
    EXPECT_EQ(c.run(s), c.expected);
    if (blit) {
      EXPECT_EQ(Pixels(s.video.get()).get(0, 0), Poison(565));
    }
    EXPECT_EQ(c.run(s), DD_OK);
    if (blit) {
      EXPECT_EQ(Pixels(s.video.get()).get(0, 0), 0x1234u);
    }
  }
}

// A refused exclusive level must not keep the display, so a second object takes it at once; a
// refused mode change must leave the desktop 1024 wide.
TEST_F(FaultTest, FailedExclusiveModeLeavesTheDisplayFree) {
  HWND w = MakeActiveWindow();
  auto first = MakeDirectDraw();
  zarn::testing::ArmFault("ddraw.SetCooperativeLevel");
  EXPECT_EQ(first->SetCooperativeLevel(w, 0x53), DDERR_GENERIC);
  auto second = MakeDirectDraw();
  EXPECT_EQ(second->SetCooperativeLevel(w, 0x53), DD_OK);
  zarn::testing::ArmFault("ddraw.SetDisplayMode");
  EXPECT_EQ(second->SetDisplayMode(640, 480, 16, 0, 0), DDERR_GENERIC);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

// Caps 0 leaves the memory to the driver; with video creation armed the surface lands in system
// memory and no video memory stays counted as in use.
TEST_F(FaultTest, TheDriversChoiceFallsBackToSystemMemory) {
  auto dd = MakeDirectDraw();
  zarn::testing::ArmFault("ddraw.CreateSurface.video");
  auto s = MakeSurface(dd.get(), 8, 8, 0, 0);
  DDSCAPS2 caps{};
  ASSERT_EQ(s->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(zarn::testing::VideoMemoryInUse(), 0);
}

// Every setting changed below, and the exclusive hold at 320x240x8, must be undone by UseHeadless:
// desktop 1024 wide, no holder, the default modes (640x480x16 but not 320x240x8), a 16 MiB budget,
// mirror blits allowed, no second driver and no poison.
TEST_F(FaultTest, ResetStartsTheDisplayFromNothing) {
  const zarn::testing::DisplayMode one{320, 240, 8};
  zarn::testing::SetDisplayModes(&one, 1);
  zarn::testing::SetVideoMemoryBudget(0);
  zarn::testing::RefuseMirrorBlits(true);
  zarn::testing::SetSecondDriver(true);
  auto dd = OpenFullScreen(320, 240, 8);
  zarn::testing::UseHeadless();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  auto fresh = MakeDirectDraw();
  HWND w = MakeActiveWindow();
  EXPECT_EQ(fresh->SetCooperativeLevel(w, 0x53), DD_OK);  // the old holder no longer counts
  EXPECT_EQ(fresh->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_EQ(fresh->SetDisplayMode(320, 240, 8, 0, 0), DDERR_UNSUPPORTEDMODE);
  DWORD total = 0;
  fresh->GetAvailableVidMem(nullptr, &total, nullptr);
  // 16u << 20 is 16,777,216 bytes; total starts at 0 so a call that writes nothing fails this
  // check.
  EXPECT_EQ(total, 16u << 20);
  auto src = MakeSurface(fresh.get(), 2, 2);
  auto dst = MakeSurface(fresh.get(), 2, 2);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwDDFX = DDBLTFX_MIRRORUPDOWN;
  EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, &fx), DD_OK);
  GUID second = zarn::testing::SecondDriverGuid();
  IDirectDraw* none = nullptr;
  EXPECT_EQ(DirectDrawCreate(&second, &none, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(Pixels(src.get()).get(1, 1), 0u);  // the poison of the earlier machine is off
}

}  // namespace
}  // namespace ddtest
