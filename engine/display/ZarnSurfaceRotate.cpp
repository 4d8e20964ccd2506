// Rotated and scaled blits in software: the turned rectangle's edges are walked row by row in
// 16.16 fixed point into two span buffers, and each row between its two ends is filled by
// stepping through the source.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "display/ZarnSurface.h"
#include "platform/pixels/copy.h"
#include "platform/pixels/key.h"
#include "platform/pixels/rotate.h"

namespace {

constexpr int64_t kOne = 65536;  // 1.0 in 16.16
// Corners beyond this distance from the origin draw nothing: far past any surface, and small
// enough that every 16.16 value stays exact in 64 bits.
constexpr double kFarthest = 1 << 28;

// The part of a surface's clip rectangle that lies on the surface.
RECT ClipOf(ZarnSurface* s) {
  RECT c = *s->GetClipRect();
  if (c.left < 0) c.left = 0;
  if (c.top < 0) c.top = 0;
  if (c.right > s->GetWidth()) c.right = s->GetWidth();
  if (c.bottom > s->GetHeight()) c.bottom = s->GetHeight();
  return c;
}

// One edge into `buffer` (`rows` records): X from xFrom toward xTo, and (u, v) from `start`
// toward `end`, each by its own truncated step, over count + 1 rows from yFrom. Only rows
// inside the clip are visited.
void ScanEdge(SpanEdge* buffer, int64_t rowsHeld, int xFrom, int xTo, int yFrom, int rows,
              const int64_t start[2], const int64_t end[2], const RECT& clip) {
  if (!buffer) return;
  const int64_t count = int64_t(rows) + 1 >= 1 ? int64_t(rows) + 1 : 1;
  const int64_t xStep = (int64_t(xTo - int64_t(xFrom)) * kOne) / count;
  const int64_t uStep = ((end[0] - start[0]) * kOne) / count;
  const int64_t vStep = ((end[1] - start[1]) * kOne) / count;
  int64_t top = clip.top > 0 ? clip.top : 0;
  int64_t bottom = clip.bottom < rowsHeld ? clip.bottom : rowsHeld;
  int64_t first = top - yFrom > 0 ? top - yFrom : 0;
  int64_t last = bottom - 1 - yFrom < count ? bottom - 1 - yFrom : count;
  for (int64_t i = first; i <= last; ++i) {
    SpanEdge& e = buffer[yFrom + i];
    e.x = int64_t(xFrom) * kOne + i * xStep;
    e.u = start[0] * kOne + i * uStep;
    e.v = start[1] * kOne + i * vStep;
  }
}

// Source positions (in whole pixels) at the two ends of an edge of kind 1 to 4, from its
// from corner to its to corner.
void EdgeEnds(BYTE kind, int w, int h, int64_t from[2], int64_t to[2]) {
  switch (kind) {
    case 1: from[0] = 0, from[1] = 0, to[0] = w, to[1] = 0; break;
    case 2: from[0] = w, from[1] = 0, to[0] = w, to[1] = h; break;
    case 3: from[0] = w, from[1] = h, to[0] = 0, to[1] = h; break;
    default: from[0] = 0, from[1] = h, to[0] = 0, to[1] = 0; break;
  }
}

// n / d rounded toward zero, for d >= 1 and |n| far below 2^52: through one floating-point
// division, then mended to the exact quotient (the division is the row's one costly step).
inline int64_t DivideTowardZero(int64_t n, int64_t d, double inverse) {
  int64_t q = static_cast<int64_t>(static_cast<double>(n) * inverse);
  int64_t rest = n - q * d;
  if (n >= 0) {
    while (rest < 0) --q, rest += d;
    while (rest >= d) ++q, rest -= d;
  } else {
    while (rest > 0) ++q, rest -= d;
    while (rest <= -d) --q, rest += d;
  }
  return q;
}

int Rotated(ZarnSurface* source, ZarnSurface* dest, int cx, int cy, RECT* srcRect, double angle,
            double scale, int keyed) {
  if (!source->GetDDS() || !dest || !dest->GetDDS()) return -1;
  RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
  RECT* r = srcRect ? srcRect : &whole;
  const RECT own = ClipOf(source);
  if (r->top >= own.bottom || r->left >= own.right || r->bottom <= own.top || r->right <= own.left)
    return 1;
  if (r->top < own.top) r->top = own.top;
  if (r->left < own.left) r->left = own.left;
  if (r->bottom > own.bottom) r->bottom = own.bottom;
  if (r->right > own.right) r->right = own.right;
  if (r->right <= r->left || r->bottom <= r->top) return 1;

  const double hw = std::trunc((r->right - r->left) * scale * 0.5);
  const double hh = std::trunc((r->bottom - r->top) * scale * 0.5);
  const double s = std::sin(-angle), c = std::cos(-angle);
  const double a = std::trunc(hw * c - hh * s), b = std::trunc(hw * s + hh * c);
  const double e = std::trunc(hw * c + hh * s), f = std::trunc(hw * s - hh * c);
  // Also refuses NaN and infinities.
  auto near = [](double v) { return std::fabs(v) <= kFarthest; };
  if (!(near(a) && near(b) && near(e) && near(f) && near(cx) && near(cy))) return 1;
  const double corner[8] = {cx - a, cy - b, cx + e, cy + f, cx + a, cy + b, cx - e, cy - f};
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = static_cast<int>(corner[i]);
  int hr = source->RotateScaleCore(dest, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], r, keyed);
  return hr < 0 ? hr : 1;
}

}  // namespace

