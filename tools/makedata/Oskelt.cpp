// oskelt: the winter world sheet "bitar.bmp" (30 blocks of 32 x 32, 10 across) and a map
// "karta.map" 64 x 15 that wraps round: a snowy village whose first column holds a fir and
// whose last a stone wall, so the seam can be seen passing.
#include "DataFile.h"
#include "Games.h"
#include "TileWorld.h"

namespace zarn::makedata {

namespace {

WorldMap Village() {
  WorldMap m(64);
  m.Tree(0);
  m.Tower(62, 2, 3);
  m.Set(60, 1, kSun);
  const int clouds[][3] = {{5, 2, 1}, {18, 1, 0}, {27, 3, 2}, {41, 1, 1}, {52, 2, 0}};
  for (const auto& c : clouds) m.Cloud(c[0], c[1], c[2]);
  for (auto [c, r] : {std::pair{12, 4}, {35, 2}, {57, 4}}) m.Set(c, r, kCloudSmall);
  m.Hill(4);
  m.Hill(43);
  m.Hill(58);
  for (int c : {10, 14, 26, 33, 39, 55}) m.Tree(c);
  m.House(17);
  m.House(22);
  m.House(36);
  for (int c = 29; c < 33; ++c) m.Set(c, WorldMap::kGround - 1, kFence);
  for (int c : {9, 53}) m.Set(c, WorldMap::kGround - 1, kBush);
  m.Pond(47, 4);
  return m;
}

}  // namespace

bool MakeOskelt(const std::string& folder) {
  WorldMap map = Village();
  return WriteBmp(InFolder(folder, "bitar.bmp"), WorldSheet(Season::kWinter)) &&
         WriteMap(InFolder(folder, "karta.map"), map.Cols(), WorldMap::kRows, map.Cells());
}

}  // namespace zarn::makedata
