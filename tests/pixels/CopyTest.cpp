// Every vector form of the plain and keyed copies and of the fill gives the scalar form's
// bytes: widths 1 to 33, source and destination columns 0 to 4, every pixel format, keys at
// their edges.
#include <gtest/gtest.h>

#include <algorithm>

#include "FormTables.h"
#include "platform/pixels/copy.h"
#include "platform/pixels/fill.h"

namespace zarn::pixels::tables {
namespace {

constexpr int kRows = 6;

struct Window {
  int left, top, right, bottom;
};

struct KeyCase {
  Key key;
  uint32_t written;
};

// Equality keys at both ends and inside, ranges over everything, over all but the ends and
// across the lanes' sign bit; 32-bit pixels compared on their low 24 bits, written whole or
// with the fourth byte cleared.
std::vector<KeyCase> KeysOf(const Format& f) {
  const uint32_t all = f.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * f.bytes)) - 1;
  const uint32_t mid = f.bytes == 4 ? 0x80000000u : (all >> 1) + 1;
  std::vector<KeyCase> keys = {
      {{all, 0, 0}, all},
      {{all, f.max, f.max}, all},
      {{all, 0x5A5A5A5Au & f.max, 0x5A5A5A5Au & f.max}, all},
      {{all, 0, f.max}, all},
      {{all, 1, f.max - 1}, all},
      {{all, mid - 3, mid + 3}, all},
  };
  if (f.bytes == 4) {
    keys.push_back({{0xFFFFFFu, 0xFF00FF, 0xFF00FF}, 0xFFFFFFFFu});
    keys.push_back({{0xFFFFFFu, 0xFF00FF, 0xFF00FF}, 0xFFFFFFu});
    keys.push_back({{0xFFFFFFu, 0x7FFFF0, 0x800010}, 0xFFFFFFu});
    keys.push_back({{0xFFFFFFu, 0, 0}, 0xFFFFFFu});
  }
  return keys;
}

// Rows keyed wholly, not at all, at random, every other pixel, and values at the key's edges
// (one below, the ends, one above; 32-bit ones with and without a fourth byte).
void PaintKeyedSource(Plane* p, const Key& key, uint32_t max, uint32_t seed) {
  Numbers n(seed);
  const uint32_t edges[] = {key.low - 1, key.low, key.high, key.high + 1,
                            key.low + (key.high - key.low) / 2};
  for (int y = 0; y < p->height; ++y)
    for (int x = -p->offset; x < p->width; ++x) {
      const uint32_t edge = edges[n.Below(5)];
      const uint32_t span = key.high - key.low;
      const uint32_t inside = key.low + (span == 0xFFFFFFFFu ? n.Next() : n.Below(span + 1));
      uint32_t v;
      switch (y % kRows) {
        case 0: v = inside; break;
        case 1: v = n.Next() | 1; break;
        case 2: v = n.Below(2) ? inside : n.Next(); break;
        case 3: v = (x & 1) ? inside : edge; break;
        default: v = edge; break;
      }
      if (p->bytes == 4 && n.Below(2)) v ^= 0xFF000000u;
      p->Set(x, y, v & max);
    }
}

// 1 to 33, and wide rows, which some forms take another way.
std::vector<int> KeyedWidths() {
  std::vector<int> widths;
  for (int w = 1; w <= 33; ++w) widths.push_back(w);
  for (int w : {64, 71, 130, 203}) widths.push_back(w);
  return widths;
}

TEST(PixelCopyForms, KeyedCopiesEqualTheScalarForm) {
  Mismatches mismatches;
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (const KeyCase& k : KeysOf(f))
        for (int w : KeyedWidths())
          for (int so = 0; so <= 4; ++so) {
            Plane src(w, kRows, so, f.bytes);
            PaintKeyedSource(&src, k.key, f.max, static_cast<uint32_t>(w * 31 + so));
            for (int dof = 0; dof <= 4; ++dof) {
              Plane dst(w, kRows, dof, f.bytes);
              dst.Scatter(static_cast<uint32_t>(w + dof));
              const bool same = SameAsScalar(form, dst, [&](Plane* d) {
                CopyKeyed(d->At(0, 0), d->pitch, src.At(0, 0), src.pitch, w, kRows, f.bytes, k.key,
                          k.written);
              });
              mismatches.Check(same, [&](std::ostream& out) {
                out << FormName(form) << " " << f.name << " key " << std::hex << k.key.low << "-"
                    << k.key.high << " mask " << k.key.mask << " written " << k.written << std::dec
                    << " width " << w << " source column " << so << " destination column " << dof;
              });
            }
          }
}

