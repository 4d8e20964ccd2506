// tamble: the ground "mark.bmp" (800 x 600) and the tank "tank.bmp" (one 144 x 90 frame).
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "DataFile.h"
#include "Games.h"
#include "Noise.h"
#include "Path.h"
#include "Vehicles.h"

namespace zarn::makedata {

namespace {

// This is the size of mark.bmp in pixels.
constexpr int kW = 800, kH = 600;

void DrawGround(Canvas& c) {
  Noise soil(301), grass(302), grain(303);
  // With a reach of 60, Find returns exact distances well past the 24-pixel road band and the
  // 30-pixel clearance used for scrub.
  Path road({{-20, 430, 0}, {180, 400, 120}, {360, 250, 140}, {560, 300, 120}, {820, 140, 0}},
            false, 60);
  // With a reach of 30, the track covers the trails at 20 ± 6 pixels. Pixels beyond it get
  // distance 31 and no marks.
  Path track({{260, -20, 0}, {300, 200, 90}, {230, 420, 110}, {330, 620, 0}}, false, 30);
  c.Shade([&](int x, int y) {
    double s = soil.Fractal(x / 60.0, y / 60.0, 5);
    Rgb ground = Mix(Hex(0x9C7E52), Hex(0xC2A474), s);
    double g = grass.Fractal(x / 40.0, y / 40.0, 4);
    Rgb dry = Mix(Hex(0x7C8A44), Hex(0xA0A85C), grain.At(x / 3.0, y / 3.0));
    // Grass shows only where its noise passes 0.45, and it is full from 0.7: (0.7 - 0.45) · 4 = 1.
    ground = Mix(ground, dry, std::clamp((g - 0.45) * 4, 0.0, 1.0));
    ground = Mix(ground, Darken(ground, 0.3), 0.3 * grain.At(x / 1.3, y / 1.3));
    // Queries use pixel centres.
    Path::Nearest r = road.Find(x + 0.5, y + 0.5);
    if (r.distance < 24) {
      Rgb dirt = Mix(Hex(0xB89C70), Hex(0xD0B88C), grain.Fractal(x / 4.0, y / 4.0, 2));
      // The distance has no sign, so the one ring 9 pixels from the centre line gives a rut on
      // each side.
      double rut = std::abs(std::abs(r.distance) - 9);
      if (rut < 2.5) dirt = Mix(dirt, Hex(0x8C7250), 0.5 * (1 - rut / 2.5));
      // Past about 20 pixels the road fades into the field within a pixel. The noise shifts that
      // edge by up to 3 pixels, so it looks ragged.
      ground =
          Mix(dirt, ground, std::clamp(r.distance - 20 + 3 * soil.At(x / 9.0, y / 9.0), 0.0, 1.0));
    }
    // Tank tracks left across the field: two parallel trails of tread marks.
    Path::Nearest t = track.Find(x + 0.5, y + 0.5);
    // The trails run 20 pixels either side of the centre line. The parity test of along/4 breaks
    // them into 4-pixel dashes, like tread marks.
    double trail = std::abs(t.distance - 20);
    if (trail < 6 && static_cast<int>(t.along / 4) % 2 == 0)
      ground = Mix(ground, Darken(ground, 0.35), 0.6 * (1 - trail / 6));
    return ground;
  });
  // Shell craters: a dark pit with a pale rim of thrown-up earth.
  Rng rng(304);
  for (auto [x, y, r] : {std::tuple{620.0, 470.0, 30.0},
                         {120.0, 140.0, 22.0},
                         {470.0, 90.0, 18.0},
                         {700.0, 300.0, 14.0},
                         {90.0, 540.0, 16.0}}) {
    // The rim is a wider circle laid at half strength, drawn before the pit so the pit covers its
    // centre.
    c.FillCircle(x, y, r * 1.35, Hex(0xD8C49C), 0.5);
    c.FillCircle(x, y, r, Hex(0x6A5436));
    c.FillCircle(x + r * 0.18, y + r * 0.18, r * 0.75, Hex(0x4E3E28));
    // Fourteen clods of earth land 1.1 to 1.8 radii from each crater's centre.
    for (int i = 0; i < 14; ++i) {
      double a = rng.Range(0, 6.2832), d = rng.Range(1.1, 1.8) * r;
      c.FillCircle(x + std::cos(a) * d, y + std::sin(a) * d, rng.Range(1, 2.5), Hex(0x7A6444));
    }
  }
  // A burnt-out wreck off the road, turned askew on its scorch mark.
  for (double k : {1.0, 0.8, 0.6})
    c.FillEllipse(655, 175, 66 * k, 48 * k, Hex(0x2A2218), 0.18, 0.6);
  // The wreck is pasted after the scorch ellipses so it sits on top of them.
  c.PasteTurned(TankWithTurret({Hex(0x4A4640), Hex(0x2E2A26), Hex(0x5E5850)}, 100, 64), 655, 175,
                0.6);
  // This rng continues from the crater draws, so scrub positions depend on that order.
  for (int i = 0; i < 40; ++i) {
    double x = rng.Range(0, kW), y = rng.Range(0, kH);
    // Bushes and stones stay more than 30 pixels from the road's centre line.
    if (road.Find(x, y).distance < 30) continue;
    if (rng.Unit() < 0.6)
      TreeFromAbove(c, rng, x, y, rng.Range(5, 9), Hex(0x5E7A34));  // scrub bushes
    else
      StoneFromAbove(c, rng, x, y, rng.Range(3, 7), Hex(0x9A948A));
  }
}

}  // namespace

bool MakeTamble(const std::string& folder) {
  Canvas mark(kW, kH, Rgb{});
  DrawGround(mark);
  const TankStyle grey{Hex(0x6C7468), Hex(0x4C5448), Hex(0x848C7E)};
  return WriteBmp(InFolder(folder, "mark.bmp"), mark) &&
         WriteBmp(InFolder(folder, "tank.bmp"), TankWithTurret(grey, 144, 90));
}

}  // namespace zarn::makedata
