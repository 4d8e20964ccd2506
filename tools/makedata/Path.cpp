/*
 * Turns corner points into a dense polyline. For each rounded corner it samples a circular arc
 * that is tangent to both edges, stores the running arc length at every point, and builds a grid
 * of 16-unit cells that lists every segment lying within `reach` of each cell. Find looks only at
 * the segments listed for the query's own cell. At, Direction and Radius map an arc length to a
 * segment through Segment and interpolate along it. AlongOf ignores the grid and scans every
 * segment.
 */
#include "Path.h"

#include <algorithm>
#include <cmath>

namespace zarn::makedata {

Path::Path(const std::vector<Corner>& corners, bool closed, double reach)
    : closed_(closed), reach_(reach) {
  long n = static_cast<long>(corners.size());
  // Indices wrap, so for corner 0 the previous corner is the last one; only closed paths reach the
  // wrapped neighbours.
  auto corner = [&](long i) { return corners[((i % n) + n) % n]; };
  for (long i = 0; i < n; ++i) {
    Corner c = corner(i);
    // An open path keeps its two end corners as plain points, with no arc.
    if (!closed && (i == 0 || i == n - 1)) {
      points_.push_back({c.x, c.y});
      continue;
    }
    Corner a = corner(i - 1), b = corner(i + 1);
    double ax = c.x - a.x, ay = c.y - a.y, bx = b.x - c.x, by = b.y - c.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    ax /= la;
    ay /= la;
    bx /= lb;
    by /= lb;
    // This is the signed turn angle between the unit edge directions, taken from their cross
    // product (sine) and dot product (cosine). A straight run through the corner gives 0.
    double turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    // This is how far back along the incoming edge the arc starts. For example, a 90° turn with
    // radius 100 gives 100 · tan(45°) = 100.
    double cut = c.radius * std::tan(std::abs(turn) / 2);
    // The arc's centre lies on the inside of the turn, `radius` from both edges.
    double sign = turn > 0 ? 1 : -1;
    double sx = c.x - ax * cut, sy = c.y - ay * cut;
    // The centre lies one radius from the tangent point, along the incoming edge's normal (-ay,
    // ax). `sign` flips it to whichever side the path turns toward.
    double ox = sx - ay * sign * c.radius, oy = sy + ax * sign * c.radius;
    double start = std::atan2(sy - oy, sx - ox);
    // There is about one step per 4 units of arc. A 90° turn of radius 100 (about 157 units long)
    // gives 39 steps, and tight turns get at least 2.
    int steps = std::max(2, static_cast<int>(std::abs(turn) * c.radius / 4));
    for (int k = 0; k <= steps; ++k) {
      double t = start + turn * k / steps;
      points_.push_back({ox + std::cos(t) * c.radius, oy + std::sin(t) * c.radius});
    }
  }
  // A closed path repeats its first point, so the last segment closes the loop and counts toward
  // the length.
  if (closed) points_.push_back(points_.front());
  along_.resize(points_.size());
  for (size_t i = 1; i < points_.size(); ++i)
    along_[i] = along_[i - 1] +
                std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
  length_ = along_.back();

  const Bounds box = BoundsOf(points_);
  // The grid reaches `reach` plus one cell beyond the curve's bounds, and `+ 2` covers the
  // truncation. Any point within `reach` of the curve therefore falls inside the grid.
  gridX_ = box.x0 - reach - cell_;
  gridY_ = box.y0 - reach - cell_;
  gridW_ = static_cast<int>((box.x1 - gridX_ + reach) / cell_) + 2;
  gridH_ = static_cast<int>((box.y1 - gridY_ + reach) / cell_) + 2;
  grid_.resize(static_cast<size_t>(gridW_) * gridH_);
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const Point &a = points_[i], &b = points_[i + 1];
    // A segment is listed in every cell that its bounding box, grown by `reach`, overlaps. A
    // cell's list therefore holds every segment that could be within `reach` of any point in that
    // cell.
    int cx0 = static_cast<int>((std::min(a.x, b.x) - reach - gridX_) / cell_);
    int cx1 = static_cast<int>((std::max(a.x, b.x) + reach - gridX_) / cell_);
    int cy0 = static_cast<int>((std::min(a.y, b.y) - reach - gridY_) / cell_);
    int cy1 = static_cast<int>((std::max(a.y, b.y) + reach - gridY_) / cell_);
    for (int cy = std::max(0, cy0); cy <= std::min(gridH_ - 1, cy1); ++cy)
      for (int cx = std::max(0, cx0); cx <= std::min(gridW_ - 1, cx1); ++cx)
        grid_[static_cast<size_t>(cy) * gridW_ + cx].push_back(static_cast<int>(i));
  }
}

