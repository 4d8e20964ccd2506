// tarnok: the driven tank's speed, turns, brakes and bounce run inside the test; the program
// itself on its own data, driven to the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "GameRun.h"
#include "InProcessGame.h"
#include "NoDisplayRun.h"
#include "tarnok.h"

namespace {

using in_process::Folder;
using in_process::From565;
using in_process::Picture;
using in_process::Solid;

constexpr double kTurn = 0.0490873852125, kTowerTurn = 0.06544984695;
constexpr uint32_t kBlack = 0, kMagenta = 0xFF00FF;
const uint32_t kRed = From565(0xF800), kDarkCyan = From565(0x02CF), kYellow = From565(0xFFE0);

// The game's own pictures with a collision map of the test's.
Folder WithCollision(const std::string& name, const Picture& collision) {
  Folder folder("tarnok-" + name);
  folder.CopyAll(GAME_DATA, {"kollision.bmp"});
  folder.Write("kollision.bmp", collision);
  return folder;
}

// Puts the driven tank's frame at (x, y), integer and exact positions alike.
void PlaceActive(double x, double y, double angle) {
  ActiveTank->exactX = x;
  ActiveTank->exactY = y;
  ActiveTank->SetPos(static_cast<int>(x), static_cast<int>(y));
  ActiveTank->angle = angle;
}

// What a fresh process holds before InitGame, which leaves these alone.
void ResetLoadState() {
  HalfWidth = HalfHeight = 0;
  FrontLeftColour = FrontRightColour = 0;
}

class TarnokTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLoadState(); }
  // A fresh game (after any earlier one) on the display layout given.
  void Start(const Picture& collision = Solid(800, 600, kBlack), int layout = 565) {
    game.Stop();
    ResetLoadState();
    game.Start(WithCollision(in_process::TestName(), collision), in_process::InLayout(layout));
  }
  in_process::Game game;
};

TEST_F(TarnokTest, UpReachesTheTopSpeedAndReleasedTheTankCoasts) {
  Start();
  game.Frames(80, {"Up"});
  EXPECT_LT(Tank1->speed, 2.0);
  EXPECT_NEAR(Tank1->speed, 2.0, 1e-9);
  game.Frame({"Up"});
  EXPECT_EQ(Tank1->speed, 2.0);
  for (int i = 0; i < 30; ++i) {
    game.Frame({"Up"});
    ASSERT_EQ(Tank1->speed, 2.0);
  }
  game.Frame();  // the release frame still reads the key as down
  EXPECT_EQ(Tank1->speed, 2.0);
  game.Frames(10);
  EXPECT_NEAR(Tank1->speed, 1.5, 1e-9);
}

TEST_F(TarnokTest, CoastingFromAnOddSpeedStopsJustBelowZero) {
  Start();
  Tank1->speed = 0.07;
  game.Frames(2);
  EXPECT_NEAR(Tank1->speed, -0.03, 1e-12);
  const double x = Tank1->exactX, y = Tank1->exactY;
  game.Frames(20);
  EXPECT_NEAR(Tank1->speed, -0.03, 1e-12);  // a negative speed is neither coasted nor moved
  EXPECT_EQ(Tank1->exactX, x);
  EXPECT_EQ(Tank1->exactY, y);
  EXPECT_EQ(Tank1->sourceList, IdleAnim);
  game.Frame({"Up"});
  EXPECT_EQ(Tank1->exactX, x);
  game.Frame({"Up"});
  EXPECT_GT(Tank1->exactX, x);
}

struct TurnCase {
  const char* name;
  std::set<std::string> keys;
  double tankSteps, towerSteps, towerOnlySteps;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TarnokTurnTest : public TarnokTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TarnokTurnTest, TurnsTankAndTurret) {
  const TurnCase& c = GetParam();
  Start();
  const double tank = Tank1->angle, tower = Tower1->angle;
  game.Frames(10, c.keys);
  EXPECT_NEAR(Tank1->angle - tank, 10 * c.tankSteps * kTurn, 1e-9);
  EXPECT_NEAR(Tower1->angle - tower, 10 * (c.towerSteps * kTurn + c.towerOnlySteps * kTowerTurn),
              1e-9);
  EXPECT_EQ(Tank2->angle, 3.926990817);
  EXPECT_EQ(Tower2->angle, 3.926990817);
}

