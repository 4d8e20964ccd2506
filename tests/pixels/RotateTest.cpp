// Every vector form of the rotated spans gives the scalar form's bytes: spans of 1 to 33
// pixels and longer at destination columns 0 to 4, source rectangles starting at columns 0 to
// 4 and ending at the end of the source's memory, every pixel format, straight, turned and
// steep steps, spans that leave the rectangle (held at its edges) and positions too far off
// for 32 bits, keyed and not.
#include <gtest/gtest.h>

#include "FormTables.h"
#include "platform/pixels/rotate.h"

namespace zarn::pixels::tables {
namespace {

// Steps and where the span starts, in 16.16 source pixels.
struct Walk {
  const char* name;
  int64_t u, v, uStep, vStep;
};
std::vector<Walk> Walks(int sw, int sh) {
  const int64_t one = 65536;
  return {
      {"straight", 0, 0, one, 0},
      {"down a column", 3 * one / 2, 0, 0, one / 3},
      {"turned", one / 2, one / 4, 46341, 20000},
      {"turned back", (sw - 1) * one, (sh - 1) * one, -30000, -25000},
      {"steep", 0, 0, 3 * one / 2, 40000},
      {"leaving the rectangle", -2 * one, (sh + 1) * one, one, -one},
      {"past the far edges", (sw - 2) * one, (sh - 2) * one, one, one / 2},
      {"tiny steps", one, one, 1, 3},
      {"too far for 32 bits", int64_t(1) << 40, int64_t(1) << 40, -(int64_t(1) << 35),
       int64_t(1) << 20},
  };
}

TEST(PixelRotateForms, RotatedSpansEqualTheScalarForm) {
  Mismatches mismatches;
  std::vector<int> counts;
  for (int n = 1; n <= 33; ++n) counts.push_back(n);
  counts.push_back(100);
  constexpr int kSourceWidth = 23, kSourceHeight = 9;
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (int so = 0; so <= 4; ++so) {
        // The rectangle fills its rows to the memory's end: a read past it stops the test.
        GuardedPlane src(kSourceWidth, kSourceHeight, so, f.bytes);
        uint32_t key = 0;
        src.Fill([&](Plane* p) {
          p->Scatter(static_cast<uint32_t>(so * 17 + f.bytes));
          key = p->Get(2, 1) & f.keyMask;
          for (int y = 0; y < kSourceHeight; ++y)
            for (int x = y % 3; x < kSourceWidth; x += 3) p->Set(x, y, key);
        });
        for (const Walk& walk : Walks(kSourceWidth, kSourceHeight))
          for (int keyed = 0; keyed < 2; ++keyed)
            for (int n : counts)
              for (int dof = 0; dof <= 4; ++dof) {
                Plane dst(n, 1, dof, f.bytes);
                dst.Scatter(static_cast<uint32_t>(n * 3 + dof));
                const bool same = SameAsScalar(form, dst, [&](Plane* d) {
                  RotatedRow r;
                  r.dst = d->At(0, 0);
                  r.src = src.At(0, 0);
                  r.srcPitch = src.Pitch();
                  r.srcEnd = src.End();
                  r.u = walk.u;
                  r.v = walk.v;
                  r.uStep = walk.uStep;
                  r.vStep = walk.vStep;
                  r.count = n;
                  r.uMax = kSourceWidth - 1;
                  r.vMax = kSourceHeight - 1;
                  RotatedRowFor(f.bytes, keyed != 0)(r, key);
                });
                mismatches.Check(same, [&](std::ostream& out) {
                  out << FormName(form) << " " << f.name << " " << walk.name
                      << (keyed ? " keyed" : "") << " span " << n << " source column " << so
                      << " destination column " << dof;
                });
              }
      }
}

}  // namespace
}  // namespace zarn::pixels::tables
