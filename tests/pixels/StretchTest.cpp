// Every vector form of the stretch rows gives the scalar form's bytes: destination widths 1 to
// 33 at columns 0 to 4, source columns 0 to 4, every pixel format, enlarged, shrunk (down to
// where a step's pixels lie too far apart for its loads), mirrored and scattered, plain and
// keyed at the key's edges.
#include <gtest/gtest.h>

#include "FormTables.h"
#include "platform/pixels/stretch.h"

namespace zarn::pixels::tables {
namespace {

// How destination column x of w maps to a source of `sourceWidth` columns.
struct Mapping {
  const char* name;
  int (*sourceWidth)(int w);
  int (*column)(int x, int w, int sourceWidth);
};
int Nearest(int x, int w, int m) { return static_cast<int>((2LL * x + 1) * m / (2LL * w)); }
const Mapping kMappings[] = {
    {"4x up", [](int w) { return (w + 3) / 4; }, Nearest},
    {"3:2 up", [](int w) { return (2 * w + 2) / 3; }, Nearest},
    {"same", [](int w) { return w; }, Nearest},
    {"2:1 down", [](int w) { return 2 * w; }, Nearest},
    {"3:1 down", [](int w) { return 3 * w; }, Nearest},
    {"9:1 down", [](int w) { return 9 * w; }, Nearest},
    {"mirrored", [](int w) { return w; },
     [](int x, int w, int m) { return m - 1 - Nearest(x, w, m); }},
    {"mirrored 2:1 down", [](int w) { return 2 * w; },
     [](int x, int w, int m) { return m - 1 - Nearest(x, w, m); }},
    {"scattered", [](int w) { return 3 * w + 7; },
     [](int x, int, int m) { return static_cast<int>((x * 2654435761u) % m); }},
};

constexpr int kRows = 5;

TEST(PixelStretchForms, StretchRowsEqualTheScalarForm) {
  Mismatches mismatches;
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (const Mapping& map : kMappings)
        for (int keyed = 0; keyed < 3; ++keyed)
          for (int w = 1; w <= 33; ++w)
            for (int so = 0; so <= 4; ++so) {
              const int sw = map.sourceWidth(w);
              // Source rows end where the memory does; rows repeat, as an enlargement's do.
              GuardedPlane src(sw, 3, so, f.bytes);
              Key key;
              src.Fill([&](Plane* p) {
                p->Scatter(static_cast<uint32_t>(w * 13 + so));
                // Keyed: one value (the first pixel) or a range reaching the largest value.
                key = Key{0xFFFFFFFFu, p->Get(0, 0) & f.max, p->Get(0, 0) & f.max};
                if (f.bytes >= 3) key.mask = 0xFFFFFFu;
                key.low &= key.mask, key.high &= key.mask;
                if (keyed == 2) key = Key{key.mask, 0x40u, f.max & key.mask};
                for (int x = 0; x < sw; x += 3) p->Set(x, 1, key.low);
              });
              std::vector<int32_t> columns(static_cast<size_t>(w));
              for (int x = 0; x < w; ++x) columns[x] = so + map.column(x, w, sw);
              const uint8_t* rows[kRows] = {src.At(-so, 0), src.At(-so, 1), src.At(-so, 1),
                                            src.At(-so, 2), src.At(-so, 0)};
              for (int dof = 0; dof <= 4; ++dof) {
                Plane dst(w, kRows, dof, f.bytes);
                dst.Scatter(static_cast<uint32_t>(w + dof));
                const bool same = SameAsScalar(form, dst, [&](Plane* d) {
                  StretchJob job;
                  job.dst = d->At(0, 0);
                  job.dstPitch = d->pitch;
                  job.w = w;
                  job.h = kRows;
                  job.bytes = f.bytes;
                  job.columns = columns.data();
                  job.rows = rows;
                  job.rowBytes = static_cast<size_t>(src.Pitch());
                  job.key = keyed ? &key : nullptr;
                  Stretch(job);
                });
                mismatches.Check(same, [&](std::ostream& out) {
                  out << FormName(form) << " " << f.name << " " << map.name
                      << (keyed ? " keyed" : "") << " width " << w << " source column " << so
                      << " destination column " << dof;
                });
              }
            }
}

// An empty key (a key no pixel meets, as KeyRangeOf gives it) stretches as no key does.
TEST(PixelStretchForms, AnEmptyKeyLeavesOutNoPixel) {
  for (Form form : SupportedForms()) {
    FormScope scope(form);
    for (const Format& f : kFormats) {
      SCOPED_TRACE(testing::Message() << FormName(form) << " " << f.name);
      Plane src(9, 1, 0, f.bytes);
      src.Scatter(3);
      const int32_t columns[12] = {0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8};
      const uint8_t* rows[2] = {src.At(0, 0), src.At(0, 0)};
      const Key empty{f.keyMask, 5, 4};
      Plane keyed(12, 2, 0, f.bytes), plain(12, 2, 0, f.bytes);
      keyed.Scatter(4);
      plain.Scatter(4);
      for (int k = 0; k < 2; ++k) {
        Plane& d = k ? keyed : plain;
        StretchJob job;
        job.dst = d.At(0, 0);
        job.dstPitch = d.pitch;
        job.w = 12;
        job.h = 2;
        job.bytes = f.bytes;
        job.columns = columns;
        job.rows = rows;
        job.rowBytes = static_cast<size_t>(src.pitch);
        job.key = k ? &empty : nullptr;
        Stretch(job);
      }
      EXPECT_EQ(keyed.data, plain.data);
    }
  }
}

}  // namespace
}  // namespace zarn::pixels::tables
