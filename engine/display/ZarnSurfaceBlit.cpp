// Copies without mixing: one to one (plain and keyed), mirrored, scaled and stretched, drawn by
// the display's BltFast and Blt, plus software copies through locked memory and a software
// mirror for displays that cannot mirror.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "display/ZarnSurface.h"
#include "platform/pixels/copy.h"
#include "platform/pixels/key.h"

namespace {

// Wide rectangles, so that positions far off a surface cannot overflow.
struct Box {
  int64_t left, top, right, bottom;
};

Box BoxOf(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }
RECT RectOf(const Box& b) {
  return RECT{static_cast<LONG>(b.left), static_cast<LONG>(b.top), static_cast<LONG>(b.right),
              static_cast<LONG>(b.bottom)};
}

// The part of a surface's clip rectangle that lies on the surface.
Box ClipOf(ZarnSurface* s) {
  Box c = BoxOf(*s->GetClipRect());
  if (c.left < 0) c.left = 0;
  if (c.top < 0) c.top = 0;
  if (c.right > s->GetWidth()) c.right = s->GetWidth();
  if (c.bottom > s->GetHeight()) c.bottom = s->GetHeight();
  return c;
}

// ClipRect's rule: false when `r` misses `clip`, else `r` is cut to it. An empty `r` inside the
// clip passes.
bool CutTo(Box* r, const Box& clip) {
  if (clip.right <= clip.left || clip.bottom <= clip.top) return false;
  if (r->top >= clip.bottom || r->left >= clip.right || r->bottom <= clip.top ||
      r->right <= clip.left)
    return false;
  if (r->top < clip.top) r->top = clip.top;
  if (r->left < clip.left) r->left = clip.left;
  if (r->bottom > clip.bottom) r->bottom = clip.bottom;
  if (r->right > clip.right) r->right = clip.right;
  return true;
}

bool FitsInt(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

RECT WholeOr(ZarnSurface* s, const RECT* r) {
  return r ? *r : RECT{0, 0, s->GetWidth(), s->GetHeight()};
}

bool Created(ZarnSurface* source, ZarnSurface* dest) {
  return source->GetDDS() && dest && dest->GetDDS();
}

bool IsLost(ZarnSurface* s) { return s->GetDDS()->IsLost() == DDERR_SURFACELOST; }

// The display lost a surface of the blit, so nothing was drawn. The source gets its memory
// and picture back; the destination is its owner's to restore (the display restores its
// buffers at the next flip). A source the display still holds is not read again from its
// file: only a lost destination stopped the blit then. The result is a failure: the
// source's restore error, or DDERR_SURFACELOST.
int RecoverLost(ZarnSurface* source, ZarnSurface* dest) {
  const bool destLost = dest != source && IsLost(dest);
  int result = DDERR_SURFACELOST;
  if (IsLost(source) || !destLost) {
    int restored = source->Restore();
    if (restored < 0) result = restored;
  }
  return result;
}

// A source whose key was never set keys on 0, the key it starts with, as every software keyed
// path compares with it: the display, which knows no key until one is set, is given that one
// at the first keyed blit that finds none, and the blit is made again.
template <class Blit>
HRESULT WithSourceKey(ZarnSurface* source, bool keyed, Blit blit) {
  HRESULT hr = blit();
  if (keyed && hr == DDERR_NOCOLORKEY && source->SetColorKey(source->GetColorKey()) == DD_OK)
    hr = blit();
  return hr;
}

uint8_t* PixelAt(ZarnSurface* s, int64_t x, int64_t y, int bytes) {
  return static_cast<uint8_t*>(s->GetSurfacePointer()) + y * s->GetPitch() + x * bytes;
}

int FastCopy(ZarnSurface* source, ZarnSurface* dest, int x, int y, const RECT* srcRect,
             DWORD flags) {
  if (!Created(source, dest)) return -1;
  RECT work = WholeOr(source, srcRect);
  if (!source->ClipBlit(dest, &x, &y, &work)) return 0;
  HRESULT hr = WithSourceKey(source, (flags & DDBLTFAST_SRCCOLORKEY) != 0, [&] {
    return dest->GetDDS()->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->GetDDS(),
                                   &work, flags);
  });
  if (hr == DDERR_SURFACELOST) return RecoverLost(source, dest);
  return hr;
}

enum class Axis { Horizontal, Vertical };

int MirrorBlit(ZarnSurface* source, ZarnSurface* dest, int x, int y, const RECT* srcRect, Axis axis,
               bool keyed) {
  if (!Created(source, dest)) return -1;
  const bool h = axis == Axis::Horizontal;
  // The source's own clip first. In a mirrored copy its far side shows on the destination's
  // near side, so a cut there moves the picture's position, and the rest stays in place.
  Box cut = BoxOf(WholeOr(source, srcRect));
  const Box asked = cut;
  if (!CutTo(&cut, ClipOf(source)) || cut.right <= cut.left || cut.bottom <= cut.top) return 0;
  int64_t px = x + (h ? asked.right - cut.right : 0);
  int64_t py = y + (h ? 0 : asked.bottom - cut.bottom);
  if (!FitsInt(px) || !FitsInt(py)) return 0;
  RECT work = RectOf(cut);
  x = static_cast<int>(px);
  y = static_cast<int>(py);

  // ClipBlit cuts the source on the side the destination was cut; mirrored, that cut belongs
  // on the other side.
  const int askedX = x, askedY = y;
  LONG far = h ? work.right : work.bottom;
  if (!source->ClipBlit(dest, &x, &y, &work)) return 0;
  // Shift the source span by what the destination lost at its start, then put the far edge
  // back where it was.
  auto mirrorCut = [](LONG& nearEdge, LONG& farEdge, LONG keep, int asked, int got) {
    if (got != asked) {
      const LONG d = static_cast<LONG>(asked - got);
      nearEdge += d;
      farEdge += d;
      keep += d;
    }
    if (keep != farEdge) {
      nearEdge += keep - farEdge;
      farEdge = keep;
    }
  };
  if (h)
    mirrorCut(work.left, work.right, far, askedX, x);
  else
    mirrorCut(work.top, work.bottom, far, askedY, y);
  const int w = work.right - work.left;
  const int ht = work.bottom - work.top;
  RECT to{x, y, x + w, y + ht};
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwDDFX = h ? DDBLTFX_MIRRORLEFTRIGHT : DDBLTFX_MIRRORUPDOWN;
  DWORD flags = DDBLT_DDFX | DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0);
  HRESULT hr = WithSourceKey(
      source, keyed, [&] { return dest->GetDDS()->Blt(&to, source->GetDDS(), &work, flags, &fx); });
  if (hr == DDERR_SURFACELOST) return RecoverLost(source, dest);
  if (hr >= 0) return hr;

