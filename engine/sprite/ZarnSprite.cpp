/*
 * Base sprite: an int position, a frame index into a sheet of equal-sized blocks held in tile, and
 * drawing and collision on that block. The sheet is either borrowed (Create with a ZarnTile,
 * SetTile) or made from a file and owned, as ownsTile records, and only an owned sheet is deleted.
 * Draw finds the frame's rectangle with FrameRect and hands it to the ZarnTile blit chosen by
 * drawType. HitsSprite compares block-sized boxes, HitsSpritePixel narrows an overlap to pixels of
 * both sheets under lock, and HitsMapTile tests four corners against map cells.
 */
#include "sprite/ZarnSprite.h"

#include <new>

#include "display/ZarnSurface.h"
#include "map/ZarnMap.h"
#include "platform/pixels/key.h"
#include "sprite/ZarnTile.h"

ZarnSprite::ZarnSprite()
    : x(0),
      y(0),
      velX(0),
      velY(0),
      frame(0),
      angle(0.0),
      scale(1.0f),
      shadowX(0),
      shadowY(0),
      shade(0),
      alpha(0),
      ownsTile(0),
      stretchHeight(0),
      stretchWidth(0),
      tile(nullptr),
      next(nullptr),
      prev(nullptr) {}

ZarnSprite::~ZarnSprite() {
  if (ownsTile) delete tile;
  tile = nullptr;
  next = nullptr;
  prev = nullptr;
}

int ZarnSprite::Create(ZarnTile* sheet) {
  if (!sheet) return -1;
  // A sprite that already has a sheet keeps it; SetTile replaces one. Success here is 0, while the
  // file overload returns 1.
  if (tile) return -2;
  tile = sheet;
  ownsTile = 0;
  return 0;
}

int ZarnSprite::Create(ZarnScreen* screen, const char* file, int blockWidth, int blockHeight,
                       int count, BYTE memType) {
  if (!file) return -1;
  if (tile) return -2;
  ZarnTile* made = new (std::nothrow) ZarnTile();
  if (!made) return -3;
  // Anything other than 1 from ZarnTile::Create is a failure, and the half-made sheet is deleted.
  if (made->Create(screen, file, blockWidth, blockHeight, count, memType) != 1) {
    delete made;
    return -3;
  }
  tile = made;
  ownsTile = 1;
  return 1;
}

void ZarnSprite::SetTile(ZarnTile* sheet) {
  if (sheet == tile) return;  // deleting it would leave the sprite pointing at nothing
  if (ownsTile) delete tile;
  tile = sheet;
  ownsTile = 0;
}

int ZarnSprite::SetColorKey() { return tile ? tile->SetColorKey() : -1; }

bool ZarnSprite::FrameRect(RECT* out) {
  if (!tile) return false;
  const int64_t bw = tile->GetBlockWidth(), bh = tile->GetBlockHeight();
  if (bw < 1 || bh < 1) return false;
  // Frames fill the sheet row by row, perRow blocks across; a partial block at the right edge is
  // not counted. E.g. width 100 with 32-pixel blocks gives perRow 3, so frame 4 is at left 32, top
  // 32, giving the rectangle (32, 32, 64, 64).
  const int64_t perRow = tile->GetWidth() / bw;
  if (perRow < 1) return false;
  // A frame outside the sheet would reach past the picture.
  if (frame < 0 || frame >= tile->GetBlockCount()) return false;
  const int64_t left = frame % perRow * bw, top = frame / perRow * bh;
  if (left + bw > INT32_MAX || top + bh > INT32_MAX) return false;
  *out = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + bw),
              static_cast<LONG>(top + bh)};
  return true;
}

