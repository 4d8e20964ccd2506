// Fonts and text: painted pixels are exactly the text colour and stay inside the context
// and the rectangle; line breaking, alignment, the default font and missing faces.
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"
#include "platform/testing.h"

namespace {

using gditest::Format;
using gditest::kFormats;
using gditest::TestBuffer;

HFONT Font(int height, const char* face, int weight = FW_NORMAL, int width = 0) {
  return CreateFontA(height, width, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                     VARIABLE_PITCH, face);
}

struct Painted {
  int count = 0;
  // Counts painted pixels whose value differs from the one Survey was asked for; when the expected
  // value is passed only to count pixels, this field is ignored.
  int otherValues = 0;  // painted pixels of any value but the expected one
  // Starts inverted, with left and top at the maximum and right and bottom at the minimum, so the
  // first painted pixel sets all four sides; it stays inverted when nothing was painted, which is
  // why callers check count before reading it.
  RECT bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Treats any pixel that no longer equals Untouched() as painted, and widens a half-open box around
// each one: a lone pixel at (10, 5) gives left 10, top 5, right 11, bottom 6.
Painted Survey(const TestBuffer& b, uint32_t expected) {
  Painted p;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      uint32_t v = b.Get(x, y);
      if (v == b.Untouched()) continue;
      ++p.count;
      if (v != expected) ++p.otherValues;
      p.bounds.left = std::min<LONG>(p.bounds.left, x);
      p.bounds.top = std::min<LONG>(p.bounds.top, y);
      p.bounds.right = std::max<LONG>(p.bounds.right, x + 1);
      p.bounds.bottom = std::max<LONG>(p.bounds.bottom, y + 1);
    }
  return p;
}

// Walks only a's width and height, so callers pass two buffers of the same size and format.
bool SamePixels(const TestBuffer& a, const TestBuffer& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.Get(x, y) != b.Get(x, y)) return false;
  return true;
}

class TextTest : public ::testing::Test {
 protected:
  // Every test starts from the headless platform.
  void SetUp() override { zarn::testing::UseHeadless(); }
  // Text in the transparent mode, as the engine draws it.
  static void Prepare(HDC dc, COLORREF colour) {
    // In the transparent mode the background is left alone, so only glyph pixels change and Survey
    // can expect one single value.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
  }
};

TEST_F(TextTest, PaintsOnlyTheTextColourInsideTheTextCell) {
  // The two bytes above 127 at the end make the test cover characters outside ASCII as well.
  const char* text = "FPS = 60 Zarn \xE9\xFF";
  const int length = static_cast<int>(std::strlen(text));
  // The same drawing is checked in every pixel format; SCOPED_TRACE adds the format's name to any
  // failure.
  for (Format f : kFormats) {
    SCOPED_TRACE(gditest::Name(f));
    TestBuffer b(160, 30, f);
    Prepare(b.dc(), RGB(240, 255, 0));
    EXPECT_TRUE(TextOutA(b.dc(), 10, 5, text, length));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(b.dc(), text, length, &size));
    // The expected value comes from PixelOfColour for this buffer's format, so one colour is
    // compared as each format packs it.
    Painted p = Survey(b, zarn::gdi::PixelOfColour(b.buffer(), RGB(240, 255, 0)));
    EXPECT_GT(p.count, 50);
    EXPECT_EQ(p.otherValues, 0);
    // One pixel of overhang is allowed left and right of the measured advance, but none above the
    // drawing point or below its cell.
    EXPECT_GE(p.bounds.left, 10 - 1);
    EXPECT_LE(p.bounds.right, 10 + size.cx + 1);
    EXPECT_GE(p.bounds.top, 5);
    EXPECT_LE(p.bounds.bottom, 5 + size.cy);
    EXPECT_TRUE(b.GuardsIntact());
  }
}

