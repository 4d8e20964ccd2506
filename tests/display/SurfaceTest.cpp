// The surface object: creation in every form, nested locks and device contexts, lost and
// restored memory, clipping, colour keys and alpha masks.
#include <memory>
#include <string>

#include "DisplayTest.h"
#include "image/ZarnFile.h"
#include "platform/resources.h"

namespace display_test {
namespace {

// 3 x 2: red, green, blue over white, black, (64, 128, 255), and its 5-6-5 values.
const std::vector<uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x4080FF};
// 5-6-5 keeps the top 5 bits of red, 6 of green and 5 of blue. For (64, 128, 255): 64>>3=8 shifted
// by 11 gives 0x4000, 128>>2=32 shifted by 5 gives 0x400, and 255>>3=31 gives 0x1F, which totals
// 0x441F.
const std::vector<uint32_t> kPicture565 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x441F};

// Lays out a mask file: width and height as little-endian 32-bit words, then dataBytes bytes where
// byte i is i*7 cut to 8 bits. So byte 1 is 7 and byte 5 is 35, values that later tests read back.
std::vector<uint8_t> MaskFile(int32_t w, int32_t h, size_t dataBytes) {
  std::vector<uint8_t> out;
  AppendLe32(out, static_cast<uint32_t>(w));
  AppendLe32(out, static_cast<uint32_t>(h));
  for (size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  return out;
}

// Each test gets a fresh machine, a new screen, a temporary folder and the 3x2 picture as 24-bit
// BMP bytes. The window is kept for tests that open a real screen on it.
class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    window = FreshMachine();
    screen = std::make_unique<ZarnScreen>();
    bmp = Bmp24(3, 2, kPicture);
  }
  void TearDown() override { screen.reset(); }

  HWND window = nullptr;
  std::unique_ptr<ZarnScreen> screen;
  std::vector<uint8_t> bmp;
  TempDir dir;
};

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

TEST_F(Surface, FromASizeInEachMemoryType) {
  struct Case {
    BYTE memType;
    DWORD caps;
  };
  // Memory types 0, 1 and 2 give video memory, system memory and no placement cap. Every case is
  // an off-screen plain surface.
  for (Case c : {Case{0, DDSCAPS_VIDEOMEMORY}, Case{1, DDSCAPS_SYSTEMMEMORY}, Case{2, 0}}) {
    ZarnSurface s;
    EXPECT_EQ(s.Create(screen.get(), 7, 5, c.memType), DD_OK);
    EXPECT_EQ(s.GetWidth(), 7);
    EXPECT_EQ(s.GetHeight(), 5);
    RECT clip = *s.GetClipRect();
    EXPECT_EQ(clip.right, 7);
    EXPECT_EQ(clip.bottom, 5);
    EXPECT_EQ(s.GetScreen(), screen.get());
    DDSCAPS2 caps{};
    ASSERT_EQ(s.GetDDS()->GetCaps(&caps), DD_OK);
    EXPECT_EQ(caps.dwCaps & c.caps, c.caps);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_OFFSCREENPLAIN);
    // The buffer starts as "x", so an empty answer shows GetFileName wrote into it; a surface made
    // from a size has no file name.
    char name[256] = "x";
    EXPECT_STREQ(s.GetFileName(name), "");
  }
}

// A video memory budget of 0 makes the display refuse. The result is the platform's own negative
// error, not the -1 the surface gives for its own refusals, such as a null screen below. The
// refused surface stays uncreated and can be created again.
TEST_F(Surface, FromASizeTheDisplayRefusesGivesThePlatformsError) {
  zarn::testing::SetVideoMemoryBudget(0);
  ZarnSurface s;
  int result = s.Create(screen.get(), 64, 64, 0);
  EXPECT_LT(result, 0);
  EXPECT_NE(result, -1);
  EXPECT_EQ(s.GetDDS(), nullptr);
  EXPECT_EQ(s.GetSurfaceNumber(), -1);
  EXPECT_EQ(s.GetWidth(), 0);
  EXPECT_EQ(s.Create(screen.get(), 64, 64, 1), DD_OK);  // it can be created again
  EXPECT_LT(ZarnSurface().Create(nullptr, 4, 4, 1), 0);
}

