// How much of each pixel a shape covers (0 to 1), over the shape's bounding box. Shapes added
// one after another combine by their maximum; a shape's own contours combine even-odd, so a
// contour inside another is a hole.
#pragma once

#include <vector>

namespace zarn::makedata {

struct Point {
  double x = 0, y = 0;
};

// The smallest box holding every point; for none, an empty box (x0 > x1).
struct Bounds {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
};
Bounds BoundsOf(const std::vector<Point>& points);

class Coverage {
 public:
  // Pixels [x0, x1) x [y0, y1).
  Coverage(int x0, int y0, int x1, int y1);

  int Left() const { return x0_; }
  int Top() const { return y0_; }
  int Right() const { return x0_ + w_; }
  int Bottom() const { return y0_ + h_; }
  float At(int x, int y) const;

  void AddContours(const std::vector<std::vector<Point>>& contours);
  void AddPolygon(const std::vector<Point>& points) { AddContours({points}); }
  void AddRect(double x0, double y0, double x1, double y1);
  // An ellipse turned by `angle` radians (counter-clockwise on the screen).
  void AddEllipse(double cx, double cy, double rx, double ry, double angle = 0);
  void AddCircle(double cx, double cy, double r) { AddEllipse(cx, cy, r, r); }
  // A stroke of the given width with round ends.
  void AddLine(double x0, double y0, double x1, double y1, double width);
  void AddPolyline(const std::vector<Point>& points, double width);

  // The points of an ellipse outline, for shapes built from several parts.
  static std::vector<Point> Ellipse(double cx, double cy, double rx, double ry, double angle = 0);

 private:
  int x0_, y0_, w_, h_;
  std::vector<float> cover_;
  std::vector<float> row_, diff_;
  std::vector<double> crossings_;
};

}  // namespace zarn::makedata
