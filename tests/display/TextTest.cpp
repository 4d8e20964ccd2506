// Text on surfaces: one colour on an untouched background in every format, word breaking and
// clipping in a rectangle, fonts made, selected and replaced, and the failures.
#include <algorithm>

#include "ExtraFixture.h"

namespace extra_test {
namespace {

constexpr COLORREF kColour = RGB(200, 100, 50);
constexpr uint32_t kBackground = 0x01;

// The colour as each format holds it; 0 where the palette decides.
uint32_t TextPixel(int type) {
  switch (type) {
    case 15: return 0x6586;  // (25, 12, 6)
    case 16: return 0xCB26;  // (25, 25, 6)
    case 24:
    case 32: return 0xC86432;
  }
  return 0;
}

int Bottom(const Points& points) {
  int bottom = -1;
  for (const auto& p : points) bottom = std::max(bottom, p.second);
  return bottom;
}

Points Shifted(const Points& points, int dx, int dy) {
  Points out;
  for (const auto& p : points) out.insert({p.first + dx, p.second + dy});
  return out;
}

class TextAt : public OneSurface, public ::testing::WithParamInterface<Format> {
 protected:
  // The pixels "text" paints at (x, y) on the cleared surface.
  Points Draw(int x, int y, const char* text) {
    FillRaw(surface.get(), kBackground);
    EXPECT_EQ(surface->DrawTextAt(x, y, kColour, text), 0) << text;
    EXPECT_EQ(surface->GetDCCount(), 0);
    return Changed(surface.get(), kBackground);
  }
};

TEST_P(TextAt, PaintsOnlyTheTextColourInItsCell) {
  const Format& f = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(f, 80, 40));
  const char* text = "Zarn 42";
  const Points changed = Draw(4, 6, text);
  ASSERT_GT(changed.size(), 20u);
  std::set<uint32_t> values;
  for (const auto& p : changed) values.insert(Peek(surface.get(), p.first, p.second));
  ASSERT_EQ(values.size(), 1u);
  if (TextPixel(f.type)) {
    EXPECT_EQ(*values.begin(), TextPixel(f.type));
  }
  // (x, y) is the top-left corner of the text's cell, as wide as the text measures and as
  // high as the font.
  HDC dc = surface->GetDC();
  ASSERT_TRUE(dc);
  SIZE cell{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, text, 7, &cell));
  surface->ReleaseDC();
  for (const auto& p : changed)
    ASSERT_TRUE(p.first >= 4 && p.first < 4 + cell.cx && p.second >= 6 && p.second < 6 + cell.cy)
        << p.first << ", " << p.second << " outside " << cell.cx << " x " << cell.cy;
}

// The text follows its position exactly, and all of it is drawn: a shorter text paints part of
// what the longer one does, another character something else.
TEST_P(TextAt, FollowsItsPositionAndItsCharacters) {
  ASSERT_NO_FATAL_FAILURE(Open(GetParam(), 80, 40));
  const Points at = Draw(4, 6, "Zarn 42");
  // At (4, 6) it is where the surface's device context puts the same text, on the background.
  std::unique_ptr<ZarnSurface> direct = MakeSurface(screen.get(), 80, 40);
  ASSERT_TRUE(direct);
  FillRaw(direct.get(), kBackground);
  HDC dc = direct->GetDC();
  ASSERT_TRUE(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kColour);
  EXPECT_TRUE(TextOutA(dc, 4, 6, "Zarn 42", 7));
  direct->ReleaseDC();
  EXPECT_EQ(Changed(direct.get(), kBackground), at);
  EXPECT_EQ(Draw(11, 9, "Zarn 42"), Shifted(at, 7, 3));
  EXPECT_EQ(Draw(2, 10, "Zarn 42"), Shifted(at, -2, 4));
  const Points shorter = Draw(4, 6, "Zarn 4");
  EXPECT_TRUE(std::includes(at.begin(), at.end(), shorter.begin(), shorter.end()));
  EXPECT_LT(shorter.size(), at.size());
  EXPECT_NE(Draw(4, 6, "Zarn 47"), at);
}

