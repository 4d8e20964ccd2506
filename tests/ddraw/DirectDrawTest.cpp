// The DirectDraw object: creation, interfaces and references, drivers, capabilities,
// cooperative levels and display modes.
#include <string>
#include <vector>

#include "DdrawSupport.h"

namespace ddtest {
namespace {

using zarn::testing::DisplayMode;

// Adds nothing to DdrawTest, so each test here starts on the fresh poisoned headless machine that
// SetUp builds; a second driver, mode list or budget that one test sets is gone for the next.
class DirectDrawTest : public DdrawTest {};

// QueryInterface for IDirectDraw7 adds a reference to the same object, so releasing the first
// interface leaves a count of 1 and dd still answers; the width of 1024 is the headless desktop's,
// since no mode was set.
TEST_F(DirectDrawTest, FirstInterfaceReleasedObjectLivesOn) {
  IDirectDraw* first = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd)), S_OK);
  EXPECT_EQ(first->Release(), 1u);
  DDSURFACEDESC2 mode{};
  EXPECT_EQ(dd->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 1024u);

  // other starts non-null so the check below shows that a refused QueryInterface writes null into
  // its out pointer instead of leaving the old value.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawSurface7, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(dd->AddRef(), 2u);
  EXPECT_EQ(dd->Release(), 1u);
  EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DirectDrawTest, CreationChecksItsArguments) {
  // unknown matches no driver, and the second driver's GUID is refused as well until
  // SetSecondDriver(true) turns that driver on further down; dd starts at the non-null value 1 so
  // a refusal is seen to null it.
  GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  GUID second = zarn::testing::SecondDriverGuid();
  IDirectDraw* dd = reinterpret_cast<IDirectDraw*>(1);
  EXPECT_EQ(DirectDrawCreate(&unknown, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(dd, nullptr);
  EXPECT_EQ(DirectDrawCreate(&second, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(DirectDrawCreate(nullptr, &dd, reinterpret_cast<IUnknown*>(uintptr_t{16})),
            DDERR_INVALIDPARAMS);

  zarn::testing::SetSecondDriver(true);
  ASSERT_EQ(DirectDrawCreate(&second, &dd, nullptr), DD_OK);
  dd->Release();

  void* out = nullptr;
  // DirectDrawCreateEx takes IID_IDirectDraw7 but refuses the older IID_IDirectDraw and leaves out
  // null; with the second driver on, its GUID works here too.
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(DirectDrawCreateEx(&second, &out, IID_IDirectDraw7, nullptr), DD_OK);
  EXPECT_EQ(static_cast<IDirectDraw7*>(out)->Release(), 0u);
}

// One Seen per enumeration: per driver the callback appends whether its GUID pointer was null (the
// primary driver), a copy of the GUID (zeroed when null) and "name/description"; stopAfter caps
// how many calls return DDENUMRET_OK.
struct Seen {
  std::vector<bool> nullGuid;
  std::vector<GUID> guids;
  std::vector<std::string> names;
  int stopAfter = 100;
};

BOOL Collect(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR) {
  auto* seen = static_cast<Seen*>(context);
  seen->nullGuid.push_back(guid == nullptr);
  seen->guids.push_back(guid ? *guid : GUID{});
  seen->names.push_back(std::string(name) + "/" + description);
  // With stopAfter 1 the first call pushes, finds 1 < 1 false and returns DDENUMRET_CANCEL, so
  // only one driver is reported; with the default 100 both drivers here are.
  return static_cast<int>(seen->names.size()) < seen->stopAfter ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

TEST_F(DirectDrawTest, EnumeratesThePrimaryAndTheSecondDriver) {
  Seen one;
  ASSERT_EQ(DirectDrawEnumerateExA(Collect, &one, 5), DD_OK);
  ASSERT_EQ(one.names.size(), 1u);
  EXPECT_TRUE(one.nullGuid[0]);

  zarn::testing::SetSecondDriver(true);
  Seen two;
  ASSERT_EQ(DirectDrawEnumerateExA(Collect, &two, 5), DD_OK);
  ASSERT_EQ(two.names.size(), 2u);
  EXPECT_FALSE(two.nullGuid[1]);
  EXPECT_EQ(two.guids[1], zarn::testing::SecondDriverGuid());
  EXPECT_NE(two.names[0], two.names[1]);

  Seen stopped;
  stopped.stopAfter = 1;
  // A cancel from the callback still ends the enumeration with DD_OK; only a null callback makes
  // the call fail.
  ASSERT_EQ(DirectDrawEnumerateExA(Collect, &stopped, 5), DD_OK);
  EXPECT_EQ(stopped.names.size(), 1u);
  EXPECT_EQ(DirectDrawEnumerateExA(nullptr, &stopped, 5), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, CapsNeedTheirSize) {
  IDirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  DDCAPS hal{}, hel{};
  // Both structures carry 380, an accepted size; shrinking either to 100 fails the whole call, as
  // do two null pointers. dwVidMemTotal reports the budget set just before, 1000 bytes.
  hal.dwSize = hel.dwSize = 380;
  zarn::testing::SetVideoMemoryBudget(1000);
  ASSERT_EQ(dd->GetCaps(&hal, &hel), DD_OK);
  EXPECT_EQ(hal.dwSize, 380u);
  EXPECT_EQ(hal.dwVidMemTotal, 1000u);
  EXPECT_TRUE(hal.dwCaps & DDCAPS_BLTSTRETCH);
  hel.dwSize = 100;
  EXPECT_EQ(dd->GetCaps(&hal, &hel), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
  dd->Release();
}

TEST_F(DirectDrawTest, CooperativeLevels) {
  // w is a shown, active window; gone is the handle value 0x7777, no window the test made, so both
  // the exclusive and the normal level must reject it.
  HWND w = MakeActiveWindow();
  HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
  struct Case {
    DWORD flags;
    HWND window;
    HRESULT expected;
  } cases[] = {
      {0x53, w, DD_OK},
      {DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, w, DD_OK},
      {DDSCL_NORMAL, nullptr, DD_OK},
      {DDSCL_NORMAL, w, DD_OK},
      {0x53, nullptr, DDERR_INVALIDPARAMS},
      {0x53, gone, DDERR_INVALIDPARAMS},
      {DDSCL_NORMAL, gone, DDERR_INVALIDPARAMS},
      {DDSCL_FULLSCREEN, w, DDERR_INVALIDPARAMS},
      {DDSCL_EXCLUSIVE, w, DDERR_INVALIDPARAMS},
      {DDSCL_NORMAL | DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, w, DDERR_INVALIDPARAMS},
      {0, w, DDERR_INVALIDPARAMS},
      {0x53 | 0x100000, w, DDERR_INVALIDPARAMS},
  };
  // Every row gets a new object, released at the end of its iteration, so an exclusive hold taken
  // by a passing row cannot turn a later row into DDERR_EXCLUSIVEMODEALREADYSET. The rows show
  // that 0x53 and FULLSCREEN | EXCLUSIVE need a real window, NORMAL may have none, and FULLSCREEN
  // or EXCLUSIVE alone, NORMAL with both, zero, and 0x53 with an extra bit are refused.
  for (const Case& c : cases) {
    auto dd = MakeDirectDraw();
    EXPECT_EQ(dd->SetCooperativeLevel(c.window, c.flags), c.expected) << std::hex << c.flags;
  }

  // One program at a time holds the display; releasing the holder frees it.
  auto first = MakeDirectDraw();
  // second is refused the display while first holds it, can still take the normal level, and gets
  // the display once first.reset() drops the holder's last reference.
  auto second = MakeDirectDraw();
  ASSERT_EQ(first->SetCooperativeLevel(w, 0x53), DD_OK);
  EXPECT_EQ(second->SetCooperativeLevel(w, 0x53), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(second->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  first.reset();
  EXPECT_EQ(second->SetCooperativeLevel(w, 0x53), DD_OK);
}

TEST_F(DirectDrawTest, ListedModesOnlyAndTheScreenSizeFollows) {
  auto dd = MakeDirectDraw();
  HWND w = MakeActiveWindow();
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(w, 0x53), DD_OK);

  struct Case {
    DWORD w, h, bpp, refresh, flags;
    HRESULT expected;
  } cases[] = {
      {640, 480, 16, 0, 0, DD_OK},
      {800, 600, 16, 0, DDSDM_STANDARDVGAMODE, DD_OK},
      {1024, 768, 32, 60, 0, DD_OK},
      {640, 480, 24, 0, 0, DDERR_UNSUPPORTEDMODE},  // not listed by default
      {640, 400, 16, 0, 0, DDERR_UNSUPPORTEDMODE},
      {640, 480, 15, 0, 0, DDERR_UNSUPPORTEDMODE},
      {0xFFFFFFFF, 480, 16, 0, 0, DDERR_UNSUPPORTEDMODE},
      {640, 480, 16, 75, 0, DDERR_UNSUPPORTEDMODE},
      {640, 480, 16, 0, 0x80, DDERR_INVALIDPARAMS},
  };
  for (const Case& c : cases) {
    // Each row starts from 800x600 at 8 bits, so a refused row can be checked to leave that mode:
    // w and h are the row's size on DD_OK and 800 by 600 otherwise. The refused 24-bit row must
    // leave the screen metrics and GetDisplayMode's width at 800.
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 8, 0, 0), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(c.w, c.h, c.bpp, c.refresh, c.flags), c.expected)
        << c.w << "x" << c.bpp;
    DWORD w = c.expected == DD_OK ? c.w : 800, h = c.expected == DD_OK ? c.h : 600;
    EXPECT_EQ(static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)), w);
    EXPECT_EQ(static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN)), h);
    DDSURFACEDESC2 mode{};
    ASSERT_EQ(dd->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, w);
  }

  ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);

  // Ending the program's hold on the display puts the desktop back too.
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  // Releasing the last reference while 640x480 is set must bring the 1024-wide desktop back
  // without any RestoreDisplayMode call.
  dd.reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

// Config overrides DdrawTest's, so SetUp builds the headless machine with the parameter as its
// host pixel format before the test body runs.
class ModeFormatTest : public DdrawTest, public ::testing::WithParamInterface<int> {
 protected:
  zarn::testing::HeadlessConfig Config() override {
    zarn::testing::HeadlessConfig c;
    c.pixelFormat = GetParam();
    return c;
  }
};

TEST_P(ModeFormatTest, ModesAndDesktopUseTheHostLayout) {
  const int setting = GetParam();
  auto dd = MakeDirectDraw();
  DDSURFACEDESC2 desktop{};
  ASSERT_EQ(dd->GetDisplayMode(&desktop), DD_OK);
  const int desktopKind = setting == 32 ? 32 : setting;
  EXPECT_EQ(desktop.ddpfPixelFormat.dwRGBBitCount, setting == 32 ? 32u : 16u);
  EXPECT_EQ(desktop.ddpfPixelFormat.dwGBitMask, Format(desktopKind).dwGBitMask);

  const DisplayMode modes[] = {{640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32}};
  zarn::testing::SetDisplayModes(modes, 4);
  HWND w = MakeActiveWindow();
  ASSERT_EQ(dd->SetCooperativeLevel(w, 0x53), DD_OK);
  // The format each listed mode must report: the 16-bit mode follows the host, 555 only when the
  // setting is 555 and 565 otherwise, including under the 32-bit setting.
  const int kinds[] = {8, setting == 555 ? 555 : 565, 24, 32};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dd->SetDisplayMode(640, 480, modes[i].bitsPerPixel, 0, 0), DD_OK);
    DDSURFACEDESC2 mode{};
    ASSERT_EQ(dd->GetDisplayMode(&mode), DD_OK);
    DDPIXELFORMAT want = Format(kinds[i]);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, want.dwRGBBitCount);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, want.dwRBitMask);
    EXPECT_EQ(mode.ddpfPixelFormat.dwGBitMask, want.dwGBitMask);
    EXPECT_EQ(mode.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8,
              want.dwFlags & DDPF_PALETTEINDEXED8);
    // Off-screen surfaces take the display's format.
    auto s = MakeSurface(dd.get(), 3, 3);
    DDPIXELFORMAT got{};
    got.dwSize = sizeof got;
    ASSERT_EQ(s->GetPixelFormat(&got), DD_OK);
    EXPECT_EQ(got.dwGBitMask, want.dwGBitMask);
    EXPECT_EQ(got.dwRGBBitCount, want.dwRGBBitCount);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, ModeFormatTest, ::testing::Values(565, 555, 32));

