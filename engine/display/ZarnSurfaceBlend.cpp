// Blits that mix the source into the destination, or darken the destination in the source's
// shape, channel by channel in locked memory: half, blend, shade, shade-half and the
// alpha-masked blit.
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/ZarnSurface.h"

namespace {

enum class Rule { Half, Blend, Shade, ShadeHalf, Masked };

bool ReadsSource(Rule rule, bool keyed) {
  return keyed || (rule != Rule::Shade && rule != Rule::ShadeHalf);
}

// All channel rules in non-negative form: S + floor((D - S) a / 256) is exactly
// (S (256 - a) + D a) >> 8 for a up to 256, and likewise for the mask.
template <Rule R>
inline uint32_t Channel(uint32_t s, uint32_t d, uint32_t a) {
  switch (R) {
    case Rule::Half: return (s >> 1) + (d >> 1);
    case Rule::Blend: return (s * (256 - a) + d * a) >> 8;
    case Rule::Shade: return (d * a) >> 8;
    case Rule::ShadeHalf: return d >> 1;
    case Rule::Masked: return (d * (256 - a) + s * a) >> 8;
  }
  return d;
}

// 16-bit pixels by layout; 5-5-5 writes bit 15 as 0.
template <bool Is565, Rule R>
inline uint32_t Pixel16(uint32_t s, uint32_t d, uint32_t a) {
  constexpr int rs = Is565 ? 11 : 10;
  constexpr uint32_t gm = Is565 ? 63 : 31;
  uint32_t r = Channel<R>((s >> rs) & 31, (d >> rs) & 31, a);
  uint32_t g = Channel<R>((s >> 5) & gm, (d >> 5) & gm, a);
  uint32_t b = Channel<R>(s & 31, d & 31, a);
  return (r << rs) | (g << 5) | b;
}

#if defined(__SSE2__)
// Eight 16-bit pixels at once, lane for lane the result of Pixel16.
template <bool Is565, Rule R>
inline __m128i Pixels16(__m128i s, __m128i d, __m128i a) {
  constexpr int rs = Is565 ? 11 : 10;
  const __m128i five = _mm_set1_epi16(31);
  const __m128i gmask = _mm_set1_epi16(Is565 ? 63 : 31);
  const __m128i full = _mm_set1_epi16(256);
  auto split = [&](__m128i p, __m128i* r, __m128i* g, __m128i* b) {
    *r = _mm_and_si128(_mm_srli_epi16(p, rs), five);
    *g = _mm_and_si128(_mm_srli_epi16(p, 5), gmask);
    *b = _mm_and_si128(p, five);
  };
  auto rule = [&](__m128i sc, __m128i dc) {
    switch (R) {
      case Rule::Half: return _mm_add_epi16(_mm_srli_epi16(sc, 1), _mm_srli_epi16(dc, 1));
      case Rule::Blend:
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sc, _mm_sub_epi16(full, a)), _mm_mullo_epi16(dc, a)), 8);
      case Rule::Shade: return _mm_srli_epi16(_mm_mullo_epi16(dc, a), 8);
      case Rule::ShadeHalf: return _mm_srli_epi16(dc, 1);
      case Rule::Masked:
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dc, _mm_sub_epi16(full, a)), _mm_mullo_epi16(sc, a)), 8);
    }
    return dc;
  };
  __m128i sr, sg, sb, dr, dg, db;
  split(s, &sr, &sg, &sb);
  split(d, &dr, &dg, &db);
  return _mm_or_si128(
      _mm_or_si128(_mm_slli_epi16(rule(sr, dr), rs), _mm_slli_epi16(rule(sg, dg), 5)),
      rule(sb, db));
}
#endif

struct Rows {
  uint8_t* dest;
  long destPitch;
  const uint8_t* source;
  long sourcePitch;
  const uint8_t* mask;  // Masked only: the opacity of the first source pixel
  long maskPitch;       // the whole source's width
  int w, h;
  uint32_t key;    // on the pixel's own bits
  uint32_t param;  // alpha or shade, at most 256
};

template <bool Is565, Rule R, bool Keyed>
void MixRows16(const Rows& j) {
  for (int i = 0; i < j.h; ++i) {
    uint8_t* d = j.dest + static_cast<long>(i) * j.destPitch;
    const uint8_t* s = j.source + static_cast<long>(i) * j.sourcePitch;
    const uint8_t* m = R == Rule::Masked ? j.mask + static_cast<long>(i) * j.maskPitch : nullptr;
    int x = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi16(static_cast<short>(j.key));
    const __m128i param = _mm_set1_epi16(static_cast<short>(j.param));
    for (; x + 8 <= j.w; x += 8) {
      __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * x));
      __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
      __m128i a = param;
      if (R == Rule::Masked) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x));
        a = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
      }
      __m128i out = Pixels16<Is565, R>(sp, dp, a);
      if (Keyed) {
        __m128i skip = _mm_cmpeq_epi16(sp, key);
        if (_mm_movemask_epi8(skip) == 0xFFFF) continue;
        out = _mm_or_si128(_mm_and_si128(skip, dp), _mm_andnot_si128(skip, out));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), out);
    }