// Text half off every side is cut at the surface and nowhere else: the surface shows exactly
// its part of the same text drawn whole on a larger surface.
TEST_P(TextAt, IsCutAtTheSurfaceEdges) {
  const Format& f = GetParam();
  constexpr int kW = 9, kH = 7, kDx = 50, kDy = 20;
  ASSERT_NO_FATAL_FAILURE(Open(f, kW, kH));
  std::unique_ptr<ZarnSurface> whole = MakeSurface(screen.get(), 110, 50);
  ASSERT_TRUE(whole);
  int shown = 0;
  for (auto [x, y] : {std::pair{-6, -8}, {5, -8}, {-6, 3}, {5, 3}, {-40, 0}, {0, 6}, {-3, -3}}) {
    SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
    FillRaw(surface.get(), kBackground);
    FillRaw(whole.get(), kBackground);
    EXPECT_EQ(surface->DrawTextAt(x, y, kColour, "WM"), 0);
    ASSERT_EQ(whole->DrawTextAt(x + kDx, y + kDy, kColour, "WM"), 0);
    ASSERT_TRUE(Changed(whole.get(), kBackground).size() > 20u);
    for (int j = 0; j < kH; ++j)
      for (int i = 0; i < kW; ++i)
        ASSERT_EQ(Peek(surface.get(), i, j), Peek(whole.get(), i + kDx, j + kDy)) << i << ", " << j;
    shown += static_cast<int>(Changed(surface.get(), kBackground).size());
  }
  EXPECT_GT(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, TextAt, ::testing::ValuesIn(kFormats), FormatName);

class Text : public OneSurface {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open(kRgb565, 200, 80));
    FillRaw(surface.get(), kBackground);
  }
  Points Drawn() { return Changed(surface.get(), kBackground); }
};

