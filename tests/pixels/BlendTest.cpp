// Every vector form of the blends and shades gives the scalar form's bytes: widths 1 to 33 and
// wider, source and destination columns 0 to 4, every pixel format, weights and mask bytes at
// their edges, keyed and not; shades without a key never touch the source.
#include <gtest/gtest.h>

#include "FormTables.h"
#include "platform/pixels/blend.h"

namespace zarn::pixels::tables {
namespace {

struct Rule {
  const char* name;
  Mix mix;
};
const Rule kRules[] = {{"half", Mix::kHalf},
                       {"blend", Mix::kBlend},
                       {"shade", Mix::kShade},
                       {"shade-half", Mix::kShadeHalf},
                       {"masked", Mix::kMasked}};

// Weights at both ends, just inside them, at 256, and at 300, past 256. The scalar cases below
// show that 0 gives the source and 300 gives the destination.
const uint32_t kWeights[] = {0, 1, 25, 128, 255, 256, 300};

// Every width from 1 to 33 lets each vector loop meet every tail length; 64 and 101 add two wider
// rows.
std::vector<int> Widths() {
  std::vector<int> widths;
  for (int w = 1; w <= 33; ++w) widths.push_back(w);
  for (int w : {64, 101}) widths.push_back(w);
  return widths;
}

constexpr int kRows = 4;

// Channels at both ends and between, key pixels (on 32-bit pixels with any fourth byte), and
// neighbours of the key.
void Paint(Plane* p, const Format& f, uint32_t seed) {
  Numbers n(seed);
  // Mask of the pixel's bytes. A 32-bit value shifted by 32 is undefined, so 4-byte formats take
  // all ones directly; 2-byte formats get (1 << 16) - 1 = 0xFFFF.
  const uint32_t all = f.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * f.bytes)) - 1;
  for (int y = 0; y < p->height; ++y)
    for (int x = -p->offset; x < p->width; ++x) {
      uint32_t v;
      // One draw picks among six cases, and the last two both give a random pixel, so about a
      // third of the pixels are random.
      switch (n.Below(6)) {
        case 0: v = 0; break;
        case 1: v = all; break;
        // The key with a random top byte; for formats narrower than 32 bits, the mask applied at
        // Set drops that byte again.
        case 2: v = f.key | (n.Next() & 0xFF000000u); break;
        // A pixel one bit away from the key.
        case 3: v = f.key ^ 1; break;
        default: v = n.Next(); break;
      }
      p->Set(x, y, v & all);
    }
}

TEST(PixelBlendForms, BlendsAndShadesEqualTheScalarForm) {
  Mismatches mismatches;
  for (Form form : VectorForms())
    for (const Format& f : kFormats)
      for (const Rule& rule : kRules)
        for (int keyed = 0; keyed < 2; ++keyed)
          for (int w : Widths())
            for (int so = 0; so <= 4; ++so) {
              Plane src(w, kRows, so, f.bytes);
              // Seeds are derived from the width and the offsets, so every case paints different
              // pixels that repeat from run to run.
              Paint(&src, f, static_cast<uint32_t>(w * 5 + so));
              Plane mask(w, kRows, so, 1);
              mask.Scatter(static_cast<uint32_t>(w + 3 * so));
              // Every fifth column of rows 0 and 1 gets mask bytes 0 and 255, so both extremes
              // appear at every width whatever Scatter wrote.
              for (int x = 0; x < w; x += 5) mask.Set(x, 0, 0), mask.Set(x, 1, 255);
              const bool shade = rule.mix == Mix::kShade || rule.mix == Mix::kShadeHalf;
              for (int dof = 0; dof <= 4; ++dof) {
                Plane dst(w, kRows, dof, f.bytes);
                Paint(&dst, f, static_cast<uint32_t>(w * 11 + dof));
                for (uint32_t weight : kWeights) {
                  // The job is built from the plane d that is handed in, not from dst, so each run
                  // writes into the plane SameAsScalar supplies.
                  const bool same = SameAsScalar(form, dst, [&](Plane* d) {
                    MixJob job;
                    job.rule = rule.mix;
                    job.type = f.type;
                    job.dst = d->At(0, 0);
                    job.dstPitch = d->pitch;
                    // Shades without a key get no source: reading it would stop the test.
                    job.src = shade && !keyed ? nullptr : src.At(0, 0);
                    // The pitch goes to 0 together with the null source.
                    job.srcPitch = shade && !keyed ? 0 : src.pitch;
                    job.mask = mask.At(0, 0);
                    job.maskPitch = mask.pitch;
                    job.w = w;
                    job.h = kRows;
                    job.keyed = keyed != 0;
                    job.key = f.key;
                    job.weight = weight;
                    MixRows(job);
                  });
                  // The message names every loop value, so a single failing case can be found and
                  // run again.
                  mismatches.Check(same, [&](std::ostream& out) {
                    out << FormName(form) << " " << f.name << " " << rule.name
                        << (keyed ? " keyed" : "") << " weight " << weight << " width " << w
                        << " source column " << so << " destination column " << dof;
                  });
                }
              }
            }
}

