// The one-to-one copies (display and software), their clipping, colour keys per format, the
// mirrors with and without the display's help, the scaled and stretched copies, and lost
// surfaces.
#include <algorithm>
#include <array>

#include "BlitFixture.h"
#include "BmpFile.h"
#include "KeyCases.h"
#include "TempDir.h"

namespace blit_test {
namespace {

constexpr RECT kNone{-1, -1, -1, -1};
bool Given(const RECT& r) { return r.left != -1 || r.right != -1; }

// What a one-to-one copy must leave: `background` everywhere except `drawn`, which shows the
// source from `origin` on, leaving out `key` pixels when keyed.
Picture Expected(const Picture& background, const Picture& source, const RECT& drawn, POINT origin,
                 bool keyed = false, uint32_t key = 0) {
  Picture out = background;
  for (int y = drawn.top; y < drawn.bottom; ++y)
    for (int x = drawn.left; x < drawn.right; ++x) {
      uint32_t v = source.at(origin.x + x - drawn.left, origin.y + y - drawn.top);
      if (!keyed || v != key) out.at(x, y) = v;
    }
  return out;
}

struct ClipCase {
  const char* name;
  RECT source;  // kNone: null, the whole source
  int x, y;
  RECT destClip;    // kNone: the whole destination (8 x 6)
  RECT sourceClip;  // kNone: the whole source (5 x 4)
  RECT drawn;       // kNone: nothing
  POINT origin;     // source pixel at drawn's top-left
};

const ClipCase kClipCases[] = {
    {"inside", kNone, 1, 1, kNone, kNone, {1, 1, 6, 5}, {0, 0}},
    {"left edge", kNone, -2, 1, kNone, kNone, {0, 1, 3, 5}, {2, 0}},
    {"top edge", kNone, 1, -3, kNone, kNone, {1, 0, 6, 1}, {0, 3}},
    {"right edge", kNone, 5, 1, kNone, kNone, {5, 1, 8, 5}, {0, 0}},
    {"bottom edge", kNone, 1, 4, kNone, kNone, {1, 4, 6, 6}, {0, 0}},
    {"top-left corner", kNone, -4, -3, kNone, kNone, {0, 0, 1, 1}, {4, 3}},
    {"bottom-right corner", kNone, 7, 5, kNone, kNone, {7, 5, 8, 6}, {0, 0}},
    {"outside left, touching", kNone, -5, 1, kNone, kNone, kNone, {}},
    {"outside right, touching", kNone, 8, 1, kNone, kNone, kNone, {}},
    {"outside top, touching", kNone, 1, -4, kNone, kNone, kNone, {}},
    {"outside bottom, touching", kNone, 1, 6, kNone, kNone, kNone, {}},
    {"far outside", kNone, -2000000000, 2000000000, kNone, kNone, kNone, {}},
    {"destination clip inside the picture", kNone, 0, 0, {2, 1, 4, 3}, kNone, {2, 1, 4, 3}, {2, 1}},
    {"destination clip on every side", kNone, 1, 1, {3, 2, 5, 4}, kNone, {3, 2, 5, 4}, {2, 1}},
    {"outside the destination clip", kNone, 5, 0, {0, 0, 5, 6}, kNone, kNone, {}},
    {"source rectangle", {1, 1, 4, 3}, 0, 0, kNone, kNone, {0, 0, 3, 2}, {1, 1}},
    // A cut of the source on its left or top does not move the picture.
    {"source rectangle left of the source",
     {-2, 0, 3, 4},
     1,
     1,
     kNone,
     kNone,
     {1, 1, 4, 5},
     {0, 0}},
    {"source rectangle beyond the source", {3, 2, 9, 9}, 0, 0, kNone, kNone, {0, 0, 2, 2}, {3, 2}},
    {"source clip on the left", kNone, 0, 0, kNone, {1, 0, 5, 4}, {0, 0, 4, 4}, {1, 0}},
    {"source clip on top and bottom",
     {0, 0, 5, 4},
     2,
     0,
     kNone,
     {0, 1, 5, 3},
     {2, 0, 7, 2},
     {0, 1}},
    {"source rectangle outside the source clip",
     {3, 0, 5, 4},
     0,
     0,
     kNone,
     {0, 0, 2, 2},
     kNone,
     {}},
};

using Member = int (ZarnSurface::*)(ZarnSurface*, int, int, const RECT*);
struct NamedMember {
  const char* name;
  Member blit;
  bool keyed;
};
const NamedMember kOneToOne[] = {
    {"BlitOpaque", &ZarnSurface::BlitOpaque, false},
    {"BlitOpaqueSoft", &ZarnSurface::BlitOpaqueSoft, false},
    {"BlitKeyed", &ZarnSurface::BlitKeyed, true},
    {"BlitKeyedSoft", &ZarnSurface::BlitKeyedSoft, true},
};

TEST_P(BlitPerFormat, OneToOneCopiesClipAtEveryEdge) {
  const Picture picture = ColourOnly(Pattern(5, 4, 7));
  for (const NamedMember& member : kOneToOne) {
    for (const ClipCase& c : kClipCases) {
      SCOPED_TRACE(std::string(member.name) + ": " + c.name);
      ZarnSurface* source = Make(picture);
      ZarnSurface* dest = Make(8, 6, 0);
      // A key no pixel has: the keyed copies copy everything.
      ASSERT_EQ(source->SetColorKey(0), DD_OK);
      if (Given(c.destClip)) dest->SetClipRect(&c.destClip);
      if (Given(c.sourceClip)) source->SetClipRect(&c.sourceClip);
      const Picture before = Read(dest);
      EXPECT_EQ((source->*member.blit)(dest, c.x, c.y, Given(c.source) ? &c.source : nullptr), 0);
      EXPECT_EQ(Read(dest), Given(c.drawn) ? Expected(before, picture, c.drawn, c.origin) : before);
    }
  }
}

TEST_P(BlitPerFormat, CallerRectangleIsLeftAlone) {
  ZarnSurface* source = Make(Pattern(5, 4));
  ZarnSurface* dest = Make(8, 6);
  for (const NamedMember& member : kOneToOne) {
    RECT r{-2, -1, 9, 3};
    source->SetColorKey(0);
    (source->*member.blit)(dest, -3, -3, &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 3);
  }
}

// A key per format, and a pixel that differs from it only above the colour bits.
struct KeyValues {
  uint32_t key;
  uint32_t nearKey;  // equal to the key on the low 24 bits (32-bit only)
};
KeyValues KeysOf(int type) {
  switch (type) {
    case 8: return {0x05, 0};
    case 15: return {0x7C1F, 0};
    case 16: return {0xF81F, 0};
    case 24: return {0xFF00FF, 0};
    default: return {0x00FF00FF, 0xABFF00FF};
  }
}

TEST_P(BlitPerFormat, KeyedCopiesLeaveOutKeyPixels) {
  const KeyValues k = KeysOf(format().type);
  const uint32_t key = k.key;
  const bool is32 = format().type == 32;
  // 3 x 2: key pixels in both rows, around pixels with every byte used.
  Picture p = Pattern(3, 2, 3, key);
  p.at(0, 0) = key;
  p.at(2, 0) = key;
  p.at(1, 1) = is32 ? k.nearKey : key;
  if (is32) p.at(0, 1) = 0x7F123456;
  const uint32_t background = 0x42424242u & format().mask;

  for (bool fromPicture : {false, true}) {
    SCOPED_TRACE(fromPicture ? "SetColorKey()" : "SetColorKey(key)");
    ZarnSurface* source = Make(p);
    if (fromPicture)
      ASSERT_EQ(source->SetColorKey(), 0);
    else
      ASSERT_EQ(source->SetColorKey(key), DD_OK);
    EXPECT_EQ(source->GetColorKey(), key);

    ZarnSurface* hardware = Make(3, 2, background);
    ZarnSurface* software = Make(3, 2, background);
    EXPECT_EQ(source->BlitKeyed(hardware, 0, 0, nullptr), DD_OK);
    EXPECT_EQ(source->BlitKeyedSoft(software, 0, 0, nullptr), 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        uint32_t v = p.at(x, y);
        // 32-bit pixels are compared on their low 24 bits.
        bool transparent = (v & 0xFFFFFF) == (key & 0xFFFFFF);
        EXPECT_EQ(At(hardware, x, y), transparent ? background : v);
        // The software copy writes the fourth byte as 0.
        EXPECT_EQ(At(software, x, y), transparent ? background : is32 ? v & 0xFFFFFF : v);
      }
  }
}

// Every keyed draw of a 6 x 5 source at about (1, 1) of a larger destination: the display's
// and the software ones, and the mixing ones, which leave 8-bit destinations alone.
struct KeyedPath {
  const char* name;
  std::function<int(ZarnSurface*, ZarnSurface*)> blit;
  bool refuseMirror = false;
  bool mixes = false;
  bool masked = false;  // drawn with an alpha mask
};
const std::vector<KeyedPath>& KeyedPaths() {
  auto rotated = [](ZarnSurface* s, ZarnSurface* d) {
    RECT r{0, 0, 6, 5};
    return s->BlitKeyedRotated(d, 5, 4, &r, 0.3, 1.0);
  };
  static const std::vector<KeyedPath> paths = {
      {"BlitKeyed", [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyed(d, 1, 1, nullptr); }},
      {"BlitKeyedSoft",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedSoft(d, 1, 1, nullptr); }},
      {"BlitKeyedScaled",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedScaled(d, 1, 1, nullptr, 1.5f); }},
      {"BlitKeyedStretched",
       [](ZarnSurface* s, ZarnSurface* d) {
         return s->BlitKeyedStretched(d, 0, 1, nullptr, 9, 6);
       }},
      {"BlitMasked without a mask",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitMasked(d, 1, 1, nullptr); }},
      {"BlitKeyedMirrorH",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedMirrorH(d, 1, 1, nullptr); }},
      {"BlitKeyedMirrorV",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedMirrorV(d, 1, 1, nullptr); }},
      {"BlitKeyedMirrorH in software",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedMirrorH(d, 1, 1, nullptr); }, true},
      {"BlitKeyedMirrorV in software",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedMirrorV(d, 1, 1, nullptr); }, true},
      {"BlitKeyedRotated", rotated},
      {"BlitKeyedHalf",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedHalf(d, 1, 1, nullptr); }, false,
       true},
      {"BlitKeyedBlend",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedBlend(d, 1, 1, nullptr, 90); },
       false, true},
      {"BlitKeyedShade",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedShade(d, 1, 1, nullptr, 90); },
       false, true},
      {"BlitKeyedShadeHalf",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedShadeHalf(d, 1, 1, nullptr); },
       false, true},
      {"BlitMasked", [](ZarnSurface* s, ZarnSurface* d) { return s->BlitMasked(d, 1, 1, nullptr); },
       false, true, true},
  };
  return paths;
}

