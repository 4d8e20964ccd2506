// Animated sprites: hit boxes, playing frame lists, and the nine-point tests against other
// sprites and against map cells, in their visiting order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SpriteFixture.h"
#include "TempDir.h"
#include "map/ZarnMap.h"
#include "sprite/AnimSprite.h"
#include "sprite/FrameList.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

class AnimSpriteTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    sheet = MakeTile(64, 32, 32, 32);
  }
  ZarnTile* sheet = nullptr;
};

TEST_F(AnimSpriteTest, BoxesFromTheBlockSize) {
  AnimSprite a;
  a.mapHitBox = a.spriteHitBox = RECT{1, 2, 3, 4};
  EXPECT_EQ(a.Create(static_cast<ZarnTile*>(nullptr)), -1);
  EXPECT_TRUE(SameRect(a.mapHitBox, RECT{1, 2, 3, 4}));
  EXPECT_EQ(a.Create(sheet), 0);
  EXPECT_TRUE(SameRect(a.mapHitBox, RECT{0, 0, 31, 31}));
  EXPECT_TRUE(SameRect(a.spriteHitBox, RECT{0, 0, 32, 32}));
  a.SetSpriteHitRect(10, 10, 50, 24);
  EXPECT_TRUE(SameRect(a.spriteHitBox, RECT{10, 10, 59, 33}));

  test_support::TempDir dir;
  const std::string path = dir.Write("anim.bmp", BlackBmp(140, 44));
  AnimSprite b;
  EXPECT_EQ(b.Create(screen(), path.c_str(), 70, 44, 2, 1), 1);
  EXPECT_TRUE(SameRect(b.mapHitBox, RECT{0, 0, 70, 44}));
  EXPECT_TRUE(SameRect(b.spriteHitBox, RECT{0, 0, 70, 44}));
  EXPECT_EQ(b.hitCol, -1);
  EXPECT_EQ(b.hitValue, -1);
}

TEST_F(AnimSpriteTest, PlaysItsOwnCopy) {
  FrameList walk(10, 3, 2);  // 10, 10, 11, 11, 12, 12
  AnimSprite a, b;
  a.Create(sheet);
  b.Create(sheet);
  a.frame = 99;
  EXPECT_EQ(a.UpdateAnimation(), 0);  // no list yet
  EXPECT_EQ(a.frame, 99);
  a.SetAnimation(&walk);
  b.SetAnimation(&walk);
  EXPECT_EQ(a.frame, 99);  // not stepped until the next update
  std::vector<int> frames, results;
  for (int i = 0; i < 7; ++i) {
    results.push_back(a.UpdateAnimation());
    frames.push_back(a.frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{10, 10, 11, 11, 12, 12, 10}));
  EXPECT_EQ(results, (std::vector<int>{1, 0, 1, 0, 1, 0, 2}));
  EXPECT_EQ(b.UpdateAnimation(), 1);  // the other sprite has its own position
  EXPECT_EQ(b.frame, 10);

  a.SetAnimation(&walk);  // already playing: goes on
  a.UpdateAnimation();
  EXPECT_EQ(a.frame, 10);
  a.UpdateAnimation();
  EXPECT_EQ(a.frame, 11);
  a.SetAnimation(nullptr);  // stops, keeping the frame
  EXPECT_EQ(a.UpdateAnimation(), 0);
  EXPECT_EQ(a.frame, 11);
  a.SetAnimation(&walk);   // the same list again restarts it
  EXPECT_EQ(a.frame, 10);  // stepped at once: the last update came after the last draw
}

TEST_F(AnimSpriteTest, ListChosenAfterTheUpdateKeepsItsDelay) {
  FrameList idle(0, 1), run(20, 2, 3);
  AnimSprite a;
  a.Create(sheet);
  a.SetAnimation(&idle);
  a.UpdateAnimation();
  a.SetAnimation(&run);  // this frame's step is taken by the new list
  std::vector<int> shown{a.frame};
  for (int i = 0; i < 5; ++i) {
    a.Draw(MakeSurface(4, 4), 0, 0, 0);
    a.UpdateAnimation();
    shown.push_back(a.frame);
  }
  EXPECT_EQ(shown, (std::vector<int>{20, 20, 20, 21, 21, 21}));

  // Chosen after a draw and before the update: the frame waits for that update.
  a.Draw(MakeSurface(4, 4), 0, 0, 0);
  a.SetAnimation(&idle);
  EXPECT_EQ(a.frame, 21);
  a.UpdateAnimation();
  EXPECT_EQ(a.frame, 0);
}