Path::Nearest Path::Find(double x, double y) const {
  // This is the default result for points outside the grid or with no listed segment: distance
  // `reach + 1`, along 0.
  Nearest best{reach_ + 1, 0, 0};
  int cx = static_cast<int>(std::floor((x - gridX_) / cell_));
  int cy = static_cast<int>(std::floor((y - gridY_) / cell_));
  if (cx < 0 || cy < 0 || cx >= gridW_ || cy >= gridH_) return best;
  double bestSq = 1e18;
  for (int i : grid_[static_cast<size_t>(cy) * gridW_ + cx]) {
    const Point &a = points_[i], &b = points_[i + 1];
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The projection onto the segment is clamped to its ends. A zero-length segment uses its start
    // point.
    double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    double px = a.x + dx * t - x, py = a.y + dy * t - y, d2 = px * px + py * py;
    if (d2 >= bestSq) continue;
    bestSq = d2;
    best.along = along_[i] + t * (along_[i + 1] - along_[i]);
    // Screen y grows downwards, so "left of travel" is the cross product's sign flipped.
    best.side = (dx * (y - a.y) - dy * (x - a.x)) < 0 ? 1 : -1;
  }
  double d = std::sqrt(bestSq);
  // If the nearest point is beyond `reach`, distance stays `reach + 1`, but along and side still
  // come from the closest listed segment.
  if (d <= reach_) best.distance = d;
  return best;
}

size_t Path::Segment(double along) const {
  if (closed_) along = std::fmod(std::fmod(along, length_) + length_, length_);
  along = std::clamp(along, 0.0, length_);
  size_t i = std::upper_bound(along_.begin(), along_.end(), along) - along_.begin();
  // upper_bound finds the first stored length past `along`, and the segment starts one point
  // earlier. The clamp maps `along == length_` onto the last segment instead of past it.
  return std::clamp<size_t>(i == 0 ? 0 : i - 1, 0, points_.size() - 2);
}

Point Path::At(double along) const {
  if (closed_) along = std::fmod(std::fmod(along, length_) + length_, length_);
  size_t i = Segment(along);
  double span = along_[i + 1] - along_[i];
  double t = span > 0 ? std::clamp((along - along_[i]) / span, 0.0, 1.0) : 0;
  return {points_[i].x + (points_[i + 1].x - points_[i].x) * t,
          points_[i].y + (points_[i + 1].y - points_[i].y) * t};
}

Point Path::Direction(double along) const {
  // The direction comes from a chord spanning 4 units of arc, which smooths over the kinks between
  // polyline points.
  Point a = At(along - 2), b = At(along + 2);
  double len = std::hypot(b.x - a.x, b.y - a.y);
  return len > 0 ? Point{(b.x - a.x) / len, (b.y - a.y) / len} : Point{1, 0};
}

double Path::Radius(double along) const {
  Point a = Direction(along - 6), b = Direction(along + 6);
  double turn = std::abs(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y));
  // Radius is arc length divided by turn angle: 12 units of arc turning 0.12 rad gives 100.
  // Near-straight stretches report 1e9.
  return turn > 1e-6 ? 12 / turn : 1e9;
}

double Path::AlongOf(double x, double y) const {
  double best = 1e18, at = 0;
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const Point &a = points_[i], &b = points_[i + 1];
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    double d = std::hypot(a.x + dx * t - x, a.y + dy * t - y);
    if (d < best) {
      best = d;
      at = along_[i] + t * (along_[i + 1] - along_[i]);
    }
  }
  return at;
}

}  // namespace zarn::makedata
