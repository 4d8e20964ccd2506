// The mixing blits: half, blend, shade, shade-half and masked, opaque and keyed, against the
// per-channel rules in every format, with the rounding values the engine relies on.
#include <algorithm>

#include "BlitFixture.h"

namespace blit_test {
namespace {

enum class Rule { Half, Blend, Shade, ShadeHalf, Masked };

using Plain = int (ZarnSurface::*)(ZarnSurface*, int, int, const RECT*);
using Weighted = int (ZarnSurface::*)(ZarnSurface*, int, int, const RECT*, WORD);

struct Member {
  const char* name;
  Rule rule;
  bool keyed;
  Plain plain;
  Weighted weighted;
  int call(ZarnSurface* s, ZarnSurface* d, int x, int y, const RECT* r, WORD w) const {
    return plain ? (s->*plain)(d, x, y, r) : (s->*weighted)(d, x, y, r, w);
  }
};

const Member kMembers[] = {
    {"BlitOpaqueHalf", Rule::Half, false, &ZarnSurface::BlitOpaqueHalf, nullptr},
    {"BlitKeyedHalf", Rule::Half, true, &ZarnSurface::BlitKeyedHalf, nullptr},
    {"BlitOpaqueBlend", Rule::Blend, false, nullptr, &ZarnSurface::BlitOpaqueBlend},
    {"BlitKeyedBlend", Rule::Blend, true, nullptr, &ZarnSurface::BlitKeyedBlend},
    {"BlitOpaqueShade", Rule::Shade, false, nullptr, &ZarnSurface::BlitOpaqueShade},
    {"BlitKeyedShade", Rule::Shade, true, nullptr, &ZarnSurface::BlitKeyedShade},
    {"BlitOpaqueShadeHalf", Rule::ShadeHalf, false, &ZarnSurface::BlitOpaqueShadeHalf, nullptr},
    {"BlitKeyedShadeHalf", Rule::ShadeHalf, true, &ZarnSurface::BlitKeyedShadeHalf, nullptr},
    {"BlitMasked", Rule::Masked, true, &ZarnSurface::BlitMasked, nullptr},
};
const Member& Find(const char* name) {
  for (const Member& m : kMembers)
    if (std::string(m.name) == name) return m;
  return kMembers[0];
}

// floor(v / 256) by an arithmetic shift, as written for the rules.
int Floor256(int v) { return v >> 8; }

// One channel as the rules give it; `w` is the alpha, shade or mask byte.
int ChannelRule(Rule rule, int s, int d, int w) {
  const int a = std::min(w, 256);
  switch (rule) {
    case Rule::Half: return (s >> 1) + (d >> 1);
    case Rule::Blend: return s + Floor256((d - s) * a);
    case Rule::Shade: return Floor256(d * a);
    case Rule::ShadeHalf: return d >> 1;
    case Rule::Masked: return d + Floor256((s - d) * w);
  }
  return d;
}

struct Channel {
  int shift, bits;
};

// The channels of a format, and the bits written back unchanged (32-bit: the fourth byte).
std::vector<Channel> ChannelsOf(int type) {
  switch (type) {
    case 15: return {{10, 5}, {5, 5}, {0, 5}};
    case 16: return {{11, 5}, {5, 6}, {0, 5}};
    case 24:
    case 32: return {{16, 8}, {8, 8}, {0, 8}};
  }
  return {};
}

uint32_t PixelRule(int type, Rule rule, uint32_t s, uint32_t d, int w) {
  const std::vector<Channel> channels = ChannelsOf(type);
  if (channels.empty()) return d;                   // 8 bits and others: left alone
  uint32_t out = type == 32 ? d & 0xFF000000u : 0;  // 5-5-5: bit 15 becomes 0
  for (const Channel& c : channels) {
    const int m = (1 << c.bits) - 1;
    const int v = ChannelRule(rule, (s >> c.shift) & m, (d >> c.shift) & m, w);
    EXPECT_TRUE(v >= 0 && v <= m) << "the rule left the channel";
    out |= static_cast<uint32_t>(v & m) << c.shift;
  }
  return out;
}

bool IsKey(int type, uint32_t pixel, uint32_t key) {
  return type >= 24 ? (pixel & 0xFFFFFF) == key : pixel == key;
}

// Source values that run every channel through all its values across x, and destination
// values that do so down y: with 64 x 64 pixels every pair of 5- and 6-bit channel values
// meets, and the 8-bit channels meet both of their ends.
uint32_t Sweep(int type, int v, int salt) {
  switch (type) {
    case 8: return static_cast<uint32_t>(v * 4 + salt) & 0xFF;
    case 15: return static_cast<uint32_t>(((v & 31) << 10) | ((v & 31) << 5) | (31 - (v & 31)));
    case 16: return static_cast<uint32_t>(((v & 31) << 11) | (v << 5) | (31 - (v & 31)));
    default: {
      uint32_t c = static_cast<uint32_t>(v * 4 + (v & 3));
      return (c << 16) | ((255 - c) << 8) | ((c * 7 + salt) & 0xFF) |
             (type == 32 ? 0x5A000000u : 0);
    }
  }
}

struct Placement {
  const char* name;
  int x, y;
  RECT source;
  RECT destClip;  // right 0: the whole destination
};

const Placement kPlacements[] = {
    {"whole", 0, 0, {0, 0, 64, 64}, {0, 0, 0, 0}},
    {"odd position, odd width", 1, 3, {2, 1, 39, 20}, {0, 0, 0, 0}},
    {"cut on the left and top", -5, -2, {0, 0, 21, 9}, {0, 0, 0, 0}},
    {"one column", 0, 0, {0, 0, 30, 30}, {5, 0, 6, 64}},
    {"width 1 to 9", 0, 0, {3, 5, 12, 9}, {0, 0, 0, 0}},
};

TEST_P(BlitPerFormat, MixingFollowsTheChannelRules) {
  const int type = format().type;
  Picture source, background;
  source.width = source.height = background.width = background.height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Bits that are no channel: 5-5-5's bit 15 and the fourth byte of 32-bit pixels.
      const uint32_t spare = type == 15 ? 0x8000u : type == 32 ? 0x33000000u : 0;
      source.pixels.push_back(Sweep(type, x, y & 3) ^ (y & 1 ? spare : 0));
      background.pixels.push_back(Sweep(type, y, x & 3) ^ (x & 1 ? spare : 0));
    }
  // Key pixels scattered so that keyed and plain neighbours share words; on 32 bits they keep
  // their fourth byte, which the key, as SetColorKey() takes it from a picture, has not.
  const uint32_t keyPixel = source.at(9, 0);
  const uint32_t key = keyPixel & (type == 32 ? 0xFFFFFFu : 0xFFFFFFFFu);
  std::mt19937 random(5);
  for (uint32_t& v : source.pixels)
    if (random() % 4 == 0) v = keyPixel;
  std::vector<uint8_t> mask(64 * 64);
  for (size_t i = 0; i < mask.size(); ++i)
    mask[i] = static_cast<uint8_t>(i % 7 == 0 ? 255 : i % 11 == 0 ? 0 : random() & 0xFF);

