// The free DirectDraw functions: pixel formats, colour matching and keys, bitmaps from files
// and resources into surfaces, palettes from bitmaps, the MMX check.
#include <functional>
#include <memory>

#include "DisplayTest.h"
#include "display/ZarnDirectDraw.h"
#include "platform/gdi.h"
#include "platform/resources.h"

namespace display_test {
namespace {

// ---------------------------------------------------------------------------------------------
// Per format: ReadPixelFormat, MatchColor, ApplyColorKey
// ---------------------------------------------------------------------------------------------

class HelpersPerFormat : public SurfacePerFormat {
 protected:
  // Each format gets a 4 x 3 system-memory surface on a full-screen screen of that depth, and the
  // helpers below read and write its raw pixels.
  void SetUp() override { Open(4, 3); }
};

// ReadPixelFormat returns 1 and fills the format from the surface. On 16 bits, for example, it
// gives maxima 31, 63, 31 at shifts 11, 5, 0, while 8 bits leaves every maximum and shift at 0.
TEST_P(HelpersPerFormat, ReadPixelFormatGivesMaximaShiftsAndType) {
  struct Expected {
    int type;
    int redMax, greenMax, blueMax, redShift, greenShift, blueShift;
  };
  const Expected table[] = {
      {8, 0, 0, 0, 0, 0, 0},         {15, 31, 31, 31, 10, 5, 0},    {16, 31, 63, 31, 11, 5, 0},
      {24, 255, 255, 255, 16, 8, 0}, {32, 255, 255, 255, 16, 8, 0},
  };
  for (const Expected& e : table) {
    // Each run has one format as its parameter, so only the matching table row is checked.
    if (e.type != GetParam().type) continue;
    // Both an off-screen surface and the screen's back buffer must report the same layout.
    for (IDirectDrawSurface7* dds : {surface->GetDDS(), screen->screen->BackBuffer()->GetDDS()}) {
      SurfacePixelFormat f;
      // Filling with 0x5A first means a field the function leaves unwritten shows up as a mismatch
      // rather than a lucky zero.
      std::memset(&f, 0x5A, sizeof(f));
      EXPECT_EQ(ReadPixelFormat(dds, &f), 1);
      EXPECT_EQ(f.type, e.type);
      EXPECT_EQ(f.redMax, e.redMax);
      EXPECT_EQ(f.greenMax, e.greenMax);
      EXPECT_EQ(f.blueMax, e.blueMax);
      EXPECT_EQ(f.redShift, e.redShift);
      EXPECT_EQ(f.greenShift, e.greenShift);
      EXPECT_EQ(f.blueShift, e.blueShift);
    }
  }
  // A null surface returns 0 and leaves the output as given, so the value put in last still reads
  // 7.
  SurfacePixelFormat untouched{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(ReadPixelFormat(nullptr, &untouched), 0);
  EXPECT_EQ(untouched.type, 7);
}

// MatchColor borrows the top-left pixel. GDI paints the colour there, the raw value is read back
// through a lock, and then the old pixel is put back.
TEST_P(HelpersPerFormat, MatchColorConvertsAndGivesTheBorrowedPixelBack) {
  if (GetParam().type == 8) {
    // Which index GDI picks is its own business; the borrowed index comes back exactly.
    Poke(surface.get(), 0, 0, 0x12);
    // On 8 bits the result is a palette index, so only its range is checked.
    EXPECT_LT(MatchColor(surface->GetDDS(), RGB(255, 255, 255)), 256u);
    EXPECT_EQ(Peek(surface.get(), 0, 0), 0x12u);
    EXPECT_EQ(MatchColor(surface->GetDDS(), CLR_INVALID), 0x12u);
    return;
  }
  struct Case {
    COLORREF colour;
    uint32_t expected[4];  // 15, 16, 24, 32
  };
  const Case cases[] = {
      {RGB(255, 255, 255), {0x7FFF, 0xFFFF, 0xFFFFFF, 0xFFFFFF}},
      {RGB(255, 0, 0), {0x7C00, 0xF800, 0xFF0000, 0xFF0000}},
      {RGB(64, 128, 255), {0x221F, 0x441F, 0x4080FF, 0x4080FF}},
      {RGB(0, 0, 0), {0, 0, 0, 0}},
  };
  // Picks the column of the expected table for this depth. 8 bits has already returned, so any
  // other value here is 32.
  int column = GetParam().type == 15   ? 0
               : GetParam().type == 16 ? 1
               : GetParam().type == 24 ? 2
                                       : 3;
  // A top-left pixel GDI could not give back exactly: on 32 bits its fourth byte.
  uint32_t original = GetParam().type == 32 ? 0xAB123456u : 0x1234u;
  for (const Case& c : cases) {
    Poke(surface.get(), 0, 0, original);
    // Worked for (64, 128, 255) on 16 bits: 64 >> 3 = 8, 128 >> 2 = 32 and 255 >> 3 = 31, so (8 <<
    // 11) | (32 << 5) | 31 = 0x441F. On 15 bits, 128 >> 3 = 16 gives (8 << 10) | (16 << 5) | 31 =
    // 0x221F.
    DWORD value = MatchColor(surface->GetDDS(), c.colour);
    // On 32 bits only the three colour bytes are compared with the table.
    EXPECT_EQ(value & (GetParam().type == 32 ? 0xFFFFFFu : 0xFFFFFFFFu), c.expected[column])
        << std::hex << c.colour;
    // However the colour was matched, the borrowed pixel must come back unchanged.
    EXPECT_EQ(Peek(surface.get(), 0, 0), original);
  }
  // CLR_INVALID: the pixel as it is, nothing painted.
  Poke(surface.get(), 0, 0, original);
  // 1u << 32 would be undefined, so four bytes take the full mask directly. Two bytes give 0xFFFF
  // and three give 0xFFFFFF.
  uint32_t mask = GetParam().bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * GetParam().bytes)) - 1;
  EXPECT_EQ(MatchColor(surface->GetDDS(), CLR_INVALID), original & mask);

