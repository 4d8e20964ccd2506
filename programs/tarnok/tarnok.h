// tarnok's module-level state and its own functions, shared with its tests.
#pragma once

#include "zarn.h"

extern ZarnScreen* Screen;
extern ZarnSurface* BackSurface;
extern ZarnSurface* Background;
extern ZarnSurface* CollisionMap;
extern AnimSprite* Tank1;
extern AnimSprite* Tank2;
extern AnimSprite* Tower1;
extern AnimSprite* Tower2;
extern AnimSprite* ActiveTank;
extern AnimSprite* ActiveTower;
extern AnimSprite* OtherTank;
extern FrameList* IdleAnim;
extern FrameList* SlowAnim;
extern FrameList* FastAnim;
extern int32_t HalfWidth;
extern int32_t HalfHeight;
extern int32_t FrontLeftColour;
extern int32_t FrontRightColour;

// The collision map's meaningful pixel values.
enum CollisionColor : int32_t {
  CollisionRed = 0xF800,
  CollisionDarkCyan = 0x02CF,
};

void CreateTanks();
void PlaceTower(AnimSprite* tower, AnimSprite* tank);
void ProbeCollisionMap();
void Cleanup();