  ZarnSurface* from = Make(source);
  ASSERT_EQ(from->SetColorKey(key), DD_OK);
  uint8_t* owned = new uint8_t[mask.size()];
  std::copy(mask.begin(), mask.end(), owned);
  from->SetAlphaMask(owned);

  for (const Member& m : kMembers) {
    for (int weight : {0, 1, 25, 128, 255, 256, 300}) {
      if (m.plain && weight != 0) continue;
      for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << m.name << " " << weight << ": " << p.name);
        ZarnSurface* to = Make(background);
        if (p.destClip.right) to->SetClipRect(&p.destClip);
        EXPECT_EQ(m.call(from, to, p.x, p.y, &p.source, static_cast<WORD>(weight)), 0);
        const RECT clip = *to->GetClipRect();
        Picture want = background;
        for (int sy = p.source.top; sy < p.source.bottom; ++sy)
          for (int sx = p.source.left; sx < p.source.right; ++sx) {
            const int dx = p.x + sx - p.source.left, dy = p.y + sy - p.source.top;
            if (dx < clip.left || dx >= clip.right || dy < clip.top || dy >= clip.bottom) continue;
            const uint32_t s = source.at(sx, sy);
            if (m.keyed && IsKey(type, s, key)) continue;
            const int w = m.rule == Rule::Masked ? mask[sy * 64 + sx] : weight;
            want.at(dx, dy) = PixelRule(type, m.rule, s, want.at(dx, dy), w);
          }
        const Picture got = Read(to);
        int wrong = 0;
        for (size_t i = 0; i < got.pixels.size() && wrong < 5; ++i)
          if (got.pixels[i] != want.pixels[i]) {
            ++wrong;
            ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << ": " << std::hex
                          << got.pixels[i] << " not " << want.pixels[i];
          }
      }
    }
  }
}

