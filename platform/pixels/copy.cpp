// Plain and keyed copies: the scalar form (the reference) and the SSE2 form.
#include "platform/pixels/copy.h"

#include <cstring>

#include "copy_forms.h"
#include "dispatch.h"
#include "kept_runs.h"
#include "lanes.h"
#include "row_moves.h"
#include "vectors.h"

namespace zarn::pixels {
namespace {

// Short rows: a few overlapping moves, which cost less than a call of memcpy each. Always
// inline, as the copies of small pictures do little more than this.
[[gnu::always_inline]] inline void ShortRow(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    const uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
    d[0] = a;
    d[n / 2] = b;
    d[n - 1] = c;
  }
}

// Pixels [from, w) of every row, one at a time.
template <int B>
void KeyedTail(const KeyedJob& j, int from) {
  const uint32_t written = B == 4 ? j.written : 0xFFFFFFFFu;
  for (int y = 0; y < j.h; ++y) {
    const uint8_t* s = j.src + y * j.srcPitch;
    uint8_t* d = j.dst + y * j.dstPitch;
    for (int x = from; x < j.w; ++x) {
      const uint32_t v = LoadPixel<B>(s + x * B);
      if (KeptPixel<B>(v, j.key)) StorePixel<B>(d + x * B, v & written);
    }
  }
}

// Always inline: narrow keyed copies (particles, glyphs) come straight here.
[[gnu::always_inline]] inline void KeyedTailOf(const KeyedJob& j, int from) {
  switch (j.bytes) {
    case 1: KeyedTail<1>(j, from); break;
    case 2: KeyedTail<2>(j, from); break;
    case 3: KeyedTail<3>(j, from); break;
    default: KeyedTail<4>(j, from); break;
  }
}

#if defined(__SSE2__)
// Steps of 16 or 8 bytes.
template <int Bytes>
inline __m128i LoadStep(const uint8_t* p) {
  return Bytes == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
                     : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
template <int Bytes>
inline void StoreStep(uint8_t* p, __m128i v) {
  if (Bytes == 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// One step at d, s: keyed lanes keep the destination. Without branches: whether a step is
// keyed is rarely predictable in small pictures. Done twice over the same pixels it gives the
// same result, so a row's last step may overlap the one before.
template <int B, bool Range, int Bytes>
inline void KeyedStep(uint8_t* d, const uint8_t* s, const KeyLanes& c) {
  const __m128i v = LoadStep<Bytes>(s);
  StoreStep<Bytes>(d,
                   Select(Kept<B, Range>(v, c), _mm_and_si128(v, c.written), LoadStep<Bytes>(d)));
}

// Rows of one or two steps (narrow pictures and the cut edges of tiles), every load before
// the stores; a row with no keyed pixel is stored as it is, without reading the destination.
template <int B, bool Range, int Bytes>
void KeyedShort(const KeyedJob& j, const KeyLanes& c) {
  constexpr int kFull = Bytes == 16 ? 0xFFFF : 0xFF;
  const int last = j.w * B - Bytes;
  const uint8_t* s = j.src;
  uint8_t* d = j.dst;
  for (int y = 0; y < j.h; ++y, s += j.srcPitch, d += j.dstPitch) {
    const __m128i a = LoadStep<Bytes>(s), b = LoadStep<Bytes>(s + last);
    const __m128i ka = Kept<B, Range>(a, c), kb = Kept<B, Range>(b, c);
    const __m128i oa = _mm_and_si128(a, c.written), ob = _mm_and_si128(b, c.written);
    if ((_mm_movemask_epi8(_mm_and_si128(ka, kb)) & kFull) == kFull) {
      StoreStep<Bytes>(d, oa);
      StoreStep<Bytes>(d + last, ob);
      continue;
    }
    const __m128i da = LoadStep<Bytes>(d), db = LoadStep<Bytes>(d + last);
    StoreStep<Bytes>(d, Select(ka, oa, da));
    StoreStep<Bytes>(d + last, Select(kb, ob, db));
  }
}

template <int B, bool Range>
void KeyedSse2(const KeyedJob& j) {
  const int bytes = j.w * B;
  if (bytes < 8) {
    KeyedTail<B>(j, 0);
    return;
  }
  const KeyLanes c = KeyLanesOf<B>(j.key, j.written);
  if (bytes < 16) {
    KeyedShort<B, Range, 8>(j, c);
  } else if (bytes <= 32) {
    KeyedShort<B, Range, 16>(j, c);
  } else {
    const int last = bytes - 16;
    for (int y = 0; y < j.h; ++y) {
      const uint8_t* s = j.src + y * j.srcPitch;
      uint8_t* d = j.dst + y * j.dstPitch;
      for (int x = 0; x < last; x += 16) KeyedStep<B, Range, 16>(d + x, s + x, c);
      KeyedStep<B, Range, 16>(d + last, s + last, c);
    }
  }
}

template <int B>
void KeyedSse2Of(const KeyedJob& j) {
  if (j.key.high == j.key.low)
    KeyedSse2<B, false>(j);
  else
    KeyedSse2<B, true>(j);
}

using Moves16 = RowMoves<Sse2Vector>;

void MoveSpan16(uint8_t* d, const uint8_t* s, size_t n) {
  if (n < 16)
    CopyShortRow(d, s, n);
  else if (n <= 32)
    Moves16::Two(d, s, n);
  else if (n <= 64)
    Moves16::Four(d, s, n);
  else if (n <= kLongRow)
    Moves16::Long(d, s, n);
  else
    std::memcpy(d, s, n);
}

template <int B, bool Range>
int KeptRunsSse2(const uint8_t* row, int w, const Key& key, uint16_t* bounds) {
  const KeyLanes c = KeyLanesOf<B>(key, 0xFFFFFFFFu);
  return RunsBySteps<B, 16>(row, w, key, bounds, [&c](const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(Kept<B, Range>(v, c)));
  });
}

template <int B>
int KeptRunsSse2Of(const uint8_t* row, int w, const Key& key, uint16_t* bounds) {
  return key.high == key.low ? KeptRunsSse2<B, false>(row, w, key, bounds)
                             : KeptRunsSse2<B, true>(row, w, key, bounds);
}

#endif

void MoveBytes(uint8_t* d, const uint8_t* s, size_t n) { std::memcpy(d, s, n); }

}  // namespace

void CopyShortRow(uint8_t* d, const uint8_t* s, size_t n) { ShortRow(d, s, n); }

namespace scalar {

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstPitch, src + y * srcPitch, rowBytes);
}

void CopyKeyed(const KeyedJob& job) { KeyedTailOf(job, 0); }
void CopyKeyedColumns(const KeyedJob& job, int from) { KeyedTailOf(job, from); }

int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds) {
  switch (bytes) {
    case 1: return RunsFrom<1>(row, w, key, bounds, 0, 0, false) / 2;
    case 2: return RunsFrom<2>(row, w, key, bounds, 0, 0, false) / 2;
    case 3: return RunsFrom<3>(row, w, key, bounds, 0, 0, false) / 2;
    default: return RunsFrom<4>(row, w, key, bounds, 0, 0, false) / 2;
  }
}

