// Colour fills, copies, keyed copies, stretches and mirrors through Blt and BltFast, and the
// rectangle checks that keep every blit inside its surfaces.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "DdrawSupport.h"
#include "platform/gdi.h"

namespace ddtest {
namespace {

// Maps a format code to the bits its pixels hold: 8 gives 0xFF, 24 gives 0xFFFFFF, 32 gives all 32
// bits, and any other code (555 and 565 here) gives 0xFFFF.
uint32_t MaskOf(int kind) {
  return kind == 8 ? 0xFFu : kind == 24 ? 0xFFFFFFu : kind == 32 ? 0xFFFFFFFFu : 0xFFFFu;
}

// Distinct-looking pixel values for every position, top byte included on 32 bits.
uint32_t ValueAt(int kind, int x, int y) {
  // The arithmetic wraps modulo 2^32 in uint32_t before the mask cuts the value to the format's
  // width. The same (kind, x, y) always gives the same value, so tests can work out a copied pixel
  // from its source coordinates instead of reading the source back.
  return ((static_cast<uint32_t>(x) * 0x1F3u + static_cast<uint32_t>(y) * 0x3B7u + 0x55u) *
          2654435761u) &
         MaskOf(kind);
}

using Grid = std::vector<std::vector<uint32_t>>;

// Rows come first: g[y][x]. Two Grids compare equal with == only when every pixel matches, which
// is how whole surfaces are compared below.
Grid Snapshot(IDirectDrawSurface7* s) {
  Pixels p(s);
  Grid g(p.height(), std::vector<uint32_t>(p.width()));
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) g[y][x] = p.get(x, y);
  return g;
}

// Fills every pixel of the surface with ValueAt for the given format, so pixel (x, y) holds
// ValueAt(kind, x, y).
void Paint(IDirectDrawSurface7* s, int kind) {
  Pixels(s).paint([kind](int x, int y) { return ValueAt(kind, x, y); });
}

// The struct is value-initialised, so every field not set here is zero. Callers pass only a fill
// colour, only mirror flags, or neither.
DDBLTFX Fx(DWORD fill = 0, DWORD ddfx = 0) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = fill;
  fx.dwDDFX = ddfx;
  return fx;
}

class BltTest : public DdrawTest {
 protected:
  // The base SetUp runs first, then the DirectDraw object that every test in this fixture uses is
  // created.
  void SetUp() override {
    DdrawTest::SetUp();
    dd = MakeDirectDraw();
  }
  Ref<IDirectDraw7> dd;
};

// Only the low bytes of the fill value that fit a pixel are stored. For example, 0x1234AB on 8
// bits leaves 0xAB, 0xFFFF0001 on 565 leaves 0x0001, and on 32 bits the whole value, top byte
// included, is kept.
TEST_F(BltTest, ColourFillWritesTheRawValueInEveryFormat) {
  struct Case {
    int kind;
    DWORD value;
    uint32_t stored;
  } cases[] = {{8, 0x1234AB, 0xAB},
               {555, 0x12345678, 0x5678},
               {565, 0xFFFF0001, 0x0001},
               {24, 0x12ABCDEF, 0xABCDEF},
               {32, 0x12ABCDEF, 0x12ABCDEF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // 21 pixels per row: more than one block of the fill pattern, and a tail.
    auto s = MakeSurface(dd.get(), 23, 4, c.kind);
    // Right and bottom are exclusive, so this covers columns 1..21 and rows 1..2, which the inside
    // test below mirrors exactly.
    RECT r{1, 1, 22, 3};
    DDBLTFX fx = Fx(c.value);
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    Grid g = Snapshot(s.get());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 23; ++x) {
        bool inside = x >= 1 && x < 22 && y >= 1 && y < 3;
        // Every pixel outside the rectangle must still hold the format's Poison value, so the fill
        // may not write even one pixel past its row ends.
        ASSERT_EQ(g[y][x], inside ? c.stored : Poison(c.kind)) << x << "," << y;
      }
    // A null destination rectangle fills the whole surface; only the corner pixel is checked,
    // since (0,0) lies outside the earlier rectangle.
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(Snapshot(s.get())[0][0], c.stored);
  }
}

