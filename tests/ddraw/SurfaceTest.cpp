// Surfaces: creation and memory, locking, video memory, the flip chain and presenting, the
// windowed primary, lost surfaces, palettes, clippers and colour keys.
#include <functional>

#include "DdrawSupport.h"
#include "platform/gdi.h"

namespace ddtest {
namespace {

class SurfaceTest : public DdrawTest {};

// Every format at widths 1, 3 and 17 in system memory, the default caps: the lock must give the
// asked size, a pitch of at least width times bytes per pixel and a multiple of 16, the requested
// format, a surface pointer and poison in every pixel. For 24 bits and width 17 the pixels need 51
// bytes, so the pitch must be 64 or more.
TEST_F(SurfaceTest, EveryFormatLocksWithItsPitchFormatAndPoison) {
  auto dd = MakeDirectDraw();
  for (int kind : {8, 555, 565, 24, 32}) {
    for (int w : {1, 3, 17}) {
      SCOPED_TRACE(testing::Message() << kind << " bits, width " << w);
      auto s = MakeSurface(dd.get(), w, 2, kind);
      ASSERT_TRUE(s);
      Pixels p(s.get());
      ASSERT_TRUE(p.ok());
      EXPECT_EQ(p.width(), w);
      EXPECT_EQ(p.height(), 2);
      EXPECT_GE(p.pitch(), w * BytesOf(kind));
      EXPECT_EQ(p.pitch() % 16, 0);
      const DDSURFACEDESC2& d = p.desc();
      EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, Format(kind).dwRGBBitCount);
      EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, Format(kind).dwGBitMask);
      EXPECT_EQ(d.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY),
                DDSCAPS_SYSTEMMEMORY);
      EXPECT_TRUE(d.dwFlags & DDSD_LPSURFACE);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(p.get(x, y), Poison(kind)) << x << "," << y;
      EXPECT_NE(Poison(kind), 0u);
      // The whole of every row, padding included, is the surface's own memory.
      std::memset(p.row(0), 0, static_cast<size_t>(p.pitch()) * 2);
    }
  }
}

// A player sees black where nothing was drawn yet, also after a restore; tests ask for poison
// to see memory nothing drew, padding included.
TEST_F(SurfaceTest, NewAndRestoredMemoryIsBlackUnlessPoisoned) {
  // Each surface is checked twice: fresh, then after every byte was set to 0x5A and it was lost
  // and restored. Without poison every pixel and padding byte must read 0; with it pixels hold
  // Poison(kind) and padding bytes 0xCD. Width 300 gives rows far longer than one 16-byte pitch
  // step.
  auto dd = MakeDirectDraw();
  for (bool poison : {false, true}) {
    zarn::testing::PoisonSurfaces(poison);
    for (int kind : {8, 555, 565, 24, 32}) {
      for (int w : {1, 3, 17, 300}) {
        SCOPED_TRACE(testing::Message()
                     << (poison ? "poison " : "") << kind << " bits, width " << w);
        auto s = MakeSurface(dd.get(), w, 3, kind);
        ASSERT_TRUE(s);
        for (int round = 0; round < 2; ++round) {
          {
            Pixels p(s.get());
            ASSERT_TRUE(p.ok());
            // row counts the bytes the pixels of a line use; bytes from row up to the pitch are
            // padding. For 24 bits and width 17, row is 51 and padding starts at byte 51.
            const int row = w * BytesOf(kind);
            for (int y = 0; y < 3; ++y) {
              for (int x = 0; x < w; ++x)
                ASSERT_EQ(p.get(x, y), poison ? Poison(kind) : 0u) << x << "," << y << " " << round;
              for (long b = row; b < p.pitch(); ++b)
                ASSERT_EQ(p.row(y)[b], poison ? 0xCD : 0) << b << "," << y << " " << round;
            }
            // Filling the whole pitch, padding included, means round 1 passes only if Restore
            // rewrote every byte rather than keeping the old contents; the lock ends with this
            // block, before the loss.
            std::memset(p.row(0), 0x5A, static_cast<size_t>(p.pitch()) * 3);
          }
          zarn::testing::LoseSurface(s.get());
          ASSERT_EQ(s->Restore(), DD_OK);
        }
      }
    }
  }
}

