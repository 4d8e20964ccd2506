// A road or track centre line: straight edges between corner points, each corner rounded by a
// circular arc of its own radius, kept as a dense polyline with fast nearest-point queries
// (how far a pixel is from the line and where along it it lies).
#pragma once

#include <cstddef>
#include <vector>

#include "Coverage.h"

namespace zarn::makedata {

class Path {
 public:
  struct Corner {
    double x, y, radius;  // the first and last corner of an open path are not rounded
  };
  // `reach` bounds the queries: points farther than that from the line are only "far".
  Path(const std::vector<Corner>& corners, bool closed, double reach);

  struct Nearest {
    double distance;  // from the curve; reach + 1 when farther than `reach`
    double along;     // arc length of the nearest curve point from the first control point
    double side;      // > 0 left of the direction of travel (on the screen), < 0 right
  };
  Nearest Find(double x, double y) const;

  double Length() const { return length_; }
  Point At(double along) const;
  // Unit direction of travel at `along`.
  Point Direction(double along) const;
  // Radius of the curve at `along` (large on straights).
  double Radius(double along) const;
  // The arc length of the curve point nearest (x, y), searching the whole curve.
  double AlongOf(double x, double y) const;

 private:
  size_t Segment(double along) const;

  bool closed_;
  double reach_;
  std::vector<Point> points_;
  std::vector<double> along_;  // arc length at each point
  double length_ = 0;
  int cell_ = 16, gridW_ = 0, gridH_ = 0;
  double gridX_ = 0, gridY_ = 0;
  std::vector<std::vector<int>> grid_;  // segments near each cell
};

}  // namespace zarn::makedata
