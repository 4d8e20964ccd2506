// A program that shows a picture of single-pixel detail full screen at 640x480 in 16 bits:
// a checkerboard, one-pixel stripes both ways, and colour bars, the same every frame.
#include "display/ZarnScreen.h"
#include "shell.h"

const char WindowTitle[] = "Zarn Pattern Probe";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;

DWORD PatternAt(int x, int y) {
  const DWORD white = 0xFFFF, red = 0xF800, green = 0x07E0, blue = 0x001F;
  if (y < 240 && x < 320) return (x + y) % 2 ? white : 0;
  if (y < 240) return x % 2 ? red : white;
  if (x < 320) return y % 2 ? green : blue;
  const DWORD bars[] = {red, green, blue, white, 0x7BEF, 0xFFE0, 0x07FF, 0xF81F};
  return bars[(x / 8 + y / 8) % 8];
}
}  // namespace

void InitGame() {
  Screen = new ZarnScreen();
  Screen->OpenFullScreen(MainWindow, 640, 480, 16, 0);
  BackSurface = Screen->BackBuffer();
}

void HandleInput() {}
void UpdateGame() {}

void DrawGame() {
  if (!BackSurface || BackSurface->Lock() < 0) return;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) BackSurface->PutPixel(x, y, PatternAt(x, y));
  BackSurface->Unlock();
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  delete BackSurface;
  BackSurface = nullptr;
  delete Screen;
  Screen = nullptr;
}
