/*
 * Does the pixel work of fills, keyed copies and stretches by turning rectangles into byte
 * addresses (top-left plus row times pitch plus column times bytes per pixel) and handing the
 * inner loops to the pixels kernels. Empty or inverted rectangles return before any address is
 * formed. A keyed picture's runs are found once by FindKeptRuns as a per-row prefix count plus
 * pairs of bounds, which CopyKeptRuns then passes to the run kernel. StretchCopy first builds a
 * table of source columns and one of source row pointers for the clipped area using Nearest, so
 * the kernel only looks values up.
 */
#include "ddraw/Blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixels/fill.h"
#include "platform/pixels/stretch.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored little-endian");

namespace zarn::ddraw {
namespace {

// Source pixel floor((2i + 1) m / (2n)) of destination pixel i of n, for m source pixels,
// for i = first, first + 1, ...: one division to start, then a step and a carry.
class Nearest {
 public:
  // Example with m = 3, n = 5, first = 0: whole 0, rest 3, steps 0 and 6, n2 10; Next then yields
  // 0, 0, 1, 2, 2, which is floor((2i + 1) * 3 / 10) for i = 0 to 4. As rest and step are each
  // below 2n, one carry per step is enough. The products are formed in long long.
  Nearest(long long first, long long m, long long n)
      : whole_((2 * first + 1) * m / (2 * n)),
        rest_((2 * first + 1) * m % (2 * n)),
        stepWhole_(m / n),
        stepRest_(2 * m % (2 * n)),
        n2_(2 * n) {}
  // Returns the pixel for the current index and then advances, so the first call gives the pixel
  // for `first`.
  long Next() {
    const long at = static_cast<long>(whole_);
    whole_ += stepWhole_;
    rest_ += stepRest_;
    if (rest_ >= n2_) {
      rest_ -= n2_;
      ++whole_;
    }
    return at;
  }

 private:
  long long whole_, rest_, stepWhole_, stepRest_, n2_;
};

}  // namespace

// Width and height are taken as differences of the rectangle, and an empty or inverted rectangle
// writes nothing.
void Fill(const PixelView& dst, const RECT& rect, uint32_t value) {
  const int b = dst.bytes;
  const long w = rect.right - rect.left;
  const long h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  pixels::Fill(dst.bits + rect.top * dst.pitch + rect.left * b, dst.pitch, static_cast<int>(w),
               static_cast<int>(h), b, value);
}

// Both vectors are cleared first, so every false return leaves no runs behind. Widths above 65535
// are refused because run bounds are stored as uint16_t.
bool FindKeptRuns(const PixelView& src, const KeyRange& key, KeptRuns* out) {
  out->first.clear();
  out->bounds.clear();
  if (src.width <= 0 || src.height <= 0 || src.width > 65535) return false;
  // Runs shorter than 16 pixels on average copy slower than the keyed kernel reads.
  const size_t most = static_cast<size_t>(src.width) * src.height / 16 + src.height;
  const pixels::Key k{key.mask, key.low, key.high};
  // A row of width w holds at most (w + 1) / 2 runs, as when kept and keyed pixels alternate, so
  // its 2 bounds a run fit in w + 1 entries.
  std::vector<uint16_t> row(static_cast<size_t>(src.width) + 1);
  out->first.reserve(static_cast<size_t>(src.height) + 1);
  // first[y] is the index of row y's first run and first[y + 1] - first[y] its run count, so the
  // final entry is the total.
  out->first.push_back(0);
  for (int y = 0; y < src.height; ++y) {
    const int n = pixels::KeptRuns(src.bits + y * src.pitch, src.width, src.bytes, k, row.data());
    // bounds.size() / 2 is the count of runs kept so far; assigning {} releases the memory as well
    // as emptying it.
    if (out->bounds.size() / 2 + n > most) {
      out->first = {};
      out->bounds = {};
      return false;
    }
    out->bounds.insert(out->bounds.end(), row.begin(), row.begin() + 2 * n);
    out->first.push_back(out->first.back() + static_cast<uint32_t>(n));
  }
  out->bounds.shrink_to_fit();
  // The key is recorded with the runs it was found under.
  out->key = key;
  return true;
}

void CopyKeptRuns(const PixelView& dst, int x, int y, const PixelView& src, const RECT& from,
                  const KeptRuns& runs) {
  const int b = dst.bytes;
  const int w = from.right - from.left;
  const int h = from.bottom - from.top;
  if (w <= 0 || h <= 0) return;
  // Casts to long keep y * pitch from being formed in int.
  uint8_t* d = dst.bits + static_cast<long>(y) * dst.pitch + static_cast<long>(x) * b;
  // The source rectangle's left and top go to the kernel together with the whole-picture run
  // table, so the runs are looked up by source row and column.
  pixels::CopyRuns(d, dst.pitch, src.bits, src.pitch,
                   pixels::RunTable{runs.first.data(), runs.bounds.data()}, from.left, from.top, w,
                   h, b);
}

void StretchCopy(const PixelView& dst, const PixelView& src, const Stretch& job) {
  const int b = dst.bytes;
  const long sw = job.from.right - job.from.left;
  const long sh = job.from.bottom - job.from.top;
  const long dw = job.to.right - job.to.left;
  const long dh = job.to.bottom - job.to.top;
  const int cw = job.clip.right - job.clip.left;
  const int ch = job.clip.bottom - job.clip.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || cw <= 0 || ch <= 0) return;

  // thread_local tables keep their capacity between calls and are not shared between threads.
  static thread_local std::vector<int32_t> cols;
  static thread_local std::vector<const uint8_t*> rows;
  cols.resize(static_cast<size_t>(cw));
  rows.resize(static_cast<size_t>(ch));
  // Starts at the clip's column index within `to`: with to.left = -10 and clip.left = 0, the first
  // column written is index 10 of the stretch.
  Nearest across(job.clip.left - job.to.left, sw, dw);
  for (int c = 0; c < cw; ++c) {
    const long m = across.Next();
    // Mirrored, index m counts from the right edge: with from spanning columns 0 to 3, m = 0 picks
    // column 3.
    cols[c] = static_cast<int32_t>(job.mirrorX ? job.from.right - 1 - m : job.from.left + m);
  }
  Nearest down(job.clip.top - job.to.top, sh, dh);
  for (int r = 0; r < ch; ++r) {
    const long m = down.Next();
    const long sy = job.mirrorY ? job.from.bottom - 1 - m : job.from.top + m;
    rows[r] = src.bits + sy * src.pitch;
  }
  const pixels::Key key{job.key.mask, job.key.low, job.key.high};
  pixels::StretchJob work;
  work.dst =
      dst.bits + static_cast<long>(job.clip.top) * dst.pitch + static_cast<long>(job.clip.left) * b;
  work.dstPitch = dst.pitch;
  work.w = cw;
  work.h = ch;
  work.bytes = b;
  work.columns = cols.data();
  work.rows = rows.data();
  work.rowBytes = static_cast<size_t>(src.width) * b;
  // The same test CopyKeyed uses to fall back to a plain copy: a key that is off or has low above
  // high is passed as no key.
  work.key = job.key.on && job.key.low <= job.key.high ? &key : nullptr;
  pixels::Stretch(work);
}

}  // namespace zarn::ddraw