TEST_F(AnimSpriteTest, LockHoldsTheAnimation) {
  FrameList one(1, 1, 1), two(5, 2, 1);
  AnimSprite a;
  a.Create(sheet);
  a.SetAnimation(&one);
  a.locked = true;
  a.SetAnimation(&two);
  a.UpdateAnimation();
  EXPECT_EQ(a.frame, 1);
  a.Unlock();
  a.Draw(MakeSurface(4, 4), 0, 0, 0);
  a.SetAnimation(&two);
  a.UpdateAnimation();
  EXPECT_EQ(a.frame, 5);

  a.locked = true;
  a.unlockOnWrap = true;
  a.UpdateAnimation();  // 6
  EXPECT_TRUE(a.locked);
  EXPECT_EQ(a.UpdateAnimation(), 2);
  EXPECT_FALSE(a.locked);

  a.locked = true;
  a.SetAnimation(nullptr);  // stopping works while locked
  EXPECT_EQ(a.currentList, nullptr);
  EXPECT_EQ(a.sourceList, nullptr);
}

TEST_F(AnimSpriteTest, EmptyListKeepsTheFrame) {
  FrameList empty;
  AnimSprite a;
  a.Create(sheet);
  a.frame = 1;
  a.SetAnimation(&empty);
  EXPECT_EQ(a.UpdateAnimation(), 0);
  EXPECT_EQ(a.frame, 1);
}

TEST_F(AnimSpriteTest, MovesByItsVelocity) {
  AnimSprite a;
  a.SetPos(5, 6);
  a.velX = -2;
  a.velY = 3;
  a.Move();
  a.Move();
  EXPECT_EQ(a.GetPosX(), 1);
  EXPECT_EQ(a.GetPosY(), 12);
}

TEST_F(AnimSpriteTest, EachFlagTestsItsPoint) {
  AnimSprite me, target;
  me.SetPos(100, 200);
  me.spriteHitBox = RECT{-4, 2, 10, 12};   // middles 3 and 7
  target.spriteHitBox = RECT{0, 0, 0, 0};  // a single pixel
  struct Case {
    int flag, x, y;
  } cases[] = {
      {0x80, 96, 202},  {0x02, 110, 202}, {0x20, 96, 212}, {0x08, 110, 212},  {0x01, 103, 202},
      {0x04, 110, 207}, {0x10, 103, 212}, {0x40, 96, 207}, {0x100, 103, 207},
  };
  for (const Case& c : cases) {
    target.SetPos(c.x, c.y);
    for (const Case& flag : cases)
      EXPECT_EQ(me.HitTest(&target, flag.flag), flag.flag == c.flag)
          << std::hex << flag.flag << " at " << std::dec << c.x << "," << c.y;
    EXPECT_TRUE(me.HitTest(&target, 511));
    EXPECT_FALSE(me.HitTest(&target, 0));
    EXPECT_FALSE(me.HitTest(&target, 0x200));
  }
  EXPECT_FALSE(me.HitTest(nullptr, 511));
}

TEST_F(AnimSpriteTest, MiddlesTruncateTowardZero) {
  // Box sums of -5 and -3 halve to -2 and -1, not -3 and -2.
  AnimSprite me, target;
  me.SetPos(100, 200);
  me.spriteHitBox = RECT{-7, -5, 2, 2};
  target.spriteHitBox = RECT{0, 0, 0, 0};
  struct Case {
    int flag, x, y;
    bool hit;
  } cases[] = {
      {0x01, 98, 195, true},   {0x01, 97, 195, false},  {0x04, 102, 199, true},
      {0x04, 102, 198, false}, {0x10, 98, 202, true},   {0x40, 93, 199, true},
      {0x100, 98, 199, true},  {0x100, 97, 198, false},
  };
  for (const Case& c : cases) {
    target.SetPos(c.x, c.y);
    EXPECT_EQ(me.HitTest(&target, c.flag), c.hit)
        << std::hex << c.flag << std::dec << " at " << c.x << "," << c.y;
  }
}