// An alpha mask of 200 over every pixel of `s`.
void GiveMask(ZarnSurface* s) {
  const size_t n = static_cast<size_t>(s->GetWidth()) * s->GetHeight();
  uint8_t* mask = new uint8_t[n];
  std::fill(mask, mask + n, uint8_t{200});
  s->SetAlphaMask(mask);
}

// Every keyed path keys a source whose key was never set on 0, the key it starts with: it
// draws what it draws once the key 0 is set, and with that key black pixels stay out.
TEST_P(BlitPerFormat, AKeyNeverSetIsZeroOnEveryKeyedPath) {
  // Black pixels in every row and column, all 32 bits 0.
  Picture p = ColourOnly(Pattern(6, 5, 71));
  for (int i = 0; i < 6 * 5; i += 4) p.pixels[static_cast<size_t>(i)] = 0;
  const Picture background = Pattern(10, 8, 72);
  for (const KeyedPath& path : KeyedPaths()) {
    SCOPED_TRACE(path.name);
    zarn::testing::RefuseMirrorBlits(path.refuseMirror);
    auto draw = [&](const uint32_t* key, int* result) {
      ZarnSurface* source = Make(p);
      if (path.masked) GiveMask(source);
      if (key) {
        EXPECT_EQ(source->SetColorKey(*key), DD_OK);
      }
      ZarnSurface* dest = Make(background);
      *result = path.blit(source, dest);
      return Read(dest);
    };
    const uint32_t zero = 0, none = 0x0BADCAFE & format().mask & 0xFFFFFF;
    int neverSet = 0, setToZero = 0, noPixel = 0;
    const Picture got = draw(nullptr, &neverSet);
    EXPECT_EQ(got, draw(&zero, &setToZero));
    EXPECT_EQ(neverSet, setToZero);
    EXPECT_GE(neverSet, 0);
    // The key takes effect: with a key no pixel has, more is drawn.
    if (!(path.mixes && format().type == 8)) {
      EXPECT_NE(got, draw(&none, &noPixel));
    }
  }
  zarn::testing::RefuseMirrorBlits(false);
}

