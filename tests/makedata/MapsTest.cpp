// The tile maps: their size and cells, and for the climber a search with the game's own
// movement rules that the robot can climb from its start to the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <set>
#include <tuple>

#include "DataReaders.h"
#include "GeneratedData.h"
#include "TileWorld.h"

namespace zarn::makedata::test {
namespace {

MapFile Map(const char* game) { return ReadMap(GameFolder(game) + "/karta.map"); }

// The climber's robot: its movement per frame as the game runs it, on a map it can break.
class Robot {
 public:
  explicit Robot(MapFile* map) : map_(map) {}

  int x = 50, y = 870, velX = 0, velY = 0;
  double angle = 0;
  bool onGround = false, jumping = false;
  int holdCount = 0;
  std::vector<int> landings;  // y of every frame that lands

  // One frame: keys down, space pressed in this frame, space held from before.
  void Frame(bool left, bool right, bool press, bool hold) {
    if (left) velX = -2, angle = kLeft;
    if (right) velX = 2, angle = kRight;
    if (press && onGround) velY = -9, holdCount = 0, jumping = true;
    if (hold && jumping && holdCount < 8) --velY, ++holdCount;

    if (velY < 5) ++velY;
    if (velY > 0) jumping = false;
    y += velY;
    if (velY > 0) {
      if (Hit(0x38, 1, 9)) {
        y = (y + 58) / 16 * 16 - 58;
        onGround = true;
        jumping = false;
        landings.push_back(y);
      } else {
        onGround = false;
      }
    } else if (Hit(0x83, 1, 9)) {
      bool broke = false;
      const int corner = angle == kLeft ? 0x80 : angle == kRight ? 0x02 : 0;
      for (int flags : {corner, 0x01}) {
        if (broke || !flags) continue;
        broke = Hit(flags, 1, 3) || Hit(flags, 7, 3);
      }
      if (broke) {
        if (hitCol_ >= 0 && hitCol_ < map_->cols && hitRow_ >= 0 && hitRow_ < map_->rows)
          map_->cells[hitRow_ * map_->cols + hitCol_] = 0;
      } else {
        y -= velY;
      }
      velY = 0;
    }
    x += velX;
    if (velX > 0 && Hit(14, 1, 9)) x -= velX;
    if (velX < 0 && Hit(224, 1, 9)) x -= velX;
    if (velX > 0) --velX;
    if (velX < 0) ++velX;
    if (x > 640) x = -50;
    if (x < -50) x = 640;
  }

 private:
  static constexpr double kLeft = 224.0, kRight = 14.0;

  bool Hit(int flags, int first, int count) {
    const int l = 11, t = 6, r = 38, b = 57, mx = (l + r) / 2, my = (t + b) / 2;
    const int points[9][3] = {{0x80, l, t},  {0x02, r, t},  {0x20, l, b},
                              {0x08, r, b},  {0x01, mx, t}, {0x04, r, my},
                              {0x10, mx, b}, {0x40, l, my}, {0x100, mx, my}};
    for (const auto& p : points) {
      if (!(flags & p[0])) continue;
      hitCol_ = (x + p[1]) / 16;
      hitRow_ = (y + p[2]) / 16;
      int col = std::min(hitCol_, map_->cols - 1), row = std::min(hitRow_, map_->rows - 1);
      int v = col >= 0 && row >= 0 ? map_->At(col, row) : 0;
      if (v >= first && v < first + count) return true;
    }
    return false;
  }

