// Fonts and text: logical fonts realised by FontFace, text drawn without antialiasing, so
// every painted pixel is exactly the text colour in the context's format.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font_face.h"
#include "gdi/objects.h"
#include "gdi/pixel_format.h"
#include "platform/testing.h"

namespace zarn::gdi {
namespace {

// Coordinates are 64-bit so that a position plus a text width or glyph offset cannot overflow; a
// box with right <= left or bottom <= top covers nothing, and loops over it run zero times.
struct Box {
  int64_t left, top, right, bottom;  // right and bottom exclusive
};

// When a and b do not overlap the result comes out inverted, for example left > right, which every
// caller treats as empty rather than checking.
Box Intersect(const Box& a, const Box& b) {
  return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
}

// Uses the context's selected font, else the stock font; null when neither yields a face, which
// every caller turns into failure.
FontFace* FaceOf(const DeviceContext* dc) {
  Font* f = dc->font ? dc->font : StockFont();
  return f ? f->face.get() : nullptr;
}

// Writes every pixel of the box, so the box must already lie inside the buffer; callers pass boxes
// intersected with a clip inside Bounds(b).
void Fill(const PixelBuffer& b, const Box& box, uint32_t pixel) {
  for (int64_t y = box.top; y < box.bottom; ++y) {
    uint8_t* row = b.bits + y * b.pitch;
    for (int64_t x = box.left; x < box.right; ++x)
      WritePixel(row, b.bitCount, static_cast<int>(x), pixel);
  }
}

// One line of text with the top-left of its cell at (x, y), drawn inside `clip`.
void DrawLine(const DeviceContext* dc, const PixelBuffer& b, FontFace* face,
              const std::string& text, int64_t x, int64_t y, const Box& clip) {
  // The background covers the whole cell, TextWidth by Height, and is filled before the glyphs so
  // the ink lands on top of it.
  if (dc->backMode == OPAQUE) {
    Box cell{x, y, x + face->TextWidth(text.data(), static_cast<int>(text.size())),
             y + face->Height()};
    Fill(b, Intersect(cell, clip), PixelOfColour(b, dc->backColour));
  }
  const uint32_t ink = PixelOfColour(b, dc->textColour);
  // Glyph offsets are measured from the pen position and up from the baseline, which lies Ascent
  // below the top of the cell.
  int64_t pen = x, baseline = y + face->Ascent();
  for (char ch : text) {
    const FontFace::Glyph& g = face->GlyphOf(static_cast<unsigned char>(ch));
    // For example, with pen 10, g.left 1, baseline 20 and g.top 12, the glyph's top-left lands at
    // (11, 8).
    int64_t gx = pen + g.left, gy = baseline - g.top;
    Box area = Intersect(Box{gx, gy, gx + g.width, gy + g.rows}, clip);
    for (int64_t py = area.top; py < area.bottom; ++py) {
      uint8_t* row = b.bits + py * b.pitch;
      // The glyph bitmap holds one byte per pixel and g.width bytes per row; py - gy is the row
      // within the glyph, and any nonzero byte is inked.
      const uint8_t* bits = g.bits.data() + (py - gy) * g.width;
      for (int64_t px = area.left; px < area.right; ++px)
        if (bits[px - gx]) WritePixel(row, b.bitCount, static_cast<int>(px), ink);
    }
    // The pen advances even when the glyph was clipped away entirely, so later glyphs keep their
    // positions.
    pen += g.advance;
  }
}

Box Bounds(const PixelBuffer& b) { return Box{0, 0, b.width, b.height}; }

// Breaks text into lines: at line ends unless single-line, and with DT_WORDBREAK between
// words where the next word would pass the width. A word longer than the width stays whole.
std::vector<std::string> Layout(FontFace* face, const char* text, int length, UINT format,
                                int64_t width) {
  std::vector<std::string> lines;
  auto measure = [face](const std::string& s) {
    return face->TextWidth(s.data(), static_cast<int>(s.size()));
  };
  std::vector<std::string> paragraphs;
  // Single-line text drops CR and LF and joins what is around them into one line.
  if (format & DT_SINGLELINE) {
    std::string line;
    for (int i = 0; i < length; ++i)
      if (text[i] != '\r' && text[i] != '\n') line += text[i];
    paragraphs.push_back(line);
  } else {
    std::string line;
    for (int i = 0; i < length; ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        paragraphs.push_back(line);
        line.clear();
        // A CR followed by LF is one break, so "a\r\nb" gives "a" and "b"; LF then CR still counts
        // as two breaks.
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      } else {
        line += text[i];
      }
    }
    // A final break adds no empty paragraph, so "a\n" gives only "a", while empty text still gives
    // one empty paragraph.
    if (!line.empty() || paragraphs.empty()) paragraphs.push_back(line);
  }
  for (const std::string& p : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(p);
      continue;
    }
    // Widths add up (there is no kerning), so the line's width is kept as it grows.
    size_t i = 0;
    std::string current;
    int64_t currentWidth = 0;
    while (i < p.size() && p[i] == ' ') current += p[i++];  // leading spaces stay
    currentWidth = measure(current);
    // Until a word is placed, any word is accepted, so the first word of a line stays even when it
    // is wider than width.
    bool empty = true;
    while (i < p.size()) {
      size_t spaceEnd = i;
      while (spaceEnd < p.size() && p[spaceEnd] == ' ') ++spaceEnd;
      size_t wordEnd = spaceEnd;
      while (wordEnd < p.size() && p[wordEnd] != ' ') ++wordEnd;
      std::string spaces = p.substr(i, spaceEnd - i), word = p.substr(spaceEnd, wordEnd - spaceEnd);
      int64_t spacesWidth = measure(spaces), wordWidth = measure(word);
      // For example, with width 50, a current width of 20, spaces of 5 and a word of 30, 55 > 50
      // breaks the line; an empty word means trailing spaces, which are always kept.
      if (empty || word.empty() || currentWidth + spacesWidth + wordWidth <= width) {
        current += spaces + word;
        currentWidth += spacesWidth + wordWidth;
        empty = false;
      } else {
        lines.push_back(current);
        current = word;  // the spaces at the break are dropped
        currentWidth = wordWidth;
      }
      i = wordEnd;
    }
    lines.push_back(current);
  }
  return lines;
}

}  // namespace
}  // namespace zarn::gdi

