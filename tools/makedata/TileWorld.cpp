/*
 * Draws the side-view world's tiles in a summer or winter palette, pastes them into one block
 * sheet, and keeps a WorldMap grid of block numbers that uses the sheet. WorldSheet picks a Theme
 * and draws each single tile directly. The pictures that span several tiles (cloud, hill, tree,
 * house) are drawn once on a larger canvas and cropped into 32 x 32 blocks. WorldMap starts as sky
 * over two ground rows, and its placement methods write block numbers through Set. Set wraps
 * columns and drops rows outside the map, and a later placement overwrites an earlier one in the
 * same cell.
 */
#include "TileWorld.h"

#include <algorithm>
#include <cmath>

#include "Art.h"
#include "Noise.h"
#include "Rng.h"

namespace zarn::makedata {

namespace {

// Tile edge in pixels; every picture here is kT square or a whole multiple of it, so crops fall on
// tile borders.
constexpr int kT = 32;

// One season's palette; `snow` switches the extra winter drawing (snowcaps, a fir, drifts instead
// of flowers) and damps the water's ripples.
struct Theme {
  Rgb sky, cloud, cloudShade, sun, hill, hillDark, grass, grassDark, dirt, dirtDark, leaf, trunk,
      water, waterDeep, roof, wall, stone;
  bool snow;
};

const Theme kSummer{Hex(0x8CC8F0), Hex(0xFFFFFF), Hex(0xD4E0EE), Hex(0xFFE45A), Hex(0x6CB45A),
                    Hex(0x4E9444), Hex(0x5AAE3A), Hex(0x3C8A28), Hex(0x9A6A3E), Hex(0x76502C),
                    Hex(0x3E9A36), Hex(0x7A4E2A), Hex(0x4AA0E0), Hex(0x2A70B8), Hex(0xC04A36),
                    Hex(0xF2E2C0), Hex(0x9A9AA2), false};
const Theme kWinter{Hex(0xB4C8DE), Hex(0xF4F8FF), Hex(0xC4D0E0), Hex(0xFFF4D0), Hex(0xDCE6F0),
                    Hex(0xB8C8DA), Hex(0xF0F6FF), Hex(0xC8D6E8), Hex(0x7A6454), Hex(0x5A4A3E),
                    Hex(0x2E6A4E), Hex(0x5A4030), Hex(0xA8D4E8), Hex(0x7AB0CC), Hex(0x5A5A78),
                    Hex(0xC89A70), Hex(0x8A8E9A), true};

// Seamless texture noise: repeats every tile in both directions.
double Tex(uint32_t seed, double u, double v, int octaves = 3) {
  // Dividing by 8 maps a 32-pixel tile onto 0..4 in noise coordinates; each call builds its own
  // Noise, and the seed keeps textures apart.
  return Noise(seed, 4).Fractal(u / 8.0, v / 8.0, octaves);
}

Canvas SkyTile(const Theme& t) { return Canvas(kT, kT, t.sky); }

// A cloud three tiles wide, cut into its left, middle and right blocks.
Canvas CloudStrip(const Theme& t) {
  Canvas c(3 * kT, kT, t.sky);
  Coverage cov(0, 0, 3 * kT, kT);
  // The ellipse is the flat base from x 4 to 92 at y 24; the circles puff up above it across all
  // three blocks.
  cov.AddEllipse(48, 24, 44, 6.5);
  for (auto [x, y, r] : {std::tuple{18.0, 20.0, 9.0},
                         {34.0, 14.0, 12.0},
                         {52.0, 12.0, 11.5},
                         {68.0, 16.0, 10.0},
                         {82.0, 21.0, 7.5}})
    cov.AddCircle(x, y, r);
  c.Paint(cov, [&](int, int y) {
    // Shading runs down the cloud: y 12 or above is pure cloud, y 30 or below pure shade, and y 21
    // gives a half mix.
    return Mix(t.cloud, t.cloudShade, std::clamp((y - 12) / 18.0, 0.0, 1.0));
  });
  return c;
}

Canvas SunTile(const Theme& t) {
  Canvas c = SkyTile(t);
  for (int i = 0; i < 12; ++i) {
    // a steps by pi/6, giving 12 rays from radius 9 to 14.5; the disc drawn after covers their
    // inner ends.
    double a = i * 3.14159265 / 6;
    c.Line(16 + std::cos(a) * 9, 16 + std::sin(a) * 9, 16 + std::cos(a) * 14.5,
           16 + std::sin(a) * 14.5, 2, t.sun);
  }
  c.FillCircle(16, 16, 8.5, t.sun);
  c.FillCircle(14, 14, 4, Lighten(t.sun, 0.5));
  return c;
}

Canvas SmallCloud(const Theme& t) {
  Canvas c = SkyTile(t);
  // A fixed seed makes the small cloud identical on every run.
  Rng rng(402);
  Cloud(c, rng, 16, 20, 28, t.cloud, t.cloudShade, 1);
  return c;
}

// The ground's surface with its tufts against the sky above.
Canvas GrassTile(const Theme& t, bool flowers) {
  Canvas c = SkyTile(t);
  for (int y = 6; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      double n = Tex(403, x, y);
      // Rows 0 to 5 stay sky, rows 6 to 12 are grass, and rows 16 and below are dirt.
      Rgb g = y < 13 ? Mix(t.grass, t.grassDark, n * 0.6) : Mix(t.dirt, t.dirtDark, n);
      // Rows 13 to 15 blend grassDark into dirt; y 14, for example, mixes a third of the way.
      if (y >= 13 && y < 16) g = Mix(t.grassDark, t.dirt, (y - 13) / 3.0);
      c.Set(x, y, g);
    }
  for (int x = 0; x < kT; x += 3)  // tufts, evenly spaced so the tile repeats cleanly
    c.FillPolygon({{x - 1.0, 7}, {x + 0.5, 2.5 + (x * 7 % 5)}, {x + 2.0, 7}}, t.grass);
  if (flowers && !t.snow)
    for (auto [x, col] :
         {std::pair{6.0, Hex(0xF4E040)}, {17.0, Hex(0xFFFFFF)}, {26.0, Hex(0xE8508A)}}) {
      c.Line(x, 7, x, 3, 1, t.grassDark);
      c.FillCircle(x, 3, 1.8, col);
    }
  if (flowers && t.snow) c.FillEllipse(16, 6, 9, 3, Lighten(t.grass, 0.6));  // a snowdrift
  return c;
}

Canvas DirtTile(const Theme& t, bool stones) {
  // No background colour is given because the loop sets every pixel.
  Canvas c(kT, kT);
  for (int y = 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) c.Set(x, y, Mix(t.dirt, t.dirtDark, Tex(404, x, y)));
  if (stones)
    for (auto [x, y, r] : {std::tuple{8.0, 10.0, 3.5}, {22.0, 20.0, 4.5}, {13.0, 26.0, 2.5}}) {
      // A darker, larger ellipse first acts as the stone's shadow, and the lighter one is shifted
      // up and left over it.
      c.FillEllipse(x, y, r * 1.3, r, Darken(t.stone, 0.3));
      c.FillEllipse(x - 0.6, y - 0.6, r * 1.1, r * 0.8, t.stone);
    }
  return c;
}

// A hill in the distance, three tiles wide and two high: its top over the middle of the
// lower row's left foot, middle and right foot.
Canvas Hill(const Theme& t) {
  Canvas c(3 * kT, 2 * kT, t.sky);
  std::vector<Point> outline{{0, 64}};
  // A Gaussian bump 55 high centred at x 48 puts the peak at y 9, in the upper row. At x 0 it is
  // only about 0.3 high, so the outline meets the bottom edge.
  for (double x = 0; x <= 96; x += 2)
    outline.push_back({x, 64 - 55 * std::exp(-std::pow((x - 48) / 21.0, 2))});
  outline.push_back({96, 64});
  Coverage cov(0, 0, 3 * kT, 2 * kT);
  cov.AddPolygon(outline);
  c.Paint(cov, [&](int x, int y) {
    Rgb g = Mix(t.hill, t.hillDark, Tex(405, x, y) * 0.7);
    return x > 48 ? Darken(g, 0.06) : g;  // the far side in light shade
  });
  if (t.snow) {
    std::vector<Point> cap;
    // The cap follows the outline from x 36 (y about 24.3) over the peak to x 60. The four points
    // added after it close a ragged lower edge back toward the left.
    for (double x = 36; x <= 60; x += 2)
      cap.push_back({x, 64 - 55 * std::exp(-std::pow((x - 48) / 21.0, 2))});
    cap.push_back({56, 20});
    cap.push_back({50, 17});
    cap.push_back({45, 21});
    cap.push_back({40, 18});
    c.FillPolygon(cap, Hex(0xFFFFFF));
  }
  return c;
}

// A tree two tiles wide and three high: crown blocks, then the trunk's two halves.
Canvas Tree(const Theme& t) {
  Canvas c(2 * kT, 3 * kT, t.sky);
  // The trunk's trapezoid spans x 28 to 36 through the bottom tile row. Its right part, x 33 to
  // 36, is redrawn darker.
  c.FillPolygon({{28, 96}, {29, 60}, {35, 60}, {36, 96}}, t.trunk);
  c.FillRect(33, 60, 36, 96, Darken(t.trunk, 0.25));
  if (t.snow) {
    // A snowy fir.
    for (int tier = 0; tier < 4; ++tier) {
      // Tiers climb by 16 and narrow by 6: tier 0 spans y 72 to 42 with half-width 30, and tier 3
      // spans 24 to -6 with half-width 12. Each higher tier is drawn over the one below.
      double bottom = 72 - tier * 16, top = bottom - 30, half = 30 - tier * 6;
      c.FillPolygon({{32 - half, bottom}, {32, top}, {32 + half, bottom}}, t.leaf);
      c.FillPolygon({{32 - half * 0.7, bottom - 6},
                     {32, top},
                     {32 + half * 0.7, bottom - 6},
                     {32 + half * 0.3, bottom - 9},
                     {32, bottom - 7},
                     {32 - half * 0.3, bottom - 9}},
                    Hex(0xFFFFFF));
    }
    return c;
  }
  // A round crown of leaf clusters filling the upper two rows, lit from the upper right.
  Rng rng(406);
  Rgb dark = Darken(t.leaf, 0.35), bright = Lighten(t.leaf, 0.3);
  struct Blob {
    double x, y, r;
  };
  std::vector<Blob> blobs = {{32, 36, 24}, {20, 42, 15}, {44, 42, 15}, {32, 20, 16},
                             {19, 27, 12}, {45, 27, 12}, {26, 52, 12}, {40, 52, 12}};
  for (const Blob& b : blobs) {
    Coverage cov(0, 0, 2 * kT, 3 * kT);
    // The jitter comes from the seed-406 Rng in blob order, so reordering the list changes both
    // the shapes and which blob overlaps which.
    cov.AddCircle(b.x + rng.Signed(), b.y + rng.Signed(), b.r);
    c.Paint(cov, [&](int px, int py) {
      // This gives 0.5 at the blob's centre, rising to the right and upward. A pixel r to the
      // right gives 0.8, and one r above gives 0.9.
      double lit = std::clamp(0.5 + 0.5 * ((px - b.x) * 0.6 - (py - b.y) * 0.8) / b.r, 0.0, 1.0);
      return lit < 0.5 ? Mix(dark, t.leaf, lit * 2) : Mix(t.leaf, bright, (lit - 0.5) * 2);
    });
  }
  for (auto [x, y] : {std::pair{24.0, 30.0}, {40.0, 22.0}, {36.0, 44.0}})
    c.FillCircle(x, y, 2.2, Hex(0xD83A2A));
  return c;
}

Canvas BushTile(const Theme& t) {
  Canvas c = SkyTile(t);
  for (auto [x, y, r] : {std::tuple{10.0, 24.0, 8.0}, {22.0, 23.0, 9.0}, {16.0, 17.0, 8.0}}) {
    c.FillCircle(x, y, r, Darken(t.leaf, 0.2));
    c.FillCircle(x + 1, y - 1, r - 2, t.leaf);
  }
  // A dark strip along rows 29 to 32 grounds the bush at the tile's bottom edge.
  c.FillRect(0, 29, 32, 32, Darken(t.leaf, 0.3));
  if (t.snow) c.FillEllipse(16, 11, 8, 3, Hex(0xFFFFFF));
  return c;
}

Canvas FenceTile(const Theme& t) {
  Canvas c = SkyTile(t);
  Rgb wood = t.snow ? Hex(0x8A6A4E) : Hex(0xC89A5A);
  // The rails are drawn before the posts so the posts cover them.
  c.FillRect(0, 14, 32, 18, Darken(wood, 0.2));
  c.FillRect(0, 24, 32, 28, Darken(wood, 0.2));
  for (double x : {4.0, 20.0}) {
    // Posts at x 4 and 20 are 8 wide with pointed tops; their right 2 pixels are shaded.
    c.FillPolygon({{x, 32}, {x, 9}, {x + 4, 5}, {x + 8, 9}, {x + 8, 32}}, wood);
    c.FillRect(x + 6, 9, x + 8, 32, Darken(wood, 0.25));
    if (t.snow) c.FillPolygon({{x, 9}, {x + 4, 5}, {x + 8, 9}, {x + 4, 8}}, Hex(0xFFFFFF));
  }
  return c;
}

// A cottage two tiles wide: the roof's two halves over a wall with a window and one with a door.
Canvas House(const Theme& t) {
  Canvas c(2 * kT, 2 * kT, t.sky);
  c.FillRect(4, 30, 60, 64, t.wall);
  c.FillRect(4, 30, 8, 64, Darken(t.wall, 0.15));
  // The chimney comes before the roof so the roof hides its foot.
  c.FillRect(44, 6, 51, 22, Darken(t.roof, 0.3));  // chimney
  // The roof runs from -1 to 65, past both edges of the 64-wide canvas.
  c.FillPolygon({{-1, 34}, {32, 8}, {65, 34}}, t.roof);
  c.FillPolygon({{32, 8}, {65, 34}, {58, 34}, {32, 14}}, Darken(t.roof, 0.2));
  if (t.snow)
    c.FillPolygon({{4, 30}, {32, 8}, {60, 30}, {50, 26}, {40, 29}, {32, 22}, {22, 28}, {12, 26}},
                  Hex(0xFFFFFF));
  // Window on the left half, door on the right.
  c.FillRect(11, 40, 25, 54, Hex(0x5A3A22));
  // In winter the window pane is lit yellow; the next two rects are its cross bars.
  c.FillRect(12.5, 41.5, 23.5, 52.5, t.snow ? Hex(0xFFE08A) : Hex(0xA8D8F0));
  c.FillRect(17.5, 41.5, 18.5, 52.5, Hex(0x5A3A22));
  c.FillRect(12.5, 46.5, 23.5, 47.5, Hex(0x5A3A22));
  c.FillRect(38, 40, 52, 64, Hex(0x6A3A1E));
  c.FillRect(40, 42, 50, 64, Hex(0x8A4E28));
  c.FillCircle(48, 53, 1.2, Hex(0xF0D060));
  return c;
}

Canvas WaterTile(const Theme& t, bool top) {
  Canvas c(kT, kT, t.sky);
  // A top tile leaves rows 0 to 7 as sky.
  for (int y = top ? 8 : 0; y < kT; ++y)
    for (int x = 0; x < kT; ++x) {
      double wave = 0.5 + 0.5 * std::sin(x * 0.39 + y * 0.9);
      // A top tile deepens by row, from 0 at y 8 to about 0.77 at y 31; a deep tile stays at 0.8
      // to 1.0, varied by noise.
      Rgb w = Mix(t.water, t.waterDeep, top ? (y - 8) / 30.0 : 0.8 + 0.2 * Tex(407, x, y));
      // Diagonal ripple stripes lighten by up to 25%, or 7.5% in winter.
      c.Set(x, y, Mix(w, Lighten(w, 0.3), wave * 0.25 * (t.snow ? 0.3 : 1)));
    }
  if (top) {
    // Reeds at the bank and a glint on the surface.
    c.FillRect(0, 8, 32, 9.5, Lighten(t.water, 0.5));
    c.FillRect(6, 13, 12, 14, Lighten(t.water, 0.6));
    c.FillRect(19, 17, 27, 18, Lighten(t.water, 0.5));
  }
  return c;
}

Canvas StoneWallTile(const Theme& t) {
  Canvas c(kT, kT);
  // The darkened stone colour is the mortar showing between bricks.
  c.Fill(Darken(t.stone, 0.45));
  for (int row = 0; row < 4; ++row)
    for (int k = -1; k < 3; ++k) {
      // Bricks are 14 by 6 in rows of 8, with odd rows shifted by 8. k starts at -1 so row 1 gets
      // a partial brick at x0 -7, clamped to 0..7.
      double x0 = k * 16 + (row % 2) * 8 + 1, y0 = row * 8 + 1;
      // Each brick's tone comes from the noise at its centre.
      double n = Tex(408, x0 + 4, y0 + 3);
      Rgb s = Mix(t.stone, Lighten(t.stone, 0.2), n);
      c.FillRect(std::max(0.0, x0), y0, std::min(32.0, x0 + 14), y0 + 6, s);
      c.FillRect(std::max(0.0, x0), y0, std::min(32.0, x0 + 14), y0 + 1.5, Lighten(s, 0.25));
    }
  return c;
}

}  // namespace

Canvas WorldSheet(Season season) {
  // Any season other than kSummer gets the winter theme.
  const Theme& t = season == Season::kSummer ? kSummer : kWinter;
  Canvas sheet(10 * kT, 3 * kT);  // block 0 stays key
  auto put = [&](int block, const Canvas& tile) {
    // Block n goes to column n % 10 and row n / 10; kStoneWall, 29, lands at pixel (288, 64).
    sheet.Paste(tile, (block % 10) * kT, (block / 10) * kT);
  };
  Canvas cloud = CloudStrip(t), hill = Hill(t), tree = Tree(t), house = House(t);
  put(kSky, SkyTile(t));
  put(kCloudLeft, cloud.Crop(0, 0, kT, kT));
  put(kCloudMiddle, cloud.Crop(kT, 0, kT, kT));
  put(kCloudRight, cloud.Crop(2 * kT, 0, kT, kT));
  put(kSun, SunTile(t));
  put(kCloudSmall, SmallCloud(t));
  // Only the middle column of the hill's upper row is used; its upper-left and upper-right thirds
  // are never cropped.
  put(kHillTop, hill.Crop(kT, 0, kT, kT));
  put(kHillLeft, hill.Crop(0, kT, kT, kT));
  put(kHillMiddle, hill.Crop(kT, kT, kT, kT));
  put(kHillRight, hill.Crop(2 * kT, kT, kT, kT));
  put(kGrass, GrassTile(t, false));
  put(kDirt, DirtTile(t, false));
  put(kDirtStones, DirtTile(t, true));
  put(kGrassFlowers, GrassTile(t, true));
  put(kCrownTopLeft, tree.Crop(0, 0, kT, kT));
  put(kCrownTopRight, tree.Crop(kT, 0, kT, kT));
  put(kCrownBottomLeft, tree.Crop(0, kT, kT, kT));
  put(kCrownBottomRight, tree.Crop(kT, kT, kT, kT));
  put(kTrunkLeft, tree.Crop(0, 2 * kT, kT, kT));
  put(kTrunkRight, tree.Crop(kT, 2 * kT, kT, kT));
  put(kBush, BushTile(t));
  put(kFence, FenceTile(t));
  put(kRoofLeft, house.Crop(0, 0, kT, kT));
  put(kRoofRight, house.Crop(kT, 0, kT, kT));
  put(kWallWindow, house.Crop(0, kT, kT, kT));
  put(kWallDoor, house.Crop(kT, kT, kT, kT));
  put(kWaterTop, WaterTile(t, true));
  put(kWaterDeep, WaterTile(t, false));
  put(kStoneWall, StoneWallTile(t));
  return sheet;
}

// Every cell starts as sky; the size is multiplied as size_t.
WorldMap::WorldMap(int cols) : cols_(cols), cells_(static_cast<size_t>(cols) * kRows, kSky) {
  for (int c = 0; c < cols; ++c) {
    // Flowers go in every fifth column from column 2, and stones below in every seventh column
    // from column 3.
    Set(c, kGround, c % 5 == 2 ? kGrassFlowers : kGrass);
    Set(c, kGround + 1, c % 7 == 3 ? kDirtStones : kDirt);
  }
}

void WorldMap::Set(int col, int row, int32_t block) {
  // Requires cols_ > 0. With 40 columns, col -1 becomes 39 and col 41 becomes 1. Rows outside 0 to
  // 14 are ignored.
  col = ((col % cols_) + cols_) % cols_;  // things may straddle the seam of a wrapping world
  if (row >= 0 && row < kRows) cells_[row * cols_ + col] = block;
}

void WorldMap::Cloud(int col, int row, int middles) {
  // A cloud takes middles + 2 columns starting at `col`.
  Set(col, row, kCloudLeft);
  for (int i = 1; i <= middles; ++i) Set(col + i, row, kCloudMiddle);
  Set(col + middles + 1, row, kCloudRight);
}

void WorldMap::Hill(int col) {
  // The hill's top sits over its middle column, one row above the other three blocks.
  Set(col + 1, kGround - 2, kHillTop);
  Set(col, kGround - 1, kHillLeft);
  Set(col + 1, kGround - 1, kHillMiddle);
  Set(col + 2, kGround - 1, kHillRight);
}

void WorldMap::Tree(int col) {
  // The tree fills rows 10 to 12, standing on the surface row 13.
  Set(col, kGround - 3, kCrownTopLeft);
  Set(col + 1, kGround - 3, kCrownTopRight);
  Set(col, kGround - 2, kCrownBottomLeft);
  Set(col + 1, kGround - 2, kCrownBottomRight);
  Set(col, kGround - 1, kTrunkLeft);
  Set(col + 1, kGround - 1, kTrunkRight);
}

void WorldMap::House(int col) {
  Set(col, kGround - 2, kRoofLeft);
  Set(col + 1, kGround - 2, kRoofRight);
  Set(col, kGround - 1, kWallWindow);
  Set(col + 1, kGround - 1, kWallDoor);
}

void WorldMap::Pond(int col, int width) {
  // A pond replaces both ground rows, surface and below, over `width` columns.
  for (int c = col; c < col + width; ++c) {
    Set(c, kGround, kWaterTop);
    Set(c, kGround + 1, kWaterDeep);
  }
}

void WorldMap::Tower(int col, int width, int height) {
  // Height 3 fills rows 10 to 12; a height over 13 gives negative rows, which Set drops.
  for (int c = col; c < col + width; ++c)
    for (int r = kGround - height; r < kGround; ++r) Set(c, r, kStoneWall);
}

}  // namespace zarn::makedata