  MapFile* map_;
  int hitCol_ = -1, hitRow_ = -1;
};

TEST(ClimberMap, SizeCellsAndStart) {
  MapFile map = Map("brannic");
  ASSERT_EQ(map.error, "");
  EXPECT_EQ(map.cols, 40);  // the width of the screen in 16-pixel tiles
  EXPECT_EQ(map.rows, 60);  // the view starts at map y 480 and shows 30 rows
  EXPECT_EQ(map.animations, 0);
  for (int32_t v : map.cells) EXPECT_TRUE(v >= 0 && v <= 8) << v;
  // Standing on row 58 at the start; nothing solid where the robot starts.
  for (int col = 3; col <= 5; ++col) EXPECT_TRUE(map.At(col, 58) >= 4 && map.At(col, 58) <= 6);
  for (int row = 54; row <= 57; ++row)
    for (int col = 3; col <= 5; ++col) EXPECT_EQ(map.At(col, row), 0) << col << "," << row;
}

TEST(ClimberMap, StartsStandingStill) {
  MapFile map = Map("brannic");
  ASSERT_EQ(map.error, "");
  Robot robot(&map);
  for (int i = 0; i < 30; ++i) robot.Frame(false, false, false, false);
  EXPECT_TRUE(robot.onGround);
  EXPECT_EQ(robot.y, 870);
  EXPECT_EQ(robot.x, 50);
}

// Best-first over the places the robot can stand still, trying walks and jumps from each,
// steering at once or from the top of the rise (bricks it breaks stay broken): it must reach
// the top rows of the map.
TEST(ClimberMap, RobotClimbsToTheTop) {
  MapFile map = Map("brannic");
  ASSERT_EQ(map.error, "");
  Robot start(&map);
  for (int i = 0; i < 10; ++i) start.Frame(false, false, false, false);
  auto key = [](const Robot& r) { return std::make_pair(r.x, r.y); };
  std::set<std::pair<int, int>> seen{key(start)};
  auto higher = [](const Robot& a, const Robot& b) { return a.y > b.y; };
  std::priority_queue<Robot, std::vector<Robot>, decltype(higher)> open(higher);
  open.push(start);
  int best = start.y, tries = 0;
  while (!open.empty() && best > 100 && tries < 200000) {
    Robot at = open.top();
    open.pop();
    for (int dir : {-1, 1})
      for (int walk : {0, 2, 6, 12, 24, 40})
        for (int hold : {0, 8})
          for (int air : {-1, 0, 1})
            for (int delay : {0, 10}) {
              ++tries;
              Robot r = at;
              r.landings.clear();
              for (int i = 0; i < walk; ++i) r.Frame(dir<0, dir> 0, false, false);
              if (!r.onGround) continue;
              if (delay && !air) continue;
              r.Frame(air < 0 && !delay, air > 0 && !delay, true, false);
              for (int i = 0; i < 90; ++i) {
                size_t landed = r.landings.size();
                bool steer = i + 1 >= delay;
                r.Frame(air < 0 && steer, air > 0 && steer, false, i < hold);
                if (r.landings.size() > landed) break;
              }
              for (int i = 0; i < 6; ++i) r.Frame(false, false, false, false);
              if (!r.onGround || r.y > 900 || !seen.insert(key(r)).second) continue;
              best = std::min(best, r.y);
              open.push(r);
            }
  }
  EXPECT_LE(best, 100) << "the robot cannot climb above map y " << best;
}

// The walker's world: 15 rows for the 480-pixel view, wider than the screen, no empty cell
// (the map is drawn over black), and ground under the sprite at map (580, 364).
TEST(WorldMaps, WalkerAndWrappingWorld) {
  for (const char* game : {"wendle", "oskelt"}) {
    MapFile map = Map(game);
    ASSERT_EQ(map.error, "") << game;
    EXPECT_EQ(map.rows, 15) << game;
    EXPECT_GT(map.cols, 20) << game;
    EXPECT_EQ(map.animations, 0) << game;
    for (int32_t v : map.cells) ASSERT_TRUE(v >= 1 && v < kWorldBlocks) << game << ": " << v;
    for (int col = 0; col < map.cols; ++col) {
      int32_t surface = map.At(col, 13);
      EXPECT_TRUE(surface == kGrass || surface == kGrassFlowers || surface == kWaterTop) << col;
    }
  }
  MapFile walker = Map("wendle");
  for (int col = 580 / 32; col <= (580 + 45) / 32; ++col) EXPECT_NE(walker.At(col, 13), kWaterTop);
  // The wrapping world's seam can be seen: its first and last columns differ.
  MapFile world = Map("oskelt");
  bool differ = false;
  for (int row = 0; row < world.rows; ++row)
    differ = differ || world.At(0, row) != world.At(world.cols - 1, row);
  EXPECT_TRUE(differ);
}

}  // namespace
}  // namespace zarn::makedata::test
