// norvane: a hundred stars drifting up a black screen.
#include "GameScreen.h"
#include "StarField.h"
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Zaz";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
StarField* Stars = nullptr;
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);
  Stars = new StarField;
  Stars->Create(BackSurface, 100);
  Stars->SetDirection(0);
}

void HandleInput() { Input.Update(); }

void UpdateGame() { Stars->Update(); }

void DrawGame() {
  Screen->Fill(0);
  Stars->Draw();
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  // The field owns its star array; deleting it here keeps the program free of leaks.
  delete Stars;
  Stars = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
