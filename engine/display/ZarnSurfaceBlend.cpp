// Blits that mix the source into the destination, or darken the destination in the source's
// shape, channel by channel in locked memory: half, blend, shade, shade-half and the
// alpha-masked blit.
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/ZarnSurface.h"
#include "platform/pixels/blend.h"
#include "platform/pixels/key.h"

namespace {

enum class Rule { Half, Blend, Shade, ShadeHalf, Masked };

bool ReadsSource(Rule rule, bool keyed) {
  return keyed || (rule != Rule::Shade && rule != Rule::ShadeHalf);
}

zarn::pixels::Mix KernelRule(Rule rule) {
  switch (rule) {
    case Rule::Half: return zarn::pixels::Mix::kHalf;
    case Rule::Blend: return zarn::pixels::Mix::kBlend;
    case Rule::Shade: return zarn::pixels::Mix::kShade;
    case Rule::ShadeHalf: return zarn::pixels::Mix::kShadeHalf;
    case Rule::Masked: break;
  }
  return zarn::pixels::Mix::kMasked;
}

int Mix(ZarnSurface* source, ZarnSurface* dest, int x, int y, const RECT* srcRect, Rule rule,
        bool keyed, WORD param) {
  if (!source->GetDDS() || !dest || !dest->GetDDS()) return -1;
  RECT work = srcRect ? *srcRect : RECT{0, 0, source->GetWidth(), source->GetHeight()};
  if (!source->ClipBlit(dest, &x, &y, &work)) return 0;
  SurfacePixelFormat sf, df;
  source->GetPixelFormat(&sf);
  dest->GetPixelFormat(&df);
  // The source's pixels are read with the destination's layout.
  if (ReadsSource(rule, keyed) && !SamePixelFormat(sf, df)) return DDERR_INVALIDPIXELFORMAT;
  const uint8_t* mask = source->GetAlphaMask();
  if (rule == Rule::Masked && !mask) return DDERR_INVALIDPARAMS;

  const int hr = LockBoth(source, dest);
  if (hr < 0) return hr;
  // The mixing blits have nothing to mix on palette formats.
  const int bytes = df.type == 8 ? 0 : PixelBytesOf(df.type);
  uint8_t* destBits = static_cast<uint8_t*>(dest->GetSurfacePointer());
  const uint8_t* sourceBits = static_cast<const uint8_t*>(source->GetSurfacePointer());
  if (bytes) {
    zarn::pixels::MixJob j;
    j.rule = KernelRule(rule);
    j.type = df.type;
    j.dst = destBits + static_cast<long>(y) * dest->GetPitch() + static_cast<long>(x) * bytes;
    j.dstPitch = dest->GetPitch();
    // A shade without a key never reads the source; its pointer is only carried along.
    const int sourceBytes = ReadsSource(rule, keyed) ? bytes : 0;
    j.src = sourceBits + static_cast<long>(work.top) * source->GetPitch() +
            static_cast<long>(work.left) * sourceBytes;
    j.srcPitch = sourceBytes ? source->GetPitch() : 0;
    std::vector<uint8_t> copy;
    if (source == dest && sourceBytes) {
      // Mixing a surface into itself: read the source as it was before.
      const size_t row = static_cast<size_t>(work.right - work.left) * bytes;
      copy.resize(row * static_cast<size_t>(work.bottom - work.top));
      for (long i = 0; i < work.bottom - work.top; ++i)
        std::memcpy(copy.data() + i * row, j.src + i * j.srcPitch, row);
      j.src = copy.data();
      j.srcPitch = static_cast<long>(row);
    }
    j.maskPitch = source->GetWidth();
    j.mask = mask ? mask + static_cast<long>(work.top) * j.maskPitch + work.left : nullptr;
    j.w = work.right - work.left;
    j.h = work.bottom - work.top;
    // The masked blit always leaves out key pixels; a key no pixel meets leaves out none.
    j.key = source->GetColorKey();
    j.keyed = (keyed || rule == Rule::Masked) && zarn::pixels::KeyMet(bytes, j.key);
    j.weight = param > 256 ? 256 : param;
    zarn::pixels::MixRows(j);
  }
  UnlockBoth(source, dest);
  return 0;
}

}  // namespace

int ZarnSurface::BlitOpaqueHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return Mix(this, dest, x, y, srcRect, Rule::Half, false, 0);
}
int ZarnSurface::BlitKeyedHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return Mix(this, dest, x, y, srcRect, Rule::Half, true, 0);
}
int ZarnSurface::BlitOpaqueBlend(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD alpha) {
  return Mix(this, dest, x, y, srcRect, Rule::Blend, false, alpha);
}
int ZarnSurface::BlitKeyedBlend(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD alpha) {
  return Mix(this, dest, x, y, srcRect, Rule::Blend, true, alpha);
}
int ZarnSurface::BlitOpaqueShade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD shade) {
  return Mix(this, dest, x, y, srcRect, Rule::Shade, false, shade);
}
int ZarnSurface::BlitKeyedShade(ZarnSurface* dest, int x, int y, const RECT* srcRect, WORD shade) {
  return Mix(this, dest, x, y, srcRect, Rule::Shade, true, shade);
}
int ZarnSurface::BlitOpaqueShadeHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return Mix(this, dest, x, y, srcRect, Rule::ShadeHalf, false, 0);
}
int ZarnSurface::BlitKeyedShadeHalf(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  return Mix(this, dest, x, y, srcRect, Rule::ShadeHalf, true, 0);
}

int ZarnSurface::BlitMasked(ZarnSurface* dest, int x, int y, const RECT* srcRect) {
  // Without a mask every pixel is opaque: the keyed copy.
  if (!alphaMask) {
    RECT work = srcRect ? *srcRect : RECT{0, 0, width, height};
    return BlitKeyed(dest, x, y, &work);
  }
  return Mix(this, dest, x, y, srcRect, Rule::Masked, true, 0);
}