  // A surface that cannot be locked gives all bits set and is left alone.
  zarn::testing::ArmFault("ddraw.Lock");
  // The armed fault fails the next Lock, so nothing can be painted or read.
  EXPECT_EQ(MatchColor(surface->GetDDS(), RGB(255, 255, 255)), 0xFFFFFFFFu);
  EXPECT_EQ(Peek(surface.get(), 0, 0), original);

  // On 32 bits the whole pixel counts: no colour but black gives 0.
  if (GetParam().type == 32) {
    EXPECT_NE(MatchColor(surface->GetDDS(), RGB(0, 0, 1)), 0u);
  }
}

TEST_P(HelpersPerFormat, ApplyColorKeySetsTheMatchedValue) {
  // The key must equal what MatchColor gives for the same colour, as both its low and its high
  // bound.
  DWORD expected = MatchColor(surface->GetDDS(), RGB(255, 0, 0));
  EXPECT_EQ(ApplyColorKey(surface->GetDDS(), RGB(255, 0, 0)), DD_OK);
  DDCOLORKEY key{};
  ASSERT_EQ(surface->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, expected);
  EXPECT_EQ(key.dwColorSpaceHighValue, expected);
  EXPECT_EQ(ApplyColorKey(nullptr, 0), E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(Formats, HelpersPerFormat, ::testing::ValuesIn(kFormats), FormatName);

// ---------------------------------------------------------------------------------------------
// Machines without an open screen: the desktop format
// ---------------------------------------------------------------------------------------------

class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop is 5-6-5, so surfaces made here without an open screen use it, and RawAt below
    // reads two bytes per pixel on that basis.
    FreshMachine(565);
    screen = std::make_unique<ZarnScreen>();
    directDraw = screen->DirectDrawObject();
    ASSERT_NE(directDraw, nullptr);
  }
  void TearDown() override { screen.reset(); }

  std::unique_ptr<ZarnScreen> screen;
  IDirectDraw7* directDraw = nullptr;
  TempDir dir;
};

// Releases the surface when the scope ends, so an ASSERT that leaves the test early still drops
// its reference. A null pointer is skipped.
struct SurfaceRef {
  explicit SurfaceRef(IDirectDrawSurface7* s) : dds(s) {}
  ~SurfaceRef() {
    if (dds) dds->Release();
  }
  IDirectDrawSurface7* dds;
};

// Reads one 2-byte little-endian pixel at (x, y) through the locked pitch. 0xDEADBEEF on a failed
// lock can equal no 16-bit value, so the comparison fails.
uint32_t RawAt(IDirectDrawSurface7* dds, int x, int y) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  if (dds->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
  const uint8_t* p = static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 2;
  uint32_t v = p[0] | (p[1] << 8);
  dds->Unlock(nullptr);
  return v;
}

DWORD CapsOf(IDirectDrawSurface7* dds) {
  DDSCAPS2 caps{};
  dds->GetCaps(&caps);
  return caps.dwCaps;
}

// 3 x 2: red, green, blue over white, black, (64, 128, 255).
const std::vector<uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x4080FF};
// The same picture in 5-6-5, where each channel keeps its top bits; for example (64, 128, 255)
// becomes 0x441F.
const uint32_t kPicture565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x441F};

