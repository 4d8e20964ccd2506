// GDI text on a surface, and the font a caller may select into the surface's device context.
#include <cstring>

#include "display/ZarnSurface.h"

namespace {

HGDIOBJ AsObject(HFONT font) { return reinterpret_cast<HGDIOBJ>(font); }

}  // namespace

int ZarnSurface::SelectFont(const char* face, int width, int height, int weight) {
  if (font) {
    // A font still selected into a held device context cannot go.
    if (!DeleteObject(AsObject(font))) return -1;
    font = nullptr;
    fontName[0] = '\0';
  }
  HFONT made = CreateFontA(height, width, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                           VARIABLE_PITCH, face);
  if (!made) return -2;
  font = made;
  // No face is the default face, with no name.
  std::strncpy(fontName, face ? face : "", sizeof(fontName) - 1);
  fontName[sizeof(fontName) - 1] = '\0';
  return 0;
}

int ZarnSurface::SetFont() {
  HDC dc = GetDC();
  if (!dc) return -1;
  HGDIOBJ previous = SelectObject(dc, AsObject(font));
  ReleaseDC();
  return previous ? 0 : -1;
}

int ZarnSurface::DrawTextAt(int x, int y, COLORREF colour, const char* text) {
  if (!text) return 0;
  HDC dc = GetDC();
  if (!dc) return -1;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  BOOL drawn = ::TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
  ReleaseDC();
  return drawn ? 0 : -1;
}

int ZarnSurface::DrawTextInRect(const char* text, COLORREF colour, RECT* rect) {
  if (!text || !rect) return -1;
  HDC dc = GetDC();
  if (!dc) return -1;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  int height = ::DrawTextA(dc, text, static_cast<int>(std::strlen(text)), rect, DT_WORDBREAK);
  ReleaseDC();
  return height > 0 ? 0 : -1;
}