struct ModeList {
  std::vector<DisplayMode> modes;
  size_t stopAfter = 1000;
};

HRESULT CollectMode(DDSURFACEDESC2* d, LPVOID context) {
  auto* list = static_cast<ModeList*>(context);
  list->modes.push_back({static_cast<int>(d->dwWidth), static_cast<int>(d->dwHeight),
                         static_cast<int>(d->ddpfPixelFormat.dwRGBBitCount)});
  return list->modes.size() < list->stopAfter ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

// The default list holds 9 modes, the second 640 wide at 16 bits. A filter naming only width 800
// passes the 3 modes of that width; an emptied list gives no callback yet DD_OK, and a null
// callback is refused.
TEST_F(DirectDrawTest, EnumeratesTheListedModes) {
  auto dd = MakeDirectDraw();
  ModeList all;
  ASSERT_EQ(dd->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &all, CollectMode), DD_OK);
  ASSERT_EQ(all.modes.size(), 9u);
  EXPECT_EQ(all.modes[1].width, 640);
  EXPECT_EQ(all.modes[1].bitsPerPixel, 16);

  DDSURFACEDESC2 filter{};
  filter.dwFlags = DDSD_WIDTH;
  filter.dwWidth = 800;
  ModeList wide;
  ASSERT_EQ(dd->EnumDisplayModes(0, &filter, &wide, CollectMode), DD_OK);
  EXPECT_EQ(wide.modes.size(), 3u);

  ModeList first;
  first.stopAfter = 1;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &first, CollectMode), DD_OK);
  EXPECT_EQ(first.modes.size(), 1u);

  zarn::testing::SetDisplayModes(nullptr, 0);
  ModeList none;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &none, CollectMode), DD_OK);
  EXPECT_TRUE(none.modes.empty());
  EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, &none, nullptr), DDERR_INVALIDPARAMS);
}

// period is 1000000 / 60 = 16666 microseconds after integer division. From 1000 ms, 1,000,000 us,
// the wait must reach the next multiple, 61 * 16666 = 1,016,626: a step of 16,626 that is above 0,
// within one period, and leaves the clock divisible by it.
TEST_F(DirectDrawTest, VerticalBlankWaitsForTheNextRefresh) {
  auto dd = MakeDirectDraw();
  const uint64_t period = 1000000 / 60;
  zarn::testing::SetClockMilliseconds(1000);
  const uint64_t before = zarn::testing::NowMicroseconds();
  ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
  const uint64_t after = zarn::testing::NowMicroseconds();
  EXPECT_GT(after, before);
  EXPECT_LE(after - before, period);
  EXPECT_EQ(after % period, 0u);
  EXPECT_EQ(dd->WaitForVerticalBlank(0x40, nullptr), DDERR_INVALIDPARAMS);
}

}  // namespace
}  // namespace ddtest
