// vorrel: the race track "bana.bmp", its collision map "kollision.bmp" and the car "bil.bmp".
// The car starts at (76, 340) facing up the left straight; the lap runs clockwise on the
// screen: up the left side, along the top, down the right, back along the bottom. In the
// collision map the track is 0, everything off it rough ground 0xF800, the kerbs of the bends
// slow zones 0xFFE0; three bands cross the track in driving order: the first checkpoint
// 0x07E0 on the top straight, the second 0x07FF on the bottom straight and the finish 0x001F
// just behind the start.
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

constexpr int kW = 800, kH = 600;
constexpr double kHalf = 44;     // half the track's width
constexpr double kKerb = 7;      // kerb width inside the track edge
constexpr double kBand = 10;     // checkpoint band length along the track
constexpr double kOverrun = 10;  // bands reach this far into the rough, so none can be skirted
constexpr uint16_t kYellow = 0xFFE0, kRed = 0xF800, kGreen = 0x07E0, kCyan = 0x07FF, kBlue = 0x001F;

Path TrackPath() {
  return Path({{97, 520, 60},
               {97, 90, 75},
               {430, 90, 50},
               {530, 200, 50},
               {720, 200, 70},
               {720, 340, 50},
               {600, 400, 50},
               {600, 520, 60}},
              true, 100);
}

// A band straight across the track at `along`, kBand long.
struct Band {
  Point centre, dir;
  bool Contains(double x, double y) const {
    double dx = x - centre.x, dy = y - centre.y;
    double a = dx * dir.x + dy * dir.y, c = -dx * dir.y + dy * dir.x;
    return std::abs(a) <= kBand / 2 && std::abs(c) <= kHalf + kOverrun;
  }
};

Band BandAt(const Path& track, double along) { return {track.At(along), track.Direction(along)}; }

// Per pixel of arc length: the radius of the bend there and which way it turns.
struct Bends {
  explicit Bends(const Path& track) {
    int n = static_cast<int>(track.Length()) + 1;
    radius.resize(n);
    right.resize(n);
    for (int i = 0; i < n; ++i) {
      radius[i] = track.Radius(i);
      Point a = track.Direction(i - 6), b = track.Direction(i + 6);
      right[i] = a.x * b.y - a.y * b.x > 0;  // clockwise on the screen
    }
  }
  bool Kerb(const Path::Nearest& n) const {
    return n.distance > kHalf - kKerb && n.distance <= kHalf && radius[Index(n)] < 160;
  }
  // The outside of a bend, where a car that runs wide ends up.
  bool Outside(const Path::Nearest& n) const {
    return radius[Index(n)] < 160 && (n.side > 0) == right[Index(n)];
  }
  size_t Index(const Path::Nearest& n) const {
    return std::min(radius.size() - 1, static_cast<size_t>(std::max(0.0, n.along)));
  }
  std::vector<double> radius;
  std::vector<bool> right;
};

void DrawCollision(Canvas& hit, const Path& track, const Bends& bends, const Band& finish,
                   const Band& green, const Band& cyan) {
  hit.Shade([&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
    if (finish.Contains(px, py)) return From565(kBlue);
    if (green.Contains(px, py)) return From565(kGreen);
    if (cyan.Contains(px, py)) return From565(kCyan);
    Path::Nearest n = track.Find(px, py);
    if (n.distance > kHalf) return From565(kRed);
    if (bends.Kerb(n)) return From565(kYellow);
    return Rgb{};
  });
}

void DrawTrack(Canvas& bana, const Path& track, const Bends& bends, const Band& finish,
               const Band& green, const Band& cyan) {
  Noise grain(201), turf(202);
  bana.Shade([&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
    Path::Nearest n = track.Find(px, py);
    // Mown grass in broad diagonal stripes.
    bool stripe = static_cast<int>(std::floor((x + y * 0.6) / 36)) % 2 == 0;
    Rgb grass = Mix(stripe ? Hex(0x3E8434) : Hex(0x4C9640), Hex(0x2E6A28),
                    0.35 * turf.Fractal(x / 12.0, y / 12.0, 3));
    Rgb off = grass;
    if (n.distance < kHalf + 24 && bends.Outside(n)) {
      Rgb gravel = Mix(Hex(0xC8B488), Hex(0xE2D2A8), grain.At(x / 1.5, y / 1.5));
      off = Mix(gravel, grass, std::clamp(n.distance - (kHalf + 22), 0.0, 1.0));
    }
    if (n.distance > kHalf + 1) return off;
    Rgb surface = Mix(Hex(0x4C4E54), Hex(0x62646A), grain.Fractal(x / 2.0, y / 2.0, 2));
    if (bends.Kerb(n)) {
      bool red = static_cast<int>(n.along / 12) % 2 == 0;
      surface = red ? Hex(0xD23A32) : Hex(0xF2F2F2);
    } else if (n.distance > kHalf - 3) {
      surface = Hex(0xEDEDED);  // edge line
    }
    double a;
    for (const Band* b : {&finish, &green, &cyan}) {
      if (!b->Contains(px, py) || n.distance > kHalf) continue;
      double dx = px - b->centre.x, dy = py - b->centre.y;
      a = dx * b->dir.x + dy * b->dir.y;
      double c = -dx * b->dir.y + dy * b->dir.x;
      if (b == &finish) {
        bool dark =
            (static_cast<int>(std::floor(a / 5 + 1)) + static_cast<int>(std::floor(c / 5 + 20))) %
            2;
        surface = dark ? Hex(0x1A1A1A) : Hex(0xF4F4F4);
      } else if (std::abs(a) < 1.6) {
        surface = Mix(surface, b == &green ? Hex(0x60E060) : Hex(0x60E0E0), 0.85);
      }
    }
    return Mix(surface, off, std::clamp(n.distance - kHalf + 0.5, 0.0, 1.0));
  });
}

