// The rotated blits: the exact pixels where the arithmetic is exact, the turn's direction, the
// clipping on every side, and no pixel read or written outside either surface at any angle.
#include <climits>
#include <cmath>

#include "BlitFixture.h"
#include "platform/pixels/cpu.h"

namespace blit_test {
namespace {

const double kPi = std::acos(-1.0);

// Angle 0, scale 1, a 32 x 32 rectangle centred on (100, 100): rows 84 to 116, columns 84 to
// 114 showing source columns 1 to 31; the 32 source rows spread over the 33 destination rows.
bool InWorkedExample(int x, int y) { return x >= 84 && x <= 114 && y >= 84 && y <= 116; }
int WorkedColumn(int x) { return x - 83; }
int WorkedRow(int y) { return ((y - 84) * (32 * 65536 / 33)) >> 16; }

class BlitRotated : public BlitTest {
 protected:
  // What the destination must hold: `background`, and `source` where `shown` says.
  Picture Expect(const Picture& background, const Picture& source, const RECT& clip, bool keyed,
                 uint32_t key) {
    Picture want = background;
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x) {
        if (!InWorkedExample(x, y)) continue;
        uint32_t v = source.at(WorkedColumn(x), WorkedRow(y));
        if (keyed && v == key) continue;
        // 32-bit: three bytes copied, the destination's fourth kept.
        if (format().type == 32) v = (v & 0xFFFFFF) | (want.at(x, y) & 0xFF000000);
        want.at(x, y) = v;
      }
    return want;
  }
};

class RotatedPerFormat : public BlitRotated, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(RotatedPerFormat, WorkedExampleOpaqueAndKeyed) {
  Picture p = Pattern(32, 32, 12);
  const uint32_t key = p.at(5, 5) & (format().type == 32 ? 0xFFFFFF : format().mask);
  for (int i = 0; i < 32 * 32; i += 3)
    p.pixels[i] = key | (format().type == 32 ? static_cast<uint32_t>(i) << 24 : 0);
  const Picture background = Pattern(200, 200, 13, key);
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "opaque");
    ZarnSurface* source = Make(p);
    ASSERT_EQ(source->SetColorKey(key), DD_OK);
    ZarnSurface* dest = Make(background);
    RECT r{0, 0, 32, 32};
    int result = keyed ? source->BlitKeyedRotated(dest, 100, 100, &r, 0.0, 1.0)
                       : source->BlitOpaqueRotated(dest, 100, 100, &r, 0.0, 1.0);
    EXPECT_EQ(result, 1);
    // Keyed: 32-bit pixels are keys on their low 24 bits.
    Picture shown = p;
    if (format().type == 32 && keyed)
      for (uint32_t& v : shown.pixels)
        if ((v & 0xFFFFFF) == key) v = key;
    EXPECT_EQ(Read(dest), Expect(background, shown, RECT{0, 0, 200, 200}, keyed, key));
  }
}

INSTANTIATE_TEST_SUITE_P(Blit, RotatedPerFormat, ::testing::ValuesIn(kFormats), FormatName);

// Unturned and unscaled, every row steps exactly one source column a pixel, whatever the
// width (98: one over 98 in floating point times 98 is just below 1): w x h centred on (50, 40)
// shows source columns 1 to w - 1 from column 50 - w / 2, and row i of the h + 1 rows shows source
// row (i * (h * 65536 / (h + 1))) >> 16.
TEST_F(BlitRotated, UnturnedRowsStepWholeColumnsAtAnyWidth) {
  Open(kRgb565);
  const Picture background = Pattern(100, 80, 21);
  for (int w : {6, 10, 12, 30, 58, 98})
    for (int h : {6, 10}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      const Picture p = Pattern(w, h, static_cast<uint32_t>(w * h));
      ZarnSurface* source = Make(p);
      ZarnSurface* dest = Make(background);
      RECT r{0, 0, w, h};
      ASSERT_EQ(source->BlitOpaqueRotated(dest, 50, 40, &r, 0.0, 1.0), 1);
      Picture want = background;
      for (int i = 0; i <= h; ++i)
        for (int k = 1; k < w; ++k)
          want.at(50 - w / 2 + k - 1, 40 - h / 2 + i) = p.at(k, (i * (h * 65536 / (h + 1))) >> 16);
      EXPECT_EQ(Read(dest), want);
    }
}