// A name may be a BMP file or a bitmap resource of type 2. Create returns 1 on success, -2 when
// neither exists, -3 or -4 when loading or locking the resource fails, and -1 for resource data
// that is no bitmap or for a null name.
TEST_F(Surface, FromANameFileFirstThenBitmapResource) {
  std::string path = dir.Write("bana.bmp", bmp);
  std::vector<uint8_t> resource = ResourceOf(bmp);
  zarn::testing::AddResource("BANA", nullptr, 2, resource.data(), resource.size());
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
  zarn::testing::AddResource("JUNK", nullptr, 2, junk.data(), junk.size());

  struct Case {
    const char* name;
    std::string picture;
    const char* fault;
    int expected;
  };
  const Case cases[] = {
      {"a BMP file", path, nullptr, 1},
      {"a bitmap resource", "BANA", nullptr, 1},
      {"neither", "no such picture", nullptr, -2},
      {"a resource that will not load", "BANA", "LoadResource", -3},
      {"a resource that will not lock", "BANA", "LockResource", -4},
      {"a resource that is no bitmap", "JUNK", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults are armed for one Create only and cleared at once, so they cannot touch later cases.
    if (c.fault) zarn::testing::ArmFault(c.fault);
    ZarnSurface s;
    EXPECT_EQ(s.Create(screen.get(), c.picture.c_str(), 2), c.expected);
    zarn::testing::ClearFaults();
    if (c.expected != 1) {
      EXPECT_EQ(s.GetSurfaceNumber(), -1);
      EXPECT_EQ(s.GetDDS(), nullptr);
      // A surface whose creation failed has nothing to lock, so Lock returns -1.
      EXPECT_EQ(s.Lock(), -1);
      continue;
    }
    EXPECT_GT(s.GetSurfaceNumber(), 0);
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_EQ(s.GetHeight(), 2);
    EXPECT_EQ(s.GetClipRect()->right, 3);
    char name[256];
    EXPECT_EQ(std::string(s.GetFileName(name)), c.picture);
    EXPECT_EQ(Pixels(&s), kPicture565);
  }
  ZarnSurface s;
  EXPECT_EQ(s.Create(screen.get(), static_cast<const char*>(nullptr), 2), -1);
}

// The same BMP bytes, given as memory, as an open ZarnFile or as a stdio stream, give the same
// picture. None of these records a file name. A null source, or 64 bytes that are no bitmap,
// returns -1 and gives no number.
TEST_F(Surface, FromMemoryAFileObjectOrAStream) {
  std::string path = dir.Write("bana.bmp", bmp);
  ZarnSurface fromMemory, fromFile, fromStream;
  EXPECT_EQ(fromMemory.Create(screen.get(), static_cast<LONG>(bmp.size()),
                              static_cast<const void*>(bmp.data()), 1),
            1);
  ZarnFile file;
  ASSERT_EQ(file.OpenRead(path.c_str()), 0);
  EXPECT_EQ(fromFile.Create(screen.get(), 0, &file, 1), 1);
  FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fromStream.Create(screen.get(), 0, stream, 1), 1);
  std::fclose(stream);
  for (ZarnSurface* s : {&fromMemory, &fromFile, &fromStream}) {
    EXPECT_EQ(Pixels(s), kPicture565);
    char name[256];
    EXPECT_STREQ(s->GetFileName(name), "");
  }

  ZarnSurface a, b, c, d;
  EXPECT_EQ(a.Create(screen.get(), 10, static_cast<ZarnFile*>(nullptr), 1), -1);
  EXPECT_EQ(b.Create(screen.get(), 10, static_cast<const void*>(nullptr), 1), -1);
  EXPECT_EQ(c.Create(screen.get(), 10, static_cast<FILE*>(nullptr), 1), -1);
  std::vector<uint8_t> junk(64, 0x42);
  EXPECT_EQ(d.Create(screen.get(), 64, static_cast<const void*>(junk.data()), 1), -1);
  EXPECT_EQ(d.GetSurfaceNumber(), -1);
}

// ---------------------------------------------------------------------------------------------
// Locks, device contexts, a surface without memory
// ---------------------------------------------------------------------------------------------

