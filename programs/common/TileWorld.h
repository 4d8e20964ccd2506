// The tile-map world the map games open: a tile sheet, keyed by its top-left pixel, and a map
// file laid over it.
#pragma once

#include "zarn.h"

// Cuts the picture `sheet` into `count` tiles of w x h into *tiles and returns the map read
// from `mapFile` over them (a missing file leaves the map empty).
inline ZarnMap* OpenTileWorld(ZarnScreen* screen, const char* sheet, int w, int h, int count,
                              const char* mapFile, ZarnTile** tiles) {
  *tiles = new ZarnTile;
  (*tiles)->Create(screen, sheet, w, h, count, 2);
  (*tiles)->SetColorKey();
  ZarnMap* map = new ZarnMap(*tiles, screen);
  map->Load(mapFile);
  return map;
}
