// brannic: the robot's rules frame by frame on small maps, and whole runs of the program with
// scripted keys whose frames must show the map and the robot exactly where they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "Climb.h"
#include "GameRun.h"
#include "GameSession.h"
#include "MapScene.h"
#include "NoDisplayRun.h"
#include "WorkFolder.h"
#include "platform/testing.h"
#include "zarn.h"

namespace {

// ---------------------------------------------------------------------------------------
// The rules, on a 40 x 60 map of 16-pixel cells with a stone floor on rows 58 and 59. The
// robot starts at (50, 870), standing on row 58; its top points lie in columns 3 (left), 4
// (middle) and 5 (right).

class ClimbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::UseHeadless();
    screen = new ZarnScreen;
    tiles = new ZarnTile;
    ASSERT_EQ(tiles->Create(screen, GAME_DATA "/bitar.bmp", 16, 16, 9, 1), 1);
    Map = new ZarnMap(tiles, screen);
    ASSERT_EQ(Map->Create(40, 60, 0), 1);
    for (int col = 0; col < 40; ++col) {
      Map->SetTile(col, 58, 4);
      Map->SetTile(col, 59, 5);
    }
    Map->MoveTo(0, 480);
    Robot = new AnimSprite;
    StartRobot();
  }
  void TearDown() override {
    for (FrameList* list : {WalkRight, WalkLeft, StandRight, StandLeft, JumpRight, JumpLeft})
      delete list;
    delete Robot;
    delete Map;
    delete tiles;
    delete screen;
    Robot = nullptr;
    Map = nullptr;
  }

  // One frame with these key states (0 up, 1 released, 2 pressed, 3 held); the y change.
  int Frame(WORD left = 0, WORD right = 0, WORD space = 0) {
    const int before = Robot->y;
    RobotKeys(left, right, space);
    RobotStep();
    return Robot->y - before;
  }
  // Space pressed, then held for `hold` frames and released; the y changes up to the frame
  // the rise ends (velY 0).
  std::vector<int> Jump(int hold) {
    std::vector<int> rise{Frame(0, 0, 2)};
    for (int i = 0; Robot->velY < 0 && i < 100; ++i)
      rise.push_back(Frame(0, 0, i < hold ? 3 : i == hold ? 1 : 0));
    return rise;
  }
  void Stand() {
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(OnGround);
  }

  ZarnScreen* screen = nullptr;
  ZarnTile* tiles = nullptr;
};

TEST_F(ClimbTest, StandsStillOnTheFloorFromTheFirstFrame) {
  for (int i = 0; i < 30; ++i) {
    Frame();
    ASSERT_EQ(Robot->y, 870) << "frame " << i + 1;
    ASSERT_TRUE(OnGround);
  }
  EXPECT_EQ(Robot->x, 50);
  EXPECT_EQ(Robot->sourceList, StandRight);
  EXPECT_EQ(Robot->frame, 0);
}

struct JumpCase {
  const char* name;
  int hold;    // frames space is held after the press
  int height;  // pixels risen
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class JumpTest : public ClimbTest, public ::testing::WithParamInterface<JumpCase> {};

// A jump rises 8 a frame for the press and each held frame (at most 8), then 7 down to 1.
TEST_P(JumpTest, RisesByTheHeldFrames) {
  const JumpCase& c = GetParam();
  Stand();
  std::vector<int> rise = Jump(c.hold);
  std::vector<int> want(1 + std::min(c.hold, 8), -8);
  for (int d = -7; d <= 0; ++d) want.push_back(d);
  EXPECT_EQ(rise, want);
  EXPECT_EQ(Robot->y, 870 - c.height);
  int frames = 0;
  do Frame();  // OnGround holds through the rise; the first falling step clears it
  while (!OnGround && frames++ < 200);
  EXPECT_EQ(Robot->y, 870);
}

INSTANTIATE_TEST_SUITE_P(Holds, JumpTest,
                         ::testing::Values(JumpCase{"Tap", 0, 36}, JumpCase{"Three", 3, 60},
                                           JumpCase{"Eight", 8, 100},
                                           JumpCase{"LongerThanEight", 20, 100}),
                         test_support::CaseName());

TEST_F(ClimbTest, FallsAtMostFivePixelsAFrameAndLandsOnTheRowTop) {
  Robot->y = 100;
  std::vector<int> fall;
  while (!OnGround && fall.size() < 400) fall.push_back(Frame());
  ASSERT_GE(fall.size(), 6u);
  EXPECT_EQ(std::vector<int>(fall.begin(), fall.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, 5}));
  for (size_t i = 4; i + 1 < fall.size(); ++i) ASSERT_EQ(fall[i], 5) << "frame " << i + 1;
  EXPECT_EQ(Robot->y, 870);
  EXPECT_FALSE(Jumping);
}

