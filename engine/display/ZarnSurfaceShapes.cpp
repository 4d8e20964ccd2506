// Outlines and simple shapes drawn through the pixel routines: rectangles, rounded rectangles,
// lines, smoothed lines, circles and filled circles. Colours are raw pixel values.
//
// Positions are worked out in 64 bits, so centres and radii near the ends of int neither
// overflow nor wrap round onto the surface; a point that does not fit an int is off every
// surface and is passed on clamped, which the routines' clipping then drops.
#include <climits>
#include <cmath>
#include <cstdint>

#include "display/ZarnSurface.h"

namespace {

int Clamp(int64_t v) {
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

// A line's position truncated toward zero, clamped like Clamp.
int Truncate(double v) {
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// A vertical or horizontal line, on a surface the caller locked, through the straight
// routines; true when it was one, with the lock depth left after unlocking in *left.
bool StraightLine(ZarnSurface* s, int x1, int y1, int x2, int y2, DWORD colour, int* left) {
  if (x1 == x2) {
    s->VLine(y1, y2, x1, colour);
  } else if (y1 == y2) {
    s->HLine(x1, x2, y1, colour);
  } else {
    return false;
  }
  *left = s->Unlock();
  return true;
}

// The integer part of sqrt(r2 - k2) + 0.5; the caller keeps k2 <= r2.
int64_t Half(int64_t r2, int64_t k2) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(r2 - k2)) + 0.5);
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

void SwapInt(int* a, int* b) {
  int t = *a;
  *a = *b;
  *b = t;
}

int ZarnSurface::Rect(int x1, int y1, int x2, int y2, DWORD colour) {
  if (Lock() < 0) return -1;
  HLine(x1, x2, y1, colour);
  HLine(x1, x2, y2, colour);
  VLine(y1, y2, x1, colour);
  VLine(y1, y2, x2, colour);
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::FrameRoundRect(int x1, int y1, int x2, int y2, int radius, DWORD colour) {
  if (radius < 0) return -1;
  if (x1 > x2) SwapInt(&x1, &x2);
  if (y1 > y2) SwapInt(&y1, &y2);
  if (Lock() < 0) return -1;
  const int64_t r = radius;
  HLine(Clamp(x1 + r), Clamp(x2 - r), y1, colour);
  HLine(Clamp(x1 + r), Clamp(x2 - r), y2, colour);
  VLine(Clamp(y1 + r), Clamp(y2 - r), x1, colour);
  VLine(Clamp(y1 + r), Clamp(y2 - r), x2, colour);

  const int64_t left = x1 + r, right = x2 - r, top = y1 + r, bottom = y2 - r;
  auto put = [&](int64_t x, int64_t y) { PutPixel(Clamp(x), Clamp(y), colour); };
  const int64_t r2 = r * r;
  int64_t k = 0, y = r;
  for (;;) {
    put(right + k, top - y);
    put(right + y, top - k);
    put(left - y, top - k);
    put(left - k, top - y);
    put(right + k, bottom + y);
    put(right + y, bottom + k);
    put(left - k, bottom + y);
    put(left - y, bottom + k);
    ++k;
    if (k * k > r2) break;
    y = Half(r2, k * k);
    if (k > y) break;
  }
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::Line(int x1, int y1, int x2, int y2, DWORD colour) {
  if (Lock() < 0) return -1;
  int left = 0;
  if (StraightLine(this, x1, y1, x2, y2, colour, &left)) return left;
  if (Abs(int64_t(x2) - x1) > Abs(int64_t(y2) - y1)) {
    if (x1 > x2) {
      SwapInt(&x1, &x2);
      SwapInt(&y1, &y2);
    }
    const double slope =
        static_cast<double>(int64_t(y2) - y1) / static_cast<double>(int64_t(x2) - x1);
    double y = y1;
    for (int64_t x = x1; x <= x2; ++x) {
      PutPixel(static_cast<int>(x), Truncate(y), colour);
      y += slope;
    }
  } else {
    if (y1 > y2) {
      SwapInt(&x1, &x2);
      SwapInt(&y1, &y2);
    }
    const double slope =
        static_cast<double>(int64_t(x2) - x1) / static_cast<double>(int64_t(y2) - y1);
    double x = x1;
    for (int64_t y = y1; y <= y2; ++y) {
      PutPixel(Truncate(x), static_cast<int>(y), colour);
      x += slope;
    }
  }
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::SmoothLine(int x1, int y1, int x2, int y2, DWORD colour) {
  if (Lock() < 0) return -1;
  int left = 0;
  if (StraightLine(this, x1, y1, x2, y2, colour, &left)) return left;
  if (y1 > y2) {
    SwapInt(&x1, &x2);
    SwapInt(&y1, &y2);
  }
  PutPixel(x1, y1, colour);
  const int64_t dx = int64_t(x2) - x1;
  const int xStep = dx >= 0 ? 1 : -1;
  const int64_t adx = Abs(dx);
  const int64_t dy = int64_t(y2) - y1;
  if (adx == dy) {
    Line(x1, y1, x2, y2, colour);
    return Unlock();
  }

  // A 16-bit error term: each wrap of the accumulator moves the minor axis by one, and its
  // high byte splits the colour between the two pixels beside the true line.
  int64_t x = x1, y = y1;
  uint16_t acc = 0;
  if (dy > adx) {
    const uint16_t step = static_cast<uint16_t>((adx * 65536) / dy);
    for (int64_t i = 1; i < dy; ++i) {
      const uint16_t next = static_cast<uint16_t>(acc + step);
      if (next <= acc) x += xStep;
      ++y;
      const WORD w = static_cast<WORD>(next >> 8);
      BlendPixel(Clamp(x), Clamp(y), colour, static_cast<WORD>(255 - w));
      BlendPixel(Clamp(x + xStep), Clamp(y), colour, w);
      acc = next;
    }
  } else {
    const uint16_t step = static_cast<uint16_t>((dy * 65536) / adx);
    for (int64_t i = 1; i < adx; ++i) {
      const uint16_t next = static_cast<uint16_t>(acc + step);
      if (next <= acc) ++y;
      x += xStep;
      const WORD w = static_cast<WORD>(next >> 8);
      BlendPixel(Clamp(x), Clamp(y), colour, static_cast<WORD>(255 - w));
      BlendPixel(Clamp(x), Clamp(y + 1), colour, w);
      acc = next;
    }
  }
  PutPixel(x2, y2, colour);
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::Circle(int cx, int cy, int radius, DWORD colour) {
  if (radius < 0) return -1;
  if (Lock() < 0) return -1;
  auto put = [&](int64_t x, int64_t y) { PutPixel(Clamp(x), Clamp(y), colour); };
  const int64_t r2 = int64_t(radius) * radius;
  int64_t k = 0, y = radius;
  for (;;) {
    put(int64_t(cx) + k, int64_t(cy) - y);
    put(int64_t(cx) - k, int64_t(cy) - y);
    put(int64_t(cx) + k, int64_t(cy) + y);
    put(int64_t(cx) - k, int64_t(cy) + y);
    put(int64_t(cx) + y, int64_t(cy) - k);
    put(int64_t(cx) - y, int64_t(cy) - k);
    put(int64_t(cx) + y, int64_t(cy) + k);
    put(int64_t(cx) - y, int64_t(cy) + k);
    ++k;
    if (k * k > r2) break;
    y = Half(r2, k * k);
    if (k > y) break;
  }
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::FillCircle(int cx, int cy, int radius, DWORD colour) {
  if (radius < 0) return -1;
  // Rows cy - r up to, not including, cy + r.
  int64_t first = int64_t(cy) - radius;
  int64_t end = int64_t(cy) + radius;
  if (first > clipRect.bottom || end < clipRect.top) return 0;
  if (first < clipRect.top) first = clipRect.top;
  if (end > clipRect.bottom) end = clipRect.bottom;
  if (Lock() < 0) return -1;
  const int64_t r2 = int64_t(radius) * radius;
  for (int64_t y = first; y < end; ++y) {
    const int64_t d = int64_t(cy) - y;
    const int64_t w = Half(r2, d * d);
    HLine(Clamp(int64_t(cx) - w), Clamp(int64_t(cx) + w), static_cast<int>(y), colour);
  }
  return Unlock() < 0 ? -2 : 0;
}
