// Sprite hit tests: closed block boxes, the map cells under the four corners, and opaque
// pixels of two frames.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "KeyCases.h"
#include "SpriteFixture.h"
#include "map/ZarnMap.h"
#include "sprite/ZarnSprite.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

class HitTest : public SpriteTest {
 protected:
  // Sheets of one 70 x 44 block: opaque except the key in the top-left corner.
  ZarnTile* Sheet(int w = 70, int h = 44, const PixelFn& value = {}) {
    ZarnTile* tile = MakeTile(
        w, h, w, h, 0,
        value ? value : [this](int x, int y) { return x == 0 && y == 0 ? kKey : Pattern()(x, y); });
    tile->SetColorKey();
    return tile;
  }
  ZarnSprite* At(ZarnTile* tile, int x, int y) {
    auto* s = Keep(new ZarnSprite());
    s->Create(tile);
    s->SetPos(x, y);
    return s;
  }
};

TEST_F(HitTest, BoxesAreClosed) {
  ZarnTile* sheet = Sheet();
  ZarnTile* small = Sheet(10, 10);
  ZarnSprite* a = At(sheet, 0, 0);
  struct Case {
    ZarnTile* tile;
    int x, y, hit;
  } cases[] = {
      {sheet, 70, 0, 1},    {sheet, 71, 0, 0},  {sheet, 0, 44, 1},  {sheet, 0, 45, 0},
      {sheet, -70, -44, 1}, {sheet, -71, 0, 0}, {sheet, 30, 20, 1}, {small, -10, -10, 1},
      {small, -11, 5, 0},   {small, 70, 44, 1}, {small, 35, 45, 0},
  };
  for (const Case& c : cases) {
    ZarnSprite* b = At(c.tile, c.x, c.y);
    EXPECT_EQ(a->HitsSprite(b), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(b->HitsSprite(a), c.hit) << c.x << "," << c.y;
  }
  EXPECT_EQ(a->HitsSprite(a), 0);
  EXPECT_EQ(a->HitsSpritePixel(a), 0);
  EXPECT_EQ(a->HitsSprite(nullptr), 0);
  ZarnSprite bare;
  EXPECT_EQ(bare.HitsSprite(a), 0);
  EXPECT_EQ(a->HitsSpritePixel(&bare), 0);
}

TEST_F(HitTest, PixelsMeetOnlyWhereBothAreOpaque) {
  ZarnTile* solid = Sheet();
  // Opaque only in its right half.
  ZarnTile* half = Sheet(70, 44, [this](int x, int y) { return x < 35 ? kKey : Pattern(1)(x, y); });
  ZarnTile* clear = Sheet(70, 44, [](int, int) { return kKey; });
  struct Case {
    const char* name;
    ZarnTile* a;
    ZarnTile* b;
    int bx, by, hit;
  } cases[] = {
      {"touching boxes share no pixel", solid, solid, 70, 0, 0},
      {"one pixel column overlaps", solid, solid, 69, 0, 1},
      {"two pixels at the corners", solid, solid, 69, 42, 1},
      {"only the other's key pixel overlaps", solid, solid, 69, 43, 0},
      {"other frame all key", solid, clear, 10, 10, 0},
      {"overlap lies in the other's keyed half", solid, half, 40, 0, 0},
      {"overlap reaches the opaque half", solid, half, 30, 0, 1},
      {"the key pixel alone overlaps", solid, solid, -69, -43, 0},
  };
  for (const Case& c : cases) {
    ZarnSprite* a = At(c.a, 0, 0);
    ZarnSprite* b = At(c.b, c.bx, c.by);
    EXPECT_EQ(a->HitsSpritePixel(b), c.hit) << c.name;
    EXPECT_EQ(c.a->GetLockCount(), 0) << c.name;
    EXPECT_EQ(c.b->GetLockCount(), 0) << c.name;
  }
}

TEST_F(HitTest, PixelsComeFromEachSpritesOwnFrameAndKey) {
  // Two sheets of two 10 x 10 blocks, each with its own key. Sheet one: block 0 opaque, block
  // 1 keyed except its right half. Sheet two: block 0 all its own key, block 1 all sheet one's
  // key (opaque for sheet two).
  constexpr uint32_t kKeyOne = 0x0005, kKeyTwo = 0x0009;
  ZarnTile* one = MakeTile(20, 10, 10, 10, 0, [this](int x, int y) {
    if (x == 0 && y == 0) return kKeyOne;
    return x < 10 || x >= 15 ? Pattern()(x, y) | 0x100 : kKeyOne;
  });
  one->SetColorKey();
  ZarnTile* two =
      MakeTile(20, 10, 10, 10, 0, [](int x, int) { return x < 10 ? kKeyTwo : kKeyOne; });
  two->SetColorKey();
  ASSERT_EQ(one->GetColorKey(), kKeyOne);
  ASSERT_EQ(two->GetColorKey(), kKeyTwo);
  // A sheet of two blocks, one under the other: block 1 keyed except its lower half.
  ZarnTile* tall = MakeTile(10, 20, 10, 10, 0, [this](int x, int y) {
    return y < 10 || y >= 15 ? Pattern()(x, y) | 0x100 : kKeyOne;
  });
  ASSERT_EQ(tall->SetColorKey(kKeyOne), DD_OK);
  struct Case {
    const char* name;
    ZarnTile* sheetA;
    int frameA;
    ZarnTile* sheetB;
    int frameB, bx, hit, by = 0;
  } cases[] = {
      {"frame 1's keyed left half over an opaque frame", one, 1, one, 0, -5, 0},
      {"frame 1's opaque right half over an opaque frame", one, 1, one, 0, 5, 1},
      {"the other's frame 1 puts its keyed half over an opaque frame", one, 0, one, 1, 5, 0},
      {"frame 0 is opaque where frame 1 is keyed", one, 0, one, 0, -5, 1},
      {"the other's pixels are its own key", one, 0, two, 0, 2, 0},
      {"the other's pixels are this sheet's key, not its own", one, 0, two, 1, 2, 1},
      {"this sheet's pixels are the other's key, not its own", two, 1, one, 0, 2, 1},
      {"frame 1's keyed upper half over an opaque frame", tall, 1, tall, 0, 0, 0, -5},
      {"frame 1's opaque lower half over an opaque frame", tall, 1, tall, 0, 0, 1, 5},
      {"the other's frame 1 puts its keyed upper half over an opaque frame", tall, 0, tall, 1, 0, 0,
       5},
  };
  for (const Case& c : cases) {
    ZarnSprite* a = At(c.sheetA, 0, 0);
    ZarnSprite* b = At(c.sheetB, c.bx, c.by);
    a->frame = c.frameA;
    b->frame = c.frameB;
    EXPECT_EQ(a->HitsSpritePixel(b), c.hit) << c.name;
  }
}

TEST_F(HitTest, SpritesNearTheEndsOfTheIntRange) {
  // Boxes ending past the largest int still overlap and still hold their pixels.
  ZarnTile* sheet = Sheet();
  struct Case {
    int ax, ay, bx, by, hit;
  } cases[] = {
      {INT32_MAX - 69, 0, INT32_MAX - 69, 0, 1},
      {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX - 20, INT32_MAX - 5, 1},
      {INT32_MAX, 0, INT32_MIN, 0, 0},
      {INT32_MIN, INT32_MIN, INT32_MIN + 60, INT32_MIN + 30, 1},
  };
  for (const Case& c : cases) {
    ZarnSprite* a = At(sheet, c.ax, c.ay);
    ZarnSprite* b = At(sheet, c.bx, c.by);
    EXPECT_EQ(a->HitsSprite(b), c.hit) << c.ax << "," << c.ay;
    EXPECT_EQ(a->HitsSpritePixel(b), c.hit) << c.ax << "," << c.ay;
    EXPECT_EQ(b->HitsSpritePixel(a), c.hit) << c.ax << "," << c.ay;
  }
}

// A frame's pixels are keys by the keyed blits' rule, so what they leave out never hits: a
// 32-bit pixel's fourth byte takes no part, and a key wider than a pixel compares is met by
// none. Each case is a frame of one pixel value inside an opaque one, tested from both sides.
TEST_F(HitTest, PixelsAreKeysByTheKeyedBlitsRule) {
  for (int bits : {16, 32}) {  // the display modes a sprite test's machine has
    Open(bits);
    ASSERT_TRUE(screen()->BackBuffer()) << bits;
    for (const test_support::KeyCase& c : test_support::KeyCasesFor(bytes())) {
      SCOPED_TRACE(testing::Message() << bits << " bits: " << c.name);
      ZarnTile* solid = Sheet();
      ZarnTile* frame = MakeTile(8, 8, 8, 8);
      ASSERT_GE(frame->Lock(), 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          test_support::StoreLe(test_support::PixelAddress(frame, x, y, bytes()), bytes(), c.pixel);
      frame->Unlock();
      if (c.fromPicture) {
        ASSERT_EQ(frame->SetColorKey(), 0);
      } else {
        ASSERT_EQ(frame->SetColorKey(c.key), DD_OK);
      }
      ZarnSprite* a = At(solid, 0, 0);
      ZarnSprite* b = At(frame, 10, 10);
      EXPECT_EQ(a->HitsSpritePixel(b), c.transparent ? 0 : 1);
      EXPECT_EQ(b->HitsSpritePixel(a), c.transparent ? 0 : 1);
    }
  }
}

TEST_F(HitTest, PixelTestWithoutALockFindsNothing) {
  ZarnTile* one = Sheet();
  ZarnTile* two = Sheet();
  ZarnSprite* a = At(one, 0, 0);
  ZarnSprite* b = At(two, 5, 5);
  ASSERT_EQ(a->HitsSpritePixel(b), 1);
  for (int skip : {0, 1}) {
    zarn::testing::ArmFault("ddraw.Lock", 1, skip);
    EXPECT_EQ(a->HitsSpritePixel(b), 0) << skip;
    EXPECT_EQ(one->GetLockCount(), 0) << skip;
    EXPECT_EQ(two->GetLockCount(), 0) << skip;
    zarn::testing::ClearFaults();
  }
}

TEST_F(HitTest, FramesOutsideThePictureHoldNoPixels) {
  // Four 10 x 10 blocks cut from a 20 x 10 picture: blocks 2 and 3 lie below it.
  ZarnTile* sheet = MakeTile(20, 10, 10, 10, 4);
  sheet->SetColorKey(kKey);
  ZarnSprite* a = At(sheet, 0, 0);
  ZarnSprite* b = At(sheet, 2, 2);
  EXPECT_EQ(a->HitsSpritePixel(b), 1);
  for (int frame : {2, 3, 4, -1}) {
    b->frame = frame;
    EXPECT_EQ(a->HitsSpritePixel(b), 0) << frame;
    EXPECT_EQ(b->HitsSpritePixel(a), 0) << frame;
  }
}

TEST_F(HitTest, MapCornersCountFromTheScrollPosition) {
  ZarnTile* tiles = MakeTile(64, 32, 32, 32);
  ZarnMap map(tiles, screen());
  ASSERT_EQ(map.Create(4, 3, 0), 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) map.SetTile(c, r, 10 * r + c + 1);
  ZarnTile* sheet = Sheet(16, 16);  // corners at x, x + 16 and y, y + 16
  struct Case {
    const char* name;
    int x, y, scrollX, scrollY, value, hit;
  } cases[] = {
      {"10 left of the map is column 0", -10, 0, 0, 0, 1, 1},
      {"40 left is column -1, read as 0", -40, 40, 0, 0, 0, 1},
      {"and its right corners see column 0", -40, 40, 0, 0, 11, 1},
      {"beyond the last column reads the last", 200, 0, 0, 0, 4, 1},
      {"below the last row reads the last", 0, 500, 0, 0, 21, 1},
      {"the scroll position is added", 0, 0, 64, 32, 13, 1},
      {"no corner holds the value", 0, 0, 0, 0, 3, 0},
      {"value 0 inside the map", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    map.MoveTo(c.scrollX, c.scrollY);
    ZarnSprite* s = At(sheet, c.x, c.y);
    EXPECT_EQ(s->HitsMapTile(&map, c.value), c.hit) << c.name;
  }
  // Corners and scroll positions past the largest int count as far right or below: the last
  // column or row, never a wrapped-around cell left of the map that reads as 0.
  const struct {
    int x, y, scrollX, scrollY, value, hit;
  } far[] = {
      {INT32_MAX - 5, 0, 0, 0, 0, 0},   {INT32_MAX - 5, 0, 0, 0, 4, 1},
      {0, INT32_MAX - 5, 0, 0, 0, 0},   {0, INT32_MAX - 5, 0, 0, 21, 1},
      {INT32_MAX - 20, 0, 64, 0, 0, 0}, {0, INT32_MAX - 20, 0, 64, 0, 0},
  };
  for (const auto& c : far) {
    map.MoveTo(c.scrollX, c.scrollY);
    EXPECT_EQ(At(sheet, c.x, c.y)->HitsMapTile(&map, c.value), c.hit)
        << c.x << "," << c.y << " value " << c.value;
  }
  ZarnSprite bare;
  EXPECT_EQ(bare.HitsMapTile(&map, 0), 0);
  EXPECT_EQ(At(sheet, 0, 0)->HitsMapTile(nullptr, 0), 0);
  ZarnTile unmade;  // no block size: no cell can be found
  ZarnMap empty(&unmade, screen());
  EXPECT_EQ(At(sheet, 0, 0)->HitsMapTile(&empty, 0), 0);
}

}  // namespace
}  // namespace sprite_test
