// Rotated spans: the scalar form (the reference).
#include "platform/pixels/rotate.h"

#include <cstring>

#include "dispatch.h"
#include "platform/pixels/key.h"
#include "rotate_forms.h"

namespace zarn::pixels {
namespace {

// Positions are 16.16 fixed point, and each step is added before its pixel is read, so the first
// pixel samples u + uStep: u = 0x18000 with uStep = 0x8000 gives column 2 first. A skipped keyed
// pixel still advances d through the loop's increment, which leaves that destination pixel as it
// was.
template <int B, bool Keyed, bool Clamp>
void Draw(const RotatedRow& r, uint32_t key) {
  uint8_t* d = r.dst;
  int64_t u = r.u, v = r.v;
  for (int64_t k = 0; k < r.count; ++k, d += B) {
    u += r.uStep;
    v += r.vStep;
    int64_t col = u >> 16, row = v >> 16;
    if (Clamp) {
      col = col < 0 ? 0 : col > r.uMax ? r.uMax : col;
      row = row < 0 ? 0 : row > r.vMax ? r.vMax : row;
    }
    const uint8_t* s = r.src + row * r.srcPitch + col * B;
    if (B == 4) {
      uint32_t value, under;
      std::memcpy(&value, s, 4);
      if (Keyed && IsKey(value, B, key)) continue;
      std::memcpy(&under, d, 4);
      // A 4-byte pixel takes only its low 24 bits from the source; the destination keeps its own
      // top byte.
      value = (value & 0xFFFFFFu) | (under & 0xFF000000u);
      std::memcpy(d, &value, 4);
    } else {
      if (Keyed) {
        uint32_t value = 0;
        std::memcpy(&value, s, B);
        if (IsKey(value, B, key)) continue;
      }
      std::memcpy(d, s, B);
    }
  }
}

// u and v move linearly: when both ends lie on the source rectangle, every pixel does.
template <int B, bool Keyed>
void Row(const RotatedRow& r, uint32_t key) {
  // These are the first and last pixels' positions, each taken after its step. With count 10, u =
  // 0 and uStep = 0x10000, they fall on columns 1 and 10, so uMax = 9 picks the clamped draw.
  const int64_t u1 = (r.u + r.uStep) >> 16, un = (r.u + r.count * r.uStep) >> 16;
  const int64_t v1 = (r.v + r.vStep) >> 16, vn = (r.v + r.count * r.vStep) >> 16;
  auto inside = [](int64_t a, int64_t hi) { return a >= 0 && a <= hi; };
  if (inside(u1, r.uMax) && inside(un, r.uMax) && inside(v1, r.vMax) && inside(vn, r.vMax))
    Draw<B, Keyed, false>(r, key);
  else
    Draw<B, Keyed, true>(r, key);
}

template <bool Keyed>
RotatedRowFn ByBytes(int bytes) {
  switch (bytes) {
    case 1: return Row<1, Keyed>;
    case 2: return Row<2, Keyed>;
    case 3: return Row<3, Keyed>;
    default: return Row<4, Keyed>;
  }
}

}  // namespace

namespace scalar {
RotatedRowFn RotatedRowFor(int bytes, bool keyed) {
  return keyed ? ByBytes<true>(bytes) : ByBytes<false>(bytes);
}
}  // namespace scalar

RotatedRowFn RotatedRowFor(int bytes, bool keyed) {
  // Sizes outside 1 to 4 draw as 4-byte pixels, as the scalar form always has.
  const int b = bytes >= 1 && bytes <= 3 ? bytes : 4;
  // The table holds one entry per byte size and keying, indexed [size - 1][keyed].
  return Active().rotated[b - 1][keyed ? 1 : 0];
}

}  // namespace zarn::pixels