TEST_F(Helpers, BitmapsLoadFromFilesAndResourcesAtTheirSize) {
  std::vector<uint8_t> bmp = Bmp24(3, 2, kPicture);
  std::string path = dir.Write("picture.bmp", bmp);
  std::vector<uint8_t> resource = ResourceOf(bmp);
  // The same bytes are also registered as a resource, so both ways of finding a name are
  // exercised.
  zarn::testing::AddResource("PICTURE", nullptr, 2, resource.data(), resource.size());

  // A path and a resource name go through the same loader, and both must give a 3 x 2 surface with
  // the pixels in order.
  for (std::string name : {path, std::string("PICTURE")}) {
    // -7 marks the size outputs, so the test can see whether they were written.
    int w = -7, h = -7;
    SurfaceRef loaded(LoadBitmapSurfaceSized(directDraw, name.c_str(), &w, &h, 1));
    ASSERT_NE(loaded.dds, nullptr) << name;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // i runs over the picture row by row: i % 3 is the column and i / 3 the row.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(RawAt(loaded.dds, i % 3, i / 3), kPicture565[i]) << i;
  }
  // Stretched when asked for a size.
  SurfaceRef big(LoadBitmapSurface(directDraw, path.c_str(), 6, 4, 1));
  ASSERT_NE(big.dds, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(big.dds->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 6u);
  EXPECT_EQ(desc.dwHeight, 4u);
  // The bottom-right pixel of the stretch comes from the picture's bottom-right pixel, (64, 128,
  // 255).
  EXPECT_EQ(RawAt(big.dds, 5, 3), 0x441Fu);
}

TEST_F(Helpers, BitmapLoadersFailCleanlyOnNamesThatAreNeither) {
  dir.Write("junk.bmp", {'B', 'M', 1, 2, 3});
  // A name that is neither a file nor a resource, a truncated file and the folder itself all fail.
  for (std::string name : {std::string("no such picture"), dir.Path("junk.bmp"), dir.Path("")}) {
    int w = -7, h = -7;
    EXPECT_EQ(LoadBitmapSurfaceSized(directDraw, name.c_str(), &w, &h, 2), nullptr) << name;
    // On failure the size outputs stay as they were.
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    EXPECT_EQ(LoadBitmapSurface(directDraw, name.c_str(), 0, 0, 2), nullptr);
  }
  // A bitmap that cannot be copied gives no surface either.
  std::string path = dir.Write("picture.bmp", Bmp24(3, 2, kPicture));
  // An armed fault fails the next matching call, here the GDI copy into the new surface.
  zarn::testing::ArmFault("gdi.StretchBlt");
  int w = -7, h = -7;
  EXPECT_EQ(LoadBitmapSurfaceSized(directDraw, path.c_str(), &w, &h, 1), nullptr);
  EXPECT_EQ(w, -7);
  // This time the creation of the system-memory surface fails instead.
  zarn::testing::ArmFault("ddraw.CreateSurface.system");
  EXPECT_EQ(LoadBitmapSurface(directDraw, path.c_str(), 0, 0, 1), nullptr);
  // A null name or a null DirectDraw object also gives null, and null size outputs are accepted.
  EXPECT_EQ(LoadBitmapSurfaceSized(directDraw, nullptr, nullptr, nullptr, 2), nullptr);
  EXPECT_EQ(LoadBitmapSurfaceSized(nullptr, "x", nullptr, nullptr, 2), nullptr);
}

// Every failure path gives back the bitmap and the memory device context it made.
TEST_F(Helpers, BitmapLoaderFailuresFreeTheirGdiObjects) {
  const std::string path = dir.Write("picture.bmp", Bmp24(3, 2, kPicture));
  SurfaceRef target(MakeSurface(directDraw, 4, 4, nullptr));
  ASSERT_NE(target.dds, nullptr);
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  IDirectDraw7* dd = directDraw;
  const char* name = path.c_str();
  // Turns a loader's surface into an HRESULT and releases it, so a successful call leaves no
  // surface behind.
  auto surfaceOf = [](IDirectDrawSurface7* made) -> HRESULT {
    if (!made) return E_FAIL;
    made->Release();
    return DD_OK;
  };
  struct Case {
    const char* what;
    const char* fault;
    std::function<HRESULT()> call;
  } const cases[] = {
      {"LoadBitmapSurface", "ddraw.CreateSurface.system",
       [&] { return surfaceOf(LoadBitmapSurface(dd, name, 0, 0, 1)); }},
      {"LoadBitmapSurface", "gdi.StretchBlt",
       [&] { return surfaceOf(LoadBitmapSurface(dd, name, 6, 4, 1)); }},
      {"LoadBitmapSurfaceSized", "ddraw.CreateSurface.system",
       [&] { return surfaceOf(LoadBitmapSurfaceSized(dd, name, nullptr, nullptr, 1)); }},
      {"LoadBitmapSurfaceSized", "gdi.StretchBlt",
       [&] { return surfaceOf(LoadBitmapSurfaceSized(dd, name, nullptr, nullptr, 1)); }},
      {"CopyBitmapToSurface", "gdi.StretchBlt",
       [&] { return CopyBitmapToSurface(target.dds, bitmap, 0, 0, 0, 0); }},
      {"CopyBitmapToSurface", "ddraw.GetDC",
       [&] { return CopyBitmapToSurface(target.dds, bitmap, 0, 0, 0, 0); }},
      {"ReloadBitmapSurface", "gdi.StretchBlt",
       [&] { return ReloadBitmapSurface(target.dds, name); }},
  };
  // Each case runs twice, once clean and once with its fault armed, and compares the GDI object
  // count after each run.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.fault);
    // Each path succeeds without the fault and leaves nothing behind either way.
    const int before = zarn::testing::GdiObjectCount();
    EXPECT_EQ(c.call(), DD_OK);
    EXPECT_EQ(zarn::testing::GdiObjectCount(), before);
    zarn::testing::ArmFault(c.fault);
    // A failing HRESULT is negative, whichever code the path returns.
    EXPECT_LT(c.call(), 0);
    zarn::testing::ClearFaults();
    EXPECT_EQ(zarn::testing::GdiObjectCount(), before);
  }
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}

