// The sprite the games move and animate: plays its own copy of a FrameList into its frame and
// carries two hit boxes for nine-point tests against other sprites and against map cells.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "sprite/ZarnSprite.h"

class FrameList;
class ZarnMap;

// Test points of a hit box. The tests visit them in the order TopLeft, TopRight, BottomLeft,
// BottomRight, TopMiddle, RightMiddle, BottomMiddle, LeftMiddle, Centre.
enum HitPoints {
  HitTopMiddle = 0x01,
  HitTopRight = 0x02,
  HitRightMiddle = 0x04,
  HitBottomRight = 0x08,
  HitBottomMiddle = 0x10,
  HitBottomLeft = 0x20,
  HitLeftMiddle = 0x40,
  HitTopLeft = 0x80,
  HitCentre = 0x100,
  HitCorners = 170,
  HitAll = 511,
};

class AnimSprite : public ZarnSprite {
 public:
  AnimSprite();
  AnimSprite(const AnimSprite&) = delete;
  AnimSprite& operator=(const AnimSprite&) = delete;
  ~AnimSprite() override;

  // The boxes come from the block size: mapHitBox (0, 0, w - 1, h - 1) and spriteHitBox
  // (0, 0, w, h). -1 for a null sheet, boxes untouched; else ZarnSprite::Create's result.
  int Create(ZarnTile* tile);
  // Both boxes (0, 0, w, h); ZarnSprite::Create's result.
  int Create(ZarnScreen* screen, const char* file, int w, int h, int count, BYTE memType);
  // spriteHitBox = (x, y, x + w - 1, y + h - 1), edges included.
  void SetSpriteHitRect(int x, int y, int w, int h);

  // Plays a copy of the list from its start; the list already playing goes on. Null stops
  // the animation (also while locked) and keeps the frame.
  void SetAnimation(FrameList* list);
  // Steps the copy into frame: 0 same entry, 1 next entry, 2 wrapped; 0 without a list.
  int UpdateAnimation();
  void Unlock() { locked = false; }
  void Move() {
    AddPosX(velX);
    AddPosY(velY);
  }
  int Draw(ZarnSurface* dest, int scrollX, int scrollY, WORD drawType);

  // Whether (px, py) lies in the other's spriteHitBox, edges included.
  bool PointInHitRect(AnimSprite* other, int px, int py);
  // Whether a chosen point of this spriteHitBox lies in the other's.
  bool HitTest(AnimSprite* other, int flags);
  bool PixelHitTest(AnimSprite* other) { return HitsSpritePixel(other) != 0; }

  // Whether a chosen point of mapHitBox, taken as a map position, lies on a cell holding a
  // value in first to first + count - 1. hitCol, hitRow and hitValue tell the hit, or -1.
  bool HitMapPointsRange(ZarnMap* map, int flags, int first, int count);
  bool HitMap(ZarnMap* map, int value) { return HitMapPointsRange(map, HitCorners, value, 1); }
  bool HitMapRange(ZarnMap* map, int first, int count) {
    return HitMapPointsRange(map, HitCorners, first, count);
  }
  bool HitMapPoints(ZarnMap* map, int flags, int value) {
    return HitMapPointsRange(map, flags, value, 1);
  }
  // Every cell under mapHitBox, row by row.
  bool HitMapArea(ZarnMap* map, int first, int count);

  // The list links, as animated sprites (null where a link is none).
  AnimSprite* GetNext();
  AnimSprite* GetPrev();

  double exactX;
  double exactY;
  double speed;
  FrameList* currentList;
  FrameList* sourceList;
  bool locked;
  bool unlockOnWrap;
  bool steppedSinceDraw;
  int32_t hitCol;
  int32_t hitRow;
  int32_t hitValue;
  RECT mapHitBox;
  RECT spriteHitBox;

 private:
  void Miss();
  static bool InHitRect(AnimSprite* other, int64_t px, int64_t py);
};
