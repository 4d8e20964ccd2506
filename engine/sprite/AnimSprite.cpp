/*
 * Adds to ZarnSprite a private copy of a FrameList that UpdateAnimation steps into frame, and two
 * boxes: spriteHitBox for tests against other sprites and mapHitBox for tests against map cells.
 * Both point tests build nine points of a box with BoxPoints, offset by the sprite's position, and
 * stop at the first chosen point that hits. UpdateAnimation sets steppedSinceDraw, Draw clears it,
 * and SetAnimation reads it. The map tests leave hitCol, hitRow and hitValue describing the hit,
 * or all -1 after a miss.
 */
#include "sprite/AnimSprite.h"

#include <new>

#include "map/ZarnMap.h"
#include "sprite/FrameList.h"
#include "sprite/ZarnTile.h"

namespace {

struct Point {
  int flag;
  int64_t x;
  int64_t y;
};

// The nine points of a box at (x, y) in the order the tests visit them; the middles truncate
// toward zero.
void BoxPoints(const RECT& box, int64_t x, int64_t y, Point out[9]) {
  // Sums are taken in 64 bits so a position near the int limits cannot wrap. E.g. box (0, 0, 15,
  // 15) at x = 10 gives l = 10, r = 25 and mx = 10 + 15 / 2 = 17.
  const int64_t l = x + box.left, t = y + box.top, r = x + box.right, b = y + box.bottom;
  const int64_t mx = x + (int64_t{box.left} + box.right) / 2;
  const int64_t my = y + (int64_t{box.top} + box.bottom) / 2;
  out[0] = {HitTopLeft, l, t};
  out[1] = {HitTopRight, r, t};
  out[2] = {HitBottomLeft, l, b};
  out[3] = {HitBottomRight, r, b};
  out[4] = {HitTopMiddle, mx, t};
  out[5] = {HitRightMiddle, r, my};
  out[6] = {HitBottomMiddle, mx, b};
  out[7] = {HitLeftMiddle, l, my};
  out[8] = {HitCentre, mx, my};
}

// Count is added in 64 bits, so first = INT_MAX with count 1 still matches INT_MAX; a count of 0
// or less matches nothing.
bool InRange(int value, int first, int count) {
  return value >= first && static_cast<int64_t>(value) < static_cast<int64_t>(first) + count;
}

}  // namespace

AnimSprite::AnimSprite()
    : exactX(0.0),
      exactY(0.0),
      speed(0.0),
      currentList(nullptr),
      sourceList(nullptr),
      locked(false),
      unlockOnWrap(false),
      steppedSinceDraw(false),
      hitCol(-1),
      hitRow(-1),
      hitValue(-1),
      mapHitBox{0, 0, 0, 0},
      spriteHitBox{0, 0, 0, 0} {}

// Only the copy is owned; sourceList points at the caller's list and is used only for comparison.
AnimSprite::~AnimSprite() { delete currentList; }

int AnimSprite::Create(ZarnTile* sheet) {
  if (!sheet) return -1;
  const int w = sheet->GetBlockWidth(), h = sheet->GetBlockHeight();
  mapHitBox = RECT{0, 0, w - 1, h - 1};
  spriteHitBox = RECT{0, 0, w, h};
  return ZarnSprite::Create(sheet);
}

int AnimSprite::Create(ZarnScreen* screen, const char* file, int w, int h, int count,
                       BYTE memType) {
  mapHitBox = RECT{0, 0, w, h};
  spriteHitBox = RECT{0, 0, w, h};
  return ZarnSprite::Create(screen, file, w, h, count, memType);
}

void AnimSprite::SetSpriteHitRect(int left, int top, int w, int h) {
  spriteHitBox =
      RECT{left, top, zarn::Saturate(int64_t{left} + w - 1), zarn::Saturate(int64_t{top} + h - 1)};
}

void AnimSprite::SetAnimation(FrameList* list) {
  if (!list) {
    delete currentList;
    currentList = nullptr;
    sourceList = nullptr;
    return;
  }
  // Comparing against the caller's pointer lets the same list be set every frame without
  // restarting it; a failed copy clears sourceList, so a later call tries again.
  if (locked || list == sourceList) return;
  delete currentList;
  currentList = new (std::nothrow) FrameList(*list);
  sourceList = currentList ? list : nullptr;
  if (!currentList) return;
  currentList->Reset();
  // Chosen after this frame's step: the first entry counts this frame, keeping its delay.
  if (steppedSinceDraw) {
    currentList->Step();
    const int shown = currentList->GetFrame();
    if (shown >= 0) frame = shown;
  }
}

