// A tile map: a grid of cell values drawn through a tile sheet into a view that starts at a
// scroll position in the map's pixel space. Sprites and programs use it only through its
// virtual operations, whose order is part of its interface.
#pragma once

#include <cstdint>
#include <cstdio>

#include "map/ZarnMapCell.h"
#include "platform/win32.h"

class ZarnScreen;
class ZarnSurface;
class ZarnTile;

class ZarnMap {
 public:
  // The tile sheet must exist before the map; the map never deletes it. A sheet without a
  // block size (its picture failed) counts as no sheet: the map then draws nothing.
  ZarnMap(ZarnTile* tiles, ZarnScreen* screen);
  ZarnMap(const ZarnMap&) = delete;
  ZarnMap& operator=(const ZarnMap&) = delete;
  virtual ~ZarnMap();

  // 1 done, 0 failure. A size that is negative or too large for an int of cells is refused
  // with the map unchanged; a failed allocation leaves the map without cells.
  virtual int Create(int cols, int rows, int fill);
  // The map file: int32 columns, int32 rows, the cells row by row, then the tile sheet's
  // animation block (may be missing). A file shorter than its header says is refused; a load
  // that fails anywhere leaves the map and its tile set as they were.
  virtual int Load(const char* path);
  virtual int ReadFrom(FILE* file);
  virtual int Save(const char* path);
  virtual int WriteTo(FILE* file);
  virtual void Clear();
  virtual void Fill(int value);
  // Draw types as ZarnTile::DrawTile takes them; wrap repeats the map in both directions.
  virtual void Draw(ZarnSurface* dest, int drawType, int wrap);
  virtual void DrawKeyed(ZarnSurface* dest);
  virtual void DrawClipped(ZarnSurface* dest, const RECT* clip);
  virtual void Animate();
  virtual void MoveTo(int x, int y);
  virtual int GetPosX();
  virtual int GetPosY();
  virtual void ScrollUp(int n);
  virtual void ScrollDown(int n);
  virtual void ScrollLeft(int n);
  virtual void ScrollRight(int n);
  virtual void SetViewTiles(int cols, int rows);
  virtual void SetViewRect(const RECT* rect);
  // Relative to the scroll position; not limited to the map.
  virtual RECT GetCellRect(int col, int row);
  // Outside the map: 0, null, ignored.
  virtual int GetTile(int col, int row);
  virtual ZarnMapCell* GetCell(int col, int row);
  virtual void SetTile(int col, int row, int value);
  virtual void SetTileSet(ZarnTile* tiles);
  virtual int CreateCells(int count, int fill);
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetCellCount();
  virtual int GetPixelWidth();
  virtual int GetPixelHeight();
  virtual int GetTileWidth();
  virtual int GetTileHeight();
  virtual int GetScreenWidth();
  virtual int GetScreenHeight();
  virtual int GetViewCols();
  virtual int GetViewRows();

  void SetWrap(int wrap);
  ZarnTile* GetTileSet() { return tiles; }
  int GetViewLeft() { return viewLeft; }
  int GetViewTop() { return viewTop; }

 protected:
  bool HasTileSize() const { return tileWidth > 0 && tileHeight > 0; }
  void ViewCountsFromDisplay();
  // The cell at (col, row) of the array, or null outside the map or the array.
  ZarnMapCell* CellAt(int col, int row);
  void DrawCells(ZarnSurface* dest, int drawType, int wrap);
  // ReadFrom's header and cells; 0 with the reason recorded (platform/diagnostics.h).
  int ReadCells(FILE* file);
  // ReadFrom's cells from a stream whose length cannot be asked: read first, then sized.
  int ReadCellsUnseekable(FILE* file, int newCols, int newRows);
  // Puts back what a failed Load had replaced.
  void UndoLoad();

  int32_t posX;
  int32_t posY;
  int32_t cols;
  int32_t rows;
  int32_t tileWidth;
  int32_t tileHeight;
  int32_t pixelWidth;
  int32_t pixelHeight;
  int32_t viewLeft;
  int32_t viewTop;
  int32_t viewCols;
  int32_t viewRows;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t cellCount;
  ZarnMapCell* cells;
  ZarnTile* tiles;
  int32_t wrap;
  int32_t cellsHeld;  // length of the cells array

  // While Load runs, the map's size and the array CreateCells replaces are kept here, so
  // that a load failing anywhere leaves the map as it was.
  struct Kept {
    int32_t cols, rows, pixelWidth, pixelHeight, viewCols, viewRows, cellCount;
    ZarnMapCell* cells;
    int32_t cellsHeld;
    bool replaced;
  };
  Kept* loading = nullptr;
};