TEST_F(Surface, LocksNest) {
  // Lock returns the depth reached and Unlock the depth left. Nested locks keep the same memory
  // pointer. The pitch is at least 8 bytes because each of the 4 pixels takes 2 bytes.
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 4, 4, 1), DD_OK);
  EXPECT_EQ(s.Lock(), 1);
  void* memory = s.GetSurfacePointer();
  EXPECT_NE(memory, nullptr);
  EXPECT_GE(s.GetPitch(), 4 * 2);
  EXPECT_EQ(s.Lock(), 2);
  EXPECT_EQ(s.GetSurfacePointer(), memory);
  EXPECT_EQ(s.Unlock(), 1);
  EXPECT_EQ(s.GetLockCount(), 1);
  EXPECT_EQ(s.Unlock(), 0);
  // One more: the platform says it is not locked, and the count stays 0.
  EXPECT_LT(s.Unlock(), 0);
  EXPECT_EQ(s.GetLockCount(), 0);
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.Unlock(), 0);
}

// GetDC returns the same HDC while it is held. ReleaseDC returns 0 until the count reaches 0, then
// -1.
TEST_F(Surface, DeviceContextsNest) {
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 4, 4, 1), DD_OK);
  HDC first = s.GetDC();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.GetDC(), first);
  EXPECT_EQ(s.ReleaseDC(), 0);
  EXPECT_EQ(s.GetDCCount(), 1);
  EXPECT_EQ(s.ReleaseDC(), 0);
  EXPECT_EQ(s.GetDCCount(), 0);
  EXPECT_EQ(s.ReleaseDC(), -1);
  // Deleting a surface that still holds a context gives it back (LeakSanitizer watches).
  auto* held = new ZarnSurface();
  ASSERT_EQ(held->Create(screen.get(), 4, 4, 1), DD_OK);
  ASSERT_NE(held->GetDC(), nullptr);
  ASSERT_NE(held->GetDC(), nullptr);
  delete held;
}

// Every call on an uncreated surface fails: -1 or null, and 0 from LoadAlphaMask, which also uses
// 0 for a file it cannot take.
TEST_F(Surface, WithoutASurfaceEveryOperationFails) {
  ZarnSurface s;
  EXPECT_EQ(s.Lock(), -1);
  EXPECT_EQ(s.Unlock(), -1);
  EXPECT_EQ(s.Restore(), -1);
  EXPECT_EQ(s.Reload("bana.bmp"), -1);
  EXPECT_EQ(s.SetColorKey(5), -1);
  EXPECT_EQ(s.SetColorKey(), -1);
  EXPECT_EQ(s.GetDC(), nullptr);
  EXPECT_EQ(s.ReleaseDC(), -1);
  EXPECT_EQ(s.LoadAlphaMask("mask.bin"), 0);
  EXPECT_EQ(s.GetSurfaceNumber(), -1);
  EXPECT_EQ(s.GetScreen(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lost memory
// ---------------------------------------------------------------------------------------------

TEST_F(Surface, RestoreBringsBackOnlyPicturesMadeFromANameOrResource) {
  std::string path = dir.Write("bana.bmp", bmp);
  std::vector<uint8_t> resource = ResourceOf(bmp);
  zarn::testing::AddResource("BANA", nullptr, 2, resource.data(), resource.size());
  ZarnSurface fromFile, fromResource, fromMemory, fromSize;
  ASSERT_EQ(fromFile.Create(screen.get(), path.c_str(), 0), 1);
  ASSERT_EQ(fromResource.Create(screen.get(), "BANA", 0), 1);
  ASSERT_EQ(fromMemory.Create(screen.get(), static_cast<LONG>(bmp.size()),
                              static_cast<const void*>(bmp.data()), 0),
            1);
  ASSERT_EQ(fromSize.Create(screen.get(), 3, 2, 0), DD_OK);
  struct Case {
    ZarnSurface* surface;
    int expected;
  };
  // Each surface's memory is lost and restored, so IsLost reports DD_OK afterwards. Only pictures
  // made from a name or a resource can be drawn again, giving 0. Those made from memory or from a
  // size return -2, and their content is not checked.
  for (Case c :
       {Case{&fromFile, 0}, Case{&fromResource, 0}, Case{&fromMemory, -2}, Case{&fromSize, -2}}) {
    FillRaw(c.surface, 0x1234);
    zarn::testing::LoseSurface(c.surface->GetDDS());
    EXPECT_EQ(c.surface->Restore(), c.expected);
    EXPECT_EQ(c.surface->GetDDS()->IsLost(), DD_OK);
    if (c.expected == 0) {
      EXPECT_EQ(Pixels(c.surface), kPicture565);
    }
  }
}

// Lock on a lost surface restores it and reloads the picture before locking, so the 0x1234 fill is
// gone.
TEST_F(Surface, LockAndUnlockRestoreALostSurface) {
  std::string path = dir.Write("bana.bmp", bmp);
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), path.c_str(), 0), 1);
  FillRaw(&s, 0x1234);
  zarn::testing::LoseSurface(s.GetDDS());
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.Unlock(), 0);
  EXPECT_EQ(Pixels(&s), kPicture565);

  // Lost while locked: the lock's memory is gone, and so is the lock; the unlock reports the
  // loss and gets the picture back.
  ASSERT_EQ(s.Lock(), 1);
  FillRaw(&s, 0x1234);
  zarn::testing::LoseSurface(s.GetDDS());
  // The loss is reported, yet the count drops to 0 and the picture is back.
  EXPECT_EQ(s.Unlock(), DDERR_SURFACELOST);
  EXPECT_EQ(s.GetLockCount(), 0);
  EXPECT_EQ(s.GetDDS()->IsLost(), DD_OK);
  EXPECT_EQ(Pixels(&s), kPicture565);
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.Unlock(), 0);
}