  // The display would not mirror: the same pixels through the pixel routines.
  SurfacePixelFormat sf, df;
  source->GetPixelFormat(&sf);
  dest->GetPixelFormat(&df);
  if (!source->GetGetPixelFn() || !dest->GetPutPixelFn() || !SamePixelFormat(sf, df)) return hr;
  int locked = LockBoth(source, dest);
  if (locked < 0) return locked;
  const DWORD key = source->GetColorKey();
  const int bytes = PixelBytesOf(sf.type);
  // Within one surface the two rectangles may overlap: the picture is read as it was before,
  // as the display's mirror reads it.
  std::vector<DWORD> before;
  if (source == dest) {
    before.reserve(static_cast<size_t>(w) * ht);
    for (int i = 0; i < ht; ++i)
      for (int j = 0; j < w; ++j) before.push_back(source->GetPixel(work.left + j, work.top + i));
  }
  for (int i = 0; i < ht; ++i) {
    for (int j = 0; j < w; ++j) {
      DWORD v = before.empty() ? source->GetPixel(work.left + j, work.top + i)
                               : before[static_cast<size_t>(i) * w + j];
      // As the display's mirror leaves them out: a 32-bit pixel's fourth byte takes no part.
      if (keyed && zarn::pixels::IsKey(v, bytes, key)) continue;
      if (h)
        dest->PutPixel(x + w - 1 - j, y + i, v);
      else
        dest->PutPixel(x + j, y + ht - 1 - i, v);
    }
  }
  UnlockBoth(source, dest);
  return 0;
}

