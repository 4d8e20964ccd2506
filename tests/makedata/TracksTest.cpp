// The collision maps of the tank duel and the race: exact 16-bit values where the games
// read them, and a track that can be driven round with its checkpoints in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "DataReaders.h"
#include "GeneratedData.h"

namespace zarn::makedata::test {
namespace {

constexpr uint16_t kYellow = 0xFFE0, kRed = 0xF800, kDarkCyan = 0x02CF, kGreen = 0x07E0,
                   kCyan = 0x07FF, kBlue = 0x001F;

Bmp Collision(const char* game) { return ReadBmp(GameFolder(game) + "/kollision.bmp"); }

// Only the meaningful values, each in a colour that converts exactly however it is rounded.
void ExpectOnlyValues(const Bmp& bmp, const std::set<uint16_t>& allowed) {
  std::map<uint16_t, int> seen;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      ASSERT_TRUE(Exact565(bmp.At(x, y))) << x << "," << y;
      ++seen[bmp.At565(x, y)];
    }
  for (const auto& [value, count] : seen) EXPECT_TRUE(allowed.count(value)) << std::hex << value;
  for (uint16_t value : allowed) EXPECT_GT(seen[value], 0) << std::hex << value << " unused";
}

int CountIn(const Bmp& bmp, int x0, int y0, int x1, int y1, uint16_t value) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += bmp.At565(x, y) == value;
  return n;
}

TEST(TankDuelCollision, ValuesStartAreasAndWall) {
  Bmp hit = Collision("tarnok");
  ASSERT_EQ(hit.error, "");
  ExpectOnlyValues(hit, {0, kRed, kDarkCyan});
  // Both tanks start on neutral ground: their frames and the first tank's front corners.
  EXPECT_EQ(CountIn(hit, 60, 45, 165, 130, 0), 106 * 86);
  EXPECT_EQ(CountIn(hit, 585, 465, 685, 540, 0), 101 * 76);
  // A wall of red all round: a tank that reaches the edge stops there.
  for (int i = 1; i < 600; ++i) {
    EXPECT_EQ(hit.At565(1, i), kRed);
    EXPECT_EQ(hit.At565(798, i), kRed);
  }
  for (int i = 1; i < 800; ++i) {
    EXPECT_EQ(hit.At565(i, 1), kRed);
    EXPECT_EQ(hit.At565(i, 598), kRed);
  }
}

// The track's drivable pixels (0 and the yellow kerbs) fall into connected pieces once the
// three bands are taken out; which bands each piece touches gives their order round the lap.
class RaceTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    hit = Collision("vorrel");
    ASSERT_EQ(hit.error, "");
    label.assign(hit.rgb.size(), -1);
    for (int y = 0; y < hit.height; ++y)
      for (int x = 0; x < hit.width; ++x)
        if (Drivable(x, y) && label[Index(x, y)] < 0) Flood(x, y, pieces++);
  }
  bool Drivable(int x, int y) const {
    uint16_t v = hit.At565(x, y);
    return v == 0 || v == kYellow;
  }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * hit.width + x; }
  void Flood(int x, int y, int id) {
    std::vector<std::pair<int, int>> todo{{x, y}};
    label[Index(x, y)] = id;
    touches.emplace_back();
    sizes.push_back(0);
    while (!todo.empty()) {
      auto [cx, cy] = todo.back();
      todo.pop_back();
      ++sizes[id];
      const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& s : d) {
        int nx = cx + s[0], ny = cy + s[1];
        if (nx < 0 || ny < 0 || nx >= hit.width || ny >= hit.height) continue;
        uint16_t v = hit.At565(nx, ny);
        if (v == kGreen || v == kCyan || v == kBlue) touches[id].insert(v);
        if (!Drivable(nx, ny) || label[Index(nx, ny)] >= 0) continue;
        label[Index(nx, ny)] = id;
        todo.push_back({nx, ny});
      }
    }
  }

  Bmp hit;
  std::vector<int> label, sizes;
  std::vector<std::set<uint16_t>> touches;
  int pieces = 0;
};

TEST_F(RaceTrack, ValuesAndStart) {
  ExpectOnlyValues(hit, {0, kRed, kYellow, kGreen, kCyan, kBlue});
  // The car's frame at the start, turned to face up: plain track.
  EXPECT_EQ(CountIn(hit, 80, 326, 114, 378, 0), 35 * 53);
  // The finish lies right behind it, a band at least 8 pixels deep across the lane.
  int y = 379;
  while (y < 430 && hit.At565(97, y) == 0) ++y;
  EXPECT_LT(y, 400);
  int depth = 0;
  while (hit.At565(97, y + depth) == kBlue) ++depth;
  EXPECT_GE(depth, 8);
}

TEST_F(RaceTrack, BandsCutTheLapIntoThreeInOrder) {
  int big = 0;
  std::vector<std::set<uint16_t>> sides;
  for (int i = 0; i < pieces; ++i)
    if (sizes[i] > 1000) {
      ++big;
      sides.push_back(touches[i]);
    }
  ASSERT_EQ(big, 3) << "each band must cross the whole track";
  std::set<std::set<uint16_t>> found(sides.begin(), sides.end());
  std::set<std::set<uint16_t>> order{{kBlue, kGreen}, {kGreen, kCyan}, {kCyan, kBlue}};
  EXPECT_EQ(found, order);
  EXPECT_EQ(touches[label[Index(97, 352)]], (std::set<uint16_t>{kBlue, kGreen}))
      << "driving on from the start meets the first checkpoint";
}

// One frame touching two bands would run two checkpoints at once: keep them well apart and
// away from the screen's edge, where a corner outside keeps the value it read last.
TEST_F(RaceTrack, BandsApartAndInsideTheScreen) {
  std::map<uint16_t, std::vector<std::pair<int, int>>> at;
  for (int y = 0; y < hit.height; ++y)
    for (int x = 0; x < hit.width; ++x) {
      uint16_t v = hit.At565(x, y);
      if (v == kGreen || v == kCyan || v == kBlue) at[v].push_back({x, y});
    }
  for (const auto& [v, points] : at)
    for (auto [x, y] : points)
      ASSERT_TRUE(x >= 10 && y >= 10 && x < 790 && y < 590) << std::hex << v;
  for (uint16_t a : {kGreen, kCyan, kBlue})
    for (uint16_t b : {kGreen, kCyan, kBlue}) {
      if (a >= b) continue;
      long nearest = 1L << 40;
      for (auto [ax, ay] : at[a])
        for (size_t i = 0; i < at[b].size(); i += 7) {
          long dx = ax - at[b][i].first, dy = ay - at[b][i].second;
          nearest = std::min(nearest, dx * dx + dy * dy);
        }
      EXPECT_GT(nearest, 60 * 60) << std::hex << a << " and " << b;
    }
}

}  // namespace
}  // namespace zarn::makedata::test