// A lock the display takes away while the program cannot get its memory back (not in front)
// is given up, not held for ever: once the program is back, the next lock restores.
TEST_F(Surface, ALockLostWhileInactiveIsGivenUp) {
  // The screen is opened on the fixture's window so that queued activation messages reach it once
  // PumpMessages runs. While the program is inactive, lost memory cannot be restored.
  OpenScreen open(window, 16);
  ASSERT_EQ(open.result, 0);
  std::string path = dir.Write("bana.bmp", bmp);
  ZarnSurface s;
  ASSERT_EQ(s.Create(open.screen, path.c_str(), 0), 1);
  ASSERT_EQ(s.Lock(), 1);
  ASSERT_EQ(s.Lock(), 2);
  zarn::testing::QueueActivate(false);
  PumpMessages();
  EXPECT_EQ(s.Unlock(), 1);  // the inner unlock leaves the platform alone
  EXPECT_EQ(s.Unlock(), DDERR_SURFACELOST);
  EXPECT_EQ(s.GetLockCount(), 0);
  EXPECT_EQ(s.GetDDS()->IsLost(), DDERR_SURFACELOST);
  // Still inactive: Lock passes on the loss and takes no lock.
  EXPECT_EQ(s.Lock(), DDERR_SURFACELOST);
  EXPECT_EQ(s.GetLockCount(), 0);
  zarn::testing::QueueActivate(true);
  PumpMessages();
  // Once active again, the next Lock restores the surface and reloads the picture from its file.
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.Unlock(), 0);
  EXPECT_EQ(Pixels(&s), kPicture565);
}

// A surface made from a size, lost while inactive, refuses Lock and SetColorKey without leaving a
// lock held. After reactivation it locks normally.
TEST_F(Surface, LockGivesUpWhenTheSurfaceCannotBeRestored) {
  OpenScreen open(window, 16);
  ASSERT_EQ(open.result, 0);
  ZarnSurface s;
  ASSERT_EQ(s.Create(open.screen, 8, 8, 0), DD_OK);
  zarn::testing::QueueActivate(false);
  PumpMessages();
  ASSERT_EQ(s.GetDDS()->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(s.Lock(), DDERR_SURFACELOST);
  EXPECT_EQ(s.GetLockCount(), 0);
  EXPECT_LT(s.SetColorKey(), 0);
  zarn::testing::QueueActivate(true);
  PumpMessages();
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.Unlock(), 0);
}

// With a Lock fault armed before the load, width, height and clip still come from the picture. The
// later Pixels read shows the picture in place.
TEST_F(Surface, APictureWhoseFirstLockFailsStillKnowsItsSize) {
  std::string path = dir.Write("bana.bmp", bmp);
  zarn::testing::ArmFault("ddraw.Lock");
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), path.c_str(), 1), 1);
  EXPECT_EQ(s.GetWidth(), 3);
  EXPECT_EQ(s.GetHeight(), 2);
  EXPECT_EQ(s.GetClipRect()->right, 3);
  EXPECT_EQ(Pixels(&s), kPicture565);
}

