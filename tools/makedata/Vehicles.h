// Vehicles seen from above, facing +x: the tanks of the duel and the steering game, the race
// car. Every sheet keeps a key-coloured border of at least one pixel, since a turned blit
// never shows the first column.
#pragma once

#include "Canvas.h"

namespace zarn::makedata {

struct TankStyle {
  Rgb hull, dark, light;
};

// 7 frames of 70 x 44 in one row; the treads move by a seventh of a link per frame. The turret
// ring sits at (20, 22) of each frame.
Canvas TankSheet(const TankStyle& style);
// One 70 x 44 frame: the turret turning about (20, 22), its barrel along +x.
Canvas Turret(const TankStyle& style);
// A tank with its turret in one frame of `width` x `height`.
Canvas TankWithTurret(const TankStyle& style, int width, int height);
// 3 frames of 43 x 25 in one row; the tyres turn from frame to frame.
Canvas CarSheet();

}  // namespace zarn::makedata