using namespace zarn::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  // Fails with no font created when FaultHit reports the "gdi.CreateFont" point.
  if (zarn::FaultHit("gdi.CreateFont")) return nullptr;
  if (!font) return nullptr;
  auto f = std::make_unique<Font>();
  f->logFont = *font;
  // Forces a terminator, so the face name stays bounded even when the caller's is not.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  f->face = FontFace::Open(f->logFont);
  if (!f->face) return nullptr;
  return MakeHandle<HFONT>(Register(std::move(f)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 bytes, so the zeroed last byte of lf keeps the name terminated.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length) {
  if (zarn::FaultHit("gdi.TextOut")) return FALSE;
  DeviceContext* dc = FindDc(handle);
  PixelBuffer b;
  // A zero length with a null text is accepted; only a positive length needs text.
  if (!dc || !dc->Target(&b) || length < 0 || (length > 0 && !text)) return FALSE;
  FontFace* face = FaceOf(dc);
  if (!face) return FALSE;
  // Empty text succeeds without drawing anything, not even an opaque background.
  if (length == 0) return TRUE;
  DrawLine(dc, b, face, std::string(text, static_cast<size_t>(length)), x, y, Bounds(b));
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size) {
  DeviceContext* dc = FindDc(handle);
  if (!dc || !size || length < 0 || (length > 0 && !text)) return FALSE;
  FontFace* face = FaceOf(dc);
  if (!face) return FALSE;
  // The height is the font's height even for empty text.
  size->cx = length > 0 ? face->TextWidth(text, length) : 0;
  size->cy = face->Height();
  return TRUE;
}

int DrawTextA(HDC handle, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (zarn::FaultHit("gdi.DrawText")) return 0;
  DeviceContext* dc = FindDc(handle);
  // A length of -1 means the text runs to its terminating zero; anything lower fails.
  if (!dc || !text || !rect || length < -1) return 0;
  if (length == -1) length = static_cast<int>(std::strlen(text));
  FontFace* face = FaceOf(dc);
  if (!face) return 0;
  if (length == 0) {
    // With DT_CALCRECT, empty text collapses the rectangle to zero size at its top-left.
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }
  const int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  std::vector<std::string> lines = Layout(face, text, length, format, right - left);
  const int64_t lineHeight = face->Height();
  const int64_t total = lineHeight * static_cast<int64_t>(lines.size());
  // DT_CALCRECT only measures: right and bottom are set from the widest line and the line count,
  // left and top stay, and nothing is drawn.
  if (format & DT_CALCRECT) {
    int64_t widest = 0;
    for (const std::string& l : lines)
      widest = std::max<int64_t>(widest, face->TextWidth(l.data(), static_cast<int>(l.size())));
    rect->right = static_cast<LONG>(left + widest);
    rect->bottom = static_cast<LONG>(top + total);
    return static_cast<int>(total);
  }
  PixelBuffer b;
  if (!dc->Target(&b)) return 0;
  int64_t y = top;
  // Vertical placement applies only to single-line text; for example, VCENTER with top 0, bottom
  // 30 and a line height of 10 gives y = 10.
  bool placed = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
  if (placed)
    y = (format & DT_VCENTER) ? top + (bottom - top - lineHeight) / 2 : bottom - lineHeight;
  Box clip = Bounds(b);
  // DT_NOCLIP lets text run past the rectangle, but never past the buffer.
  if (!(format & DT_NOCLIP)) clip = Intersect(clip, Box{left, top, right, bottom});
  for (const std::string& line : lines) {
    // Lines wholly outside the clip are skipped, but still move y down.
    if (y < clip.bottom && y + lineHeight > clip.top) {
      int64_t x = left;
      int64_t w = face->TextWidth(line.data(), static_cast<int>(line.size()));
      if (format & DT_CENTER)
        x = left + (right - left - w) / 2;
      else if (format & DT_RIGHT)
        x = right - w;
      DrawLine(dc, b, face, line, x, y, clip);
    }
    y += lineHeight;
  }
  // For a placed line the result is the distance from top to the bottom of the line; otherwise it
  // is the height of all the lines.
  return static_cast<int>(placed ? y - top : total);
}