// The copy gets its own surface memory and its own mask. It copies the colour key, clip and file
// name, takes the next number, joins the list, and starts unlocked with no save name.
TEST_F(Surface, ACopyOwnsItsPictureMaskAndPlaceInTheList) {
  std::string path = dir.Write("bana.bmp", bmp);
  auto* source = new ZarnSurface();
  ASSERT_EQ(source->Create(screen.get(), path.c_str(), 1), 1);
  std::string mask = dir.Write("mask.bin", MaskFile(3, 2, 6));
  ASSERT_EQ(source->LoadAlphaMask(mask.c_str()), 1);
  ASSERT_EQ(source->SetColorKey(0x001F), DD_OK);
  RECT clip{1, 0, 3, 2};
  source->SetClipRect(&clip);
  ASSERT_EQ(source->Lock(), 1);  // a copy of a locked surface makes its own memory

  auto* copy = new ZarnSurface(*source);
  source->Unlock();
  ASSERT_NE(copy->GetDDS(), nullptr);
  EXPECT_NE(copy->GetDDS(), source->GetDDS());
  EXPECT_EQ(copy->GetWidth(), 3);
  EXPECT_EQ(copy->GetColorKey(), 0x001Fu);
  EXPECT_EQ(copy->GetClipRect()->left, 1);
  EXPECT_EQ(copy->GetSurfaceNumber(), source->GetSurfaceNumber() + 1);
  EXPECT_EQ(copy->GetLockCount(), 0);
  EXPECT_STREQ(copy->GetSaveName(), "");
  char name[256];
  EXPECT_EQ(std::string(copy->GetFileName(name)), path);
  // The whole picture, though the clip leaves only a part open.
  EXPECT_EQ(Pixels(copy), kPicture565);
  ASSERT_NE(copy->GetAlphaMask(), nullptr);
  EXPECT_NE(copy->GetAlphaMask(), source->GetAlphaMask());
  EXPECT_EQ(screen->Surfaces()->GetCount(), 2);
  delete source;  // the copy's mask and memory live on
  // Mask byte 5 is 5*7 = 35, still readable after the source is deleted.
  EXPECT_EQ(copy->GetAlphaMask()[5], 35);
  EXPECT_EQ(Peek(copy, 2, 1), kPicture565[5]);
  EXPECT_EQ(screen->Surfaces()->GetFirst(), copy);
  delete copy;
  EXPECT_EQ(screen->Surfaces()->GetCount(), 0);

  // A copy of nothing has nothing and does not join the list.
  ZarnSurface never;
  // Copying an uncreated surface gives another uncreated one, with number -1.
  ZarnSurface empty(never);
  EXPECT_EQ(empty.GetDDS(), nullptr);
  EXPECT_EQ(empty.GetSurfaceNumber(), -1);
  EXPECT_EQ(screen->Surfaces()->GetCount(), 0);
}

// Reload draws the file into the existing 2x1 surface from the top left without scaling, so only
// the first two pixels, red and green, land. A null name with no file of its own, or a missing
// file, returns -2.
TEST_F(Surface, ReloadReplacesTheTopLeftPartUnscaled) {
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 2, 1, 1), DD_OK);
  std::string path = dir.Write("bana.bmp", bmp);
  EXPECT_EQ(s.Reload(path.c_str()), DD_OK);
  EXPECT_EQ(Pixels(&s), (std::vector<uint32_t>{0xF800, 0x07E0}));
  EXPECT_EQ(s.Reload(nullptr), -2);  // no picture of its own
  EXPECT_EQ(s.Reload(dir.Path("missing.bmp").c_str()), -2);
}

// ---------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------

TEST_F(Surface, ClipRectCutsToTheClipOrRejects) {
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 100, 100, 1), DD_OK);
  RECT clip{20, 0, 100, 100};
  s.SetClipRect(&clip);
  struct Case {
    RECT in;
    int result;
    RECT out;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, 0, {10, 10, 20, 20}},      // ends where the clip begins
      {{100, 10, 120, 20}, 0, {100, 10, 120, 20}},  // begins where it ends
      {{30, 100, 40, 120}, 0, {30, 100, 40, 120}}, {{30, -20, 40, 0}, 0, {30, -20, 40, 0}},
      {{10, -5, 120, 50}, 1, {20, 0, 100, 50}},    {{30, 30, 40, 40}, 1, {30, 30, 40, 40}},
      {{50, 10, 50, 20}, 1, {50, 10, 50, 20}},  // no width, but inside
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(s.ClipRect(&r), c.result) << c.in.left << "," << c.in.top;
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