// Only a falling step clears OnGround, so a second press during the rise jumps again from
// wherever the robot is.
TEST_F(ClimbTest, APressDuringTheRiseJumpsAgain) {
  Stand();
  EXPECT_EQ(Frame(0, 0, 2), -8);
  EXPECT_EQ(Frame(0, 0, 1), -7);
  EXPECT_EQ(Frame(), -6);
  EXPECT_TRUE(OnGround);
  EXPECT_EQ(Frame(0, 0, 2), -8);
  EXPECT_EQ(Robot->y, 870 - 29);
  // Tapping on and on climbs without end.
  for (int i = 0; i < 20; ++i) {
    Frame(0, 0, 1);
    Frame(0, 0, 2);
  }
  EXPECT_EQ(Robot->y, 870 - 29 - 20 * 15);
}

struct BumpCase {
  int value;
  bool breaks;
};

class HeadBumpTest : public ClimbTest, public ::testing::WithParamInterface<BumpCase> {};

// A tap rises 862, 855, 849, 844, 840: at 840 the top (846) reaches row 52.
TEST_P(HeadBumpTest, BreaksBricksAndStopsAtStone) {
  const BumpCase& c = GetParam();
  Map->SetTile(4, 52, c.value);
  Stand();
  for (int y : {862, 855, 849, 844}) {
    Frame(0, 0, y == 862 ? 2 : 0);
    ASSERT_EQ(Robot->y, y);
  }
  Frame();
  const bool solid = c.value >= 1 && c.value <= 9;
  EXPECT_EQ(Map->GetTile(4, 52), c.breaks ? 0 : c.value);
  // A brick gone, the robot keeps its height; stone puts it back; empty lets it rise on.
  EXPECT_EQ(Robot->y, c.breaks ? 840 : solid ? 844 : 840);
  EXPECT_EQ(Robot->velY, solid ? 0 : -4);
  if (solid) {
    EXPECT_EQ(Frame(), 1);  // falling at once
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, HeadBumpTest,
    ::testing::Values(BumpCase{1, true}, BumpCase{2, true}, BumpCase{3, true}, BumpCase{4, false},
                      BumpCase{5, false}, BumpCase{6, false}, BumpCase{7, true}, BumpCase{8, true},
                      BumpCase{9, true}, BumpCase{10, false}, BumpCase{-1, false}),
    [](const ::testing::TestParamInfo<BumpCase>& info) {
      const int v = info.param.value;
      return v < 0 ? std::string("Minus") + std::to_string(-v) : std::to_string(v);
    });

struct BreakCase {
  const char* name;
  double angle;
  int left, middle, right;  // cells of row 52 in columns 3, 4, 5
  int brokenCol;            // -1: none, the rise is undone
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakOrderTest : public ClimbTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakOrderTest, FacingCornerFirstThenTheMiddle) {
  const BreakCase& c = GetParam();
  const int cells[3] = {c.left, c.middle, c.right};
  for (int i = 0; i < 3; ++i) Map->SetTile(3 + i, 52, cells[i]);
  Stand();
  Robot->angle = c.angle;
  Frame(0, 0, 2);
  for (int i = 0; i < 4; ++i) Frame();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Map->GetTile(3 + i, 52), 3 + i == c.brokenCol ? 0 : cells[i]) << "column " << 3 + i;
  EXPECT_EQ(Robot->y, c.brokenCol >= 0 ? 840 : 844);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakOrderTest,
    ::testing::Values(BreakCase{"LeftCornerBeforeMiddle", FacingLeft, 2, 2, 2, 3},
                      BreakCase{"RightCornerBeforeMiddle", FacingRight, 2, 2, 2, 5},
                      BreakCase{"LeftCornerOfTheSecondRange", FacingLeft, 8, 1, 0, 3},
                      BreakCase{"StoneCornerThenBrickMiddle", FacingLeft, 5, 2, 0, 4},
                      BreakCase{"NeitherFacingOnlyTheMiddle", 0.0, 2, 2, 2, 4},
                      BreakCase{"NeitherFacingCornerBrickHolds", 0.0, 2, 0, 0, -1},
                      BreakCase{"FacingRightLeftCornerHolds", FacingRight, 7, 0, 0, -1},
                      BreakCase{"FacingLeftRightCornerHolds", FacingLeft, 0, 0, 3, -1}),
    test_support::CaseName());

TEST_F(ClimbTest, WalksTwoPixelsAFrameAndCoastsOne) {
  Frame(0, 2);
  for (int i = 0; i < 9; ++i) Frame(0, 3);
  EXPECT_EQ(Robot->sourceList, WalkRight);
  Frame(0, 1);  // the release frame still counts as down
  EXPECT_EQ(Robot->x, 72);
  Frame();
  Frame();
  EXPECT_EQ(Robot->x, 73);
  EXPECT_EQ(Robot->angle, FacingRight);
  EXPECT_EQ(Robot->sourceList, StandRight);

  Frame(2);
  Frame(1);
  Frame();
  EXPECT_EQ(Robot->x, 68);
  EXPECT_EQ(Robot->angle, FacingLeft);
  EXPECT_EQ(Robot->sourceList, StandLeft);
}