TEST_F(BlitRotated, ClippedOnEachSide) {
  Open(kRgb565);
  const Picture p = Pattern(32, 32, 14);
  const Picture background = Pattern(200, 200, 15);
  struct Case {
    const char* name;
    RECT clip;
  } cases[] = {
      {"bottom", {0, 0, 200, 100}},
      {"top", {0, 90, 200, 200}},
      {"left: rows start at the clip", {90, 0, 200, 200}},
      {"right: the clip's last column is drawn", {0, 0, 105, 200}},
      {"all sides", {88, 86, 110, 112}},
      {"lowest corner on the clip's top draws nothing", {0, 116, 200, 200}},
      {"beside the clip", {120, 0, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZarnSurface* source = Make(p);
    ZarnSurface* dest = Make(background);
    dest->SetClipRect(&c.clip);
    RECT r{0, 0, 32, 32};
    EXPECT_EQ(source->BlitOpaqueRotated(dest, 100, 100, &r, 0.0, 1.0), 1);
    const bool nothing = c.clip.top == 116;
    EXPECT_EQ(Read(dest), nothing ? background : Expect(background, p, c.clip, false, 0));
  }
}

// Four quadrants of colour show which way the picture turned: a positive angle turns it
// counter-clockwise on the screen.
TEST_F(BlitRotated, QuarterAndHalfTurns) {
  Open(kRgb565);
  enum { A = 0x1111, B = 0x2222, C = 0x3333, D = 0x4444 };  // top-left, top-right, ...
  Picture p;
  p.width = p.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.pixels.push_back(y < 16 ? (x < 16 ? A : B) : (x < 16 ? C : D));
  struct Case {
    double angle;
    uint32_t upperLeft, upperRight, lowerLeft, lowerRight;
  } cases[] = {
      {0, A, B, C, D},        {kPi / 2, B, D, A, C}, {kPi, D, C, B, A},
      {-kPi / 2, C, A, D, B}, {2 * kPi, A, B, C, D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    ZarnSurface* source = Make(p);
    ZarnSurface* dest = Make(200, 200, 0);
    RECT r{0, 0, 32, 32};
    EXPECT_EQ(source->BlitOpaqueRotated(dest, 100, 100, &r, c.angle, 1.0), 1);
    for (int d : {3, 8, 13}) {
      EXPECT_EQ(At(dest, 100 - d, 100 - d), c.upperLeft) << d;
      EXPECT_EQ(At(dest, 100 + d, 100 - d), c.upperRight) << d;
      EXPECT_EQ(At(dest, 100 - d, 100 + d), c.lowerLeft) << d;
      EXPECT_EQ(At(dest, 100 + d, 100 + d), c.lowerRight) << d;
    }
    // Nothing beyond the turned square.
    const Picture got = Read(dest);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (std::abs(x - 100) > 17 || std::abs(y - 100) > 17) {
          ASSERT_EQ(got.at(x, y), 0u);
        }
  }
}

// A rectangle inside a larger sheet, framed by a colour no pixel of it has: whatever the angle,
// scale and place, that colour never shows, and nothing outside the clip changes.
TEST_F(BlitRotated, NeverReadsOrWritesOutside) {
  for (const Format& f : {kFormats[2], kFormats[3], kFormats[4]}) {
    Open(f);
    SCOPED_TRACE(f.name);
    const uint32_t marker = 0x0F0F0F & f.mask;
    // The rectangle (3, 2, 37, 17) of a 40 x 20 sheet, 34 x 15 as in the programs' sprites.
    Picture sheet = Pattern(40, 20, 16, marker);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (x < 3 || x >= 37 || y < 2 || y >= 17) sheet.at(x, y) = marker;
    const Picture background = Pattern(64, 48, 17, marker);
    const RECT clip{4, 3, 60, 45};
    std::mt19937 random(18);
    auto uniform = [&](double lo, double hi) {
      return lo + (hi - lo) * (random() / static_cast<double>(random.max()));
    };
    struct Fixed {
      double angle, scale;
      int cx, cy;
    };
    std::vector<Fixed> cases = {{kPi / 2, 1.0, 30, 23}, {kPi, 1.0, 30, 23},
                                {-kPi / 2, 1.0, 5, 44}, {3 * kPi / 2, 1.0, 58, 4},
                                {kPi / 4, 2.0, 30, 23}, {0.0, -1.0, 30, 23},
                                {1.0, 3.5, 61, 46},     {kPi / 2, 1.0, 187 - 160, 173 - 150}};
    for (int i = 0; i < 150; ++i)
      cases.push_back({uniform(-7, 7), uniform(-3, 4), static_cast<int>(uniform(-30, 95)),
                       static_cast<int>(uniform(-30, 80))});
    ZarnSurface* source = Make(sheet);
    ASSERT_EQ(source->SetColorKey(sheet.at(10, 10)), DD_OK);
    ZarnSurface* dest = Make(background);
    dest->SetClipRect(&clip);
    // Each blit on its own background: one drawn over the other would hide what the first
    // drew.
    for (bool keyed : {true, false}) {
      for (const Fixed& c : cases) {
        SCOPED_TRACE(testing::Message() << (keyed ? "keyed" : "opaque") << " angle " << c.angle
                                        << " scale " << c.scale << " at " << c.cx << "," << c.cy);
        Paint(dest, [&](int x, int y) { return background.at(x, y); });
        RECT r{3, 2, 37, 17};
        EXPECT_EQ(keyed ? source->BlitKeyedRotated(dest, c.cx, c.cy, &r, c.angle, c.scale)
                        : source->BlitOpaqueRotated(dest, c.cx, c.cy, &r, c.angle, c.scale),
                  1);
        const Picture got = Read(dest);
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) {
            const bool inside =
                x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside) {
              ASSERT_EQ(got.at(x, y), background.at(x, y)) << x << "," << y;
            }
            ASSERT_NE(got.at(x, y) & 0xFFFFFF, marker) << x << "," << y;
          }
      }
    }
    TearDown();
  }
}

// A rectangle turned onto its own surface is read as it was before the blit, as from a copy,
// whichever form of the row kernels runs: a form that reads a few pixels ahead of its writes
// must not see its own output, nor the scalar form the pixels it wrote a step before.
TEST_F(BlitRotated, OntoItsOwnSurfaceReadsThePictureAsItWas) {
  struct Case {
    const char* name;
    RECT from;
    int cx, cy;
    double angle, scale;
  } const cases[] = {
      {"turned onto the picture's middle", {0, 0, 32, 32}, 20, 16, 0.5, 1.0},
      {"unturned, one column right", {0, 0, 32, 32}, 17, 16, 0.0, 1.0},
      {"unturned, one row down and left", {8, 8, 40, 40}, 23, 25, 0.0, 1.0},
      {"a quarter turn in place", {16, 16, 48, 48}, 32, 32, kPi / 2, 1.0},
      {"enlarged over itself", {16, 16, 40, 40}, 28, 28, -0.3, 2.0},
      {"made smaller inside itself", {0, 0, 64, 64}, 30, 34, 2.5, 0.6},
  };
  const zarn::pixels::Form before = zarn::pixels::ActiveForm();
  for (const Format& f : kFormats) {
    Open(f);
    const Picture picture = Pattern(64, 64, 30);
    const uint32_t key = picture.at(3, 3);
    for (const Case& c : cases)
      for (bool keyed : {false, true}) {
        SCOPED_TRACE(testing::Message() << f.name << " " << c.name << (keyed ? " keyed" : ""));
        auto turn = [&](ZarnSurface* from, ZarnSurface* onto) {
          RECT r = c.from;
          ASSERT_EQ(from->SetColorKey(key), DD_OK);
          EXPECT_EQ(keyed ? from->BlitKeyedRotated(onto, c.cx, c.cy, &r, c.angle, c.scale)
                          : from->BlitOpaqueRotated(onto, c.cx, c.cy, &r, c.angle, c.scale),
                    1);
        };
        // From a second surface with the same picture.
        zarn::pixels::UseForm(zarn::pixels::Form::kScalar);
        ZarnSurface* want = Make(picture);
        turn(Make(picture), want);
        const Picture wanted = Read(want);
        ASSERT_NE(wanted, picture);
        for (zarn::pixels::Form form : zarn::pixels::SupportedForms()) {
          SCOPED_TRACE(zarn::pixels::FormName(form));
          zarn::pixels::UseForm(form);
          ZarnSurface* self = Make(picture);
          turn(self, self);
          EXPECT_EQ(Read(self), wanted);
        }
      }
    TearDown();
  }
  zarn::pixels::UseForm(before);
}

TEST_F(BlitRotated, NothingDrawnWithoutAreaOrFarAway) {
  Open(kRgb565);
  ZarnSurface* source = Make(Pattern(32, 32, 19));
  const Picture background = Pattern(64, 64, 20);
  ZarnSurface* dest = Make(background);
  struct Case {
    const char* name;
    int cx, cy;
    double angle, scale;
  } cases[] = {
      {"scale 0", 30, 30, 0.0, 0.0},
      {"far right", 65536 + 30, 30, 0.3, 1.0},
      {"far left", -65536 + 30, 30, 0.3, 1.0},
      {"at the end of the integers", INT_MAX, INT_MIN, 0.3, 1.0},
      {"huge scale", 30, 30, 0.3, 1e12},
      {"no angle", 30, 30, std::nan(""), 1.0},
      {"infinite scale", 30, 30, 0.0, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing to draw, so nothing is locked: the armed lock failure stays unused.
    zarn::testing::ArmFault("ddraw.Lock", 1);
    RECT r{0, 0, 32, 32};
    EXPECT_EQ(source->BlitOpaqueRotated(dest, c.cx, c.cy, &r, c.angle, c.scale), 1);
    EXPECT_LT(dest->Lock(), 0);
    zarn::testing::ClearFaults();
    EXPECT_EQ(Read(dest), background);
  }
}

TEST_F(BlitRotated, SourceRectangleIsCutToTheSourceClip) {
  Open(kRgb565);
  ZarnSurface* source = Make(Pattern(32, 32, 21));
  const Picture background = Pattern(64, 64, 22);
  ZarnSurface* dest = Make(background);
  RECT outside{40, 0, 50, 10};
  EXPECT_EQ(source->BlitOpaqueRotated(dest, 30, 30, &outside, 0.5, 1.0), 1);
  EXPECT_EQ(Read(dest), background);
  RECT partly{-4, 0, 10, 40};
  EXPECT_EQ(source->BlitKeyedRotated(dest, 30, 30, &partly, 0.5, 1.0), 1);
  EXPECT_EQ(partly.left, 0);
  EXPECT_EQ(partly.bottom, 32);
  // A null rectangle is the whole source.
  ZarnSurface* a = Make(background);
  ZarnSurface* b = Make(background);
  RECT whole{0, 0, 32, 32};
  source->BlitOpaqueRotated(a, 30, 30, nullptr, 0.7, 1.2);
  source->BlitOpaqueRotated(b, 30, 30, &whole, 0.7, 1.2);
  EXPECT_EQ(Read(a), Read(b));
}

TEST_F(BlitRotated, FailuresAreReported) {
  Open(kRgb565);
  ZarnSurface* source = Make(Pattern(8, 8, 23));
  ZarnSurface* dest = Make(32, 32, 0);
  ZarnSurface unmade;
  RECT r{0, 0, 8, 8};
  EXPECT_EQ(source->BlitOpaqueRotated(nullptr, 10, 10, &r, 0.0, 1.0), -1);
  EXPECT_EQ(source->BlitKeyedRotated(&unmade, 10, 10, &r, 0.0, 1.0), -1);
  EXPECT_EQ(unmade.BlitOpaqueRotated(dest, 10, 10, &r, 0.0, 1.0), -1);
  for (int skip : {0, 1}) {
    zarn::testing::ArmFault("ddraw.Lock", 1, skip);
    EXPECT_LT(source->BlitOpaqueRotated(dest, 10, 10, &r, 0.2, 1.0), 0);
    EXPECT_EQ(source->GetLockCount(), 0);
    EXPECT_EQ(dest->GetLockCount(), 0);
  }
  // The core reads only inside the source.
  RECT beyond{4, 4, 12, 12};
  EXPECT_EQ(source->RotateScaleCore(dest, 0, 0, 8, 0, 8, 8, 0, 8, &beyond, 0), DDERR_INVALIDRECT);
}

}  // namespace
}  // namespace blit_test
