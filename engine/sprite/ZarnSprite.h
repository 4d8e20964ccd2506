// A drawable game object: a position, one block of a tile sheet as its frame, the parameters
// of the draw effects, and box, map and pixel hit tests. Draw turns a draw type into one blit.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "sprite/Saturate.h"

class ZarnMap;
class ZarnScreen;
class ZarnSurface;
class ZarnTile;

class ZarnSprite {
 public:
  ZarnSprite();
  ZarnSprite(const ZarnSprite&) = delete;
  ZarnSprite& operator=(const ZarnSprite&) = delete;
  // Deletes the sheet when the sprite made it.
  virtual ~ZarnSprite();

  // Shares the sheet: 0 done, -1 null sheet, -2 the sprite already has one.
  int Create(ZarnTile* tile);
  // Makes and owns a sheet: 1 done, -1 null file name, -2 already has a sheet, -3 the sheet
  // could not be made (the sprite stays without one).
  int Create(ZarnScreen* screen, const char* file, int blockWidth, int blockHeight, int count,
             BYTE memType);
  // Shares the given sheet, deleting an owned one first (unless it is the same sheet).
  void SetTile(ZarnTile* tile);
  void SetShadowOffset(int dx, int dy) {
    shadowX = dx;
    shadowY = dy;
  }
  // The sheet's key from its top-left pixel; -1 without a sheet.
  int SetColorKey();

  // Draws the frame at (x - scrollX, y - scrollY): 0 to 5 and 7 to 10 opaque variants, 100 to
  // 105 and 107 to 110 keyed, 120 alpha-masked. The blit's result; the draw type itself when
  // nothing is drawn (other types, no sheet, a frame outside the sheet).
  int Draw(ZarnSurface* dest, int scrollX, int scrollY, WORD drawType);

  // 1 when the closed block-sized boxes overlap or touch.
  int HitsSprite(ZarnSprite* other);
  // 1 when a corner of the sprite, taken relative to the map's scroll position, lies on a
  // cell holding exactly value.
  int HitsMapTile(ZarnMap* map, int value);
  // 1 when an opaque pixel of this frame lies on an opaque pixel of the other's frame.
  int HitsSpritePixel(ZarnSprite* other);

  void SetPos(int px, int py) {
    x = px;
    y = py;
  }
  void SetPosX(int px) { x = px; }
  void SetPosY(int py) { y = py; }
  int GetPosX() { return x; }
  int GetPosY() { return y; }
  void AddPosX(int dx) { x = zarn::Saturate(int64_t{x} + dx); }
  void AddPosY(int dy) { y = zarn::Saturate(int64_t{y} + dy); }
  void SetFrame(int f) { frame = f; }
  int GetFrame() { return frame; }
  void SetAngle(double a) { angle = a; }
  double GetAngle() { return angle; }
  int GetVelX() { return velX; }
  int GetVelY() { return velY; }
  ZarnTile* GetTile() { return tile; }
  ZarnSprite* GetNext() { return next; }
  ZarnSprite* GetPrev() { return prev; }

  int32_t x;
  int32_t y;
  int32_t velX;
  int32_t velY;
  int32_t frame;
  double angle;
  float scale;
  int32_t shadowX;
  int32_t shadowY;
  uint16_t shade;
  uint16_t alpha;
  int32_t ownsTile;
  uint16_t stretchHeight;
  uint16_t stretchWidth;
  ZarnTile* tile;
  ZarnSprite* next;
  ZarnSprite* prev;

 protected:
  // The frame's source rectangle; false when the sprite has nothing to draw.
  bool FrameRect(RECT* out);
  // The frame's block rectangle cut to the sheet's picture; false when none is left.
  bool PixelRect(RECT* out);
};