// Every case runs against the same 8x8 destination, and after each one the whole surface must
// still be Poison. So a refused call and an accepted empty one must both leave no pixel behind,
// and a stray write from one case would also fail every case after it.
TEST_F(BltTest, InvalidRectanglesAreRefusedAndEmptyOnesDrawNothing) {
  auto dst = MakeSurface(dd.get(), 8, 8, 565);
  auto src = MakeSurface(dd.get(), 4, 4, 565);
  Paint(src.get(), 565);
  IDirectDrawSurface7* d = dst.get();
  IDirectDrawSurface7* s = src.get();
  auto fill = [d](RECT r) {
    DDBLTFX fx = Fx(0x1234);
    return d->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  };
  auto blt = [d, s](RECT to, RECT from) { return d->Blt(&to, s, &from, DDBLT_WAIT, nullptr); };
  // Flags 0: no wait and no key, so only the rectangle checks decide the result.
  auto fast = [d, s](DWORD x, DWORD y, RECT from) { return d->BltFast(x, y, s, &from, 0); };
  struct Case {
    const char* what;
    std::function<HRESULT()> run;
    HRESULT expected;
  } cases[] = {
      {"fill left of the surface",
       [&] {
         return fill({-1, 0, 2, 2});
       },
       DDERR_INVALIDRECT},
      {"fill past the right",
       [&] {
         // Right 9 exceeds the width of 8; a right edge equal to the width would be allowed.
         return fill({0, 0, 9, 2});
       },
       DDERR_INVALIDRECT},
      {"fill past the bottom",
       [&] {
         return fill({0, 7, 2, 9});
       },
       DDERR_INVALIDRECT},
      {"fill inverted",
       [&] {
         return fill({3, 0, 2, 2});
       },
       DDERR_INVALIDRECT},
      {"fill empty",
       [&] {
         // Zero width with a valid position is accepted as a call that draws nothing, even though
         // its height is 3.
         return fill({2, 2, 2, 5});
       },
       DD_OK},
      {"source too wide",
       [&] {
         // A source right edge of 5 passes the 4-pixel-wide source, even though the destination
         // rectangle is valid.
         return blt({0, 0, 4, 4}, {0, 0, 5, 4});
       },
       DDERR_INVALIDRECT},
      {"source above",
       [&] {
         return blt({0, 0, 4, 4}, {0, -1, 4, 3});
       },
       DDERR_INVALIDRECT},
      {"source inverted",
       [&] {
         return blt({0, 0, 4, 4}, {2, 0, 1, 4});
       },
       DDERR_INVALIDRECT},
      {"destination past the corner",
       [&] {
         // The top-left corner (6,6) is on the surface, but right and bottom 10 pass the 8x8
         // edges.
         return blt({6, 6, 10, 10}, {0, 0, 4, 4});
       },
       DDERR_INVALIDRECT},
      {"destination inverted",
       [&] {
         return blt({4, 4, 0, 0}, {0, 0, 4, 4});
       },
       DDERR_INVALIDRECT},
      {"empty source",
       [&] {
         // A zero-width source returns DD_OK without drawing, even onto a non-empty 4x4
         // destination.
         return blt({0, 0, 4, 4}, {1, 1, 1, 3});
       },
       DD_OK},
      {"empty destination",
       [&] {
         // A zero-width destination placed exactly at the right edge (left = right = 8 = width)
         // counts as empty, not as out of bounds.
         return blt({8, 0, 8, 8}, {0, 0, 4, 4});
       },
       DD_OK},
      {"fast past the right",
       [&] {
         // At x = 5, the 4-pixel-wide source would end at column 9, past the width of 8.
         return fast(5, 0, {0, 0, 4, 4});
       },
       DDERR_INVALIDRECT},
      {"fast at a negative x",
       [&] {
         // 0xFFFFFFFF is -1 if read as a signed value; whether it is read that way or as a huge
         // unsigned x, the call is expected to be refused.
         return fast(0xFFFFFFFF, 0, {0, 0, 4, 4});
       },
       DDERR_INVALIDRECT},
      {"fast bad source",
       [&] {
         return fast(0, 0, {-1, 0, 2, 2});
       },
       DDERR_INVALIDRECT},
      {"fast empty source",
       [&] {
         // At (7,7) a 4x4 source would overflow, but an empty one must still be accepted.
         return fast(7, 7, {2, 2, 2, 2});
       },
       DD_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.expected) << c.what;
    for (const auto& row : Snapshot(d))
      for (uint32_t v : row) ASSERT_EQ(v, Poison(565)) << c.what;
  }
}

// The 4x3 source part at (1,1) is placed at (2,1), so destination (x, y) shows source (x - 1, y).
// For example, destination (2,1) shows source (1,1).
TEST_F(BltTest, OneToOneCopiesInEveryFormat) {
  for (int kind : {8, 555, 565, 24, 32}) {
    SCOPED_TRACE(kind);
    auto src = MakeSurface(dd.get(), 6, 5, kind);
    Paint(src.get(), kind);
    RECT from{1, 1, 5, 4};
    // BltFast and Blt get the same placement and must give identical surfaces, each onto a fresh
    // destination.
    for (bool fast : {true, false}) {
      auto dst = MakeSurface(dd.get(), 9, 7, kind);
      RECT to{2, 1, 6, 4};
      ASSERT_EQ(fast ? dst->BltFast(2, 1, src.get(), &from, DDBLTFAST_WAIT)
                     : dst->Blt(&to, src.get(), &from, DDBLT_WAIT, nullptr),
                DD_OK);
      Grid g = Snapshot(dst.get());
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
          bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
          ASSERT_EQ(g[y][x], inside ? ValueAt(kind, x - 1, y) : Poison(kind)) << x << "," << y;
        }
    }
    // Null rectangles: the whole source at the top-left of an equal destination.
    auto same = MakeSurface(dd.get(), 6, 5, kind);
    // With both rectangles null, the whole 6x5 source lands on a surface of equal size, so the two
    // snapshots must be identical.
    ASSERT_EQ(same->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(same.get()), Snapshot(src.get()));
  }
}

