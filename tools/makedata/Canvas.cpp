/*
 * Keeps a pixel grid with a parallel set flag for each pixel, and draws into it. Each shape method
 * builds a Coverage mask inside a box clamped to the canvas, fills the mask, and hands it to
 * Paint. Paint sends every covered pixel through Cover, which blends or writes hard depending on
 * the set flag and hard_. Paste, Mirrored and Crop copy only set pixels, so transparency carries
 * over, and ToRgb turns unset pixels into the colour key.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace zarn::makedata {

Canvas::Canvas(int width, int height)
    : w_(width),
      h_(height),
      pixels_(static_cast<size_t>(width) * height),
      set_(pixels_.size(), 0) {}

Canvas::Canvas(int width, int height, Rgb fill)
    : w_(width),
      h_(height),
      pixels_(static_cast<size_t>(width) * height, fill),
      set_(pixels_.size(), 1) {}

void Canvas::Set(int x, int y, Rgb c) {
  if (!Contains(x, y)) return;
  pixels_[Index(x, y)] = c;
  set_[Index(x, y)] = 1;
}

void Canvas::Cover(int x, int y, Rgb c, double coverage) {
  if (!Contains(x, y) || coverage <= 0) return;
  size_t i = Index(x, y);
  // An unset pixel, or any pixel of a hard canvas, has nothing to blend with. The colour is
  // written whole when the pixel is at least half covered, and otherwise the pixel is left alone.
  // Edges against unset pixels therefore stay hard, and anything drawn with alpha below 0.5 never
  // shows there.
  if (hard_ || !set_[i]) {
    if (coverage >= 0.5) {
      pixels_[i] = c;
      set_[i] = 1;
    }
    return;
  }
  // Blending example: blue over red at 0.25 coverage gives (191, 0, 64).
  pixels_[i] = coverage >= 1 ? c : Mix(pixels_[i], c, coverage);
}

void Canvas::Fill(Rgb c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
  std::fill(set_.begin(), set_.end(), 1);
}

void Canvas::Paint(const Coverage& shape, Rgb c, double alpha) {
  Paint(
      shape, [c](int, int) { return c; }, alpha);
}

void Canvas::Paint(const Coverage& shape, const std::function<Rgb(int, int)>& colour,
                   double alpha) {
  // Only the mask's box, clipped to the canvas, is visited. colour is called only where coverage
  // is positive, and the coverage used is the mask value times alpha.
  int x0 = std::max(0, shape.Left()), x1 = std::min(w_, shape.Right());
  int y0 = std::max(0, shape.Top()), y1 = std::min(h_, shape.Bottom());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float a = shape.At(x, y);
      if (a > 0) Cover(x, y, colour(x, y), a * alpha);
    }
}

void Canvas::Shade(const std::function<Rgb(int, int)>& colour) {
  // This uses Set, so afterwards every pixel is set.
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Set(x, y, colour(x, y));
}

namespace {
// Float extents become an integer box one pixel wider at the left and top and two at the right and
// bottom, clipped to the canvas. For example, x from 3.2 to 7.5 gives columns 2 to 10.
Coverage Box(double x0, double y0, double x1, double y1, int w, int h) {
  return Coverage(std::max(0, static_cast<int>(std::floor(x0)) - 1),
                  std::max(0, static_cast<int>(std::floor(y0)) - 1),
                  std::min(w, static_cast<int>(std::ceil(x1)) + 2),
                  std::min(h, static_cast<int>(std::ceil(y1)) + 2));
}
// Pads the points' bounds by pad on every side; Polyline passes the full stroke width.
Coverage Box(const std::vector<Point>& pts, double pad, int w, int h) {
  if (pts.empty()) return Coverage(0, 0, 0, 0);
  const Bounds b = BoundsOf(pts);
  return Box(b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad, w, h);
}
}  // namespace

void Canvas::FillRect(double x0, double y0, double x1, double y1, Rgb c, double alpha) {
  Coverage cov = Box(x0, y0, x1, y1, w_, h_);
  cov.AddRect(x0, y0, x1, y1);
  Paint(cov, c, alpha);
}

void Canvas::FillPolygon(const std::vector<Point>& points, Rgb c, double alpha) {
  Coverage cov = Box(points, 0, w_, h_);
  cov.AddPolygon(points);
  Paint(cov, c, alpha);
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgb c, double alpha,
                         double angle) {
  // A square with the larger radius holds the ellipse at any angle.
  double r = std::max(rx, ry);
  Coverage cov = Box(cx - r, cy - r, cx + r, cy + r, w_, h_);
  cov.AddEllipse(cx, cy, rx, ry, angle);
  Paint(cov, c, alpha);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha) {
  Polyline({{x0, y0}, {x1, y1}}, width, c, alpha);
}

void Canvas::Polyline(const std::vector<Point>& points, double width, Rgb c, double alpha) {
  Coverage cov = Box(points, width, w_, h_);
  cov.AddPolyline(points, width);
  Paint(cov, c, alpha);
}

void Canvas::Outline(Rgb c, double radius) {
  // Takes a snapshot of the set flags, so pixels outlined in this pass do not count as silhouette
  // and the outline does not keep growing outward.
  std::vector<uint8_t> was = set_;
  int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (was[Index(x, y)]) continue;
      bool near = false;
      for (int dy = -r; dy <= r && !near; ++dy)
        for (int dx = -r; dx <= r && !near; ++dx) {
          // Disc test: radius 1 reaches the four direct neighbours. Radius 1.5 also reaches the
          // diagonals (2 ≤ 2.25) but nothing two steps away.
          if (dx * dx + dy * dy > radius * radius) continue;
          int sx = x + dx, sy = y + dy;
          near = Contains(sx, sy) && was[Index(sx, sy)];
        }
      if (near) Set(x, y, c);
    }
}

void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.h_; ++sy)
    for (int sx = 0; sx < src.w_; ++sx)
      if (src.IsSet(sx, sy)) Set(x + sx, y + sy, src.At(sx, sy));
}

void Canvas::PasteTurned(const Canvas& src, double cx, double cy, double angle, double scale) {
  double ca = std::cos(angle), sa = std::sin(angle);
  // The box's half-size is half the source's diagonal, scaled, plus 2 pixels, which is enough for
  // any turn.
  double half = std::hypot(src.w_, src.h_) * scale / 2 + 2;
  int x0 = std::max(0, static_cast<int>(cx - half)), x1 = std::min(w_, static_cast<int>(cx + half));
  int y0 = std::max(0, static_cast<int>(cy - half)), y1 = std::min(h_, static_cast<int>(cy + half));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // 2 x 2 samples per pixel, each mapped back into the source.
      double r = 0, g = 0, b = 0;
      int hits = 0;
      for (int s = 0; s < 4; ++s) {
        double dx = x + 0.25 + 0.5 * (s & 1) - cx, dy = y + 0.25 + 0.5 * (s >> 1) - cy;
        // Each destination sample is turned back and unscaled into source coordinates, then read
        // from the nearest source pixel.
        double u = (dx * ca - dy * sa) / scale + src.w_ / 2.0;
        double v = (dx * sa + dy * ca) / scale + src.h_ / 2.0;
        int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
        if (!src.Contains(iu, iv) || !src.IsSet(iu, iv)) continue;
        Rgb c = src.At(iu, iv);
        r += c.r;
        g += c.g;
        b += c.b;
        ++hits;
      }
      // The colour is the mean of the samples that hit set source pixels, and the coverage is hits
      // / 4. Over unset pixels, at least two of the four samples must hit.
      if (hits)
        Cover(x, y, Rgb{ClampByte(r / hits), ClampByte(g / hits), ClampByte(b / hits)}, hits / 4.0);
    }
}

Canvas Canvas::Mirrored() const {
  // Starts with every pixel unset, so transparent source pixels stay transparent; Crop likewise
  // leaves areas outside the source unset.
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (IsSet(x, y)) out.Set(w_ - 1 - x, y, At(x, y));
  return out;
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx)
      if (Contains(x + sx, y + sy) && IsSet(x + sx, y + sy)) out.Set(sx, sy, At(x + sx, y + sy));
  return out;
}

std::vector<uint32_t> Canvas::ToRgb(Rgb key) const {
  std::vector<uint32_t> out(pixels_.size());
  uint16_t key565 = To565(key);
  for (size_t i = 0; i < out.size(); ++i) {
    Rgb c = set_[i] ? pixels_[i] : key;
    // Moving green by 4 always changes its top six bits by one, so the 565 value leaves the key's.
    // With key (255, 0, 255), the pixel (250, 3, 251) matches it and becomes (250, 7, 251).
    if (set_[i] && To565(c) == key565) c.g = static_cast<uint8_t>(c.g < 128 ? c.g + 4 : c.g - 4);
    out[i] = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
  }
  return out;
}

}  // namespace zarn::makedata
