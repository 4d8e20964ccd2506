// GDI text on a surface.
#include <cstring>

#include "display/ZarnSurface.h"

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
