// A tile sheet: a surface whose picture is cut into equal blocks, numbered row by row from 0,
// with a table of tile animations that all run on one clock of the sheet.
#pragma once

#include <cstdint>
#include <cstdio>

#include "display/ZarnSurface.h"
#include "platform/pixels/key.h"
#include "platform/win32.h"

class ZarnScreen;
class ZarnFile;

// One tile animation. Every animation in a sheet's table has delay >= 1, frameCount >= 1 and
// its own frames array, owned by the sheet. Stored as a 24-byte record (see SaveAnims).
struct TileAnim {
  int32_t delay;     // clock ticks per step
  int32_t pause;     // extra steps showing the first frame at the end of each cycle
  int32_t reserved;  // kept, saved and loaded, never interpreted
  int32_t pingPong;  // non-zero: forwards, then backwards
  int32_t* frames;   // block indices
  int32_t frameCount;
};

class ZarnTile : public ZarnSurface {
 public:
  ZarnTile();
  ZarnTile(const ZarnTile&) = delete;
  ZarnTile& operator=(const ZarnTile&) = delete;
  ~ZarnTile() override;

  // 1 done, 0 failure. count 0 cuts every whole block of the picture; a count above what the
  // picture holds goes on in rows below it. The sheet keeps whatever surface was made.
  int Create(ZarnScreen* screen, const char* file, int blockWidth, int blockHeight, int count,
             BYTE memType);
  int Create(ZarnScreen* screen, LONG size, ZarnFile* file, int blockWidth, int blockHeight,
             int count, BYTE memType);
  int Create(ZarnScreen* screen, LONG size, void* memory, int blockWidth, int blockHeight,
             int count, BYTE memType);

  // Null outside 0 to blockCount - 1.
  RECT* GetBlockRect(int block);
  int GetBlockWidth() { return blockWidth; }
  int GetBlockHeight() { return blockHeight; }
  int GetBlockCount() { return blockCount; }
  int GetBlocksPerRow() { return blocksPerRow; }
  int GetBlocksPerColumn() { return blocksPerColumn; }
  int GetTick() { return tick; }

  // The new animCount, or 0 (nothing changed) for a delay below 1 or no frames.
  virtual int AddAnim(int delay, int pause, int reserved, int pingPong, const int* frames,
                      int frameCount);
  virtual int AddAnimRange(int delay, int pause, int reserved, int pingPong, int first, int count);
  // 1 done, 0 refused (out-of-range arguments; the last frame of an animation stays).
  virtual int InsertAnimFrame(int anim, int pos, int block);
  virtual int RemoveAnim(int anim);
  virtual int RemoveAnimFrame(int anim, int pos);
  // A cell value resolved against the clock: values >= 0 unchanged, -1 - a an animation's
  // current block, unknown animations 0.
  virtual int GetAnimTile(int value);
  // Draw types 0, 2, 11, 100, 102, 111; the blit's result, or the value as far as it was
  // resolved when nothing is drawn.
  virtual int DrawTile(int x, int y, ZarnSurface* dest, int drawType, int value);
  virtual void DrawTileFirstFrame(int x, int y, ZarnSurface* dest, int drawType, int value);

  // Many cells of one sheet drawn onto one surface, each as DrawTile draws it with draw type
  // 0 or 100, with both surfaces locked once for all of them: for small tiles a display blit
  // a cell costs more than the tile's pixels. The pixels are the display's blit's, its key
  // rule included. Ready() is false, and nothing is held, wherever DrawTile might give another
  // result: another draw type, dest missing or the sheet itself, a surface lost, locked or
  // holding a device context, pixel formats that differ, a clipper on dest, no display key
  // yet, or a lock refused; the caller draws with DrawTile then.
  class Batch {
   public:
    Batch(ZarnTile* sheet, ZarnSurface* dest, int drawType);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool Ready() const { return ready; }
    // DrawTile(x, y, dest, drawType, value), its result left out.
    void Draw(int x, int y, int value);

   private:
    ZarnTile* sheet;
    ZarnSurface* dest;
    bool ready = false;
    bool keyed = false;
    int bytes = 0;
    zarn::pixels::Key key;
  };
  virtual void NextAnimTick();
  // The animation block at the stream's position. LoadAnims: 1 (also for a stream that ends
  // where the block would start), 0 for a damaged block, which leaves the table as it was.
  // SaveAnims: 1, or 0 when a write failed.
  virtual int LoadAnims(FILE* stream);
  virtual int SaveAnims(FILE* stream);
  virtual int GetAnimCount();
  virtual TileAnim* GetAnim(int i);

 protected:
  int Cut(int width, int height, int count);
  void FreeAnims();

  TileAnim* anims;
  int32_t animCount;
  int32_t tick;
  int32_t blockWidth;
  int32_t blockHeight;
  int32_t blockCount;
  int32_t blocksPerRow;
  int32_t blocksPerColumn;
  RECT* blockRects;
};