// One key rule on every keyed path: a source of one pixel value is left out wholly or drawn,
// as the rule says, for keys set and taken from the picture, pixels with and without a fourth
// byte, and keys wider than what a pixel compares.
TEST_P(BlitPerFormat, EveryKeyedPathFollowsTheOneKeyRule) {
  const Picture background = Pattern(10, 8, 73);
  for (const test_support::KeyCase& c : test_support::KeyCasesFor(bytes())) {
    Picture p;
    p.width = 6;
    p.height = 5;
    p.pixels.assign(6 * 5, c.pixel);
    for (const KeyedPath& path : KeyedPaths()) {
      if (path.mixes && format().type == 8) continue;
      SCOPED_TRACE(testing::Message() << c.name << ", " << path.name);
      zarn::testing::RefuseMirrorBlits(path.refuseMirror);
      ZarnSurface* source = Make(p);
      if (path.masked) GiveMask(source);
      if (c.fromPicture) {
        ASSERT_EQ(source->SetColorKey(), 0);
      } else {
        ASSERT_EQ(source->SetColorKey(c.key), DD_OK);
      }
      ZarnSurface* dest = Make(background);
      EXPECT_GE(path.blit(source, dest), 0);
      if (c.transparent) {
        EXPECT_EQ(Read(dest), background);
      } else {
        EXPECT_NE(Read(dest), background);
      }
    }
  }
  zarn::testing::RefuseMirrorBlits(false);
}

// The display's copies and the software copies give the same pixels wherever they land (the
// pictures' fourth bytes are 0, which the software copy writes).
TEST_P(BlitPerFormat, DisplayAndSoftwareCopiesAgree) {
  std::mt19937 random(11);
  Picture p = Pattern(32, 32, 5);
  const uint32_t key = p.at(3, 3) & (format().type == 32 ? 0xFFFFFF : format().mask);
  for (uint32_t& v : p.pixels) {
    if (format().type == 32) v &= 0xFFFFFF;
    if (random() % 3 == 0) v = key;  // runs of key pixels
  }
  ZarnSurface* source = Make(p);
  ASSERT_EQ(source->SetColorKey(key), DD_OK);
  for (int round = 0; round < 24; ++round) {
    const int x = static_cast<int>(random() % 80) - 40, y = static_cast<int>(random() % 70) - 35;
    RECT r{static_cast<LONG>(random() % 8), static_cast<LONG>(random() % 8),
           static_cast<LONG>(20 + random() % 13), static_cast<LONG>(20 + random() % 13)};
    RECT clip{static_cast<LONG>(random() % 5), static_cast<LONG>(random() % 5),
              static_cast<LONG>(15 + random() % 10), static_cast<LONG>(12 + random() % 10)};
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    Picture background = Pattern(24, 20, 100 + round);
    ZarnSurface* a = Make(background);
    ZarnSurface* b = Make(background);
    a->SetClipRect(&clip);
    b->SetClipRect(&clip);
    source->BlitOpaque(a, x, y, &r);
    source->BlitOpaqueSoft(b, x, y, &r);
    EXPECT_EQ(Read(a), Read(b)) << "opaque";
    source->BlitKeyed(a, y, x, &r);
    source->BlitKeyedSoft(b, y, x, &r);
    EXPECT_EQ(Read(a), Read(b)) << "keyed";
  }
}

