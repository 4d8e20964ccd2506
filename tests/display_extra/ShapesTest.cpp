// Rectangles, rounded rectangles, lines, smoothed lines, circles and filled circles: the exact
// pixels in every format, clipping, results inside and outside a caller's lock, failures.
#include <climits>
#include <functional>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

// Every expected point set below lies inside this 24 x 16 surface.
constexpr int kWidth = 24;
constexpr int kHeight = 16;

// Both ends are included: Row(3, 2, 6) holds 5 points.
Points Row(int y, int from, int to) {
  Points out;
  for (int x = from; x <= to; ++x) out.insert({x, y});
  return out;
}
Points Column(int x, int from, int to) {
  Points out;
  for (int y = from; y <= to; ++y) out.insert({x, y});
  return out;
}
// A point listed in more than one part is kept once.
Points Join(std::initializer_list<Points> parts) {
  Points out;
  for (const Points& p : parts) out.insert(p.begin(), p.end());
  return out;
}

using Draw = std::function<int(ZarnSurface*, DWORD)>;

struct ShapeCase {
  const char* name;
  Draw draw;
  Points expected;
  // Only the 8-bit format adds these points to the expected set.
  Points extraAt8Bits;  // 8-bit blends write the colour whatever the weight, even 0
};

// The outline of Rect(2, 3, 6, 5) with its corners included: two 5-pixel rows plus the two side
// pixels of row 4, 12 in all.
const Points kRect = Join({Row(3, 2, 6), Row(5, 2, 6), {{2, 4}, {6, 4}}});
// Radius 3 around (10, 8). The four axis points sit at distance 3, each with its two neighbours
// one step along the outline, plus the four (±2, ±2) points, for 16 in all.
const Points kCircle3 = {{10, 5}, {10, 11}, {13, 8}, {7, 8}, {11, 5}, {9, 5}, {11, 11}, {9, 11},
                         {13, 7}, {7, 7},   {13, 9}, {7, 9}, {12, 6}, {8, 6}, {12, 10}, {8, 10}};
// Corner centres (5, 5), (11, 5), (11, 7), (5, 7) with radius 3.
const Points kRoundRect = Join(
    {Row(2, 5, 11),
     Row(10, 5, 11),
     Column(2, 5, 7),
     Column(14, 5, 7),
     {{11, 2}, {14, 5}, {2, 5},   {5, 2},  {11, 10}, {14, 7}, {5, 10}, {2, 7}, {12, 2}, {14, 4},
      {2, 4},  {4, 2},  {12, 10}, {14, 8}, {4, 10},  {2, 8},  {13, 3}, {3, 3}, {13, 9}, {3, 9}}});
// FillCircle(10, 7, 5). The centre row 7 spans 5 to 15, cx ± r. The top row 2 is the single pixel
// at cx. Rows 8 and 9 keep the full width, and rows 10 and 11 narrow again.
const Points kFilled =
    Join({Row(2, 10, 10), Row(3, 7, 13), Row(4, 6, 14), Row(5, 5, 15), Row(6, 5, 15), Row(7, 5, 15),
          Row(8, 5, 15), Row(9, 5, 15), Row(10, 6, 14), Row(11, 7, 13)});
// Both endpoints are drawn, giving 6 pixels for a 5-step diagonal.
const Points kDiagonal = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};

