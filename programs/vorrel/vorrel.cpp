// vorrel: a car race of five laps against the clock. A hidden collision map gives the track
// its slow zones, rough ground, two checkpoints and the finish line.
#include "vorrel.h"

#include <cmath>
#include <cstdio>

#include "CollisionMap.h"
#include "GameScreen.h"
#include "shell.h"

const char WindowTitle[] = "Vorrel";

ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
AnimSprite* Car = nullptr;
ZarnSurface* Track = nullptr;
ZarnSurface* CollisionMap = nullptr;
double CarX = 0.0;
double CarY = 0.0;
double Speed = 0.0;
int32_t HalfWidth = 0;
int32_t HalfHeight = 0;
FrameList* DriveAnim = nullptr;
FrameList* IdleAnim = nullptr;
FrameList* ReverseAnim = nullptr;
bool Reversing = false;
RaceState State = RaceWaiting;
int32_t LapsLeft = 5;
DWORD StartTicks = 0;
int32_t ElapsedMs = 0;
int32_t CornerColours[4] = {0, 0, 0, 0};

namespace {

constexpr WORD kLeft = 134, kRight = 135, kUp = 136, kDown = 137;
constexpr double kStep = 0.1, kFriction = 0.05, kTopSpeed = 4.0, kReverseSpeed = -2.0;
constexpr int kMapWidth = 800, kMapHeight = 600;

bool Down(WORD key) { return Input.GetKeyState(key) != 0; }

// Only the first throttle or brake press of a race leaves RaceWaiting and records the start tick;
// every later call returns at once, so the clock is never restarted.
void Start() {
  if (State != RaceWaiting) return;
  State = RaceLapOpen;
  StartTicks = GetTickCount();
}

// Steering per frame depends on Speed. From 2 upwards it shrinks as the car goes faster: 0.3/2 =
// 0.15 at 2 and 0.075 at top speed 4. Between -0.1 and 0.1 the car cannot turn at all, and any
// other speed, reversing included, gives 0.025.
double TurnStep() {
  if (Speed >= 2.0) return 0.3 / Speed;
  if (Speed < -0.1 || Speed > 0.1) return 0.025;
  return 0.0;
}

// Checks the four corner samples taken in the last UpdateGame.
bool AnyCorner(int32_t colour) {
  for (int32_t c : CornerColours)
    if (c == colour) return true;
  return false;
}

}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 800, 600);
  Car = new AnimSprite;
  Car->Create(Screen, "bil.bmp", 43, 25, 3, 2);
  Car->SetColorKey();
  CarX = 76.0;
  CarY = 340.0;
  Car->angle = 1.570796327;
  // A car whose sheet is missing has no block size.
  if (ZarnTile* sheet = Car->GetTile()) {
    HalfWidth = sheet->GetBlockWidth() / 2;
    HalfHeight = sheet->GetBlockHeight() / 2;
  }
  DriveAnim = new FrameList(0, 3, 5);
  IdleAnim = new FrameList(0, 1, 10);
  // Reverse plays the sheet's frames in the order 2, 1, 0.
  ReverseAnim = new FrameList;
  ReverseAnim->Allocate(3);
  ReverseAnim->AddFrame(2, 5);
  ReverseAnim->AddFrame(1, 5);
  ReverseAnim->AddFrame(0, 5);
  Track = new ZarnSurface;
  Track->Create(Screen, "bana.bmp", 2);
  CollisionMap = new ZarnSurface;
  CollisionMap->Create(Screen, "kollision.bmp", 2);
  State = RaceWaiting;
  LapsLeft = 5;
  ElapsedMs = 0;
}

void HandleInput() {
  Input.Update();
  if (State == RaceFinished) return;
  if (Down(kLeft)) Car->angle += TurnStep();
  if (Down(kRight)) Car->angle -= TurnStep();
  if (Down(kUp)) {
    Start();
    if (Speed < kTopSpeed) Speed += kStep;
    Car->SetAnimation(DriveAnim);
  }
  // Forward or reverse is decided only when the down key's state reads 2. If the car is then at
  // 0.05 or less, down drives backwards; otherwise it brakes. The choice stands until the state
  // reads 2 again.
  if (Input.GetKeyState(kDown) == 2) Reversing = Speed <= 0.05;
  if (Down(kDown)) {
    Start();
    if (Reversing) {
      if (Speed > kReverseSpeed) Speed -= kStep;
      Car->SetAnimation(ReverseAnim);
    } else {
      // Braking stops at zero and never turns into reverse.
      Speed -= kStep;
      if (Speed < 0) Speed = 0;
      Car->SetAnimation(IdleAnim);
    }
  }
  // The unsigned tick subtraction stays right across a tick-count wrap. After the finish the clock
  // no longer updates, so ElapsedMs keeps the final time.
  if (State != RaceWaiting && State != RaceFinished)
    ElapsedMs = static_cast<int32_t>(GetTickCount() - StartTicks);
}