#endif
    for (; x < j.w; ++x) {
      uint16_t sv, dv;
      std::memcpy(&sv, s + 2 * x, 2);
      if (Keyed && sv == j.key) continue;
      std::memcpy(&dv, d + 2 * x, 2);
      uint32_t a = R == Rule::Masked ? m[x] : j.param;
      uint16_t out = static_cast<uint16_t>(Pixel16<Is565, R>(sv, dv, a));
      std::memcpy(d + 2 * x, &out, 2);
    }
  }
}

// 24- and 32-bit pixels one at a time; a 32-bit destination keeps its fourth byte.
template <int B, Rule R, bool Keyed>
void MixRows8(const Rows& j) {
  for (int i = 0; i < j.h; ++i) {
    uint8_t* d = j.dest + static_cast<long>(i) * j.destPitch;
    const uint8_t* s = j.source + static_cast<long>(i) * j.sourcePitch;
    const uint8_t* m = R == Rule::Masked ? j.mask + static_cast<long>(i) * j.maskPitch : nullptr;
    for (int x = 0; x < j.w; ++x, d += B, s += B) {
      if (Keyed) {
        uint32_t sv = static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
                      (static_cast<uint32_t>(s[2]) << 16);
        if (sv == j.key) continue;
      }
      uint32_t a = R == Rule::Masked ? m[x] : j.param;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(Channel<R>(s[c], d[c], a));
    }
  }
}

template <Rule R, bool Keyed>
void MixRowsOf(int type, const Rows& j) {
  switch (type) {
    case 15: MixRows16<false, R, Keyed>(j); break;
    case 16: MixRows16<true, R, Keyed>(j); break;
    case 24: MixRows8<3, R, Keyed>(j); break;
    case 32: MixRows8<4, R, Keyed>(j); break;
  }
}

template <Rule R>
void MixRowsKeyed(int type, bool keyed, const Rows& j) {
  if (keyed)
    MixRowsOf<R, true>(type, j);
  else
    MixRowsOf<R, false>(type, j);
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
    Rows j;
    j.dest = destBits + static_cast<long>(y) * dest->GetPitch() + static_cast<long>(x) * bytes;
    j.destPitch = dest->GetPitch();
    // A shade without a key needs nothing of the source, which may have another layout and
    // size: the rows are given the destination in its place, so every load stays on memory
    // laid out as they expect.
    const bool readsSource = ReadsSource(rule, keyed);
    j.source = readsSource ? sourceBits + static_cast<long>(work.top) * source->GetPitch() +
                                 static_cast<long>(work.left) * bytes
                           : j.dest;
    j.sourcePitch = readsSource ? source->GetPitch() : j.destPitch;
    std::vector<uint8_t> copy;
    if (source == dest && readsSource) {
      // Mixing a surface into itself: read the source as it was before.
      const size_t row = static_cast<size_t>(work.right - work.left) * bytes;
      copy.resize(row * static_cast<size_t>(work.bottom - work.top));
      for (long i = 0; i < work.bottom - work.top; ++i)
        std::memcpy(copy.data() + i * row, j.source + i * j.sourcePitch, row);
      j.source = copy.data();
      j.sourcePitch = static_cast<long>(row);
    }
    j.maskPitch = source->GetWidth();
    j.mask = mask ? mask + static_cast<long>(work.top) * j.maskPitch + work.left : nullptr;
    j.w = work.right - work.left;
    j.h = work.bottom - work.top;
    j.key = source->GetColorKey() & (bytes == 2 ? 0xFFFFu : 0xFFFFFFu);
    j.param = param > 256 ? 256 : param;
    switch (rule) {
      case Rule::Half: MixRowsKeyed<Rule::Half>(df.type, keyed, j); break;
      case Rule::Blend: MixRowsKeyed<Rule::Blend>(df.type, keyed, j); break;
      case Rule::Shade: MixRowsKeyed<Rule::Shade>(df.type, keyed, j); break;
      case Rule::ShadeHalf: MixRowsKeyed<Rule::ShadeHalf>(df.type, keyed, j); break;
      case Rule::Masked: MixRowsKeyed<Rule::Masked>(df.type, true, j); break;
    }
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