void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes) {
  CopyRunsWith<MoveBytes>(dst, dstPitch, picture, picturePitch, runs, left, top, w, h, bytes);
}

}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (rowBytes < 16) {
    for (int y = 0; y < h; ++y) CopyShortRow(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  } else if (rowBytes <= 32) {
    Rows<Moves16::Two>(dst, dstPitch, src, srcPitch, rowBytes, h);
  } else if (rowBytes <= 64) {
    Rows<Moves16::Four>(dst, dstPitch, src, srcPitch, rowBytes, h);
  } else if (rowBytes <= kLongRow) {
    Rows<Moves16::Long>(dst, dstPitch, src, srcPitch, rowBytes, h);
  } else {
    scalar::CopyRows(dst, dstPitch, src, srcPitch, rowBytes, h);
  }
}

void CopyKeyed(const KeyedJob& job) {
  switch (job.bytes) {
    case 1: KeyedSse2Of<1>(job); break;
    case 2: KeyedSse2Of<2>(job); break;
    default: KeyedSse2Of<4>(job); break;
  }
}

int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds) {
  switch (bytes) {
    case 1: return KeptRunsSse2Of<1>(row, w, key, bounds);
    case 2: return KeptRunsSse2Of<2>(row, w, key, bounds);
    default: return KeptRunsSse2Of<4>(row, w, key, bounds);
  }
}

void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes) {
  CopyRunsWith<MoveSpan16>(dst, dstPitch, picture, picturePitch, runs, left, top, w, h, bytes);
}

}  // namespace sse2
#endif

void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (h <= 0 || rowBytes == 0) return;
  // Rows of a few pixels: the moves every vector form ends in, without passing through them.
  const Kernels& k = Active();
  if (rowBytes >= 16 || k.form == Form::kScalar) {
    k.copyRows(dst, dstPitch, src, srcPitch, rowBytes, h);
    return;
  }
  for (int y = 0; y < h; ++y) ShortRow(dst + y * dstPitch, src + y * srcPitch, rowBytes);
}

void MoveRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h) {
  if (h <= 0 || rowBytes == 0) return;
  if (dst > src) {
    // Moving down (or right): the last row first, so no row is overwritten before it is read.
    for (int y = h - 1; y >= 0; --y) std::memmove(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  } else {
    for (int y = 0; y < h; ++y) std::memmove(dst + y * dstPitch, src + y * srcPitch, rowBytes);
  }
}

void CopyKeyed(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch, int w,
               int h, int bytes, const Key& key, uint32_t written) {
  if (w <= 0 || h <= 0 || bytes < 1 || bytes > 4) return;
  KeyedJob job{dst, dstPitch, src, srcPitch, w, h, bytes, key, written};
  if (key.low > key.high) {
    // No key: every pixel is copied, 32-bit ones still cut to `written`.
    if (bytes < 4 || written == 0xFFFFFFFFu) {
      CopyRows(dst, dstPitch, src, srcPitch, static_cast<size_t>(w) * bytes, h);
      return;
    }
    job.key = Key{0, 1, 1};  // no value and-ed with 0 lies in [1, 1]
  }
  // Rows of less than 8 bytes go pixel by pixel in every form.
  if (w * bytes < 8) {
    KeyedTailOf(job, 0);
    return;
  }
  Active().copyKeyed[bytes - 1](job);
}

int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds) {
  if (w <= 0 || bytes < 1 || bytes > 4) return 0;
  if (key.low > key.high) {
    bounds[0] = 0;
    bounds[1] = static_cast<uint16_t>(w);
    return 1;
  }
  return Active().keptRuns[bytes - 1](row, w, bytes, key, bounds);
}

void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes) {
  if (w <= 0 || h <= 0 || bytes < 1 || bytes > 4) return;
  Active().copyRuns(dst, dstPitch, picture, picturePitch, runs, left, top, w, h, bytes);
}

}  // namespace zarn::pixels