void UpdateGame() {
  Car->UpdateAnimation();
  CarX += std::cos(Car->angle) * Speed;
  CarY -= std::sin(Car->angle) * Speed;
  Car->SetPos(static_cast<int>(CarX), static_cast<int>(CarY));

  // Friction stops at zero: taking a whole step from a smaller speed would leave the car
  // creeping on for ever.
  if (Speed > 0)
    Speed = Speed > kFriction ? Speed - kFriction : 0.0;
  else if (Speed < 0)
    Speed = Speed < -kFriction ? Speed + kFriction : 0.0;
  // Whatever animation a key chose, a car slower than one friction step shows the idle animation.
  if (Speed > -kFriction && Speed < kFriction) Car->SetAnimation(IdleAnim);

  // Samples the car's four box corners on the collision map, rotated about the box centre by the
  // car's angle. The angle is negated because forward motion subtracts sine from y. At angle 0
  // with a 43 x 25 sheet, HalfWidth is 21 and HalfHeight is 12, so the corners sit at the centre
  // plus (±21, ±12).
  const double s = std::sin(-Car->angle), c = std::cos(-Car->angle);
  const double centreX = CarX + HalfWidth, centreY = CarY + HalfHeight;
  const int us[4] = {-HalfWidth, HalfWidth, HalfWidth, -HalfWidth};
  const int vs[4] = {-HalfHeight, -HalfHeight, HalfHeight, HalfHeight};
  int xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = static_cast<int>(centreX + us[i] * c - vs[i] * s);
    ys[i] = static_cast<int>(centreY + us[i] * s + vs[i] * c);
  }
  ReadCollisionColours(CollisionMap, kMapWidth, kMapHeight, xs, ys, CornerColours, 4);

  if (AnyCorner(CollisionYellow) && Speed > 2.0) Speed = 2.0;
  // Red is the harsher penalty: any speed above 1 drops straight to 0.5, while yellow only caps
  // speed at 2.
  if (AnyCorner(CollisionRed) && Speed > 1.0) Speed = 0.5;
  // Checkpoints count only in the order green, cyan, blue; touching one out of order changes
  // nothing, so crossing the finish line without both checkpoints counts no lap.
  if (AnyCorner(CollisionGreen) && State == RaceLapOpen) State = RaceGreenPassed;
  if (AnyCorner(CollisionCyan) && State == RaceGreenPassed) State = RaceCyanPassed;
  if (AnyCorner(CollisionBlue) && State == RaceCyanPassed) {
    LapsLeft -= 1;
    State = RaceLapOpen;
    if (LapsLeft == 0) {
      State = RaceFinished;
      // The display shows 6 - LapsLeft, so resetting to 1 makes it read 5/5 instead of 6/5.
      LapsLeft = 1;
    }
  }
}

void DrawGame() {
  Track->BlitOpaque(BackSurface, 0, 0, nullptr);
  Car->Draw(BackSurface, 0, 0, 107);
  if (BackSurface) {
    char text[32];
    std::snprintf(text, sizeof text, "Varv: %d/5", 6 - LapsLeft);
    BackSurface->DrawTextAt(10, 10, 0xFFFF00, text);
    // Shows milliseconds as seconds with one decimal: 12345 shows as 12.3.
    std::snprintf(text, sizeof text, "Tid: %.1f", ElapsedMs / 1000.0);
    BackSurface->DrawTextAt(10, 26, 0xFFFF00, text);
  }
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  DeleteAndClear(DriveAnim);
  DeleteAndClear(Track);
  DeleteAndClear(Car);
  // The rest made in InitGame goes too, every surface before the screen it lives on.
  DeleteAndClear(CollisionMap);
  DeleteAndClear(IdleAnim);
  DeleteAndClear(ReverseAnim);
  DeleteAndClear(BackSurface);
  DeleteAndClear(Screen);
}

// The standard loop with a short sleep after each frame.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return RunProgram(instance, showCommand, LoopStyle{true, 1});
}