TEST_F(ClimbTest, BothArrowsWalkRight) {
  Frame(2, 2);
  Frame(3, 3);
  EXPECT_EQ(Robot->x, 54);
  EXPECT_EQ(Robot->angle, FacingRight);
  EXPECT_EQ(Robot->sourceList, WalkRight);
}

TEST_F(ClimbTest, AWallStopsTheWalk) {
  for (int row = 54; row <= 57; ++row) Map->SetTile(8, row, 5);
  Frame(0, 2);
  for (int i = 0; i < 30; ++i) Frame(0, 3);
  EXPECT_EQ(Robot->x, 88);  // at 90 the right side (128) is in column 8
  Frame(0, 1);
  Frame();
  EXPECT_EQ(Robot->x, 89);
  for (int i = 0; i < 30; ++i) Frame(3);
  EXPECT_EQ(Robot->x, 29);
}

struct WrapCase {
  const char* name;
  int x;
  bool right;
  int expect;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class ScreenWrapTest : public ClimbTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ScreenWrapTest, OffOneSideInAtTheOther) {
  const WrapCase& c = GetParam();
  Robot->x = c.x;
  Frame(c.right ? 0 : 2, c.right ? 2 : 0);
  EXPECT_EQ(Robot->x, c.expect);
}

INSTANTIATE_TEST_SUITE_P(Edges, ScreenWrapTest,
                         ::testing::Values(WrapCase{"RightTo640Stays", 638, true, 640},
                                           WrapCase{"RightPast640", 639, true, -50},
                                           WrapCase{"LeftToMinus50Stays", -48, false, -50},
                                           WrapCase{"LeftPastMinus50", -49, false, 640}),
                         test_support::CaseName());

TEST_F(ClimbTest, TheJumpPictureFollowsTheFacingAndStaysUntilTheFall) {
  // At the start the robot faces neither way: the jump is JumpRight and no standing picture
  // replaces it after the landing.
  Stand();
  Jump(0);
  EXPECT_EQ(Robot->sourceList, JumpRight);
  for (int i = 0; i < 100 && (!OnGround || Robot->y != 870); ++i) Frame();
  Frame();
  EXPECT_EQ(Robot->sourceList, JumpRight);
  EXPECT_EQ(Robot->frame, 2);

  Frame(2);
  Frame(0, 0, 2);
  EXPECT_EQ(Robot->sourceList, JumpLeft);
  Frame(0, 2);  // turning in the air keeps the jump picture while rising
  EXPECT_EQ(Robot->angle, FacingRight);
  EXPECT_EQ(Robot->sourceList, JumpLeft);
  while (Robot->velY <= 0) Frame();
  Frame();
  EXPECT_EQ(Robot->sourceList, StandRight);
  EXPECT_EQ(Robot->frame, 0);
}

