// A picture being drawn. Pixels are either set (part of the picture) or unset (transparent:
// written as the colour key). Shapes are anti-aliased among set pixels, but meet unset pixels
// with a hard edge, so no sprite gets a fringe that blends toward the key; a hard canvas never
// blends at all, which collision maps need.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Colour.h"
#include "Coverage.h"

namespace zarn::makedata {

class Canvas {
 public:
  // All pixels unset.
  Canvas(int width, int height);
  // All pixels set to `fill`.
  Canvas(int width, int height, Rgb fill);

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgb At(int x, int y) const { return pixels_[Index(x, y)]; }
  bool IsSet(int x, int y) const { return set_[Index(x, y)] != 0; }
  void SetHard(bool hard) { hard_ = hard; }

  void Set(int x, int y, Rgb c);
  // Lays `c` over the pixel with the given coverage (0 to 1).
  void Cover(int x, int y, Rgb c, double coverage);

  void Fill(Rgb c);
  void Paint(const Coverage& shape, Rgb c, double alpha = 1);
  // Paints with a colour chosen per pixel (shading, gradients, textures).
  void Paint(const Coverage& shape, const std::function<Rgb(int, int)>& colour, double alpha = 1);
  // Every pixel, set or not, gets `colour(x, y)`.
  void Shade(const std::function<Rgb(int, int)>& colour);

  void FillRect(double x0, double y0, double x1, double y1, Rgb c, double alpha = 1);
  void FillPolygon(const std::vector<Point>& points, Rgb c, double alpha = 1);
  void FillEllipse(double cx, double cy, double rx, double ry, Rgb c, double alpha = 1,
                   double angle = 0);
  void FillCircle(double cx, double cy, double r, Rgb c, double alpha = 1) {
    FillEllipse(cx, cy, r, r, c, alpha);
  }
  void Line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha = 1);
  void Polyline(const std::vector<Point>& points, double width, Rgb c, double alpha = 1);

  // Unset pixels within `radius` of a set pixel become `c`: an outline around the silhouette.
  void Outline(Rgb c, double radius);
  // Copies the set pixels of `src` with its top-left corner at (x, y).
  void Paste(const Canvas& src, int x, int y);
  // Draws `src` turned by `angle` (counter-clockwise) and scaled, its centre at (cx, cy).
  void PasteTurned(const Canvas& src, double cx, double cy, double angle, double scale = 1);
  Canvas Mirrored() const;
  Canvas Crop(int x, int y, int w, int h) const;

  // 0x00RRGGBB per pixel, rows from the top; unset pixels are `key`, and a set pixel that would
  // convert to the key's 16-bit value is moved off it.
  std::vector<uint32_t> ToRgb(Rgb key = kKey) const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  Coverage Bounds() const { return Coverage(0, 0, w_, h_); }

  int w_, h_;
  bool hard_ = false;
  std::vector<Rgb> pixels_;
  std::vector<uint8_t> set_;
};

}  // namespace zarn::makedata
