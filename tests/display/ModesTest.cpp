// Display-mode and driver lists, choosing a driver, switching an open screen between depths
// and into a window with every registered surface made anew, and PackColor.
#include <functional>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

using zarn::testing::DisplayMode;

// Three modes are installed before the screen is built, so the count and each index read back in
// the order they were given.
TEST(DisplayModes, ListAndQueries) {
  FreshMachine();
  const DisplayMode modes[] = {{640, 480, 16}, {800, 600, 16}, {1024, 768, 32}};
  zarn::testing::SetDisplayModes(modes, 3);
  ZarnScreen screen;
  // ASSERT rather than EXPECT, so a wrong count stops the test before the loop reads past the
  // three-entry modes array.
  ASSERT_EQ(screen.CountDisplayModes(), 3);
  for (unsigned i = 0; i < 3; ++i) {
    int w = 0, h = 0, bpp = 0;
    EXPECT_EQ(screen.DisplayModeAt(i, &w, &h, &bpp), 1);
    EXPECT_EQ(w, modes[i].width);
    EXPECT_EQ(h, modes[i].height);
    EXPECT_EQ(bpp, modes[i].bitsPerPixel);
  }
  // The -1 sentinels show that an index past the end returns 0 and writes none of the three
  // outputs.
  int w = -1, h = -1, bpp = -1;
  EXPECT_EQ(screen.DisplayModeAt(3, &w, &h, &bpp), 0);
  // ~0u is the largest unsigned index; it must be refused like 3 and must not wrap round to a
  // valid entry.
  EXPECT_EQ(screen.DisplayModeAt(~0u, &w, &h, &bpp), 0);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(bpp, -1);
  // A match needs width, height and depth together: 800 x 600 is listed only at 16 bits, so 32
  // bits finds nothing.
  EXPECT_EQ(screen.HasDisplayMode(800, 600, 16), 1);
  EXPECT_EQ(screen.HasDisplayMode(800, 600, 32), 0);
  EXPECT_EQ(screen.HasDisplayMode(0, 0, 0), 0);  // the empty end node is no mode
}

TEST(DisplayModes, EmptyOrFailedLists) {
  // An empty list and a failed enumeration must both leave a screen that reports no modes at all.
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "enumeration fails" : "no modes");
    FreshMachine();
    if (fail)
      zarn::testing::ArmFault("ddraw.EnumDisplayModes");
    else
      zarn::testing::SetDisplayModes(nullptr, 0);
    ZarnScreen screen;
    EXPECT_EQ(screen.CountDisplayModes(), 0);
    int w = -1;
    // The same variable takes all three outputs, so a write to any one of them would change it
    // from -1.
    EXPECT_EQ(screen.DisplayModeAt(0, &w, &w, &w), 0);
    EXPECT_EQ(w, -1);
    // HasDisplayMode is checked only for the empty list, where the enumeration itself succeeded.
    if (!fail) {
      EXPECT_EQ(screen.HasDisplayMode(640, 480, 16), 0);
    }
  }
}

// SelectDriver takes 0 to the driver count (the count: the primary driver) and refuses more.
TEST(Drivers, SelectDriverTakesEveryListedDriver) {
  // Each case sets up the machine's drivers and the step that fails; count is the highest index
  // SelectDriver must accept.
  struct Case {
    const char* name;
    bool second;
    int capsFailAt;  // the driver whose capabilities cannot be had, -1 none
    bool enumFails;
    unsigned count;
  } const cases[] = {
      {"primary only", false, -1, false, 1},
      {"two drivers", true, -1, false, 2},
      {"second without capabilities", true, 1, false, 1},
      {"enumeration fails", true, -1, true, 0},
  };
  // A driver whose capabilities cannot be read is left out, so "second without capabilities"
  // counts 1. When enumeration fails the count is 0, yet the loop still expects index 0 to work.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = FreshMachine();
    zarn::testing::SetSecondDriver(c.second);
    // capsFailAt goes in as the third argument and picks which driver's capabilities call fails.
    if (c.capsFailAt >= 0) zarn::testing::ArmFault("ddraw.GetCaps", 1, c.capsFailAt);
    if (c.enumFails) zarn::testing::ArmFault("ddraw.DirectDrawEnumerateExA");
    ScreenPtr screen(new ZarnScreen());
    // Failures are cleared once the screen is built, so they shape only the driver list made while
    // constructing it, not the SelectDriver calls below.
    zarn::testing::ClearFaults();
    for (unsigned n = 0; n <= c.count; ++n) {
      SCOPED_TRACE(n);
      // Every accepted index gives a DirectDraw object and the machine's default list of 8 modes,
      // whichever driver is chosen.
      EXPECT_EQ(screen->SelectDriver(n), 0);
      EXPECT_NE(screen->DirectDrawObject(), nullptr);
      EXPECT_EQ(screen->CountDisplayModes(), 8);
    }
    // One past the count is refused with -1, and the screen must still open at 320 x 240 x 16
    // afterwards.
    EXPECT_EQ(screen->SelectDriver(c.count + 1), -1);
    EXPECT_EQ(screen->OpenFullScreen(window, 320, 240, 16, 0), 0);
  }
}