// Each case is drawn with the format's white on black. Swapped corners and reversed ends must give
// the same pixels as the forward call. LineFlat steps down at x = 4 and x = 8, one pixel per
// column. The INT-range cases must neither wrap around onto the surface nor fail. The round
// rectangle reaching the ends of int shows only its bottom edge, row 3, across all 24 columns.
const ShapeCase kShapes[] = {
    {"Rect", [](ZarnSurface* s, DWORD c) { return s->Rect(2, 3, 6, 5, c); }, kRect, {}},
    {"RectCornersSwapped",
     [](ZarnSurface* s, DWORD c) { return s->Rect(6, 5, 2, 3, c); },
     kRect,
     {}},
    {"RoundRect",
     [](ZarnSurface* s, DWORD c) { return s->FrameRoundRect(2, 2, 14, 10, 3, c); },
     kRoundRect,
     {}},
    {"RoundRectCornersSwapped",
     [](ZarnSurface* s, DWORD c) { return s->FrameRoundRect(14, 10, 2, 2, 3, c); },
     kRoundRect,
     {}},
    {"LineDiagonal", [](ZarnSurface* s, DWORD c) { return s->Line(0, 0, 5, 5, c); }, kDiagonal, {}},
    {"LineDiagonalReversed",
     [](ZarnSurface* s, DWORD c) { return s->Line(5, 5, 0, 0, c); },
     kDiagonal,
     {}},
    {"LineFlat",
     [](ZarnSurface* s, DWORD c) { return s->Line(0, 0, 8, 2, c); },
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}},
     {}},
    // Falling from the left: positions truncate toward zero, so row 1 gets four pixels.
    {"LineFlatRising",
     [](ZarnSurface* s, DWORD c) { return s->Line(8, 0, 0, 2, c); },
     {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
     {}},
    {"LineSteep",
     [](ZarnSurface* s, DWORD c) { return s->Line(5, 8, 3, 0, c); },
     {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {5, 8}},
     {}},
    {"LineHorizontal",
     [](ZarnSurface* s, DWORD c) { return s->Line(9, 4, 2, 4, c); },
     Row(4, 2, 9),
     {}},
    {"LineVertical",
     [](ZarnSurface* s, DWORD c) { return s->Line(5, 9, 5, 2, c); },
     Column(5, 2, 9),
     {}},
    {"SmoothLineDiagonal",
     [](ZarnSurface* s, DWORD c) { return s->SmoothLine(5, 5, 0, 0, c); },
     kDiagonal,
     {}},
    {"SmoothLineHorizontal",
     [](ZarnSurface* s, DWORD c) { return s->SmoothLine(2, 4, 9, 4, c); },
     Row(4, 2, 9),
     {}},
    {"SmoothLineFlat",
     [](ZarnSurface* s, DWORD c) { return s->SmoothLine(0, 0, 8, 2, c); },
     {{0, 0},
      {1, 0},
      {1, 1},
      {2, 0},
      {2, 1},
      {3, 0},
      {3, 1},
      {4, 1},
      {5, 1},
      {5, 2},
      {6, 1},
      {6, 2},
      {7, 1},
      {7, 2},
      {8, 2}},
     {{4, 2}}},
    {"SmoothLineSteepLeftward",
     [](ZarnSurface* s, DWORD c) { return s->SmoothLine(6, 8, 8, 0, c); },
     {{8, 0},
      {8, 1},
      {7, 1},
      {8, 2},
      {7, 2},
      {8, 3},
      {7, 3},
      {7, 4},
      {7, 5},
      {6, 5},
      {7, 6},
      {6, 6},
      {7, 7},
      {6, 7},
      {6, 8}},
     {{6, 4}}},
    {"CircleRadius0", [](ZarnSurface* s, DWORD c) { return s->Circle(5, 5, 0, c); }, {{5, 5}}, {}},
    {"CircleRadius1",
     [](ZarnSurface* s, DWORD c) { return s->Circle(5, 5, 1, c); },
     {{4, 5}, {6, 5}, {5, 4}, {5, 6}},
     {}},
    {"CircleRadius3", [](ZarnSurface* s, DWORD c) { return s->Circle(10, 8, 3, c); }, kCircle3, {}},
    // Rows cy - r to cy + r - 1: the bottom row stays out.
    {"FillCircle", [](ZarnSurface* s, DWORD c) { return s->FillCircle(10, 7, 5, c); }, kFilled, {}},
    {"FillCircleRadius0",
     [](ZarnSurface* s, DWORD c) { return s->FillCircle(10, 7, 0, c); },
     {},
     {}},
    // Radii whose squares pass 32 bits: the filled circle covers everything, and the left
    // edge of the outline is one straight column this close to its axis.
    {"FillCircleHuge",
     [](ZarnSurface* s, DWORD c) { return s->FillCircle(5, 5, 50000, c); },
     Join({Row(0, 0, 23), Row(1, 0, 23), Row(2, 0, 23), Row(3, 0, 23), Row(4, 0, 23), Row(5, 0, 23),
           Row(6, 0, 23), Row(7, 0, 23), Row(8, 0, 23), Row(9, 0, 23), Row(10, 0, 23),
           Row(11, 0, 23), Row(12, 0, 23), Row(13, 0, 23), Row(14, 0, 23), Row(15, 0, 23)}),
     {}},
    {"CircleHuge",
     [](ZarnSurface* s, DWORD c) { return s->Circle(50002, 8, 50000, c); },
     Column(2, 0, 15),
     {}},
    {"CircleAtTheEndOfInt",
     [](ZarnSurface* s, DWORD c) { return s->Circle(INT_MAX - 1, INT_MIN + 1, 9, c); },
     {},
     {}},
    {"RoundRectAtTheEndsOfInt",
     [](ZarnSurface* s, DWORD c) { return s->FrameRoundRect(INT_MIN, INT_MIN, INT_MAX, 3, 5, c); },
     Row(3, 0, 23),
     {}},
};

