// Rectangles, rounded rectangles, lines, smoothed lines, circles and filled circles: the exact
// pixels in every format, clipping, results inside and outside a caller's lock, failures.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "ExtraFixture.h"
#include "display/RepeatedSum.h"

namespace extra_test {
namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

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
  Points extraAt8Bits;  // 8-bit blends write the colour whatever the weight, even 0
};

const Points kRect = Join({Row(3, 2, 6), Row(5, 2, 6), {{2, 4}, {6, 4}}});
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
const Points kFilled =
    Join({Row(2, 10, 10), Row(3, 7, 13), Row(4, 6, 14), Row(5, 5, 15), Row(6, 5, 15), Row(7, 5, 15),
          Row(8, 5, 15), Row(9, 5, 15), Row(10, 6, 14), Row(11, 7, 13)});
const Points kDiagonal = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};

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

struct Param {
  Format format;
  ShapeCase shape;
};

void PrintTo(const Param& p, std::ostream* out) { *out << p.format.name << " " << p.shape.name; }

std::vector<Param> AllParams() {
  std::vector<Param> out;
  for (const Format& f : kFormats)
    for (const ShapeCase& s : kShapes) out.push_back({f, s});
  return out;
}

class Shapes : public OneSurface, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    const Format& f = GetParam().format;
    ASSERT_NO_FATAL_FAILURE(Open(f, kWidth, kHeight));
    SurfacePixelFormat format;
    surface->GetPixelFormat(&format);
    ASSERT_EQ(format.type, f.type);
    FillRaw(surface.get(), 0);
  }

  Points Expected() const {
    Points out = GetParam().shape.expected;
    if (GetParam().format.type == 8)
      out.insert(GetParam().shape.extraAt8Bits.begin(), GetParam().shape.extraAt8Bits.end());
    return out;
  }
};

TEST_P(Shapes, DrawExactlyTheirPixels) {
  const Format& f = GetParam().format;
  EXPECT_EQ(GetParam().shape.draw(surface.get(), f.white), 0);
  EXPECT_EQ(Changed(surface.get(), 0), Expected());
  EXPECT_EQ(surface->GetLockCount(), 0);
}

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
      uint32_t want = inside ? whole[static_cast<size_t>(y * kWidth + x)] : 0;
      ASSERT_EQ(Peek(surface.get(), x, y), want) << "at " << x << ", " << y;
    }
  }
}

TEST_P(Shapes, DrawNothingWhenTheLockFails) {
  zarn::testing::ArmFault("ddraw.Lock");
  EXPECT_EQ(GetParam().shape.draw(surface.get(), GetParam().format.white), -1);
  zarn::testing::ClearFaults();
  EXPECT_TRUE(Changed(surface.get(), 0).empty());
  EXPECT_EQ(surface->GetLockCount(), 0);
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(info.param.format.name) + "_" + info.param.shape.name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Shapes, ::testing::ValuesIn(AllParams()), ParamName);

// ---------------------------------------------------------------------------------------------
// Shapes reaching past the surface
// ---------------------------------------------------------------------------------------------

// The whole walks, every position of the shape, on a surface the caller holds locked: what
// the shapes must draw, however much of them lies off the surface.
void PutAt(ZarnSurface* s, int64_t x, int64_t y, DWORD c) {
  if (x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX)
    s->PutPixel(static_cast<int>(x), static_cast<int>(y), c);
}
void BlendAt(ZarnSurface* s, int64_t x, int64_t y, DWORD c, int w) {
  if (x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX)
    s->BlendPixel(static_cast<int>(x), static_cast<int>(y), c, static_cast<WORD>(w));
}
int Truncated(double v) { return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : int(v); }

void WholeLine(ZarnSurface* s, int x1, int y1, int x2, int y2, DWORD c) {
  if (x1 == x2) {
    s->VLine(y1, y2, x1, c);
  } else if (y1 == y2) {
    s->HLine(x1, x2, y1, c);
  } else if (std::abs(int64_t(x2) - x1) > std::abs(int64_t(y2) - y1)) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const double slope = double(int64_t(y2) - y1) / double(int64_t(x2) - x1);
    double y = y1;
    for (int64_t x = x1; x <= x2; ++x, y += slope) PutAt(s, x, Truncated(y), c);
  } else {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const double slope = double(int64_t(x2) - x1) / double(int64_t(y2) - y1);
    double x = x1;
    for (int64_t y = y1; y <= y2; ++y, x += slope) PutAt(s, Truncated(x), y, c);
  }
}

