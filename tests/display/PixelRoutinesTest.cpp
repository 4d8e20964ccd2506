// The pixel routines of every format, the colour fills and the 8-bit inversion, with exact
// raw values and clipping at every edge.
#include <memory>
#include <set>
#include <utility>

#include "DisplayTest.h"

namespace display_test {
namespace {

// Raw pixel values for one format, not colours.
struct Values {
  uint32_t background;
  uint32_t sample;  // a value with every byte different
  uint32_t mask;    // the bits a pixel holds
};

// The 15-bit sample keeps bit 15 clear. Every format except 32 bits gets a mask narrower than 32
// bits.
Values ValuesOf(int type) {
  switch (type) {
    case 8: return {0x11, 0xA5, 0xFF};
    case 15: return {0x1111, 0x2A5A, 0xFFFF};
    case 16: return {0x1111, 0xA55A, 0xFFFF};
    case 24: return {0x111111, 0x123456, 0xFFFFFF};
    default: return {0x11111111, 0x89ABCDEF, 0xFFFFFFFF};
  }
}

// Each format's 12 x 8 surface starts filled with the background, so Changed shows exactly the
// pixels a routine drew.
class PixelRoutines : public SurfacePerFormat {
 protected:
  void SetUp() override {
    Open(12, 8);
    SurfacePixelFormat format;
    surface->GetPixelFormat(&format);
    // Stops the test if the surface came out in a format other than the parameter's.
    ASSERT_EQ(format.type, GetParam().type);
    values = ValuesOf(GetParam().type);
    FillRaw(surface.get(), values.background);
  }

  // The pixels that differ from the background.
  std::set<std::pair<int, int>> Changed() {
    return test_support::Changed(surface.get(), values.background);
  }
  // Pixels x = from..to of row y, both ends included.
  static std::set<std::pair<int, int>> Row(int y, int from, int to) {
    std::set<std::pair<int, int>> out;
    for (int x = from; x <= to; ++x) out.insert({x, y});
    return out;
  }
  // Pixels y = from..to of column x, both ends included.
  static std::set<std::pair<int, int>> Column(int x, int from, int to) {
    std::set<std::pair<int, int>> out;
    for (int y = from; y <= to; ++y) out.insert({x, y});
    return out;
  }