// Within one surface the copies move the picture as it was, like memmove.
TEST_P(BlitPerFormat, CopiesWithinOneSurface) {
  const Picture p = Pattern(6, 5, 21);
  for (POINT to : {POINT{1, 1}, POINT{-1, -1}, POINT{1, 0}, POINT{0, -1}}) {
    SCOPED_TRACE(testing::Message() << "to " << to.x << "," << to.y);
    ZarnSurface* a = Make(p);
    ZarnSurface* b = Make(p);
    ZarnSurface* c = Make(p);
    RECT r{1, 1, 5, 4};
    a->BlitOpaque(a, 1 + to.x, 1 + to.y, &r);
    b->BlitOpaqueSoft(b, 1 + to.x, 1 + to.y, &r);
    c->SetColorKey(0);
    c->BlitKeyedSoft(c, 1 + to.x, 1 + to.y, &r);
    RECT drawn{1 + to.x, 1 + to.y, 5 + to.x, 4 + to.y};
    Picture want = Expected(p, p, drawn, POINT{1, 1});
    EXPECT_EQ(Read(a), want);
    EXPECT_EQ(Read(b), want);
    if (format().type != 32) {
      EXPECT_EQ(Read(c), want);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Mirrors
// ---------------------------------------------------------------------------------------------

struct MirrorCase {
  const char* name;
  RECT source;  // kNone: the whole 6 x 4 source
  int x, y;
  RECT destClip;  // kNone: the whole 10 x 8 destination
};

const MirrorCase kMirrorCases[] = {
    {"inside", kNone, 2, 2, kNone},
    {"cut left", kNone, -3, 2, kNone},
    {"cut right", kNone, 7, 2, kNone},
    {"cut top", kNone, 2, -2, kNone},
    {"cut bottom", kNone, 2, 6, kNone},
    {"cut on both sides", kNone, -1, -1, {0, 0, 4, 2}},
    {"clip inside", kNone, 1, 1, {3, 2, 5, 4}},
    {"source rectangle", {1, 1, 5, 3}, 0, 0, kNone},
    {"source rectangle past the far side", {2, 1, 9, 7}, 0, 0, kNone},
    {"source rectangle before the near side", {-3, -2, 4, 3}, 1, 1, kNone},
    {"past the far side and cut", {2, 0, 9, 4}, -2, -1, {0, 0, 6, 5}},
    {"wholly outside", kNone, 10, 0, kNone},
};

// The mirror as it should look: the source rectangle cut to the source (its far side, mirrored,
// is the destination's near side, so a cut there moves the picture), then flipped in place, of
// which the destination clip keeps what it holds. The other axis keeps the copies' rule.
Picture ExpectedMirror(const Picture& background, const Picture& source, RECT r, int x, int y,
                       RECT clip, bool horizontal, bool keyed, uint32_t key) {
  RECT cut{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
           std::min<LONG>(r.right, source.width), std::min<LONG>(r.bottom, source.height)};
  if (horizontal)
    x += r.right - cut.right;
  else
    y += r.bottom - cut.bottom;
  Picture out = background;
  const int w = cut.right - cut.left, h = cut.bottom - cut.top;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < clip.left || dx >= clip.right || dy < clip.top || dy >= clip.bottom) continue;
      const int sx = horizontal ? cut.right - 1 - i : cut.left + i;
      const int sy = horizontal ? cut.top + j : cut.bottom - 1 - j;
      const uint32_t v = source.at(sx, sy);
      if (!keyed || v != key) out.at(dx, dy) = v;
    }
  return out;
}

TEST_P(BlitPerFormat, MirrorsFlipInPlaceWithOrWithoutTheDisplay) {
  Picture p = Pattern(6, 4, 9);
  if (format().type == 32)
    for (uint32_t& v : p.pixels) v &= 0xFFFFFF;
  const uint32_t key = p.at(1, 0);
  p.at(4, 2) = p.at(0, 3) = key;
  const Picture background = Pattern(10, 8, 77, key);
  using Mirror = int (ZarnSurface::*)(ZarnSurface*, int, int, const RECT*);
  struct Kind {
    const char* name;
    Mirror blit;
    bool horizontal, keyed;
  };
  const Kind kinds[] = {
      {"BlitOpaqueMirrorH", &ZarnSurface::BlitOpaqueMirrorH, true, false},
      {"BlitKeyedMirrorH", &ZarnSurface::BlitKeyedMirrorH, true, true},
      {"BlitOpaqueMirrorV", &ZarnSurface::BlitOpaqueMirrorV, false, false},
      {"BlitKeyedMirrorV", &ZarnSurface::BlitKeyedMirrorV, false, true},
  };
  // The display mirrors; refuses to; or fails in some other way (not a loss): the software
  // mirror draws the same.
  enum class Display { Mirrors, Refuses, Fails };
  for (Display display : {Display::Mirrors, Display::Refuses, Display::Fails}) {
    const char* how = display == Display::Mirrors   ? "display "
                      : display == Display::Refuses ? "software "
                                                    : "after a failure ";
    zarn::testing::RefuseMirrorBlits(display == Display::Refuses);
    for (const Kind& kind : kinds) {
      for (const MirrorCase& c : kMirrorCases) {
        SCOPED_TRACE(std::string(how) + kind.name + ": " + c.name);
        ZarnSurface* source = Make(p);
        ASSERT_EQ(source->SetColorKey(key), DD_OK);
        ZarnSurface* dest = Make(background);
        if (Given(c.destClip)) dest->SetClipRect(&c.destClip);
        const RECT r = Given(c.source) ? c.source : RECT{0, 0, 6, 4};
        if (display == Display::Fails) zarn::testing::ArmFault("ddraw.Blt");
        EXPECT_EQ((source->*kind.blit)(dest, c.x, c.y, Given(c.source) ? &c.source : nullptr), 0);
        zarn::testing::ClearFaults();
        EXPECT_EQ(Read(dest), ExpectedMirror(background, p, r, c.x, c.y, *dest->GetClipRect(),
                                             kind.horizontal, kind.keyed, key));
      }
    }
  }
  zarn::testing::RefuseMirrorBlits(false);
}

// A mirror onto an overlapping place of its own surface shows the picture as it was before,
// in software as on the display.
TEST_P(BlitPerFormat, MirrorsWithinOneSurface) {
  Picture p = ColourOnly(Pattern(12, 6, 51));
  const uint32_t key = p.at(4, 2);
  p.at(1, 1) = p.at(6, 3) = key;
  struct Kind {
    const char* name;
    Member blit;
    bool horizontal, keyed;
  } const kinds[] = {
      {"BlitOpaqueMirrorH", &ZarnSurface::BlitOpaqueMirrorH, true, false},
      {"BlitKeyedMirrorH", &ZarnSurface::BlitKeyedMirrorH, true, true},
      {"BlitOpaqueMirrorV", &ZarnSurface::BlitOpaqueMirrorV, false, false},
      {"BlitKeyedMirrorV", &ZarnSurface::BlitKeyedMirrorV, false, true},
  };
  const RECT r{0, 0, 8, 4};
  for (bool refused : {false, true}) {
    zarn::testing::RefuseMirrorBlits(refused);
    for (const Kind& kind : kinds) {
      for (POINT to : {POINT{2, 1}, POINT{0, 0}, POINT{-1, 2}}) {
        SCOPED_TRACE(testing::Message() << (refused ? "software " : "display ") << kind.name
                                        << " to " << to.x << "," << to.y);
        ZarnSurface* s = Make(p);
        ASSERT_EQ(s->SetColorKey(key), DD_OK);
        EXPECT_EQ((s->*kind.blit)(s, to.x, to.y, &r), 0);
        EXPECT_EQ(Read(s), ExpectedMirror(p, p, r, to.x, to.y, RECT{0, 0, 12, 6}, kind.horizontal,
                                          kind.keyed, key));
      }
    }
  }
  zarn::testing::RefuseMirrorBlits(false);
}

TEST_F(BlitTest, MirrorOfAWideSourceAtTheScreenEdges) {
  Open(kRgb565);
  Picture p;
  p.width = 100;
  p.height = 1;
  for (int x = 0; x < 100; ++x) p.pixels.push_back(0x100 + x);
  ZarnSurface* source = Make(p);
  for (bool refused : {false, true}) {
    zarn::testing::RefuseMirrorBlits(refused);
    ZarnSurface* dest = Make(640, 1, 0);
    EXPECT_EQ(source->BlitOpaqueMirrorH(dest, -10, 0, nullptr), 0);
    for (int x = 0; x < 90; ++x) ASSERT_EQ(At(dest, x, 0), 0x100u + 89 - x) << x;
    EXPECT_EQ(At(dest, 90, 0), 0u);
    EXPECT_EQ(source->BlitOpaqueMirrorH(dest, 600, 0, nullptr), 0);
    for (int x = 600; x < 640; ++x) ASSERT_EQ(At(dest, x, 0), 0x100u + 99 - (x - 600)) << x;
    EXPECT_EQ(At(dest, 599, 0), 0u);
  }
  zarn::testing::RefuseMirrorBlits(false);
}

// The software mirror leaves out what the display's mirror leaves out: 32-bit pixels are keys
// on their low 24 bits, whatever their fourth byte.
TEST_F(BlitTest, SoftwareMirrorKeysAsTheDisplaysDoes) {
  Open(kFormats[4]);
  Picture p;
  p.width = 3;
  p.height = 1;
  p.pixels = {0x00FF00FF, 0xABFF00FF, 0x00123456};
  ZarnSurface* source = Make(p);
  ASSERT_EQ(source->SetColorKey(0x00FF00FF), DD_OK);
  ZarnSurface* display = Make(3, 1, 0x01010101);
  ZarnSurface* software = Make(3, 1, 0x01010101);
  EXPECT_EQ(source->BlitKeyedMirrorH(display, 0, 0, nullptr), 0);
  zarn::testing::RefuseMirrorBlits(true);
  EXPECT_EQ(source->BlitKeyedMirrorH(software, 0, 0, nullptr), 0);
  zarn::testing::RefuseMirrorBlits(false);
  EXPECT_EQ(Read(display).pixels, (std::vector<uint32_t>{0x00123456, 0x01010101, 0x01010101}));
  EXPECT_EQ(Read(software).pixels, Read(display).pixels);
}

// ---------------------------------------------------------------------------------------------
// Scaled and stretched copies
// ---------------------------------------------------------------------------------------------

using Area = std::array<LONG, 4>;  // left, top, right, bottom

// The rectangle of pixels that differ from `background`; all 0 when none.
Area Changed(const Picture& p, uint32_t background) {
  Area r{p.width, p.height, 0, 0};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, y) != background) {
        r[0] = std::min<LONG>(r[0], x);
        r[1] = std::min<LONG>(r[1], y);
        r[2] = std::max<LONG>(r[2], x + 1);
        r[3] = std::max<LONG>(r[3], y + 1);
      }
  return r[0] < r[2] ? r : Area{0, 0, 0, 0};
}