int ZarnSurface::BlitOpaqueRotated(ZarnSurface* dest, int cx, int cy, RECT* srcRect, double angle,
                                   double scale) {
  return Rotated(this, dest, cx, cy, srcRect, angle, scale, 0);
}

int ZarnSurface::BlitKeyedRotated(ZarnSurface* dest, int cx, int cy, RECT* srcRect, double angle,
                                  double scale) {
  return Rotated(this, dest, cx, cy, srcRect, angle, scale, 1);
}

void ZarnSurface::ScanRotatedEdgeA(int xFrom, int xTo, int yFrom, int rows, BYTE kind, int w, int h,
                                   const RECT* clip) {
  if (!clip) return;
  int64_t from[2], to[2];
  EdgeEnds(kind, w, h, from, to);
  ScanEdge(spanRight, spanRows, xFrom, xTo, yFrom, rows, from, to, *clip);
}

void ZarnSurface::ScanRotatedEdgeB(int xFrom, int xTo, int yFrom, int rows, BYTE kind, int w, int h,
                                   const RECT* clip) {
  if (!clip) return;
  // Walked from the edge's to corner back toward its from corner.
  int64_t from[2], to[2];
  EdgeEnds(kind, w, h, from, to);
  ScanEdge(spanLeft, spanRows, xFrom, xTo, yFrom, rows, to, from, *clip);
}