// The values the pictures of the programs depend on, on single pixels and on rows wide enough
// for every path.
TEST_F(BlitTest, RoundingOfSixteenBitMixes) {
  struct Case {
    int type;
    const char* member;
    int weight;
    uint32_t s, d, want;
  } cases[] = {
      {16, "BlitOpaqueHalf", 0, 0xFFFF, 0x0000, 0x7BEF},
      {15, "BlitOpaqueHalf", 0, 0x7FFF, 0x0000, 0x3DEF},
      {16, "BlitOpaqueHalf", 0, 0xF800, 0x07E0, 0x7BE0},
      {16, "BlitOpaqueHalf", 0, 0xFFFF, 0xFFFF, 0xF7DE},
      {16, "BlitOpaqueBlend", 128, 0xF800, 0x001F, 0x780F},
      {16, "BlitOpaqueBlend", 25, 0xFFFF, 0x0000, 0xDF1B},
      {16, "BlitOpaqueBlend", 25, 0x0000, 0xFFFF, 0x18C3},
      {16, "BlitOpaqueBlend", 1, 0xFFFF, 0x0000, 0xF7DE},
      {16, "BlitOpaqueBlend", 255, 0xFFFF, 0x0000, 0x0000},
      {16, "BlitOpaqueBlend", 0, 0x1234, 0xFFFF, 0x1234},
      {16, "BlitOpaqueBlend", 256, 0x1234, 0xABCD, 0xABCD},
      {16, "BlitOpaqueBlend", 300, 0x1234, 0xABCD, 0xABCD},
      {16, "BlitOpaqueShade", 128, 0x1234, 0xFFFF, 0x7BEF},
      {16, "BlitOpaqueShade", 200, 0x1234, 0xFFFF, 0xC638},
      {16, "BlitOpaqueShade", 1, 0x1234, 0xFFFF, 0x0000},
      {16, "BlitOpaqueShade", 0, 0x1234, 0xFFFF, 0x0000},
      {16, "BlitOpaqueShade", 256, 0x1234, 0xFFFF, 0xFFFF},
      {16, "BlitOpaqueShade", 999, 0x1234, 0xFFFF, 0xFFFF},
      {16, "BlitOpaqueShadeHalf", 0, 0x1234, 0xFFFF, 0x7BEF},
      {15, "BlitOpaqueShadeHalf", 0, 0x1234, 0xFFFF, 0x3DEF},  // bit 15 is no channel
      {16, "BlitMasked", 128, 0xFFFF, 0x0000, 0x7BEF},
      {16, "BlitMasked", 128, 0x0000, 0xFFFF, 0x7BEF},
      {16, "BlitMasked", 255, 0xFFFF, 0x0000, 0xF7DE},  // a rising channel stops one short
      {16, "BlitMasked", 255, 0x0000, 0xFFFF, 0x0000},
      {16, "BlitMasked", 0, 0xFFFF, 0x1234, 0x1234},
  };
  for (int type : {15, 16}) {
    Open(type == 15 ? kFormats[1] : kFormats[2]);
    for (const Case& c : cases) {
      if (c.type != type) continue;
      for (int width : {1, 9, 17}) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.weight << " " << std::hex << c.s
                                        << " over " << c.d << ", width " << std::dec << width);
        ZarnSurface* from = Make(width, 1, c.s);
        from->SetColorKey(0x0001);  // no pixel is a key pixel
        uint8_t* mask = new uint8_t[width];
        std::fill(mask, mask + width, static_cast<uint8_t>(c.weight));
        from->SetAlphaMask(mask);
        ZarnSurface* to = Make(width, 1, c.d);
        EXPECT_EQ(Find(c.member).call(from, to, 0, 0, nullptr, static_cast<WORD>(c.weight)), 0);
        for (int x = 0; x < width; ++x) ASSERT_EQ(At(to, x, 0), c.want) << x;
      }
    }
    TearDown();
  }
}

