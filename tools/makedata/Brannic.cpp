// brannic: the tile sheet "bitar.bmp" (9 blocks of 16 x 16 in one row), the robot "robot.bmp"
// (6 frames of 50 x 58 in one row) and the map "karta.map" (40 x 60 cells).
//
// Blocks: 0 key only (a cell can never show it), 1 to 3 bricks, 4 and 5 stone, 6 gold, 7 and 8
// bricks. The robot breaks 1 to 3 and 7 to 9 with its head; 4 to 6 hold.
//
// The map: a tower, the same in both halves of the screen, on a stone floor (rows 58 and 59)
// under the robot's start (50, 870). Its base is five tiers of two rows, each two columns in
// from the one below: a tap of space (36 pixels) climbs each, and the robot can push against
// the next tier's side while waiting to jump. Above, floors on rows 48, 32 and 16 (columns 16
// to 23) on a brick pillar, and on either side of each storey a way up in steps of four rows
// that a held jump (100 pixels) climbs: across a two-column gap from the floor's end to a
// ledge, onto the ledge beside it (pushing against its side), across a gap back, and onto the
// next floor (pushing against its side). The gaps keep every ledge from hanging over a place
// the robot jumps from. On the top floor a stone block, and on it the gold summit (rows 8 to
// 11). Landing on row 36 starts the first scroll (the view then shows rows 12 to 41), landing
// on row 20 the second (rows 0 to 29). Bricks to break hang beside the upper ledges and over
// the summit, with no stone near them in their rows, so a broken one never leaves the head in
// stone.
//
// Every piece is at least two rows thick: the robot's side test points are 25 and 26 pixels
// apart, so a piece of one row slips between them into its body, where every rise is undone.
// Columns 0 and 39 hold only the floor, since the robot comes round the screen's sides
// unchecked and its points off the screen read those columns.
#include <algorithm>
#include <cmath>

#include "DataFile.h"
#include "Games.h"
#include "Noise.h"