// Locks are exclusive: unlocking with no lock gives DDERR_NOTLOCKED, a second lock gives
// DDERR_SURFACEBUSY even with DDLOCK_WAIT, and one unlock frees the surface.
TEST_F(SurfaceTest, LockIsExclusiveAndUnlockNeedsALock) {
  auto dd = MakeDirectDraw();
  auto s = MakeSurface(dd.get(), 8, 4, 565);
  DDSURFACEDESC2 a{}, b{};
  a.dwSize = b.dwSize = sizeof a;
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(s->Lock(nullptr, &a, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &b, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

  // The same memory every time; a part lock points into it.
  RECT part{2, 1, 5, 3};
  ASSERT_EQ(s->Lock(&part, &b, 0, nullptr), DD_OK);
  // The rect {2,1,5,3} starts at row 1, column 2 of a 565 surface, 2 bytes a pixel, so its pointer
  // lies one pitch plus 4 bytes past the full lock's.
  EXPECT_EQ(static_cast<uint8_t*>(b.lpSurface), static_cast<uint8_t*>(a.lpSurface) + a.lPitch + 4);
  s->Unlock(nullptr);
  // Each rect breaks one rule of the 8x4 surface: a negative left, a right of 9 past the width, a
  // left of 3 past its right of 2, and a bottom of 5 past the height.
  for (RECT bad : {RECT{-1, 0, 2, 2}, RECT{0, 0, 9, 2}, RECT{3, 0, 2, 2}, RECT{0, 0, 8, 5}})
    EXPECT_EQ(s->Lock(&bad, &b, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(s->Lock(nullptr, nullptr, 0, nullptr), DDERR_INVALIDPARAMS);
}

// Size rules come before memory: 20000 wide is invalid, while 16384 by 16384 at 4 bytes, 1 GiB, is
// refused for memory; a primary is refused because this object has no cooperative level.
TEST_F(SurfaceTest, CreationRefusals) {
  auto dd = MakeDirectDraw();
  struct Case {
    const char* what;
    DWORD flags;
    DWORD w, h;
    DWORD caps;
    int kind;
    HRESULT expected;
  } cases[] = {
      {"no height", DDSD_CAPS | DDSD_WIDTH, 4, 4, DDSCAPS_OFFSCREENPLAIN, 0, DDERR_INVALIDPARAMS},
      {"zero width", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0, 4, 0, 0, DDERR_INVALIDPARAMS},
      {"too wide", DDSD_WIDTH | DDSD_HEIGHT, 20000, 1, 0, 0, DDERR_INVALIDPARAMS},
      {"too many bytes", DDSD_WIDTH | DDSD_HEIGHT, 16384, 16384, 0, 32, DDERR_OUTOFMEMORY},
      {"both memories", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4,
       DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY, 0, DDERR_INVALIDCAPS},
      {"flip off-screen", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4, DDSCAPS_FLIP, 0,
       DDERR_INVALIDCAPS},
      {"unknown format", DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, 4, 4, 0, 12,
       DDERR_INVALIDPIXELFORMAT},
      {"primary before a level", DDSD_CAPS, 0, 0, DDSCAPS_PRIMARYSURFACE, 0,
       DDERR_NOCOOPERATIVELEVELSET},
  };
  for (const Case& c : cases) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = c.flags;
    d.dwWidth = c.w;
    d.dwHeight = c.h;
    d.ddsCaps.dwCaps = c.caps;
    // Format(12) falls to the default branch: bit count 12 with the masks of 24 and 32 bits, which
    // must be refused as a pixel format; s starts at 1 so each row also proves a refusal nulls it.
    if (c.kind) d.ddpfPixelFormat = Format(c.kind);
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(1);
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), c.expected) << c.what;
    EXPECT_EQ(s, nullptr) << c.what;
  }
}

// The description a lock fills carries a surface pointer, size and format; passed to CreateSurface
// it makes a new 5x3 surface with its own poisoned memory, neither the locked memory nor its
// 0x1234.
TEST_F(SurfaceTest, ALockedDescriptionMakesANewSurfaceWithItsOwnMemory) {
  auto dd = MakeDirectDraw();
  auto s = MakeSurface(dd.get(), 5, 3, 565);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  static_cast<uint16_t*>(d.lpSurface)[0] = 0x1234;
  s->Unlock(nullptr);
  IDirectDrawSurface7* raw = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &raw, nullptr), DD_OK);
  Ref<IDirectDrawSurface7> copy(raw);
  Pixels p(copy.get());
  EXPECT_NE(p.row(0), d.lpSurface);
  EXPECT_EQ(p.width(), 5);
  EXPECT_EQ(p.get(0, 0), Poison(565));
}

TEST_F(SurfaceTest, VideoMemoryBudgetAndSystemMemoryFallBack) {
  auto dd = MakeDirectDraw();
  // Each 16x16 565 surface takes pitch 32 times 16 rows, 512 bytes, as VideoMemoryInUse confirms,
  // so the 1024-byte budget takes two and the third is refused with nothing made.
  zarn::testing::SetVideoMemoryBudget(32 * 16 * 2);  // one 16x16 surface of 16 bits, pitch 32
  HRESULT hr;
  auto video = MakeSurface(dd.get(), 16, 16, 565, DDSCAPS_VIDEOMEMORY, &hr);
  ASSERT_EQ(hr, DD_OK);
  EXPECT_EQ(zarn::testing::VideoMemoryInUse(), 32 * 16);
  auto video2 = MakeSurface(dd.get(), 16, 16, 565, DDSCAPS_VIDEOMEMORY, &hr);
  EXPECT_EQ(hr, DD_OK);
  auto refused = MakeSurface(dd.get(), 16, 16, 565, DDSCAPS_VIDEOMEMORY, &hr);
  EXPECT_EQ(hr, DDERR_OUTOFVIDEOMEMORY);
  EXPECT_FALSE(refused);

  // The driver's choice lands in system memory once video memory is spent.
  auto chosen = MakeSurface(dd.get(), 16, 16, 565, 0);
  DDSCAPS2 caps{};
  ASSERT_EQ(chosen->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd->GetAvailableVidMem(nullptr, &total, &free), DD_OK);
  EXPECT_EQ(total, 1024u);
  EXPECT_EQ(free, 0u);

  // Releasing one video surface gives its 512 bytes back, so the next driver's-choice surface
  // lands in video memory.
  video.reset();
  auto chosen2 = MakeSurface(dd.get(), 16, 16, 565, 0);
  ASSERT_EQ(chosen2->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_VIDEOMEMORY);
}