// A picture's kept runs found by each form, then copied from by each form, give the scalar
// keyed copy's pixels for every window of the picture (its edges cut on each side, a narrow
// middle, a single column and row), and every vector form finds the scalar form's runs.
TEST(PixelCopyForms, CopiesFromKeptRunsEqualTheScalarKeyedCopy) {
  Mismatches mismatches;
  for (Form form : SupportedForms())
    for (const Format& f : kFormats) {
      std::vector<KeyCase> keys = KeysOf(f);
      keys.push_back({{f.keyMask, 5, 4}, 0xFFFFFFFFu});  // empty: every pixel kept
      for (const KeyCase& k : keys) {
        // The runs' copies write 32-bit pixels whole.
        if (f.bytes == 4 && k.written != 0xFFFFFFFFu) continue;
        for (int w : KeyedWidths())
          for (int so = 0; so <= 4; so += 2) {
            GuardedPlane src(w, kRows, so, f.bytes);
            src.Fill([&](Plane* p) {
              PaintKeyedSource(p, k.key, f.max, static_cast<uint32_t>(w * 17 + so));
            });
            std::vector<uint32_t> first(kRows + 1, 0);
            std::vector<uint16_t> bounds(static_cast<size_t>(kRows) * (w + 1));
            std::vector<uint16_t> want(w + 1);
            for (int y = 0; y < kRows; ++y) {
              uint16_t* at = bounds.data() + 2 * first[y];
              int n;
              {
                FormScope scope(form);
                n = KeptRuns(src.At(0, y), w, f.bytes, k.key, at);
              }
              int wantRuns;
              {
                FormScope scope(Form::kScalar);
                wantRuns = KeptRuns(src.At(0, y), w, f.bytes, k.key, want.data());
              }
              mismatches.Check(
                  n == wantRuns && std::equal(at, at + 2 * n, want.data()), [&](std::ostream& out) {
                    out << FormName(form) << " " << f.name << " runs of row " << y << " width " << w
                        << " key " << std::hex << k.key.low << "-" << k.key.high;
                  });
              first[y + 1] = first[y] + static_cast<uint32_t>(n);
            }
            const RunTable table{first.data(), bounds.data()};
            const Window windows[] = {{0, 0, w, kRows},
                                      {1, 1, w, kRows},
                                      {0, 0, w - 1, kRows - 1},
                                      {w / 3, 2, w / 3 + 1, 3},
                                      {w / 4, 0, w - w / 4, kRows},
                                      {w - 1, 0, w, kRows}};
            for (const Window& r : windows) {
              const int ww = r.right - r.left, wh = r.bottom - r.top;
              if (ww <= 0 || wh <= 0) continue;
              Plane start(ww, wh, 1, f.bytes);
              start.Scatter(static_cast<uint32_t>(w + r.left));
              Plane expected = start, got = start;
              {
                FormScope scope(Form::kScalar);
                CopyKeyed(expected.At(0, 0), expected.pitch, src.At(r.left, r.top), src.Pitch(), ww,
                          wh, f.bytes, k.key);
              }
              {
                FormScope scope(form);
                CopyRuns(got.At(0, 0), got.pitch, src.At(0, 0), src.Pitch(), table, r.left, r.top,
                         ww, wh, f.bytes);
              }
              mismatches.Check(expected.data == got.data, [&](std::ostream& out) {
                out << FormName(form) << " " << f.name << " key " << std::hex << k.key.low << "-"
                    << k.key.high << std::dec << " width " << w << " window " << r.left << ","
                    << r.top << " " << ww << "x" << wh << " source column " << so;
              });
            }
          }
      }
    }
}

TEST(PixelCopyForms, PlainCopiesEqualTheScalarForm) {
  Mismatches mismatches;
  std::vector<int> widths;
  for (int w = 1; w <= 33; ++w) widths.push_back(w);
  // Rows of each length class the wider forms take their own way, and longer.
  for (int w : {48, 64, 65, 100, 129, 200, 257, 300, 1100}) widths.push_back(w);
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (int w : widths)
        for (int so = 0; so <= 4; ++so) {
          Plane src(w, 3, so, f.bytes);
          src.Scatter(static_cast<uint32_t>(w * 7 + so));
          for (int dof = 0; dof <= 4; ++dof) {
            Plane dst(w, 3, dof, f.bytes);
            dst.Scatter(static_cast<uint32_t>(w + dof));
            const bool same = SameAsScalar(form, dst, [&](Plane* d) {
              CopyRows(d->At(0, 0), d->pitch, src.At(0, 0), src.pitch,
                       static_cast<size_t>(w) * f.bytes, 3);
            });
            mismatches.Check(same, [&](std::ostream& out) {
              out << FormName(form) << " " << f.name << " width " << w << " source column " << so
                  << " destination column " << dof;
            });
          }
        }
}