TEST_F(AnimSpriteTest, BoxesNearTheEndsOfTheIntRange) {
  AnimSprite me, target;
  me.SetPos(INT32_MAX - 5, 0);
  me.spriteHitBox = RECT{0, 0, 10, 10};
  target.SetPos(INT32_MIN, 0);
  target.spriteHitBox = RECT{0, 0, 10, 10};
  // The right edge lies past the largest int, not at the far left where the target is.
  EXPECT_FALSE(me.HitTest(&target, 511));
  target.SetPos(INT32_MAX - 1, 4);
  EXPECT_TRUE(me.HitTest(&target, 0x04));
  EXPECT_TRUE(me.PointInHitRect(&target, INT32_MAX, 14));

  // Middles of boxes whose sides sum past the ends of the range: halfway between the sides.
  me.SetPos(0, 0);
  me.spriteHitBox = RECT{INT32_MAX - 10, INT32_MAX - 20, INT32_MAX, INT32_MAX};
  target.spriteHitBox = RECT{0, 0, 0, 0};
  target.SetPos(INT32_MAX - 5, INT32_MAX - 20);
  EXPECT_TRUE(me.HitTest(&target, 0x01));
  target.SetPos(INT32_MAX, INT32_MAX - 10);
  EXPECT_TRUE(me.HitTest(&target, 0x04));
  me.spriteHitBox = RECT{INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 20};
  target.SetPos(INT32_MIN + 5, INT32_MIN + 10);
  EXPECT_TRUE(me.HitTest(&target, 0x100));

  me.SetSpriteHitRect(INT32_MAX - 5, INT32_MIN + 3, 10, -10);
  EXPECT_TRUE(SameRect(me.spriteHitBox, RECT{INT32_MAX - 5, INT32_MIN + 3, INT32_MAX, INT32_MIN}));

  // Moving stops at the ends of the range.
  me.SetPos(INT32_MAX - 1, INT32_MIN + 1);
  me.velX = 5;
  me.velY = -5;
  me.Move();
  EXPECT_EQ(me.GetPosX(), INT32_MAX);
  EXPECT_EQ(me.GetPosY(), INT32_MIN);
  me.AddPosX(INT32_MIN);
  me.AddPosY(INT32_MAX);
  EXPECT_EQ(me.GetPosX(), -1);
  EXPECT_EQ(me.GetPosY(), -1);
}

TEST_F(AnimSpriteTest, HitRectEdgesCount) {
  AnimSprite me, other;
  other.SetPos(10, 20);
  other.SetSpriteHitRect(10, 10, 50, 24);  // x 20 to 69, y 30 to 53
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{20, 30, true},  {69, 53, true},  {70, 40, false},
               {40, 54, false}, {19, 40, false}, {40, 29, false}};
  for (const Case& c : cases) EXPECT_EQ(me.PointInHitRect(&other, c.x, c.y), c.inside);
}

// Records the cells asked for, in order.
class RecordingMap : public ZarnMap {
 public:
  using ZarnMap::ZarnMap;
  int GetTile(int col, int row) override {
    asked.emplace_back(col, row);
    return ZarnMap::GetTile(col, row);
  }
  std::vector<std::pair<int, int>> asked;
};

class MapHitTest : public AnimSpriteTest {
 protected:
  void SetUp() override {
    AnimSpriteTest::SetUp();
    map = std::make_unique<RecordingMap>(sheet, screen());
    ASSERT_EQ(map->Create(6, 4, 0), 1);  // 32 x 32 cells
    sprite.Create(sheet);
    sprite.mapHitBox = RECT{0, 0, 40, 20};  // middles 20 and 10
  }
  std::unique_ptr<RecordingMap> map;
  AnimSprite sprite;
};

TEST_F(MapHitTest, VisitsTheNinePointsInOrder) {
  sprite.SetPos(40, 60);  // points at x 40, 60, 80 and y 60, 70, 80
  EXPECT_FALSE(sprite.HitMapPointsRange(map.get(), 511, 5, 1));
  const std::vector<std::pair<int, int>> order = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 1},
                                                  {2, 2}, {1, 2}, {1, 2}, {1, 2}};
  EXPECT_EQ(map->asked, order);
  EXPECT_EQ(sprite.hitCol, -1);
  EXPECT_EQ(sprite.hitRow, -1);
  EXPECT_EQ(sprite.hitValue, -1);

  map->asked.clear();
  map->SetTile(2, 2, 5);  // under the bottom-right point: the fourth visited
  EXPECT_TRUE(sprite.HitMapPointsRange(map.get(), 511, 5, 1));
  EXPECT_EQ(map->asked.size(), 4u);
  EXPECT_EQ(sprite.hitCol, 2);
  EXPECT_EQ(sprite.hitRow, 2);
  EXPECT_EQ(sprite.hitValue, 5);
}