// BltFast onto a surface without a clipper takes its own short way to the row kernels; a
// clipper, or Blt, takes the general one. All three give the same pixels and results, at every
// size up to a few vector steps, from anywhere in the source, to anywhere on the destination,
// against its edges and past them.
TEST_F(BltTest, BltFastDrawsAsTheGeneralPathsDo) {
  // The destinations are 20x18; the width loop runs to 17 and the heights reach 17, so some blits
  // fit and others overhang.
  constexpr int kW = 20, kH = 18;
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  for (int kind : {8, 555, 565, 24, 32}) {
    SCOPED_TRACE(kind);
    // Every third pixel is the key, which on 32 bits differs from it in the fourth byte.
    const uint32_t key = 0x00123456u & MaskOf(kind);
    // Two extra rows leave room for the source rectangle's top offset of up to 2. The widest
    // source, left 2 plus width 17, ends at column 19, inside the 20 columns.
    auto src = MakeSurface(dd.get(), kW, kH + 2, kind);
    Pixels(src.get()).paint([&](int x, int y) {
      // On 32 bits the keyed pixels carry 0xAB in the top byte, so they are skipped only if the
      // key match ignores the fourth byte.
      return (x + y) % 3 == 0 ? (kind == 32 ? key | 0xAB000000u : key) : ValueAt(kind, x, y);
    });
    DDCOLORKEY ck{key, key};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
    auto plain = MakeSurface(dd.get(), kW, kH, kind);
    auto clipped = MakeSurface(dd.get(), kW, kH, kind);
    auto general = MakeSurface(dd.get(), kW, kH, kind);
    ASSERT_EQ(clipped->SetClipper(clipper), DD_OK);
    // The positions are: the origin; an inner offset; flush with the bottom-right corner; one
    // column past the right edge; and one row past the bottom edge.
    for (bool keyed : {false, true})
      for (int w = 0; w <= 17; ++w)
        for (int h : {0, 1, 2, 5, 16, 17})
          for (POINT at : {POINT{0, 0}, POINT{3, 1}, POINT{kW - w, kH - h}, POINT{kW - w + 1, 0},
                           POINT{0, kH - h + 1}}) {
            SCOPED_TRACE(testing::Message() << (keyed ? "keyed " : "") << w << "x" << h << " at "
                                            << at.x << "," << at.y);
            // The source offset cycles with the size. For example, w = 5 and h = 16 give from =
            // {2, 1, 7, 17}, so copies start from varying source columns and rows.
            const RECT from{w % 3, 2 - h % 3, w % 3 + w, 2 - h % 3 + h};
            const RECT to{at.x, at.y, at.x + w, at.y + h};
            // The three destinations are repainted with x and y swapped, so copied pixels mostly
            // differ from what was already there and a missed write shows.
            for (auto* d : {plain.get(), clipped.get(), general.get()})
              Pixels(d).paint([&](int x, int y) { return ValueAt(kind, y, x); });
            const auto x = static_cast<DWORD>(at.x), y = static_cast<DWORD>(at.y);
            const DWORD fast = keyed ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT;
            const HRESULT direct = plain->BltFast(x, y, src.get(), &from, fast);
            const HRESULT viaClipper = clipped->BltFast(x, y, src.get(), &from, fast);
            RECT asked = to;
            const HRESULT viaBlt = general->Blt(
                &asked, src.get(), &from, keyed ? DDBLT_KEYSRC | DDBLT_WAIT : DDBLT_WAIT, nullptr);
            // The at coordinates are never negative (kW - w is at least 3), so only the right and
            // bottom edges can leave the surface.
            const bool inside = to.right <= kW && to.bottom <= kH;
            // Without a clipper, an overhanging BltFast is refused, and Blt must give the same
            // result. When both are refused, the next check still holds because neither surface
            // changed.
            ASSERT_EQ(direct, inside ? DD_OK : DDERR_INVALIDRECT);
            ASSERT_EQ(viaBlt, direct);
            // With a clipper, every placement is accepted; the clipper cuts the copy to the
            // surface.
            ASSERT_EQ(viaClipper, DD_OK);
            const Grid drawn = Snapshot(plain.get());
            ASSERT_EQ(Snapshot(general.get()), drawn);
            // Past an edge the clipper draws what lies on the surface.
            const int shownW = std::min(w, kW - at.x), shownH = std::min(h, kH - at.y);
            // The refused call left plain untouched, so drawing just the visible part of the
            // source onto it gives what the clipped surface should now show.
            if (!inside && shownW > 0 && shownH > 0) {
              const RECT cut{from.left, from.top, from.left + shownW, from.top + shownH};
              ASSERT_EQ(plain->BltFast(x, y, src.get(), &cut, fast), DD_OK);
            }
            ASSERT_EQ(Snapshot(clipped.get()), Snapshot(plain.get()));
          }
  }
  clipper->Release();
}

