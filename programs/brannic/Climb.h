// brannic's robot: what its keys do, how it moves, lands, bumps and breaks bricks on the map
// each frame, and the runs that scroll the view up after it.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class AnimSprite;
class FrameList;
class ZarnMap;

// The facing lives in the robot's angle, which its keyed draw ignores. The same numbers are
// the hit-point sets of the robot's left side (0x20 | 0x40 | 0x80) and right side (0x02 |
// 0x04 | 0x08).
constexpr double FacingLeft = 224.0;
constexpr double FacingRight = 14.0;

extern ZarnMap* Map;
extern AnimSprite* Robot;
extern FrameList* WalkRight;
extern FrameList* WalkLeft;
extern FrameList* StandRight;
extern FrameList* StandLeft;
extern FrameList* JumpRight;
extern FrameList* JumpLeft;
extern bool OnGround;          // set by a landing, cleared by a fall that finds nothing
extern bool Jumping;           // from a jump until the robot starts to fall
extern bool Idle;              // no key acted in this frame
extern int32_t HoldCount;      // extra lift steps of the current jump, 0 to 8
extern int32_t ScrollCounter;  // -1 idle, else the 4-pixel steps of the running scroll

// Puts the robot (made by the caller) at its start, standing right on the bottom row, with its
// frame lists, and clears the climb state.
void StartRobot();
// This frame's key states (0 up, 1 released, 2 pressed, 3 held) of the left and right arrows
// and of space, read after the input update.
void RobotKeys(WORD left, WORD right, WORD space);
// One frame of motion and of the scroll run.
void RobotStep();
