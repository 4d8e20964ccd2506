#include "Climb.h"

#include "map/ZarnMap.h"
#include "sprite/AnimSprite.h"
#include "sprite/FrameList.h"

ZarnMap* Map = nullptr;
AnimSprite* Robot = nullptr;
FrameList* WalkRight = nullptr;
FrameList* WalkLeft = nullptr;
FrameList* StandRight = nullptr;
FrameList* StandLeft = nullptr;
FrameList* JumpRight = nullptr;
FrameList* JumpLeft = nullptr;
bool OnGround = false;
bool Jumping = false;
bool Idle = false;
int32_t HoldCount = 0;
int32_t ScrollCounter = -1;

namespace {

constexpr int kHeight = 58;       // the robot's frame
constexpr int kTile = 16;         // the map's cells
constexpr int kFallLimit = 5;     // pixels per frame
constexpr int kScrollSteps = 72;  // of 4 pixels: a run scrolls 288

bool Hit(int flags, int first, int count) {
  return Robot->HitMapPointsRange(Map, flags, first, count);
}

// Bricks (1 to 3, 7 to 9) under the top corner on the facing side, then under the top middle.
bool FindBrick() {
  if (Robot->angle == FacingLeft && (Hit(0x80, 1, 3) || Hit(0x80, 7, 3))) return true;
  if (Robot->angle == FacingRight && (Hit(0x02, 1, 3) || Hit(0x02, 7, 3))) return true;
  return Hit(0x01, 1, 3) || Hit(0x01, 7, 3);
}

}  // namespace

void StartRobot() {
  Robot->SetPos(50, 870);
  Robot->mapHitBox = RECT{11, 6, 38, 57};
  WalkRight = new FrameList(0, 2, 10);
  WalkLeft = new FrameList(3, 2, 10);
  StandRight = new FrameList(0, 1, 10);
  StandLeft = new FrameList(3, 1, 10);
  JumpRight = new FrameList(2, 1, 10);
  JumpLeft = new FrameList(5, 1, 10);
  Robot->SetAnimation(StandRight);
  OnGround = false;
  Jumping = false;
  Idle = false;
  HoldCount = 0;
  ScrollCounter = -1;
}

void RobotKeys(WORD left, WORD right, WORD space) {
  Idle = true;
  if (left != 0) {
    Robot->velX = -2;
    Robot->angle = FacingLeft;
    if (!Jumping) Robot->SetAnimation(WalkLeft);
    Idle = false;
  }
  if (right != 0) {
    Robot->velX = 2;
    Robot->angle = FacingRight;
    if (!Jumping) Robot->SetAnimation(WalkRight);
    Idle = false;
  }
  if (space == 2 && OnGround) {
    Robot->velY = -9;
    HoldCount = 0;
    Jumping = true;
    Idle = false;
    Robot->SetAnimation(Robot->angle == FacingLeft ? JumpLeft : JumpRight);
  }
  if (space == 3 && Jumping && HoldCount < 8) {
    Robot->velY -= 1;
    HoldCount += 1;
    Idle = false;
    return;
  }
  if (Idle && !Jumping) {
    if (Robot->angle == FacingLeft) Robot->SetAnimation(StandLeft);
    if (Robot->angle == FacingRight) Robot->SetAnimation(StandRight);
  }
}

void RobotStep() {
  Robot->UpdateAnimation();
  if (Robot->velY < kFallLimit) Robot->velY += 1;
  if (Robot->velY > 0) Jumping = false;
  Robot->y += Robot->velY;

  if (Robot->velY > 0) {
    if (Hit(0x38, 1, 9)) {
      // Feet back up onto the top of the row they reached; velY stays, so a standing robot
      // sinks and is put back every frame.
      Robot->y = (Robot->y + kHeight) / kTile * kTile - kHeight;
      OnGround = true;
      Jumping = false;
      if (Robot->y - Map->GetPosY() < 100 && ScrollCounter < 0) ScrollCounter = 0;
    } else {
      OnGround = false;
    }
  } else if (Hit(0x83, 1, 9)) {
    if (FindBrick())
      Map->SetTile(Robot->hitCol, Robot->hitRow, 0);
    else
      Robot->y -= Robot->velY;  // solid stone: the rise of this frame is undone
    Robot->velY = 0;
  }

  if (ScrollCounter >= kScrollSteps) {
    ScrollCounter = -1;
  } else if (ScrollCounter >= 0) {
    ScrollCounter += 1;
    Map->ScrollUp(4);
  }

  Robot->x += Robot->velX;
  if (Robot->velX > 0 && Hit(14, 1, 9)) Robot->x -= Robot->velX;
  if (Robot->velX < 0 && Hit(224, 1, 9)) Robot->x -= Robot->velX;
  if (Robot->velX > 0) Robot->velX -= 1;
  if (Robot->velX < 0) Robot->velX += 1;
  // Off one side of the screen, back in at the other.
  if (Robot->x > 640) Robot->x = -50;
  if (Robot->x < -50) Robot->x = 640;
}