// Scaled and stretched copies: `to` is the wanted destination rectangle. Each side the
// destination clip cuts off moves the same side of the source rectangle by the source pixels
// it stood for, `moved(by, vertical)`, truncated.
template <class Moved>
int SizedBlit(ZarnSurface* source, ZarnSurface* dest, RECT work, const Box& to, Moved moved,
              bool keyed) {
  Box cut = to;
  if (!CutTo(&cut, ClipOf(dest))) return 0;
  if (cut.top != to.top) work.top += moved(cut.top - to.top, true);
  if (cut.left != to.left) work.left += moved(cut.left - to.left, false);
  if (cut.bottom != to.bottom) work.bottom += moved(cut.bottom - to.bottom, true);
  if (cut.right != to.right) work.right += moved(cut.right - to.right, false);
  RECT toRect = RectOf(cut);
  DWORD flags = DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0);
  HRESULT hr = WithSourceKey(source, keyed, [&] {
    return dest->GetDDS()->Blt(&toRect, source->GetDDS(), &work, flags, nullptr);
  });
  if (hr == DDERR_SURFACELOST) RecoverLost(source, dest);
  return hr;
}

// The source rectangle cut to the source's clip; false when nothing is left.
bool SizedSource(ZarnSurface* source, const RECT* srcRect, RECT* work) {
  Box r = BoxOf(WholeOr(source, srcRect));
  if (!CutTo(&r, ClipOf(source)) || r.right <= r.left || r.bottom <= r.top) return false;
  *work = RectOf(r);
  return true;
}

int ScaledBlit(ZarnSurface* source, ZarnSurface* dest, int x, int y, const RECT* srcRect,
               float scale, bool keyed) {
  if (!Created(source, dest)) return -1;
  RECT work;
  if (!SizedSource(source, srcRect, &work)) return 0;
  const float w = static_cast<float>(work.right - work.left);
  const float h = static_cast<float>(work.bottom - work.top);
  const double s = scale > 0 ? scale : 0.0;  // NaN too
  // About the centre of where the unscaled rectangle would lie.
  const double top = std::trunc(y + h * 0.5 - s * h * 0.5);
  const double left = std::trunc(x + w * 0.5 - s * w * 0.5);
  const double tall = std::trunc(s * h);
  const double wide = std::trunc(s * w);
  const double limit = 1e15;  // far beyond any surface, well inside int64
  if (!(std::fabs(top) < limit && std::fabs(left) < limit && tall < limit && wide < limit))
    return 0;
  const Box to{static_cast<int64_t>(left), static_cast<int64_t>(top),
               static_cast<int64_t>(left + wide), static_cast<int64_t>(top + tall)};
  // Without a scale the rectangle has no area and no side is ever cut.
  auto moved = [s](int64_t by, bool) {
    return s > 0 ? static_cast<LONG>(std::trunc(static_cast<double>(by) / s)) : 0;
  };
  return SizedBlit(source, dest, work, to, moved, keyed);
}

int StretchedBlit(ZarnSurface* source, ZarnSurface* dest, int x, int y, const RECT* srcRect,
                  int width, int height, bool keyed) {
  if (!Created(source, dest)) return -1;
  RECT work;
  if (!SizedSource(source, srcRect, &work)) return 0;
  if (width < 1 || height < 1) return 0;
  const Box to{x, y, int64_t(x) + width, int64_t(y) + height};
  const double sw = work.right - work.left, sh = work.bottom - work.top;
  auto moved = [=](int64_t by, bool vertical) {
    return static_cast<LONG>(
        std::trunc(static_cast<double>(by) * (vertical ? sh : sw) / (vertical ? height : width)));
  };
  return SizedBlit(source, dest, work, to, moved, keyed);
}

}  // namespace

int ZarnSurface::BlitOpaque(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return FastCopy(this, dest, x, y, srcRect, DDBLTFAST_WAIT);
}

