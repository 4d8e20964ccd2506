/*
 * Draws reusable scenery pieces onto a Canvas: ground below a ridge curve, clouds, trees seen from
 * the side and from above, stones and tapered strokes. Most pieces build a Coverage mask from
 * circles, ellipses or polygons and pass it to Canvas::Paint with a colour function that shades
 * each pixel by its position. The simpler pieces call the Canvas fill methods directly. Shadows
 * drawn with alpha below 0.5 only darken pixels that are already set, because Canvas::Cover leaves
 * an unset pixel alone when its coverage is below one half.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>

namespace zarn::makedata {

void PaintBelow(Canvas& canvas, const std::function<double(double)>& ridge,
                const std::function<Rgb(int, int, double)>& colour) {
  for (int x = 0; x < canvas.Width(); ++x) {
    // Samples the ridge at four points across the column. The highest of them (the smallest y)
    // decides the first row worth visiting, since no row above it can be covered.
    double r[4], top = 1e9;
    for (int s = 0; s < 4; ++s) {
      r[s] = ridge(x + (s + 0.5) / 4);
      top = std::min(top, r[s]);
    }
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    // Depth is measured from the ridge at the column's centre, so it is negative for pixel centres
    // just above the ridge along its anti-aliased edge.
    double mid = ridge(x + 0.5);
    for (int y = y0; y < canvas.Height(); ++y) {
      double cover = 0;
      // Each sample adds a quarter of the fraction of this row that lies below the ridge there.
      // With ridge samples 10.25, 10.5, 11 and 11, row 10 gets (0.75 + 0.5 + 0 + 0) / 4 = 0.3125.
      for (int s = 0; s < 4; ++s) cover += std::clamp(y + 1 - r[s], 0.0, 1.0) / 4;
      if (cover <= 0) continue;
      canvas.Cover(x, y, colour(x, y, y + 0.5 - mid), cover);
    }
  }
}

void Cloud(Canvas& canvas, Rng& rng, double cx, double cy, double size, Rgb light, Rgb shadow,
           double alpha) {
  // The number of puffs grows with size: 6 for sizes under 30, and 10 at size 120.
  int n = 6 + static_cast<int>(size / 30);
  struct Puff {
    double x, y, r;
  };
  std::vector<Puff> puffs;
  for (int i = 0; i < n; ++i) {
    double t = (i + 0.5) / n - 0.5;  // along the cloud
    // The radius shrinks by the factor 1 - 0.9|t|, down to about 0.6 at the ends, so the cloud
    // tapers.
    double r = size * (0.16 + 0.1 * rng.Unit()) * (1 - std::abs(t) * 0.9);
    // Puffs spread over 0.9 of the size. Central puffs are lifted up to half a radius more than
    // the end ones, which gives the cloud a domed top.
    puffs.push_back({cx + t * size * 0.9, cy - r * 0.35 * rng.Unit() - (0.5 - std::abs(t)) * r, r});
  }
  // The mask reaches size on either side and runs from 0.6 size above to 0.4 size below the
  // centre. Only its top-left corner is clamped, because Paint clips the rest to the canvas.
  int x0 = static_cast<int>(cx - size), x1 = static_cast<int>(cx + size);
  int y0 = static_cast<int>(cy - size * 0.6), y1 = static_cast<int>(cy + size * 0.4);
  Coverage body(std::max(0, x0), std::max(0, y0), x1, y1);
  // Each puff is 1.25 times wider than it is tall. Overlapping puffs do not add up, because
  // Coverage keeps the larger value per pixel.
  for (const Puff& p : puffs) body.AddEllipse(p.x, p.y, p.r * 1.25, p.r);
  // A flat base, as clouds have.
  body.AddEllipse(cx, cy, size * 0.5, size * 0.08);
  // The shade ramps from light at 0.35 size above the centre to shadow at 0.08 size below it. The
  // ramp is squared, so most of the cloud stays light and the darkening gathers near the base.
  double top = cy - size * 0.35, bottom = cy + size * 0.08;
  canvas.Paint(
      body,
      [&](int, int y) {
        double t = std::clamp((y - top) / (bottom - top), 0.0, 1.0);
        return Mix(light, shadow, t * t);
      },
      alpha);
}

void LeafyTree(Canvas& canvas, Rng& rng, double x, double baseY, double height, Rgb leaf,
               Rgb trunk) {
  // The trunk is a trapezoid 2w wide at the base, narrowing to w at 0.55 of the height, where w is
  // 0.09 of the height.
  double w = height * 0.09;
  canvas.FillPolygon({{x - w, baseY},
                      {x - w * 0.5, baseY - height * 0.55},
                      {x + w * 0.5, baseY - height * 0.55},
                      {x + w, baseY}},
                     trunk);
  canvas.Line(x, baseY - height * 0.45, x - height * 0.16, baseY - height * 0.7, w * 0.6, trunk);
  canvas.Line(x, baseY - height * 0.5, x + height * 0.14, baseY - height * 0.72, w * 0.6, trunk);
  // Crown centre and radius. The nine random blobs lie 0.2 to 0.75 r from this centre, spread
  // wider than they are tall.
  double cy = baseY - height * 0.68, r = height * 0.3;
  struct Blob {
    double x, y, r;
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 9; ++i) {
    double a = rng.Range(0, 6.2832), d = rng.Range(0.2, 0.75) * r;
    blobs.push_back(
        {x + std::cos(a) * d * 1.1, cy + std::sin(a) * d * 0.8, r * rng.Range(0.45, 0.65)});
  }
  // A last, larger blob slightly above the centre is painted over all the others.
  blobs.push_back({x, cy - r * 0.2, r * 0.7});
  Rgb dark = Darken(leaf, 0.35), bright = Lighten(leaf, 0.25);
  for (const Blob& b : blobs) {
    // Each blob gets its own mask, padded by 2 to 3 pixels, and its own shading. Later blobs paint
    // over earlier ones, so the crown shows as separate clumps.
    Coverage c(static_cast<int>(b.x - b.r - 2), static_cast<int>(b.y - b.r - 2),
               static_cast<int>(b.x + b.r + 3), static_cast<int>(b.y + b.r + 3));
    c.AddCircle(b.x, b.y, b.r);
    canvas.Paint(c, [&](int px, int py) {
      // Light from the upper right.
      double lx = (px - b.x) / b.r, ly = (py - b.y) / b.r;
      // lit is 0.5 at the blob's centre. A pixel at the right edge (lx 1, ly 0) gives 0.8, which
      // is Mix(leaf, bright, 0.6).
      double lit = std::clamp(0.5 + 0.5 * (lx * 0.6 - ly * 0.8), 0.0, 1.0);
      return lit < 0.5 ? Mix(dark, leaf, lit * 2) : Mix(leaf, bright, (lit - 0.5) * 2);
    });
  }
}

void Conifer(Canvas& canvas, double x, double baseY, double height, Rgb colour) {
  double w = height * 0.32;
  canvas.FillRect(x - height * 0.04, baseY - height * 0.15, x + height * 0.04, baseY,
                  Darken(colour, 0.5));
  for (int tier = 0; tier < 3; ++tier) {
    // The three tiers are each 0.45 of the height tall and sit 0.25 apart, with half-widths of
    // 0.32, 0.24 and 0.16 of the height. The top tip is 1.05 of the height above the base.
    double bottom = baseY - height * (0.1 + tier * 0.25);
    double top = bottom - height * 0.45;
    double half = w * (1 - tier * 0.25);
    canvas.FillPolygon({{x - half, bottom}, {x, top}, {x + half, bottom}}, colour);
    // The sunlit right half.
    canvas.FillPolygon({{x, top}, {x + half, bottom}, {x + half * 0.2, bottom}},
                       Lighten(colour, 0.12));
  }
}

void TreeFromAbove(Canvas& canvas, Rng& rng, double cx, double cy, double r, Rgb leaf) {
  // The shadow is offset down and left by 0.35 r at alpha 0.3. Being below half coverage, it only
  // darkens pixels that are already set.
  canvas.FillEllipse(cx - r * 0.35, cy + r * 0.35, r * 1.05, r, Rgb{0, 0, 0}, 0.3);
  Rgb dark = Darken(leaf, 0.3), bright = Lighten(leaf, 0.3);
  for (int i = 0; i < 7; ++i) {
    // Six blobs sit 0.45 r from the centre at steps of 0.9 radians plus a random offset. The
    // seventh (i == 6) is a larger blob on the centre, painted last.
    double a = i * 0.9 + rng.Unit(), d = i == 6 ? 0 : r * 0.45;
    double bx = cx + std::cos(a) * d, by = cy + std::sin(a) * d, br = r * (i == 6 ? 0.7 : 0.55);
    Coverage c(static_cast<int>(bx - br - 2), static_cast<int>(by - br - 2),
               static_cast<int>(bx + br + 3), static_cast<int>(by + br + 3));
    c.AddCircle(bx, by, br);
    canvas.Paint(c, [&](int px, int py) {
      // Brightest toward the upper right: a pixel br to the right of the blob's centre gets lit
      // 0.85.
      double lit = std::clamp(0.5 + 0.5 * ((px - bx) * 0.7 - (py - by) * 0.7) / br, 0.0, 1.0);
      return lit < 0.5 ? Mix(dark, leaf, lit * 2) : Mix(leaf, bright, (lit - 0.5) * 2);
    });
  }
}

void StoneFromAbove(Canvas& canvas, Rng& rng, double cx, double cy, double r, Rgb colour) {
  std::vector<Point> pts;
  int n = 9;
  for (int i = 0; i < n; ++i) {
    // Nine corners at even angles, with radii from 0.75 to 1.05 r and y squashed to 0.85, so the
    // ±1.2 r mask box always holds them.
    double a = 6.2832 * i / n, d = r * rng.Range(0.75, 1.05);
    pts.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d * 0.85});
  }
  std::vector<Point> shadow = pts;
  for (auto& p : shadow) {
    p.x -= r * 0.25;
    p.y += r * 0.3;
  }
  // At alpha 0.35 this shadow, too, only darkens pixels that are already set.
  canvas.FillPolygon(shadow, Rgb{0, 0, 0}, 0.35);
  Coverage c(static_cast<int>(cx - r * 1.2), static_cast<int>(cy - r * 1.2),
             static_cast<int>(cx + r * 1.2 + 1), static_cast<int>(cy + r * 1.2 + 1));
  c.AddPolygon(pts);
  Rgb dark = Darken(colour, 0.35), bright = Lighten(colour, 0.35);
  canvas.Paint(c, [&](int px, int py) {
    // One shading spans the whole stone. A pixel r to the right of and r above the centre gives
    // 0.5 + 0.6 × 2 / 1.4, which is clamped to 1.
    double lit = std::clamp(0.5 + 0.6 * ((px - cx) - (py - cy)) / (r * 1.4), 0.0, 1.0);
    return lit < 0.5 ? Mix(dark, colour, lit * 2) : Mix(colour, bright, (lit - 0.5) * 2);
  });
}

std::vector<Point> TaperedOutline(const std::vector<Point>& points, double from, double to) {
  std::vector<Point> left, right;
  size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // The direction runs from the previous point to the next one, and each end uses its single
    // neighbour. When len is 0, dx and dy are 0 too, so that outline vertex falls on the point
    // itself.
    const Point& a = points[i == 0 ? 0 : i - 1];
    const Point& b = points[i + 1 < n ? i + 1 : n - 1];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len < 1e-9) len = 1;
    // The half-width is interpolated by index, not by distance. Three points going from 4 to 2
    // give half-widths 2, 1.5 and 1. A single point uses from.
    double w = (from + (to - from) * (n > 1 ? double(i) / (n - 1) : 0)) / 2;
    left.push_back({points[i].x - dy / len * w, points[i].y + dx / len * w});
    right.push_back({points[i].x + dy / len * w, points[i].y - dx / len * w});
  }
  // The left side forward, then the right side backward, closes one loop around the stroke. Empty
  // input gives an empty outline.
  left.insert(left.end(), right.rbegin(), right.rend());
  return left;
}

void Tapered(Canvas& canvas, const std::vector<Point>& points, double from, double to, Rgb colour) {
  if (points.empty()) return;
  canvas.FillPolygon(TaperedOutline(points, from, to), colour);
  // Both ends get round caps of half their width.
  canvas.FillCircle(points.front().x, points.front().y, from / 2, colour);
  canvas.FillCircle(points.back().x, points.back().y, to / 2, colour);
}

}  // namespace zarn::makedata