INSTANTIATE_TEST_SUITE_P(Keys, TarnokTurnTest,
                         ::testing::Values(TurnCase{"Left", {"Left"}, 1, 1, 0},
                                           TurnCase{"Right", {"Right"}, -1, -1, 0},
                                           TurnCase{"A", {"a"}, 0, 0, 1},
                                           TurnCase{"D", {"d"}, 0, 0, -1},
                                           TurnCase{"LeftAndRight", {"Left", "Right"}, 0, 0, 0},
                                           TurnCase{"LeftAndD", {"Left", "d"}, 1, 1, -1}),
                         test_support::CaseName());

struct SpeedCase {
  const char* name;
  double speed;
  bool moves;
  FrameList** animation;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class TarnokSpeedTest : public TarnokTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TarnokSpeedTest, MovesAlongTheHeadingWithTheAnimationOfItsSpeed) {
  const SpeedCase& c = GetParam();
  Start();
  PlaceActive(300.5, 200.5, 2.5);
  Tank1->speed = c.speed;
  UpdateGame();
  const double d = c.moves ? c.speed : 0.0;
  EXPECT_DOUBLE_EQ(Tank1->exactX, 300.5 + std::cos(2.5) * d);
  EXPECT_DOUBLE_EQ(Tank1->exactY, 200.5 - std::sin(2.5) * d);
  EXPECT_EQ(Tank1->GetPosX(), static_cast<int>(Tank1->exactX));
  EXPECT_EQ(Tank1->GetPosY(), static_cast<int>(Tank1->exactY));
  EXPECT_EQ(Tank1->sourceList, *c.animation);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TarnokSpeedTest,
                         ::testing::Values(SpeedCase{"Standing", 0.0, false, &IdleAnim},
                                           SpeedCase{"Backwards", -0.5, false, &IdleAnim},
                                           SpeedCase{"Slow", 0.5, true, &SlowAnim},
                                           SpeedCase{"SlowAtTheLimit", 1.3, true, &SlowAnim},
                                           SpeedCase{"FastAboveIt", 1.3000001, true, &FastAnim},
                                           SpeedCase{"Top", 2.0, true, &FastAnim}),
                         test_support::CaseName());

TEST_F(TarnokTest, TreadsTurnTwiceAsOftenWhenFast) {
  Start();
  PlaceActive(300, 300, 0);
  auto changes = [](double speed) {
    Tank1->speed = speed;
    int n = 0;
    for (int i = 0; i < 42; ++i) {
      const int before = Tank1->frame;
      Tank1->exactX = 300;  // stay on the screen
      UpdateGame();
      n += Tank1->frame != before;
    }
    return n;
  };
  const int slow = changes(1.0), fast = changes(2.0);
  EXPECT_GE(slow, 6);
  EXPECT_LE(slow, 7);
  EXPECT_GE(fast, 13);
  EXPECT_LE(fast, 14);
}

