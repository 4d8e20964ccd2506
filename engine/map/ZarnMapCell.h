// One cell of a tile map: its value (0 empty, a block index, or -1 - a for tile animation a).
#pragma once

#include <cstdint>
#include <cstdio>

class ZarnMapCell {
 public:
  ZarnMapCell() : value(0) {}
  virtual ~ZarnMapCell();

  // The value as 4 little-endian bytes; the number of items written or read (1 or 0).
  virtual int WriteTo(FILE* file);
  virtual int ReadFrom(FILE* file);
  virtual int GetTile() { return value; }
  virtual void SetTile(int value);

 protected:
  int32_t value;
};
