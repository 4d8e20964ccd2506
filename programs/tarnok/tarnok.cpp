// tarnok: two tanks with turrets on a track; the first is driven from the keyboard, braked by
// the colours of a hidden collision map and bounced off the second.
#include "tarnok.h"

#include <cmath>

#include "CollisionMap.h"
#include "GameScreen.h"
#include "shell.h"

const char WindowTitle[] = "Tarnok";

ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnSurface* Background = nullptr;
ZarnSurface* CollisionMap = nullptr;
AnimSprite* Tank1 = nullptr;
AnimSprite* Tank2 = nullptr;
AnimSprite* Tower1 = nullptr;
AnimSprite* Tower2 = nullptr;
AnimSprite* ActiveTank = nullptr;
AnimSprite* ActiveTower = nullptr;
AnimSprite* OtherTank = nullptr;
FrameList* IdleAnim = nullptr;
FrameList* SlowAnim = nullptr;
FrameList* FastAnim = nullptr;
int32_t HalfWidth = 0;
int32_t HalfHeight = 0;
int32_t FrontLeftColour = 0;
int32_t FrontRightColour = 0;

namespace {

constexpr WORD kLeft = 134, kRight = 135, kUp = 136, kKeyA = 97, kKeyD = 100;
constexpr double kTurn = 0.0490873852125;     // tank and turret, a 64th of a half turn
constexpr double kTowerTurn = 0.06544984695;  // turret alone
constexpr double kAccelerate = 0.025, kTopSpeed = 2.0, kCoast = 0.05, kFast = 1.3;
constexpr double kRedBrake = 0.05, kDarkCyanBrake = 0.0125;
constexpr double kBounce = 5.0;
constexpr double kPi = 3.1415926536, kTowerOffset = 15.0;
constexpr int kMapWidth = 800, kMapHeight = 600;

bool Down(WORD key) { return Input.GetKeyState(key) != 0; }

AnimSprite* MakeTank(const char* file, int x, int y, double angle) {
  AnimSprite* tank = new AnimSprite;
  tank->Create(Screen, file, 70, 44, 7, 2);
  tank->SetColorKey();
  tank->SetPos(x, y);
  tank->SetAngle(angle);
  tank->SetSpriteHitRect(10, 10, 50, 24);
  tank->exactX = x;
  tank->exactY = y;
  tank->speed = 0.0;
  return tank;
}

AnimSprite* MakeTower(const char* file, AnimSprite* tank) {
  AnimSprite* tower = new AnimSprite;
  tower->Create(Screen, file, 70, 44, 1, 2);
  tower->SetColorKey();
  tower->SetAngle(tank->GetAngle());
  return tower;
}

void Brake(int32_t colour, int32_t match, double amount) {
  if (ActiveTank->speed > 0 && colour == match) ActiveTank->speed -= amount;
}

}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 800, 600);
  Background = new ZarnSurface;
  Background->Create(Screen, "bana.bmp", 2);
  CollisionMap = new ZarnSurface;
  CollisionMap->Create(Screen, "kollision.bmp", 2);
  CreateTanks();
}

void CreateTanks() {
  Tank1 = MakeTank("tank1.bmp", 75, 75, 0.7853981634);
  Tank2 = MakeTank("tank2.bmp", 600, 480, 3.926990817);
  Tower1 = MakeTower("tower1.bmp", Tank1);
  Tower2 = MakeTower("tower2.bmp", Tank2);
  ActiveTank = Tank1;
  ActiveTower = Tower1;
  OtherTank = Tank2;
  IdleAnim = new FrameList(0, 1, 10);
  SlowAnim = new FrameList(0, 7, 6);
  FastAnim = new FrameList(0, 7, 3);
  // A tank whose sheet is missing has no block size.
  if (ZarnTile* sheet = Tank1->GetTile()) {
    HalfWidth = sheet->GetBlockWidth() / 2;
    HalfHeight = sheet->GetBlockHeight() / 2;
  }
}

void HandleInput() {
  Input.Update();
  if (Down(kLeft)) {
    ActiveTank->angle += kTurn;
    ActiveTower->angle += kTurn;
  }
  if (Down(kRight)) {
    ActiveTank->angle -= kTurn;
    ActiveTower->angle -= kTurn;
  }
  if (Down(kKeyA)) ActiveTower->angle += kTowerTurn;
  if (Down(kKeyD)) ActiveTower->angle -= kTowerTurn;
  if (Down(kUp)) {
    ActiveTank->speed += kAccelerate;
    if (ActiveTank->speed > kTopSpeed) ActiveTank->speed = kTopSpeed;
  } else if (ActiveTank->speed > 0) {
    ActiveTank->speed -= kCoast;
  }
}