// Without SetBkMode the context is opaque, so every pixel of the cell must be ink or background,
// and nothing outside it may be touched.
TEST_F(TextTest, TheOpaqueModeFillsTheCellWithTheBackgroundColour) {
  TestBuffer b(80, 30, Format::Rgb565);
  SetTextColor(b.dc(), RGB(255, 255, 255));
  SetBkColor(b.dc(), RGB(0, 0, 255));
  EXPECT_TRUE(TextOutA(b.dc(), 4, 3, "Hello", 5));  // opaque is the default
  SIZE size{};
  GetTextExtentPoint32A(b.dc(), "Hello", 5, &size);
  int ink = 0, back = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      // The cell is half-open: it runs from (4, 3) to (4 + cx, 3 + cy), excluding the far edges.
      bool inCell = x >= 4 && x < 4 + size.cx && y >= 3 && y < 3 + size.cy;
      uint32_t v = b.Get(x, y);
      if (!inCell) {
        EXPECT_EQ(v, b.Untouched()) << x << "," << y;
      } else if (v == 0xFFFF) {
        ++ink;
      } else {
        EXPECT_EQ(v, 0x001Fu) << x << "," << y;
        ++back;
      }
    }
  EXPECT_GT(ink, 0);
  // Glyphs cover less of the cell than the background does.
  EXPECT_GT(back, ink);
}

TEST_F(TextTest, TextIsClippedToTheContext) {
  // Each place puts the text across an edge or corner of the 80 x 30 buffer; the last two put it
  // wholly outside, far enough that any arithmetic on the position must not wrap back into the
  // buffer.
  const POINT places[] = {{-7, -5}, {70, 22}, {-3, 20}, {75, -9}, {-100000, 0}, {0, 100000}};
  for (const POINT& at : places) {
    TestBuffer b(80, 30, Format::Rgb888);
    Prepare(b.dc(), RGB(1, 2, 3));
    EXPECT_TRUE(TextOutA(b.dc(), at.x, at.y, "Wgjy", 4));
    // 0x010203 is RGB(1, 2, 3) in the 8-8-8 packing, with red in the high byte.
    EXPECT_EQ(Survey(b, 0x010203).otherValues, 0);
    EXPECT_TRUE(b.GuardsIntact()) << at.x << "," << at.y;
  }
}

TEST_F(TextTest, DrawTextStaysInsideItsRectangle) {
  // The cases are: inside the buffer, across its top-left corner, past its bottom-right corner,
  // and inverted; for the inverted one, left 30 and right 20 cannot both hold, so it passes only
  // if nothing is painted.
  const RECT rects[] = {{10, 5, 60, 20}, {-5, -5, 20, 8}, {50, 15, 200, 200}, {30, 10, 20, 5}};
  for (const RECT& r : rects) {
    TestBuffer b(80, 30, Format::Rgb565);
    Prepare(b.dc(), RGB(255, 0, 0));
    RECT rect = r;
    // A length of -1 means the text runs to its terminating zero.
    DrawTextA(b.dc(), "Lap 3 of 5  Time 12.3", -1, &rect, DT_WORDBREAK);
    // 0xF800 is pure red in 5-6-5 packing.
    Painted p = Survey(b, 0xF800);
    EXPECT_EQ(p.otherValues, 0);
    if (p.count > 0) {
      EXPECT_GE(p.bounds.left, r.left);
      EXPECT_GE(p.bounds.top, r.top);
      EXPECT_LE(p.bounds.right, r.right);
      EXPECT_LE(p.bounds.bottom, r.bottom);
    }
    EXPECT_TRUE(b.GuardsIntact());
    // Only left and bottom are required to come back unchanged; right and top are not checked.
    EXPECT_EQ(rect.left, r.left);  // the rectangle is left as it was
    EXPECT_EQ(rect.bottom, r.bottom);
  }
}