TEST_P(BlitPerFormat, ScaledCopiesScaleAboutTheCentre) {
  const Picture p = Pattern(32, 32, 4);
  struct Case {
    float scale;
    Area covered;
  } cases[] = {
      {2.0f, {84, 84, 148, 148}}, {0.5f, {108, 108, 124, 124}}, {1.0f, {100, 100, 132, 132}},
      {0.0f, {0, 0, 0, 0}},       {-1.5f, {0, 0, 0, 0}},        {0.01f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    ZarnSurface* source = Make(p);
    ZarnSurface* dest = Make(160, 160, 0);
    EXPECT_EQ(source->BlitOpaqueScaled(dest, 100, 100, nullptr, c.scale), DD_OK);
    const Picture got = Read(dest);
    EXPECT_EQ(Changed(got, 0), c.covered);
    if (c.scale == 2.0f) {
      for (int y = 84; y < 148; ++y)
        for (int x = 84; x < 148; ++x)
          ASSERT_EQ(got.at(x, y), p.at((x - 84) / 2, (y - 84) / 2)) << x << "," << y;
    }
    if (c.scale == 1.0f) {
      ZarnSurface* plain = Make(160, 160, 0);
      source->BlitOpaque(plain, 100, 100, nullptr);
      EXPECT_EQ(got, Read(plain));
    }
  }
}

TEST_F(BlitTest, ScaledCopyCutByTheClipKeepsItsMapping) {
  Open(kRgb565);
  const Picture p = Pattern(32, 32, 4);
  ZarnSurface* source = Make(p);
  ZarnSurface* dest = Make(160, 160, 0);
  // Scale 2 at (-10, -10) covers (-26, -26) to (38, 38); the 26 columns cut stand for 13.
  EXPECT_EQ(source->BlitOpaqueScaled(dest, -10, -10, nullptr, 2.0f), DD_OK);
  const Picture got = Read(dest);
  EXPECT_EQ(Changed(got, 0), (Area{0, 0, 38, 38}));
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 38; ++x)
      ASSERT_EQ(got.at(x, y), p.at(13 + x / 2, 13 + y / 2)) << x << "," << y;
}

// The destination rectangle and the source sides the clip moves are truncated toward zero,
// not rounded down: on the negative side the two differ by one.
TEST_F(BlitTest, SizedCopiesCutByTheClipTruncateTowardZero) {
  Open(kRgb565);
  const Picture p = Pattern(31, 31, 5);
  struct Case {
    const char* name;
    std::function<int(ZarnSurface*, ZarnSurface*)> blit;
    Area covered;
    Area from;  // the source rectangle drawn into it
  } const cases[] = {
      // Left at trunc(-25.5) = -25; the 25 columns cut stand for trunc(12.5) = 12.
      {"scaled, cut left and top",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueScaled(d, -10, -10, nullptr, 2); },
       {0, 0, 37, 37},
       {12, 12, 31, 31}},
      // From (105, 4) to (167, 66); the 7 columns cut off the right stand for trunc(-3.5) = -3.
      {"scaled, cut right",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueScaled(d, 121, 20, nullptr, 2); },
       {105, 4, 160, 66},
       {0, 0, 28, 31}},
      // From (121, 4) to (183, 66); the 23 columns cut stand for trunc(-11.5) = -11.
      {"stretched, cut right",
       [](ZarnSurface* s, ZarnSurface* d) {
         return s->BlitOpaqueStretched(d, 121, 4, nullptr, 62, 62);
       },
       {121, 4, 160, 66},
       {0, 0, 20, 31}},
  };
  // The display's nearest-pixel mapping of n destination pixels onto m source pixels.
  auto nearest = [](int i, LONG m, LONG n) { return static_cast<int>((2 * i + 1) * m / (2 * n)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnSurface* source = Make(p);
    ZarnSurface* dest = Make(160, 160, 0);
    EXPECT_EQ(c.blit(source, dest), DD_OK);
    const Picture got = Read(dest);
    EXPECT_EQ(Changed(got, 0), c.covered);
    const LONG dw = c.covered[2] - c.covered[0], dh = c.covered[3] - c.covered[1];
    const LONG sw = c.from[2] - c.from[0], sh = c.from[3] - c.from[1];
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        ASSERT_EQ(got.at(c.covered[0] + x, c.covered[1] + y),
                  p.at(c.from[0] + nearest(x, sw, dw), c.from[1] + nearest(y, sh, dh)))
            << x << "," << y;
  }
}