namespace zarn::makedata {

namespace {

constexpr int kTile = 16, kCols = 40, kRows = 60, kFloor = 58;

void Bricks(Canvas& c, int ox, Rgb brick, Rgb mortar, uint32_t seed) {
  Noise n(seed);
  c.FillRect(ox, 0, ox + kTile, kTile, mortar);
  for (int row = 0; row < 4; ++row) {
    double shift = row % 2 ? -4 : 0;
    for (int k = 0; k < 3; ++k) {
      double x0 = ox + shift + k * 8 + 0.5, x1 = x0 + 7;
      double y0 = row * 4 + 0.5, y1 = y0 + 3;
      x0 = std::max(x0, ox + 0.0);
      x1 = std::min(x1, ox + kTile - 0.0);
      if (x1 <= x0) continue;
      Rgb b = Mix(brick, Lighten(brick, 0.2), n.At(k * 3.1 + row, row * 1.7));
      c.FillRect(x0, y0, x1, y1, b);
      c.FillRect(x0, y0, x1, y0 + 1, Lighten(b, 0.3));
      c.FillRect(x0, y1 - 1, x1, y1, Darken(b, 0.25));
    }
  }
}

void Stone(Canvas& c, int ox, Rgb face, bool rivets) {
  c.FillRect(ox, 0, ox + kTile, kTile, Darken(face, 0.45));
  c.FillPolygon({{ox + 0.0, 0},
                 {ox + 16.0, 0},
                 {ox + 14.0, 2},
                 {ox + 2.0, 2},
                 {ox + 2.0, 14},
                 {ox + 0.0, 16}},
                Lighten(face, 0.35));
  c.FillRect(ox + 2, 2, ox + 14, 14, face);
  c.FillRect(ox + 4, 5, ox + 7, 6, Darken(face, 0.15));
  c.FillRect(ox + 9, 10, ox + 12, 11, Darken(face, 0.15));
  if (rivets)
    for (auto [x, y] : {std::pair{4.0, 4.0}, {12.0, 4.0}, {4.0, 12.0}, {12.0, 12.0}}) {
      c.FillCircle(ox + x, y, 1.3, Darken(face, 0.4));
      c.FillCircle(ox + x - 0.4, y - 0.4, 0.7, Lighten(face, 0.4));
    }
}

Canvas TileSheet() {
  Canvas c(kTile * 9, kTile);  // block 0 stays key
  Bricks(c, 16, Hex(0xB83A2A), Hex(0x5A2A20), 1);
  Bricks(c, 32, Hex(0x8A5A34), Hex(0x3E2A1A), 2);
  Bricks(c, 48, Hex(0xD88A2A), Hex(0x6A401A), 3);
  Stone(c, 64, Hex(0x8A8C94), false);
  Stone(c, 80, Hex(0x5A6070), true);
  Stone(c, 96, Hex(0xE0B030), false);
  c.FillCircle(96 + 8, 8, 2.6, Hex(0xFFF0A0));  // the summit's gold shines
  Bricks(c, 112, Hex(0x3A6AC8), Hex(0x1A2A5A), 7);
  Bricks(c, 128, Hex(0x3E9A44), Hex(0x1A4A20), 8);
  return c;
}

// One frame of the robot facing right. stride: -1, 0 or 1 swings the legs and arm; jump
// tucks the legs and raises the arm.
Canvas RobotFrame(int stride, bool jump) {
  Canvas c(50, 58);
  const Rgb metal = Hex(0xA8B4C4), dark = Hex(0x4A5462), shadow = Hex(0x78849A);
  const Rgb chest = Hex(0xD8582A), glow = Hex(0x5AF0FF);
  // Legs from the hips to the feet on row 57.
  auto leg = [&](double hipX, double footX, double footY, Rgb col) {
    double kneeX = (hipX + footX) / 2 + (jump ? 4 : 0), kneeY = jump ? 47 : 50;
    c.Line(hipX, 42, kneeX, kneeY, 6, col);
    c.Line(kneeX, kneeY, footX, footY - 3, 5, col);
    c.FillCircle(kneeX, kneeY, 3, dark);
    c.FillRect(footX - 4, footY - 4, footX + 6, footY + 1, dark);
    c.FillRect(footX - 3, footY - 4, footX + 5, footY - 3, metal);
  };
  double swing = stride * 6;
  if (jump) {
    leg(21, 16, 53, shadow);
    leg(29, 33, 55, metal);
  } else {
    leg(21, 21 - swing, 57, shadow);
    leg(29, 29 + swing, 57, metal);
  }
  // Back arm, torso, head, then the front arm over them.
  auto arm = [&](double handX, double handY, Rgb col) {
    c.Line(24, 28, handX, handY, 5, col);
    c.FillCircle(handX, handY, 3.2, dark);
  };
  arm(jump ? 14 : 24 - swing, jump ? 16 : 40, shadow);
  c.FillRect(14, 24, 37, 43, dark);
  c.FillRect(15, 25, 36, 42, metal);
  c.FillRect(18, 28, 33, 38, chest);
  c.FillRect(18, 28, 33, 29.5, Lighten(chest, 0.35));
  c.FillCircle(29, 33, 2, Hex(0xFFE060));
  c.FillRect(20, 31, 25, 32, Darken(chest, 0.35));
  c.FillRect(20, 34, 25, 35, Darken(chest, 0.35));
  c.FillRect(22, 21, 29, 25, dark);  // neck
  c.Line(25, 7, 25, 2, 1.5, dark);   // antenna
  c.FillCircle(25, 2, 1.8, Hex(0xFF4040));
  c.FillRect(15, 6, 36, 22, dark);
  c.FillRect(16, 7, 35, 21, metal);
  c.FillRect(16, 7, 35, 9, Lighten(metal, 0.4));
  c.FillRect(26, 11, 34, 17, Hex(0x1A2230));  // visor facing right
  c.FillRect(29, 12, 33, 16, glow);
  c.FillRect(30, 12.5, 31.5, 14, Hex(0xFFFFFF));
  c.FillRect(17, 17, 24, 19, shadow);  // grille
  arm(jump ? 36 : 26 + swing, jump ? 12 : 41, metal);
  return c;
}

Canvas RobotSheet() {
  Canvas sheet(300, 58);
  Canvas right[3] = {RobotFrame(0, false), RobotFrame(1, false), RobotFrame(0, true)};
  for (int i = 0; i < 3; ++i) {
    sheet.Paste(right[i], i * 50, 0);
    sheet.Paste(right[i].Mirrored(), (i + 3) * 50, 0);
  }
  return sheet;
}

std::vector<int32_t> Map() {
  std::vector<int32_t> cells(kCols * kRows, 0);
  // Rows r0 to r1 of columns c0 to c1, and the same block mirrored into the right half.
  auto put = [&](int r0, int r1, int c0, int c1, auto value) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        cells[r * kCols + c] = cells[r * kCols + kCols - 1 - c] = value(r, c);
  };
  auto stone = [](int light) { return [light](int, int) { return light ? 4 : 5; }; };
  auto block = [](int value) { return [value](int, int) { return value; }; };
  for (int c = 0; c < kCols; ++c) {
    cells[kFloor * kCols + c] = c % 2 ? 5 : 4;
    cells[(kFloor + 1) * kCols + c] = c % 2 ? 4 : 5;
  }
  // The base: five tiers of two rows, each two columns in from the one below.
  for (int k = 0; k < 5; ++k)
    put(56 - 2 * k, 57 - 2 * k, 8 + 2 * k, kCols / 2 - 1,
        [k](int r, int) { return r % 2 ? (k % 2 ? 2 : 1) : 4; });
  // Two storeys on the floors of rows 48 and 32, each with its way up on either side: a gap
  // at the floor's end, a ledge beside a ledge, a gap back, a ledge beside the next floor.
  for (int floor : {48, 32}) {
    put(floor - 14, floor - 1, 18, 19, block(2));   // the pillar under the next floor
    put(floor - 4, floor - 3, 9, 13, stone(1));     // across the gap from the floor's end
    put(floor - 8, floor - 7, 4, 8, stone(0));      // beside it, above
    put(floor - 12, floor - 11, 11, 15, stone(1));  // across the gap back
    put(floor - 16, floor - 15, 16, kCols / 2 - 1, stone(0));       // the next floor
    put(floor - 14, floor - 13, 1, 5, block(floor == 48 ? 7 : 8));  // to break for fun
  }
  // The crown on the top floor (row 16): a stone block, the gold summit on it, and bricks
  // overhead for the head.
  put(12, 15, 18, 19, stone(1));
  put(8, 11, 19, 19, block(6));
  put(2, 3, 17, 19, [](int r, int c) { return r == 2 ? 3 : c % 2 ? 1 : 3; });
  return cells;
}

}  // namespace

bool MakeBrannic(const std::string& folder) {
  return WriteBmp(InFolder(folder, "bitar.bmp"), TileSheet()) &&
         WriteBmp(InFolder(folder, "robot.bmp"), RobotSheet()) &&
         WriteMap(InFolder(folder, "karta.map"), kCols, kRows, Map());
}

}  // namespace zarn::makedata
