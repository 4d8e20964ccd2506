// Blends and shades: the scalar form (the reference) and the 16-byte vector form.
#include "platform/pixels/blend.h"

#include <cstring>

#include "blend_forms.h"
#include "dispatch.h"
#include "platform/pixels/key.h"

#if defined(__SSE2__)
#include "blend_rows.h"
#endif

namespace zarn::pixels {
namespace {

// Every rule in non-negative form: S + floor((D - S) a / 256) is exactly
// (S (256 - a) + D a) >> 8 for a up to 256, and likewise for the mask.
template <Mix R>
inline uint32_t Channel(uint32_t s, uint32_t d, uint32_t a) {
  switch (R) {
    case Mix::kHalf: return (s >> 1) + (d >> 1);
    case Mix::kBlend: return (s * (256 - a) + d * a) >> 8;
    case Mix::kShade: return (d * a) >> 8;
    case Mix::kShadeHalf: return d >> 1;
    case Mix::kMasked: return (d * (256 - a) + s * a) >> 8;
  }
  return d;
}

// 16-bit pixels by layout; 5-5-5 writes bit 15 as 0.
template <int Type, Mix R>
inline uint32_t Pixel16(uint32_t s, uint32_t d, uint32_t a) {
  constexpr int rs = Type == 16 ? 11 : 10;
  constexpr uint32_t gm = Type == 16 ? 63 : 31;
  const uint32_t r = Channel<R>((s >> rs) & 31, (d >> rs) & 31, a);
  const uint32_t g = Channel<R>((s >> 5) & gm, (d >> 5) & gm, a);
  const uint32_t b = Channel<R>(s & 31, d & 31, a);
  return (r << rs) | (g << 5) | b;
}

constexpr bool ReadsSource(Mix r, bool keyed) {
  return keyed || (r != Mix::kShade && r != Mix::kShadeHalf);
}

template <int Type, Mix R, bool Keyed>
void Rows16(const MixJob& j) {
  for (int y = 0; y < j.h; ++y) {
    uint8_t* d = j.dst + y * j.dstPitch;
    const uint8_t* s = ReadsSource(R, Keyed) ? j.src + y * j.srcPitch : nullptr;
    const uint8_t* m = R == Mix::kMasked ? j.mask + y * j.maskPitch : nullptr;
    for (int x = 0; x < j.w; ++x) {
      uint16_t sv = 0, dv;
      if (ReadsSource(R, Keyed)) std::memcpy(&sv, s + 2 * x, 2);
      if (Keyed && IsKey(sv, 2, j.key)) continue;
      std::memcpy(&dv, d + 2 * x, 2);
      const uint32_t a = R == Mix::kMasked ? m[x] : j.weight;
      const uint16_t out = static_cast<uint16_t>(Pixel16<Type, R>(sv, dv, a));
      std::memcpy(d + 2 * x, &out, 2);
    }
  }
}

// 24- and 32-bit pixels: bytes 0 to 2 are the channels; a 32-bit destination keeps its fourth.
template <int B, Mix R, bool Keyed>
void Rows8(const MixJob& j) {
  for (int y = 0; y < j.h; ++y) {
    uint8_t* d = j.dst + y * j.dstPitch;
    const uint8_t* s = ReadsSource(R, Keyed) ? j.src + y * j.srcPitch : nullptr;
    const uint8_t* m = R == Mix::kMasked ? j.mask + y * j.maskPitch : nullptr;
    for (int x = 0; x < j.w; ++x, d += B) {
      const uint8_t* p = ReadsSource(R, Keyed) ? s + B * x : nullptr;
      if (Keyed) {
        const uint32_t sv = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                            (static_cast<uint32_t>(p[2]) << 16);
        if (IsKey(sv, B, j.key)) continue;
      }
      const uint32_t a = R == Mix::kMasked ? m[x] : j.weight;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(Channel<R>(p ? p[c] : 0, d[c], a));
    }
  }
}

template <Mix R, bool Keyed>
void RowsOfType(const MixJob& j) {
  switch (j.type) {
    case 15: Rows16<15, R, Keyed>(j); break;
    case 16: Rows16<16, R, Keyed>(j); break;
    case 24: Rows8<3, R, Keyed>(j); break;
    case 32: Rows8<4, R, Keyed>(j); break;
  }
}

template <Mix R>
void RowsOfKey(const MixJob& j) {
  if (j.keyed)
    RowsOfType<R, true>(j);
  else
    RowsOfType<R, false>(j);
}

}  // namespace

namespace scalar {

void MixRows(const MixJob& j) {
  switch (j.rule) {
    case Mix::kHalf: RowsOfKey<Mix::kHalf>(j); break;
    case Mix::kBlend: RowsOfKey<Mix::kBlend>(j); break;
    case Mix::kShade: RowsOfKey<Mix::kShade>(j); break;
    case Mix::kShadeHalf: RowsOfKey<Mix::kShadeHalf>(j); break;
    case Mix::kMasked: RowsOfKey<Mix::kMasked>(j); break;
  }
}

}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {
void MixRows(const MixJob& job) { VectorRows<16>(job); }
}  // namespace sse2
#endif

void MixRows(const MixJob& job) {
  if (job.w <= 0 || job.h <= 0) return;
  if (job.type != 15 && job.type != 16 && job.type != 24 && job.type != 32) return;
  if (job.weight > 256) {
    MixJob j = job;
    j.weight = 256;
    MixRows(j);
    return;
  }
  // Rows of 16-bit or 32-bit pixels narrower than a 16-byte step go pixel by pixel in every
  // form: straight there.
  if (job.type != 24 && job.w * (job.type == 32 ? 4 : 2) < 16) {
    scalar::MixRows(job);
    return;
  }
  Active().mixRows(job);
}

}  // namespace zarn::pixels