void WholeSmoothLine(ZarnSurface* s, int x1, int y1, int x2, int y2, DWORD c) {
  if (x1 == x2 || y1 == y2) return WholeLine(s, x1, y1, x2, y2, c);
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  s->PutPixel(x1, y1, c);
  const int64_t dx = int64_t(x2) - x1, adx = std::abs(dx), dy = int64_t(y2) - y1;
  const int xStep = dx >= 0 ? 1 : -1;
  if (adx == dy) return WholeLine(s, x1, y1, x2, y2, c);
  int64_t x = x1, y = y1;
  uint16_t acc = 0;
  const bool steep = dy > adx;
  const uint16_t step = static_cast<uint16_t>(((steep ? adx : dy) * 65536) / (steep ? dy : adx));
  for (int64_t i = 1; i < (steep ? dy : adx); ++i) {
    const uint16_t next = static_cast<uint16_t>(acc + step);
    const int w = next >> 8;
    if (steep) {
      if (next <= acc) x += xStep;
      ++y;
      BlendAt(s, x, y, c, 255 - w);
      BlendAt(s, x + xStep, y, c, w);
    } else {
      if (next <= acc) ++y;
      x += xStep;
      BlendAt(s, x, y, c, 255 - w);
      BlendAt(s, x, y + 1, c, w);
    }
    acc = next;
  }
  s->PutPixel(x2, y2, c);
}

// The eight-way arc steps around the four centres (one for a circle).
void WholeArcs(ZarnSurface* s, int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t r,
               DWORD c) {
  const int64_t r2 = r * r;
  int64_t k = 0, y = r;
  for (;;) {
    PutAt(s, right + k, top - y, c);
    PutAt(s, right + y, top - k, c);
    PutAt(s, left - y, top - k, c);
    PutAt(s, left - k, top - y, c);
    PutAt(s, right + k, bottom + y, c);
    PutAt(s, right + y, bottom + k, c);
    PutAt(s, left - k, bottom + y, c);
    PutAt(s, left - y, bottom + k, c);
    ++k;
    if (k * k > r2) break;
    y = static_cast<int64_t>(std::sqrt(double(r2 - k * k)) + 0.5);
    if (k > y) break;
  }
}

void WholeCircle(ZarnSurface* s, int cx, int cy, int r, DWORD c) {
  WholeArcs(s, cx, cy, cx, cy, r, c);
}

void WholeRoundRect(ZarnSurface* s, int x1, int y1, int x2, int y2, int r, DWORD c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto clamp = [](int64_t v) {
    return int(std::min<int64_t>(std::max<int64_t>(v, INT_MIN), INT_MAX));
  };
  s->HLine(clamp(int64_t(x1) + r), clamp(int64_t(x2) - r), y1, c);
  s->HLine(clamp(int64_t(x1) + r), clamp(int64_t(x2) - r), y2, c);
  s->VLine(clamp(int64_t(y1) + r), clamp(int64_t(y2) - r), x1, c);
  s->VLine(clamp(int64_t(y1) + r), clamp(int64_t(y2) - r), x2, c);
  WholeArcs(s, int64_t(x1) + r, int64_t(y1) + r, int64_t(x2) - r, int64_t(y2) - r, r, c);
}

struct Reaching {
  std::string name;
  Draw cut;                                        // the shape as the surface draws it
  std::function<void(ZarnSurface*, DWORD)> whole;  // every position of it
};

std::string NameOf(const char* member, std::initializer_list<int> args) {
  std::string out = std::string(member) + "(";
  for (const int& a : args) out += std::to_string(a) + (&a == std::prev(args.end()) ? ")" : ", ");
  return out;
}