TEST_F(BltTest, SourceKeysLeaveOutTheirRangeInEveryFormat) {
  const uint32_t kBackground = 0x5A5A5A5A;
  struct Case {
    int kind;
    DDCOLORKEY key;
    std::vector<uint32_t> pixels;
    std::vector<bool> transparent;
  } cases[] = {
      {8, {5, 5}, {5, 6, 4}, {true, false, false}},
      {8, {10, 20}, {9, 10, 15, 20, 21}, {false, true, true, true, false}},
      {555, {0x7C00, 0x7C00}, {0x7C00, 0x7C01, 0x3C00}, {true, false, false}},
      {565, {0xF81F, 0xF81F}, {0xF81F, 0xF81E, 0x001F}, {true, false, false}},
      {565, {0x0020, 0x0010}, {0x0020, 0x0010, 0x0018}, {false, false, false}},  // empty range
      {24, {0x00FF00, 0x00FF00}, {0x00FF00, 0x00FF01, 0x01FF00}, {true, false, false}},
      // 32 bits: only the low 24 bits of pixels take part.
      {32,
       {0x0000FF00, 0x0000FF00},
       {0xFF00FF00, 0x0000FF00, 0x0000FF01, 0x12000001},
       {true, true, false, false}},
      // Pixels are compared with the whole key: bits a pixel's key bits do not have (above
      // its size, a fourth byte) match no pixel, and cut a range to the values pixels have.
      {8, {0x105, 0x105}, {0x05, 0x06}, {false, false}},
      {565, {0x11234, 0x11234}, {0x1234, 0x1235}, {false, false}},
      {565, {0xFFF0, 0x1FFFF}, {0xFFF0, 0xFFFF, 0xFFEF}, {true, true, false}},
      {24, {0x100FF00, 0x100FF00}, {0x00FF00}, {false}},
      {32, {0xAA00FF00, 0xAA00FF00}, {0x0000FF00, 0x7700FF00, 0xAA00FF00}, {false, false, false}},
  };
  for (const Case& c : cases) {
    // A failing row is reported with its format and the key's low value in hex.
    SCOPED_TRACE(testing::Message() << c.kind << " key " << std::hex << c.key.dwColorSpaceLowValue);
    const int n = static_cast<int>(c.pixels.size());
    auto src = MakeSurface(dd.get(), n, 1, c.kind);
    {
      // The braces end p's lifetime before SetColorKey and the blits run.
      Pixels p(src.get());
      for (int i = 0; i < n; ++i) p.set(i, 0, c.pixels[i]);
    }
    DDCOLORKEY key = c.key;
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Each destination row has its own background, so a row copied from the one above shows.
    const uint32_t background[2] = {kBackground & MaskOf(c.kind), 0x3C3C3C3C & MaskOf(c.kind)};
    // BltFast, Blt one to one, Blt stretched to twice the size, Blt mirrored.
    for (int way = 0; way < 4; ++way) {
      SCOPED_TRACE(way);
      // Way 2 doubles both dimensions, giving a 2n x 2 destination, so each source pixel covers a
      // 2x2 block.
      const int scale = way == 2 ? 2 : 1;
      auto dst = MakeSurface(dd.get(), n * scale, scale, c.kind);
      // A colour fill, one row at a time, gives each row its own background.
      for (int y = 0; y < scale; ++y) {
        RECT line{0, y, n * scale, y + 1};
        DDBLTFX fill = Fx(background[y]);
        ASSERT_EQ(dst->Blt(&line, nullptr, nullptr, DDBLT_COLORFILL, &fill), DD_OK);
      }
      // Only way 3 passes these effects; the other ways ignore fx.
      DDBLTFX fx = Fx(0, DDBLTFX_MIRRORLEFTRIGHT);
      HRESULT hr = way == 0 ? dst->BltFast(0, 0, src.get(), nullptr, DDBLTFAST_SRCCOLORKEY)
                   : way == 3
                       ? dst->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC | DDBLT_DDFX, &fx)
                       : dst->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC, nullptr);
      ASSERT_EQ(hr, DD_OK);
      Grid g = Snapshot(dst.get());
      for (int y = 0; y < scale; ++y)
        for (int x = 0; x < n * scale; ++x) {
          // The mirror reads column n - 1 - x; the stretch reads x / scale. For example, at scale
          // 2, destination x = 3 shows source pixel 1.
          int i = way == 3 ? n - 1 - x : x / scale;
          EXPECT_EQ(g[y][x], c.transparent[i] ? background[y] : c.pixels[i]) << x << "," << y;
        }
    }
  }

  // A surface that never had a source key set makes both keyed calls fail with DDERR_NOCOLORKEY.
  auto plain = MakeSurface(dd.get(), 2, 2, 565);
  auto dst = MakeSurface(dd.get(), 2, 2, 565);
  EXPECT_EQ(dst->BltFast(0, 0, plain.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
  EXPECT_EQ(dst->Blt(nullptr, plain.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
}

TEST_F(BltTest, WideKeyedCopiesMatchAPixelByPixelReference) {
  struct Key {
    uint32_t low, high;
  } keys[] = {{0x20, 0x40}, {0, 0}, {0x50, 0x10}, {0, 0xFFFFFFFF}, {0xFFFFFF00, 0xFFFFFFFF}};
  for (int kind : {8, 555, 565, 24, 32}) {
    const uint32_t mask = MaskOf(kind);
    // On 32 bits only the low 24 bits of a pixel take part in the key test; other formats compare
    // all of their bits.
    const uint32_t compared = kind == 32 ? 0xFFFFFFu : mask;
    for (const Key& k : keys) {
      // The widths are either side of, and several times, common vector step sizes.
      for (int w : {7, 16, 33, 70}) {
        SCOPED_TRACE(testing::Message() << kind << " bits, width " << w << ", key " << k.low);
        auto src = MakeSurface(dd.get(), w, 3, kind);
        // Every third pixel falls in or next to the key's range.
        auto value = [&](int x, int y) {
          // The values run from low - 1 to low + 3, masked to the format. With low 0, the -1 wraps
          // to all ones of the format, just outside the range. With low 0x20, they are 0x1F
          // through 0x23.
          return x % 3 == 0 ? (k.low + static_cast<uint32_t>(x + y) % 5 - 1) & mask
                            : ValueAt(kind, x, y);
        };
        Pixels(src.get()).paint(value);
        DDCOLORKEY key{k.low, k.high};
        ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // One column of border on each side, plus one row above, surrounds the 3 copied rows at
        // (1,1), so any write past the copy shows against Poison.
        auto dst = MakeSurface(dd.get(), w + 2, 4, kind);
        ASSERT_EQ(dst->BltFast(1, 1, src.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
        Grid g = Snapshot(dst.get());
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < w + 2; ++x) {
            uint32_t want = Poison(kind);
            if (x >= 1 && x <= w && y >= 1) {
              uint32_t v = value(x - 1, y - 1);
              // The pixel's key bits against the range as it was given.
              uint32_t c = v & compared;
              // A pixel is copied unless its compared bits lie within [low, high]. An inverted
              // range therefore leaves every pixel copied.
              if (!(c >= k.low && c <= k.high)) want = v;
            }
            ASSERT_EQ(g[y][x], want) << x << "," << y;
          }
      }
    }
  }
}

// A picture drawn keyed again and again goes by its kept runs from its second copy on (here
// at any size); every copy still gives the pixel-by-pixel result, before and after each way of
// changing the picture (its memory, its key, the memory behind it), through whole and cut
// rectangles.
TEST_F(BltTest, RepeatedKeyedCopiesByRunsFollowEveryChangeOfThePicture) {
  zarn::testing::KeyedCopiesByRunsFrom(0);
  // The cut rectangle is 270x256, inset from every edge of the 300x260 picture, so cut copies
  // start mid-row and mid-column.
  constexpr int kW = 300, kH = 260;
  const RECT cut{20, 2, 290, 258};
  for (int kind : {8, 565, 24, 32}) {
    const uint32_t mask = MaskOf(kind);
    const uint32_t compared = kind == 32 ? 0xFFFFFFu : mask;
    // 0x5A fits in 8 bits, so the key is the same value in every format tested.
    const uint32_t key = 0x5A & mask;
    // A disc on the key with noise keyed inside it, rows keyed and opaque from end to end.
    auto value = [&](int x, int y) {
      const int dx = x - kW / 2, dy = y - kH / 2;
      const bool disc = dx * dx + dy * dy < 120 * 120 && (x * 7 + y * 3) % 29 != 0;
      if (y == 5) return ValueAt(kind, x, y) | 1;
      if (y == 6 || !disc) return key;
      return (ValueAt(kind, x, y) & compared) == key ? key ^ 1 : ValueAt(kind, x, y);
    };
    auto src = MakeSurface(dd.get(), kW, kH, kind);
    // Every pixel of this patch where (x + y) % 3 != 0 is the key, so copying it in plants many
    // keyed runs in the picture.
    auto other = MakeSurface(dd.get(), 64, 40, kind);
    Pixels(src.get()).paint(value);
    Pixels(other.get()).paint([&](int x, int y) {
      return (x + y) % 3 ? key : ValueAt(kind, y, x);
    });
    DDCOLORKEY ck{key, key};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
    // These track the key in force. The check lambda reads them by reference, so a new key changes
    // the reference too.
    uint32_t low = key, high = key;
    // The destination is 304x263, so the whole picture placed at (3,1) ends at column 303 and row
    // 261, inside it.
    auto dst = MakeSurface(dd.get(), kW + 4, kH + 3, kind);

    // One keyed copy, checked against the pixels as they were.
    auto check = [&](const char* after, int copy, const RECT* from) {
      SCOPED_TRACE(testing::Message() << kind << " bits, copy " << copy << " after " << after
                                      << (from ? ", cut" : ""));
      const Grid before = Snapshot(dst.get()), picture = Snapshot(src.get());
      const RECT r = from ? *from : RECT{0, 0, kW, kH};
      ASSERT_EQ(dst->BltFast(3, 1, src.get(), from, DDBLTFAST_SRCCOLORKEY), DD_OK);
      const Grid got = Snapshot(dst.get());
      for (int y = 0; y < kH + 3; ++y)
        for (int x = 0; x < kW + 4; ++x) {
          uint32_t want = before[y][x];
          // Maps a destination pixel back into the picture. For example, with the cut, destination
          // (3,1) maps to source (20,2).
          const int sx = x - 3 + r.left, sy = y - 1 + r.top;
          if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) {
            const uint32_t v = picture[sy][sx];
            if ((v & compared) < low || (v & compared) > high) want = v;
          }
          ASSERT_EQ(got[y][x], want) << x << "," << y;
        }
    };
    // The changes apply in order and build on one another. After each, three whole and three cut
    // copies are checked, so repeated copies must follow the latest state of the picture.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"a lock",
         [&] {
           Pixels p(src.get());
           // On row 100, every third column alternates between the key and an opaque value whose
           // low bit is set.
           for (int x = 0; x < kW; x += 3) p.set(x, 100, x % 2 ? key : ValueAt(kind, x, 0) | 1);
         }},
        {"a device context",
         [&] {
           HDC dc = nullptr;
           ASSERT_EQ(src->GetDC(&dc), DD_OK);
           // Row 120 is drawn through GDI rather than through a lock, which is another way of
           // changing the picture's memory.
           for (int x = 0; x < kW; x += 2) SetPixel(dc, x, 120, RGB(x, 255 - x, 90));
           ASSERT_EQ(src->ReleaseDC(dc), DD_OK);
         }},
        {"a fill",
         [&] {
           // key ^ 2 is 0x58, outside the single-value key, so this 50x170 block becomes opaque.
           DDBLTFX fx = Fx(key ^ 2);
           RECT r{40, 30, 90, 200};
           ASSERT_EQ(src->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
         }},
        {"a copy into it",
         [&] { ASSERT_EQ(src->BltFast(100, 50, other.get(), nullptr, 0), DD_OK); }},
        {"a keyed copy into it",
         [&] {
           ASSERT_EQ(other->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
           // The patch now carries the same key, so only its opaque pixels land, at (7,150); it
           // ends at (71,190), inside the picture.
           ASSERT_EQ(src->BltFast(7, 150, other.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
         }},
        {"a new key",
         [&] {
           // The new range starts at the compared bits of ValueAt(kind, 0, 0) and spans 0x30
           // values, unless that would pass 0xFFFFFF; in that case it stays a single value.
           low = ValueAt(kind, 0, 0) & compared;
           high = low + 0x30 > (compared & 0xFFFFFF) ? low : low + 0x30;
           DDCOLORKEY range{low, high};
           ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &range), DD_OK);
         }},
        {"loss and restore",
         [&] {
           zarn::testing::LoseSurface(src.get());
           ASSERT_EQ(src->Restore(), DD_OK);
           // The original picture is painted again so the copies after the restore read known
           // pixels.
           Pixels(src.get()).paint(value);
         }},
    };
    int copy = 0;
    for (const auto& change : changes) {
      change.second();
      for (int i = 0; i < 3; ++i) {
        check(change.first, ++copy, nullptr);
        check(change.first, ++copy, &cut);
      }
    }
  }
}

// The back buffer's picture drawn keyed, flipped away and drawn again: the copies follow the
// memory that the flip put behind it.
TEST_F(BltTest, KeyedCopiesFromTheBackBufferFollowItsFlips) {
  zarn::testing::KeyedCopiesByRunsFrom(0);
  // The chain is 640x480 at 16 bits; the destination is a separate 565 surface of the same size.
  Chain c = OpenChain(640, 480, 16);
  auto dst = MakeSurface(c.dd.get(), 640, 480, 565);
  // Low and high are both 0, so exactly the black pixels are transparent.
  DDCOLORKEY ck{0, 0};
  ASSERT_EQ(c.back->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
  // The surface is painted in 40x30 blocks: where (x/40 + y/30 + seed) % 3 is non-zero the block
  // is black (keyed); otherwise it is ValueAt with the low bit set, so it is never 0. The two
  // seeds give front and back different pictures.
  auto paint = [](IDirectDrawSurface7* s, uint32_t seed) {
    Pixels(s).paint([seed](int x, int y) {
      return (x / 40 + y / 30 + seed) % 3 ? 0u : ValueAt(565, x + seed, y) | 1;
    });
  };
  paint(c.front.get(), 1);
  paint(c.back.get(), 2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "after " << round << " flips");
    // The picture is read from the back buffer each round, after the flips so far, and is the
    // reference for all three copies.
    const Grid picture = Snapshot(c.back.get());
    for (int i = 0; i < 3; ++i) {
      // The destination is reset to 0x1234 before each copy, so keyed pixels show it and nothing
      // is left over from earlier copies.
      Pixels(dst.get()).paint([](int, int) { return 0x1234u; });
      ASSERT_EQ(dst->BltFast(0, 0, c.back.get(), nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
      const Grid got = Snapshot(dst.get());
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          ASSERT_EQ(got[y][x], picture[y][x] ? picture[y][x] : 0x1234u) << x << "," << y;
    }
    // Flipping swaps the memory behind the back buffer, so the next round's picture differs from
    // this round's.
    ASSERT_EQ(c.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  }
}

TEST_F(BltTest, OverlappingCopiesWithinOneSurface) {
  struct Case {
    const char* what;
    RECT from;
    RECT to;
    bool keyed;
  } cases[] = {
      {"down and right", {0, 0, 8, 8}, {1, 1, 9, 9}, false},
      {"up and left", {2, 2, 10, 10}, {0, 0, 8, 8}, false},
      {"right in the same rows", {0, 3, 7, 5}, {3, 3, 10, 5}, false},
      {"keyed, down", {0, 0, 8, 8}, {0, 2, 8, 10}, true},
      {"stretched over itself", {0, 0, 5, 5}, {2, 2, 10, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = MakeSurface(dd.get(), 10, 10, 565);
    Paint(s.get(), 565);
    // The key is set in every case, but only the keyed case asks for it; the SetColorKey result is
    // not checked.
    const uint32_t key = ValueAt(565, 1, 1);
    DDCOLORKEY k{key, key};
    s->SetColorKey(DDCKEY_SRCBLT, &k);
    Grid before = Snapshot(s.get());
    // Only the stretched case has unequal widths. It goes through Blt with flags 0, so it is never
    // keyed.
    const bool stretched = c.to.right - c.to.left != c.from.right - c.from.left;
    HRESULT hr = stretched ? s->Blt(&c.to, s.get(), &c.from, 0, nullptr)
                           : s->BltFast(c.to.left, c.to.top, s.get(), &c.from,
                                        c.keyed ? DDBLTFAST_SRCCOLORKEY : 0);
    ASSERT_EQ(hr, DD_OK);
    Grid after = Snapshot(s.get());
    const long sw = c.from.right - c.from.left, dw = c.to.right - c.to.left;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        uint32_t want = before[y][x];
        if (x >= c.to.left && x < c.to.right && y >= c.to.top && y < c.to.bottom) {
          // Nearest source, as in the stretch test. At ratio 1, floor((2i + 1) / 2) = i. For the
          // 5-onto-8 case, i = 7 gives 75 / 16 = 4. The expected values come from the picture
          // before the copy, so the copy must behave as if the source were read before any of it
          // is overwritten.
          int sx = c.from.left + static_cast<int>((2 * (x - c.to.left) + 1) * sw / (2 * dw));
          int sy = c.from.top + static_cast<int>((2 * (y - c.to.top) + 1) * sw / (2 * dw));
          uint32_t v = before[sy][sx];
          if (!(c.keyed && v == key)) want = v;
        }
        ASSERT_EQ(after[y][x], want) << x << "," << y;
      }
  }
}

TEST_F(BltTest, StretchesMapPixelsToTheirNearestSource) {
  // Destination pixel i of n shows source pixel floor((2i + 1) * m / (2n)) of m.
  struct Case {
    // m is the source length and n the destination length; sources lists the source index each
    // destination pixel must show.
    int m, n;
    std::vector<int> sources;
  } cases[] = {
      {4, 2, {1, 3}},
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {3, 5, {0, 0, 1, 2, 2}},
      {5, 3, {0, 2, 4}},
      {7, 3, {1, 3, 5}},
      {1, 4, {0, 0, 0, 0}},
      {4, 1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << " onto " << c.n);
    for (bool vertical : {false, true}) {
      auto src = vertical ? MakeSurface(dd.get(), 1, c.m, 565) : MakeSurface(dd.get(), c.m, 1, 565);
      // Because every pixel holds 100 plus its index, a destination pixel reveals which source
      // pixel it came from.
      Pixels(src.get()).paint([](int x, int y) { return static_cast<uint32_t>(100 + x + y); });
      auto dst = vertical ? MakeSurface(dd.get(), 1, c.n, 565) : MakeSurface(dd.get(), c.n, 1, 565);
      ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
      Pixels p(dst.get());
      for (int i = 0; i < c.n; ++i)
        EXPECT_EQ(vertical ? p.get(0, i) : p.get(i, 0), 100u + c.sources[i]) << i;
    }
  }

  // A larger source onto a smaller destination, both ways at once.
  auto big = MakeSurface(dd.get(), 16, 16, 32);
  Paint(big.get(), 32);
  auto small = MakeSurface(dd.get(), 4, 4, 32);
  // Each axis has 16 source pixels onto 4, so (2x + 1) * 16 / 8 = 4x + 2. For example, x = 0 takes
  // source 2 and x = 3 takes source 14.
  ASSERT_EQ(small->Blt(nullptr, big.get(), nullptr, 0, nullptr), DD_OK);
  Grid g = Snapshot(small.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(g[y][x], ValueAt(32, 4 * x + 2, 4 * y + 2));

  // Clipping cuts what is drawn, never which source pixel a destination pixel shows.
  auto row = MakeSurface(dd.get(), 4, 1, 565);
  Pixels(row.get()).paint([](int x, int) { return static_cast<uint32_t>(100 + x); });
  auto clipped = MakeSurface(dd.get(), 8, 1, 565);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  clipped->SetClipper(clipper);
  clipper->Release();
  // The 12-wide destination starts 4 columns off the left edge. Visible column x is destination
  // pixel i = x + 4 of 12, showing floor((2i + 1) * 4 / 24). For example, x = 0 gives 36 / 24 = 1,
  // and x = 7 gives 92 / 24 = 3.
  RECT to{-4, 0, 8, 1};
  ASSERT_EQ(clipped->Blt(&to, row.get(), nullptr, 0, nullptr), DD_OK);
  const int expected[] = {1, 1, 2, 2, 2, 3, 3, 3};
  Pixels p(clipped.get());
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p.get(x, 0), 100u + expected[x]) << x;
}

TEST_F(BltTest, MirrorsFlipAcrossTheirAxis) {
  auto src = MakeSurface(dd.get(), 3, 2, 24);
  Paint(src.get(), 24);
  struct Case {
    DWORD fx;
    int width;
    // The column and row functions give the source coordinates shown at destination (x, y).
    std::function<int(int)> column;
    std::function<int(int)> row;
  } cases[] = {
      {DDBLTFX_MIRRORLEFTRIGHT, 3, [](int x) { return 2 - x; }, [](int y) { return y; }},
      {DDBLTFX_MIRRORUPDOWN, 3, [](int x) { return x; }, [](int y) { return 1 - y; }},
      {DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN, 3, [](int x) { return 2 - x; },
       [](int y) { return 1 - y; }},
      {0, 3, [](int x) { return x; }, [](int y) { return y; }},
      // Mirrored and stretched: 3 source columns over 6, from the right.
      {DDBLTFX_MIRRORLEFTRIGHT, 6, [](int x) { return 2 - (2 * x + 1) * 3 / 12; },
       [](int y) { return y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fx << " width " << c.width);
    auto dst = MakeSurface(dd.get(), c.width, 2, 24);
    DDBLTFX fx = Fx(0, c.fx);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX | DDBLT_WAIT, &fx), DD_OK);
    Grid g = Snapshot(dst.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(g[y][x], ValueAt(24, c.column(x), c.row(y)));
  }

  auto dst = MakeSurface(dd.get(), 3, 2, 24);
  DDBLTFX fx = Fx(0, DDBLTFX_MIRRORUPDOWN);
  // DDBLT_DDFX with no DDBLTFX is refused.
  EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, nullptr), DDERR_INVALIDPARAMS);
  fx.dwDDFX = 0x100;
  // An effect bit other than the two mirrors is expected to be reported as unsupported.
  EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, &fx), DDERR_UNSUPPORTED);
  zarn::testing::RefuseMirrorBlits(true);
  fx.dwDDFX = DDBLTFX_MIRRORUPDOWN;
  // After RefuseMirrorBlits(true), the same mirror request is expected to fail with
  // DDERR_NOMIRRORHW.
  EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, &fx), DDERR_NOMIRRORHW);
  // None of the three failed calls may have drawn on the destination.
  for (const auto& r : Snapshot(dst.get()))
    for (uint32_t v : r) EXPECT_EQ(v, Poison(24));
}

TEST_F(BltTest, CallsThatCannotWork) {
  auto a = MakeSurface(dd.get(), 4, 4, 565);
  auto b = MakeSurface(dd.get(), 4, 4, 555);
  DDBLTFX fx = Fx(1);
  // 565 and 555 surfaces differ in pixel format, so copying between them is refused by both Blt
  // and BltFast.
  EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(a->BltFast(0, 0, b.get(), nullptr, 0), DDERR_INVALIDPIXELFORMAT);
  // Without a source or a colour fill there is nothing to draw.
  EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, 0, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(a->BltFast(0, 0, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
  // A destination key is refused as unsupported, even with a valid DDBLTFX.
  EXPECT_EQ(a->Blt(nullptr, a.get(), nullptr, DDBLT_KEYDEST, &fx), DDERR_UNSUPPORTED);
  EXPECT_EQ(a->Blt(nullptr, a.get(), nullptr, 0x2, &fx), DDERR_INVALIDPARAMS);
  EXPECT_EQ(a->BltFast(0, 0, a.get(), nullptr, 0x100), DDERR_INVALIDPARAMS);
  // c is a fresh surface in b's format. This way the only fault in the copy is the lost source. A
  // fill onto the lost surface is refused as well.
  zarn::testing::LoseSurface(b.get());
  auto c = MakeSurface(dd.get(), 4, 4, 555);
  EXPECT_EQ(c->Blt(nullptr, b.get(), nullptr, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(b->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_SURFACELOST);
}

// A surface that is locked or holds a device context is busy: no blit draws onto it or reads
// from it until it is given back.
TEST_F(BltTest, BusySurfacesRefuseEveryBlit) {
  enum class Hold { Lock, Dc };
  enum class Side { Destination, Source };
  using Call = std::function<HRESULT(IDirectDrawSurface7 * dst, IDirectDrawSurface7 * src)>;
  const struct {
    const char* name;
    Call call;
    // A colour fill takes no source, so its source-side combinations are skipped.
    bool usesSource;
  } blits[] = {
      {"ColourFill",
       [](IDirectDrawSurface7* dst, IDirectDrawSurface7*) {
         DDBLTFX fx = Fx(0x1234);
         return dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
       },
       false},
      {"Copy",
       [](IDirectDrawSurface7* dst, IDirectDrawSurface7* src) {
         return dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
       },
       true},
      {"Stretch",
       [](IDirectDrawSurface7* dst, IDirectDrawSurface7* src) {
         // A 2x2 part of the source spread over the whole 4x4 destination makes this a stretch.
         RECT part{0, 0, 2, 2};
         return dst->Blt(nullptr, src, &part, DDBLT_WAIT, nullptr);
       },
       true},
      {"Mirror",
       [](IDirectDrawSurface7* dst, IDirectDrawSurface7* src) {
         DDBLTFX fx = Fx(0, DDBLTFX_MIRRORLEFTRIGHT);
         return dst->Blt(nullptr, src, nullptr, DDBLT_DDFX | DDBLT_WAIT, &fx);
       },
       true},
      {"BltFast",
       [](IDirectDrawSurface7* dst, IDirectDrawSurface7* src) {
         return dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT);
       },
       true},
  };
  for (const auto& blit : blits) {
    for (Side side : {Side::Destination, Side::Source}) {
      if (side == Side::Source && !blit.usesSource) continue;
      for (Hold hold : {Hold::Lock, Hold::Dc}) {
        SCOPED_TRACE(testing::Message() << blit.name << (side == Side::Source ? " source" : "")
                                        << (hold == Hold::Dc ? " dc" : " lock"));
        // Fresh surfaces are made for every combination, so a hold or a draw from one case cannot
        // reach the next.
        auto dst = MakeSurface(dd.get(), 4, 4, 565);
        auto src = MakeSurface(dd.get(), 4, 4, 565);
        Paint(src.get(), 565);
        const Grid before = Snapshot(dst.get());
        IDirectDrawSurface7* held = side == Side::Source ? src.get() : dst.get();
        // Lock needs dwSize filled in; the descriptor is zeroed otherwise.
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        HDC dc = nullptr;
        if (hold == Hold::Lock)
          ASSERT_EQ(held->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        else
          ASSERT_EQ(held->GetDC(&dc), DD_OK);
        EXPECT_EQ(blit.call(dst.get(), src.get()), DDERR_SURFACEBUSY);
        if (hold == Hold::Lock)
          ASSERT_EQ(held->Unlock(nullptr), DD_OK);
        else
          ASSERT_EQ(held->ReleaseDC(dc), DD_OK);
        // The refused call must not have drawn before the surface was given back.
        EXPECT_EQ(Snapshot(dst.get()), before);
        // Once released, the same call must succeed and change the destination. This relies on the
        // painted source and the fill value 0x1234 both differing from the destination's initial
        // pixels.
        EXPECT_EQ(blit.call(dst.get(), src.get()), DD_OK);
        EXPECT_NE(Snapshot(dst.get()), before);
      }
    }
  }
}

}  // namespace
}  // namespace ddtest