TEST_P(BlitPerFormat, MaskedWithoutAMaskIsTheKeyedCopy) {
  Picture p = ColourOnly(Pattern(5, 4, 2));
  const uint32_t key = p.at(2, 1);
  p.at(0, 0) = key;
  ZarnSurface* from = Make(p);
  ASSERT_EQ(from->SetColorKey(key), DD_OK);
  const Picture background = Pattern(6, 6, 3, key);
  ZarnSurface* masked = Make(background);
  ZarnSurface* keyed = Make(background);
  RECT r{1, 0, 5, 4};
  EXPECT_EQ(from->BlitMasked(masked, 2, -1, &r), from->BlitKeyed(keyed, 2, -1, &r));
  EXPECT_EQ(Read(masked), Read(keyed));
  ZarnSurface unmade;
  EXPECT_EQ(unmade.BlitMasked(masked, 0, 0, nullptr), -1);
}

TEST_P(BlitPerFormat, MixingIntoItselfReadsThePictureAsItWas) {
  const Picture p = ColourOnly(Pattern(12, 3, 4));
  ZarnSurface* s = Make(p);
  RECT r{0, 0, 11, 3};
  EXPECT_EQ(s->BlitOpaqueHalf(s, 1, 0, &r), 0);
  Picture want = p;
  for (int y = 0; y < 3; ++y)
    for (int x = 1; x < 12; ++x)
      want.at(x, y) = PixelRule(format().type, Rule::Half, p.at(x - 1, y), p.at(x, y), 0);
  EXPECT_EQ(Read(s), want);
}

// The opaque shades only darken the destination: a source of any layout and size lends its
// shape, and nothing of it is read, not even at the end of its memory.
TEST_P(BlitPerFormat, OpaqueShadesReadNothingOfTheSource) {
  const int type = format().type;
  struct Shade {
    const char* member;
    WORD weight;
  } const shades[] = {{"BlitOpaqueShade", 100}, {"BlitOpaqueShadeHalf", 0}};
  for (const Layout& layout : kLayouts) {
    for (const Shade& shade : shades) {
      for (int width : {3, 9, 17}) {
        SCOPED_TRACE(testing::Message()
                     << shade.member << " from " << layout.format.name << ", width " << width);
        // The source's last row, the last bytes of its memory.
        ZarnSurface* from = MakeIn(layout.pixels, width, 2);
        const Picture background = Pattern(width + 4, 3, 61);
        ZarnSurface* to = Make(background);
        const RECT lastRow{0, 1, width, 2};
        EXPECT_EQ(Find(shade.member).call(from, to, 2, 1, &lastRow, shade.weight), 0);
        Picture want = background;
        const Rule rule = Find(shade.member).rule;
        for (int x = 2; x < width + 2; ++x)
          want.at(x, 1) = PixelRule(type, rule, 0, background.at(x, 1), shade.weight);
        EXPECT_EQ(Read(to), want);
      }
    }
  }
}

TEST_F(BlitTest, MixingReportsAFailedLockAndHoldsNoLock) {
  Open(kRgb565);
  ZarnSurface* from = Make(4, 4, 0xFFFF);
  ZarnSurface* to = Make(4, 4, 0);
  for (int skip : {0, 1}) {
    zarn::testing::ArmFault("ddraw.Lock", 1, skip);
    EXPECT_LT(from->BlitOpaqueBlend(to, 0, 0, nullptr, 128), 0);
    EXPECT_EQ(from->GetLockCount(), 0);
    EXPECT_EQ(to->GetLockCount(), 0);
    EXPECT_EQ(At(to, 0, 0), 0u);
  }
  ZarnSurface unmade;
  EXPECT_EQ(from->BlitOpaqueShade(&unmade, 0, 0, nullptr, 1), -1);
  EXPECT_EQ(from->BlitKeyedHalf(nullptr, 0, 0, nullptr), -1);
  EXPECT_EQ(unmade.BlitOpaqueHalf(to, 0, 0, nullptr), -1);
}

}  // namespace
}  // namespace blit_test
