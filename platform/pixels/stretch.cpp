// Nearest-neighbour stretch rows: the scalar form (the reference).
#include "platform/pixels/stretch.h"

#include <cstring>

#include "dispatch.h"
#include "lanes.h"
#include "stretch_forms.h"

namespace zarn::pixels {
namespace {

template <int B, bool Keyed>
void Rows(const StretchJob& j) {
  const Key key = Keyed ? *j.key : Key{};
  const uint8_t* lastSource = nullptr;
  const uint8_t* lastRow = nullptr;
  for (int r = 0; r < j.h; ++r) {
    const uint8_t* s = j.rows[r];
    uint8_t* d = j.dst + r * j.dstPitch;
    // A repeated source row gives the row just written (not when keyed: the row beneath
    // differs).
    if (!Keyed && lastRow && s == lastSource) {
      std::memcpy(d, lastRow, static_cast<size_t>(j.w) * B);
      continue;
    }
    for (int x = 0; x < j.w; ++x) {
      const uint32_t v = LoadPixel<B>(s + static_cast<ptrdiff_t>(j.columns[x]) * B);
      if (!Keyed || KeptPixel<B>(v, key)) StorePixel<B>(d + x * B, v);
    }
    lastSource = s;
    lastRow = d;
  }
}

template <int B>
void RowsOf(const StretchJob& j) {
  if (j.key)
    Rows<B, true>(j);
  else
    Rows<B, false>(j);
}

}  // namespace

namespace scalar {

void Stretch(const StretchJob& job) {
  switch (job.bytes) {
    case 1: RowsOf<1>(job); break;
    case 2: RowsOf<2>(job); break;
    case 3: RowsOf<3>(job); break;
    default: RowsOf<4>(job); break;
  }
}

}  // namespace scalar

void Stretch(const StretchJob& asked) {
  if (asked.w <= 0 || asked.h <= 0 || asked.bytes < 1 || asked.bytes > 4) return;
  StretchJob job = asked;
  if (job.key && job.key->low > job.key->high) job.key = nullptr;  // an empty key leaves out none
  Active().stretch[job.bytes - 1](job);
}

}  // namespace zarn::pixels