// One test instance: a format paired with a shape.
struct Param {
  Format format;
  ShapeCase shape;
};

// Gives gtest a readable label for a failing instance.
void PrintTo(const Param& p, std::ostream* out) { *out << p.format.name << " " << p.shape.name; }

// The full cross product: 5 formats times 24 shapes, 120 instances.
std::vector<Param> AllParams() {
  std::vector<Param> out;
  for (const Format& f : kFormats)
    for (const ShapeCase& s : kShapes) out.push_back({f, s});
  return out;
}

class Shapes : public OneSurface, public ::testing::WithParamInterface<Param> {
 protected:
  // Checks that the reported type matches the Format, so the 8-bit extras and the white value
  // apply. Clears to 0 so that Changed(surface, 0) is exactly what the shape drew; every white is
  // nonzero.
  void SetUp() override {
    const Format& f = GetParam().format;
    ASSERT_NO_FATAL_FAILURE(Open(f, kWidth, kHeight));
    SurfacePixelFormat format;
    surface->GetPixelFormat(&format);
    ASSERT_EQ(format.type, f.type);
    FillRaw(surface.get(), 0);
  }

  // At 8 bits, the extra blended points are added. For SmoothLineFlat that is (4, 2), the
  // neighbour of (4, 1), which takes weight 255, leaving 0 for (4, 2).
  Points Expected() const {
    Points out = GetParam().shape.expected;
    if (GetParam().format.type == 8)
      out.insert(GetParam().shape.extraAt8Bits.begin(), GetParam().shape.extraAt8Bits.end());
    return out;
  }
};

// The lock count must be back at 0 afterwards: a draw without a caller's lock leaves none held.
TEST_P(Shapes, DrawExactlyTheirPixels) {
  const Format& f = GetParam().format;
  EXPECT_EQ(GetParam().shape.draw(surface.get(), f.white), 0);
  EXPECT_EQ(Changed(surface.get(), 0), Expected());
  EXPECT_EQ(surface->GetLockCount(), 0);
}

// The first pass, unclipped, gives the reference. With the clip set, pixels inside it must match
// that reference and all others stay 0, with right and bottom excluded.
TEST_P(Shapes, StayInsideTheClipRectangle) {
  const Format& f = GetParam().format;
  GetParam().shape.draw(surface.get(), f.white);
  std::vector<uint32_t> whole;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) whole.push_back(Peek(surface.get(), x, y));

  FillRaw(surface.get(), 0);
  const RECT clip{4, 3, 15, 9};
  surface->SetClipRect(&clip);
  GetParam().shape.draw(surface.get(), f.white);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      // The reference is stored row by row, so (x, y) sits at y * kWidth + x.
      uint32_t want = inside ? whole[static_cast<size_t>(y * kWidth + x)] : 0;
      ASSERT_EQ(Peek(surface.get(), x, y), want) << "at " << x << ", " << y;
    }
  }
}

// Every case must report -1, even those that change no pixel, so each one reaches the lock.
// Nothing may be written, and no lock may be left held.
TEST_P(Shapes, DrawNothingWhenTheLockFails) {
  zarn::testing::ArmFault("ddraw.Lock");
  EXPECT_EQ(GetParam().shape.draw(surface.get(), GetParam().format.white), -1);
  zarn::testing::ClearFaults();
  EXPECT_TRUE(Changed(surface.get(), 0).empty());
  EXPECT_EQ(surface->GetLockCount(), 0);
}

// Joins the format and shape names with an underscore. Neither part has spaces, so the result is a
// valid test name.
std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(info.param.format.name) + "_" + info.param.shape.name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Shapes, ::testing::ValuesIn(AllParams()), ParamName);

using SmoothLine = OneSurface;
using ShapeResults = OneSurface;

// The weights of the smoothed line, on the programs' format: 191 and 64 out of 256 of white
// over black at its first step.
TEST_F(SmoothLine, SplitsTheColourBetweenNeighbours) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 10, 4));
  FillRaw(surface.get(), 0);
  // The same flat line as the SmoothLineFlat case. Each listed channel is the white channel times
  // the weight over 256, truncated: 31×191/256 gives 23, 63×191/256 gives 47, and 31×64/256 gives
  // 7.
  ASSERT_EQ(surface->SmoothLine(0, 0, 8, 2, 0xFFFF), 0);
  EXPECT_EQ(Peek(surface.get(), 1, 0), 0xBDF7u);  // (23, 47, 23)
  EXPECT_EQ(Peek(surface.get(), 1, 1), 0x39E7u);  // (7, 15, 7)
  EXPECT_EQ(Peek(surface.get(), 4, 1), 0xF7DEu);  // weight 255: (30, 62, 30)
  // Both endpoints take the full colour.
  EXPECT_EQ(Peek(surface.get(), 0, 0), 0xFFFFu);
  EXPECT_EQ(Peek(surface.get(), 8, 2), 0xFFFFu);
}