TEST_P(BlitPerFormat, StretchedCopies) {
  const Picture p = Pattern(32, 32, 6);
  struct Case {
    const char* name;
    int x, y, width, height;
    Area covered;
    // Source pixel of destination pixel (dx, dy).
    int (*column)(int dx);
    int (*row)(int dy);
  } cases[] = {
      {"doubled, cut left",
       -16,
       0,
       64,
       64,
       {0, 0, 48, 60},
       [](int dx) { return 8 + dx / 2; },
       [](int dy) { return dy / 2; }},
      {"halved, cut left",
       -4,
       0,
       16,
       16,
       {0, 0, 12, 16},
       [](int dx) { return 2 * dx + 9; },
       [](int dy) { return 2 * dy + 1; }},
      {"one pixel", 5, 7, 1, 1, {5, 7, 6, 8}, [](int) { return 16; }, [](int) { return 16; }},
      // Larger than the destination: the cut sides take off 25 columns and 25 rows.
      {"larger than the destination",
       0,
       0,
       400,
       300,
       {0, 0, 80, 60},
       [](int dx) { return (2 * dx + 1) * 7 / 160; },
       [](int dy) { return (2 * dy + 1) * 7 / 120; }},
      {"no width", 5, 5, 0, 10, {0, 0, 0, 0}, nullptr, nullptr},
      {"no height", 5, 5, 10, 0, {0, 0, 0, 0}, nullptr, nullptr},
      {"negative size", 5, 5, -4, 4, {0, 0, 0, 0}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnSurface* source = Make(p);
    ZarnSurface* dest = Make(80, 60, 0);
    EXPECT_EQ(source->BlitOpaqueStretched(dest, c.x, c.y, nullptr, c.width, c.height), DD_OK);
    const Picture got = Read(dest);
    EXPECT_EQ(Changed(got, 0), c.covered);
    if (!c.column) continue;
    for (int y = c.covered[1]; y < c.covered[3]; ++y)
      for (int x = c.covered[0]; x < c.covered[2]; ++x)
        ASSERT_EQ(got.at(x, y), p.at(c.column(x - c.covered[0]), c.row(y - c.covered[1])))
            << x << "," << y;
  }
}

TEST_P(BlitPerFormat, KeyedScaledAndStretchedCopiesLeaveOutKeyPixels) {
  Picture p = Pattern(4, 4, 8);
  // The key as SetColorKey() takes it from the picture: 32-bit pixels without the fourth byte.
  const uint32_t colour = format().type == 32 ? 0xFFFFFFu : 0xFFFFFFFFu;
  const uint32_t key = p.at(0, 0) & colour;
  p.at(2, 1) = p.at(0, 0);
  const uint32_t background = Pattern(1, 1, 99, key).at(0, 0);
  ZarnSurface* source = Make(p);
  ASSERT_EQ(source->SetColorKey(key), DD_OK);
  ZarnSurface* scaled = Make(16, 16, background);
  ZarnSurface* stretched = Make(16, 16, background);
  EXPECT_EQ(source->BlitKeyedScaled(scaled, 6, 6, nullptr, 2.0f), DD_OK);  // (4, 4) to (12, 12)
  EXPECT_EQ(source->BlitKeyedStretched(stretched, 4, 4, nullptr, 8, 8), DD_OK);
  const Picture a = Read(scaled), b = Read(stretched);
  EXPECT_EQ(a, b);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      uint32_t v = inside ? p.at((x - 4) / 2, (y - 4) / 2) : key;
      ASSERT_EQ(a.at(x, y), (v & colour) == key ? background : v) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------------------------
// Surfaces of different pixel formats
// ---------------------------------------------------------------------------------------------

// The paths that move raw pixels between two surfaces refuse surfaces whose layouts differ,
// and draw nothing: one side's pixel size or channels would be applied to the other.
TEST_F(BlitTest, PathsThatMoveRawPixelsRefuseDifferentFormats) {
  Open(kRgb565);
  const DDPIXELFORMAT rgb555 = RgbFormat(16, 0x7C00, 0x03E0, 0x001F);
  const DDPIXELFORMAT xrgb = RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
  struct Pair {
    const char* name;
    const DDPIXELFORMAT* source;  // null: the display's 5-6-5
    const DDPIXELFORMAT* dest;
  } const pairs[] = {
      {"5-6-5 onto 5-5-5", nullptr, &rgb555},
      {"5-6-5 onto 32 bits", nullptr, &xrgb},
      {"32 bits onto 5-6-5", &xrgb, nullptr},
  };
  struct Path {
    const char* name;
    std::function<int(ZarnSurface*, ZarnSurface*)> blit;
  } const paths[] = {
      {"BlitOpaqueSoft",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueSoft(d, 1, 1, nullptr); }},
      {"BlitKeyedSoft",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedSoft(d, 1, 1, nullptr); }},
      // The display refuses to mirror between formats; the software mirror must too.
      {"BlitOpaqueMirrorH",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueMirrorH(d, 1, 1, nullptr); }},
      {"BlitKeyedMirrorV",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedMirrorV(d, 1, 1, nullptr); }},
      {"BlitOpaqueRotated",
       [](ZarnSurface* s, ZarnSurface* d) {
         return s->BlitOpaqueRotated(d, 4, 4, nullptr, 0.5, 1);
       }},
      {"BlitKeyedRotated",
       [](ZarnSurface* s, ZarnSurface* d) {
         return s->BlitKeyedRotated(d, 4, 4, nullptr, 0.5, 1);
       }},
      {"BlitOpaqueHalf",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueHalf(d, 1, 1, nullptr); }},
      {"BlitKeyedBlend",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedBlend(d, 1, 1, nullptr, 100); }},
      {"BlitKeyedShade",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitKeyedShade(d, 1, 1, nullptr, 100); }},
      {"BlitMasked",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitMasked(d, 1, 1, nullptr); }},
      {"BlitOpaqueFade",
       [](ZarnSurface* s, ZarnSurface* d) { return s->BlitOpaqueFade(d, 1, 1, nullptr, 100); }},
  };
  const uint32_t background = 0x0421;
  for (const Pair& pair : pairs) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(pair.name) + ": " + path.name);
      ZarnSurface* source = pair.source ? MakeIn(*pair.source, 4, 4) : Make(4, 4);
      ZarnSurface* dest = pair.dest ? MakeIn(*pair.dest, 8, 8) : Make(8, 8);
      SurfacePixelFormat sf, df;
      ASSERT_FALSE(SamePixelFormat(*source->GetPixelFormat(&sf), *dest->GetPixelFormat(&df)));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Poke(source, x, y, 0x1000u + 4 * y + x);
      ASSERT_EQ(source->SetColorKey(0x1000u), DD_OK);
      test_support::FillRaw(dest, background);
      EXPECT_EQ(path.blit(source, dest), DDERR_INVALIDPIXELFORMAT);
      for (uint32_t v : test_support::Pixels(dest)) ASSERT_EQ(v, background);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Surface copies