// Under a 1000-byte budget the 0x6218 chain, two 640x480 buffers of 2 bytes, cannot fit and leaves
// front null; the 0x2A18 chain then succeeds in system memory as primary and front buffer.
TEST_F(SurfaceTest, FlipChainInVideoMemoryElseSystemMemory) {
  auto dd = OpenFullScreen();
  IDirectDrawSurface7* front = nullptr;
  zarn::testing::SetVideoMemoryBudget(1000);
  EXPECT_EQ(MakeChain(dd.get(), 0x6218, &front), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(front, nullptr);
  ASSERT_EQ(MakeChain(dd.get(), 0x2A18, &front), DD_OK);
  DDSCAPS2 caps{};
  front->GetCaps(&caps);
  EXPECT_EQ(caps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER),
            DDSCAPS_SYSTEMMEMORY | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER);
  IDirectDrawSurface7* another = nullptr;
  // Only one primary chain may live: a second is refused until the first front's Release reaches
  // 0.
  EXPECT_EQ(MakeChain(dd.get(), 0x2A18, &another), DDERR_PRIMARYSURFACEALREADYEXISTS);
  EXPECT_EQ(front->Release(), 0u);

  zarn::testing::SetVideoMemoryBudget(16L << 20);
  ASSERT_EQ(MakeChain(dd.get(), 0x6218, &front), DD_OK);
  Ref<IDirectDrawSurface7> chain(front);
  // With a 16 MiB budget the video chain fits and uses 2 * 640 * 2 * 480 = 1,228,800 bytes, two
  // buffers of the mode's size at 2 bytes a pixel.
  EXPECT_EQ(zarn::testing::VideoMemoryInUse(), 2 * 640 * 2 * 480);
  auto back = BackOf(front);
  back->GetCaps(&caps);
  EXPECT_EQ(caps.dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY),
            DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY);
  Pixels p(back.get());
  EXPECT_EQ(p.width(), 640);
  EXPECT_EQ(p.height(), 480);
  // The back buffer has the mode's 640x480 size and the 565 green mask the default host is
  // expected to give 16-bit modes.
  EXPECT_EQ(p.desc().ddpfPixelFormat.dwGBitMask, 0x7E0u);
}