// Front-left and front-right corners of a tank facing +x lie 22 pixels above and below its
// centre: a map split at the centre's row puts them on two colours.
struct ProbeCase {
  const char* name;
  uint32_t left, right;
  double speed, expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class TarnokProbeTest : public TarnokTest, public ::testing::WithParamInterface<ProbeCase> {};

// The colours are 5-6-5 values on a 5-5-5 display too.
TEST_P(TarnokProbeTest, BrakesByTheColoursUnderTheFrontCorners) {
  const ProbeCase& c = GetParam();
  Picture map = Solid(800, 600, c.left);
  in_process::FillRect(&map, 0, 300, 800, 600, c.right);
  for (int layout : in_process::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    Start(map, layout);
    PlaceActive(365, 278, 0);  // centre (400, 300), front corners (435, 278) and (435, 322)
    Tank1->speed = c.speed;
    ProbeCollisionMap();
    EXPECT_EQ(FrontLeftColour, game_run::To565(c.left));
    EXPECT_EQ(FrontRightColour, game_run::To565(c.right));
    EXPECT_NEAR(Tank1->speed, c.expected, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, TarnokProbeTest,
    ::testing::Values(ProbeCase{"Neutral", kBlack, kBlack, 1.0, 1.0},
                      ProbeCase{"RedLeft", kRed, kBlack, 1.0, 0.95},
                      ProbeCase{"RedRight", kBlack, kRed, 1.0, 0.95},
                      ProbeCase{"RedBoth", kRed, kRed, 1.0, 0.9},
                      ProbeCase{"DarkCyanBoth", kDarkCyan, kDarkCyan, 1.0, 0.975},
                      ProbeCase{"Mixed", kRed, kDarkCyan, 1.0, 0.9375},
                      ProbeCase{"OtherColoursDoNothing", kYellow, kMagenta, 1.0, 1.0},
                      ProbeCase{"StopsBrakingAtZero", kRed, kRed, 0.04, -0.01},
                      ProbeCase{"MixedAcrossZero", kRed, kDarkCyan, 0.06, -0.0025},
                      ProbeCase{"StandingIsNotBraked", kRed, kRed, 0.0, 0.0},
                      ProbeCase{"BackwardsIsNotBraked", kRed, kRed, -1.0, -1.0}),
    test_support::CaseName());

TEST_F(TarnokTest, OnShallowWaterTheHeldUpArrowKeepsTheSpeed) {
  Start(Solid(800, 600, kDarkCyan));
  PlaceActive(300, 300, 0);
  Tank1->speed = 1.0;
  game.Frames(30, {"Up"});
  EXPECT_NEAR(Tank1->speed, 1.0, 1e-9);
}

TEST_F(TarnokTest, OnRedTheTankStopsAndCannotDriveOn) {
  Start(Solid(800, 600, kRed));
  PlaceActive(300, 300, 0);
  Tank1->speed = 2.0;
  game.Frames(40, {"Up"});
  const double x = Tank1->exactX;
  game.Frames(40, {"Up"});
  EXPECT_EQ(Tank1->exactX, x);
  EXPECT_LE(Tank1->speed, 0.025);
}

// A corner outside the readable area keeps the colour it read last.
struct StaleCase {
  const char* name;
  int mapWidth, mapHeight;
  double secondX, secondY;  // where the tank goes after a first probe on red
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class TarnokStaleTest : public TarnokTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(TarnokStaleTest, KeepsBrakingOutsideTheReadableArea) {
  const StaleCase& c = GetParam();
  // Red, with the never-read column 0 and row 0 neutral.
  Picture map = Solid(c.mapWidth, c.mapHeight, kRed);
  in_process::FillRect(&map, 0, 0, c.mapWidth, 1, kBlack);
  in_process::FillRect(&map, 0, 0, 1, c.mapHeight, kBlack);
  Start(map);
  PlaceActive(40, 40, 0);  // front corners (110, 40) and (110, 84)
  Tank1->speed = 1.0;
  ProbeCollisionMap();
  ASSERT_NEAR(Tank1->speed, 0.9, 1e-12);
  PlaceActive(c.secondX, c.secondY, 0);
  ProbeCollisionMap();
  EXPECT_EQ(FrontLeftColour, 0xF800);
  EXPECT_EQ(FrontRightColour, 0xF800);
  EXPECT_NEAR(Tank1->speed, 0.8, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Places, TarnokStaleTest,
                         ::testing::Values(StaleCase{"PastTheRightEdge", 800, 600, 790, 300},
                                           StaleCase{"OnColumnZero", 800, 600, -70, 300},
                                           StaleCase{"OnRowZero", 800, 600, 300, 0},
                                           StaleCase{"BeyondASmallMap", 120, 100, 300, 300}),
                         test_support::CaseName());

TEST_F(TarnokTest, BouncesBackOffTheOtherTankAndStandsUntilUpBringsItBack) {
  Start();
  // Right beside the other tank, facing it: the right edge of the hit box is inside its box.
  PlaceActive(548, 480, 0);
  Tank1->speed = 2.0;
  UpdateGame();
  EXPECT_FALSE(Tank1->HitTest(Tank2, HitAll));
  UpdateGame();
  ASSERT_TRUE(Tank1->HitTest(Tank2, HitAll));
  EXPECT_DOUBLE_EQ(Tank1->exactX, 552.0 - 10.0);
  EXPECT_EQ(Tank1->speed, -2.0);
  game.Frames(79, {"Up"});
  EXPECT_EQ(Tank1->exactX, 542.0);
  EXPECT_EQ(Tank1->GetPosX(), 542);
  EXPECT_EQ(Tank1->sourceList, IdleAnim);
  game.Frames(3, {"Up"});
  EXPECT_GT(Tank1->exactX, 542.0);
  EXPECT_EQ(Tank2->GetPosX(), 600);
  EXPECT_EQ(Tank2->GetPosY(), 480);
}

// The turret frame turns about a pivot 15 pixels behind the tank's centre, and lies 15 pixels
// ahead of it along its own heading.
TEST_F(TarnokTest, TheTurretTurnsAboutItsPivot) {
  Start();
  const double pi = 3.1415926536;
  for (auto [tankAngle, towerAngle] :
       {std::pair{0.0, 0.0}, {pi / 4, pi / 4}, {0.0, pi / 2}, {1.0, -2.0}, {3.9, 0.3}}) {
    PlaceActive(200.25, 150.75, tankAngle);
    Tower1->angle = towerAngle;
    PlaceTower(Tower1, Tank1);
    const double pivotX = 200.25 + 35 - 15 * std::cos(tankAngle);
    const double pivotY = 150.75 + 22 + 15 * std::sin(tankAngle);
    EXPECT_NEAR(Tower1->exactX + 35, pivotX + 15 * std::cos(towerAngle), 1e-9);
    EXPECT_NEAR(Tower1->exactY + 22, pivotY - 15 * std::sin(towerAngle), 1e-9);
    EXPECT_EQ(Tower1->GetPosX(), static_cast<int>(Tower1->exactX));
    EXPECT_EQ(Tower1->GetPosY(), static_cast<int>(Tower1->exactY));
  }
}

// Tanks and turrets of one solid colour each on their key: whichever is drawn last shows.
TEST_F(TarnokTest, DrawsTheTurretsOverTheTanksAndTheFirstTurretOnTop) {
  Folder folder("tarnok-layers");
  folder.Write("bana.bmp", Solid(800, 600, 0x202020));
  folder.Write("kollision.bmp", Solid(800, 600, kBlack));
  auto sheet = [](int x1, int y1, int x2, int y2, uint32_t rgb) {
    Picture p = Solid(490, 44, kMagenta);
    for (int f = 0; f < 7; ++f) in_process::FillRect(&p, f * 70 + x1, y1, f * 70 + x2, y2, rgb);
    return p;
  };
  auto tower = [](int x1, int y1, int x2, int y2, uint32_t rgb) {
    Picture p = Solid(70, 44, kMagenta);
    in_process::FillRect(&p, x1, y1, x2, y2, rgb);
    return p;
  };
  folder.Write("tank1.bmp", sheet(4, 4, 66, 40, 0xF80000));
  folder.Write("tank2.bmp", sheet(14, 10, 56, 34, 0x0000F8));
  folder.Write("tower1.bmp", tower(14, 16, 26, 28, 0x00FC00));
  folder.Write("tower2.bmp", tower(10, 12, 31, 33, 0xF8FC00));
  game.Start(folder);
  // Everything on one place, all facing +x.
  PlaceActive(300, 300, 0);
  Tower1->angle = 0;
  Tank2->exactX = 300;
  Tank2->exactY = 300;
  Tank2->SetPos(300, 300);
  Tank2->angle = 0;
  Tower2->angle = 0;
  UpdateGame();
  DrawGame();
  Picture shown = in_process::Game::Shown();
  const uint16_t ground = game_run::To565(0x202020);
  EXPECT_EQ(shown.At565(300 + 20, 300 + 22), 0x07E0);  // both turrets: the first one
  EXPECT_EQ(shown.At565(300 + 28, 300 + 22), 0xFFE0);  // the second turret alone
  EXPECT_EQ(shown.At565(300 + 45, 300 + 22), 0x001F);  // the second tank over the first
  EXPECT_EQ(shown.At565(300 + 62, 300 + 22), 0xF800);  // the first tank alone
  EXPECT_EQ(shown.At565(300 + 2, 300 + 2), ground);    // the key lets the ground through
  EXPECT_EQ(shown.At565(10, 10), ground);
}

TEST_F(TarnokTest, MissingPicturesLeaveABlackScreenAndAWorkingGame) {
  game.Start(Folder("tarnok-empty"));
  game.Frames(30, {"Up", "a"});
  EXPECT_GT(Tank1->exactX, 75.0);
  EXPECT_EQ(FrontLeftColour, 0);
  Picture shown = in_process::Game::Shown();
  ASSERT_EQ(shown.width, 800);
  EXPECT_EQ(in_process::LitPixels(shown), 0);
}

TEST(TarnokLoop, RunsFramesWhileInactiveAndSleepsAfterEach) {
  zarn::testing::HeadlessConfig config;
  config.activateOnShow = false;
  config.frames = 5;
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 5);
  EXPECT_EQ(zarn::testing::SleepCalls(), 5);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 10u);
  EXPECT_EQ(zarn::testing::WaitCalls(), 0);
  // Shut down once, everything gone; a second shutdown finds nothing to delete.
  EXPECT_EQ(Screen, nullptr);
  EXPECT_EQ(Tank2, nullptr);
  EXPECT_EQ(CollisionMap, nullptr);
  Cleanup();
}

// The player drives at the wall and switches to another window for 0.7 s. The frames go on at
// the display's 60 a second (the lost display's flips still wait for the vertical blank), so
// the tank, its collision picture lost and its key still held, comes only a little nearer the
// wall; back in front, the wall stops it where it stops an undisturbed tank.
TEST(TarnokFocus, AwayForAMomentTheTankKeepsThePaceAndItsWalls) {
  auto drive = [](bool away, int* framesAway) {
    ResetLoadState();
    in_process::Game game;
    game.Start(GAME_DATA);
    game.Frames(20, {"Up"});
    if (away) zarn::testing::QueueActivate(false);
    const uint64_t start = zarn::testing::NowMicroseconds();
    int n = 0;
    for (; zarn::testing::NowMicroseconds() - start < 700000 && n < 1000; ++n) game.Frame({"Up"});
    *framesAway = n;
    if (away) zarn::testing::QueueActivate(true);
    game.Frames(200, {"Up"});
    const std::pair<double, double> at{Tank1->exactX, Tank1->exactY};
    EXPECT_LE(Tank1->speed, 0.0);
    return at;
  };
  int framesAway = 0, framesHere = 0;
  const auto away = drive(true, &framesAway);
  const auto here = drive(false, &framesHere);
  EXPECT_NEAR(framesAway, 42, 1);
  EXPECT_EQ(framesAway, framesHere);
  // Stopped on the 16 pixels of wall at the top, as the undisturbed tank is.
  EXPECT_NEAR(away.first, here.first, 3);
  EXPECT_NEAR(away.second, here.second, 3);
  EXPECT_GT(away.second, -5);
  EXPECT_LT(away.second, 16);
}

// The player drives at a wall and switches away for 3 s with the up arrow held, letting go of
// it while away. The game, which runs on, sees the key held all that time and cannot read its
// collision picture: the tank must still be inside the wall when the player comes back, and
// stay there. Each lead-in brings the tank at speed to another place, heading for another
// wall (or for the other tank).
struct AwayCase {
  const char* name;
  std::vector<std::pair<int, std::set<std::string>>> leadIn;  // frames with the keys held
};

class TarnokAwayTest : public ::testing::TestWithParam<AwayCase> {};

TEST_P(TarnokAwayTest, TheTankIsInsideTheWallWhenThePlayerComesBack) {
  ResetLoadState();
  in_process::Game game;
  game.Start(GAME_DATA);
  for (const auto& [frames, keys] : GetParam().leadIn) game.Frames(frames, keys);
  ASSERT_GT(Tank1->speed, 1.0);
  zarn::testing::QueueActivate(false);
  const uint64_t start = zarn::testing::NowMicroseconds();
  for (int n = 0; zarn::testing::NowMicroseconds() - start < 3000000 && n < 1000; ++n)
    game.Frame(n < 60 ? std::set<std::string>{"Up"} : std::set<std::string>{});
  zarn::testing::QueueActivate(true);
  // The wall runs round the picture's edge: a tank whose centre left the picture went through.
  auto inside = [](const char* when) {
    const double cx = Tank1->exactX + 35, cy = Tank1->exactY + 22;
    EXPECT_TRUE(cx > 0 && cx < 800 && cy > 0 && cy < 600)
        << when << ": the tank's centre is at " << cx << ", " << cy;
  };
  game.Frame({});
  inside("back");
  game.Frames(120, {});
  inside("two seconds later");
  // And it plays on: the arrows turn it and the up arrow drives it again.
  const double angle = Tank1->angle;
  game.Frames(30, {"Up", "Left"});
  EXPECT_GT(Tank1->angle, angle);
  EXPECT_GT(Tank1->speed, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, TarnokAwayTest,
    ::testing::Values(AwayCase{"TowardsTheTopWall", {{50, {"Up"}}}},
                      AwayCase{"TowardsTheLeftWall", {{48, {"Left"}}, {55, {"Up"}}}},
                      AwayCase{"TowardsTheRightWall", {{16, {"Right"}}, {330, {"Up"}}}},
                      AwayCase{"TowardsTheBottomWall", {{40, {"Right"}}, {230, {"Up"}}}},
                      AwayCase{"TowardsTheBottomLeftCorner", {{64, {"Right"}}, {70, {"Up"}}}}),
    test_support::CaseName());

// The program's own loop, away from the window for 42 frames: its flips find the surfaces
// lost and wait for the vertical blank all the same, so every frame takes a refresh, and the
// input object's tries to get its keyboard back are no frames of their own.
TEST(TarnokLoop, FramesWhileAwayKeepTheDisplaysPace) {
  const std::string script = ::testing::TempDir() + "tarnok-away.txt";
  std::ofstream(script) << "0 down Up\n20 deactivate\n62 activate\n";
  zarn::testing::HeadlessConfig config;
  config.frames = 100;
  config.inputScript = script;
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config), 0);
  EXPECT_EQ(zarn::testing::SleepCalls(), 100);
  const uint64_t period = 1000000 / 60;
  EXPECT_GE(zarn::testing::NowMicroseconds(), 99 * period);
  EXPECT_LE(zarn::testing::NowMicroseconds(), 102 * period);
}

// The program on its own data: the tank drives up its heading as the rules say, and the red
// wall round the field stops it for good.
class TarnokOnItsData : public ::testing::TestWithParam<int> {};

TEST_P(TarnokOnItsData, DrivesToTheWallAndStopsThere) {
  Picture track;
  ASSERT_TRUE(game_run::ReadBmp24(std::string(GAME_DATA) + "/bana.bmp", &track));
  game_run::Options options;
  options.frames = 260;
  options.script = "0 down Up\n";
  options.SetLayout(GetParam());
  game_run::Result run = game_run::Run(GAME_EXE, GAME_DATA, options,
                                       ::testing::TempDir() + "tarnok-wall" + options.pixelFormat);
  ASSERT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.captured, 260);
  // Where the first tank shows, away from the second.
  auto tank = [&](long frame) {
    return in_process::ShownDifferences(run, frame, track, 0, 0, 560, 440);
  };
  double travelled = 0;
  for (long frame = 1; frame <= 60; ++frame) {
    travelled += std::fmin(0.025 * frame, 2.0);
    if (frame != 1 && frame != 40 && frame != 60) continue;
    in_process::Box box = tank(frame);
    const double a = 0.7853981634;
    const int x = static_cast<int>(75 + std::cos(a) * travelled);
    const int y = static_cast<int>(75 - std::sin(a) * travelled);
    EXPECT_NEAR(box.CentreX(), x + 35, 3) << "frame " << frame;
    EXPECT_NEAR(box.CentreY(), y + 22, 3) << "frame " << frame;
  }
  Picture at200, at260;
  ASSERT_TRUE(run.Frame(200, &at200));
  ASSERT_TRUE(run.Frame(260, &at260));
  EXPECT_EQ(at200.rgb, at260.rgb);  // the up arrow is still held
  in_process::Box stopped = tank(260);
  EXPECT_GE(stopped.top, 0);
  EXPECT_LT(stopped.top, 30);
  // The other tank never moved.
  Picture first;
  ASSERT_TRUE(run.Frame(1, &first));
  for (int y = 440; y < 600; ++y)
    for (int x = 560; x < 800; ++x) ASSERT_EQ(first.At(x, y), at260.At(x, y)) << x << "," << y;
  EXPECT_EQ(at260.NotOfItsLayout(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TarnokOnItsData, ::testing::ValuesIn(game_run::kDisplayLayouts),
                         game_run::LayoutName());

// tarnok never waits for messages, and while inactive its flips find the surfaces lost: the
// run still ends at its frame limit, and the script's activation reaches it, after which it
// shows its frames again.
TEST(TarnokProgram, AHeadlessRunWithADeactivationEndsAndComesBack) {
  game_run::Options options;
  options.frames = 100;
  options.script = "10 deactivate\n40 activate\n";
  game_run::Result run =
      game_run::Run(GAME_EXE, GAME_DATA, options, ::testing::TempDir() + "tarnok-inactive");
  ASSERT_EQ(run.exitStatus, 0);
  // Ten frames shown before, none while inactive, and the rest after (the first of them
  // restores the surfaces instead).
  EXPECT_GE(run.captured, 10 + 58);
  EXPECT_LE(run.captured, 10 + 60);
  Picture last;
  ASSERT_TRUE(run.Frame(run.captured, &last));
  EXPECT_GT(in_process::LitPixels(last), 800 * 600 / 2);
}

TEST(TarnokProgram, RunsWithoutItsFiles) {
  Folder empty("tarnok-nofiles");
  game_run::Options options;
  options.frames = 20;
  options.script = "0 down Up\n3 down Left\n";
  game_run::Result run =
      game_run::Run(GAME_EXE, empty.Path(), options, ::testing::TempDir() + "tarnok-nofiles-run");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.captured, 20);
}

// Without a display the program still runs its frames with the keys doing their work, and
// closes cleanly, presenting nothing.
TEST(TarnokDisplay, RunsWithoutADisplay) {
  ResetLoadState();
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, {"Up", "Left"}, 30, [] {
    EXPECT_NEAR(Tank1->angle, 0.7853981634 + 30 * kTurn, 1e-9);
    EXPECT_GT(Tank1->speed, 0.0);
  });
}

}  // namespace
