/*
 * Builds anti-aliased coverage masks: one float per pixel within a fixed box, filled by
 * scan-converting closed polygons. Lines, circles, ellipses and rectangles are all turned into
 * polygons first. Each add merges into the mask with a per-pixel maximum, so overlapping shapes
 * form a union rather than a sum. row_, diff_ and crossings_ are scratch buffers reused across
 * rows and calls.
 */
#include "Coverage.h"

#include <algorithm>
#include <cmath>

namespace zarn::makedata {

namespace {
constexpr int kSubRows = 4;  // vertical samples per pixel; horizontal coverage is exact
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Coverage::Coverage(int x0, int y0, int x1, int y1)
    : x0_(x0), y0_(y0), w_(std::max(0, x1 - x0)), h_(std::max(0, y1 - y0)) {
  cover_.assign(static_cast<size_t>(w_) * h_, 0.0f);
  row_.resize(w_ + 2);
  diff_.resize(w_ + 2);
}

float Coverage::At(int x, int y) const {
  x -= x0_;
  y -= y0_;
  // Positions outside the box read as 0, so callers may query anywhere.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0.0f;
  return cover_[static_cast<size_t>(y) * w_ + x];
}

Bounds BoundsOf(const std::vector<Point>& points) {
  Bounds b;
  for (const Point& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

void Coverage::AddContours(const std::vector<std::vector<Point>>& contours) {
  double top = 1e18, bottom = -1e18;
  for (const auto& c : contours)
    for (const auto& p : c) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  // Only pixel rows between the contours' top and bottom, clipped to the box, are scanned.
  int ry0 = std::max(0, static_cast<int>(std::floor(top)) - y0_);
  int ry1 = std::min(h_, static_cast<int>(std::ceil(bottom)) + 1 - y0_);
  const float part = 1.0f / kSubRows;
  for (int ry = ry0; ry < ry1; ++ry) {
    std::fill(row_.begin(), row_.end(), 0.0f);
    std::fill(diff_.begin(), diff_.end(), 0.0f);
    bool any = false;
    for (int s = 0; s < kSubRows; ++s) {
      // Four sub-scanlines sit at quarter-pixel centres, and each span found on one adds 0.25
      // times its length.
      double sy = y0_ + ry + (s + 0.5) / kSubRows;
      crossings_.clear();
      for (const auto& c : contours) {
        size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
          const Point& a = c[i];
          const Point& b = c[(i + 1) % n];
          // Half-open test: horizontal edges never count, and a vertex lying on the scanline
          // counts only once.
          if ((a.y <= sy) == (b.y <= sy)) continue;
          crossings_.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y) - x0_);
        }
      }
      std::sort(crossings_.begin(), crossings_.end());
      // The sorted crossings pair up into inside spans (the even-odd rule), so nested contours cut
      // holes.
      for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
        double xa = std::clamp(crossings_[i], 0.0, static_cast<double>(w_));
        double xb = std::clamp(crossings_[i + 1], 0.0, static_cast<double>(w_));
        if (xb <= xa) continue;
        any = true;
        int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        if (ia == ib) {
          row_[ia] += static_cast<float>(xb - xa) * part;
          continue;
        }
        // End pixels get their exact fraction, and the full pixels between them are marked in a
        // difference array. For a span from 2.3 to 5.6, pixel 2 gets 0.7 × 0.25 and pixel 5 gets
        // 0.6 × 0.25. diff_ gets +0.25 at 3 and −0.25 at 5, which gives pixels 3 and 4 0.25 each.
        row_[ia] += static_cast<float>(ia + 1 - xa) * part;
        diff_[ia + 1] += part;
        diff_[ib] -= part;
        if (ib < w_) row_[ib] += static_cast<float>(xb - ib) * part;
      }
    }
    if (!any) continue;
    float run = 0;
    float* out = &cover_[static_cast<size_t>(ry) * w_];
    for (int x = 0; x < w_; ++x) {
      run += diff_[x];
      // The running sum of diff_ adds the full-pixel coverage. The value is capped at 1 and merged
      // into the mask by maximum.
      float v = std::min(1.0f, row_[x] + run);
      if (v > out[x]) out[x] = v;
    }
  }
}

void Coverage::AddRect(double x0, double y0, double x1, double y1) {
  AddPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

std::vector<Point> Coverage::Ellipse(double cx, double cy, double rx, double ry, double angle) {
  // The point count is about twice rx + ry, kept between 16 and 256; a circle of radius 10 gets 40
  // points.
  int n = std::clamp(static_cast<int>((rx + ry) * 2), 16, 256);
  double ca = std::cos(angle), sa = std::sin(angle);
  std::vector<Point> pts(n);
  for (int i = 0; i < n; ++i) {
    double t = 2 * kPi * i / n;
    double ex = rx * std::cos(t), ey = ry * std::sin(t);
    // Because y grows downward, a positive angle turns the ellipse counter-clockwise on screen.
    pts[i] = {cx + ex * ca + ey * sa, cy - ex * sa + ey * ca};
  }
  return pts;
}

void Coverage::AddEllipse(double cx, double cy, double rx, double ry, double angle) {
  AddPolygon(Ellipse(cx, cy, rx, ry, angle));
}

void Coverage::AddLine(double x0, double y0, double x1, double y1, double width) {
  double r = width / 2, dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  if (len > 1e-9) {
    double nx = -dy / len * r, ny = dx / len * r;
    // The rectangle reaches r on each side of the segment. A zero-length segment skips it and
    // draws only the end circles.
    AddPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
  }
  AddCircle(x0, y0, r);
  AddCircle(x1, y1, r);
}

void Coverage::AddPolyline(const std::vector<Point>& points, double width) {
  // Each segment is added on its own. Shared ends overlap, but the maximum merge keeps the joints
  // even. Fewer than two points add nothing.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    AddLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width);
}

}  // namespace zarn::makedata