TEST_F(Helpers, MemoryTypeChoosesWhereTheBitmapSurfaceLives) {
  std::string path = dir.Write("picture.bmp", Bmp24(3, 2, kPicture));
  struct Case {
    int memType;
    DWORD must;
  };
  // memType 0 must put the surface in video memory and 1 in system memory. For 2 and 256 the mask
  // is 0, so only success and the off-screen cap are checked.
  for (Case c :
       {Case{0, DDSCAPS_VIDEOMEMORY}, Case{1, DDSCAPS_SYSTEMMEMORY}, Case{2, 0}, Case{256, 0}}) {
    SurfaceRef loaded(LoadBitmapSurface(directDraw, path.c_str(), 0, 0, c.memType));
    ASSERT_NE(loaded.dds, nullptr) << c.memType;
    EXPECT_EQ(CapsOf(loaded.dds) & c.must, c.must) << c.memType;
    EXPECT_TRUE(CapsOf(loaded.dds) & DDSCAPS_OFFSCREENPLAIN);
  }
}

TEST_F(Helpers, CopyBitmapReportsWhatCouldNotBeCopied) {
  std::string path =
      dir.Write("picture.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  SurfaceRef target(MakeSurface(directDraw, 4, 4, nullptr));
  ASSERT_NE(target.dds, nullptr);
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);

  EXPECT_EQ(CopyBitmapToSurface(nullptr, bitmap, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(CopyBitmapToSurface(target.dds, nullptr, 0, 0, 0, 0), E_FAIL);
  // The whole bitmap over the whole surface.
  EXPECT_EQ(CopyBitmapToSurface(target.dds, bitmap, 0, 0, 0, 0), DD_OK);
  EXPECT_EQ(RawAt(target.dds, 0, 0), 0xF800u);
  EXPECT_EQ(RawAt(target.dds, 3, 0), 0x07E0u);
  EXPECT_EQ(RawAt(target.dds, 0, 3), 0x001Fu);
  EXPECT_EQ(RawAt(target.dds, 3, 3), 0xFFFFu);

  // Clears earlier debug output, so the next check sees only this call's message.
  zarn::testing::TakeDebugOutput();
  zarn::testing::ArmFault("gdi.CreateCompatibleDC");
  EXPECT_EQ(CopyBitmapToSurface(target.dds, bitmap, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "createcompatible dc failed\n");
  zarn::testing::ArmFault("gdi.StretchBlt");
  EXPECT_EQ(CopyBitmapToSurface(target.dds, bitmap, 0, 0, 0, 0), E_FAIL);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));

  zarn::testing::ArmFault("gdi.StretchBlt");
  EXPECT_EQ(ReloadBitmapSurface(target.dds, path.c_str()), E_FAIL);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "ddcopybitmap failed\n");
  // An unknown name fails before any copy and gives its own message.
  EXPECT_EQ(ReloadBitmapSurface(target.dds, "no such picture"), E_FAIL);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "handle is null\n");
  EXPECT_EQ(ReloadBitmapSurface(target.dds, path.c_str()), DD_OK);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "");
}

