// Everything the engine offers, for programs that want it all in one include.
#pragma once

#include "display/ZarnCList.h"
#include "display/ZarnDirectDraw.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "image/ZarnFile.h"
#include "image/ZarnImage.h"
#include "input/ZarnInput.h"
#include "map/ZarnMap.h"
#include "map/ZarnMapCell.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"
#include "sprite/AnimSprite.h"
#include "sprite/FrameList.h"
#include "sprite/ZarnSprite.h"
#include "sprite/ZarnTile.h"
