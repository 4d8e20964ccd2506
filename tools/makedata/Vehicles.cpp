#include "Vehicles.h"

#include <cmath>

namespace zarn::makedata {

namespace {

// Drawing coordinates of a 70 x 44 tank, placed at (ox, oy) and scaled by s.
struct Frame {
  Canvas& c;
  double ox, oy, s;
  double X(double x) const { return ox + x * s; }
  double Y(double y) const { return oy + y * s; }
  void Rect(double x0, double y0, double x1, double y1, Rgb col, double a = 1) const {
    c.FillRect(X(x0), Y(y0), X(x1), Y(y1), col, a);
  }
  void Poly(std::vector<Point> pts, Rgb col, double a = 1) const {
    for (auto& p : pts) p = {X(p.x), Y(p.y)};
    c.FillPolygon(pts, col, a);
  }
  void Circle(double x, double y, double r, Rgb col, double a = 1) const {
    c.FillCircle(X(x), Y(y), r * s, col, a);
  }
  void Stroke(double x0, double y0, double x1, double y1, double w, Rgb col, double a = 1) const {
    c.Line(X(x0), Y(y0), X(x1), Y(y1), w * s, col, a);
  }
};

void Tread(const Frame& f, double y0, double y1, int phase) {
  const Rgb rubber = Hex(0x2A2A2A), link = Hex(0x5C5C58), shine = Hex(0x7A7A74);
  f.Poly(
      {{3, y0 + 1}, {4, y0}, {66, y0}, {67, y0 + 1}, {67, y1 - 1}, {66, y1}, {4, y1}, {3, y1 - 1}},
      rubber);
  // Links every 7 units; they move with the upper run of the track, forwards.
  for (double x = 3 + phase - 7; x < 67; x += 7) {
    double a = std::max(x, 3.5), b = std::min(x + 3.5, 66.5);
    if (b > a) {
      f.Rect(a, y0 + 0.8, b, y1 - 0.8, link);
      f.Rect(a, y0 + 0.8, b, y0 + 2, shine);
    }
  }
}

void Hull(const Frame& f, const TankStyle& st) {
  // Shadowed rim, then the deck with a sloped front plate.
  f.Poly({{7, 10}, {58, 10}, {65, 14}, {65, 30}, {58, 34}, {7, 34}, {5, 32}, {5, 12}}, st.dark);
  f.Poly({{8, 11.5}, {57, 11.5}, {63, 15}, {63, 29}, {57, 32.5}, {8, 32.5}, {6.5, 31}, {6.5, 13}},
         st.hull);
  f.Poly({{55, 12}, {62.5, 15.5}, {62.5, 28.5}, {55, 32}}, st.light);
  // Engine deck grilles at the rear.
  for (int i = 0; i < 4; ++i) f.Rect(9 + i * 3, 14, 10.5 + i * 3, 30, st.dark);
  // Mudguards over the treads, headlights, a toolbox.
  f.Rect(6, 10, 64, 11.5, st.light);
  f.Rect(6, 32.5, 64, 34, st.dark);
  f.Circle(61, 13.2, 1.3, Hex(0xF0F0D0));
  f.Circle(61, 30.8, 1.3, Hex(0xF0F0D0));
  f.Rect(40, 27, 50, 31, st.dark);
  // The turret ring, for when the turret is turned away.
  f.Circle(20, 22, 8.5, st.dark);
  f.Circle(20, 22, 7, Scale(st.hull, 0.85));
}

void TurretShape(const Frame& f, const TankStyle& st) {
  const Rgb metal = Lighten(st.hull, 0.12);
  // A shadow on the hull below; on the turret's own sheet it falls on nothing and vanishes.
  f.Poly({{10, 17},
          {15, 12},
          {27, 12},
          {33, 16},
          {34.5, 24},
          {66, 24},
          {66, 27},
          {34, 27},
          {33, 32},
          {27, 36},
          {15, 36},
          {10, 31}},
         Rgb{}, 0.3);
  // Barrel from the mantlet to the muzzle brake.
  f.Rect(30, 20.2, 63, 23.8, Darken(metal, 0.35));
  f.Rect(30, 20.6, 63, 22, Lighten(metal, 0.2));
  f.Rect(62, 19, 67.5, 25, Darken(metal, 0.45));
  f.Rect(62, 19.5, 67, 21, metal);
  f.Rect(29, 17.5, 35, 26.5, Darken(metal, 0.25));
  // The turret body: a rounded cast shape around the ring at (20, 22).
  f.Poly({{9, 15},
          {14, 10},
          {26, 10},
          {32, 14},
          {33, 22},
          {32, 30},
          {26, 34},
          {14, 34},
          {9, 29},
          {7.5, 22}},
         Darken(metal, 0.5));
  f.Poly({{10, 15.5},
          {14.5, 11.5},
          {25.5, 11.5},
          {30.5, 15},
          {31.5, 22},
          {30.5, 29},
          {25.5, 32.5},
          {14.5, 32.5},
          {10, 28.5},
          {9, 22}},
         metal);
  f.Poly({{14.5, 11.5}, {25.5, 11.5}, {30.5, 15}, {31.5, 22}, {20, 20}}, Lighten(metal, 0.15));
  // Commander's hatch and a periscope.
  f.Circle(17, 17.5, 3.6, Darken(metal, 0.3));
  f.Circle(16.6, 17.1, 2.6, Lighten(metal, 0.12));
  f.Rect(22, 26, 26, 29, Darken(metal, 0.4));
}

}  // namespace

Canvas TankSheet(const TankStyle& style) {
  Canvas sheet(70 * 7, 44);
  for (int frame = 0; frame < 7; ++frame) {
    Canvas one(70, 44);
    Frame f{one, 0, 0, 1};
    Tread(f, 3, 12, frame);
    Tread(f, 32, 41, frame);
    Hull(f, style);
    sheet.Paste(one, frame * 70, 0);
  }
  return sheet;
}

Canvas Turret(const TankStyle& style) {
  Canvas one(70, 44);
  TurretShape(Frame{one, 0, 0, 1}, style);
  return one;
}

Canvas TankWithTurret(const TankStyle& style, int width, int height) {
  Canvas one(width, height);
  double s = std::min((width - 2) / 70.0, (height - 2) / 44.0);
  Frame f{one, (width - 70 * s) / 2, (height - 44 * s) / 2, s};
  Tread(f, 3, 12, 0);
  Tread(f, 32, 41, 0);
  Hull(f, style);
  TurretShape(f, style);
  return one;
}

Canvas CarSheet() {
  Canvas sheet(43 * 3, 25);
  const Rgb red = Hex(0xC8202A), darkRed = Hex(0x8A1018), light = Hex(0xF05A5A);
  for (int frame = 0; frame < 3; ++frame) {
    Canvas c(43, 25);
    // Tyres first, so the body overlaps their inner edges; their tread bars roll per frame.
    for (auto [x, y] : {std::pair{6.0, 1.5}, {6.0, 18.5}, {30.0, 1.5}, {30.0, 18.5}}) {
      c.FillRect(x, y, x + 8, y + 5, Hex(0x1C1C1C));
      for (double bx = x - 3 + frame; bx < x + 8; bx += 3)
        c.FillRect(std::max(bx, x + 0.5), y + 0.5, std::min(bx + 1.2, x + 7.5), y + 4.5,
                   Hex(0x4A4A4A));
    }
    // Body: long nose to the right, side pods, a rear wing.
    c.FillPolygon({{3, 8},
                   {9, 5.5},
                   {26, 5.5},
                   {36, 9},
                   {41.5, 11},
                   {41.5, 14},
                   {36, 16},
                   {26, 19.5},
                   {9, 19.5},
                   {3, 17}},
                  darkRed);
    c.FillPolygon({{4, 8.5},
                   {9.5, 6.5},
                   {25.5, 6.5},
                   {35.5, 10},
                   {40.5, 11.8},
                   {40.5, 13.2},
                   {35.5, 15},
                   {25.5, 18.5},
                   {9.5, 18.5},
                   {4, 16.5}},
                  red);
    c.FillPolygon({{9.5, 6.5}, {25.5, 6.5}, {35.5, 10}, {40.5, 11.8}, {9, 10}}, light);
    c.FillRect(1.5, 4, 5, 21, Hex(0x202020));  // rear wing
    c.FillRect(37, 7, 41, 18, Hex(0x2A2A2A));  // front wing
    c.FillRect(37, 8, 40.5, 9, Hex(0xF0F0F0));
    c.FillRect(37, 16, 40.5, 17, Hex(0xF0F0F0));
    // Cockpit with the driver's helmet, and a white stripe along the nose.
    c.FillEllipse(19, 12.5, 6, 3.6, Hex(0x181818));
    c.FillCircle(18, 12.5, 2.6, Hex(0xF2D230));
    c.FillCircle(17.4, 11.9, 1, Hex(0xFFF6B0));
    c.FillRect(25, 11.7, 38, 13.3, Hex(0xF4F4F4));
    sheet.Paste(c, frame * 43, 0);
  }
  return sheet;
}

}  // namespace zarn::makedata
