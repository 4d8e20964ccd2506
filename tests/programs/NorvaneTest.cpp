// norvane: the star field's rules, and the whole program against the same field drawn here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CaseName.h"
#include "GameRun.h"
#include "NoDisplayRun.h"
#include "StarField.h"
#include "platform/testing.h"
#include "zarn.h"

namespace {

// Each test gets the headless host and a 640 x 480 surface on it, filled with 0; a failed Create
// or Fill in SetUp stops the test before its body runs.
class StarFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::UseHeadless();
    screen = new ZarnScreen;
    surface = new ZarnSurface;
    ASSERT_EQ(surface->Create(screen, 640, 480, 1), 0);
    ASSERT_EQ(surface->Fill(0), 0);
  }
  void TearDown() override {
    delete surface;
    delete screen;
  }
  // Brackets the single read with Lock and Unlock so that no lock stays held between reads, which
  // the lock-count checks below depend on.
  uint32_t Pixel(int x, int y) {
    surface->Lock();
    uint32_t p = surface->GetPixel(x, y);
    surface->Unlock();
    return p;
  }
  // Values come row by row, so pixel (x, y) sits at index y * 640 + x; a refused lock is recorded
  // as a failure, but the reads still happen.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> all;
    EXPECT_GT(surface->Lock(), 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) all.push_back(surface->GetPixel(x, y));
    surface->Unlock();
    return all;
  }
  ZarnScreen* screen = nullptr;
  ZarnSurface* surface = nullptr;
};

// Reseeding with 77 replays the numbers Create drew, which must come in this order per star: x, y,
// speed, colour index and size; the size is 2 only when the fifth number mod 10 is 8 or 9.
TEST_F(StarFieldTest, CreateTakesFiveRandomNumbersPerStarInOrder) {
  std::srand(77);
  StarField field;
  field.Create(surface, 50);
  std::srand(77);
  for (int i = 0; i < 50; ++i) {
    const Star& s = field.stars[i];
    EXPECT_EQ(s.x, std::rand() % 640);
    EXPECT_EQ(s.y, std::rand() % 480);
    EXPECT_EQ(s.speed, std::rand() % 3 + 1);
    int r = std::rand() % 10;
    // Indices 0 to 5 are white, so six colour draws in ten give a white star.
    const uint32_t colours[10] = {0xFFFF, 0xFFFF,  0xFFFF,  0xFFFF,  0xFFFF,
                                  0xFFFF, 0x575AC, 0x38E70, 0x379FF, 0x7FFF6};
    EXPECT_EQ(s.colour, colours[r]);
    EXPECT_EQ(s.size, std::rand() % 10 > 7 ? 2 : 1);
  }
}

// Lies outside the directions 0 to 3 and the unknown 7, so the test skips SetDirection for it.
constexpr int kNeverSet = -100;  // the field keeps the direction it was made with

struct MoveCase {
  const char* name;
  int direction;
  int x, y, speed;
  int expectX, expectY;  // -1: the next random column or row
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class StarMoveTest : public StarFieldTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StarMoveTest, MovesAndReentersAtTheStrictEdges) {
  const MoveCase& c = GetParam();
  StarField field;
  field.Create(surface, 1);
  if (c.direction != kNeverSet) field.SetDirection(c.direction);
  field.stars[0].x = c.x;
  field.stars[0].y = c.y;
  field.stars[0].speed = c.speed;
  // The first seeding captures the first number Update will draw, and the second makes Update draw
  // that same number; a wrapped star takes it mod 640 for its column or mod 480 for its row.
  std::srand(5);
  int next = std::rand();
  std::srand(5);
  field.Update();
  EXPECT_EQ(field.stars[0].x, c.expectX >= 0 ? c.expectX : next % 640);
  EXPECT_EQ(field.stars[0].y, c.expectY >= 0 ? c.expectY : next % 480);
}

// Edges are strict: up, y 3 - 3 = 0 stays, but y 1 - 3 = -2 becomes 480 with a random column;
// right, 638 + 2 = 640 stays, but 639 + 2 = 641 becomes 0 with a random row; left, 1 - 2 = -1
// becomes 640.
INSTANTIATE_TEST_SUITE_P(
    Directions, StarMoveTest,
    ::testing::Values(MoveCase{"UpFromOneBySpeedThree", 0, 10, 1, 3, -1, 480},
                      MoveCase{"UpToZeroStays", 0, 10, 3, 3, 10, 0},
                      MoveCase{"RightToWidthStays", 1, 638, 7, 2, 640, 7},
                      MoveCase{"RightPastWidthWraps", 1, 639, 7, 2, 0, -1},
                      MoveCase{"DownPastHeightWraps", 2, 20, 479, 3, -1, 0},
                      MoveCase{"LeftPastZeroWraps", 3, 1, 9, 2, 640, -1},
                      MoveCase{"UnknownDirectionStays", 7, 5, 5, 3, 5, 5},
                      MoveCase{"NeverSetMovesRight", kNeverSet, 100, 7, 3, 103, 7},
                      MoveCase{"NeverSetWrapsPastWidth", kNeverSet, 639, 7, 2, 0, -1}),
    test_support::CaseName());