// Each line plain and, unless told otherwise, smoothed.
std::vector<Reaching> Lines(std::initializer_list<std::array<int, 4>> ends, bool smooth = true) {
  std::vector<Reaching> out;
  for (const auto& e : ends) {
    const int x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
    out.push_back({NameOf("Line", {x1, y1, x2, y2}),
                   [=](ZarnSurface* s, DWORD c) { return s->Line(x1, y1, x2, y2, c); },
                   [=](ZarnSurface* s, DWORD c) { WholeLine(s, x1, y1, x2, y2, c); }});
    if (!smooth) continue;
    out.push_back({NameOf("SmoothLine", {x1, y1, x2, y2}),
                   [=](ZarnSurface* s, DWORD c) { return s->SmoothLine(x1, y1, x2, y2, c); },
                   [=](ZarnSurface* s, DWORD c) { WholeSmoothLine(s, x1, y1, x2, y2, c); }});
  }
  return out;
}
Reaching CircleOf(int cx, int cy, int r) {
  return {NameOf("Circle", {cx, cy, r}),
          [=](ZarnSurface* s, DWORD c) { return s->Circle(cx, cy, r, c); },
          [=](ZarnSurface* s, DWORD c) { WholeCircle(s, cx, cy, r, c); }};
}
Reaching RoundRectOf(int x1, int y1, int x2, int y2, int r) {
  return {NameOf("FrameRoundRect", {x1, y1, x2, y2, r}),
          [=](ZarnSurface* s, DWORD c) { return s->FrameRoundRect(x1, y1, x2, y2, r, c); },
          [=](ZarnSurface* s, DWORD c) { WholeRoundRect(s, x1, y1, x2, y2, r, c); }};
}
std::vector<Reaching> Join(std::vector<Reaching> first, const std::vector<Reaching>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Every shape past each side of the 24 x 16 surface, in both directions, short and long.
const std::vector<Reaching> kReaching =
    Join(Lines({{-30, 3, 40, 9},
                {40, 12, -30, 2},
                {5, -40, 9, 50},
                {20, 60, 2, -70},
                {-1000, -3, 1000, 20},
                {3, -1000, 4, 1000},
                {10, -200000, 12, 7},  // smoothed: a step of 0
                {-7, -7, 30, 30},
                {50, -3, 1000, 90},
                {30, 2, -900, 14},
                {-300000, 0, 300000, 15}}),
         {CircleOf(12, 8, 10), CircleOf(30, 8, 12), CircleOf(-5, -5, 20), CircleOf(12, 40, 30),
          CircleOf(12, 8, 200), CircleOf(0, 0, 1000), CircleOf(12, -990, 1000),
          CircleOf(720, 715, 1000), RoundRectOf(-10, -5, 40, 30, 8), RoundRectOf(2, 2, 20, 12, 30),
          RoundRectOf(-500, -500, 500, 500, 490), RoundRectOf(18, 3, 5, -20, 6),
          RoundRectOf(-3000, 4, 30, 3000, 2990)});

class ReachingShapes : public OneSurface, public ::testing::WithParamInterface<Format> {};

TEST_P(ReachingShapes, DrawWhatTheirWholeWalkDraws) {
  const Format& f = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(f, kWidth, kHeight));
  std::unique_ptr<ZarnSurface> whole = MakeSurface(screen.get(), kWidth, kHeight);
  ASSERT_TRUE(whole);
  const uint32_t background = 0x21522152u & f.mask;
  for (const RECT& clip : {RECT{0, 0, kWidth, kHeight}, RECT{4, 3, 15, 9}}) {
    for (const Reaching& shape : kReaching) {
      SCOPED_TRACE(testing::Message() << shape.name << " clipped to " << clip.left << ","
                                      << clip.top << "," << clip.right << "," << clip.bottom);
      FillRaw(surface.get(), background);
      FillRaw(whole.get(), background);
      surface->SetClipRect(&clip);
      whole->SetClipRect(&clip);
      EXPECT_EQ(shape.cut(surface.get(), f.white), 0);
      ASSERT_GE(whole->Lock(), 0);
      shape.whole(whole.get(), f.white);
      whole->Unlock();
      EXPECT_EQ(test_support::Pixels(surface.get()), test_support::Pixels(whole.get()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ReachingShapes, ::testing::ValuesIn(kFormats), FormatName);

// The position a cut line starts from is exactly where the additions of the whole walk
// would have taken it, to the last bit: across powers of two, through zero, with steps
// whose rounding ties, and steps too small to move the value.
TEST(RepeatedSum, IsExactlyTheSumOfEveryAddition) {
  auto loop = [](double v, double s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) v += s;
    return v;
  };
  struct Case {
    double value, step;
    int64_t times;
  };
  std::vector<Case> cases = {
      {10, 10.0 / 2000000000.0, 1000000},  // the slope of a line 2e9 long
      {-10000, 0.1, 200000},               // up through zero
      {10000, -0.1, 200000},               // down through zero
      {0, 0.125, 100000},                  // exact steps
      // At 2^20 the spacing is 2^-32: half of it ties back to the even value every time,
      // one and a half ties from an odd value and then moves two spacings a step.
      {std::ldexp(1.0, 20), std::ldexp(1.0, -33), 300},
      {std::ldexp(1.0, 20) + std::ldexp(1.0, -32), std::ldexp(3.0, -33), 5000},
      {std::ldexp(1.0, 20) - std::ldexp(1.0, -33), -std::ldexp(3.0, -34), 5000},
      {-(1 << 30) + 7.0, -std::ldexp(5.0, -24), 100000},
      {5, 1e-17, 1000},  // too small to move 5
      {0, 1e-300, 1000},
      {123.25, 0.3, 2},
      {123.25, 0.3, 0},
  };
  std::mt19937_64 random(19);
  for (int i = 0; i < 400; ++i) {
    const double v = static_cast<double>(static_cast<int64_t>(random() % 4000001) - 2000000);
    const double dy = static_cast<double>(static_cast<int64_t>(random() % 201) - 100);
    const double dx = static_cast<double>(1 + random() % 3000000);
    cases.push_back({v / (1 + random() % 16), dy / dx, static_cast<int64_t>(random() % 150000)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hexfloat << c.value << " + " << c.step << " x " << std::dec << c.times);
    ASSERT_EQ(zarn::AddRepeatedly(c.value, c.step, c.times), loop(c.value, c.step, c.times));
  }
}

// A surface whose pixel routines count their calls: the work a shape does.
class CountingSurface : public ZarnSurface {
 public:
  void Count() {
    put_ = putPixelFn;
    blend_ = blendPixelFn;
    hLine_ = hLineFn;
    vLine_ = vLineFn;
    putPixelFn = static_cast<PutPixelFn>(&CountingSurface::CountedPut);
    blendPixelFn = static_cast<BlendPixelFn>(&CountingSurface::CountedBlend);
    hLineFn = static_cast<HLineFn>(&CountingSurface::CountedHLine);
    vLineFn = static_cast<VLineFn>(&CountingSurface::CountedVLine);
  }
  long calls = 0;

 private:
  int CountedPut(int x, int y, DWORD c) { return ++calls, (this->*put_)(x, y, c); }
  int CountedBlend(int x, int y, DWORD c, WORD a) { return ++calls, (this->*blend_)(x, y, c, a); }
  int CountedHLine(int a, int b, int y, DWORD c) { return ++calls, (this->*hLine_)(a, b, y, c); }
  int CountedVLine(int a, int b, int x, DWORD c) { return ++calls, (this->*vLine_)(a, b, x, c); }
  PutPixelFn put_ = nullptr;
  BlendPixelFn blend_ = nullptr;
  HLineFn hLine_ = nullptr;
  VLineFn vLine_ = nullptr;
};

// Shapes whose whole walk is millions of positions long draw what it draws, but visit only
// the positions that can land on the surface; wild coordinates, to the ends of int, too.
TEST(ReachingShapesWork, IsThatOfThePartOnTheSurface) {
  HWND window = FreshMachine(565);
  ScreenPtr screen = OpenFull(window, 16);
  ASSERT_TRUE(screen);
  constexpr int kW = 64, kH = 48;
  // Each step puts at most eight points, on one row or column each.
  constexpr long kMost = 8 * (kW + kH) + 16;
  // Smoothed, these two would move a row at every pixel (their 16-bit step is 0) and leave
  // the surface at once; the next two move 262 / 65536 of a row a pixel.
  std::vector<Reaching> wide = Lines({{-500000, 10, 500000, 20}, {30, -500000, 33, 500000}}, false);
  wide = Join(Join(wide, Lines({{-500000, -1979, 500000, 2021}, {2021, 500000, -1979, -500000}})),
              {CircleOf(32, 500010, 500000), CircleOf(353573, 353573, 500000),  // by its diagonal
               RoundRectOf(-500000, 5, 500000, 1000000, 499990)});

  const Draw wild[] = {
      [](ZarnSurface* s, DWORD c) { return s->Line(-1000000000, 10, 1000000000, 20, c); },
      [](ZarnSurface* s, DWORD c) { return s->Line(INT_MIN, INT_MAX, INT_MAX, INT_MIN, c); },
      [](ZarnSurface* s, DWORD c) { return s->SmoothLine(-1000000000, 10, 1000000000, 20, c); },
      [](ZarnSurface* s, DWORD c) { return s->SmoothLine(INT_MAX, INT_MIN, 5, INT_MAX, c); },
      [](ZarnSurface* s, DWORD c) { return s->Circle(32, 24, 1000000000, c); },
      [](ZarnSurface* s, DWORD c) { return s->Circle(INT_MIN, 0, INT_MAX, c); },
      [](ZarnSurface* s, DWORD c) {
        return s->FrameRoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, c);
      },
      [](ZarnSurface* s, DWORD c) { return s->FillCircle(32, 24, INT_MAX, c); },
  };
  CountingSurface counted;
  ASSERT_EQ(counted.Create(screen.get(), kW, kH, 1), DD_OK);
  counted.Count();
  std::unique_ptr<ZarnSurface> whole = MakeSurface(screen.get(), kW, kH);
  ASSERT_TRUE(whole);
  for (const Reaching& shape : wide) {
    SCOPED_TRACE(shape.name);
    FillRaw(&counted, 0);
    FillRaw(whole.get(), 0);
    counted.calls = 0;
    EXPECT_EQ(shape.cut(&counted, 0xFFFF), 0);
    EXPECT_LE(counted.calls, kMost);
    ASSERT_GE(whole->Lock(), 0);
    shape.whole(whole.get(), 0xFFFF);
    whole->Unlock();
    const auto drawn = test_support::Pixels(&counted);
    EXPECT_EQ(drawn, test_support::Pixels(whole.get()));
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0u), kW * kH) << "nothing drawn";
  }
  // Walked whole, the wild shapes would take minutes each.
  if (HasFailure()) return;
  for (size_t i = 0; i < std::size(wild); ++i) {
    SCOPED_TRACE(testing::Message() << "wild shape " << i);
    counted.calls = 0;
    EXPECT_EQ(wild[i](&counted, 0xFFFF), 0);
    EXPECT_LE(counted.calls, kMost);
  }
}

using SmoothLine = OneSurface;
using ShapeResults = OneSurface;

// The weights of the smoothed line, on the programs' format: 191 and 64 out of 256 of white
// over black at its first step.
TEST_F(SmoothLine, SplitsTheColourBetweenNeighbours) {
  ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 10, 4));
  FillRaw(surface.get(), 0);
  ASSERT_EQ(surface->SmoothLine(0, 0, 8, 2, 0xFFFF), 0);
  EXPECT_EQ(Peek(surface.get(), 1, 0), 0xBDF7u);  // (23, 47, 23)
  EXPECT_EQ(Peek(surface.get(), 1, 1), 0x39E7u);  // (7, 15, 7)
  EXPECT_EQ(Peek(surface.get(), 4, 1), 0xF7DEu);  // weight 255: (30, 62, 30)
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.draw(surface.get()), c.unlocked);
    ASSERT_EQ(surface->Lock(), 1);
    EXPECT_EQ(c.draw(surface.get()), c.locked);
    EXPECT_EQ(surface->GetLockCount(), 1);
    surface->Unlock();
  }
}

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
  const RECT clip{0, 8, 16, 12};
  surface->SetClipRect(&clip);
  // With the lock armed to fail, 0 shows that no lock was asked for.
  struct Case {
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
  ASSERT_EQ(surface->Line(-100000, 3, 100000, 5, 0xFFFF), 0);
  Points changed = Changed(surface.get(), 0);
  EXPECT_EQ(changed.size(), 24u);
  std::set<int> columns;
  for (const auto& p : changed) {
    columns.insert(p.first);
    EXPECT_TRUE(p.second == 3 || p.second == 4) << p.first << ", " << p.second;
  }
  EXPECT_EQ(columns.size(), 24u);
}

}  // namespace
}  // namespace extra_test