// Inside a caller's lock the straight shortcuts answer with the depth left, the other paths
// with 0; without one, everything answers 0.
TEST_F(ShapeResults, InsideACallersLock) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 16, 16));
  struct Case {
    const char* name;
    std::function<int(ZarnSurface*)> draw;
    int unlocked;
    int locked;
  } const cases[] = {
      {"horizontal line", [](ZarnSurface* s) { return s->Line(0, 0, 10, 0, 1); }, 0, 1},
      {"vertical line", [](ZarnSurface* s) { return s->Line(3, 0, 3, 9, 1); }, 0, 1},
      {"sloped line", [](ZarnSurface* s) { return s->Line(0, 0, 10, 3, 1); }, 0, 0},
      {"horizontal smooth line", [](ZarnSurface* s) { return s->SmoothLine(0, 2, 9, 2, 1); }, 0, 1},
      {"diagonal smooth line", [](ZarnSurface* s) { return s->SmoothLine(0, 0, 8, 8, 1); }, 0, 1},
      {"sloped smooth line", [](ZarnSurface* s) { return s->SmoothLine(0, 0, 8, 2, 1); }, 0, 0},
      {"rectangle", [](ZarnSurface* s) { return s->Rect(1, 1, 5, 5, 1); }, 0, 0},
      {"circle", [](ZarnSurface* s) { return s->Circle(8, 8, 4, 1); }, 0, 0},
  };
  // Each case is drawn twice: first with no lock held, then inside a lock the test takes itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.draw(surface.get()), c.unlocked);
    // Lock returns the new depth, which is 1 here.
    ASSERT_EQ(surface->Lock(), 1);
    EXPECT_EQ(c.draw(surface.get()), c.locked);
    // The draw's own lock must nest and give back only itself, leaving the caller's lock held.
    EXPECT_EQ(surface->GetLockCount(), 1);
    surface->Unlock();
  }
}

// Each call with a negative radius returns -1 and writes nothing.
TEST_F(ShapeResults, NegativeRadiiAreRefused) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 16, 16));
  FillRaw(surface.get(), 0);
  EXPECT_EQ(surface->Circle(8, 8, -3, 0xFFFF), -1);
  EXPECT_EQ(surface->FillCircle(8, 8, -3, 0xFFFF), -1);
  EXPECT_EQ(surface->FrameRoundRect(1, 1, 12, 12, -2, 0xFFFF), -1);
  EXPECT_TRUE(Changed(surface.get(), 0).empty());
}

TEST_F(ShapeResults, FillCircleOutsideTheClipDoesNotLock) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 16, 16));
  // The clip covers rows 8 to 11. Its bottom, 12, is excluded.
  const RECT clip{0, 8, 16, 12};
  surface->SetClipRect(&clip);
  // With the lock armed to fail, 0 shows that no lock was asked for.
  struct Case {
    // cy is the centre row of a radius-5 circle at x 8.
    int cy;
    int result;
  } const cases[] = {
      {2, 0},    // rows -3 .. 6, above the clip
      {3, -1},   // its end row touches the clip's top: locked, though no row is drawn
      {20, 0},   // below
      {17, -1},  // its first row is the clip's bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cy);
    // Armed and cleared around the single call, so the lock fails only for FillCircle here.
    zarn::testing::ArmFault("ddraw.Lock");
    EXPECT_EQ(surface->FillCircle(8, c.cy, 5, 0xFFFF), c.result);
    zarn::testing::ClearFaults();
  }
}

// A long line far past both sides of the surface: one pixel in every column, on the two rows
// it passes.
TEST_F(ShapeResults, LongLinesCrossTheSurfaceOnce) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 24, 8));
  FillRaw(surface.get(), 0);
  // The line spans 200001 columns and only 2 rows. The surface's 24 columns lie near its middle,
  // so the clipped walk must give each of them exactly one pixel.
  ASSERT_EQ(surface->Line(-100000, 3, 100000, 5, 0xFFFF), 0);
  Points changed = Changed(surface.get(), 0);
  EXPECT_EQ(changed.size(), 24u);
  std::set<int> columns;
  for (const auto& p : changed) {
    columns.insert(p.first);
    EXPECT_TRUE(p.second == 3 || p.second == 4) << p.first << ", " << p.second;
  }
  // 24 changed points in 24 distinct columns means no column was skipped or drawn twice.
  EXPECT_EQ(columns.size(), 24u);
}

}  // namespace
}  // namespace extra_test
