// Nearest-neighbour stretch rows, 16 destination bytes a step: each step's source pixels come
// from one or two 16-byte loads of the source row, put in place by byte shuffles planned once
// a blit, since every row maps its columns alike.
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lanes.h"
#include "stretch_forms.h"

namespace zarn::pixels::ssse3 {
namespace {

// One step of the plan: its destination byte, where its loads start in the source row, how
// many it needs (0: its source pixels lie too far apart, and are gathered one by one), and the
// shuffles. (Only types of this file's own go into its containers, so that no code built for
// these instructions is shared with other files.)
struct Step {
  int32_t at;
  int32_t base;
  int32_t loads;
  __m128i first, second;
};

struct Plan {
  std::vector<Step> steps;
};

Plan& PlanFor(const StretchJob& j) {
  static thread_local Plan plan;
  const int b = j.bytes;
  const int row = j.w * b;
  const int count = (row + 15) / 16;
  plan.steps.resize(static_cast<size_t>(count));
  const ptrdiff_t readable = static_cast<ptrdiff_t>(j.rowBytes);
  for (int k = 0; k < count; ++k) {
    // The last step ends at the row's end, overlapping the one before.
    const int at = k + 1 < count ? 16 * k : row - 16;
    const int first = at / b, pixels = 16 / b;
    ptrdiff_t low = PTRDIFF_MAX, high = 0;
    for (int i = 0; i < pixels; ++i) {
      const ptrdiff_t o = static_cast<ptrdiff_t>(j.columns[first + i]) * b;
      low = o < low ? o : low;
      high = o > high ? o : high;
    }
    const ptrdiff_t span = high + b - low;
    Step& s = plan.steps[static_cast<size_t>(k)];
    s.at = at;
    s.loads = span <= 16 && readable >= 16 ? 1 : span <= 32 && readable >= 32 ? 2 : 0;
    // Loads stay inside the row: moved back from its end where they would pass it.
    ptrdiff_t base = low;
    if (s.loads && base > readable - 16 * s.loads) base = readable - 16 * s.loads;
    s.base = static_cast<int32_t>(base);
    alignas(16) int8_t one[16], two[16];
    for (int i = 0; i < 16; ++i) {
      const ptrdiff_t from = static_cast<ptrdiff_t>(j.columns[first + i / b]) * b + i % b - base;
      one[i] = static_cast<int8_t>(from < 16 ? from : -128);
      two[i] = static_cast<int8_t>(from >= 16 ? from - 16 : -128);
    }
    s.first = _mm_load_si128(reinterpret_cast<const __m128i*>(one));
    s.second = _mm_load_si128(reinterpret_cast<const __m128i*>(two));
  }
  return plan;
}

inline __m128i Gather(const uint8_t* s, const Step& step, const int32_t* columns, int first,
                      int b) {
  if (step.loads == 1)
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step.base)),
                            step.first);
  if (step.loads == 2)
    return _mm_or_si128(
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step.base)),
                         step.first),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step.base + 16)),
                         step.second));
  alignas(16) uint8_t bytes[16];
  for (int i = 0; i < 16; i += b)
    std::memcpy(bytes + i, s + static_cast<ptrdiff_t>(columns[first + i / b]) * b, b);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

template <int B, bool Keyed>
void Rows(const StretchJob& j, const Plan& plan) {
  const KeyLanes c = KeyLanesOf<B>(Keyed ? *j.key : Key{}, ~0u);
  const size_t count = plan.steps.size();
  const Step* steps = plan.steps.data();
  const size_t rowBytes = static_cast<size_t>(j.w) * B;
  const uint8_t* lastSource = nullptr;
  const uint8_t* lastRow = nullptr;
  for (int r = 0; r < j.h; ++r) {
    const uint8_t* s = j.rows[r];
    uint8_t* d = j.dst + r * j.dstPitch;
    if (!Keyed && lastRow && s == lastSource) {
      std::memcpy(d, lastRow, rowBytes);
      continue;
    }
    // The next row's source is fetched while this one is drawn: a shrink reads rows apart,
    // which the processor's own prefetch does not foresee.
    const uint8_t* next = r + 1 < j.h ? j.rows[r + 1] : s;
    for (size_t k = 0; k < count; ++k) {
      const Step& step = steps[k];
      _mm_prefetch(reinterpret_cast<const char*>(next + step.base), _MM_HINT_T0);
      const __m128i v = Gather(s, step, j.columns, step.at / B, B);
      __m128i* to = reinterpret_cast<__m128i*>(d + step.at);
      if (Keyed) {
        _mm_storeu_si128(to, Select(Kept<B, true>(v, c), v, _mm_loadu_si128(to)));
      } else {
        _mm_storeu_si128(to, v);
      }
    }
    lastSource = s;
    lastRow = d;
  }
}

template <int B>
void RowsOf(const StretchJob& j) {
  const Plan& plan = PlanFor(j);
  if (j.key)
    Rows<B, true>(j, plan);
  else
    Rows<B, false>(j, plan);
}

}  // namespace

void Stretch(const StretchJob& j) {
  if (j.w * j.bytes < 16) {
    scalar::Stretch(j);
    return;
  }
  switch (j.bytes) {
    case 1: RowsOf<1>(j); break;
    case 2: RowsOf<2>(j); break;
    default: RowsOf<4>(j); break;
  }
}

}  // namespace zarn::pixels::ssse3