TEST(Drivers, SelectDriverRebuildsTheModeList) {
  HWND window = FreshMachine();
  zarn::testing::SetSecondDriver(true);
  ScreenPtr screen(new ZarnScreen());
  const DisplayMode only{640, 480, 16};
  // The single mode is installed after the screen exists, so the 8 modes read while constructing
  // it remain until a driver is chosen again.
  zarn::testing::SetDisplayModes(&only, 1);
  EXPECT_EQ(screen->CountDisplayModes(), 8);
  // Choosing driver 1 enumerates again and finds only 640 x 480 x 16, which the screen can then
  // open.
  ASSERT_EQ(screen->SelectDriver(1), 0);
  EXPECT_EQ(screen->CountDisplayModes(), 1);
  EXPECT_EQ(screen->HasDisplayMode(640, 480, 16), 1);
  EXPECT_EQ(screen->OpenFullScreen(window, 640, 480, 16, 0), 0);
}

// Nothing made on the current DirectDraw object may outlive it.
TEST(Drivers, SelectDriverRefusesWhileSurfacesLive) {
  HWND window = FreshMachine();
  ScreenPtr screen(new ZarnScreen());
  IDirectDraw7* object = screen->DirectDrawObject();
  // This surface is made on the current object, so choosing a driver now is refused with -2 and
  // the object pointer stays the same.
  auto surface = MakeSurface(screen.get(), 8, 8);
  ASSERT_TRUE(surface);
  EXPECT_EQ(screen->SelectDriver(0), -2);
  EXPECT_EQ(screen->DirectDrawObject(), object);
  // The surface still draws after the refused call, so nothing it relies on was released.
  EXPECT_EQ(surface->Rect(0, 0, 7, 7, 1), 0);
  // Once the last registered surface is destroyed, the same call succeeds.
  surface.reset();
  EXPECT_EQ(screen->SelectDriver(0), 0);

  // An open screen blocks SelectDriver in the same way, since its buffers were made on the object.
  ASSERT_EQ(screen->OpenFullScreen(window, 320, 240, 16, 0), 0);
  object = screen->DirectDrawObject();
  EXPECT_EQ(screen->SelectDriver(0), -2);
  // With no second driver the valid indices are 0 and 1, so 2 is out of range; getting -1 rather
  // than -2 shows which check runs first.
  EXPECT_EQ(screen->SelectDriver(2), -1);  // the count is checked first
  EXPECT_EQ(screen->DirectDrawObject(), object);
}

TEST(Drivers, AFailedCreationLeavesNoObject) {
  HWND window = FreshMachine();
  ScreenPtr screen(new ZarnScreen());
  // A failed DirectDrawCreateEx still lets SelectDriver return 0. The screen is then left with no
  // object and no modes, and opening, switching and creating surfaces all fail.
  zarn::testing::ArmFault("ddraw.DirectDrawCreateEx");
  EXPECT_EQ(screen->SelectDriver(0), 0);
  EXPECT_EQ(screen->DirectDrawObject(), nullptr);
  EXPECT_EQ(screen->CountDisplayModes(), 0);
  EXPECT_EQ(screen->OpenFullScreen(window, 320, 240, 16, 0), -1);
  EXPECT_EQ(screen->SwitchDisplayMode(320, 240, 16, 0), -1);
  ZarnSurface surface;
  EXPECT_NE(surface.Create(screen.get(), 4, 4, 1), DD_OK);
  // A later choice brings it back.
  EXPECT_EQ(screen->SelectDriver(0), 0);
  // No ClearFaults comes before this call, yet the test expects the second SelectDriver to create
  // an object, so the armed failure affected only the first creation.
  EXPECT_EQ(screen->OpenFullScreen(window, 320, 240, 16, 0), 0);
}