TEST_F(Helpers, MakeSurfaceFillsTheGivenDescription) {
  DDSURFACEDESC2 desc{};
  // The description passed in is filled with what was asked of DirectDraw.
  SurfaceRef made(MakeSurface(directDraw, 5, 7, &desc));
  ASSERT_NE(made.dds, nullptr);
  EXPECT_EQ(desc.dwFlags, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH);
  EXPECT_EQ(desc.dwWidth, 5u);
  EXPECT_EQ(desc.dwHeight, 7u);
  EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN);
  // A null DirectDraw object or a negative width gives no surface.
  EXPECT_EQ(MakeSurface(nullptr, 5, 7, nullptr), nullptr);
  EXPECT_EQ(MakeSurface(directDraw, -1, 7, nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Palettes from bitmaps
// ---------------------------------------------------------------------------------------------

std::vector<PALETTEENTRY> EntriesOf(IDirectDrawPalette* palette) {
  std::vector<PALETTEENTRY> out(256);
  EXPECT_EQ(palette->GetEntries(0, 0, 256, out.data()), DD_OK);
  return out;
}

void ExpectEntry(const PALETTEENTRY& e, int r, int g, int b, int flags, const char* what) {
  EXPECT_EQ(e.peRed, r) << what;
  EXPECT_EQ(e.peGreen, g) << what;
  EXPECT_EQ(e.peBlue, b) << what;
  EXPECT_EQ(e.peFlags, flags) << what;
}

// A BMP file with a colour table of `tableEntries` (biClrUsed `used`) and `pixelBytes` bytes
// of pixels, the n-th being n & 255.
std::vector<uint8_t> PaletteBmp(int bits, uint32_t used, int tableEntries, int pixelBytes) {
  std::vector<uint8_t> out = BmpHeaders(8, 8, bits, static_cast<uint32_t>(4 * tableEntries),
                                        static_cast<uint32_t>(pixelBytes));
  // Bytes 46 and 47 are the low half of biClrUsed: the 14-byte file header plus its offset of 32
  // in the info header.
  out[46] = static_cast<uint8_t>(used);
  out[47] = static_cast<uint8_t>(used >> 8);
  // Entry i is blue 10 + i, green 100 + i and red 200 - i, so entry 15 reads red 185, green 115,
  // blue 25.
  for (int i = 0; i < tableEntries; ++i) {
    out.push_back(static_cast<uint8_t>(10 + i));   // blue
    out.push_back(static_cast<uint8_t>(100 + i));  // green
    out.push_back(static_cast<uint8_t>(200 - i));  // red
    out.push_back(static_cast<uint8_t>(7));        // reserved
  }
  // The pixel bytes count 0, 1, 2 and on, so where they land in a palette shows how far the read
  // ran.
  for (int i = 0; i < pixelBytes; ++i) out.push_back(static_cast<uint8_t>(i));
  return out;
}

// An unknown name gives a 3-3-2 ramp with the index bits scaled to 255. 0x49 = 010 010 01 gives 2
// * 255 / 7 = 72 for red and green and 255 / 3 = 85 for blue, and 0xB6 gives 182, 182, 170.
TEST_F(Helpers, PaletteOfANameThatMatchesNothingIsTheRamp) {
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(LoadPaletteFromBitmap(directDraw, &palette, "no such picture"), DD_OK);
  ASSERT_NE(palette, nullptr);
  std::vector<PALETTEENTRY> e = EntriesOf(palette);
  ExpectEntry(e[0], 0, 0, 0, 0, "0 black");
  ExpectEntry(e[255], 255, 255, 255, 0, "255 white");
  ExpectEntry(e[0xE0], 255, 0, 0, 0, "0xE0 red");
  ExpectEntry(e[0x1C], 0, 255, 0, 0, "0x1C green");
  ExpectEntry(e[0x03], 0, 0, 255, 0, "0x03 blue");
  ExpectEntry(e[0x49], 72, 72, 85, 0, "0x49");
  ExpectEntry(e[0xB6], 182, 182, 170, 0, "0xB6");
  palette->Release();
}

// From a file, 1024 bytes after the headers become 256 entries. The table is turned from
// blue-green-red to red-green-blue with its fourth byte as flags, and the pixel bytes are used as
// read.
TEST_F(Helpers, PaletteFromAFourBitFileTurnsOnlyItsTable) {
  // 16 table entries, then the pixel bytes fill the rest of the 1024 bytes read.
  std::string path = dir.Write("four.bmp", PaletteBmp(4, 0, 16, 960));
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(LoadPaletteFromBitmap(directDraw, &palette, path.c_str()), DD_OK);
  std::vector<PALETTEENTRY> e = EntriesOf(palette);
  ExpectEntry(e[0], 200, 100, 10, 7, "entry 0");
  ExpectEntry(e[15], 185, 115, 25, 7, "entry 15");
  // Entry 16 is the first four pixel bytes, as read.
  ExpectEntry(e[16], 0, 1, 2, 3, "entry 16");
  // Entry 255 starts at pixel byte (255 - 16) * 4 = 956, whose low byte is 0xBC.
  ExpectEntry(e[255], 0xBC, 0xBD, 0xBE, 0xBF, "entry 255");
  palette->Release();
}

TEST_F(Helpers, PaletteFromAResourceTakesItsTableInsideTheResource) {
  struct Case {
    const char* name;
    uint32_t used;
    int tableEntries;
    int expectedFromTable;
  };
  // The last one claims 256 colours but holds 2: only what is there is read.
  for (Case c : {Case{"TWO", 2, 2, 2}, Case{"ALL", 0, 256, 256}, Case{"SHORT", 256, 2, 2}}) {
    std::vector<uint8_t> resource = ResourceOf(PaletteBmp(8, c.used, c.tableEntries, 0));
    zarn::testing::AddResource(c.name, nullptr, 2, resource.data(), resource.size());
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(LoadPaletteFromBitmap(directDraw, &palette, c.name), DD_OK) << c.name;
    std::vector<PALETTEENTRY> e = EntriesOf(palette);
    ExpectEntry(e[0], 200, 100, 10, 0, c.name);
    ExpectEntry(e[1], 199, 101, 11, 0, c.name);
    // With a two-entry table the rest of the palette keeps the ramp, so 0xE0 is still pure red.
    if (c.expectedFromTable == 2) ExpectEntry(e[0xE0], 255, 0, 0, 0, c.name);
    palette->Release();
  }
}

TEST_F(Helpers, PaletteFailuresLeaveTheOutputAlone) {
  // This pointer is only compared, never dereferenced, to show that the output is not written.
  IDirectDrawPalette* sentinel = reinterpret_cast<IDirectDrawPalette*>(0x1234);
  IDirectDrawPalette* palette = sentinel;
  EXPECT_EQ(LoadPaletteFromBitmap(nullptr, &palette, "x"), E_INVALIDARG);
  EXPECT_EQ(LoadPaletteFromBitmap(directDraw, &palette, nullptr), E_INVALIDARG);
  EXPECT_EQ(LoadPaletteFromBitmap(directDraw, nullptr, "x"), E_INVALIDARG);
  // A file too short for a header and a whole table.
  std::string path = dir.Write("short.bmp", PaletteBmp(1, 0, 2, 8));
  EXPECT_EQ(LoadPaletteFromBitmap(directDraw, &palette, path.c_str()), E_FAIL);
  zarn::testing::ArmFault("ddraw.CreatePalette");
  // Even the ramp path fails when the palette cannot be created, and the output stays untouched.
  EXPECT_LT(LoadPaletteFromBitmap(directDraw, &palette, "no such picture"), 0);
  EXPECT_EQ(palette, sentinel);
}

TEST(HasMMX, FollowsTheProcessor) {
#if defined(__x86_64__)
  EXPECT_EQ(HasMMX(), 1);  // every x86-64 processor has it
#elif !defined(__i386__)
  EXPECT_EQ(HasMMX(), 0);
#endif
  // GetSystemInfo must report at least one processor and a page of at least 4096 bytes.
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GE(info.dwPageSize, 4096u);
}

}  // namespace
}  // namespace display_test