  Values values{};
};

TEST_P(PixelRoutines, AreChosenByThePixelFormatType) {
  struct Expected {
    int type;
    ZarnSurface::PutPixelFn put;
    ZarnSurface::BlendPixelFn blend;
    ZarnSurface::GetPixelFn get;
    ZarnSurface::VLineFn vline;
    ZarnSurface::HLineFn hline;
  };
  // 15 and 16 bits share the put, get and line routines and differ only in blending, 555 against
  // 565.
  const Expected table[] = {
      {8, &ZarnSurface::PutPixel8, &ZarnSurface::BlendPixel8, &ZarnSurface::GetPixel8,
       &ZarnSurface::VLine8, &ZarnSurface::HLine8},
      {15, &ZarnSurface::PutPixel16, &ZarnSurface::BlendPixel555, &ZarnSurface::GetPixel16,
       &ZarnSurface::VLine16, &ZarnSurface::HLine16},
      {16, &ZarnSurface::PutPixel16, &ZarnSurface::BlendPixel565, &ZarnSurface::GetPixel16,
       &ZarnSurface::VLine16, &ZarnSurface::HLine16},
      {24, &ZarnSurface::PutPixel24, &ZarnSurface::BlendPixel24, &ZarnSurface::GetPixel24,
       &ZarnSurface::VLine24, &ZarnSurface::HLine24},
      {32, &ZarnSurface::PutPixel32, &ZarnSurface::BlendPixel32, &ZarnSurface::GetPixel32,
       &ZarnSurface::VLine32, &ZarnSurface::HLine32},
  };
  for (const Expected& e : table) {
    if (e.type != GetParam().type) continue;
    EXPECT_TRUE(surface->GetPutPixelFn() == e.put);
    EXPECT_TRUE(surface->GetBlendPixelFn() == e.blend);
    EXPECT_TRUE(surface->GetGetPixelFn() == e.get);
    EXPECT_TRUE(surface->GetVLineFn() == e.vline);
    EXPECT_TRUE(surface->GetHLineFn() == e.hline);
  }
  // A surface that was never created has none.
  ZarnSurface empty;
  // A surface that was never created has no routines at all.
  EXPECT_TRUE(empty.GetPutPixelFn() == nullptr);
  EXPECT_TRUE(empty.GetHLineFn() == nullptr);
}

TEST_P(PixelRoutines, PutAndGetKeepTheRawValueLowByteFirst) {
  ASSERT_EQ(surface->Lock(), 1);
  // The bits above the pixel's width are set in the argument, yet GetPixel returns the sample
  // alone, so those bits were dropped. At 32 bits the mask is all ones and nothing is added.
  EXPECT_EQ(surface->PutPixel(3, 2, values.sample | ~values.mask), 0);
  EXPECT_EQ(surface->GetPixel(3, 2), values.sample);
  surface->Unlock();
  EXPECT_EQ(Changed(), (std::set<std::pair<int, int>>{{3, 2}}));
  // Little-endian bytes in memory, whatever the width.
  ASSERT_EQ(surface->Lock(), 1);
  // The address of pixel (3, 2): two pitches down and three pixel widths across.
  const uint8_t* p = static_cast<const uint8_t*>(surface->GetSurfacePointer()) +
                     2 * surface->GetPitch() + 3 * GetParam().bytes;
  for (int i = 0; i < GetParam().bytes; ++i)
    EXPECT_EQ(p[i], static_cast<uint8_t>(values.sample >> (8 * i))) << "byte " << i;
  surface->Unlock();
}

TEST_P(PixelRoutines, PutAndBlendDrawOnlyInsideTheClip) {
  // The right and bottom edges are exclusive, so x = 10 and y = 6 fall outside the clip.
  RECT clip{2, 1, 10, 6};
  surface->SetClipRect(&clip);
  struct Case {
    int x, y;
    bool drawn;
  };
  const Case cases[] = {
      {1, 3, false}, {2, 3, true}, {9, 3, true}, {10, 3, false},
      {5, 0, false}, {5, 1, true}, {5, 5, true}, {5, 6, false},
  };
  for (bool blend : {false, true}) {
    for (const Case& c : cases) {
      FillRaw(surface.get(), values.background);
      ASSERT_EQ(surface->Lock(), 1);
      // Alpha 256 is the full colour, so inside the clip a blend changes the pixel just as a put
      // does.
      if (blend)
        EXPECT_EQ(surface->BlendPixel(c.x, c.y, values.sample, 256), 0);
      else
        EXPECT_EQ(surface->PutPixel(c.x, c.y, values.sample), 0);
      surface->Unlock();
      EXPECT_EQ(Changed().size(), c.drawn ? 1u : 0u)
          << (blend ? "blend" : "put") << " at " << c.x << "," << c.y;
    }
  }
}

TEST_P(PixelRoutines, LinesHoldBothEndsAndStayInsideTheClip) {
  // The clip allows columns 1..10 and rows 1..6.
  RECT clip{1, 1, 11, 7};
  surface->SetClipRect(&clip);
  using Pixels = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    bool vertical;
    int a, b, at;
    Pixels expected;
  };
  // The ends may come in either order and both are drawn. A line on clip.right or on row 7 is
  // outside the clip, and a line running past both sides is cut to 1..10.
  const Case cases[] = {
      {"vertical, ends reversed", true, 5, 2, 4, Column(4, 2, 5)},
      {"vertical, the whole clip", true, 0, 6, 4, Column(4, 1, 6)},
      {"vertical, above the clip", true, -20, -10, 4, {}},
      {"vertical, left of the clip", true, 0, 7, 0, {}},
      {"vertical, right edge", true, 3, 3, 10, Column(10, 3, 3)},
      {"vertical, on clip.right", true, 1, 6, 11, {}},
      {"horizontal, ends reversed", false, 9, 3, 2, Row(2, 3, 9)},
      {"horizontal, beyond both sides", false, -5, 40, 6, Row(6, 1, 10)},
      {"horizontal, row outside", false, 0, 11, 7, {}},
      {"horizontal, row above", false, 0, 11, 0, {}},
  };
  for (const Case& c : cases) {
    FillRaw(surface.get(), values.background);
    ASSERT_EQ(surface->Lock(), 1);
    if (c.vertical)
      EXPECT_EQ(surface->VLine(c.a, c.b, c.at, values.sample), 0);
    else
      EXPECT_EQ(surface->HLine(c.a, c.b, c.at, values.sample), 0);
    surface->Unlock();
    EXPECT_EQ(Changed(), c.expected) << c.name;
    for (const auto& p : c.expected)
      EXPECT_EQ(Peek(surface.get(), p.first, p.second), values.sample);
  }
}

TEST_P(PixelRoutines, HorizontalLinesOfEveryLengthAndAlignment) {
  // The 8- and 16-bit routines store several pixels at once after the odd leading ones.
  for (int start = 0; start < 4; ++start) {
    for (int length = 1; length <= 8; ++length) {
      FillRaw(surface.get(), values.background);
      ASSERT_EQ(surface->Lock(), 1);
      surface->HLine(start, start + length - 1, 3, values.sample);
      surface->Unlock();
      EXPECT_EQ(Changed(), Row(3, start, start + length - 1))
          << "start " << start << " length " << length;
      EXPECT_EQ(Peek(surface.get(), start + length - 1, 3), values.sample);
    }
  }
}

TEST_P(PixelRoutines, BlendMovesEveryChannelByAlphaOver256RoundingDown) {
  struct Case {
    int type;
    uint32_t old, colour;
    WORD alpha;
    uint32_t expected;
  };
  // Each channel moves by (colour - old) x alpha / 256, rounded down. At 5-6-5 with alpha 128, red
  // goes 0 to 15 and green 0 to 31, giving 0x7BEF. From 0xFFFF with alpha 1, red becomes 30 and
  // green 62, giving 0xF7DE.
  const Case cases[] = {
      {8, 0x11, 0xA5, 0, 0xA5},  // 8 bits: the colour, whatever alpha says
      {8, 0x11, 0x1A5, 128, 0xA5},
      {16, 0x0000, 0xFFFF, 128, 0x7BEF},
      {16, 0xFFFF, 0x0000, 128, 0x7BEF},
      {16, 0x0000, 0xFFFF, 90, 0x52CA},
      {16, 0xFFFF, 0x0000, 1, 0xF7DE},  // toward minus infinity
      {16, 0x1234, 0xABCD, 0, 0x1234},
      {16, 0x1234, 0xABCD, 256, 0xABCD},
      {16, 0x0000, 0xFFFF, 300, 0xFFFF},  // alpha above 256 counts as 256
      {15, 0x0000, 0x7FFF, 128, 0x3DEF},
      {15, 0x7FFF, 0x0000, 1, 0x7BDE},
      {15, 0x8000, 0x7FFF, 256, 0x7FFF},  // bit 15 is no channel and comes out 0
      {15, 0x0000, 0xFFFF, 65535, 0x7FFF},
      {24, 0x000000, 0xFFFFFF, 128, 0x7F7F7F},
      {24, 0xFFFFFF, 0x000000, 1, 0xFEFEFE},
      {24, 0x102030, 0x405060, 0, 0x102030},
      {24, 0x102030, 0xFF405060, 300, 0x405060},
      {32, 0xAA000000, 0x00FFFFFF, 256, 0x00FFFFFF},  // byte 3 becomes 0 either way
      {32, 0xAAFFFFFF, 0x00000000, 128, 0x007F7F7F},
      {32, 0xAA102030, 0xBB405060, 0, 0x00102030},
  };
  // Counts the cases run for this format, so a format left without any cases fails.
  int run = 0;
  for (const Case& c : cases) {
    if (c.type != GetParam().type) continue;
    ++run;
    Poke(surface.get(), 4, 4, c.old);
    ASSERT_EQ(surface->Lock(), 1);
    EXPECT_EQ(surface->BlendPixel(4, 4, c.colour, c.alpha), 0);
    surface->Unlock();
    EXPECT_EQ(Peek(surface.get(), 4, 4), c.expected)
        << std::hex << c.old << " toward " << c.colour << " alpha " << std::dec << c.alpha;
  }
  EXPECT_GT(run, 0);
}

TEST_P(PixelRoutines, NeedALockAndNeverReadOutsideTheSurface) {
  // Not locked: nothing is drawn.
  EXPECT_EQ(surface->PutPixel(1, 1, values.sample), -1);
  EXPECT_EQ(surface->BlendPixel(1, 1, values.sample, 256), -1);
  EXPECT_EQ(surface->HLine(0, 11, 1, values.sample), -1);
  EXPECT_EQ(surface->VLine(0, 7, 1, values.sample), -1);
  // Unlocked, GetPixel returns 0 and every drawing call returns -1 without drawing.
  EXPECT_EQ(surface->GetPixel(1, 1), 0u);
  EXPECT_TRUE(Changed().empty());

  ASSERT_EQ(surface->Lock(), 1);
  // Coordinates past each edge of the 12 x 8 surface, and far beyond it, read 0; (11, 7) is the
  // last pixel inside.
  for (auto p : {std::pair<int, int>{-1, 0}, {12, 0}, {0, -1}, {0, 8}, {100000, 100000}})
    EXPECT_EQ(surface->GetPixel(p.first, p.second), 0u) << p.first << "," << p.second;
  EXPECT_EQ(surface->GetPixel(11, 7), values.background);
  surface->Unlock();

  // A surface that was never created fails every call in the same way.
  ZarnSurface never;
  EXPECT_EQ(never.PutPixel(0, 0, 1), -1);
  EXPECT_EQ(never.GetPixel(0, 0), 0u);
  EXPECT_EQ(never.Fill(0), -1);
  EXPECT_EQ(never.FillRect(0, 0, 1, 1, 0), -1);
}

TEST_P(PixelRoutines, FillsUseTheRawValueAndFillRectCutsToTheClip) {
  EXPECT_EQ(surface->Fill(values.sample), DD_OK);
  for (uint32_t p : Pixels(surface.get())) ASSERT_EQ(p, values.sample);

  FillRaw(surface.get(), values.background);
  RECT clip{0, 0, 10, 6};
  surface->SetClipRect(&clip);
  // Cut to the clip: columns 8..9 and rows 4..5.
  EXPECT_EQ(surface->FillRect(8, 4, 20, 20, values.sample), DD_OK);
  std::set<std::pair<int, int>> expected;
  for (int y = 4; y < 6; ++y)
    for (int x = 8; x < 10; ++x) expected.insert({x, y});
  EXPECT_EQ(Changed(), expected);

  FillRaw(surface.get(), values.background);
  // Neither rectangle may change a single pixel.
  EXPECT_GE(surface->FillRect(3, 3, 3, 5, values.sample), 0);    // no width: the platform's answer
  EXPECT_EQ(surface->FillRect(10, 0, 12, 6, values.sample), 0);  // outside the clip
  EXPECT_TRUE(Changed().empty());

  // Fill takes the whole surface, the clip rectangle notwithstanding.
  EXPECT_EQ(surface->Fill(values.sample), DD_OK);
  for (uint32_t p : Pixels(surface.get())) ASSERT_EQ(p, values.sample);
}

TEST_P(PixelRoutines, InvertRectWorksOnEightBitSurfacesOnly) {
  // Two pixels get complementary nibbles, so an inversion swaps their values.
  Poke(surface.get(), 0, 0, 0x0F & values.mask);
  Poke(surface.get(), 1, 0, 0xF0 & values.mask);
  std::vector<uint32_t> before = Pixels(surface.get());
  // Every other format refuses with -1 and leaves all pixels as they were.
  if (GetParam().type != 8) {
    EXPECT_EQ(surface->InvertRect(0, 0, 2, 1), -1);
    EXPECT_EQ(Pixels(surface.get()), before);
    return;
  }
  EXPECT_EQ(surface->InvertRect(2, 0, 0, 1), 0);  // corners in any order, right side exclusive
  EXPECT_EQ(Peek(surface.get(), 0, 0), 0xF0u);
  EXPECT_EQ(Peek(surface.get(), 1, 0), 0x0Fu);
  // Only (0, 0) and (1, 0) change, because right 2 excludes column 2 and bottom 1 excludes row 1.
  EXPECT_EQ(Peek(surface.get(), 2, 0), values.background);
  EXPECT_EQ(Peek(surface.get(), 0, 1), values.background);
  // Inverting the same rectangle again restores the saved pixels.
  EXPECT_EQ(surface->InvertRect(0, 0, 2, 1), 0);
  EXPECT_EQ(Pixels(surface.get()), before);
  // Cut to the clip.
  RECT clip{1, 0, 12, 8};
  surface->SetClipRect(&clip);
  // The clip's left edge of 1 cuts the rectangle to (1, 0) alone, so 0xF0 there becomes 0x0F while
  // (0, 0) keeps 0x0F.
  EXPECT_EQ(surface->InvertRect(-5, -5, 2, 1), 0);
  EXPECT_EQ(Peek(surface.get(), 0, 0), 0x0Fu);
  EXPECT_EQ(Peek(surface.get(), 1, 0), 0x0Fu);
  // A surface that cannot be locked is reported, not drawn.
  zarn::testing::ArmFault("ddraw.Lock");
  // The lock fails, so the call returns below 0 and the pixel keeps its value.
  EXPECT_LT(surface->InvertRect(0, 0, 2, 1), 0);
  EXPECT_EQ(Peek(surface.get(), 1, 0), 0x0Fu);
}

TEST_P(PixelRoutines, ColourKeyFromTheTopLeftPixelTakesOnlyItsColourBits) {
  // The next pixel's bytes follow the first one in memory; they take no part.
  Poke(surface.get(), 0, 0, values.sample);
  // The next pixel is set to all ones, so any byte read past the first pixel would show up in the
  // key.
  Poke(surface.get(), 1, 0, 0xFFFFFFFFu & values.mask);
  EXPECT_EQ(surface->SetColorKey(), 0);
  // At 32 bits the top byte is dropped, so 0x89ABCDEF gives 0xABCDEF.
  uint32_t expected = GetParam().type == 32 ? values.sample & 0xFFFFFF : values.sample;
  EXPECT_EQ(surface->GetColorKey(), expected);
  DDCOLORKEY key{};
  ASSERT_EQ(surface->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, expected);
  EXPECT_EQ(key.dwColorSpaceHighValue, expected);
  // SetColorKey gives back the lock it took to read the pixel.
  EXPECT_EQ(surface->GetLockCount(), 0);

  // An explicit key is taken as given.
  EXPECT_EQ(surface->SetColorKey(0x1234u), DD_OK);
  EXPECT_EQ(surface->GetColorKey(), 0x1234u);
}

// One instance per format, each named by FormatName.
INSTANTIATE_TEST_SUITE_P(Formats, PixelRoutines, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace
}  // namespace display_test
