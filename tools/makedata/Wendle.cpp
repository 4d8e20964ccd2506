// wendle: the summer world sheet "bitar.bmp" (30 blocks of 32 x 32, 10 across), the map
// "karta.map" (100 x 15: a meadow with a stone tower at each end, ground on rows 13 and 14)
// and "jumper.bmp", 3 frames of 46 x 52 (standing, crouching, leaping), of which the game
// shows the first, standing at map (580, 364) on the grass of row 13.
#include "DataFile.h"
#include "Games.h"
#include "TileWorld.h"

namespace zarn::makedata {

namespace {

// A child in a red cap; `crouch` bends the knees, `leap` lifts the arms and the feet.
Canvas JumperFrame(double crouch, bool leap) {
  Canvas c(46, 52);
  const Rgb skin = Hex(0xF2C29A), shirt = Hex(0x2E7AD8), trousers = Hex(0x3A3A5A),
            cap = Hex(0xD8302A);
  const Rgb outline = Hex(0x2A1E1A);
  double drop = crouch * 6;
  double feet = leap ? 46 : 51;
  // Legs and shoes.
  for (double side : {-1.0, 1.0}) {
    double hip = 23 + side * 4, foot = 23 + side * (leap ? 7 : 5);
    double knee = 23 + side * (5 + crouch * 3);
    c.Line(hip, 33 + drop, knee, 41 + drop * 0.6, 6, trousers);
    c.Line(knee, 41 + drop * 0.6, foot, feet - 3, 6, trousers);
    c.FillEllipse(foot + side * 1.5, feet - 2, 5, 2.6, outline);
  }
  // Arms, body, head.
  for (double side : {-1.0, 1.0}) {
    double hx = 23 + side * (leap ? 13 : 10), hy = leap ? 8 + drop : 32 + drop;
    c.Line(23 + side * 7, 22 + drop, hx, hy, 4.5, shirt);
    c.FillCircle(hx, hy, 2.6, skin);
  }
  c.FillPolygon({{15, 21 + drop}, {31, 21 + drop}, {32, 35 + drop}, {14, 35 + drop}}, shirt);
  c.FillRect(14, 31 + drop, 32, 35 + drop, trousers);
  c.FillRect(21, 23 + drop, 25, 26 + drop, Hex(0xFFFFFF));  // a star on the shirt
  c.FillCircle(23, 12 + drop, 9.5, skin);
  c.FillEllipse(23, 6 + drop, 10, 5.5, cap);
  c.FillRect(23, 6 + drop, 35, 8.5 + drop, cap);  // the peak points the way it faces
  c.FillCircle(26, 12 + drop, 1.5, outline);
  c.FillCircle(30, 12 + drop, 1.5, outline);
  c.Polyline({{24, 16.5 + drop}, {27, 18 + drop}, {31, 16.5 + drop}}, 1.3, outline);
  c.FillCircle(19, 15 + drop, 1.8, Hex(0xF09080));
  c.Outline(outline, 1);
  return c;
}

Canvas JumperSheet() {
  Canvas sheet(46 * 3, 52);
  sheet.Paste(JumperFrame(0, false), 0, 0);
  sheet.Paste(JumperFrame(1, false), 46, 0);
  sheet.Paste(JumperFrame(0, true), 92, 0);
  return sheet;
}

WorldMap Meadow() {
  WorldMap m(100);
  m.Tower(0, 2, 6);
  m.Tower(98, 2, 6);
  for (int c : {0, 1, 98, 99})
    m.Set(c, WorldMap::kGround - 7, c % 2 ? kStoneWall : kSky);  // crenels
  m.Set(4, 1, kSun);
  const int clouds[][3] = {{8, 2, 1},  {20, 1, 2}, {33, 3, 0}, {45, 2, 1},
                           {58, 1, 3}, {72, 3, 1}, {84, 2, 0}, {91, 1, 1}};
  for (const auto& c : clouds) m.Cloud(c[0], c[1], c[2]);
  for (auto [c, r] : {std::pair{15, 4}, {39, 1}, {66, 4}, {79, 2}}) m.Set(c, r, kCloudSmall);
  // Left to right; columns 18 and 19, where the jumper stands, stay open sky.
  m.Set(3, WorldMap::kGround - 1, kBush);
  m.Hill(6);
  m.Tree(11);
  m.House(21);
  m.Tree(24);
  m.Set(28, WorldMap::kGround - 1, kBush);
  m.Tree(30);
  m.Hill(35);
  m.Hill(40);
  for (int c = 44; c < 47; ++c) m.Set(c, WorldMap::kGround - 1, kFence);
  m.Set(47, WorldMap::kGround - 1, kBush);
  m.Tree(52);
  m.House(56);
  m.Tree(61);
  m.Set(64, WorldMap::kGround - 1, kBush);
  m.Hill(71);
  m.Set(78, WorldMap::kGround - 1, kBush);
  m.Tree(80);
  m.House(86);
  for (int c = 88; c < 91; ++c) m.Set(c, WorldMap::kGround - 1, kFence);
  m.Tree(93);
  m.Pond(66, 3);
  return m;
}

}  // namespace

bool MakeWendle(const std::string& folder) {
  WorldMap map = Meadow();
  return WriteBmp(InFolder(folder, "bitar.bmp"), WorldSheet(Season::kSummer)) &&
         WriteMap(InFolder(folder, "karta.map"), map.Cols(), WorldMap::kRows, map.Cells()) &&
         WriteBmp(InFolder(folder, "jumper.bmp"), JumperSheet());
}

}  // namespace zarn::makedata