struct ScrollCase {
  const char* name;
  int row;    // the row the robot stands on
  int posY;   // the view before
  int after;  // the view once the run has ended (posY when none runs)
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollRunTest : public ClimbTest, public ::testing::WithParamInterface<ScrollCase> {};

// Landing with the robot's top less than 100 pixels below the view's top scrolls the view up
// 4 pixels a frame for 72 frames, from the landing frame on; the view stops at the map's top.
TEST_P(ScrollRunTest, LandingNearTheTopScrollsUp288) {
  const ScrollCase& c = GetParam();
  for (int col = 0; col < 40; ++col) Map->SetTile(col, c.row, 4);
  Robot->y = c.row * 16 - 58;
  Map->MoveTo(0, c.posY);
  const bool runs = c.after != c.posY;
  for (int k = 1; k <= 72; ++k) {
    Frame();
    ASSERT_TRUE(OnGround);
    ASSERT_EQ(Map->GetPosY(), runs ? std::max(c.posY - 4 * k, 0) : c.posY) << "frame " << k;
    ASSERT_EQ(ScrollCounter, runs ? k : -1) << "frame " << k;
  }
  Frame();
  EXPECT_EQ(ScrollCounter, -1);
  for (int k = 0; k < 10; ++k) Frame();
  EXPECT_EQ(Map->GetPosY(), c.after);
  EXPECT_EQ(ScrollCounter, -1);
}

INSTANTIATE_TEST_SUITE_P(Views, ScrollRunTest,
                         ::testing::Values(ScrollCase{"Floor70Below", 58, 800, 512},
                                           ScrollCase{"Floor99Below", 58, 771, 483},
                                           ScrollCase{"Floor100BelowNone", 58, 770, 770},
                                           ScrollCase{"StopsAtTheTop", 21, 200, 0}),
                         test_support::CaseName());

// Without a map (its file missing) nothing is solid: the robot falls out of view for ever.
TEST_F(ClimbTest, WithoutCellsTheRobotKeepsFalling) {
  ASSERT_EQ(Map->Create(0, 0, 0), 1);
  for (int i = 0; i < 100; ++i) Frame(0, 0, i % 2 ? 2 : 1);
  EXPECT_FALSE(OnGround);
  EXPECT_EQ(Robot->y, 870 + 1 + 2 + 3 + 4 + 96 * 5);
}

// ---------------------------------------------------------------------------------------
// The program, run with scripted keys. Every check compares a whole captured frame with the
// map drawn at the view and the robot's picture at its expected place.

using map_scene::MapFile;

struct Shown {
  long frame;
  int posY;
  int x, y;  // the robot in the map
  int picture;
  std::vector<std::pair<int, int>> broken;  // cells gone by then
};

struct RunCase {
  const char* name;
  std::function<void(MapFile*)> build;  // null: the game's own data
  const char* script;
  long frames;
  long every;
  std::vector<Shown> shown;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

void Floor(MapFile* m) {
  for (int col = 0; col < 40; ++col) {
    m->Set(col, 58, col % 2 ? 5 : 4);
    m->Set(col, 59, col % 2 ? 4 : 5);
  }
}

std::string Scratch(const std::string& name) { return ::testing::TempDir() + "brannic-" + name; }

class BrannicRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BrannicRun, ShowsTheRobotWhereItGoes) {
  const RunCase& c = GetParam();
  std::string work = GAME_DATA;
  MapFile map;
  if (c.build) {
    const game_run::Folder folder(std::string("brannic-") + c.name + "-work");
    folder.CopyAll(GAME_DATA, {"karta.map"});
    work = folder.Path();
    map = map_scene::EmptyMap(40, 60);
    Floor(&map);
    c.build(&map);
    ASSERT_TRUE(map_scene::WriteMap(work + "/karta.map", map));
  } else {
    ASSERT_TRUE(map_scene::ReadMap(work + "/karta.map", &map));
  }
  // On a 5-6-5 display and on a 5-5-5 one.
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    map_scene::Sheet tiles, robot;
    ASSERT_TRUE(tiles.Load(work + "/bitar.bmp", 16, 16, 9, layout));
    ASSERT_TRUE(robot.Load(work + "/robot.bmp", 50, 58, 6, layout));