int AnimSprite::UpdateAnimation() {
  if (!currentList) return 0;
  const int r = currentList->Step();
  // Only a wrap (result 2) releases the lock, so a locked animation plays through once before
  // SetAnimation can replace it.
  if (r == 2 && unlockOnWrap && locked) Unlock();
  // An empty list has no block to show: the frame stays.
  const int shown = currentList->GetFrame();
  if (shown >= 0) frame = shown;
  steppedSinceDraw = true;
  return r;
}

int AnimSprite::Draw(ZarnSurface* dest, int scrollX, int scrollY, WORD drawType) {
  steppedSinceDraw = false;
  return ZarnSprite::Draw(dest, scrollX, scrollY, drawType);
}

bool AnimSprite::InHitRect(AnimSprite* other, int64_t px, int64_t py) {
  if (!other) return false;
  const RECT& box = other->spriteHitBox;
  const int64_t ox = other->x, oy = other->y;
  return ox + box.left <= px && px <= ox + box.right && oy + box.top <= py && py <= oy + box.bottom;
}

bool AnimSprite::PointInHitRect(AnimSprite* other, int px, int py) {
  return InHitRect(other, px, py);
}

bool AnimSprite::HitTest(AnimSprite* other, int flags) {
  if (!other) return false;
  Point points[9];
  BoxPoints(spriteHitBox, x, y, points);
  for (const Point& p : points)
    if ((flags & p.flag) && InHitRect(other, p.x, p.y)) return true;
  return false;
}

void AnimSprite::Miss() {
  hitCol = -1;
  hitRow = -1;
  hitValue = -1;
}

bool AnimSprite::HitMapPointsRange(ZarnMap* map, int flags, int first, int count) {
  if (!map) {
    Miss();
    return false;
  }
  Point points[9];
  BoxPoints(mapHitBox, x, y, points);
  for (const Point& p : points) {
    if (!(flags & p.flag)) continue;
    // The tile size is read for each point; a size below 1 ends the search as a miss.
    const int tw = map->GetTileWidth(), th = map->GetTileHeight();
    if (tw < 1 || th < 1) break;
    hitCol = zarn::CellOf(p.x, tw);
    hitRow = zarn::CellOf(p.y, th);
    const int lastCol = map->GetWidth() - 1, lastRow = map->GetHeight() - 1;
    // hitCol and hitRow keep the unclamped cell, while the tile is read from the cell clamped to
    // the last column and row; positions truncate toward zero, so x from -15 to -1 with 16-pixel
    // tiles gives column 0.
    const int col = hitCol < lastCol ? hitCol : lastCol;
    const int row = hitRow < lastRow ? hitRow : lastRow;
    hitValue = map->GetTile(col, row);
    if (InRange(hitValue, first, count)) return true;
  }
  Miss();
  return false;
}

bool AnimSprite::HitMapArea(ZarnMap* map, int first, int count) {
  if (map) {
    const int tw = map->GetTileWidth(), th = map->GetTileHeight();
    if (tw >= 1 && th >= 1) {
      using zarn::CellOf;
      const int64_t left = int64_t{x} + mapHitBox.left, top = int64_t{y} + mapHitBox.top;
      const int64_t right = int64_t{x} + mapHitBox.right, bottom = int64_t{y} + mapHitBox.bottom;
      // E.g. mapHitBox (0, 0, 15, 15) at x = 20 with 16-pixel tiles gives c0 = 1 and c1 = 35 / 16
      // = 2, so columns 1 and 2 are read; these cells are not clamped to the map.
      const int c0 = CellOf(left, tw), r0 = CellOf(top, th);
      const int c1 = CellOf(right, tw), r1 = CellOf(bottom, th);
      // 64-bit counters: a range may end at the largest int.
      for (int64_t row = r0; row <= r1; ++row)
        for (int64_t col = c0; col <= c1; ++col) {
          hitValue = map->GetTile(static_cast<int>(col), static_cast<int>(row));
          if (InRange(hitValue, first, count)) {
            hitCol = static_cast<int>(col);
            hitRow = static_cast<int>(row);
            return true;
          }
        }
    }
  }
  Miss();
  return false;
}

// dynamic_cast gives null when the link is null or is not an AnimSprite.
AnimSprite* AnimSprite::GetNext() { return dynamic_cast<AnimSprite*>(next); }

AnimSprite* AnimSprite::GetPrev() { return dynamic_cast<AnimSprite*>(prev); }