// DrawTextA's lines are drawn as TextOutA draws them, one cell height apart.
TEST_F(TextTest, WordBreaksFallBetweenWords) {
  // A 1 x 1 buffer is enough to measure text in the default font.
  TestBuffer probe(1, 1, Format::Rgb888);
  auto width = [&](const char* s) {
    SIZE size{};
    GetTextExtentPoint32A(probe.dc(), s, static_cast<int>(std::strlen(s)), &size);
    return static_cast<int>(size.cx);
  };
  struct Case {
    const char* text;
    int width;
    UINT format;
    std::vector<std::string> lines;
  };
  // The width of exactly "aaa bbb" keeps both words on one line, and one pixel less breaks at
  // every space. A run of spaces at a break is dropped, but leading spaces stay. A word wider than
  // the rectangle stays whole on a line of its own. CR, LF and CRLF each end a line, and an empty
  // line still takes its height. With no flags nothing wraps, and DT_SINGLELINE joins the lines,
  // drawing the newline as nothing.
  const Case cases[] = {
      {"aaa bbb ccc", width("aaa bbb"), DT_WORDBREAK, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", width("aaa bbb") - 1, DT_WORDBREAK, {"aaa", "bbb", "ccc"}},
      {"aaa bbb ccc", 1000, DT_WORDBREAK, {"aaa bbb ccc"}},
      {"a   b", width("a"), DT_WORDBREAK, {"a", "b"}},
      {"  lead", 1000, DT_WORDBREAK, {"  lead"}},
      {"unbreakable word", 5, DT_WORDBREAK, {"unbreakable", "word"}},
      {"one\ntwo\r\nthree\rfour", 1000, DT_WORDBREAK, {"one", "two", "three", "four"}},
      {"one\n\ntwo", 1000, 0, {"one", "", "two"}},
      {"aaa bbb ccc", 5, 0, {"aaa bbb ccc"}},  // no word breaks asked
      {"one\ntwo", 1000, DT_SINGLELINE, {"onetwo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestBuffer drawn(200, 80, Format::Rgb888), expected(200, 80, Format::Rgb888);
    Prepare(drawn.dc(), RGB(9, 9, 9));
    Prepare(expected.dc(), RGB(9, 9, 9));
    RECT rect{0, 0, c.width, 80};
    // DT_NOCLIP lets a word wider than the rectangle be drawn whole, so it can match TextOutA's
    // unclipped output.
    int height = DrawTextA(drawn.dc(), c.text, -1, &rect, c.format | DT_NOCLIP);
    SIZE cell{};
    // An empty string still measures one cell height, which is the line spacing the expected lines
    // use.
    GetTextExtentPoint32A(expected.dc(), "", 0, &cell);
    for (size_t i = 0; i < c.lines.size(); ++i)
      TextOutA(expected.dc(), 0, static_cast<int>(i) * cell.cy, c.lines[i].data(),
               static_cast<int>(c.lines[i].size()));
    // DrawTextA answers with the height it drew: three lines give 3 * cy.
    EXPECT_EQ(height, static_cast<int>(c.lines.size()) * cell.cy);
    // Identical pixels mean the breaks, the dropped spaces and the line positions all match.
    EXPECT_TRUE(SamePixels(drawn, expected));
  }
}

TEST_F(TextTest, DrawTextAlignsAndMeasures) {
  TestBuffer probe(1, 1, Format::Rgb888);
  SIZE size{};
  GetTextExtentPoint32A(probe.dc(), "Mid", 3, &size);
  // w and h are the default font's box for "Mid", used to place each case by hand.
  const int w = static_cast<int>(size.cx), h = static_cast<int>(size.cy);
  struct Case {
    const char* what;
    UINT format;
    int x, y;    // where TextOutA puts the same text
    int result;  // DrawTextA's answer
  };
  // The rectangle is (10, 4) to (110, 44).
  const Case cases[] = {
      {"left", 0, 10, 4, h},
      {"centred", DT_CENTER, 10 + (100 - w) / 2, 4, h},
      {"right", DT_RIGHT, 110 - w, 4, h},
      {"centred vertically", DT_SINGLELINE | DT_VCENTER, 10, 4 + (40 - h) / 2, (40 - h) / 2 + h},
      {"at the bottom", DT_SINGLELINE | DT_BOTTOM, 10, 44 - h, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBuffer drawn(120, 50, Format::Rgb565), expected(120, 50, Format::Rgb565);
    Prepare(drawn.dc(), RGB(255, 255, 255));
    Prepare(expected.dc(), RGB(255, 255, 255));
    RECT rect{10, 4, 110, 44};
    // With the rectangle 100 wide and 40 high, if w were 25 the centred text would start at 10 +
    // 75 / 2 = 47. The result is the bottom of the text measured from the rectangle's top: (40 -
    // h) / 2 + h for the vertical centre, and the full 40 at the bottom.
    EXPECT_EQ(DrawTextA(drawn.dc(), "Mid", 3, &rect, c.format), c.result);
    TextOutA(expected.dc(), c.x, c.y, "Mid", 3);
    EXPECT_TRUE(SamePixels(drawn, expected));
  }
  // Measuring draws nothing and sets the rectangle to the text.
  TestBuffer b(120, 50, Format::Rgb565);
  // One pixel wider than "Mid", so "Mid Mid" must break into two lines of width w each.
  RECT rect{10, 4, 10 + w + 1, 44};
  // DT_CALCRECT shrinks right to the widest line and bottom to two cells, and it returns that
  // height.
  EXPECT_EQ(DrawTextA(b.dc(), "Mid Mid", -1, &rect, DT_WORDBREAK | DT_CALCRECT), 2 * h);
  EXPECT_EQ(rect.right, 10 + w);
  EXPECT_EQ(rect.bottom, 4 + 2 * h);
  // Survey(b, 0).count counts every touched pixel, whatever its value.
  EXPECT_EQ(Survey(b, 0).count, 0);
}

TEST_F(TextTest, TheDefaultFontIsDejaVuSansWithASixteenPixelCell) {
  TestBuffer plain(100, 20, Format::Rgb565), chosen(100, 20, Format::Rgb565);
  // A 16-pixel cell of DejaVu Sans must draw the same pixels as a context with no font selected.
  HFONT font = Font(16, "DejaVu Sans");
  ASSERT_NE(font, nullptr);
  // The previous font is kept so it can be selected back before this one is deleted.
  HGDIOBJ old = SelectObject(chosen.dc(), reinterpret_cast<HGDIOBJ>(font));
  for (TestBuffer* b : {&plain, &chosen}) {
    Prepare(b->dc(), RGB(255, 255, 255));
    TextOutA(b->dc(), 0, 0, "Default 123", 11);
  }
  EXPECT_TRUE(SamePixels(plain, chosen));
  SIZE size{};
  GetTextExtentPoint32A(plain.dc(), "x", 1, &size);
  EXPECT_EQ(size.cy, 16);
  // The font is selected out before it is deleted, so the context does not keep holding a deleted
  // object.
  SelectObject(chosen.dc(), old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST_F(TextTest, AFaceThatIsNotInstalledFallsBackToDejaVuSans) {
  // An unknown face name, an empty one and a null one must each fall back, at both weights.
  for (const char* face : {"No Such Face Zarn", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(face ? face : "(null)");
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      TestBuffer missing(120, 30, Format::Rgb565), dejavu(120, 30, Format::Rgb565);
      // Only the face differs between a and b, so identical pixels mean the missing face became
      // DejaVu Sans.
      HFONT a = Font(22, face, weight), b = Font(22, "DejaVu Sans", weight);
      ASSERT_NE(a, nullptr);
      SelectObject(missing.dc(), reinterpret_cast<HGDIOBJ>(a));
      SelectObject(dejavu.dc(), reinterpret_cast<HGDIOBJ>(b));
      for (TestBuffer* t : {&missing, &dejavu}) {
        Prepare(t->dc(), RGB(255, 255, 255));
        TextOutA(t->dc(), 2, 2, "Fallback", 8);
      }
      EXPECT_TRUE(SamePixels(missing, dejavu));
    }
  }
}

TEST_F(TextTest, HeightsWidthsAndWeightsShapeTheText) {
  auto measure = [](HFONT font, const char* text) {
    TestBuffer b(1, 1, Format::Rgb565);
    SelectObject(b.dc(), reinterpret_cast<HGDIOBJ>(font));
    SIZE size{};
    GetTextExtentPoint32A(b.dc(), text, static_cast<int>(std::strlen(text)), &size);
    return size;
  };
  // A positive height asks for the cell and a negative one for the em; 0 takes the default size,
  // and width 20 widens the glyphs of a 16-pixel font.
  HFONT cell = Font(24, "DejaVu Sans"), em = Font(-24, "DejaVu Sans"),
        standard = Font(0, "DejaVu Sans"), wide = Font(16, "DejaVu Sans", FW_NORMAL, 20),
        normal = Font(16, "DejaVu Sans");
  EXPECT_EQ(measure(cell, "x").cy, 24);  // a positive height is the cell
  EXPECT_GT(measure(em, "x").cy, 24);    // a negative one the em, smaller than the cell
  // Height 0 gives the same 16-pixel cell as the default font.
  EXPECT_EQ(measure(standard, "x").cy, 16);
  EXPECT_GT(measure(wide, "abc").cx, measure(normal, "abc").cx);
  // Advances simply add up: "ii" is exactly twice "i", with nothing adjusted between the two
  // letters.
  EXPECT_EQ(measure(normal, "ii").cx, 2 * measure(normal, "i").cx);
  EXPECT_EQ(measure(normal, "").cx, 0);

  // Bold paints more; Latin-1 letters are their own glyphs.
  auto ink = [](HFONT font, const char* text) {
    // No text colour is set, so the count takes every touched pixel; the 60 x 24 buffer holds two
    // glyphs of a 16-pixel font.
    TestBuffer b(60, 24, Format::Rgb565);
    SelectObject(b.dc(), reinterpret_cast<HGDIOBJ>(font));
    SetBkMode(b.dc(), TRANSPARENT);
    TextOutA(b.dc(), 0, 0, text, static_cast<int>(std::strlen(text)));
    return Survey(b, 0).count;
  };
  HFONT bold = Font(16, "DejaVu Sans", FW_BOLD);
  EXPECT_GT(ink(bold, "Mw"), ink(normal, "Mw"));
  // The single high byte must draw more ink than the plain "e".
  EXPECT_GT(ink(normal, "\xE9"), ink(normal, "e"));
  for (HFONT f : {cell, em, standard, wide, normal, bold})
    EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(f)));

  // Sizes that would make huge glyphs are refused.
  EXPECT_EQ(Font(5000, "DejaVu Sans"), nullptr);
  EXPECT_EQ(Font(-5000, "DejaVu Sans"), nullptr);
  EXPECT_EQ(Font(16, "DejaVu Sans", FW_NORMAL, 5000), nullptr);
  EXPECT_EQ(Font(INT32_MIN, "DejaVu Sans"), nullptr);
  // A missing LOGFONT also gives no font.
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

TEST_F(TextTest, BadArgumentsDrawNothing) {
  TestBuffer b(40, 20, Format::Rgb565);
  RECT rect{0, 0, 40, 20};
  SIZE size{};
  // A null text or a negative count fails, while a count of zero succeeds and draws nothing.
  EXPECT_FALSE(TextOutA(b.dc(), 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOutA(b.dc(), 0, 0, "abc", -1));
  EXPECT_TRUE(TextOutA(b.dc(), 0, 0, "abc", 0));
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "abc", 3));
  // DrawTextA gives 0 for a null rectangle, a null text, a length below -1 (only -1 means
  // zero-terminated) and an empty string.
  EXPECT_EQ(DrawTextA(b.dc(), "abc", 3, nullptr, DT_WORDBREAK), 0);
  EXPECT_EQ(DrawTextA(b.dc(), nullptr, 3, &rect, DT_WORDBREAK), 0);
  EXPECT_EQ(DrawTextA(b.dc(), "abc", -2, &rect, DT_WORDBREAK), 0);
  EXPECT_EQ(DrawTextA(b.dc(), "", -1, &rect, DT_WORDBREAK), 0);
  EXPECT_FALSE(GetTextExtentPoint32A(b.dc(), "abc", 3, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32A(b.dc(), nullptr, 3, &size));
  // 7 is neither OPAQUE nor TRANSPARENT, so it is refused with 0.
  EXPECT_EQ(SetBkMode(b.dc(), 7), 0);
  // None of the rejected calls may have touched the buffer.
  EXPECT_EQ(Survey(b, 0).count, 0);
  // A context without pixels measures text but draws none.
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(GetTextExtentPoint32A(screen, "abc", 3, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_FALSE(TextOutA(screen, 0, 0, "abc", 3));
  EXPECT_EQ(DrawTextA(screen, "abc", 3, &rect, 0), 0);
  ReleaseDC(nullptr, screen);
}

}  // namespace