    game_run::Options options;
    options.frames = c.frames;
    options.captureEvery = c.every;
    options.script = c.script;
    options.SetLayout(layout);
    game_run::Result run =
        game_run::Run(GAME_EXE, work, options, Scratch(c.name + std::to_string(layout)));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.captured, c.frames / c.every);
    for (const Shown& s : c.shown) {
      game_run::Picture frame;
      ASSERT_TRUE(run.Frame(s.frame, &frame)) << "frame " << s.frame;
      MapFile now = map;
      for (auto [col, row] : s.broken) now.Set(col, row, 0);
      map_scene::Scene scene(0, layout);
      scene.DrawMap(now, tiles, 0, s.posY);
      scene.DrawBlock(robot, s.picture, s.x, s.y - s.posY);
      std::string where;
      EXPECT_EQ(scene.Differences(frame, &where), 0) << "frame " << s.frame << ":" << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BrannicRun,
    ::testing::Values(
        RunCase{"StandsAtTheStart",
                nullptr,
                "",
                30,
                1,
                {{1, 480, 50, 870, 0, {}}, {30, 480, 50, 870, 0, {}}}},
        // Right held for frames 1 to 60 (60 the release): the walk shows its second picture
        // from frame 11; the wall in column 12 stops the robot's right side at 190.
        RunCase{"WalksIntoAWall",
                [](MapFile* m) {
                  for (int row = 54; row <= 57; ++row) m->Set(12, row, 5);
                },
                "0 down Right\n59 up Right\n",
                70,
                5,
                {{5, 480, 60, 870, 0, {}},
                 {15, 480, 80, 870, 1, {}},
                 {60, 480, 152, 870, 1, {}},
                 {70, 480, 153, 870, 0, {}}}},
        // Left from frame 1: at frame 51 the robot leaves at -52 and comes back at 640.
        RunCase{"WalksOffTheLeftEdge",
                [](MapFile*) {},
                "0 down Left\n",
                60,
                5,
                {{25, 480, 0, 870, 3, {}},
                 {50, 480, -50, 870, 3, {}},
                 {55, 480, 632, 870, 4, {}},
                 {60, 480, 622, 870, 4, {}}}},
        // A tap at frame 11: the top of the rise at frames 18 and 19, back at 870 at 29.
        RunCase{"TapJump",
                [](MapFile*) {},
                "10 press Space\n",
                30,
                1,
                {{11, 480, 50, 862, 2, {}},
                 {18, 480, 50, 834, 2, {}},
                 {19, 480, 50, 834, 2, {}},
                 {29, 480, 50, 870, 2, {}}}},
        // Held from frame 11: 8 a frame up to 798 at frame 19, then the head breaks the
        // brick of row 49 at 791; the robot falls back and the brick stays gone.
        RunCase{"HeldJumpBreaksABrick",
                [](MapFile* m) {
                  m->Set(4, 49, 2);
                  m->Set(5, 49, 2);
                },
                "10 down Space\n40 up Space\n",
                60,
                1,
                {{19, 480, 50, 798, 2, {}},
                 {20, 480, 50, 791, 2, {{4, 49}}},
                 {60, 480, 50, 870, 2, {{4, 49}}}}},
        // Taps every other frame climb 15 pixels each, to 540 at frame 54; right for frames
        // 55 to 60 carries the robot over the ledge of row 38, which it lands on at frame 70
        // (550, 70 below the view's top): the view scrolls 4 a frame to 192 at frame 141.
        RunCase{"ClimbsOntoALedgeAndTheViewFollows",
                [](MapFile* m) {
                  for (int col = 6; col < 40; ++col) m->Set(col, 38, 4);
                },
                "10 press Space\n12 press Space\n14 press Space\n16 press Space\n"
                "18 press Space\n20 press Space\n22 press Space\n24 press Space\n"
                "26 press Space\n28 press Space\n30 press Space\n32 press Space\n"
                "34 press Space\n36 press Space\n38 press Space\n40 press Space\n"
                "42 press Space\n44 press Space\n46 press Space\n48 press Space\n"
                "50 press Space\n52 press Space\n54 down Right\n59 up Right\n",
                160,
                2,
                {{50, 480, 50, 570, 2, {}},
                 {54, 480, 50, 540, 2, {}},
                 {60, 480, 62, 519, 2, {}},
                 {68, 480, 63, 544, 0, {}},
                 {70, 476, 63, 550, 0, {}},
                 {100, 356, 63, 550, 0, {}},
                 {140, 196, 63, 550, 0, {}},
                 {142, 192, 63, 550, 0, {}},
                 {160, 192, 63, 550, 0, {}}}}),
    test_support::CaseName());

// ---------------------------------------------------------------------------------------
// The tower the build writes, climbed with the game's own code. A cell is under the robot when
// it lies under the robot's map box as the hit tests read cells (coordinates divided toward
// zero, clamped from above only). Inside stone the robot can neither rise nor walk on; it
// lodges there.

bool HoldsTheRobot(int32_t v) { return v >= 1 && v <= 9; }
bool Unbreakable(int32_t v) { return v >= 4 && v <= 6; }

// The first cell under the robot whose value passes `test`, as "(col,row)"; empty for none.
std::string CellUnderTheRobot(bool (*test)(int32_t)) {
  const RECT& box = Robot->mapHitBox;
  const int tw = Map->GetTileWidth(), th = Map->GetTileHeight();
  const int lastCol = Map->GetWidth() - 1, lastRow = Map->GetHeight() - 1;
  for (int row = (Robot->y + box.top) / th; row <= (Robot->y + box.bottom) / th; ++row)
    for (int col = (Robot->x + box.left) / tw; col <= (Robot->x + box.right) / tw; ++col)
      if (test(Map->GetTile(std::min(col, lastCol), std::min(row, lastRow))))
        return "(" + std::to_string(col) + "," + std::to_string(row) + ")";
  return "";
}

// Landed in this frame: only a falling step that finds ground sets OnGround with velY > 0.
bool Stands() { return OnGround && Robot->velY > 0; }
int RowUnderTheFeet() { return (Robot->y + Robot->mapHitBox.bottom + 1) / Map->GetTileHeight(); }

// A run of the robot, frame by frame: the highest row it stood on, and the first frame in
// which it was inside stone or stood with anything solid under it.
struct Watch {
  int highest = INT_MAX;
  std::string fault;
  void Look(long frame) {
    if (Stands()) highest = std::min(highest, RowUnderTheFeet());
    if (!fault.empty()) return;
    std::string cell = CellUnderTheRobot(Unbreakable);
    if (cell.empty() && Stands()) cell = CellUnderTheRobot(HoldsTheRobot);
    if (!cell.empty())
      fault = "frame " + std::to_string(frame) + ": the robot at (" + std::to_string(Robot->x) +
              "," + std::to_string(Robot->y) + ") is over the cell " + cell;
  }
};

// A run of cells in one row that hold the robot, under cells that do not: a place to stand.
struct Step {
  int row, first, last;
};

std::vector<Step> Steps(bool (*test)(int32_t) = HoldsTheRobot) {
  std::vector<Step> steps;
  for (int row = 1; row < Map->GetHeight(); ++row)
    for (int col = 0; col < Map->GetWidth(); ++col) {
      auto top = [&](int c) {
        return HoldsTheRobot(Map->GetTile(c, row)) && test(Map->GetTile(c, row)) &&
               !HoldsTheRobot(Map->GetTile(c, row - 1));
      };
      if (!top(col)) continue;
      Step step{row, col, col};
      while (step.last + 1 < Map->GetWidth() && top(step.last + 1)) ++step.last;
      steps.push_back(step);
      col = step.last;
    }
  return steps;
}

// The rows of the stone steps above `row`, from the lowest up.
std::vector<int> StoneStepRowsAbove(int row) {
  std::vector<int> rows;
  for (const Step& s : Steps(Unbreakable))
    if (s.row < row) rows.push_back(s.row);
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

using Keys = std::set<std::string>;

struct Pattern {
  const char* name;
  std::function<Keys(long)> keys;  // down in frame n; the first frame is 1
};

void PrintTo(const Pattern& p, std::ostream* os) { *os << p.name; }

// Whether frame n falls in [from, to) of every period of frames.
bool Within(long n, long period, long from, long to) {
  const long k = (n - 1) % period;
  return k >= from && k < to;
}

Keys Down(bool left, bool right, bool space) {
  Keys keys;
  if (left) keys.insert("Left");
  if (right) keys.insert("Right");
  if (space) keys.insert("Space");
  return keys;
}

class TowerClimb : public ::testing::TestWithParam<Pattern> {};

// The ways people start to play, from the start: each climbs at least the first five steps
// and never leaves the robot inside stone or standing inside anything.
TEST_P(TowerClimb, ClimbsTheFirstFiveSteps) {
  const Pattern& p = GetParam();
  game_session::Session game(GAME_DATA);
  const std::vector<int> rows = StoneStepRowsAbove(RowUnderTheFeet());
  ASSERT_GE(rows.size(), 5u);
  Watch watch;
  for (long n = 1; n <= 600; ++n) {
    game.Frame(p.keys(n));
    watch.Look(n);
  }
  EXPECT_EQ(watch.fault, "");
  EXPECT_LE(watch.highest, rows[4]) << "the fifth step is on row " << rows[4];
}

// Frames as the game counts them from 1; in an input script "k down Space" arrives before
// frame k + 1. Walking left the robot leaves the screen and climbs from the other side.
INSTANTIATE_TEST_SUITE_P(
    Patterns, TowerClimb,
    ::testing::Values(
        // Right from script frame 0, space from 2 to 20 and again for 18 frames every 80.
        Pattern{"JumpAtOnce",
                [](long n) {
                  return Down(false, true, (n >= 3 && n <= 20) || (n > 80 && Within(n, 80, 0, 18)));
                }},
        Pattern{"JumpAtOnceLeft",
                [](long n) {
                  return Down(true, false, (n >= 3 && n <= 20) || (n > 80 && Within(n, 80, 0, 18)));
                }},
        Pattern{"JumpWhileWalkingRight",
                [](long n) { return Down(false, true, n > 30 && Within(n, 45, 0, 12)); }},
        Pattern{"JumpWhileWalkingLeft",
                [](long n) { return Down(true, false, n > 30 && Within(n, 45, 0, 12)); }},
        // Space held for 60 frames of every 80: only each press jumps.
        Pattern{"HoldJump", [](long n) { return Down(false, true, Within(n, 80, 10, 70)); }},
        Pattern{"TapJump", [](long n) { return Down(false, true, Within(n, 25, 24, 25)); }},
        Pattern{"TapJumpLeft", [](long n) { return Down(true, false, Within(n, 25, 24, 25)); }},
        // Walk, stop, jump standing and steer right in the air.
        Pattern{"StandJumpThenSteer",
                [](long n) {
                  return Down(false, Within(n, 70, 0, 30) || Within(n, 70, 44, 70),
                              Within(n, 70, 40, 52));
                }},
        // Right and a jump, then left for 20 frames, off the step's edge, then back with a
        // jump while walking right.
        Pattern{"WalkOffAnEdgeAndJumpBack",
                [](long n) {
                  const bool left = Within(n, 100, 60, 80);
                  return Down(left, !left, Within(n, 100, 10, 22) || Within(n, 100, 85, 97));
                }}),
    test_support::CaseName());

// The rules of the game on the map the build writes, without the display.
class TowerTest : public ClimbTest {
 protected:
  void SetUp() override {
    ClimbTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Map->Load(GAME_DATA "/karta.map"), 1);
    for (int row = 0; row < Map->GetHeight(); ++row)
      for (int col = 0; col < Map->GetWidth(); ++col) built.push_back(Map->GetTile(col, row));
  }
  // Bricks broken by a try are put back.
  void RestoreTheMap() {
    for (int row = 0, i = 0; row < Map->GetHeight(); ++row)
      for (int col = 0; col < Map->GetWidth(); ++col, ++i)
        if (Map->GetTile(col, row) != built[i]) Map->SetTile(col, row, built[i]);
  }
  // Stands the robot at x on the top of `row` facing `dir` (-1 left, 1 right); false when it
  // cannot stand there.
  bool StandAt(int x, int row, int dir) {
    Robot->x = x;
    Robot->y = row * Map->GetTileHeight() - (Robot->mapHitBox.bottom + 1);
    Robot->velX = 0;
    Robot->velY = 5;
    Robot->angle = dir < 0 ? FacingLeft : FacingRight;
    OnGround = true;
    Jumping = false;
    const int x0 = Robot->x, y0 = Robot->y;
    Frame();
    return Robot->x == x0 && Robot->y == y0 && Stands() && CellUnderTheRobot(HoldsTheRobot).empty();
  }
  // From standing: space pressed and held 8 more frames, the arrow toward `dir` down from frame
  // `steer` of the jump on, until the robot lands. Whether it landed; `watch` sees each frame.
  bool HeldJump(int dir, int steer, Watch* watch) {
    for (int i = 0; i < 200; ++i) {
      const WORD space = i == 0 ? 2 : i <= 8 ? 3 : i == 9 ? 1 : 0;
      const WORD arrow = i < steer ? 0 : i == steer ? 2 : 3;
      Frame(dir < 0 ? arrow : 0, dir > 0 ? arrow : 0, space);
      watch->Look(i + 1);
      if (i > 0 && Stands()) return true;
    }
    return false;
  }
  // The step under the robot's feet, or -1.
  int StepUnderTheFeet(const std::vector<Step>& steps) {
    const RECT& box = Robot->mapHitBox;
    const int tw = Map->GetTileWidth(), last = Map->GetWidth() - 1;
    const int c0 = std::min((Robot->x + box.left) / tw, last);
    const int c1 = std::min((Robot->x + box.right) / tw, last);
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].row == RowUnderTheFeet() && steps[i].first <= c1 && steps[i].last >= c0)
        return static_cast<int>(i);
    return -1;
  }

  std::vector<int32_t> built;
};

