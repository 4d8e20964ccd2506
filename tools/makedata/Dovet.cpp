// dovet: "landskap.bmp", a 640 x 480 landscape shown as it is.
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "DataFile.h"
#include "Games.h"
#include "Noise.h"

namespace zarn::makedata {

namespace {

// The picture size; the lake loop and the grass scattering stay inside these bounds.
constexpr int kW = 640, kH = 480;
// kSunX and kSunY place the sun and its glow, and kSunX also centres the glints on the lake.
// kWater is the row where the lake starts and the line its reflection mirrors about.
constexpr double kSunX = 455, kSunY = 168, kWater = 322;

Rgb SkyAt(double x, double y) {
  const Rgb top = Hex(0x2E62B4), middle = Hex(0x7FB4E2), horizon = Hex(0xFAD9B0);
  // t runs 0 to 1 down to y = 330. Above 0.6 (y < 198) the colour blends top to middle linearly;
  // below that it blends middle to horizon on a 1.3 power. For y = 264, t = 0.8 and the weight is
  // 0.5^1.3 ≈ 0.41.
  double t = std::clamp(y / 330.0, 0.0, 1.0);
  Rgb c =
      t < 0.6 ? Mix(top, middle, t / 0.6) : Mix(middle, horizon, std::pow((t - 0.6) / 0.4, 1.3));
  double d = std::hypot(x - kSunX, y - kSunY);
  // Two falloffs around the sun, a wide one and a tight one, add up to 0.9 at its centre. The sum
  // is capped at 1.
  c = Mix(c, Hex(0xFFF1C8), std::min(1.0, 0.55 * std::exp(-d / 85) + 0.35 * std::exp(-d / 28)));
  return c;
}

void DrawSky(Canvas& c, Rng& rng) {
  // Every pixel is sampled at its centre, which is why 0.5 is added.
  c.Shade([](int x, int y) { return SkyAt(x + 0.5, y + 0.5); });
  c.FillCircle(kSunX, kSunY, 27, Hex(0xFFFBE6));
  const Rgb light = Hex(0xFFFFFF), shadow = Hex(0xD6CCD8);
  Cloud(c, rng, 120, 78, 170, light, shadow);
  Cloud(c, rng, 330, 118, 120, light, shadow, 0.85);
  Cloud(c, rng, 575, 62, 150, light, shadow);
  Cloud(c, rng, 235, 150, 70, Hex(0xFFF4E8), Hex(0xE6C8B8), 0.75);
  // A few birds far off.
  for (auto [x, y] : {std::pair{372.0, 70.0}, {390.0, 82.0}, {356.0, 86.0}}) {
    c.Polyline({{x - 5, y - 2}, {x, y + 1}, {x + 5, y - 2}}, 1.2, Hex(0x3A3A48));
  }
}

// The ridge is the topmost of six cone-shaped peaks. The painter colours each pixel by the peak in
// front at that column: which face it is on, whether it is above the snow line, nearness to the
// ridge, and haze with height.
void DrawMountains(Canvas& c) {
  // Peaks as rough cones: the face toward the sun lit, the other in shade, snow on top.
  struct Peak {
    double x, top, halfWidth;
  };
  const Peak peaks[] = {{40, 190, 150},  {175, 150, 170}, {300, 196, 130},
                        {410, 140, 190}, {560, 172, 160}, {655, 200, 120}};
  Noise n(11), tex(12);
  auto height = [&](const Peak& p, double x) {
    double d = std::abs(x - p.x) / p.halfWidth;
    // The height falls linearly from the top at the peak's x to y = 280 one halfWidth away. The
    // noise term is multiplied by d, so summits stay exact and the flanks roughen.
    return p.top + (280 - p.top) * d + 16 * d * (n.Fractal(x / 22.0, p.x, 4) - 0.5);
  };
  auto front = [&](double x) {  // the peak whose slope is highest at x
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (height(peaks[i], x) < height(peaks[best], x)) best = i;
    return best;
  };
  auto ridge = [&](double x) { return height(peaks[front(x)], x); };
  PaintBelow(c, ridge, [&](int x, int y, double depth) {
    const Peak& p = peaks[front(x)];
    // The split between the faces wanders down from the summit.
    double split = p.x + (y - p.top) * 0.3 * std::sin(p.x * 7) + 10 * (tex.At(y / 14.0, p.x) - 0.5);
    bool lit = x > split;
    double grain = tex.Fractal(x / 7.0, y / 4.0, 3);
    Rgb rock =
        lit ? Mix(Hex(0x7C86AC), Hex(0x98A2C4), grain) : Mix(Hex(0x4C5478), Hex(0x5E6890), grain);
    // The snow starts 30 pixels below the summit, plus up to 20 times the noise value.
    double snowLine = p.top + 30 + 20 * tex.Fractal(x / 10.0, p.x + 3, 3);
    if (y < snowLine) rock = lit ? Mix(Hex(0xF4F6FF), Hex(0xFFFFFF), grain) : Hex(0xB8C4E0);
    // Ridge edges catch a little light; the foot fades into blue haze.
    rock = Mix(rock, Lighten(rock, 0.5), std::clamp(1 - depth / 2.5, 0.0, 0.5));
    // No haze above y = 170; it rises to the 0.75 cap at y = 260.
    double haze = std::clamp((y - 170) / 120.0, 0.0, 0.75);
    return Mix(rock, Hex(0xA9BCD8), haze);
  });
}

void DrawForestHills(Canvas& c) {
  Noise n(21);
  auto ridge = [&](double x) { return 292 - 34 * n.Fractal(x / 110.0 + 7, 2.5, 4); };
  Noise tex(22);
  PaintBelow(c, ridge, [&](int x, int y, double depth) {
    double v = tex.Fractal(x / 6.0, y / 6.0, 3);
    Rgb g = Mix(Hex(0x2F5D4A), Hex(0x4E7E58), v);
    // The weight toward the sky colour at y = 300 is 0.35 at depth 0 and falls to its 0.1 floor by
    // depth 40.
    return Mix(g, SkyAt(x, 300), std::clamp(0.35 - depth / 160, 0.1, 0.35));
  });
  // Fir trees stand along the crest.
  for (double x = 2; x < kW; x += 7 + 5 * n.At(x, 9)) {
    // The step of 7 plus up to 5 times noise sets the spacing along the crest. Each tree is 14
    // plus up to 12 times noise tall and stands 4 pixels below the ridge.
    double h = 14 + 12 * n.At(x / 7, 3);
    Conifer(c, x, ridge(x) + 4, h, Mix(Hex(0x244A3C), SkyAt(x, 300), 0.22));
  }
}

void DrawLake(Canvas& c) {
  Noise shore(31), ripple(32);
  // A copy taken before any water is drawn, so the reflection reads the sky, mountains and hills,
  // never water already written. DrawLake must therefore run after them.
  Canvas above = c;  // what the water mirrors
  auto left = [&](double y) { return 120 + 30 * shore.At(y / 9, 1); };
  auto right = [&](double y) { return 575 - 30 * shore.At(y / 9, 2); };
  for (int y = static_cast<int>(kWater); y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (x < left(y) || x > right(y)) continue;
      // The sway grows with distance below the waterline: amplitude 0 at y = 322, 3 at y = 362.
      double wobble = 3 * std::sin(y * 0.9 + x * 0.05) * (y - kWater) / 40;
      int mx = std::clamp(static_cast<int>(x + wobble), 0, kW - 1);
      // Mirrors about kWater: y = 340 reads row 304.
      int my = std::clamp(static_cast<int>(2 * kWater - y), 0, kH - 1);
      Rgb r = Mix(above.At(mx, my), Hex(0x3A6D9A), 0.35);
      // Glints where the sun's reflection falls.
      double glint = std::exp(-std::abs(x - kSunX) / 22) * ripple.At(x / 3.0, y * 1.7);
      r = Mix(r, Hex(0xFFF6D8), std::clamp(glint * 1.4 - 0.3, 0.0, 0.8));
      double edge = std::min(x - left(y), right(y) - x);
      // Pixels less than one pixel inside either shore are only partly covered, which softens the
      // edge. Pixels outside the shore were skipped above, so edge is never negative.
      c.Cover(x, y, r, std::clamp(edge, 0.0, 1.0));
    }
}

void DrawMeadowHills(Canvas& c, Rng& rng) {
  Noise n(41), tex(42);
  auto ridge = [&](double x) {
    // A bump 34 pixels deep at x = 350 pushes the meadow ridge down there, so the lake drawn
    // before it stays visible.
    double dip = 34 * std::exp(-std::pow((x - 350) / 120, 2));  // the lake shows through
    return 338 + dip + 18 * std::sin(x / 70.0) + 16 * n.Fractal(x / 90.0, 1, 3);
  };
  PaintBelow(c, ridge, [&](int x, int y, double depth) {
    double v = tex.Fractal(x / 14.0, y / 7.0, 4);
    Rgb g = Mix(Hex(0x4E8A34), Hex(0x79B04A), v);
    // Lightened by 0.18 at the ridge, fading to the plain colour at depth 10.
    return Mix(Lighten(g, 0.18), g, std::clamp(depth / 10, 0.0, 1.0));
  });
  // A red cottage on the right-hand slope.
  double hx = 520, hy = ridge(540) + 10;
  // hy sits 10 pixels below the ridge at x = 540, the middle of the 40-pixel wall, so the house's
  // foot is set into the slope.
  c.FillRect(hx, hy - 26, hx + 40, hy, Hex(0xA8322C));
  c.FillRect(hx + 28, hy - 26, hx + 40, hy, Hex(0x8A2622));  // shaded end wall
  // The roof overhangs the walls by 4 pixels on each side.
  c.FillPolygon({{hx - 4, hy - 25}, {hx + 8, hy - 40}, {hx + 44, hy - 40}, {hx + 44, hy - 25}},
                Hex(0x3C3434));
  c.FillRect(hx + 30, hy - 47, hx + 35, hy - 38, Hex(0x5A4A44));
  c.FillRect(hx + 6, hy - 19, hx + 14, hy - 11, Hex(0xF4F0E0));
  // A light frame first, then the door 1 pixel inside it, so only the frame's edges show.
  c.FillRect(hx + 18, hy - 17, hx + 25, hy, Hex(0xF4F0E0));
  c.FillRect(hx + 19, hy - 16, hx + 24, hy, Hex(0x6A3A22));
  for (auto [x, s] : {std::pair{60.0, 70.0}, {110.0, 52.0}, {610.0, 64.0}, {462.0, 44.0}})
    LeafyTree(c, rng, x, ridge(x) + 6, s, Hex(0x3F7D2C), Hex(0x5A3B22));
  for (double x : {20.0, 35.0, 160.0})
    Conifer(c, x, ridge(x) + 8, 46 + (static_cast<int>(x) % 3) * 6, Hex(0x2D5A2E));
}

void DrawForeground(Canvas& c, Rng& rng) {
  Noise n(51), tex(52);
  auto ridge = [&](double x) {
    // The ridge lies near y = 418; later drawing relies on it being above y = 400, where the path
    // and the scatter start.
    return 418 + 14 * n.Fractal(x / 120.0, 4, 3) - 10 * std::sin(x / 160);
  };
  PaintBelow(c, ridge, [&](int x, int y, double depth) {
    double v = tex.Fractal(x / 9.0, y / 4.0, 4);
    Rgb g = Mix(Hex(0x3F7A26), Hex(0x6FA83C), v);
    // Lightened at the ridge, blending to darkened by depth 60.
    return Mix(Lighten(g, 0.15), Darken(g, 0.15), std::clamp(depth / 60, 0.0, 1.0));
  });
  // A path widening toward the viewer, drawn as one outline so its edges stay clean.
  auto pathX = [](double y) { return 300 + 46 * std::sin((kH - y) / 40.0) * (y - 400) / 80; };
  // At y = 414 the half-width is 4.1; at y = 482 it is 41.5. In pathX the sway is 0 at y = 400 and
  // grows toward the bottom.
  auto pathHalf = [](double y) { return 3 + (y - 412) * 0.55; };
  std::vector<Point> path;
  // Down the left edge, then back up the right edge, giving one closed outline. It runs to kH + 2
  // so the bottom edge lies outside the picture.
  for (double y = 414; y <= kH + 2; y += 2) path.push_back({pathX(y) - pathHalf(y), y});
  for (double y = kH + 2; y >= 414; y -= 2) path.push_back({pathX(y) + pathHalf(y), y});
  Noise dirt(53);
  // Rows 400 to 479 across the full width, enough to hold the whole path.
  Coverage road(0, 400, kW, kH);
  road.AddPolygon(path);
  c.Paint(road, [&](int x, int y) {
    return Mix(Hex(0xB08E5A), Hex(0xD8BC88), dirt.Fractal(x / 6.0, y / 3.0, 3));
  });
  // The test is 3 pixels narrower than the path, so blades rooted near its edge may still lean
  // over it.
  auto onPath = [&](double x, double y) { return std::abs(x - pathX(y)) < pathHalf(y) - 3; };
  // Grass blades and flowers, denser and larger toward the viewer.
  for (int i = 0; i < 2200; ++i) {
    // Roots may lie up to 4 rows below the picture, so blades can reach in from outside. A skipped
    // try still uses its random draws.
    double x = rng.Range(0, kW), y = rng.Range(ridge(x) + 2, kH + 4);
    if (onPath(x, y)) continue;
    // Size goes from 2 at y = 410 to about 5.9 at y = 480.
    double s = 2 + (y - 410) / 18;
    double lean = rng.Signed() * s * 0.5;
    Rgb g = rng.Unit() < 0.5 ? Hex(0x2E6A1E) : Hex(0x8CC456);
    c.Line(x, y, x + lean, y - s * rng.Range(1.2, 2.2), 0.9 + s * 0.08, g, 0.9);
  }
  const Rgb flowers[] = {Hex(0xF4E04A), Hex(0xFFFFFF), Hex(0xD8424A), Hex(0xA866D8)};
  for (int i = 0; i < 130; ++i) {
    double x = rng.Range(0, kW), y = rng.Range(ridge(x) + 6, kH);
    if (onPath(x, y)) continue;
    // Radius goes from 1 at y = 410 to 2.75 at y = 480; the centre disc is 40 percent of it.
    double s = 1 + (y - 410) / 40;
    c.FillCircle(x, y, s, flowers[rng.Int(0, 3)]);
    c.FillCircle(x, y, s * 0.4, Hex(0xF8C030));
  }
}

}  // namespace

bool MakeDovet(const std::string& folder) {
  // The starting colour never shows, because DrawSky shades every pixel.
  Canvas c(kW, kH, Rgb{});
  // One generator with a fixed seed is shared by the sky, the meadow and the foreground, so the
  // picture is the same on every run. Changing the order or count of draws in any of them changes
  // the later ones.
  Rng rng(1);
  // Layers are drawn back to front. The lake comes after the mountains and forest it mirrors and
  // before the meadow that overlaps it.
  DrawSky(c, rng);
  DrawMountains(c);
  DrawForestHills(c);
  DrawLake(c);
  DrawMeadowHills(c, rng);
  DrawForeground(c, rng);
  return WriteBmp(InFolder(folder, "landskap.bmp"), c);
}

}  // namespace zarn::makedata