TEST(PixelCopyForms, FillsEqualTheScalarForm) {
  Mismatches mismatches;
  const uint32_t values[] = {0, 0xFFFFFFFFu, 0x01020304u, 0x80808080u, 0x7F00FF01u};
  std::vector<int> widths;
  for (int w = 1; w <= 33; ++w) widths.push_back(w);
  widths.push_back(97);
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (uint32_t value : values)
        for (int w : widths)
          for (int dof = 0; dof <= 4; ++dof) {
            Plane dst(w, 3, dof, f.bytes);
            dst.Scatter(static_cast<uint32_t>(w + dof));
            const bool same = SameAsScalar(form, dst, [&](Plane* d) {
              Fill(d->At(0, 0), d->pitch, w, 3, f.bytes, value & f.max);
            });
            mismatches.Check(same, [&](std::ostream& out) {
              out << FormName(form) << " " << f.name << " value " << std::hex << value << std::dec
                  << " width " << w << " column " << dof;
            });
          }
}

// The scalar forms themselves, on one case each that names the rule.
TEST(PixelCopyForms, ScalarKeyedCopyLeavesKeyedPixelsAndClearsWhatItIsAskedTo) {
  FormScope scope(Form::kScalar);
  const uint32_t src[4] = {0x11FF00FFu, 0x22FF00FFu, 0x33123456u, 0x44FF00FEu};
  uint32_t dst[4] = {0xA0A0A0A0u, 0xB0B0B0B0u, 0xC0C0C0C0u, 0xD0D0D0D0u};
  CopyKeyed(reinterpret_cast<uint8_t*>(dst), 16, reinterpret_cast<const uint8_t*>(src), 16, 4, 1, 4,
            Key{0xFFFFFFu, 0xFF00FF, 0xFF00FF}, 0xFFFFFFu);
  EXPECT_EQ(dst[0], 0xA0A0A0A0u);
  EXPECT_EQ(dst[1], 0xB0B0B0B0u);
  EXPECT_EQ(dst[2], 0x00123456u);
  EXPECT_EQ(dst[3], 0x00FF00FEu);
}

// An empty key (a key no pixel meets, as KeyRangeOf gives it) leaves out no pixel in any
// form, and a 32-bit pixel is still written as asked.
TEST(PixelCopyForms, AnEmptyKeyCopiesEveryPixel) {
  for (Form form : SupportedForms()) {
    FormScope scope(form);
    for (const Format& f : kFormats)
      for (uint32_t written : {0xFFFFFFFFu, 0xFFFFFFu})
        for (int w : {1, 7, 40}) {
          SCOPED_TRACE(testing::Message() << FormName(form) << " " << f.name << " width " << w
                                          << " written " << std::hex << written);
          Plane src(w, 2, 1, f.bytes), dst(w, 2, 1, f.bytes);
          src.Scatter(static_cast<uint32_t>(w));
          dst.Scatter(static_cast<uint32_t>(w + 1));
          const Plane before = dst;
          CopyKeyed(dst.At(0, 0), dst.pitch, src.At(0, 0), src.pitch, w, 2, f.bytes,
                    Key{f.keyMask, 5, 4}, written);
          for (int y = 0; y < 2; ++y)
            for (int x = -1; x < w; ++x) {
              const uint32_t want = x < 0          ? before.Get(x, y)
                                    : f.bytes == 4 ? src.Get(x, y) & written
                                                   : src.Get(x, y);
              ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
            }
        }
  }
}

TEST(PixelCopyForms, ScalarFillRepeatsThreeBytePixels) {
  FormScope scope(Form::kScalar);
  uint8_t row[10] = {};
  Fill(row, 10, 3, 1, 3, 0xAABBCCDDu);
  const uint8_t want[10] = {0xDD, 0xCC, 0xBB, 0xDD, 0xCC, 0xBB, 0xDD, 0xCC, 0xBB, 0};
  EXPECT_EQ(0, std::memcmp(row, want, 10));
}

}  // namespace
}  // namespace zarn::pixels::tables
