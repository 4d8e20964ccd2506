// vorrel's module-level state, shared with its tests.
#pragma once

#include "zarn.h"

enum RaceState : int32_t {
  RaceWaiting = 0,
  RaceGreenPassed = 1,
  RaceCyanPassed = 2,
  RaceLapOpen = 3,
  RaceFinished = 4,
};

// The collision map's meaningful pixel values.
enum CollisionColor : int32_t {
  CollisionYellow = 0xFFE0,  // slow zone
  CollisionRed = 0xF800,     // rough ground
  CollisionGreen = 0x07E0,   // first checkpoint
  CollisionCyan = 0x07FF,    // second checkpoint
  CollisionBlue = 0x001F,    // finish line
};

extern ZarnScreen* Screen;
extern ZarnSurface* BackSurface;
extern AnimSprite* Car;
extern ZarnSurface* Track;
extern ZarnSurface* CollisionMap;
extern double CarX;
extern double CarY;
extern double Speed;
extern int32_t HalfWidth;
extern int32_t HalfHeight;
extern FrameList* DriveAnim;
extern FrameList* IdleAnim;
extern FrameList* ReverseAnim;
extern bool Reversing;
extern RaceState State;
extern int32_t LapsLeft;
extern DWORD StartTicks;
extern int32_t ElapsedMs;
extern int32_t CornerColours[4];
