// tamble: one tank on a ground picture, turned with the arrows and driven forward at a fixed
// step; nothing stops it.
#include "tamble.h"

#include <cmath>

#include "GameScreen.h"
#include "shell.h"

const char WindowTitle[] = "Tamble";

ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnSprite* Tank = nullptr;
ZarnSurface* Ground = nullptr;
double TankX = 0.0;
double TankY = 0.0;

namespace {

constexpr WORD kLeft = 134, kRight = 135, kUp = 136;
constexpr double kTurn = 0.05, kStep = 3.0;

bool Down(WORD key) { return Input.GetKeyState(key) != 0; }

}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 800, 600);
  Tank = new ZarnSprite;
  Tank->Create(Screen, "tank.bmp", 144, 90, 1, 2);
  Tank->SetColorKey();
  Tank->SetPos(328, 255);  // the 144 x 90 frame in the middle of the screen
  TankX = Tank->GetPosX();
  TankY = Tank->GetPosY();
  Ground = new ZarnSurface;
  Ground->Create(Screen, "mark.bmp", 2);
}

void HandleInput() {
  Input.Update();
  if (Down(kLeft)) Tank->angle += kTurn;
  if (Down(kRight)) Tank->angle -= kTurn;
  if (Down(kUp)) {
    TankX += std::cos(Tank->angle) * kStep;
    TankY -= std::sin(Tank->angle) * kStep;
    Tank->SetPos(static_cast<int>(TankX), static_cast<int>(TankY));
  }
}

void UpdateGame() {}

void DrawGame() {
  Ground->BlitOpaque(BackSurface, 0, 0, nullptr);
  Tank->Draw(BackSurface, 0, 0, 107);
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  DeleteAndClear(Ground);
  DeleteAndClear(Tank);
  DeleteAndClear(BackSurface);
  DeleteAndClear(Screen);
}

// The standard loop with a short sleep after each frame.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return RunProgram(instance, showCommand, LoopStyle{true, 1});
}