TEST_F(MapHitTest, RangesAndShortForms) {
  map->SetTile(1, 1, 7);
  sprite.SetPos(40, 40);  // top-left on cell (1, 1)
  struct Case {
    const char* name;
    int flags, first, count;
    bool hit;
  } cases[] = {
      {"exact value", 170, 7, 1, true},
      {"range from below", 170, 5, 3, true},
      {"range ends before it", 170, 5, 2, false},
      {"range starts after it", 170, 8, 4, false},
      {"point not chosen", 0x02, 7, 1, false},
      {"empty range", 170, 7, 0, false},
      {"zero catches empty cells", 0x08, 0, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sprite.HitMapPointsRange(map.get(), c.flags, c.first, c.count), c.hit) << c.name;
  EXPECT_TRUE(sprite.HitMap(map.get(), 7));
  EXPECT_TRUE(sprite.HitMapRange(map.get(), 6, 2));
  EXPECT_TRUE(sprite.HitMapPoints(map.get(), 0x80, 7));
  EXPECT_FALSE(sprite.HitMapPoints(map.get(), 0x08, 7));
  EXPECT_FALSE(sprite.HitMap(nullptr, 0));
}

TEST_F(MapHitTest, PointsBeyondTheMapReadItsLastCells) {
  map->SetTile(5, 3, 9);
  sprite.SetPos(1000, 500);  // far right of and below the map
  EXPECT_TRUE(sprite.HitMapPoints(map.get(), 0x80, 9));
  EXPECT_EQ(sprite.hitCol, 31);  // stored as computed
  EXPECT_EQ(sprite.hitRow, 15);
  EXPECT_EQ(map->asked.back(), std::make_pair(5, 3));
  // Left of the map nothing is clamped: those cells read 0.
  sprite.SetPos(-70, 0);
  EXPECT_TRUE(sprite.HitMapPoints(map.get(), 0x80, 0));
  EXPECT_EQ(sprite.hitCol, -2);
}

TEST_F(MapHitTest, AreaVisitsRowsThenColumns) {
  sprite.SetPos(40, 10);
  sprite.mapHitBox = RECT{0, 0, 40, 40};  // columns 1 to 2, rows 0 to 1
  EXPECT_FALSE(sprite.HitMapArea(map.get(), 3, 1));
  EXPECT_EQ(map->asked, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  EXPECT_EQ(sprite.hitCol, -1);
  map->SetTile(1, 1, 3);
  map->SetTile(2, 1, 3);
  EXPECT_TRUE(sprite.HitMapArea(map.get(), 3, 1));
  EXPECT_EQ(sprite.hitCol, 1);
  EXPECT_EQ(sprite.hitRow, 1);
  EXPECT_EQ(sprite.hitValue, 3);
  // Cells outside are not clamped: beyond the map they read 0.
  sprite.SetPos(1000, 1000);
  EXPECT_TRUE(sprite.HitMapArea(map.get(), 0, 1));
  EXPECT_EQ(sprite.hitCol, 31);
}

TEST_F(MapHitTest, PointsPastTheLargestIntLieBeyondTheMap) {
  map->SetTile(5, 0, 9);
  sprite.SetPos(INT32_MAX - 5, 0);  // the right points lie past the largest int
  EXPECT_TRUE(sprite.HitMapPoints(map.get(), 0x02, 9));
  EXPECT_EQ(sprite.hitCol, (int64_t{INT32_MAX} - 5 + 40) / 32);
  EXPECT_FALSE(sprite.HitMapPoints(map.get(), 0x02, 0));
  // The area starts far right of the map, where cells read 0; its range is not empty.
  EXPECT_TRUE(sprite.HitMapArea(map.get(), 0, 1));
  EXPECT_EQ(sprite.hitCol, (INT32_MAX - 5) / 32);
  sprite.SetPos(0, INT32_MAX - 5);
  EXPECT_TRUE(sprite.HitMapArea(map.get(), 0, 1));
  EXPECT_EQ(sprite.hitRow, (INT32_MAX - 5) / 32);
  // A box whose left and top sides lie past the largest int starts there too.
  sprite.mapHitBox = RECT{10, 10, 20, 20};
  sprite.SetPos(INT32_MAX - 5, INT32_MAX - 5);
  EXPECT_TRUE(sprite.HitMapArea(map.get(), 0, 1));
  EXPECT_EQ(sprite.hitCol, (int64_t{INT32_MAX} + 5) / 32);
  EXPECT_EQ(sprite.hitRow, (int64_t{INT32_MAX} + 5) / 32);
  // With one-pixel cells the range ends at the largest int: the walk stops there.
  ZarnTile* dots = MakeTile(2, 1, 1, 1);
  ZarnMap tiny(dots, screen());
  ASSERT_EQ(tiny.Create(2, 1, 3), 1);
  sprite.mapHitBox = RECT{-1, -1, 0, 0};
  sprite.SetPos(INT32_MAX, INT32_MAX);
  EXPECT_FALSE(sprite.HitMapArea(&tiny, 5, 1));
  EXPECT_TRUE(sprite.HitMapArea(&tiny, 0, 1));
  EXPECT_EQ(sprite.hitCol, INT32_MAX - 1);
}

TEST_F(AnimSpriteTest, LinksAreAnimatedSpritesOnly) {
  AnimSprite a, b;
  ZarnSprite plain;
  a.next = &b;
  a.prev = &plain;
  EXPECT_EQ(a.GetNext(), &b);
  EXPECT_EQ(a.GetPrev(), nullptr);
}

}  // namespace
}  // namespace sprite_test