TEST_F(Text, FailuresAndNothingToDraw) {
  EXPECT_EQ(surface->DrawTextAt(1, 1, kColour, nullptr), 0);
  RECT rect{0, 0, 100, 40};
  EXPECT_EQ(surface->DrawTextInRect(nullptr, kColour, &rect), -1);
  EXPECT_EQ(surface->DrawTextInRect("text", kColour, nullptr), -1);
  EXPECT_EQ(surface->DrawTextInRect("", kColour, &rect), -1);
  EXPECT_TRUE(Drawn().empty());

  struct Fault {
    const char* site;
    std::function<int(ZarnSurface*)> call;
  } const faults[] = {
      {"ddraw.GetDC", [](ZarnSurface* s) { return s->DrawTextAt(1, 1, kColour, "x"); }},
      {"gdi.TextOut", [](ZarnSurface* s) { return s->DrawTextAt(1, 1, kColour, "x"); }},
      {"ddraw.GetDC",
       [](ZarnSurface* s) {
         RECT r{0, 0, 100, 40};
         return s->DrawTextInRect("x", kColour, &r);
       }},
      {"gdi.DrawText",
       [](ZarnSurface* s) {
         RECT r{0, 0, 100, 40};
         return s->DrawTextInRect("x", kColour, &r);
       }},
      {"ddraw.GetDC", [](ZarnSurface* s) { return s->SetFont(); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.site);
    zarn::testing::ArmFault(fault.site);
    EXPECT_EQ(fault.call(surface.get()), -1);
    zarn::testing::ClearFaults();
    EXPECT_EQ(surface->GetDCCount(), 0);
  }

  ZarnSurface never;
  EXPECT_EQ(never.DrawTextAt(0, 0, kColour, "x"), -1);
  EXPECT_EQ(never.DrawTextInRect("x", kColour, &rect), -1);
  EXPECT_EQ(never.SetFont(), -1);
}

TEST_F(Text, InARectangleBreaksBetweenWordsAndClips) {
  struct Case {
    const char* name;
    RECT rect;
    bool wraps;  // a second line appears
  } const cases[] = {
      {"wide", {10, 4, 190, 76}, false},
      {"narrow", {10, 4, 40, 76}, true},
      {"short", {10, 4, 40, 12}, false},
      {"off the left", {-6, 4, 24, 76}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillRaw(surface.get(), kBackground);
    RECT rect = c.rect;
    ASSERT_EQ(surface->DrawTextInRect("ab cd ef", kColour, &rect), 0);
    Points drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    for (const auto& p : drawn) {
      ASSERT_TRUE(p.first >= c.rect.left && p.first < c.rect.right && p.second >= c.rect.top &&
                  p.second < c.rect.bottom)
          << p.first << ", " << p.second;
      ASSERT_EQ(Peek(surface.get(), p.first, p.second), TextPixel(16));
    }
    // The default cell is 16 pixels high: a second line starts below it.
    EXPECT_EQ(Bottom(drawn) >= c.rect.top + 16, c.wraps);
  }
}

// A font lasts as long as the caller holds the device context around SetFont; the text calls
// alone draw in the default font.
TEST_F(Text, SelectedFontsAreUsedWhileTheContextIsHeld) {
  ASSERT_EQ(surface->SelectFont("DejaVu Sans", 0, 48, FW_BOLD), 0);
  ASSERT_EQ(surface->DrawTextAt(2, 2, kColour, "H"), 0);
  int plain = Bottom(Drawn());
  EXPECT_LT(plain, 2 + 16);

  FillRaw(surface.get(), kBackground);
  ASSERT_TRUE(surface->GetDC());
  EXPECT_EQ(surface->SetFont(), 0);
  EXPECT_EQ(surface->DrawTextAt(2, 2, kColour, "H"), 0);
  EXPECT_EQ(surface->GetDCCount(), 1);
  // The font is in use: it cannot be replaced now.
  EXPECT_EQ(surface->SelectFont("DejaVu Sans", 0, 20, FW_NORMAL), -1);
  char name[256];
  EXPECT_STREQ(surface->GetFontName(name), "DejaVu Sans");
  surface->ReleaseDC();
  EXPECT_GT(Bottom(Drawn()), 2 + 30);
}

TEST_F(Text, SelectFontReplacesTheOldFont) {
  const int before = zarn::testing::GdiObjectCount();
  char name[256];
  ASSERT_EQ(surface->SelectFont("DejaVu Sans", 0, 20, FW_NORMAL), 0);
  ASSERT_EQ(surface->SelectFont("DejaVu Serif", 8, 14, FW_BOLD), 0);
  EXPECT_STREQ(surface->GetFontName(name), "DejaVu Serif");
  EXPECT_EQ(zarn::testing::GdiObjectCount(), before + 1);

  // No face: the default face, no name.
  ASSERT_EQ(surface->SelectFont(nullptr, 0, 0, 0), 0);
  EXPECT_STREQ(surface->GetFontName(name), "");
  EXPECT_EQ(zarn::testing::GdiObjectCount(), before + 1);

  std::string longFace(300, 'f');
  ASSERT_EQ(surface->SelectFont(longFace.c_str(), 0, 0, 0), 0);
  EXPECT_EQ(std::string(surface->GetFontName(name)), longFace.substr(0, 255));

  zarn::testing::ArmFault("gdi.CreateFont");
  EXPECT_EQ(surface->SelectFont("DejaVu Sans", 0, 20, 0), -2);
  EXPECT_STREQ(surface->GetFontName(name), "");
  EXPECT_EQ(zarn::testing::GdiObjectCount(), before);
  // Without a font there is nothing to select.
  EXPECT_EQ(surface->SetFont(), -1);
  EXPECT_EQ(surface->GetDCCount(), 0);
}

// A surface deleted with its font selected into a held device context frees both.
TEST_F(Text, ADeletedSurfaceFreesItsFontAndItsContext) {
  const int before = zarn::testing::GdiObjectCount();
  ASSERT_EQ(surface->SelectFont("DejaVu Sans", 0, 20, FW_NORMAL), 0);
  ASSERT_TRUE(surface->GetDC());
  ASSERT_EQ(surface->SetFont(), 0);
  ASSERT_EQ(surface->GetDCCount(), 1);
  EXPECT_GT(zarn::testing::GdiObjectCount(), before);
  surface.reset();
  EXPECT_EQ(zarn::testing::GdiObjectCount(), before);
}

}  // namespace
}  // namespace extra_test