int ZarnSurface::BlitKeyed(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return FastCopy(this, dest, x, y, srcRect, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

int ZarnSurface::BlitOpaqueSoft(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  if (!Created(this, dest)) return -1;
  RECT work = WholeOr(this, srcRect);
  if (!ClipBlit(dest, &x, &y, &work)) return 0;
  if (!SamePixelFormat(pixelFormat, dest->pixelFormat)) return DDERR_INVALIDPIXELFORMAT;
  int locked = LockBoth(this, dest);
  if (locked < 0) return locked;
  const int bytes = PixelBytesOf(dest->pixelFormat.type);
  const int w = work.right - work.left;
  const int h = work.bottom - work.top;
  if (bytes) {
    const size_t rowBytes = static_cast<size_t>(w) * bytes;
    const uint8_t* s = PixelAt(this, work.left, work.top, bytes);
    uint8_t* d = PixelAt(dest, x, y, bytes);
    if (dest == this)
      zarn::pixels::MoveRows(d, dest->GetPitch(), s, GetPitch(), rowBytes, h);
    else
      zarn::pixels::CopyRows(d, dest->GetPitch(), s, GetPitch(), rowBytes, h);
  }
  UnlockBoth(this, dest);
  return 0;
}

int ZarnSurface::BlitKeyedSoft(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  if (!Created(this, dest)) return -1;
  RECT work = WholeOr(this, srcRect);
  if (!ClipBlit(dest, &x, &y, &work)) return 0;
  if (!SamePixelFormat(pixelFormat, dest->pixelFormat)) return DDERR_INVALIDPIXELFORMAT;
  int locked = LockBoth(this, dest);
  if (locked < 0) return locked;
  const int bytes = PixelBytesOf(pixelFormat.type);
  const int w = work.right - work.left;
  const int h = work.bottom - work.top;
  if (bytes) {
    const uint8_t* s = PixelAt(this, work.left, work.top, bytes);
    long sp = GetPitch();
    std::vector<uint8_t> copy;
    if (dest == this) {
      // Within one surface the rectangles may overlap: read from a copy.
      copy.resize(static_cast<size_t>(w) * h * bytes);
      zarn::pixels::CopyRows(copy.data(), static_cast<long>(w) * bytes, s, sp,
                             static_cast<size_t>(w) * bytes, h);
      s = copy.data();
      sp = static_cast<long>(w) * bytes;
    }
    // The fourth byte of 32-bit pixels is written as 0.
    const zarn::pixels::Key key = zarn::pixels::KeyRangeOf(bytes, colorKey, colorKey);
    zarn::pixels::CopyKeyed(PixelAt(dest, x, y, bytes), dest->GetPitch(), s, sp, w, h, bytes, key,
                            0xFFFFFFu);
  }
  UnlockBoth(this, dest);
  return 0;
}

int ZarnSurface::BlitOpaqueMirrorH(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return MirrorBlit(this, dest, x, y, srcRect, Axis::Horizontal, false);
}
int ZarnSurface::BlitKeyedMirrorH(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return MirrorBlit(this, dest, x, y, srcRect, Axis::Horizontal, true);
}
int ZarnSurface::BlitOpaqueMirrorV(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return MirrorBlit(this, dest, x, y, srcRect, Axis::Vertical, false);
}
int ZarnSurface::BlitKeyedMirrorV(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return MirrorBlit(this, dest, x, y, srcRect, Axis::Vertical, true);
}

int ZarnSurface::BlitOpaqueScaled(ZarnSurface* dest, int x, int y, const RECT* srcRect,
                                  float scale) {
  return ScaledBlit(this, dest, x, y, srcRect, scale, false);
}
int ZarnSurface::BlitKeyedScaled(ZarnSurface* dest, int x, int y, const RECT* srcRect,
                                 float scale) {
  return ScaledBlit(this, dest, x, y, srcRect, scale, true);
}

int ZarnSurface::BlitOpaqueStretched(ZarnSurface* dest, int x, int y, const RECT* srcRect,
                                     int width, int height) {
  return StretchedBlit(this, dest, x, y, srcRect, width, height, false);
}
int ZarnSurface::BlitKeyedStretched(ZarnSurface* dest, int x, int y, const RECT* srcRect, int width,
                                    int height) {
  return StretchedBlit(this, dest, x, y, srcRect, width, height, true);
}
