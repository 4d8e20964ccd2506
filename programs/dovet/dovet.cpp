// dovet: one landscape picture on the screen until Escape.
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Dovet";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnSurface* Landscape = nullptr;
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  Screen->OpenFullScreen(MainWindow, 640, 480, 16, 0);
  // An unopened display has no buffers; the screen's own calls refuse it, so draw nothing.
  if (ZarnSurface* back = Screen->BackBuffer()) back->Fill(0);
  if (ZarnSurface* front = Screen->FrontBuffer()) front->Fill(0);
  BackSurface = Screen->BackBuffer();
  Landscape = new ZarnSurface;
  Landscape->Create(Screen, "landskap.bmp", 2);
}

void HandleInput() { Input.Update(); }

void UpdateGame() {}

void DrawGame() {
  if (BackSurface) Landscape->BlitOpaque(BackSurface, 0, 0, nullptr);
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  if (Landscape) delete Landscape;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  Landscape = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