// ---------------------------------------------------------------------------------------------

// What a copy must be, whatever the display's format is now: the source's pixel format with
// routines that fit its memory, the source's picture, and its key, on the display's keyed
// blits as on the software ones.
void ExpectFaithfulCopy(ZarnSurface* source, ZarnSurface* copy, const Format& f,
                        const std::function<ZarnSurface*(int, int)>& makeDest) {
  ASSERT_NE(copy->GetDDS(), nullptr);
  SurfacePixelFormat sf, cf;
  source->GetPixelFormat(&sf);
  copy->GetPixelFormat(&cf);
  EXPECT_TRUE(SamePixelFormat(sf, cf)) << cf.type << " for " << sf.type;
  EXPECT_EQ(test_support::ReadPicture(copy, f.bytes), test_support::ReadPicture(source, f.bytes));
  EXPECT_EQ(copy->GetColorKey(), source->GetColorKey());
  // The display knows the copy's key from the start, before any keyed blit asks for it.
  DDCOLORKEY sourceKey{}, copyKey{};
  ASSERT_EQ(source->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &sourceKey), DD_OK);
  EXPECT_EQ(copy->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &copyKey), DD_OK);
  EXPECT_EQ(copyKey.dwColorSpaceLowValue, sourceKey.dwColorSpaceLowValue);

  // Keyed from the source and from the copy: the same pixels.
  for (bool software : {false, true}) {
    SCOPED_TRACE(software ? "BlitKeyedSoft" : "BlitKeyed");
    ZarnSurface* fromSource = makeDest(copy->GetWidth(), copy->GetHeight());
    ZarnSurface* fromCopy = makeDest(copy->GetWidth(), copy->GetHeight());
    auto blit = [&](ZarnSurface* s, ZarnSurface* d) {
      return software ? s->BlitKeyedSoft(d, 0, 0, nullptr) : s->BlitKeyed(d, 0, 0, nullptr);
    };
    ASSERT_EQ(blit(source, fromSource), DD_OK);
    EXPECT_EQ(blit(copy, fromCopy), DD_OK);
    EXPECT_EQ(test_support::ReadPicture(fromCopy, f.bytes),
              test_support::ReadPicture(fromSource, f.bytes));
  }

  // The line routine writes pixels of the copy's own size, the whole row and no further.
  const uint32_t colour = 0x5A5A5A5Au & f.mask;
  ASSERT_GE(copy->Lock(), 0);
  EXPECT_EQ(copy->HLine(0, copy->GetWidth() - 1, copy->GetHeight() - 1, colour), 0);
  copy->Unlock();
  for (int x = 0; x < copy->GetWidth(); ++x)
    ASSERT_EQ(Peek(copy, x, copy->GetHeight() - 1, f.bytes), colour) << x;
}

// A surface of each layout copied while the display runs in another.
TEST_P(BlitPerFormat, ACopyKeepsTheSourcesFormatKeyAndPicture) {
  for (const Layout& layout : kLayouts) {
    const Format& f = layout.format;
    SCOPED_TRACE(f.name);
    ZarnSurface* source = MakeIn(layout.pixels, 5, 3);
    std::mt19937 random(31);
    ASSERT_GE(source->Lock(), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) Poke(source, x, y, f.bytes, (random() | 1) & f.mask & 0xFFFFFF);
    source->Unlock();
    const uint32_t key = Peek(source, 1, 1, f.bytes);
    Poke(source, 3, 0, f.bytes, key);
    ASSERT_EQ(source->SetColorKey(key), DD_OK);

    surfaces_.push_back(std::make_unique<ZarnSurface>(*source));
    ExpectFaithfulCopy(source, surfaces_.back().get(), f,
                       [&](int w, int h) { return MakeIn(layout.pixels, w, h); });
  }
}