int ZarnSurface::RotateScaleCore(ZarnSurface* dest, int x1, int y1, int x2, int y2, int x3, int y3,
                                 int x4, int y4, RECT* srcRect, int keyed) {
  if (!dest || !srcRect) return -1;
  // Every pixel read lies in the source rectangle, so it must lie on the source.
  if (srcRect->left < 0 || srcRect->top < 0 || srcRect->right > width || srcRect->bottom > height)
    return DDERR_INVALIDRECT;
  const RECT clip = ClipOf(dest);
  // One record per destination row. Every row drawn is written by the edge scans first, so
  // the buffers need no clearing, and buffers of the right size are kept for the next blit.
  const int32_t rows = clip.bottom > 0 ? clip.bottom : 0;
  if (rows != spanRows || !spanLeft || !spanRight) {
    delete[] spanLeft;
    delete[] spanRight;
    spanRows = rows;
    spanLeft = new (std::nothrow) SpanEdge[spanRows];
    spanRight = new (std::nothrow) SpanEdge[spanRows];
    if (!spanLeft || !spanRight) {
      delete[] spanLeft;
      delete[] spanRight;
      spanLeft = spanRight = nullptr;
      spanRows = 0;
      return DDERR_OUTOFMEMORY;
    }
  }

  const int xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  int ymin = ys[0], ymax = ys[0], xmin = xs[0], xmax = xs[0];
  for (int i = 1; i < 4; ++i) {
    ymin = ys[i] < ymin ? ys[i] : ymin;
    ymax = ys[i] > ymax ? ys[i] : ymax;
    xmin = xs[i] < xmin ? xs[i] : xmin;
    xmax = xs[i] > xmax ? xs[i] : xmax;
  }
  if (ymin >= ymax || ymax < clip.top || ymin >= clip.bottom) return 0;
  // Wholly beside the clip: nothing to draw (and nothing to lock).
  if (xmax < clip.left || xmin >= clip.right) return 0;
  const int first = ymin > clip.top ? ymin : clip.top;
  const int lowest = ymax < clip.bottom ? ymax : clip.bottom;
  if (lowest - first < 1) return 0;
  const int last = ymax < clip.bottom - 1 ? ymax : clip.bottom - 1;

  const int w = srcRect->right - srcRect->left;
  const int h = srcRect->bottom - srcRect->top;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;  // edge i + 1 runs from corner i + 1 to corner j + 1
    const BYTE kind = static_cast<BYTE>(i + 1);
    if (ys[j] < ys[i])
      ScanRotatedEdgeB(xs[j], xs[i], ys[j], ys[i] - ys[j], kind, w, h, &clip);
    else
      ScanRotatedEdgeA(xs[i], xs[j], ys[i], ys[j] - ys[i], kind, w, h, &clip);
  }

  SurfacePixelFormat destFormat;
  dest->GetPixelFormat(&destFormat);
  if (!SamePixelFormat(pixelFormat, destFormat)) return DDERR_INVALIDPIXELFORMAT;
  if (w <= 0 || h <= 0) return 0;
  const int hr = LockBoth(this, dest);
  if (hr < 0) return hr;
  const int bytes = PixelBytesOf(pixelFormat.type);
  uint8_t* destBits = static_cast<uint8_t*>(dest->GetSurfacePointer());
  const uint8_t* sourceBits = static_cast<const uint8_t*>(GetSurfacePointer());
  if (bytes) {
    // A key no pixel meets leaves nothing out.
    const bool keyedRows = keyed && zarn::pixels::KeyMet(bytes, colorKey);
    const long destPitch = dest->GetPitch();
    const zarn::pixels::RotatedRowFn draw = zarn::pixels::RotatedRowFor(bytes, keyedRows);
    zarn::pixels::RotatedRow r;
    r.src = sourceBits + int64_t(srcRect->top) * GetPitch() + int64_t(srcRect->left) * bytes;
    r.srcPitch = GetPitch();
    r.srcEnd = sourceBits + int64_t(GetPitch()) * height;
    std::vector<uint8_t> copy;
    if (dest == this) {
      // Turned onto its own surface: read from a copy of the rectangle as it was, since the
      // rows drawn may cover pixels still to be read. A few bytes beyond it keep the vector
      // forms, which read whole words, in use up to its last pixel.
      const size_t row = static_cast<size_t>(w) * bytes;
      copy.resize(row * static_cast<size_t>(h) + 4);
      zarn::pixels::CopyRows(copy.data(), static_cast<ptrdiff_t>(row), r.src, r.srcPitch, row, h);
      r.src = copy.data();
      r.srcPitch = static_cast<ptrdiff_t>(row);
      r.srcEnd = copy.data() + copy.size();
    }
    r.uMax = w - 1;
    r.vMax = h - 1;
    for (int y = first; y <= last; ++y) {
      const SpanEdge& L = spanLeft[y];
      const SpanEdge& R = spanRight[y];
      int64_t xl = L.x >> 16;
      const int64_t xr = R.x >> 16;
      // A span the clip cuts on the right reaches the clip's last column; an uncut one stops
      // one short of its end.
      const int64_t lastX = xr > clip.right ? clip.right - 1 : xr - 2;
      const int64_t firstX = xl < clip.left ? clip.left : xl;
      if (lastX < firstX) continue;
      const int64_t width = xr - xl >= 1 ? xr - xl : 1;
      const double inverse = 1.0 / static_cast<double>(width);
      r.uStep = DivideTowardZero(R.u - L.u, width, inverse);
      r.vStep = DivideTowardZero(R.v - L.v, width, inverse);
      r.u = L.u;
      r.v = L.v;
      if (xl < clip.left) {
        r.u += (clip.left - xl) * r.uStep;
        r.v += (clip.left - xl) * r.vStep;
        xl = clip.left;
      }
      r.count = lastX - xl + 1;
      r.dst = destBits + int64_t(y) * destPitch + xl * bytes;
      draw(r, colorKey);
    }
  }
  UnlockBoth(this, dest);
  return 0;
}