// From each step already reached, held jumps from every place on it, steering either way at
// once or later in the rise, find the steps above; every stone step is reached so, from one
// below, and no jump leaves the robot inside stone. The floor's parts meet through the
// screen's sides.
TEST_F(TowerTest, EveryStepIsReachedFromOneBelowWithAHeldJump) {
  const int start = RowUnderTheFeet();
  ASSERT_FALSE(StoneStepRowsAbove(start).empty());
  const std::vector<Step> steps = Steps();
  std::vector<int> from(steps.size(), -2);  // -1: the floor
  std::vector<size_t> open;
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].row == start) {
      from[i] = -1;
      open.push_back(i);
    }
  ASSERT_FALSE(open.empty());
  const int tw = Map->GetTileWidth();
  std::string fault;
  while (!open.empty()) {
    const Step at = steps[open.back()];
    const int atIndex = static_cast<int>(open.back());
    open.pop_back();
    for (int x = at.first * tw - Robot->mapHitBox.right;
         x <= at.last * tw + tw - 1 - Robot->mapHitBox.left; x += 2)
      for (int dir : {-1, 1})
        for (int steer : {0, 4, 8}) {
          if (StandAt(x, at.row, dir)) {
            Watch watch;
            if (HeldJump(dir, steer, &watch)) {
              const int to = StepUnderTheFeet(steps);
              if (to >= 0 && from[to] == -2 && steps[to].row < at.row) {
                from[to] = atIndex;
                open.push_back(to);
              }
            }
            if (fault.empty() && !watch.fault.empty())
              fault = "jumping from (" + std::to_string(x) + ", row " + std::to_string(at.row) +
                      ") toward " + std::to_string(dir) + ", " + watch.fault;
          }
          RestoreTheMap();
        }
  }
  EXPECT_EQ(fault, "");
  for (size_t i = 0; i < steps.size(); ++i) {
    bool unbreakable = true;
    for (int col = steps[i].first; col <= steps[i].last; ++col)
      unbreakable = unbreakable && Unbreakable(Map->GetTile(col, steps[i].row));
    if (!unbreakable) continue;
    EXPECT_NE(from[i], -2) << "the step on row " << steps[i].row << ", columns " << steps[i].first
                           << " to " << steps[i].last;
  }
}