int ZarnSprite::Draw(ZarnSurface* dest, int scrollX, int scrollY, WORD drawType) {
  using zarn::Saturate;
  RECT src;
  // When nothing is drawn, the result is drawType itself, also for codes not listed such as 6;
  // otherwise it is the blit's result.
  if (drawType > 120 || !dest || !FrameRect(&src)) return drawType;
  // The screen position is the sprite position less the scroll, saturated; the shade types draw at
  // that position less shadowX and shadowY, and the rotated types are centred on the middle of the
  // block.
  const int64_t wideX = int64_t{x} - scrollX, wideY = int64_t{y} - scrollY;
  const int dx = Saturate(wideX), dy = Saturate(wideY);
  const int sx = Saturate(wideX - shadowX), sy = Saturate(wideY - shadowY);
  const int cx = Saturate(wideX + tile->GetBlockWidth() / 2);
  const int cy = Saturate(wideY + tile->GetBlockHeight() / 2);
  RECT turned = src;  // the rotated blits cut their rectangle in place
  switch (drawType) {
    case 0: return tile->BlitOpaque(dest, dx, dy, &src);
    case 100: return tile->BlitKeyed(dest, dx, dy, &src);
    case 1: return tile->BlitOpaqueBlend(dest, dx, dy, &src, alpha);
    case 101: return tile->BlitKeyedBlend(dest, dx, dy, &src, alpha);
    case 2: return tile->BlitOpaqueHalf(dest, dx, dy, &src);
    case 102: return tile->BlitKeyedHalf(dest, dx, dy, &src);
    case 3: return tile->BlitOpaqueScaled(dest, dx, dy, &src, scale);
    case 103: return tile->BlitKeyedScaled(dest, dx, dy, &src, scale);
    case 4: return tile->BlitOpaqueShade(dest, sx, sy, &src, shade);
    case 104: return tile->BlitKeyedShade(dest, sx, sy, &src, shade);
    case 5: return tile->BlitOpaqueShadeHalf(dest, sx, sy, &src);
    case 105: return tile->BlitKeyedShadeHalf(dest, sx, sy, &src);
    case 7: return tile->BlitOpaqueRotated(dest, cx, cy, &turned, angle, scale);
    case 107: return tile->BlitKeyedRotated(dest, cx, cy, &turned, angle, scale);
    case 8: return tile->BlitOpaqueMirrorH(dest, dx, dy, &src);
    case 108: return tile->BlitKeyedMirrorH(dest, dx, dy, &src);
    case 9: return tile->BlitOpaqueMirrorV(dest, dx, dy, &src);
    case 109: return tile->BlitKeyedMirrorV(dest, dx, dy, &src);
    case 10: return tile->BlitOpaqueStretched(dest, dx, dy, &src, stretchWidth, stretchHeight);
    case 110: return tile->BlitKeyedStretched(dest, dx, dy, &src, stretchWidth, stretchHeight);
    case 120: return tile->BlitMasked(dest, dx, dy, &src);
    default: return drawType;
  }
}

int ZarnSprite::HitsSprite(ZarnSprite* other) {
  if (!other || other == this || !tile || !other->tile) return 0;
  const int64_t ax = x, ay = y, bx = other->x, by = other->y;
  const int64_t bwA = tile->GetBlockWidth(), bhA = tile->GetBlockHeight();
  const int64_t bwB = other->tile->GetBlockWidth(), bhB = other->tile->GetBlockHeight();
  // Edges count as touching: with 16-pixel blocks, A at x = 0 and B at x = 16 overlap on x, since
  // 16 <= 0 + 16.
  return ay <= by + bhB && by <= ay + bhA && ax <= bx + bwB && bx <= ax + bwA ? 1 : 0;
}

