// luvo: four animal pictures on the colour key, each one frame 200 pixels wide (a bird
// 200 x 164, a lion 200 x 188, an elephant 200 x 192, an octopus 200 x 200), and their
// sounds. The file names are Latin-1 bytes: "f\xE5gel" and "bl\xE4ckfisk".
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "DataFile.h"
#include "Games.h"
#include "Noise.h"
#include "Sounds.h"

namespace zarn::makedata {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The ink colour used for every outline, pupil and mouth line in the four pictures.
const Rgb kInk = Hex(0x2A2024);

// A shape painted with light from the upper left: lighter there, darker at the far side.
void Lit(Canvas& c, const Coverage& shape, double cx, double cy, double r, Rgb base) {
  c.Paint(shape, [&](int x, int y) {
    // t is 0.5 at (cx, cy) and moves by the sum of the offsets across 2.4 r. With r = 48, a pixel
    // whose offsets sum to -57.6 gets t = 0 and the full 30 percent lightening.
    double t = std::clamp(0.5 + 0.5 * ((x - cx) + (y - cy)) / (r * 1.2), 0.0, 1.0);
    return t < 0.5 ? Mix(Lighten(base, 0.3), base, t * 2)
                   : Mix(base, Darken(base, 0.3), (t - 0.5) * 2);
  });
}

void Eye(Canvas& c, double x, double y, double r) {
  c.FillCircle(x, y, r, Hex(0xFFFFFF));
  // The pupil is shifted right by 0.2 r and the highlight sits up and left, so each eye looks
  // right.
  c.FillCircle(x + r * 0.2, y, r * 0.62, kInk);
  c.FillCircle(x - r * 0.05, y - r * 0.3, r * 0.22, Hex(0xFFFFFF));
}

Canvas Bird() {
  // Drawn back to front: branch and leaves, tail, body, breast, wing, head, then feet over the
  // branch.
  Canvas c(200, 164);
  const Rgb blue = Hex(0x2E7AD0), breast = Hex(0xF08A2A), wood = Hex(0x7A5230);
  // The branch it sits on, with leaves.
  Tapered(c, {{2, 140}, {60, 134}, {120, 138}, {197, 130}}, 12, 7, wood);
  c.Line(150, 134, 172, 116, 4, wood);
  for (auto [x, y, a] : {std::tuple{175.0, 112.0, 0.6},
                         {160.0, 122.0, -0.5},
                         {30.0, 146.0, 2.6},
                         {22.0, 130.0, -2.4}})
    c.FillEllipse(x, y, 11, 5, Hex(0x4E9A34), 1, a);
  // Tail, body, wing.
  c.FillPolygon({{60, 96}, {8, 118}, {14, 128}, {22, 124}, {70, 108}}, Darken(blue, 0.2));
  // Each lit part gets its own Coverage over the whole canvas, so Lit shades it around that part's
  // own centre.
  Coverage body(0, 0, 200, 164);
  body.AddEllipse(96, 90, 48, 36, -0.25);
  Lit(c, body, 96, 90, 48, blue);
  c.FillEllipse(112, 104, 30, 22, breast, 1, -0.3);
  c.FillEllipse(116, 108, 20, 13, Lighten(breast, 0.3), 1, -0.3);
  Coverage wing(0, 0, 200, 164);
  wing.AddEllipse(80, 88, 36, 19, -0.35);
  Lit(c, wing, 80, 88, 36, Darken(blue, 0.25));
  for (int i = 0; i < 4; ++i)
    c.Line(56 + i * 9, 96 - i * 3.5, 88 + i * 6, 80 - i * 2, 2, Darken(blue, 0.45));
  // Head with beak and eye.
  Coverage head(0, 0, 200, 164);
  head.AddCircle(140, 54, 28);
  Lit(c, head, 140, 54, 28, blue);
  c.FillEllipse(150, 68, 14, 10, breast);
  c.FillPolygon({{162, 48}, {192, 56}, {163, 63}}, Hex(0xF2C030));
  c.Line(163, 56, 186, 56, 1.5, Darken(Hex(0xF2C030), 0.4));
  Eye(c, 148, 47, 7.5);
  // Feet gripping the branch.
  for (double x : {96.0, 112.0}) {
    c.Line(x, 122, x - 2, 134, 3, Hex(0xE08A3A));
    for (double d : {-5.0, 0.0, 5.0}) c.Line(x - 2, 134, x - 2 + d, 138, 2.5, Hex(0xE08A3A));
  }
  // Called last, after every part is on the canvas.
  c.Outline(kInk, 2);
  return c;
}

Canvas Lion() {
  Canvas c(200, 188);
  const Rgb mane = Hex(0xB8621E), maneLight = Hex(0xD88A30), fur = Hex(0xF2C060);
  // The mane: two rings of tufts around the head.
  std::vector<Point> outer, inner;
  for (int i = 0; i < 36; ++i) {
    // Even i gets radius 92 and odd i 84, giving 18 tufts. The y values are squeezed to 0.95.
    double a = 2 * kPi * i / 36, r = i % 2 ? 84 : 92;
    outer.push_back({100 + std::cos(a) * r, 96 + std::sin(a) * r * 0.95});
    double r2 = i % 2 ? 66 : 74;
    // The inner ring is turned 0.09 radians and is 18 pixels smaller, so its tufts sit a little
    // off those of the outer ring.
    inner.push_back({100 + std::cos(a + 0.09) * r2, 98 + std::sin(a + 0.09) * r2 * 0.95});
  }
  c.FillPolygon(outer, mane);
  c.FillPolygon(inner, maneLight);
  // Ears, face, muzzle.
  for (double side : {-1.0, 1.0}) {
    c.FillCircle(100 + side * 40, 52, 15, fur);
    c.FillCircle(100 + side * 40, 53, 8, Hex(0xC88A5A));
  }
  Coverage face(0, 0, 200, 188);
  face.AddEllipse(100, 100, 52, 56);
  Lit(c, face, 100, 100, 56, fur);
  c.FillEllipse(100, 128, 34, 24, Hex(0xFBE6B8));
  for (double side : {-1.0, 1.0}) c.FillEllipse(100 + side * 15, 130, 17, 13, Hex(0xFFF2D2));
  // Eyes under a frowning brow, nose, mouth, whisker spots.
  for (double side : {-1.0, 1.0}) {
    c.FillEllipse(100 + side * 22, 88, 10, 8, Hex(0xFFFFFF));
    c.FillCircle(100 + side * 21, 89, 5.5, Hex(0x8A5A1A));
    c.FillCircle(100 + side * 21, 89, 3, kInk);
    c.FillCircle(100 + side * 19.5, 87, 1.3, Hex(0xFFFFFF));
    c.Line(100 + side * 12, 78, 100 + side * 33, 76, 3, Darken(fur, 0.45));
  }
  c.FillPolygon({{86, 110}, {114, 110}, {104, 124}, {96, 124}}, Hex(0x5A3024));
  c.FillEllipse(96, 113, 4, 2, Hex(0x9A6050));
  c.Line(100, 124, 100, 134, 2.5, Hex(0x5A3024));
  // Rises to a point under the nose line and dips on both sides.
  c.Polyline({{84, 136}, {92, 142}, {100, 134}, {108, 142}, {116, 136}}, 2.5, Hex(0x5A3024));
  for (double side : {-1.0, 1.0})
    for (auto [dx, dy] : {std::pair{12.0, 0.0}, {20.0, -3.0}, {18.0, 5.0}})
      c.FillCircle(100 + side * dx, 128 + dy, 1.4, Hex(0x8A6A4A));
  c.FillEllipse(100, 152, 12, 6, Hex(0xFBE6B8));  // chin
  c.Outline(kInk, 2);
  return c;
}

Canvas Elephant() {
  Canvas c(200, 192);
  const Rgb grey = Hex(0x8C94A4), dark = Hex(0x6C7484);
  // Far legs, body, near legs, tail.
  for (double x : {70.0, 140.0}) c.FillRect(x, 110, x + 22, 176, dark);
  c.Line(22, 92, 10, 128, 4, dark);
  c.FillCircle(10, 130, 4, kInk);
  Coverage body(0, 0, 200, 192);
  body.AddEllipse(84, 96, 72, 52);
  Lit(c, body, 84, 96, 72, grey);
  for (double x : {40.0, 108.0}) {
    Coverage leg(0, 0, 200, 192);
    leg.AddRect(x, 120, x + 26, 182);
    // Each near leg is lit around its own upper middle, and three toenails are set along its foot.
    Lit(c, leg, x + 13, 140, 30, grey);
    for (double k : {4.0, 11.0, 18.0}) c.FillEllipse(x + k + 2, 181, 3, 2, Hex(0xF0ECE0));
  }
  // Head, trunk curling up, tusk, the big ear, eye.
  Coverage head(0, 0, 200, 192);
  head.AddCircle(150, 70, 38);
  Lit(c, head, 150, 70, 38, grey);
  std::vector<Point> trunk;
  for (int i = 0; i <= 30; ++i) {
    // curl is 0 until t = 0.72, then rises to 1. At t = 1 the tip is at about (190, 158), 10 right
    // and 18 up from where the plain sweep would end.
    double t = i / 30.0, curl = std::max(0.0, t - 0.72) / 0.28;
    trunk.push_back({172 + 10 * std::sin(t * 2.2) + 10 * curl, 80 + t * 96 - 18 * curl * curl});
  }
  Tapered(c, trunk, 28, 11, grey);
  for (int i = 5; i < 26; i += 3) {
    Point p = trunk[i];
    // Wrinkles at i = 5, 8, up to 23, shortening from 11.5 to 6.1 pixels as the trunk narrows.
    c.Line(p.x - 7 + i * 0.15, p.y, p.x + 6 - i * 0.15, p.y, 1.5, dark);
  }
  Tapered(c, {{158, 100}, {166, 114}, {178, 120}, {190, 116}}, 8, 3, Hex(0xFAF4E4));
  Coverage ear(0, 0, 200, 192);
  // The ear is drawn after the head, so it lies over it; the pink polygon after it is the same
  // outline set inward.
  ear.AddPolygon({{126, 46}, {106, 40}, {90, 58}, {92, 96}, {106, 116}, {124, 108}, {134, 86}});
  Lit(c, ear, 112, 76, 40, Darken(grey, 0.1));
  c.FillPolygon({{122, 54}, {108, 50}, {98, 64}, {100, 92}, {110, 106}, {122, 98}, {128, 82}},
                Hex(0xC89AA8));
  Eye(c, 162, 60, 5);
  c.Line(154, 52, 168, 50, 2, dark);
  c.Outline(kInk, 2);
  return c;
}

Canvas Octopus() {
  Canvas c(200, 200);
  const Rgb body = Hex(0xB0449A), light = Hex(0xD878C4), cups = Hex(0xF4C0E6);
  // Eight arms, four to each side, waving down and curling out at the tips; the back ones
  // darker, the front ones with suckers.
  for (int pass = 0; pass < 2; ++pass)
    for (int k = pass; k < 4; k += 2)
      for (double side : {-1.0, 1.0}) {
        // Larger k starts further out, ends further out and ends higher: k = 0 runs from 100 ± 6
        // to (100 ± 22, 182), k = 3 from 100 ± 36 to (100 ± 88, 140).
        double bx = 100 + side * (6 + k * 10), ex = 100 + side * (22 + k * 22), ey = 182 - k * 14;
        std::vector<Point> arm;
        for (int s = 0; s <= 32; ++s) {
          double t = s / 32.0, curl = std::max(0.0, t - 0.7) / 0.3;
          double x = bx + (ex - bx) * t + side * 7 * std::sin(t * 4.5 + k);
          double y = 96 + (ey - 96) * t;
          // The tip rolls up outwards.
          x += side * 10 * std::sin(curl * 2.6);
          // Over the last 30 percent the tip rolls: at t = 1 it moves about 5 outward and about 22
          // up.
          y -= 12 * (1 - std::cos(curl * 2.6));
          arm.push_back({x, y});
        }
        Rgb col = pass ? Darken(body, 0.22) : body;
        Tapered(c, arm, 20, 4, col);
        if (pass) continue;
        for (int s = 4; s < 26; s += 4) {
          Point p = arm[s], q = arm[s + 1];
          double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy) + 1e-9;
          // (20 - 16 s / 32) runs from 20 at s = 0 to 4 at s = 32, the same range as the widths
          // given to Tapered. A third of it pushes the cup along the arm's normal, toward side;
          // 1e-9 above keeps len non-zero.
          double w = (20 - 16 * s / 32.0) * 0.3;
          c.FillCircle(p.x - dy / len * w * side, p.y + dx / len * w * side, 2, cups);
        }
      }
  // The head.
  Coverage head(0, 0, 200, 200);
  head.AddEllipse(100, 58, 52, 52);
  // Two separate Add calls combine by their maximum, so where the ellipses overlap there is no
  // hole.
  head.AddEllipse(100, 96, 38, 16);
  Lit(c, head, 100, 58, 52, body);
  for (auto [x, y, r] :
       {std::tuple{78.0, 30.0, 5.5}, {116.0, 22.0, 4.0}, {128.0, 44.0, 5.0}, {70.0, 56.0, 3.5}})
    c.FillCircle(x, y, r, light);
  Eye(c, 82, 74, 12);
  Eye(c, 118, 74, 12);
  c.Polyline({{91, 96}, {100, 101}, {109, 96}}, 3, kInk);
  c.FillCircle(68, 90, 4.5, Hex(0xE8709A));
  c.FillCircle(132, 90, 4.5, Hex(0xE8709A));
  // Bubbles rising beside it.
  for (auto [x, y, r] : {std::tuple{176.0, 40.0, 7.0}, {186.0, 18.0, 5.0}, {168.0, 12.0, 3.5}}) {
    c.FillCircle(x, y, r, Hex(0x7EC8F0));
    // The inner disc is 1.8 smaller, leaving a thin rim of the darker colour.
    c.FillCircle(x, y, r - 1.8, Hex(0xD8F0FC));
    c.FillCircle(x - r * 0.35, y - r * 0.35, r * 0.25, Hex(0xFFFFFF));
  }
  c.Outline(kInk, 2);
  return c;
}

}  // namespace

bool MakeLuvo(const std::string& folder) {
  const int rate = 22050;
  // Latin-1 bytes in the names. Because of &&, a failed write stops the rest from being tried.
  // Every sound uses the same 22050 rate, and plask.wav has no picture.
  return WriteBmp(InFolder(folder, "f\xE5gel.bmp"), Bird()) &&
         WriteBmp(InFolder(folder, "lejon.bmp"), Lion()) &&
         WriteBmp(InFolder(folder, "elefant.bmp"), Elephant()) &&
         WriteBmp(InFolder(folder,
                           "bl\xE4"
                           "ckfisk.bmp"),
                  Octopus()) &&
         WriteWave(InFolder(folder, "f\xE5gel.wav"), BirdSong(rate), rate) &&
         WriteWave(InFolder(folder, "lejon.wav"), LionRoar(rate), rate) &&
         WriteWave(InFolder(folder, "elefant.wav"), ElephantTrumpet(rate), rate) &&
         WriteWave(InFolder(folder, "plask.wav"), Splash(rate), rate);
}

}  // namespace zarn::makedata