// A size-2 star puts its full colour at the centre and a blended colour one pixel away on each
// side; arms that fall off the surface are dropped.
TEST_F(StarFieldTest, PlusShapesBlendTheirArmsAndClipAtTheEdges) {
  StarField field;
  field.Create(surface, 3);
  field.stars[0] = Star{100, 100, 1, 0xFFFF, 2};
  field.stars[1] = Star{0, 50, 1, 0xFFFF, 2};     // left arm off the surface
  field.stars[2] = Star{300, 480, 1, 0xFFFF, 2};  // below the bottom: only the top arm shows
  field.Draw();
  EXPECT_EQ(Pixel(100, 100), 0xFFFFu);
  for (auto [x, y] : {std::pair{99, 100}, {101, 100}, {100, 99}, {100, 101}})
    EXPECT_EQ(Pixel(x, y), 0x52CAu) << x << "," << y;  // white at 90/256 over black
  EXPECT_EQ(Pixel(0, 50), 0xFFFFu);
  EXPECT_EQ(Pixel(1, 50), 0x52CAu);
  EXPECT_EQ(Pixel(300, 479), 0x52CAu);
  EXPECT_EQ(Pixel(299, 479), 0u);
}

// A target that cannot be locked gets nothing drawn and is not left locked; the next frame
// draws as usual.
TEST_F(StarFieldTest, DrawsNothingWhenTheTargetCannotBeLocked) {
  StarField field;
  field.Create(surface, 2);
  field.stars[0] = Star{100, 100, 1, 0xFFFF, 2};
  field.stars[1] = Star{200, 50, 1, 0x575AC, 1};
  // A non-zero fill makes any pixel written by the failed draw show up against the snapshot.
  ASSERT_EQ(surface->Fill(0x1234), 0);
  const std::vector<uint32_t> before = Pixels();
  // Only this one lock is made to fail: the second Draw below must lock and draw as usual.
  zarn::testing::ArmFault("ddraw.Lock");
  field.Draw();
  EXPECT_EQ(surface->GetLockCount(), 0);
  const std::vector<uint32_t> after = Pixels();
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 0);
  field.Draw();
  EXPECT_EQ(surface->GetLockCount(), 0);
  EXPECT_EQ(Pixel(100, 100), 0xFFFFu);
  // The star's colour wider than 16 bits is read back as its low 16 bits.
  EXPECT_EQ(Pixel(200, 50), 0x75ACu);
}

// With no surface the field has no stars, and Update and Draw must still return on the empty
// field.
TEST_F(StarFieldTest, AFieldWithoutRoomMakesNoStars) {
  StarField field;
  field.Create(nullptr, 100);
  field.Update();
  field.Draw();
  EXPECT_EQ(field.count, 0);
}

// The program draws exactly the field that the same random numbers give here, on a 5-6-5
// display and on a 5-5-5 one.
TEST_F(StarFieldTest, TheProgramShowsTheExpectedFieldEveryRun) {
  // Two identical runs per layout check the program is repeatable; 12 frames captured every 4 give
  // frames 4, 8 and 12, hence 3 captures.
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    game_run::Options options;
    options.frames = 12;
    options.captureEvery = 4;
    options.SetLayout(layout);
    const std::string scratch = ::testing::TempDir() + "norvane-" + std::to_string(layout);
    game_run::Result first = game_run::Run(GAME_EXE, GAME_DATA, options, scratch + "-first");
    game_run::Result second = game_run::Run(GAME_EXE, GAME_DATA, options, scratch + "-second");
    ASSERT_EQ(first.exitStatus, 0);
    ASSERT_EQ(first.captured, 3);

    // The field drawn here on a surface of the display's layout.
    delete surface;
    delete screen;
    // The surface is rebuilt in the display's layout so GetPixel returns values comparable with
    // the captured frames; TearDown deletes these new objects.
    zarn::testing::HeadlessConfig config;
    config.pixelFormat = layout;
    zarn::testing::UseHeadless(config);
    screen = new ZarnScreen;
    surface = new ZarnSurface;
    ASSERT_EQ(surface->Create(screen, 640, 480, 1), 0);
    std::srand(1);  // the program never seeds the generator
    StarField field;
    field.Create(surface, 100);
    field.SetDirection(0);
    // Each frame updates, clears and then draws, in the order the program is expected to use; only
    // the captured frames 4, 8 and 12 are compared.
    for (long frame = 1; frame <= 12; ++frame) {
      field.Update();
      surface->Fill(0);
      field.Draw();
      if (frame % 4) continue;
      game_run::Picture shown, again;
      ASSERT_TRUE(first.Frame(frame, &shown));
      ASSERT_TRUE(second.Frame(frame, &again));
      EXPECT_EQ(shown.rgb, again.rgb) << "frame " << frame;
      EXPECT_EQ(shown.NotOfItsLayout(), 0) << "frame " << frame;
      // The stars' colours are raw values: 5-5-5 keeps their low 15 bits.
      const uint32_t bits = layout == 555 ? 0x7FFF : 0xFFFF;
      int wrong = 0;
      surface->Lock();
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          wrong += shown.Value(x, y) != (surface->GetPixel(x, y) & bits);
      surface->Unlock();
      EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
  }
}

// Without a display the program still runs its frames and closes cleanly, presenting nothing.
TEST(NorvaneDisplay, RunsWithoutADisplay) {
  // Holds Up and Left for the default 30 frames under each display failure.
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, {"Up", "Left"});
}

}  // namespace