int ZarnSprite::HitsMapTile(ZarnMap* map, int value) {
  if (!map || !tile) return 0;
  const int64_t bw = tile->GetBlockWidth(), bh = tile->GetBlockHeight();
  // The right and bottom corners lie one pixel past the block, and the map's scroll position is
  // added before dividing into cells.
  const int64_t corners[4][2] = {{x, y}, {x + bw, y}, {x, y + bh}, {x + bw, y + bh}};
  for (const auto& corner : corners) {
    const int tw = map->GetTileWidth(), th = map->GetTileHeight();
    if (tw < 1 || th < 1) return 0;
    int col = zarn::CellOf(corner[0] + map->GetPosX(), tw);
    int row = zarn::CellOf(corner[1] + map->GetPosY(), th);
    // Clamped from above only: cells left of or above the map read as 0.
    if (row >= map->GetHeight() - 1) row = map->GetHeight() - 1;
    if (col >= map->GetWidth() - 1) col = map->GetWidth() - 1;
    if (map->GetTile(col, row) == value) return 1;
  }
  return 0;
}

bool ZarnSprite::PixelRect(RECT* out) {
  // tile is dereferenced without a check; HitsSpritePixel calls this only after HitsSprite has
  // confirmed that both sprites have a sheet.
  const RECT* block = tile->GetBlockRect(frame);
  if (!block) return false;
  // Blocks cut beyond the picture hold no pixels there.
  *out = RECT{block->left, block->top,
              block->right < tile->GetWidth() ? block->right : tile->GetWidth(),
              block->bottom < tile->GetHeight() ? block->bottom : tile->GetHeight()};
  return out->left < out->right && out->top < out->bottom;
}

int ZarnSprite::HitsSpritePixel(ZarnSprite* other) {
  if (!HitsSprite(other)) return 0;
  ZarnTile* sheetA = tile;
  ZarnTile* sheetB = other->tile;
  RECT srcA, srcB;
  if (!PixelRect(&srcA) || !other->PixelRect(&srcB)) return 0;
  // The half-open intersection of the two block-sized boxes, where the frames hold pixels
  // (a frame's pixels never reach past its block); in 64 bits, since a box may end past the
  // largest int.
  const int64_t ax = x, ay = y, bx = other->x, by = other->y;
  const int64_t left = ax > bx ? ax : bx, top = ay > by ? ay : by;
  const int64_t rightA = ax + srcA.right - srcA.left, rightB = bx + srcB.right - srcB.left;
  const int64_t bottomA = ay + srcA.bottom - srcA.top, bottomB = by + srcB.bottom - srcB.top;
  const int64_t right = rightA < rightB ? rightA : rightB;
  const int64_t bottom = bottomA < bottomB ? bottomA : bottomB;
  if (left >= right || top >= bottom) return 0;
  const uint32_t keyA = sheetA->GetColorKey(), keyB = sheetB->GetColorKey();
  SurfacePixelFormat formatA, formatB;
  const int bytesA = PixelBytesOf(sheetA->GetPixelFormat(&formatA)->type);
  const int bytesB = PixelBytesOf(sheetB->GetPixelFormat(&formatB)->type);
  // Both sheets stay locked for the whole scan; B is released before A, and a failed lock of B
  // releases A again.
  if (sheetA->Lock() < 0) return 0;
  if (sheetB->Lock() < 0) {
    sheetA->Unlock();
    return 0;
  }
  int hit = 0;
  for (int64_t py = top; py < bottom && !hit; ++py) {
    // Screen coordinates map back into each block: with A at y = 40 and its block's top at 32,
    // screen row 50 reads sheet row 32 + 50 - 40 = 42.
    const int pay = static_cast<int>(srcA.top + py - ay),
              pby = static_cast<int>(srcB.top + py - by);
    for (int64_t px = left; px < right; ++px) {
      const int pax = static_cast<int>(srcA.left + px - ax);
      // The keyed blits' rule: a 32-bit pixel's fourth byte takes no part.
      if (zarn::pixels::IsKey(sheetA->GetPixel(pax, pay), bytesA, keyA)) continue;
      if (!zarn::pixels::IsKey(sheetB->GetPixel(static_cast<int>(srcB.left + px - bx), pby), bytesB,
                               keyB)) {
        hit = 1;
        break;
      }
    }
  }
  sheetB->Unlock();
  sheetA->Unlock();
  return hit;
}
