// Outlines and simple shapes drawn through the pixel routines: rectangles, rounded rectangles,
// lines, smoothed lines, circles and filled circles. Colours are raw pixel values.
//
// Positions are worked out in 64 bits, so centres and radii near the ends of int neither
// overflow nor wrap round onto the surface; a point that does not fit an int is off every
// surface and is passed on clamped, which the routines' clipping then drops.
//
// A shape may reach far past the surface: each walk is cut to the positions that can land on
// it, starting where the whole walk would have been there, so the pixels are those of the
// whole walk and the time is that of the part on the surface.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "display/RepeatedSum.h"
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

// A line stepped a pixel at a time along its longer axis, from (a, aOther) to (b, bOther),
// both ends drawn; `a` and `b` are on that axis. Only the steps from lo to hi on it are put,
// as put(along, across), each where the whole walk would have put it.
template <class Put>
void StepAlong(int a, int aOther, int b, int bOther, int64_t lo, int64_t hi, Put put) {
  if (a > b) {
    std::swap(a, b);
    std::swap(aOther, bOther);
  }
  const double slope =
      static_cast<double>(int64_t(bOther) - aOther) / static_cast<double>(int64_t(b) - a);
  const int64_t first = std::max<int64_t>(a, lo);
  const int64_t last = std::min<int64_t>(b, hi);
  double across = first <= last ? zarn::AddRepeatedly(aOther, slope, first - a) : 0;
  for (int64_t along = first; along <= last; ++along) {
    put(along, Truncate(across));
    across += slope;
  }
}

// The integer part of sqrt(r2 - k2) + 0.5; the caller keeps k2 <= r2.
int64_t Half(int64_t r2, int64_t k2) {
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the root is never negative.
  return static_cast<int64_t>(std::sqrt(static_cast<double>(r2 - k2)) + 0.5);
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// The part of a surface drawing can reach: its clip rectangle on the surface, right and
// bottom exclusive.
struct Area {
  int64_t left, top, right, bottom;
};

// How often the 16-bit accumulator of a smoothed line has wrapped after n steps of `step`,
// with its value then in *acc; a step of 0 counts a wrap at every step.
int64_t SmoothWraps(int64_t n, uint16_t step, uint16_t* acc) {
  *acc = static_cast<uint16_t>(n * step);
  return step ? (n * step) >> 16 : n;
}

// The rounded height of a circle of radius r at k; at k = 0 the radius itself.
int64_t ArcHeight(int64_t r, int64_t r2, int64_t k) { return k == 0 ? r : Half(r2, k * k); }

// The last step of the eight-way arc walk: it runs from k = 0 while k * k <= r * r and k is
// no more than the height there, both of which hold on a run of steps from 0.
int64_t LastArcStep(int64_t r) {
  const int64_t r2 = r * r;
  int64_t holds = 0, fails = r + 1;
  while (fails - holds > 1) {
    const int64_t k = holds + (fails - holds) / 2;
    if (k * k <= r2 && k <= Half(r2, k * k))
      holds = k;
    else
      fails = k;
  }
  return holds;
}

// One of the eight points an arc step puts: (ox, oy) plus k times (kx, ky) plus the height
// times (hx, hy); k runs along one axis, the height along the other.
struct ArcPoint {
  int64_t ox, oy;
  int kx, ky, hx, hy;
};

// The arc walk of radius r, one family of points at a time: for each, only the steps whose
// coordinate along k lies on the surface.
void WalkArcs(ZarnSurface* s, int64_t r, const ArcPoint (&points)[8], const Area& area,
              DWORD colour) {
  const int64_t r2 = r * r, last = LastArcStep(r);
  for (const ArcPoint& p : points) {
    const bool alongX = p.kx != 0;
    const int sign = alongX ? p.kx : p.ky;
    const int64_t origin = alongX ? p.ox : p.oy;
    const int64_t low = alongX ? area.left : area.top;
    const int64_t high = (alongX ? area.right : area.bottom) - 1;
    const int64_t first = std::max<int64_t>(0, sign > 0 ? low - origin : origin - high);
    const int64_t end = std::min(last, sign > 0 ? high - origin : origin - low);
    for (int64_t k = first; k <= end; ++k) {
      const int64_t h = ArcHeight(r, r2, k);
      s->PutPixel(Clamp(p.ox + p.kx * k + p.hx * h), Clamp(p.oy + p.ky * k + p.hy * h), colour);
    }
  }
}

Area DrawableArea(const RECT& clip, int width, int height) {
  return Area{std::max<int64_t>(clip.left, 0), std::max<int64_t>(clip.top, 0),
              std::min<int64_t>(clip.right, width), std::min<int64_t>(clip.bottom, height)};
}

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

  // The corner arcs around (left, top), (right, top), (right, bottom) and (left, bottom).
  const int64_t left = x1 + r, right = x2 - r, top = y1 + r, bottom = y2 - r;
  const ArcPoint arcs[8] = {
      {right, top, 1, 0, 0, -1},   {right, top, 0, -1, 1, 0},   {left, top, 0, -1, -1, 0},
      {left, top, -1, 0, 0, -1},   {right, bottom, 1, 0, 0, 1}, {right, bottom, 0, 1, 1, 0},
      {left, bottom, -1, 0, 0, 1}, {left, bottom, 0, 1, -1, 0},
  };
  WalkArcs(this, r, arcs, DrawableArea(clipRect, width, height), colour);
  return Unlock() < 0 ? -2 : 0;
}