// Each edge is held inside the surface, and an inverted result is made empty at its left and top.
// {700,0,800,10} becomes {100,0,100,10}; {50,50,10,10} becomes {50,50,50,50}. A null clip resets
// to the whole surface.
TEST_F(Surface, SetClipRectStaysInsideTheSurface) {
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 100, 80, 1), DD_OK);
  struct Case {
    RECT in;
    RECT out;
  };
  const Case cases[] = {
      {{-5, -5, 10000, 10000}, {0, 0, 100, 80}}, {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{700, 0, 800, 10}, {100, 0, 100, 10}},  // beyond the right side: empty
      {{50, 50, 10, 10}, {50, 50, 50, 50}},    // inverted: empty
      {{-30, -30, -10, -10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    s.SetClipRect(&c.in);
    RECT r = *s.GetClipRect();
    EXPECT_EQ(r.left, c.out.left) << c.in.left << "," << c.in.top;
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  s.SetClipRect(nullptr);
  EXPECT_EQ(s.GetClipRect()->right, 100);
}

// The source rectangle is cut to the source clip, then the placement x,y to the destination clip.
// What the destination cuts on the left or top moves the source's left or top by the same amount
// and puts x or y on the clip edge. Trace "cut on every side": 100x100 at (-10,-20) into 64x48
// gives left 10, top 20, right 10+64=74 and bottom 20+48=68. A cut of the source's own left leaves
// x alone.
TEST_F(Surface, ClipBlitMovesTheSourceByWhatTheDestinationCut) {
  ZarnSurface source, big, small;
  ASSERT_EQ(source.Create(screen.get(), 100, 100, 1), DD_OK);
  ASSERT_EQ(big.Create(screen.get(), 640, 480, 1), DD_OK);
  ASSERT_EQ(small.Create(screen.get(), 64, 48, 1), DD_OK);
  struct Case {
    const char* name;
    ZarnSurface* dest;
    RECT sourceClip, destClip;
    RECT in;
    int x, y;
    int result;
    RECT out;
    int outX, outY;
  };
  const RECT all{0, 0, 10000, 10000};
  const Case cases[] = {
      {"source cut on the left: x stays",
       &big,
       all,
       all,
       {-10, 0, 20, 10},
       5,
       5,
       1,
       {0, 0, 20, 10},
       5,
       5},
      {"destination cut on the left",
       &big,
       all,
       all,
       {0, 0, 20, 10},
       -5,
       470,
       1,
       {5, 0, 20, 10},
       0,
       470},
      {"destination cut on the right",
       &big,
       all,
       all,
       {0, 0, 20, 10},
       630,
       0,
       1,
       {0, 0, 10, 10},
       630,
       0},
      {"destination cut at the bottom",
       &big,
       all,
       all,
       {0, 0, 20, 10},
       0,
       475,
       1,
       {0, 0, 20, 5},
       0,
       475},
      {"cut on every side",
       &small,
       all,
       all,
       {0, 0, 100, 100},
       -10,
       -20,
       1,
       {10, 20, 74, 68},
       0,
       0},
      {"narrowed destination clip",
       &big,
       all,
       {100, 100, 200, 200},
       {0, 0, 20, 10},
       95,
       95,
       1,
       {5, 5, 20, 10},
       100,
       100},
      {"narrowed source clip",
       &big,
       {10, 10, 50, 50},
       all,
       {0, 0, 100, 100},
       0,
       0,
       1,
       {10, 10, 50, 50},
       0,
       0},
      {"left of the destination", &big, all, all, {0, 0, 20, 10}, -20, 0, 0, {}, 0, 0},
      {"right of the destination", &big, all, all, {0, 0, 20, 10}, 640, 0, 0, {}, 0, 0},
      {"above the destination", &big, all, all, {0, 0, 20, 10}, 0, -10, 0, {}, 0, 0},
      {"below the destination", &big, all, all, {0, 0, 20, 10}, 0, 480, 0, {}, 0, 0},
      {"outside the source clip", &big, all, all, {100, 0, 120, 10}, 0, 0, 0, {}, 0, 0},
      {"inverted source rectangle", &big, all, all, {20, 0, 10, 10}, 0, 0, 0, {}, 0, 0},
      {"destination clip made empty",
       &big,
       all,
       {700, 0, 800, 10},
       {0, 0, 100, 10},
       600,
       0,
       0,
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source.SetClipRect(&c.sourceClip);
    // Clips persist between cases, so both are set again each time.
    c.dest->SetClipRect(&c.destClip);
    RECT r = c.in;
    int x = c.x, y = c.y;
    ASSERT_EQ(source.ClipBlit(c.dest, &x, &y, &r), c.result);
    // A rejected case leaves its rectangle and position unchecked.
    if (!c.result) continue;
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
  }
  RECT r{0, 0, 1, 1};
  int x = 0, y = 0;
  // A null destination is rejected with 0.
  EXPECT_EQ(source.ClipBlit(nullptr, &x, &y, &r), 0);
}

// ClipBlit answers at once where nothing is cut and cuts by the general rule elsewhere; both
// give the same result and rectangles, from any source rectangle up to a few vector steps
// wide, at and across every side of both clips, clips that reach past their surfaces included.
TEST_F(Surface, ClipBlitAnswersAsTheGeneralRuleDoes) {
  // Probe exposes the protected ClipBlitCut, the general cutting path, so its results can be
  // compared directly with ClipBlit's.
  struct Probe : ZarnSurface {
    using ZarnSurface::ClipBlitCut;
  };
  Probe source, dest;
  ASSERT_EQ(source.Create(screen.get(), 20, 19, 1), DD_OK);
  ASSERT_EQ(dest.Create(screen.get(), 24, 22, 1), DD_OK);
  const RECT sourceClips[] = {{0, 0, 20, 19}, {2, 1, 15, 14}, {-3, -2, 40, 30}};
  const RECT destClips[] = {{0, 0, 24, 22}, {4, 3, 19, 17}, {-5, -1, 30, 50}};
  int cut = 0, whole = 0;
  for (const RECT& sc : sourceClips)
    for (const RECT& dc : destClips) {
      // Written straight in, as GetClipRect lets a caller do: they may reach past the surfaces.
      *source.GetClipRect() = sc;
      *dest.GetClipRect() = dc;
      const RECT area = ClipArea(dc, 24, 22);
      // The sweep covers widths 0 to 17, a spread of heights, source lefts on and one past the
      // source's right edge (20-w, 21-w), and positions on and one past each side of the usable
      // destination area.
      for (int w = 0; w <= 17; ++w)
        for (int h : {0, 1, 2, 7, 16, 17})
          for (int left : {-1, 0, 1, 2, 3, 20 - w, 21 - w})
            for (int x : {-1, 0, 3, 4, 5, 14, int(area.right) - w, int(area.right) - w + 1})
              for (int y : {-1, 0, 3, 4, int(area.bottom) - h, int(area.bottom) - h + 1}) {
                const RECT in{left, 1, left + w, 1 + h};
                RECT fastRect = in, cutRect = in;
                int fastX = x, fastY = y, cutX = x, cutY = y;
                const int fast = source.ClipBlit(&dest, &fastX, &fastY, &fastRect);
                const int general = source.ClipBlitCut(&dest, &cutX, &cutY, &cutRect);
                ASSERT_EQ(fast, general) << w << "x" << h << " from " << left << " at " << x << ","
                                         << y << " clips " << sc.left << "," << dc.left;
                ASSERT_EQ(fastX, cutX);
                ASSERT_EQ(fastY, cutY);
                ASSERT_EQ(fastRect.left, cutRect.left);
                ASSERT_EQ(fastRect.top, cutRect.top);
                ASSERT_EQ(fastRect.right, cutRect.right);
                ASSERT_EQ(fastRect.bottom, cutRect.bottom);
                // A case counts as whole only when ClipBlit accepted it and the general rule moved
                // nothing. The two counters show both paths were exercised.
                const bool moved = cutX != x || cutY != y || cutRect.left != in.left ||
                                   cutRect.right != in.right || cutRect.bottom != in.bottom;
                (fast && !moved ? whole : cut) += 1;
              }
    }
  // Both ways were taken.
  EXPECT_GT(whole, 0);
  EXPECT_GT(cut, 0);
}

// ---------------------------------------------------------------------------------------------
// Alpha masks
// ---------------------------------------------------------------------------------------------

TEST_F(Surface, AlphaMaskFilesGoodAndBad) {
  // The mask's size must match the 64x64 surface. Short data is padded with 255 at the end, and
  // extra data is ignored. A size mismatch, negative sizes, a header cut short or a missing file
  // returns 0 and leaves no mask.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;  // empty: no file at all
    int result;
    size_t opaqueTail;  // bytes at the end that must be 255
  };
  const Case cases[] = {
      {"exact", MaskFile(64, 64, 4096), 1, 0},
      {"10 bytes short", MaskFile(64, 64, 4086), 1, 10},
      {"no data", MaskFile(64, 64, 0), 1, 4096},
      {"longer than needed", MaskFile(64, 64, 5000), 1, 0},
      {"height differs", MaskFile(64, 32, 2048), 0, 0},
      {"width differs", MaskFile(32, 64, 2048), 0, 0},
      {"negative size", MaskFile(-64, -64, 16), 0, 0},
      {"header cut short", {64, 0, 0, 0, 64, 0}, 0, 0},
      {"missing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnSurface s;
    ASSERT_EQ(s.Create(screen.get(), 64, 64, 1), DD_OK);
    std::string path = c.file.empty() ? dir.Path("missing.bin") : dir.Write("mask.bin", c.file);
    EXPECT_EQ(s.LoadAlphaMask(path.c_str()), c.result);
    if (!c.result) {
      EXPECT_EQ(s.GetAlphaMask(), nullptr);
      continue;
    }
    ASSERT_NE(s.GetAlphaMask(), nullptr);
    for (size_t i = 0; i < 4096; ++i) {
      // The last opaqueTail bytes must be 255; the rest keep MaskFile's i*7 pattern.
      uint8_t expected = i >= 4096 - c.opaqueTail ? 255 : static_cast<uint8_t>(i * 7);
      ASSERT_EQ(s.GetAlphaMask()[i], expected) << i;
    }
  }
}

// While a mask is held, LoadAlphaMask returns 0 and keeps it. SetAlphaMask replaces the mask by
// hand, even with its own pointer, and null clears it so a load works again. The second file has
// no data, so byte 15 becomes 255.
TEST_F(Surface, AlphaMaskIsKeptUntilReplacedByHand) {
  ZarnSurface s;
  ASSERT_EQ(s.Create(screen.get(), 4, 4, 1), DD_OK);
  EXPECT_EQ(s.LoadAlphaMask(nullptr), 0);
  std::string first = dir.Write("first.bin", MaskFile(4, 4, 16));
  std::vector<uint8_t> other = MaskFile(4, 4, 0);
  std::string second = dir.Write("second.bin", other);
  ASSERT_EQ(s.LoadAlphaMask(first.c_str()), 1);
  const uint8_t* mask = s.GetAlphaMask();
  EXPECT_EQ(s.LoadAlphaMask(second.c_str()), 0);  // a second load keeps the first
  EXPECT_EQ(s.GetAlphaMask(), mask);
  EXPECT_EQ(s.GetAlphaMask()[1], 7);

  EXPECT_EQ(s.SetAlphaMask(const_cast<uint8_t*>(mask)), 0);  // its own mask: still valid
  EXPECT_EQ(s.GetAlphaMask()[1], 7);
  uint8_t* mine = new uint8_t[16]();
  EXPECT_EQ(s.SetAlphaMask(mine), 0);
  EXPECT_EQ(s.GetAlphaMask(), mine);
  EXPECT_EQ(s.SetAlphaMask(nullptr), 0);
  EXPECT_EQ(s.GetAlphaMask(), nullptr);
  EXPECT_EQ(s.LoadAlphaMask(second.c_str()), 1);
  EXPECT_EQ(s.GetAlphaMask()[15], 255);
}

// A 300-character save name keeps its first 255 characters. A fresh surface has an empty font
// name; the buffer starts as "x" to show it was written.
TEST_F(Surface, NamesHoldAtMost255Characters) {
  ZarnSurface s;
  std::string longName(300, 'n');
  s.SetSaveName(longName.c_str());
  EXPECT_EQ(std::string(s.GetSaveName()), longName.substr(0, 255));
  s.SetSaveName("surface0001.bmp");
  EXPECT_STREQ(s.GetSaveName(), "surface0001.bmp");
  char buffer[256] = "x";
  EXPECT_STREQ(s.GetFontName(buffer), "");
}

}  // namespace
}  // namespace display_test
