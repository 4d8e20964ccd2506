// hopper: a picture on a dark blue screen; the right arrow moves it right, the left arrow left.
#include "GameScreen.h"
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Hopper";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnSurface* Picture = nullptr;
int X = 100;
const int kY = 200;
const int kStep = 4;  // pixels a frame while an arrow is down
// The engine's key codes of the arrows, and its key states of a key that is down.
const WORD kLeft = 134, kRight = 135;
bool Down(WORD key) { return Input.GetKeyState(key) >= 2; }  // pressed this frame, or held
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);
  Picture = new ZarnSurface;
  Picture->Create(Screen, "hopper.bmp", 2);
}

void HandleInput() {
  Input.Update();
  if (Down(kRight)) X += kStep;
  if (Down(kLeft)) X -= kStep;
}

void UpdateGame() {
  if (X < 0) X = 0;
  if (X > 640 - 32) X = 640 - 32;
}

void DrawGame() {
  if (!BackSurface) return;
  BackSurface->Fill(Screen->PackColor(RGB(0, 0, 96), BackSurface));
  Picture->BlitOpaque(BackSurface, X, kY, nullptr);
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  DeleteAndClear(Picture);
  DeleteAndClear(BackSurface);
  DeleteAndClear(Screen);
}