// The chain's needs fail in this order: a normal level gives DDERR_NOEXCLUSIVEMODE, the 0x53 level
// with no mode set DDERR_INVALIDMODE, and in a mode 2 back buffers are unsupported while 0 is
// invalid.
TEST_F(SurfaceTest, FlipChainNeedsExclusiveModeASetModeAndOneBackBuffer) {
  auto dd = MakeDirectDraw();
  HWND w = MakeActiveWindow();
  IDirectDrawSurface7* front = nullptr;
  ASSERT_EQ(dd->SetCooperativeLevel(w, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(MakeChain(dd.get(), 0x6218, &front), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(w, 0x53), DD_OK);
  EXPECT_EQ(MakeChain(dd.get(), 0x6218, &front), DDERR_INVALIDMODE);
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = 0x6218;
  d.dwBackBufferCount = 2;
  EXPECT_EQ(dd->CreateSurface(&d, &front, nullptr), DDERR_UNSUPPORTED);
  d.dwBackBufferCount = 0;
  EXPECT_EQ(dd->CreateSurface(&d, &front, nullptr), DDERR_INVALIDPARAMS);
}

// Both release orders must free all video memory. The attached back buffer carries a reference
// from its front: released first it returns 1, while a front released first leaves it on the
// test's own reference.
TEST_F(SurfaceTest, FrontAndBackReleaseInEitherOrder) {
  auto dd = OpenFullScreen();
  for (bool frontFirst : {true, false}) {
    IDirectDrawSurface7* front = nullptr;
    ASSERT_EQ(MakeChain(dd.get(), 0x6218, &front), DD_OK);
    // BackOf's Ref holds the reference GetAttachedSurface added; release() moves it to the raw
    // pointer, so the test must release it itself.
    IDirectDrawSurface7* back = BackOf(front).release();
    if (frontFirst) {
      EXPECT_EQ(front->Release(), 0u);
      // The orphaned back buffer still works until it goes.
      Pixels(back).set(0, 0, 1);
      EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
      EXPECT_EQ(back->Release(), 0u);
    } else {
      EXPECT_EQ(back->Release(), 1u);
      EXPECT_EQ(front->Release(), 0u);
    }
  }
  EXPECT_EQ(zarn::testing::VideoMemoryInUse(), 0);
}

// Each step fills the back buffer, marks its bottom-right pixel white and flips. DDFLIP_WAIT moves
// the clock by at most one period to a vertical blank; DDFLIP_NOVSYNC moves it not at all. Each
// flip presents one frame in 24-bit RGB, so 0xF800 shows as 0xFF0000.
TEST_F(SurfaceTest, FlipPresentsTheBackBufferAndPacesOnlyWhenWaiting) {
  Chain chain = OpenChain(640, 480, 16);
  Ref<IDirectDrawSurface7>& front = chain.front;
  Ref<IDirectDrawSurface7>& back = chain.back;
  ASSERT_TRUE(back);
  const uint64_t period = 1000000 / 60;

  struct Step {
    DWORD flags;
    uint16_t colour;
    uint32_t rgb;
    bool paced;
  } steps[] = {
      {DDFLIP_WAIT, 0xF800, 0xFF0000, true},
      {DDFLIP_NOVSYNC, 0x07E0, 0x00FF00, false},
      {DDFLIP_WAIT, 0x001F, 0x0000FF, true},
  };
  for (const Step& s : steps) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = s.colour;
    // The fill needs no lock; the mark's Pixels lives only inside its braces, so its lock is gone
    // before the flip, which a lock held on the back would make return DDERR_SURFACEBUSY.
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    { Pixels(back.get()).set(639, 479, 0xFFFF); }
    long frames = zarn::testing::PresentedFrames();
    const uint64_t before = zarn::testing::NowMicroseconds();
    ASSERT_EQ(front->Flip(nullptr, s.flags), DD_OK);
    const uint64_t moved = zarn::testing::NowMicroseconds() - before;
    if (s.paced) {
      EXPECT_GT(moved, 0u);
      EXPECT_LE(moved, period);
    } else {
      EXPECT_EQ(moved, 0u);
    }
    EXPECT_EQ(zarn::testing::PresentedFrames(), ++frames);
    int w = 0, h = 0;
    auto frame = zarn::testing::LastFrame(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[0], s.rgb);
    // Index 480 * 640 - 1 is pixel (639, 479), the white mark, 0xFFFF in 565 and 0xFFFFFF shown.
    EXPECT_EQ(frame[480 * 640 - 1], 0xFFFFFFu);
    // The front now holds the frame; the back buffer the one shown before.
    EXPECT_EQ(Pixels(front.get()).get(0, 0), s.colour);
  }
  // Flips swap the buffers: after step 2 the front is green and the back red; after step 3 the
  // front is blue and the back green, 0x07E0.
  EXPECT_EQ(Pixels(back.get()).get(0, 0), 0x07E0u);

  // Flipping from the back buffer, or to the front itself, is refused; a lock held on the back
  // makes the flip busy, and once it is gone naming the back buffer as target is allowed.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  EXPECT_EQ(front->Flip(front.get(), DDFLIP_WAIT), DDERR_INVALIDPARAMS);
  {
    Pixels held(back.get());
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  }
  EXPECT_EQ(front->Flip(back.get(), DDFLIP_WAIT), DD_OK);
}

// The full-screen front buffer is what the display shows at every refresh: whatever draws
// into it shows at the next vertical blank; the back buffer shows only when flipped.
TEST_F(SurfaceTest, DrawingIntoTheFrontBufferShowsAtTheNextVerticalBlank) {
  // shownAt reads a pixel of the last frame the display took, 0xDEAD when none was taken;
  // waitForTheBlank waits for a vertical blank and checks the clock lands on a multiple of the
  // period.
  Chain chain = OpenChain(640, 480, 16);
  Ref<IDirectDraw7>& dd = chain.dd;
  Ref<IDirectDrawSurface7>& front = chain.front;
  Ref<IDirectDrawSurface7>& back = chain.back;
  ASSERT_TRUE(back);
  auto picture = MakeSurface(dd.get(), 8, 8);
  Pixels(picture.get()).paint([](int, int) { return 0x07E0u; });
  auto shownAt = [](int x, int y) {
    int w = 0, h = 0;
    auto shown = zarn::testing::LastFrame(&w, &h);
    return shown.empty() ? 0xDEADu : shown[static_cast<size_t>(y) * w + x];
  };
  auto waitForTheBlank = [&] {
    ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    EXPECT_EQ(zarn::testing::NowMicroseconds() % (1000000 / 60), 0u);
  };
  using Draw = std::function<void(IDirectDrawSurface7*)>;
  const struct {
    const char* name;
    Draw draw;
    uint32_t rgb;  // what the display then shows at (3, 2)
  } draws[] = {
      {"ColourFill",
       [](IDirectDrawSurface7* s) {
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = 0xF800;
         EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
       },
       0xFF0000},
      {"BltFast",
       [&](IDirectDrawSurface7* s) {
         EXPECT_EQ(s->BltFast(0, 0, picture.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
       },
       0x00FF00},
      {"Lock", [](IDirectDrawSurface7* s) { Pixels(s).set(3, 2, 0x001F); }, 0x0000FF},
      {"DeviceContext",
       [](IDirectDrawSurface7* s) {
         HDC dc = nullptr;
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         SetPixel(dc, 3, 2, RGB(255, 255, 255));
         EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
       },
       0xFFFFFF},
  };
  // For each way of drawing: into the back buffer, the shown pixel must not change even after a
  // blank; into the front, not until the next blank, then it shows d.rgb. Each round's colour
  // starts the next round, since the front keeps it.
  uint32_t before = shownAt(3, 2);
  for (const auto& d : draws) {
    SCOPED_TRACE(d.name);
    d.draw(back.get());
    waitForTheBlank();
    EXPECT_EQ(shownAt(3, 2), before);
    d.draw(front.get());
    EXPECT_EQ(shownAt(3, 2), before);
    waitForTheBlank();
    EXPECT_EQ(shownAt(3, 2), d.rgb);
    before = d.rgb;
  }
  // Lost memory is not shown, and the wait keeps the display's pace all the same.
  Pixels(front.get()).set(3, 2, 0);
  // The front's (3,2) was just set to 0, then every video surface is lost; the blank still lands
  // on the period, but the shown pixel stays the last round's white.
  zarn::testing::LoseVideoSurfaces();
  waitForTheBlank();
  EXPECT_EQ(shownAt(3, 2), before);
}

// The display shows a flipped picture from the program's memory; whatever then changes that
// memory before anything looks, the last frame stays the picture that was presented.
TEST_F(SurfaceTest, TheLastFrameIsWhatWasPresentedWhateverThenChangesItsMemory) {
  using Change = std::function<void(Chain&)>;
  // After a flip of the painted back buffer each change touches the buffers, and the raw last
  // frame must still hold x * 31 + y kept to 16 bits: (7,2) gives 219 and (639,479) gives 20288.
  const struct {
    const char* name;
    Change change;
  } changes[] = {
      {"written through a lock", [](Chain& c) { Pixels(c.front.get()).set(3, 2, 0x001F); }},
      {"drawn on through a device context",
       [](Chain& c) {
         HDC dc = nullptr;
         ASSERT_EQ(c.front->GetDC(&dc), DD_OK);
         SetPixel(dc, 3, 2, RGB(255, 255, 255));
         ASSERT_EQ(c.front->ReleaseDC(dc), DD_OK);
       }},
      {"filled",
       [](Chain& c) {
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = 0xF800;
         ASSERT_EQ(c.front->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
       }},
      {"copied onto",
       [](Chain& c) {
         auto picture = MakeSurface(c.dd.get(), 8, 8);
         Pixels(picture.get()).paint([](int, int) { return 0x07E0u; });
         ASSERT_EQ(c.front->BltFast(0, 0, picture.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
       }},
      {"lost and restored",
       [](Chain& c) {
         zarn::testing::LoseVideoSurfaces();
         ASSERT_EQ(c.front->Restore(), DD_OK);
       }},
      {"released",
       [](Chain& c) {
         c.back.reset();
         c.front.reset();
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    // A new machine for every change, since "released" drops the chain and "lost and restored"
    // loses every video surface.
    PoisonedMachine();
    Chain c = OpenChain(640, 480, 16);
    ASSERT_TRUE(c.back);
    Pixels(c.back.get()).paint([](int x, int y) {
      return static_cast<uint32_t>(x * 31 + y) & 0xFFFF;
    });
    ASSERT_EQ(c.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    change.change(c);
    int w = 0, h = 0, bits = 0;
    long pitch = 0;
    const std::vector<uint8_t> shown = zarn::testing::LastFrameRaw(&w, &h, &pitch, &bits);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    ASSERT_EQ(bits, 16);
    for (int y : {0, 2, 7, 479})
      for (int x : {0, 3, 7, 639}) {
        const size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 2;
        // Frame pixels are 2 bytes each, low byte first, at y * pitch + 2x, so the check joins the
        // two bytes the same way.
        ASSERT_EQ(uint32_t{shown[at]} | uint32_t{shown[at + 1]} << 8,
                  static_cast<uint32_t>(x * 31 + y) & 0xFFFF)
            << x << "," << y;
      }
  }
}

// The front buffer is shown at a vertical-blank wait while the program still holds its memory
// (a lock or a device context): what it writes there afterwards was never shown.
TEST_F(SurfaceTest, AFrontShownWhileBusyKeepsTheFrameOfThatMoment) {
  using Hold = std::function<void(Chain&, const std::function<void()>& whileHeld)>;
  // Each hold keeps a lock or device context on the front, runs whileHeld inside it and only then
  // writes red at (0,0) and (5,1). The blank wait inside presents the first frame although the
  // front is busy, and that frame must keep the blue of that moment: 0x001F raw and 0x0000FF as
  // RGB.
  const struct {
    const char* name;
    Hold hold;
  } holds[] = {
      {"locked",
       [](Chain& c, const std::function<void()>& whileHeld) {
         Pixels p(c.front.get());
         whileHeld();
         p.set(0, 0, 0xF800);
         p.set(5, 1, 0xF800);
       }},
      {"holding a device context",
       [](Chain& c, const std::function<void()>& whileHeld) {
         HDC dc = nullptr;
         ASSERT_EQ(c.front->GetDC(&dc), DD_OK);
         whileHeld();
         SetPixel(dc, 0, 0, RGB(255, 0, 0));
         SetPixel(dc, 5, 1, RGB(255, 0, 0));
         ASSERT_EQ(c.front->ReleaseDC(dc), DD_OK);
       }},
  };
  for (const auto& hold : holds) {
    SCOPED_TRACE(hold.name);
    PoisonedMachine();
    Chain c = OpenChain(640, 480, 16);
    ASSERT_TRUE(c.front);
    Pixels(c.front.get()).paint([](int, int) { return 0x001Fu; });
    hold.hold(c, [&] {
      ASSERT_EQ(c.dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
      EXPECT_EQ(zarn::testing::PresentedFrames(), 1);
    });
    int w = 0, h = 0, bits = 0;
    long pitch = 0;
    const std::vector<uint8_t> raw = zarn::testing::LastFrameRaw(&w, &h, &pitch, &bits);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(bits, 16);
    const std::vector<uint32_t> rgb = zarn::testing::LastFrame(&w, &h);
    ASSERT_EQ(rgb.size(), 640u * 480u);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 1}}) {
      const size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 2;
      EXPECT_EQ(uint32_t{raw[at]} | uint32_t{raw[at + 1]} << 8, 0x001Fu) << x << "," << y;
      EXPECT_EQ(rgb[static_cast<size_t>(y) * 640 + x], 0x0000FFu) << x << "," << y;
    }
  }
}

// A 32-bit host; the window is placed at (100,50) and sized 64x32, while the windowed primary
// covers the whole 1024x768 desktop, not just the window.
TEST_F(SurfaceTest, WindowedPrimaryShowsTheClientArea) {
  zarn::testing::HeadlessConfig c;
  c.pixelFormat = 32;
  PoisonedMachine(c);
  HWND w = MakeActiveWindow();
  SetWindowPos(w, HWND_TOP, 100, 50, 64, 32, 0);
  auto dd = MakeDirectDraw();
  ASSERT_EQ(dd->SetCooperativeLevel(w, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* raw = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &raw, nullptr), DD_OK);
  Ref<IDirectDrawSurface7> primary(raw);
  ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.dwWidth, 1024u);
  EXPECT_EQ(d.dwHeight, 768u);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);

  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, w), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  // Release returns 1 because the primary now holds its own reference to the clipper.
  EXPECT_EQ(clipper->Release(), 1u);

  // A 32x16 back buffer stretched over the window, which pokes out of the desktop on no side;
  // the target reaches past the window so the clip shows.
  auto back = MakeSurface(dd.get(), 32, 16);
  Pixels(back.get()).paint([](int x, int y) { return static_cast<uint32_t>(y << 8 | x); });
  // The target is 64 by 40 from (100,50), 8 rows taller than the window, whose 32 rows end before
  // row 82; the frame taken is only the window's 64x32.
  RECT target{100, 50, 100 + 64, 50 + 40};
  ASSERT_EQ(primary->Blt(&target, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  int fw = 0, fh = 0;
  auto frame = zarn::testing::LastFrame(&fw, &fh);
  // For row 31: 63 * 16 / 80 = 12.6, so source row 12; column 63 shows source column 31, giving 12
  // << 8 | 31.
  ASSERT_EQ(fw, 64);
  ASSERT_EQ(fh, 32);
  // Destination row r of 40 shows source row floor((2r + 1) * 16 / 80); column c of 64 shows
  // source column floor(c / 2).
  for (int r : {0, 2, 3, 31})
    for (int col : {0, 1, 63})
      EXPECT_EQ(frame[r * 64 + col], static_cast<uint32_t>(((2 * r + 1) * 16 / 80) << 8 | col / 2))
          << r << "," << col;
  // Outside the window nothing was drawn.
  EXPECT_EQ(Pixels(primary.get()).get(99, 50), Poison(32));
  // Row 82 lies inside the target but just below the window, so the clipper kept it poisoned, as
  // it did column 99 left of the window.
  EXPECT_EQ(Pixels(primary.get()).get(100, 82), Poison(32));
}

// A flip chain plus 8x8 video and system surfaces holding 0x1234 at (0,0), with the back buffer
// locked. Deactivation, queued then pumped, loses the chain and the video surface but not system
// memory.
TEST_F(SurfaceTest, LostOnDeactivationAndRestoredOnlyWhenActive) {
  Chain chain = OpenChain();
  Ref<IDirectDraw7>& dd = chain.dd;
  Ref<IDirectDrawSurface7>& front = chain.front;
  Ref<IDirectDrawSurface7>& back = chain.back;
  ASSERT_TRUE(back);
  auto video = MakeSurface(dd.get(), 8, 8, 0, DDSCAPS_VIDEOMEMORY);
  auto system = MakeSurface(dd.get(), 8, 8, 0, DDSCAPS_SYSTEMMEMORY);
  Pixels(system.get()).set(0, 0, 0x1234);
  Pixels(video.get()).set(0, 0, 0x1234);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);

  zarn::testing::QueueActivate(false);
  Pump();
  for (IDirectDrawSurface7* s : {front.get(), back.get(), video.get()})
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  // Lost while locked: the unlock reports the loss and gives the lock back all the same.
  EXPECT_EQ(back->Unlock(nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(back->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(video->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(video->BltFast(0, 0, system.get(), nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(system->BltFast(0, 0, video.get(), nullptr, 0), DDERR_SURFACELOST);
  HDC dc = nullptr;
  EXPECT_EQ(video->GetDC(&dc), DDERR_SURFACELOST);
  // A lost chain shows nothing, but a flip that waits for the vertical blank still waits.
  const long frames = zarn::testing::PresentedFrames();
  const uint64_t period = 1000000 / 60;
  for (DWORD flags : {DWORD{DDFLIP_WAIT}, DWORD{0}, DWORD{DDFLIP_NOVSYNC}}) {
    SCOPED_TRACE(flags);
    const uint64_t before = zarn::testing::NowMicroseconds();
    EXPECT_EQ(front->Flip(nullptr, flags), DDERR_SURFACELOST);
    const uint64_t waited = zarn::testing::NowMicroseconds() - before;
    // Flags 0 waits like DDFLIP_WAIT; only DDFLIP_NOVSYNC returns without moving the clock, and no
    // flip of the lost chain presents a frame.
    if (flags & DDFLIP_NOVSYNC) {
      EXPECT_EQ(waited, 0u);
    } else {
      EXPECT_GT(waited, 0u);
      EXPECT_LE(waited, period);
      EXPECT_EQ((before + waited) % period, 0u);  // to the next vertical blank
    }
  }
  EXPECT_EQ(zarn::testing::PresentedFrames(), frames);

  // Restore while inactive gives DDERR_WRONGMODE; after activation is queued and pumped, restoring
  // the front also restores its back buffer.
  EXPECT_EQ(front->Restore(), DDERR_WRONGMODE);
  EXPECT_EQ(video->Restore(), DDERR_WRONGMODE);
  zarn::testing::QueueActivate(true);
  Pump();
  // Restoring the front brings the back buffer with it, with fresh (poisoned) pixels.
  EXPECT_EQ(front->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  // Restored memory is new: the back buffer and the video surface read the 565 poison, while the
  // system surface, never lost, keeps 0x1234.
  EXPECT_EQ(Pixels(back.get()).get(5, 5), Poison(565));
  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(Pixels(video.get()).get(0, 0), Poison(565));
  EXPECT_EQ(Pixels(system.get()).get(0, 0), 0x1234u);
  EXPECT_EQ(front->Restore(), DD_OK);  // not lost: nothing to do
}

// Setting the current mode again loses nothing; another mode loses video surfaces, which refuse to
// restore until the first mode is back.
TEST_F(SurfaceTest, AModeChangeLosesSurfacesUntilTheModeIsBack) {
  auto dd = OpenFullScreen(640, 480, 16);
  auto video = MakeSurface(dd.get(), 8, 8, 0, DDSCAPS_VIDEOMEMORY);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);  // the same mode: nothing lost
  EXPECT_EQ(video->IsLost(), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(video->Restore(), DDERR_WRONGMODE);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_EQ(video->Restore(), DD_OK);

  // Leaving exclusive mode ends the session: nothing made in it comes back.
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  // The normal level ends the session: the surface is lost, and even back at 0x53 in the same
  // 640x480x16 mode Restore answers DDERR_WRONGMODE.
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  ASSERT_EQ(dd->SetCooperativeLevel(window, 0x53), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_EQ(video->Restore(), DDERR_WRONGMODE);

  // A test can lose any surface, system memory too.
  auto system = MakeSurface(dd.get(), 4, 4);
  // LoseSurface works on system memory too, which restores at once, while LoseVideoSurfaces leaves
  // system memory alone.
  zarn::testing::LoseSurface(system.get());
  EXPECT_EQ(system->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->Restore(), DD_OK);
  zarn::testing::LoseVideoSurfaces();
  EXPECT_EQ(system->IsLost(), DD_OK);
}

// table[i] is {i, 255 - i, i / 2}, so entry 2 has green 253 and entry 10 red 10; creation needs
// DDPCAPS_8BIT and a table.
TEST_F(SurfaceTest, PaletteEntriesAreRangeChecked) {
  auto dd = MakeDirectDraw();
  PALETTEENTRY table[256];
  for (int i = 0; i < 256; ++i) table[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  IDirectDrawPalette* raw = nullptr;
  EXPECT_EQ(dd->CreatePalette(0, table, &raw, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT, nullptr, &raw, nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &raw, nullptr), DD_OK);
  Ref<IDirectDrawPalette> palette(raw);
  // The palette copies the table at creation, so GetEntries for index 10 still gives red 10 after
  // this change, not 99.
  table[10].peRed = 99;  // the palette keeps its own copy

  PALETTEENTRY out[256];
  // A range is valid when start + count is at most 256: {256, 0} is empty, {200, 57} ends at 257,
  // and {0xFFFFFFFF, 2} wraps to 1 in 32 bits yet is refused.
  struct Case {
    DWORD start, count;
    HRESULT expected;
  } cases[] = {{0, 256, DD_OK},
               {255, 1, DD_OK},
               {256, 0, DD_OK},
               {10, 1, DD_OK},
               {0, 257, DDERR_INVALIDPARAMS},
               {256, 1, DDERR_INVALIDPARAMS},
               {200, 57, DDERR_INVALIDPARAMS},
               {0xFFFFFFFF, 2, DDERR_INVALIDPARAMS}};
  for (const Case& c : cases) {
    EXPECT_EQ(palette->GetEntries(0, c.start, c.count, out), c.expected)
        << c.start << "+" << c.count;
    // SetEntries writes back what GetEntries just read into out, so passing rows leave every entry
    // as it was.
    EXPECT_EQ(palette->SetEntries(0, c.start, c.count, out), c.expected)
        << c.start << "+" << c.count;
  }
  ASSERT_EQ(palette->GetEntries(0, 10, 1, out), DD_OK);
  EXPECT_EQ(out[0].peRed, 10);
  PALETTEENTRY white{255, 255, 255, 0};
  ASSERT_EQ(palette->SetEntries(0, 3, 1, &white), DD_OK);
  ASSERT_EQ(palette->GetEntries(0, 2, 2, out), DD_OK);
  EXPECT_EQ(out[0].peGreen, 253);
  EXPECT_EQ(out[1].peBlue, 255);

  // Only 8-bit surfaces take one; getting it adds a reference.
  auto s16 = MakeSurface(dd.get(), 2, 2, 565);
  EXPECT_EQ(s16->SetPalette(palette.get()), DDERR_NOTPALETTIZED);
  EXPECT_EQ(s16->SetPalette(nullptr), DD_OK);
  auto s8 = MakeSurface(dd.get(), 2, 2, 8);
  IDirectDrawPalette* got = nullptr;
  EXPECT_EQ(s8->GetPalette(&got), DDERR_NOPALETTEATTACHED);
  EXPECT_EQ(got, nullptr);
  ASSERT_EQ(s8->SetPalette(palette.get()), DD_OK);
  ASSERT_EQ(s8->GetPalette(&got), DD_OK);
  EXPECT_EQ(got, palette.get());
  // GetPalette added a reference, so releasing it leaves 2, the test's and the surface's; after s8
  // goes, AddRef reaching 2 shows the surface gave its reference back.
  EXPECT_EQ(got->Release(), 2u);
  s8.reset();
  EXPECT_EQ(palette->AddRef(), 2u);
  palette->Release();
}

// An 8-bit mode whose front has a palette: index 7 filled into the back and flipped shows as the
// palette colour, {10,20,30} as 0x0A141E; frame index 5 is pixel (5,0).
TEST_F(SurfaceTest, APaletteColoursThe8BitDisplay) {
  Chain chain = OpenChain(640, 480, 8);
  Ref<IDirectDraw7>& dd = chain.dd;
  Ref<IDirectDrawSurface7>& front = chain.front;
  Ref<IDirectDrawSurface7>& back = chain.back;
  ASSERT_TRUE(back);
  PALETTEENTRY table[256] = {};
  table[7] = {10, 20, 30, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr), DD_OK);
  ASSERT_EQ(front->SetPalette(palette), DD_OK);
  palette->Release();

  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 7;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  int w = 0, h = 0;
  EXPECT_EQ(zarn::testing::LastFrame(&w, &h)[5], 0x0A141Eu);

  // A change of colours shows at once, without a flip.
  const long frames = zarn::testing::PresentedFrames();
  PALETTEENTRY red{255, 0, 0, 0};
  ASSERT_EQ(palette->SetEntries(0, 7, 1, &red), DD_OK);
  // SetEntries on the palette of the shown front presents one new frame at once, with index 7 now
  // red.
  EXPECT_EQ(zarn::testing::PresentedFrames(), frames + 1);
  EXPECT_EQ(zarn::testing::LastFrame(&w, &h)[5], 0xFF0000u);
}

// CreateClipper takes only flags 0; GetHWnd with no window gives DDERR_NOHWND and nulls got, which
// starts as w to show it; a handle of no window is refused.
TEST_F(SurfaceTest, ClipperKeepsItsWindow) {
  auto dd = MakeDirectDraw();
  HWND w = MakeActiveWindow();
  IDirectDrawClipper* raw = nullptr;
  EXPECT_EQ(dd->CreateClipper(1, &raw, nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->CreateClipper(0, &raw, nullptr), DD_OK);
  Ref<IDirectDrawClipper> clipper(raw);
  HWND got = w;
  EXPECT_EQ(clipper->GetHWnd(&got), DDERR_NOHWND);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(clipper->SetHWnd(0, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x999))),
            DDERR_INVALIDPARAMS);
  ASSERT_EQ(clipper->SetHWnd(0, w), DD_OK);
  ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
  EXPECT_EQ(got, w);

  auto s = MakeSurface(dd.get(), 4, 4);
  IDirectDrawClipper* attached = nullptr;
  EXPECT_EQ(s->GetClipper(&attached), DDERR_NOCLIPPERATTACHED);
  ASSERT_EQ(s->SetClipper(clipper.get()), DD_OK);
  ASSERT_EQ(s->GetClipper(&attached), DD_OK);
  // GetClipper adds a reference, so releasing it leaves 2; SetClipper(nullptr) then drops the
  // surface's, so AddRef reaches only 2.
  EXPECT_EQ(attached->Release(), 2u);
  ASSERT_EQ(s->SetClipper(nullptr), DD_OK);
  EXPECT_EQ(clipper->AddRef(), 2u);
  clipper->Release();
}

// For each format a DC sets pixel (2,1) to white: 0xFF in 8 bits, 0x7FFF in 555, 0xFFFF in 565,
// 0xFFFFFF in 24 and 32, the mask dropping a 32-bit pixel's top byte. While the DC is out, a
// second DC and a lock are refused.
TEST_F(SurfaceTest, DeviceContextsDrawIntoTheSurfaceMemory) {
  auto dd = MakeDirectDraw();
  struct Case {
    int kind;
    uint32_t white;
  } cases[] = {{8, 0xFF}, {555, 0x7FFF}, {565, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto s = MakeSurface(dd.get(), 4, 3, c.kind);
    HDC dc = nullptr, second = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    SetPixel(dc, 2, 1, RGB(255, 255, 255));
    // second holds no DC the surface handed out, so ReleaseDC refuses it; a DC released once gives
    // DDERR_NODC the next time.
    EXPECT_EQ(s->ReleaseDC(second), DDERR_INVALIDPARAMS);
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    {
      Pixels p(s.get());
      EXPECT_EQ(p.get(2, 1) & 0xFFFFFF, c.white);
      // (1,1) was never drawn and keeps the poison, so the DC wrote only its one pixel; under the
      // lock GetDC is busy in turn.
      EXPECT_EQ(p.get(1, 1), Poison(c.kind));
      EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    }
  }

  // An 8-bit context draws with the surface's palette.
  auto s = MakeSurface(dd.get(), 2, 2, 8);
  PALETTEENTRY table[256] = {};
  table[9] = {200, 100, 50, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr), DD_OK);
  ASSERT_EQ(s->SetPalette(palette), DD_OK);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // The palette is detached while the DC is out; the DC keeps its own reference, so Release leaves
  // 1, and RGB(200,100,50), entry 9's colour, is still stored as index 9.
  ASSERT_EQ(s->SetPalette(nullptr), DD_OK);
  EXPECT_EQ(palette->Release(), 1u);  // still held by the context
  SetPixel(dc, 0, 0, RGB(200, 100, 50));
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(Pixels(s.get()).get(0, 0), 9u);
}

// A source-blit key with low 0x10 and high 0x20 reads back as set while the destination-blit key
// stays unset; two kinds at once or none are refused, GetSurfaceDesc reports it with
// DDSD_CKSRCBLT, and a null key clears it.
TEST_F(SurfaceTest, ColourKeysAreKeptPerKind) {
  auto dd = MakeDirectDraw();
  auto s = MakeSurface(dd.get(), 4, 4);
  DDCOLORKEY key{0x10, 0x20}, got{};
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &got), DDERR_NOCOLORKEY);
  ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &got), DD_OK);
  EXPECT_EQ(got.dwColorSpaceLowValue, 0x10u);
  EXPECT_EQ(got.dwColorSpaceHighValue, 0x20u);
  EXPECT_EQ(s->GetColorKey(DDCKEY_DESTBLT, &got), DDERR_NOCOLORKEY);
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT | DDCKEY_DESTBLT, &key), DDERR_INVALIDPARAMS);
  EXPECT_EQ(s->SetColorKey(0, &key), DDERR_INVALIDPARAMS);
  DDSURFACEDESC2 d{};
  ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
  EXPECT_TRUE(d.dwFlags & DDSD_CKSRCBLT);
  EXPECT_EQ(d.ddckCKSrcBlt.dwColorSpaceHighValue, 0x20u);
  ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &got), DDERR_NOCOLORKEY);
}

}  // namespace
}  // namespace ddtest
