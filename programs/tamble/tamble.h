// tamble's module-level state, shared with its tests.
#pragma once

#include "zarn.h"

extern ZarnScreen* Screen;
extern ZarnSurface* BackSurface;
extern ZarnSprite* Tank;
extern ZarnSurface* Ground;
extern double TankX;
extern double TankY;