// One expected packing: a COLORREF and the raw pixel value PackColor must return for it in the
// given format.
struct PackCase {
  Format format;
  COLORREF colour;
  DWORD packed;
};

// The rows at index 2 pack 5-6-5. For example, 64>>3 = 8 at bit 11, 128>>2 = 32 at bit 5 and
// 255>>3 = 31 give 0x4000 + 0x400 + 0x1F = 0x441F. The index 1 rows keep one green bit fewer, so
// 16<<5 gives 0x221F. RGB(7,3,7) loses every bit and packs to 0.
const PackCase kPacks[] = {
    {kFormats[2], RGB(64, 128, 255), 0x441F},  // red 8, green 32, blue 31
    {kFormats[2], RGB(255, 255, 255), 0xFFFF},      {kFormats[2], RGB(7, 3, 7), 0x0000},
    {kFormats[1], RGB(255, 255, 255), 0x7FFF},      {kFormats[1], RGB(64, 128, 255), 0x221F},
    {kFormats[3], RGB(0x12, 0x34, 0x56), 0x123456}, {kFormats[4], RGB(0x12, 0x34, 0x56), 0x123456},
    {kFormats[0], RGB(1, 2, 3), RGB(1, 2, 3)},  // left as it is
};

// gtest labels each parameter by its format's name alone.
void PrintTo(const PackCase& c, std::ostream* out) { *out << c.format.name; }

class Pack : public OneSurface, public ::testing::WithParamInterface<PackCase> {};

TEST_P(Pack, GdiColoursBecomePixelValues) {
  const PackCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(c.format, 2, 2));
  // Both calls expect one value, so the surface and the back buffer must share the format under
  // test.
  EXPECT_EQ(screen->PackColor(c.colour, surface.get()), c.packed);
  EXPECT_EQ(screen->PackColor(c.colour, nullptr), c.packed);  // the back buffer
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Pack, ::testing::ValuesIn(kPacks));

TEST(PackWithoutSurface, IsInvalid) {
  FreshMachine();
  ZarnScreen screen;
  // An unopened screen has no back buffer to take a format from, and a surface that was never
  // created has none either; both give CLR_INVALID.
  EXPECT_EQ(screen.PackColor(RGB(1, 2, 3), nullptr), CLR_INVALID);
  ZarnSurface never;
  EXPECT_EQ(screen.PackColor(RGB(1, 2, 3), &never), CLR_INVALID);
}

// A 24-bit picture of 5 x 4 pixels; its top-left pixel is the colour key.
const std::vector<uint32_t> kPictureRgb = {
    0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,  //
    0x808080, 0x123456, 0xABCDEF, 0x000000, 0x7F7F7F,  //
    0xF0E0D0, 0x0F0E0D, 0x55AA55, 0xAA55AA, 0x010203,  //
    0xFFFF00, 0x00FFFF, 0xFF00FF, 0x804020, 0x204080,
};

// The table's rows, top row first, written as a 24-bit BMP file.
std::vector<uint8_t> Picture() { return Bmp24(5, 4, kPictureRgb); }

// The picture's pixel as a surface of this type holds it (channels cut down).
uint32_t PictureAt(int type, int x, int y) {
  // Row-major index into the 5-wide table: (2, 1) reads entry 7, which is 0xABCDEF.
  const uint32_t c = kPictureRgb[static_cast<size_t>(y) * 5 + x];
  // A 32-bit surface holds the 24-bit value unchanged; a 16-bit one holds its 5-6-5 packing.
  return type == 16 ? test_support::PixelOf(c, 565) : c;
}