void DrawScenery(Canvas& bana, const Path& track, const Bends& bends) {
  // Tyre walls behind the gravel of each bend.
  for (double s = 0; s < track.Length(); s += 7) {
    if (bends.radius[static_cast<size_t>(s)] >= 160) continue;
    Point p = track.At(s), d = track.Direction(s);
    double side = bends.right[static_cast<size_t>(s)] ? 1 : -1;  // toward the outside
    double off = kHalf + 28;
    double x = p.x + d.y * off * side, y = p.y - d.x * off * side;
    if (x < 6 || y < 6 || x > kW - 6 || y > kH - 6) continue;
    if (track.Find(x, y).distance < kHalf + 24) continue;
    bana.FillCircle(x, y, 3.6, Hex(0x141414));
    bana.FillCircle(x - 0.6, y - 0.6, 1.6, Hex(0x3A3A3A));
  }
  // A grandstand in the infield beside the start straight.
  const double gx = 170, gy = 250, gw = 40, gh = 170;
  bana.FillRect(gx + 3, gy + 4, gx + gw + 3, gy + gh + 4, Rgb{}, 0.35);
  bana.FillRect(gx, gy, gx + gw, gy + gh, Hex(0x8A8E96));
  Rng rng(203);
  const Rgb crowd[] = {Hex(0xE04040), Hex(0xF0D040), Hex(0x4070E0), Hex(0xF0F0F0), Hex(0x40B060)};
  for (double y = gy + 4; y < gy + gh - 3; y += 4)
    for (double x = gx + 3; x < gx + gw - 10; x += 3.5)
      if (rng.Unit() < 0.8) bana.FillCircle(x + rng.Signed() * 0.6, y, 1.3, crowd[rng.Int(0, 4)]);
  bana.FillRect(gx + gw - 9, gy, gx + gw, gy + gh, Hex(0xC8CCD4));  // the roof's edge
  for (double y = gy; y < gy + gh; y += 12)
    bana.FillRect(gx + gw - 9, y, gx + gw, y + 1.2, Hex(0x9A9EA6));
  // Trees in the infield and around the outside, clear of the track.
  for (int i = 0; i < 60; ++i) {
    double x = rng.Range(20, kW - 20), y = rng.Range(20, kH - 20), r = rng.Range(9, 15);
    if (track.Find(x, y).distance < kHalf + 38 + r) continue;
    if (x > gx - 20 && x < gx + gw + 20 && y > gy - 20 && y < gy + gh + 20) continue;
    if (x < 150 && y < 60) continue;
    TreeFromAbove(bana, rng, x, y, r, rng.Unit() < 0.5 ? Hex(0x2E6E2A) : Hex(0x3C7E30));
  }
  // The start box: the car's place on the grid.
  bana.FillRect(80, 324, 114, 327, Hex(0xF2F2F2));
  bana.FillRect(80, 324, 83, 338, Hex(0xF2F2F2));
  bana.FillRect(111, 324, 114, 338, Hex(0xF2F2F2));
  // The panel the lap and time are written on.
  bana.FillRect(5, 5, 137, 47, Hex(0x0A0C10), 0.85);
  bana.FillRect(5, 5, 137, 6.5, Hex(0x50545C));
  bana.FillRect(5, 45.5, 137, 47, Hex(0x50545C));
}

}  // namespace

bool MakeVorrel(const std::string& folder) {
  Path track = TrackPath();
  Bends bends(track);
  Band finish = BandAt(track, track.AlongOf(97, 389));
  Band green = BandAt(track, track.AlongOf(300, 90));
  Band cyan = BandAt(track, track.AlongOf(380, 520));
  Canvas hit(kW, kH, Rgb{});
  hit.SetHard(true);
  DrawCollision(hit, track, bends, finish, green, cyan);
  Canvas bana(kW, kH, Rgb{});
  DrawTrack(bana, track, bends, finish, green, cyan);
  DrawScenery(bana, track, bends);
  return WriteBmp(InFolder(folder, "bana.bmp"), bana) &&
         WriteBmp(InFolder(folder, "kollision.bmp"), hit) &&
         WriteBmp(InFolder(folder, "bil.bmp"), CarSheet());
}

}  // namespace zarn::makedata