void UpdateGame() {
  Tank2->UpdateAnimation();
  Tank1->UpdateAnimation();
  ProbeCollisionMap();
  AnimSprite* tank = ActiveTank;
  FrameList* animation = IdleAnim;
  if (tank->speed > 0) {
    tank->exactX += std::cos(tank->angle) * tank->speed;
    tank->exactY -= std::sin(tank->angle) * tank->speed;
    animation = tank->speed > kFast ? FastAnim : SlowAnim;
  }
  tank->SetAnimation(animation);
  tank->SetPos(static_cast<int>(tank->exactX), static_cast<int>(tank->exactY));
  PlaceTower(Tower1, Tank1);
  PlaceTower(Tower2, Tank2);
  if (tank->HitTest(OtherTank, HitAll)) {
    tank->exactX -= std::cos(tank->angle) * (tank->speed * kBounce);
    tank->exactY += std::sin(tank->angle) * (tank->speed * kBounce);
    tank->speed = -tank->speed;
  }
}

void ProbeCollisionMap() {
  AnimSprite* tank = ActiveTank;
  const double s = std::sin(-tank->angle), c = std::cos(-tank->angle);
  const int cx = tank->GetPosX() + HalfWidth, cy = tank->GetPosY() + HalfHeight;
  const int x1 = cx + static_cast<int>(HalfWidth * c + HalfHeight * s);
  const int y1 = cy + static_cast<int>(HalfWidth * s - HalfHeight * c);
  const int x2 = cx + static_cast<int>(HalfWidth * c - HalfHeight * s);
  const int y2 = cy + static_cast<int>(HalfWidth * s + HalfHeight * c);
  const int xs[2] = {x1, x2}, ys[2] = {y1, y2};
  int32_t colours[2] = {FrontLeftColour, FrontRightColour};
  // A picture that was loaded but cannot be read now (its memory went with the display's while
  // the player is away) may hide a wall under either corner: both count as one until it can be
  // read again, so the tank never drives through what would stop it. A missing picture stops
  // nothing.
  if (!ReadCollisionColours(CollisionMap, kMapWidth, kMapHeight, xs, ys, colours, 2) &&
      CollisionMap->GetDDS())
    colours[0] = colours[1] = CollisionRed;
  FrontLeftColour = colours[0];
  FrontRightColour = colours[1];
  Brake(FrontLeftColour, CollisionRed, kRedBrake);
  Brake(FrontRightColour, CollisionRed, kRedBrake);
  Brake(FrontLeftColour, CollisionDarkCyan, kDarkCyanBrake);
  Brake(FrontRightColour, CollisionDarkCyan, kDarkCyanBrake);
}

void PlaceTower(AnimSprite* tower, AnimSprite* tank) {
  tower->exactX = tank->exactX;
  tower->exactY = tank->exactY;
  tower->exactX += std::cos(kPi - tower->angle) * -kTowerOffset;
  tower->exactY += std::sin(kPi - tower->angle) * -kTowerOffset;
  tower->exactX += std::cos(tank->angle) * -kTowerOffset;
  tower->exactY += std::sin(tank->angle) * kTowerOffset;
  tower->SetPos(static_cast<int>(tower->exactX), static_cast<int>(tower->exactY));
}

void DrawGame() {
  Background->BlitOpaque(BackSurface, 0, 0, nullptr);
  ActiveTank->Draw(BackSurface, 0, 0, 107);
  OtherTank->Draw(BackSurface, 0, 0, 107);
  Tower2->Draw(BackSurface, 0, 0, 107);
  Tower1->Draw(BackSurface, 0, 0, 107);
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  DeleteAndClear(Background);
  DeleteAndClear(Tank1);
  DeleteAndClear(IdleAnim);
  // Everything else made in InitGame goes too, every surface before the screen it lives on.
  DeleteAndClear(CollisionMap);
  DeleteAndClear(Tank2);
  DeleteAndClear(Tower1);
  DeleteAndClear(Tower2);
  DeleteAndClear(SlowAnim);
  DeleteAndClear(FastAnim);
  DeleteAndClear(BackSurface);
  DeleteAndClear(Screen);
  ActiveTank = ActiveTower = OtherTank = nullptr;
}

void Cleanup() { ShutdownGame(); }

// Frames run on every pass without a message, whether or not the program is active, with a
// short sleep after each.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return RunProgram(instance, showCommand, LoopStyle{false, 2});
}