// Registered surfaces of several kinds, each checked after every switch.
class Switch : public ::testing::Test {
 protected:
  // The desktop is 565 and the screen opens full-screen at 32 bits, so every surface starts out in
  // the 32-bit format.
  void SetUp() override {
    window = FreshMachine(565);
    screen = OpenFull(window, 32);
    ASSERT_TRUE(screen);
    system = MakeSurface(screen.get(), 7, 5, 1);
    // The picture is loaded from a file, so a switch can read it again; its key is taken from its
    // top-left pixel.
    const std::string path = dir.Write("picture.bmp", Picture());
    picture = std::make_unique<ZarnSurface>();
    ASSERT_EQ(picture->Create(screen.get(), path.c_str(), 1), 1);
    ASSERT_EQ(picture->SetColorKey(), 0);
    video = MakeSurface(screen.get(), 33, 17, 0);
    ASSERT_TRUE(video && system);
    // The clipper is made on the screen's object and attached to the system-memory surface.
    // clipperRefs records its count at that point, so CheckClipper can confirm that a switch
    // neither leaks nor drops references.
    ASSERT_EQ(screen->DirectDrawObject()->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(system->GetDDS()->SetClipper(clipper), DD_OK);
    clipperRefs = References(clipper);
  }
  // Surfaces are destroyed first so the clipper's last reference is ours and Release returns 0.
  // Kept back buffers are freed before the screen.
  void TearDown() override {
    picture.reset();
    video.reset();
    system.reset();
    if (clipper) {
      EXPECT_EQ(clipper->Release(), 0u);
    }
    DropOldBackBuffers();
    screen.reset();
  }

  // AddRef followed by Release returns the current count and leaves it unchanged.
  static ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
  }
  // The full-screen back buffer each switch leaves to the program.
  void KeepOldBackBuffer() {
    // In a window the back buffer stays the screen's own, so only full-screen back buffers are
    // kept here for deletion at teardown.
    if (screen->IsFullScreen() && screen->BackBuffer()) oldBacks.emplace_back(screen->BackBuffer());
  }
  void DropOldBackBuffers() { oldBacks.clear(); }

  int SwitchTo(int w, int h, int bpp) {
    KeepOldBackBuffer();
    // The old back buffer must be taken before the call, because afterwards BackBuffer returns the
    // new one.
    return screen->SwitchDisplayMode(w, h, bpp, 0);
  }

  std::vector<ZarnSurface*> All() { return {system.get(), picture.get(), video.get()}; }

  // Pixel routines of the new format, drawing up to the last byte of every surface.
  void CheckSurfaces(int type) {
    for (ZarnSurface* s : All()) {
      SCOPED_TRACE(testing::Message() << s->GetWidth() << " x " << s->GetHeight());
      ASSERT_NE(s->GetDDS(), nullptr);
      SurfacePixelFormat format;
      s->GetPixelFormat(&format);
      EXPECT_EQ(format.type, type);
      EXPECT_EQ(BytesOf(s), type == 16 ? 2 : 4);
      // The bottom-right pixel, so drawing there reaches the last bytes of each surface.
      const int x = s->GetWidth() - 1, y = s->GetHeight() - 1;
      ASSERT_EQ(s->Lock(), 1);
      EXPECT_EQ(s->GetPitch() >= s->GetWidth() * BytesOf(s), true);
      s->HLine(0, x, y, 0x1234);
      // VLine down column x overwrites the PutPixel at (x, y), so (x, y) must read 0x5678 while
      // (0, y) keeps the HLine's 0x1234.
      s->PutPixel(x, y, 0x4321);
      s->VLine(0, y, x, 0x5678);
      EXPECT_EQ(s->GetPixel(x, y), 0x5678u);
      EXPECT_EQ(s->GetPixel(0, y), 0x1234u);
      s->Unlock();
      // Rect and FillCircle must succeed on the remade surface as well.
      EXPECT_EQ(s->Rect(0, 0, x, y, 1), 0);
      EXPECT_EQ(s->FillCircle(x, y, 3, 2), 0);
    }
  }
  void CheckPicture(int type) {
    // Read again from its file, with its key taken anew from the top-left pixel.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(Peek(picture.get(), x, y), PictureAt(type, x, y)) << x << ", " << y;
    // In the 32-bit case the key is the top-left pixel as stored, 0x102030; at 16 bits it is that
    // pixel's 5-6-5 packing.
    EXPECT_EQ(picture->GetColorKey(), PictureAt(type, 0, 0));
  }
  void CheckClipper() {
    IDirectDrawClipper* attached = nullptr;
    // The new surface must carry the same clipper, and the clipper's count must equal the one
    // recorded in SetUp.
    ASSERT_EQ(system->GetDDS()->GetClipper(&attached), DD_OK);
    EXPECT_EQ(attached, clipper);
    attached->Release();
    EXPECT_EQ(References(clipper), clipperRefs);
  }