// The scalar form itself, on the cases that name the rules.
TEST(PixelBlendForms, ScalarRulesGiveTheirChannels) {
  // Holds the scalar form while scope lives, so these expected channels test the reference form
  // itself.
  FormScope scope(Form::kScalar);
  struct Case {
    const char* name;
    Mix mix;
    int type;
    uint16_t s, d;
    uint32_t weight;
    uint16_t want;
  } cases[] = {
      {"half of white over black, 5-6-5", Mix::kHalf, 16, 0xFFFF, 0, 0, 0x7BEF},
      {"half of white over black, 5-5-5", Mix::kHalf, 15, 0x7FFF, 0, 0, 0x3DEF},
      {"blend red over blue at 128", Mix::kBlend, 16, 0xF800, 0x001F, 128, 0x780F},
      {"blend with 0 is the source", Mix::kBlend, 16, 0x1234, 0xFFFF, 0, 0x1234},
      {"blend with 300 is the destination", Mix::kBlend, 16, 0x1234, 0xABCD, 300, 0xABCD},
      {"shade 128 of white", Mix::kShade, 16, 0, 0xFFFF, 128, 0x7BEF},
      {"shade-half of white", Mix::kShadeHalf, 16, 0, 0xFFFF, 0, 0x7BEF},
      {"5-5-5 writes bit 15 as 0", Mix::kBlend, 15, 0x8000, 0xFFFF, 256, 0x7FFF},
  };
  // In the 5-6-5 half case, each channel of white is halved with truncation: 31, 63 and 31 become
  // 15, 31 and 15, which pack to 15*2048 + 31*32 + 15 = 0x7BEF.
  for (const Case& c : cases) {
    uint16_t s = c.s, d = c.d;
    // Value-initialised, so the mask, the pitches, the key and keyed all start zeroed.
    MixJob job{};
    job.rule = c.mix;
    job.type = c.type;
    // Both pointers alias single local pixels; with w and h of 1, exactly one 16-bit pixel is read
    // and one is written.
    job.dst = reinterpret_cast<uint8_t*>(&d);
    job.src = reinterpret_cast<const uint8_t*>(&s);
    job.w = job.h = 1;
    job.weight = c.weight;
    MixRows(job);
    EXPECT_EQ(d, c.want) << c.name;
  }
  // Two 5-6-5 pixels whose low five bits go from 0 towards 31 and from 31 towards 0 under a full
  // mask.
  uint8_t s[2] = {31, 0}, d[2] = {0, 31}, m[2] = {255, 255};
  // Widened so that each byte becomes a whole 16-bit pixel value.
  uint16_t sp[2] = {s[0], s[1]}, dp[2] = {d[0], d[1]};
  MixJob job{};
  job.rule = Mix::kMasked;
  job.type = 16;
  job.dst = reinterpret_cast<uint8_t*>(dp);
  job.src = reinterpret_cast<const uint8_t*>(sp);
  job.mask = m;
  job.w = 2;
  job.h = 1;
  job.key = 0xF81F;
  MixRows(job);
  EXPECT_EQ(dp[0], 30) << "a rising channel comes within one step of the source";
  EXPECT_EQ(dp[1], 0) << "a falling one reaches it";
}

}  // namespace
}  // namespace zarn::pixels::tables
