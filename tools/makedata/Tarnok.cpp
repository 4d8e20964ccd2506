// tarnok: the tank arena "bana.bmp", its collision map "kollision.bmp" (0xF800 rock and wall,
// 0x02CF shallow water, 0 everything else), two tank sheets of 7 frames and two turrets.
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "DataFile.h"
#include "Games.h"
#include "Noise.h"
#include "Vehicles.h"

namespace zarn::makedata {

namespace {

// This is the size of the arena and of its collision map in pixels.
constexpr int kW = 800, kH = 600;
constexpr int kWall = 16;  // the border wall: red, so a tank that reaches it stops
constexpr uint16_t kRed = 0xF800, kDarkCyan = 0x02CF;

struct Pond {
  double x, y, rx, ry;
  uint32_t seed;
};
// Each pond has a centre, x and y radii, and a seed for its shoreline noise.
const Pond kPonds[] = {{400, 300, 118, 74, 1}, {738, 300, 34, 62, 2}, {262, 536, 60, 26, 3}};

// Below 0 inside the pond, in pixels from its shore (roughly).
double PondDistance(const Pond& p, double x, double y) {
  // The point is scaled into the unit ellipse. Its angle then picks a point on a circle of radius
  // 2 in noise space, so the shoreline's wobble joins up with itself all the way round.
  double dx = (x - p.x) / p.rx, dy = (y - p.y) / p.ry;
  double a = std::atan2(dy, dx);
  Noise n(p.seed);
  // The shore lies within 1 ± 0.08 of the ellipse.
  double edge = 1 + 0.16 * (n.Fractal(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, 3) - 0.5);
  // The result is scaled back to pixels by the smaller radius. For the central pond, (518, 300)
  // gives dx = 1; with the edge at 1 that returns about 0, on the shore.
  return (std::hypot(dx, dy) - edge) * std::min(p.rx, p.ry);
}

double NearestPond(double x, double y) {
  double d = 1e9;
  // The minimum over all ponds treats them as one shape, so a point counts as wet if it is inside
  // any pond.
  for (const Pond& p : kPonds) d = std::min(d, PondDistance(p, x, y));
  return d;
}

// The dirt loop the tanks have worn into the meadow: distance from its centre line, a rounded
// rectangle.
double TrackDistance(double x, double y) {
  // The loop is a rounded rectangle centred at (400, 300), with half sizes 250 × 170 and corners
  // of radius 90.
  const double cx = 400, cy = 300, hx = 250, hy = 170, r = 90;
  double qx = std::abs(x - cx) - (hx - r), qy = std::abs(y - cy) - (hy - r);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // This is the rectangle's signed distance with its sign removed, which gives the distance from
  // the outline. For (400, 130): qx = -160 and qy = 90, so outside = 90 and the inside term is 0,
  // giving |90 - 90| = 0, on the line.
  return std::abs(outside + std::min(std::max(qx, qy), 0.0) - r);
}

void DrawGround(Canvas& bana) {
  Noise grass(101), dirt(102), ruts(103);
  bana.Shade([&](int x, int y) {
    double g = grass.Fractal(x / 24.0, y / 24.0, 5);
    Rgb c = Mix(Hex(0x4F7F2E), Hex(0x82A846), g);
    // Pale dry patches.
    c = Mix(c, Hex(0xA8A660), std::clamp((grass.At(x / 90.0 + 3, y / 90.0) - 0.62) * 3, 0.0, 0.6));
    // The dirt band is 30 pixels either side of the line, shifted by up to ±3 by noise. t < 0 is
    // full dirt, and 0 to 2 blends into grass.
    double t = TrackDistance(x + 0.5, y + 0.5) - 30 + 6 * (dirt.At(x / 20.0, y / 20.0) - 0.5);
    if (t < 2) {
      Rgb d = Mix(Hex(0x8C6A44), Hex(0xB48E5E), dirt.Fractal(x / 8.0, y / 8.0, 4));
      // Two ruts along the loop.
      double band = std::abs(TrackDistance(x + 0.5, y + 0.5) - 12);
      // The ruts run 12 pixels either side of the centre line and are at least 0.2 dark.
      if (band < 4)
        d = Mix(d, Hex(0x6C5034), 0.45 * (1 - band / 4) * ruts.At(x / 3.0, y / 3.0) + 0.2);
      c = Mix(d, c, std::clamp(t / 2, 0.0, 1.0));
    }
    double w = NearestPond(x + 0.5, y + 0.5);
    // From 6 pixels outside the shore, mud fades in over the grass. Inside the pond, mud gives way
    // to water within 3 pixels, and the water darkens over 30.
    if (w < 6) {
      // Mud at the bank, then water darkening toward the middle.
      Rgb mud = Hex(0x6A5A3A);
      Rgb water = Mix(Hex(0x3C8C98), Hex(0x1E5468), std::clamp(-w / 30, 0.0, 1.0));
      // Noise stretched along y gives the water faint streaks.
      water = Mix(water, Hex(0x8ED0D8), 0.25 * grass.At(x / 6.0 + 40, y / 2.0));
      c = w > 0 ? Mix(mud, c, w / 6) : Mix(mud, water, std::clamp(-w / 3, 0.0, 1.0));
    }
    return c;
  });
  Rng rng(104);
  const Rgb flowers[] = {Hex(0xF2E050), Hex(0xFFFFFF), Hex(0xE070A0)};
  for (int i = 0; i < 500; ++i) {
    double x = rng.Range(20, kW - 20), y = rng.Range(20, kH - 20);
    // Flowers are kept off the loop and the pond banks, so fewer than 500 get drawn.
    if (TrackDistance(x, y) < 36 || NearestPond(x, y) < 8) continue;
    bana.FillCircle(x, y, 1.2, flowers[rng.Int(0, 2)]);
  }
}

void DrawWall(Canvas& bana, Canvas& hit) {
  // The border is red only in the collision map. The arena image gets the sandbags instead.
  hit.FillRect(0, 0, kW, kWall, From565(kRed));
  hit.FillRect(0, kH - kWall, kW, kH, From565(kRed));
  hit.FillRect(0, 0, kWall, kH, From565(kRed));
  hit.FillRect(kW - kWall, 0, kW, kH, From565(kRed));
  Noise n(105);
  // Sandbags: rows of rounded bags in two shades.
  bana.FillRect(0, 0, kW, kWall, Hex(0x5A5240));
  bana.FillRect(0, kH - kWall, kW, kH, Hex(0x5A5240));
  bana.FillRect(0, 0, kWall, kH, Hex(0x5A5240));
  bana.FillRect(kW - kWall, 0, kW, kH, Hex(0x5A5240));
  auto bag = [&](double x, double y, double rx, double ry) {
    Rgb c = Mix(Hex(0xB8A478), Hex(0xD4C29A), n.At(x / 7, y / 7));
    bana.FillEllipse(x, y, rx, ry, Darken(c, 0.35));
    bana.FillEllipse(x - 1, y - 1, rx - 1.5, ry - 1.5, c);
  };
  // The second row is shifted by half a bag, so the bags overlap like brickwork.
  for (int row = 0; row < 2; ++row) {
    double off = row * 10;
    for (double x = 10 + off; x < kW; x += 20) {
      bag(x, 4 + row * 8, 10, 4.5);
      bag(x, kH - 12 + row * 8, 10, 4.5);
    }
    // The side columns start at 26 and end before kH - 16, leaving the corners to the top and
    // bottom rows.
    for (double y = 26 + off; y < kH - 16; y += 20) {
      bag(4 + row * 8, y, 4.5, 10);
      bag(kW - 12 + row * 8, y, 4.5, 10);
    }
  }
}

void DrawRocks(Canvas& bana, Canvas& hit) {
  struct Cluster {
    double x, y, spread;
    int count;
  };
  const Cluster clusters[] = {{80, 300, 24, 5},  {400, 62, 34, 6},  {400, 548, 30, 5},
                              {232, 300, 18, 4}, {568, 300, 18, 4}, {700, 80, 20, 4},
                              {90, 520, 22, 4}};
  Rng rng(106);
  for (const Cluster& c : clusters)
    for (int i = 0; i < c.count; ++i) {
      // Vertical spread is 0.7 of horizontal, so the clusters come out flatter than wide.
      double x = c.x + rng.Signed() * c.spread, y = c.y + rng.Signed() * c.spread * 0.7;
      double r = rng.Range(7, 13);
      std::vector<Point> outline;
      for (int k = 0; k < 9; ++k) {
        // Nine jittered points make a lumpy outline, squashed vertically to 0.85.
        double a = 6.2832 * k / 9, d = r * rng.Range(0.75, 1.05);
        outline.push_back({x + std::cos(a) * d, y + std::sin(a) * d * 0.85});
      }
      // The collision map takes the rock outline itself, not the shadow, so a tank is stopped only
      // by the drawn stone.
      hit.FillPolygon(outline, From565(kRed));
      std::vector<Point> shadow = outline;
      for (auto& p : shadow) {
        p.x -= r * 0.3;
        p.y += r * 0.35;
      }
      // The shadow is the outline moved down and to the left, drawn before the rock so the rock
      // covers its inner part.
      bana.FillPolygon(shadow, Rgb{}, 0.35);
      Coverage cov(static_cast<int>(x - r - 2), static_cast<int>(y - r - 2),
                   static_cast<int>(x + r + 3), static_cast<int>(y + r + 3));
      cov.AddPolygon(outline);
      Rgb base = Mix(Hex(0x7E7A72), Hex(0x9A948A), rng.Unit());
      bana.Paint(cov, [&](int px, int py) {
        // Light falls from the top right: `lit` rises with px - x and with how far above the
        // centre the pixel is. It shades from 0.4 darker to 0.4 lighter around the base colour.
        double lit = std::clamp(0.5 + 0.6 * ((px - x) - (py - y)) / (r * 1.4), 0.0, 1.0);
        return lit < 0.5 ? Mix(Darken(base, 0.4), base, lit * 2)
                         : Mix(base, Lighten(base, 0.4), (lit - 0.5) * 2);
      });
    }
}

}  // namespace

bool MakeTarnok(const std::string& folder) {
  Canvas bana(kW, kH, Rgb{});
  Canvas hit(kW, kH, Rgb{});
  hit.SetHard(true);
  DrawGround(bana);
  // Water goes into the collision map before the rocks and the wall, so those overwrite it
  // wherever they overlap.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (NearestPond(x + 0.5, y + 0.5) < 0) hit.Set(x, y, From565(kDarkCyan));
  DrawRocks(bana, hit);
  DrawWall(bana, hit);

  const TankStyle green{Hex(0x5E7034), Hex(0x4A5A28), Hex(0x6E8040)};
  const TankStyle sand{Hex(0xB09868), Hex(0x8E7A50), Hex(0xC4AE7E)};
  // The chain of && stops at the first failed write, and the files after it are not written.
  bool ok = WriteBmp(InFolder(folder, "bana.bmp"), bana) &&
            WriteBmp(InFolder(folder, "kollision.bmp"), hit) &&
            WriteBmp(InFolder(folder, "tank1.bmp"), TankSheet(green)) &&
            WriteBmp(InFolder(folder, "tank2.bmp"), TankSheet(sand)) &&
            WriteBmp(InFolder(folder, "tower1.bmp"), Turret(green)) &&
            WriteBmp(InFolder(folder, "tower2.bmp"), Turret(sand));
  return ok;
}

}  // namespace zarn::makedata