  TempDir dir;
  HWND window = nullptr;
  ScreenPtr screen;
  std::unique_ptr<ZarnSurface> picture, video, system;
  // Back buffers left behind by full-screen switches, owned here so they are deleted.
  std::vector<std::unique_ptr<ZarnSurface>> oldBacks;
  IDirectDrawClipper* clipper = nullptr;
  // The clipper's reference count right after it was attached in SetUp.
  ULONG clipperRefs = 0;
};

TEST_F(Switch, BetweenDepthsRemakesEverySurface) {
  CheckPicture(32);
  // The depths 16, 32, 16 go down, up and down again, so each surface is also remade from a
  // surface that was itself remade.
  for (int bpp : {16, 32, 16}) {
    SCOPED_TRACE(bpp);
    ASSERT_EQ(SwitchTo(640, 480, bpp), 0);
    ASSERT_NE(screen->FrontBuffer(), nullptr);
    ASSERT_NE(screen->BackBuffer(), nullptr);
    EXPECT_EQ(screen->IsFullScreen(), 1);
    EXPECT_EQ(screen->BackBuffer()->GetWidth(), 640);
    CheckPicture(bpp == 16 ? 16 : 32);
    CheckSurfaces(bpp == 16 ? 16 : 32);
    CheckClipper();
    // Registration order survives a switch: the system surface, registered first, is still first.
    EXPECT_EQ(screen->Surfaces()->GetFirst(), system.get());
  }
}

TEST_F(Switch, IntoAWindow) {
  // Depth 0 asks for a window; the window is then expected at the origin with a size of 320 x 240.
  ASSERT_EQ(SwitchTo(320, 240, 0), 0);
  EXPECT_EQ(screen->IsFullScreen(), 0);
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 320);
  EXPECT_EQ(rect.bottom, 240);
  ASSERT_NE(screen->BackBuffer(), nullptr);
  EXPECT_EQ(screen->BackBuffer()->GetWidth(), 320);
  // The desktop's format.
  CheckPicture(16);
  CheckSurfaces(16);
  CheckClipper();
  // A 16-bit value, because the window takes the desktop's 565 format. Flip must not return an
  // error in windowed mode.
  EXPECT_EQ(screen->BackBuffer()->Fill(0x07E0), DD_OK);
  EXPECT_GE(screen->Flip(1, 0, 0), 0);

  // And back to full screen: the windowed back buffer was the screen's own.
  ASSERT_EQ(SwitchTo(640, 480, 32), 0);
  // Back at full screen, every surface is remade at 32 bits from the windowed ones.
  CheckPicture(32);
  CheckSurfaces(32);
}

// A surface whose new DirectDraw surface cannot be made is left without one, safely; those
// after it keep their old ones, and a second switch makes them all.
TEST_F(Switch, AFailureInTheMiddle) {
  // The first registered surface is the system-memory one.
  zarn::testing::ArmFault("ddraw.CreateSurface.system");
  // The system surface, first in the registry, fails to be made, and the switch returns that
  // error, DDERR_OUTOFMEMORY.
  EXPECT_EQ(SwitchTo(640, 480, 16), DDERR_OUTOFMEMORY);
  zarn::testing::ClearFaults();
  SurfacePixelFormat format;
  picture->GetPixelFormat(&format);
  EXPECT_EQ(format.type, 32);
  // The surface is left with no DirectDraw surface, and each call returns an error without
  // drawing: Lock below 0, drawing -1, writing a BMP -3.
  EXPECT_EQ(system->GetDDS(), nullptr);
  EXPECT_LT(system->Lock(), 0);
  EXPECT_EQ(system->PutPixel(0, 0, 1), -1);
  EXPECT_EQ(system->Rect(0, 0, 3, 3, 1), -1);
  EXPECT_EQ(system->BlitOpaque(picture.get(), 0, 0, nullptr), -1);
  EXPECT_EQ(system->WriteBmpFile(dir.Path("none.bmp").c_str()), -3);
  // video, registered after the failing surface, keeps its 32-bit surface.
  video->GetPixelFormat(&format);
  EXPECT_EQ(format.type, 32);
  // The clipper went with the old surface: only our own reference is left.
  EXPECT_EQ(References(clipper), 1u);

  // The same switch made again now remakes all three surfaces, the failed one included.
  ASSERT_EQ(SwitchTo(640, 480, 16), 0);
  CheckPicture(16);
  CheckSurfaces(16);
}

