// The side-view tile world of wendle and oskelt: a sheet of 30 blocks of 32 x 32 (10 across,
// 3 down) and maps 15 rows high, in a summer and a winter look.
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace zarn::makedata {

// Block numbers of the sheet; 0 is the key-coloured block no cell can show.
enum WorldBlock : int32_t {
  kSky = 1,
  kCloudLeft,
  kCloudMiddle,
  kCloudRight,
  kSun,
  kCloudSmall,
  kHillTop,
  kHillLeft,
  kHillMiddle,
  kHillRight,
  kGrass,
  kDirt,
  kDirtStones,
  kGrassFlowers,
  kCrownTopLeft,
  kCrownTopRight,
  kCrownBottomLeft,
  kCrownBottomRight,
  kTrunkLeft,
  kTrunkRight,
  kBush,
  kFence,
  kRoofLeft,
  kRoofRight,
  kWallWindow,
  kWallDoor,
  kWaterTop,
  kWaterDeep,
  kStoneWall,
  kWorldBlocks  // 30
};

enum class Season { kSummer, kWinter };

Canvas WorldSheet(Season season);

// A world `cols` wide and 15 rows high: sky over ground in rows 13 (surface) and 14, and the
// things that stand on it, each placed by its left column.
class WorldMap {
 public:
  static constexpr int kRows = 15, kGround = 13;
  explicit WorldMap(int cols);

  int Cols() const { return cols_; }
  const std::vector<int32_t>& Cells() const { return cells_; }
  int32_t At(int col, int row) const { return cells_[row * cols_ + col]; }
  void Set(int col, int row, int32_t block);

  void Cloud(int col, int row, int middles);  // left, `middles` middles, right
  void Hill(int col);                         // 3 x 2
  void Tree(int col);                         // 2 x 3
  void House(int col);                        // 2 x 2
  void Pond(int col, int width);
  void Tower(int col, int width, int height);  // stone, from the ground up

 private:
  int cols_;
  std::vector<int32_t> cells_;
};

}  // namespace zarn::makedata