int ZarnSurface::Line(int x1, int y1, int x2, int y2, DWORD colour) {
  if (Lock() < 0) return -1;
  int left = 0;
  if (StraightLine(this, x1, y1, x2, y2, colour, &left)) return left;
  const Area area = DrawableArea(clipRect, width, height);
  if (Abs(int64_t(x2) - x1) > Abs(int64_t(y2) - y1)) {
    StepAlong(x1, y1, x2, y2, area.left, area.right - 1,
              [&](int64_t x, int y) { PutPixel(static_cast<int>(x), y, colour); });
  } else {
    StepAlong(y1, x1, y2, x2, area.top, area.bottom - 1,
              [&](int64_t y, int x) { PutPixel(x, static_cast<int>(y), colour); });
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
  // high byte splits the colour between the two pixels beside the true line. Of the steps
  // between the ends only those on the surface's rows (steep) or columns (flat) are taken.
  const Area area = DrawableArea(clipRect, width, height);
  int64_t x = x1, y = y1;
  uint16_t acc = 0;
  if (dy > adx) {
    const uint16_t step = static_cast<uint16_t>((adx * 65536) / dy);
    const int64_t first = std::max<int64_t>(1, area.top - y1);
    const int64_t last = std::min<int64_t>(dy - 1, area.bottom - 1 - y1);
    if (first <= last) {
      x = x1 + xStep * SmoothWraps(first - 1, step, &acc);
      y = y1 + first - 1;
    }
    for (int64_t i = first; i <= last; ++i) {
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
    const int64_t near = xStep > 0 ? area.left - x1 : x1 - (area.right - 1);
    const int64_t far = xStep > 0 ? area.right - 1 - x1 : x1 - area.left;
    const int64_t first = std::max<int64_t>(1, near);
    const int64_t last = std::min<int64_t>(adx - 1, far);
    if (first <= last) {
      y = y1 + SmoothWraps(first - 1, step, &acc);
      x = x1 + xStep * (first - 1);
    }
    for (int64_t i = first; i <= last; ++i) {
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
  const ArcPoint arcs[8] = {
      {cx, cy, 1, 0, 0, -1}, {cx, cy, -1, 0, 0, -1}, {cx, cy, 1, 0, 0, 1}, {cx, cy, -1, 0, 0, 1},
      {cx, cy, 0, -1, 1, 0}, {cx, cy, 0, -1, -1, 0}, {cx, cy, 0, 1, 1, 0}, {cx, cy, 0, 1, -1, 0},
  };
  WalkArcs(this, radius, arcs, DrawableArea(clipRect, width, height), colour);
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