TEST_F(Switch, RefusedWhileASurfaceIsInUse) {
  // Two ways a surface can be in use: it is held locked, or its device context is out.
  struct Hold {
    const char* name;
    std::function<void(ZarnSurface*)> take, give;
  } const holds[] = {
      {"lock", [](ZarnSurface* s) { s->Lock(); }, [](ZarnSurface* s) { s->Unlock(); }},
      {"device context", [](ZarnSurface* s) { s->GetDC(); },
       [](ZarnSurface* s) { s->ReleaseDC(); }},
  };
  for (const Hold& hold : holds) {
    SCOPED_TRACE(hold.name);
    ZarnSurface* front = screen->FrontBuffer();
    IDirectDrawSurface7* dds = system->GetDDS();
    hold.take(system.get());
    // The switch is refused with DDERR_SURFACEBUSY before anything changes; the front buffer and
    // the surface pointer compared below are the same afterwards.
    EXPECT_EQ(screen->SwitchDisplayMode(640, 480, 16, 0), DDERR_SURFACEBUSY);
    hold.give(system.get());
    EXPECT_EQ(screen->FrontBuffer(), front);
    EXPECT_EQ(system->GetDDS(), dds);
  }
  // With both holds given back, the surfaces still work at 32 bits.
  CheckSurfaces(32);
}

// An opening that fails leaves the screen unopened; the surfaces keep what they had.
TEST_F(Switch, AFailedOpeningLeavesTheScreenClosed) {
  // Kept to show that a failed opening leaves the surfaces' own DirectDraw surfaces alone.
  IDirectDrawSurface7* dds = system->GetDDS();
  // The test expects -4 for this mode. The old buffers are gone and no new ones exist, so Flip
  // fails with -1.
  EXPECT_EQ(SwitchTo(1280, 1024, 16), -4);
  EXPECT_EQ(screen->FrontBuffer(), nullptr);
  EXPECT_EQ(screen->BackBuffer(), nullptr);
  EXPECT_EQ(system->GetDDS(), dds);
  EXPECT_EQ(screen->Flip(1, 1, 0), -1);
  // A screen left closed can still be switched into a working mode, which remakes every surface.
  ASSERT_EQ(SwitchTo(640, 480, 16), 0);
  CheckPicture(16);
  CheckSurfaces(16);
}

// 8 bits to 8 bits: a palette attached to a surface is attached to its new one.
TEST(SwitchEightBits, KeepsASurfacesPalette) {
  HWND window = FreshMachine(565);
  // An 8-bit full screen, switched below to a smaller mode at the same depth.
  ScreenPtr screen = OpenFull(window, 8, 640, 480);
  ASSERT_TRUE(screen);
  auto surface = MakeSurface(screen.get(), 5, 5);
  ASSERT_TRUE(surface);
  PALETTEENTRY table[256] = {};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(screen->DirectDrawObject()->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr),
            DD_OK);
  ASSERT_EQ(surface->GetDDS()->SetPalette(palette), DD_OK);
  // refs is the palette's count while both the creator and the surface hold it.
  palette->AddRef();
  const ULONG refs = palette->Release();

  // A full-screen switch leaves the old back buffer to the caller, so it is owned here and freed
  // last.
  std::unique_ptr<ZarnSurface> oldBack(screen->BackBuffer());
  ASSERT_EQ(screen->SwitchDisplayMode(320, 240, 8, 0), 0);
  IDirectDrawPalette* attached = nullptr;
  ASSERT_EQ(surface->GetDDS()->GetPalette(&attached), DD_OK);
  // The new surface carries the same palette, and the count still equals refs, so no extra
  // reference was left behind by the old surface.
  EXPECT_EQ(attached, palette);
  attached->Release();
  palette->AddRef();
  EXPECT_EQ(palette->Release(), refs);
  surface.reset();
  // With the surface destroyed, only the creator's reference remains, and releasing it frees the
  // palette.
  EXPECT_EQ(palette->Release(), 0u);
  oldBack.reset();
}

}  // namespace
}  // namespace extra_test
