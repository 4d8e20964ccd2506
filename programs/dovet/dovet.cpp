// dovet: one landscape picture on the screen until Escape.
#include "GameScreen.h"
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
  BackSurface = OpenGameScreen(Screen, 640, 480);
  Landscape = new ZarnSurface;
  // The picture is loaded as a surface of the screen, so it must be made after the screen.
  Landscape->Create(Screen, "landskap.bmp", 2);
}

void HandleInput() { Input.Update(); }

void UpdateGame() {}

void DrawGame() {
  // The opaque blit at 0,0 covers the back buffer each frame, so no fill comes first.
  if (BackSurface) Landscape->BlitOpaque(BackSurface, 0, 0, nullptr);
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  // The picture is deleted before the screen it belongs to.
  if (Landscape) delete Landscape;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  Landscape = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