// The case that was found: a surface made on a 32-bit desktop before the display opened in
// 16 bits, copied after it did.
TEST_F(BlitTest, ACopyMadeAfterTheDisplayChangedItsMode) {
  format_ = kFormats[4];
  window_ = FreshMachine(32);
  screen_.reset(new ZarnScreen());
  ZarnSurface* source = Make(Pattern(6, 4, 41, 0x00FF00FF));
  Poke(source, 2, 1, 4, 0x00FF00FF);
  ASSERT_EQ(source->SetColorKey(0x00FF00FF), DD_OK);
  ASSERT_EQ(screen_->OpenFullScreen(window_, 640, 480, 16, 0), 0);
  ZarnSurface* made = MakeIn(kLayouts[2].pixels, 2, 2);
  SurfacePixelFormat now;
  ASSERT_EQ(made->GetPixelFormat(&now)->type, 16);

  surfaces_.push_back(std::make_unique<ZarnSurface>(*source));
  ExpectFaithfulCopy(source, surfaces_.back().get(), format_,
                     [&](int w, int h) { return MakeIn(kLayouts[4].pixels, w, h); });
}

// ---------------------------------------------------------------------------------------------
// Missing and lost surfaces
// ---------------------------------------------------------------------------------------------

TEST_F(BlitTest, BlitsNeedBothSurfaces) {
  Open(kRgb565);
  ZarnSurface* made = Make(4, 4);
  ZarnSurface unmade;
  RECT r{0, 0, 2, 2};
  for (const NamedMember& m : kOneToOne) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ((made->*m.blit)(&unmade, 0, 0, nullptr), -1);
    EXPECT_EQ((made->*m.blit)(nullptr, 0, 0, nullptr), -1);
    EXPECT_EQ((unmade.*m.blit)(made, 0, 0, &r), -1);
  }
  EXPECT_EQ(made->BlitOpaqueMirrorH(nullptr, 0, 0, nullptr), -1);
  EXPECT_EQ(unmade.BlitKeyedMirrorV(made, 0, 0, &r), -1);
  EXPECT_EQ(made->BlitOpaqueScaled(&unmade, 0, 0, nullptr, 1.0f), -1);
  EXPECT_EQ(unmade.BlitKeyedStretched(made, 0, 0, &r, 3, 3), -1);
}

class BlitLostSurfaces : public BlitTest {
 protected:
  void SetUp() override {
    Open(kRgb565);
    file_ =
        dir_.Write("picture.bmp", test_support::Bmp24(4, 4, std::vector<uint32_t>(16, 0x00FF00)));
    auto s = std::make_unique<ZarnSurface>();
    ASSERT_EQ(s->Create(screen(), file_.c_str(), 1), 1);
    source_ = s.get();
    surfaces_.push_back(std::move(s));
    picture_ = At(source_, 0, 0);
    Poke(source_, 0, 0, 2, 0x1234);  // drawn on since loading
    dest_ = Make(8, 8, 0);
  }
  bool Lost(ZarnSurface* s) { return s->GetDDS()->IsLost() == DDERR_SURFACELOST; }

  test_support::TempDir dir_;
  std::string file_;
  ZarnSurface* source_ = nullptr;
  ZarnSurface* dest_ = nullptr;
  uint32_t picture_ = 0;
};

// A lost source is restored and read again from its file; nothing was drawn, and the blit
// says so. The next blit draws.
TEST_F(BlitLostSurfaces, LostSourceIsReadAgainAndTheBlitFails) {
  using Call = std::function<int()>;
  struct Case {
    const char* name;
    Call blit;
  } cases[] = {
      {"BlitOpaque", [&] { return source_->BlitOpaque(dest_, 0, 0, nullptr); }},
      {"BlitOpaqueMirrorH", [&] { return source_->BlitOpaqueMirrorH(dest_, 0, 0, nullptr); }},
      {"BlitOpaqueScaled", [&] { return source_->BlitOpaqueScaled(dest_, 0, 0, nullptr, 1.0f); }},
      {"BlitOpaqueStretched",
       [&] { return source_->BlitOpaqueStretched(dest_, 0, 0, nullptr, 4, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poke(source_, 0, 0, 2, 0x1234);
    zarn::testing::LoseSurface(source_->GetDDS());
    EXPECT_EQ(c.blit(), DDERR_SURFACELOST);
    EXPECT_FALSE(Lost(source_));
    EXPECT_EQ(At(source_, 0, 0), picture_);
    EXPECT_EQ(At(dest_, 1, 1), 0u);
    EXPECT_EQ(c.blit(), DD_OK);
    EXPECT_EQ(At(dest_, 1, 1), picture_);
    dest_->Fill(0);
  }
}

// A lost destination is left to its owner, and the source keeps what was drawn on it.
TEST_F(BlitLostSurfaces, LostDestinationLeavesTheSourceAlone) {
  zarn::testing::LoseSurface(dest_->GetDDS());
  EXPECT_EQ(source_->BlitKeyedSoft(dest_, 0, 0, nullptr), 0);  // Lock restores it
  zarn::testing::LoseSurface(dest_->GetDDS());
  EXPECT_EQ(source_->BlitOpaque(dest_, 0, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_TRUE(Lost(dest_));
  EXPECT_EQ(At(source_, 0, 0), 0x1234u);
  EXPECT_EQ(dest_->Restore(), -2);  // memory back; a surface made from a size has no picture
  EXPECT_EQ(source_->BlitOpaque(dest_, 0, 0, nullptr), DD_OK);
  EXPECT_EQ(At(dest_, 0, 0), 0x1234u);
}

// A source with no file to read again reports its restore's failure.
TEST_F(BlitLostSurfaces, LostSourceWithoutAFile) {
  ZarnSurface* plain = Make(4, 4, 0x777);
  zarn::testing::LoseSurface(plain->GetDDS());
  EXPECT_EQ(plain->BlitKeyedMirrorV(dest_, 0, 0, nullptr), -2);
  EXPECT_FALSE(Lost(plain));
}

TEST_F(BlitLostSurfaces, SoftwareCopiesReportAFailedLock) {
  zarn::testing::ArmFault("ddraw.Lock", 1, 1);  // the destination's lock
  EXPECT_EQ(source_->BlitOpaqueSoft(dest_, 0, 0, nullptr), DDERR_GENERIC);
  EXPECT_EQ(source_->GetLockCount(), 0);
  EXPECT_EQ(dest_->GetLockCount(), 0);
  EXPECT_EQ(At(dest_, 0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Blit, BlitPerFormat, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace
}  // namespace blit_test