// Keys pressed and let go at random moments for a long while: the robot is never inside stone
// and never stands inside anything.
TEST_F(TowerTest, RandomKeysNeverLodgeTheRobot) {
  const std::vector<int> rows = StoneStepRowsAbove(RowUnderTheFeet());
  ASSERT_FALSE(rows.empty());
  std::mt19937 dice(19);
  const long spans[] = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55};
  bool down[3] = {}, was[3] = {};
  long until[3] = {};
  Watch watch;
  for (long n = 1; n <= 30000 && watch.fault.empty(); ++n) {
    WORD state[3];
    for (int k = 0; k < 3; ++k) {
      if (n >= until[k]) {
        if (dice() % 10 < 7) down[k] = !down[k];
        until[k] = n + spans[dice() % 10];
      }
      state[k] = down[k] ? (was[k] ? 3 : 2) : was[k] ? 1 : 0;
      was[k] = down[k];
    }
    Frame(state[0], state[1], state[2]);
    watch.Look(n);
  }
  EXPECT_EQ(watch.fault, "");
  EXPECT_LE(watch.highest, rows[0]) << "the keys climbed nothing";
}

struct MissingCase {
  const char* name;
  const char* missing;
  bool mapShown, robotShown;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class BrannicMissing : public ::testing::TestWithParam<MissingCase> {};

// A missing file leaves its part out; without a map (or a tile size) nothing holds the robot
// and it falls: 880 + 5 (n - 4) at frame n from the fourth.
TEST_P(BrannicMissing, RunsWithoutAFile) {
  const MissingCase& c = GetParam();
  const game_run::Folder work(std::string("brannic-") + c.name + "-work");
  if (std::string(c.missing) != "*") work.CopyAll(GAME_DATA, {c.missing});
  game_run::Options options;
  options.frames = 10;
  options.captureEvery = 10;
  game_run::Result run = game_run::Run(GAME_EXE, work.Path(), options, Scratch(c.name));
  EXPECT_EQ(run.exitStatus, 0);
  game_run::Picture frame;
  ASSERT_TRUE(run.Frame(10, &frame));
  MapFile map;
  ASSERT_TRUE(map_scene::ReadMap(GAME_DATA "/karta.map", &map));
  map_scene::Sheet tiles, robot;
  ASSERT_TRUE(tiles.Load(GAME_DATA "/bitar.bmp", 16, 16, 9));
  ASSERT_TRUE(robot.Load(GAME_DATA "/robot.bmp", 50, 58, 6));
  map_scene::Scene scene;
  if (c.mapShown) scene.DrawMap(map, tiles, 0, 480);
  if (c.robotShown) scene.DrawBlock(robot, 0, 50, (c.mapShown ? 870 : 910) - 480);
  std::string where;
  EXPECT_EQ(scene.Differences(frame, &where), 0) << where;
}

INSTANTIATE_TEST_SUITE_P(Files, BrannicMissing,
                         ::testing::Values(MissingCase{"NoMap", "karta.map", false, true},
                                           MissingCase{"NoTiles", "bitar.bmp", false, true},
                                           MissingCase{"NoRobot", "robot.bmp", true, false},
                                           MissingCase{"Nothing", "*", false, false}),
                         test_support::CaseName());

// A map shallower than where the view starts (480) reads no cell outside itself; the robot
// stands on its last row, which the hit tests reach for every row below it.
TEST(Brannic, RunsOnAShallowMap) {
  const game_run::Folder work("brannic-shallow-work");
  work.CopyAll(GAME_DATA, {"karta.map"});
  MapFile map = map_scene::EmptyMap(40, 20);
  for (int col = 0; col < 40; ++col) map.Set(col, 19, 4);
  ASSERT_TRUE(map_scene::WriteMap(work.Path() + "/karta.map", map));
  game_run::Options options;
  options.frames = 30;
  options.captureEvery = 30;
  game_run::Result run = game_run::Run(GAME_EXE, work.Path(), options, Scratch("shallow"));
  EXPECT_EQ(run.exitStatus, 0);
  game_run::Picture frame;
  ASSERT_TRUE(run.Frame(30, &frame));
  // The robot's box shows the robot standing at 870 over black (rows 3 to 6 come round there).
  map_scene::Sheet robot;
  ASSERT_TRUE(robot.Load(GAME_DATA "/robot.bmp", 50, 58, 6));
  int wrong = 0;
  for (int v = 0; v < 58; ++v)
    for (int u = 0; u < 50; ++u) {
      uint16_t p = 0;
      const uint16_t want = robot.Pixel(0, u, v, &p) ? p : 0;
      wrong += frame.At565(50 + u, 390 + v) != want;
    }
  EXPECT_EQ(wrong, 0);
}

// Without a display (its mode refused, or no back buffer) the program runs its frames with
// the keys doing their work and closes cleanly, presenting nothing.
TEST(BrannicDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, [](game_session::Session& game) {
    game.Run(30, {{2, {"Right"}}, {3, {"Right", "Space"}}, {4, {"Space"}}, {9, {"Left"}}});
  });
}

}  // namespace
