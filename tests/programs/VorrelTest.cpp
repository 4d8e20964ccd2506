// vorrel: steering, speed, friction, the collision colours and the lap count run inside the
// test; the program itself on its own data, with its lap and time text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "GameRun.h"
#include "InProcessGame.h"
#include "NoDisplayRun.h"
#include "vorrel.h"

namespace {

using in_process::Folder;
using in_process::From565;
using in_process::Picture;
using in_process::Solid;

constexpr uint32_t kBlack = 0;
const uint32_t kYellow = From565(CollisionYellow), kRed = From565(CollisionRed),
               kGreen = From565(CollisionGreen), kCyan = From565(CollisionCyan),
               kBlue = From565(CollisionBlue);

Folder WithCollision(const std::string& name, const Picture& collision) {
  Folder folder("vorrel-" + name);
  folder.CopyAll(GAME_DATA, {"kollision.bmp"});
  folder.Write("kollision.bmp", collision);
  return folder;
}

// Corners of the car facing +x with its centre at (400, 300): one in each quarter of the
// screen, top-left, top-right, bottom-right, bottom-left.
Picture Quarters(uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl) {
  Picture map = Solid(800, 600, tl);
  in_process::FillRect(&map, 400, 0, 800, 300, tr);
  in_process::FillRect(&map, 400, 300, 800, 600, br);
  in_process::FillRect(&map, 0, 300, 400, 600, bl);
  return map;
}

void PlaceCar(double x, double y, double angle) {
  CarX = x;
  CarY = y;
  Car->angle = angle;
}

// What a fresh process holds before InitGame, which leaves these alone.
void ResetLoadState() {
  Speed = 0.0;
  Reversing = false;
  StartTicks = 0;
  for (int32_t& c : CornerColours) c = 0;
}

class VorrelTest : public ::testing::Test {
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

struct TurnCase {
  const char* name;
  double speed, step;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class VorrelTurnTest : public VorrelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(VorrelTurnTest, TurnsByTheStepOfItsSpeed) {
  const TurnCase& c = GetParam();
  Start();
  for (const char* key : {"Left", "Right"}) {
    Speed = c.speed;
    const double before = Car->angle;
    game.Frame({key});
    const double sign = key[0] == 'L' ? 1 : -1;
    EXPECT_NEAR(Car->angle - before, sign * c.step, 1e-12) << key;
    game.Frames(2);  // the release frame turns once more, at the speed friction left
  }
  EXPECT_EQ(State, RaceWaiting);  // turning does not start the race
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, VorrelTurnTest,
    ::testing::Values(TurnCase{"Top", 4.0, 0.075}, TurnCase{"AtTwo", 2.0, 0.15},
                      TurnCase{"JustBelowTwo", 1.99, 0.025}, TurnCase{"JustMoving", 0.11, 0.025},
                      TurnCase{"TooSlow", 0.1, 0.0}, TurnCase{"Standing", 0.0, 0.0},
                      TurnCase{"BackingSlowly", -0.1, 0.0}, TurnCase{"Backing", -0.5, 0.025}),
    test_support::CaseName());

TEST_F(VorrelTest, UpStartsTheClockAndTheSpeedLevelsOffBelowFour) {
  Start();
  game.Frames(10);
  EXPECT_EQ(State, RaceWaiting);
  EXPECT_EQ(ElapsedMs, 0);
  const DWORD before = GetTickCount();
  game.Frame({"Up"});
  EXPECT_EQ(State, RaceLapOpen);
  EXPECT_GE(StartTicks, before);
  EXPECT_NEAR(Speed, 0.05, 1e-12);
  EXPECT_EQ(Car->sourceList, DriveAnim);
  game.Frames(100, {"Up"});
  for (int i = 0; i < 20; ++i) {
    game.Frame({"Up"});
    ASSERT_GE(Speed, 3.95 - 1e-9);
    ASSERT_LE(Speed, 4.0 + 1e-9);
  }
  EXPECT_NEAR(ElapsedMs, 120 * 1000 / 60, 3);  // one refresh period a frame
}

TEST_F(VorrelTest, DownBrakesWhenMovingAndReversesWhenPressedFromRest) {
  Start();
  Speed = 3.0;
  game.Frames(3, {"Down"});
  EXPECT_EQ(State, RaceLapOpen);  // the down arrow starts the race too
  EXPECT_FALSE(Reversing);
  EXPECT_NEAR(Speed, 3.0 - 3 * 0.15, 1e-9);
  game.Frames(30, {"Down"});
  EXPECT_EQ(Speed, 0.0);
  EXPECT_EQ(Car->sourceList, IdleAnim);
  game.Frames(2);
  const double y = CarY;
  game.Frames(60, {"Down"});
  EXPECT_TRUE(Reversing);
  EXPECT_EQ(Car->sourceList, ReverseAnim);
  EXPECT_LE(Speed, -1.95 + 1e-9);
  EXPECT_GE(Speed, -2.0 - 1e-9);
  EXPECT_GT(CarY, y + 60);  // facing up, so backing goes down the screen
}

// Friction brings every speed to rest; none is left creeping on.
struct RestCase {
  const char* name;
  const char* key;
  int frames;
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class VorrelRestTest : public VorrelTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(VorrelRestTest, TheCarComesToRest) {
  const RestCase& c = GetParam();
  Start();
  game.Frames(c.frames, {c.key});
  game.Frames(150);
  EXPECT_EQ(Speed, 0.0);
  const double x = CarX, y = CarY;
  game.Frames(100);
  EXPECT_EQ(CarX, x);
  EXPECT_EQ(CarY, y);
  EXPECT_EQ(Car->sourceList, IdleAnim);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, VorrelRestTest,
    ::testing::Values(RestCase{"ShortReverse", "Down", 2}, RestCase{"LongReverse", "Down", 25},
                      RestCase{"ShortDrive", "Up", 3}, RestCase{"MiddleDrive", "Up", 35},
                      RestCase{"Drive", "Up", 50}, RestCase{"LongDrive", "Up", 120}),
    test_support::CaseName());

struct GroundCase {
  const char* name;
  uint32_t colour;
  double speed, expected;  // before and after one update (friction included)
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class VorrelGroundTest : public VorrelTest, public ::testing::WithParamInterface<GroundCase> {};

// The colours mean the same on a 5-5-5 display.
TEST_P(VorrelGroundTest, SlowZonesAndRoughGroundLimitTheSpeed) {
  const GroundCase& c = GetParam();
  for (int layout : in_process::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    Start(Solid(800, 600, c.colour), layout);
    PlaceCar(379, 288, 0);
    Speed = c.speed;
    UpdateGame();
    EXPECT_NEAR(Speed, c.expected, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, VorrelGroundTest,
                         ::testing::Values(GroundCase{"Track", kBlack, 3.0, 2.95},
                                           GroundCase{"SlowZoneCuts", kYellow, 3.0, 2.0},
                                           GroundCase{"SlowZoneBelowTwo", kYellow, 1.5, 1.45},
                                           GroundCase{"RoughCuts", kRed, 3.0, 0.5},
                                           GroundCase{"RoughJustAboveOne", kRed, 1.1, 0.5},
                                           GroundCase{"RoughAtOne", kRed, 1.0, 0.95},
                                           GroundCase{"RoughReversing", kRed, -2.0, -1.95},
                                           GroundCase{"CheckpointsDoNotSlow", kGreen, 3.0, 2.95}),
                         test_support::CaseName());

struct LapCase {
  const char* name;
  RaceState state;
  int laps;
  uint32_t tl, tr, br, bl;
  RaceState expectedState;
  int expectedLaps;
};

void PrintTo(const LapCase& c, std::ostream* os) { *os << c.name; }

class VorrelLapTest : public VorrelTest, public ::testing::WithParamInterface<LapCase> {};

TEST_P(VorrelLapTest, CheckpointsCountOnlyInOrder) {
  const LapCase& c = GetParam();
  for (int layout : in_process::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    Start(Quarters(c.tl, c.tr, c.br, c.bl), layout);
    PlaceCar(379, 288, 0);
    State = c.state;
    LapsLeft = c.laps;
    UpdateGame();
    EXPECT_EQ(State, c.expectedState);
    EXPECT_EQ(LapsLeft, c.expectedLaps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, VorrelLapTest,
    ::testing::Values(
        LapCase{"FinishFirstCountsNothing", RaceLapOpen, 5, kBlue, kBlack, kBlack, kBlack,
                RaceLapOpen, 5},
        LapCase{"Green", RaceLapOpen, 5, kBlack, kGreen, kBlack, kBlack, RaceGreenPassed, 5},
        LapCase{"GreenAgain", RaceGreenPassed, 5, kGreen, kGreen, kGreen, kGreen, RaceGreenPassed,
                5},
        LapCase{"CyanWithoutGreen", RaceLapOpen, 5, kCyan, kBlack, kBlack, kBlack, RaceLapOpen, 5},
        LapCase{"CyanAfterGreen", RaceGreenPassed, 5, kBlack, kBlack, kCyan, kBlack, RaceCyanPassed,
                5},
        LapCase{"GreenAfterCyan", RaceCyanPassed, 5, kGreen, kBlack, kBlack, kBlack, RaceCyanPassed,
                5},
        LapCase{"FinishAfterBoth", RaceCyanPassed, 5, kBlack, kBlack, kBlack, kBlue, RaceLapOpen,
                4},
        LapCase{"WholeLapInOneFrame", RaceLapOpen, 3, kGreen, kCyan, kBlue, kBlack, RaceLapOpen, 2},
        LapCase{"LastLap", RaceCyanPassed, 1, kBlue, kBlue, kBlue, kBlue, RaceFinished, 1},
        LapCase{"NotBeforeTheStart", RaceWaiting, 5, kGreen, kCyan, kBlue, kBlack, RaceWaiting, 5},
        LapCase{"NotAfterTheFinish", RaceFinished, 1, kGreen, kCyan, kBlue, kBlack, RaceFinished,
                1}),
    test_support::CaseName());

// A corner outside the readable area keeps the colour it read last.
struct StaleCase {
  const char* name;
  int mapWidth, mapHeight;
  double secondX, secondY;
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class VorrelStaleTest : public VorrelTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(VorrelStaleTest, KeepsTheLastColourOutsideTheReadableArea) {
  const StaleCase& c = GetParam();
  Start(Solid(c.mapWidth, c.mapHeight, kRed));
  PlaceCar(30, 30, 0);
  Speed = 3.0;
  UpdateGame();
  ASSERT_EQ(Speed, 0.5);
  PlaceCar(c.secondX, c.secondY, 0);
  Speed = 3.0;
  UpdateGame();
  for (int32_t colour : CornerColours) EXPECT_EQ(colour, CollisionRed);
  EXPECT_EQ(Speed, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Places, VorrelStaleTest,
                         ::testing::Values(StaleCase{"OffTheScreen", 800, 600, -200, -100},
                                           StaleCase{"BeyondASmallMap", 100, 80, 400, 300}),
                         test_support::CaseName());

// Pixels of the lap and time corner that differ from the text as the engine draws it on the
// track.
int TextDifferences(ZarnScreen* screen, ZarnSurface* track, const Picture& shown, const char* laps,
                    const char* time) {
  ZarnSurface reference;
  reference.Create(screen, 800, 600, 1);
  track->BlitOpaque(&reference, 0, 0, nullptr);
  reference.DrawTextAt(10, 10, 0xFFFF00, laps);
  reference.DrawTextAt(10, 26, 0xFFFF00, time);
  reference.Lock();
  int wrong = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) wrong += shown.Value(x, y) != reference.GetPixel(x, y);
  reference.Unlock();
  return wrong;
}

TEST_F(VorrelTest, TheFinishStopsTheKeysAndTheClockAndTheCarCoasts) {
  Start(Solid(800, 600, kBlue));
  game.Frame();
  EXPECT_EQ(TextDifferences(Screen, Track, in_process::Game::Shown(), "Varv: 1/5", "Tid: 0.0"), 0);
  PlaceCar(379, 288, 0);
  State = RaceCyanPassed;
  LapsLeft = 1;
  StartTicks = GetTickCount() - 83456;
  Speed = 3.0;
  game.Frame({"Up"});
  ASSERT_EQ(State, RaceFinished);
  const int32_t finished = ElapsedMs;
  EXPECT_NEAR(finished, 83456, 20);
  const double angle = Car->angle;
  game.Frames(30, {"Up", "Left"});
  EXPECT_EQ(ElapsedMs, finished);
  EXPECT_EQ(Car->angle, angle);
  EXPECT_NEAR(Speed, 3.05 - 30 * 0.05, 1e-9);
  game.Frames(60);
  EXPECT_EQ(Speed, 0.0);
  ElapsedMs = 83456;
  game.Frame();
  EXPECT_EQ(TextDifferences(Screen, Track, in_process::Game::Shown(), "Varv: 5/5", "Tid: 83.5"), 0);
  EXPECT_EQ(LapsLeft, 1);
}

TEST_F(VorrelTest, MissingPicturesStillRace) {
  game.Start(Folder("vorrel-empty"));
  game.Frames(20, {"Up"});
  EXPECT_EQ(State, RaceLapOpen);
  EXPECT_LT(CarY, 340.0);
  EXPECT_EQ(CornerColours[0], 0);
}

TEST(VorrelLoop, SleepsAfterEachFrameAndWaitsWhileInactive) {
  zarn::testing::HeadlessConfig config;
  config.frames = 5;
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 5);
  EXPECT_EQ(zarn::testing::SleepCalls(), 5);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 5u);
  EXPECT_EQ(Screen, nullptr);
  config.activateOnShow = false;
  // AppActive as at program load.
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config, [] { AppActive = 0; }), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
  EXPECT_GE(zarn::testing::WaitCalls(), 1);
}

// The program on its own data: the clock stands until the up arrow, then the car drives up
// the start straight as the rules say and the time counts in seconds.
class VorrelOnItsData : public ::testing::TestWithParam<int> {};

TEST_P(VorrelOnItsData, StandsUntilUpThenDrivesUpTheStraight) {
  zarn::testing::UseHeadless(in_process::InLayout(GetParam()));
  ZarnScreen screen;
  ZarnSurface track;
  ASSERT_EQ(track.Create(&screen, (std::string(GAME_DATA) + "/bana.bmp").c_str(), 1), 1);
  Picture trackPicture;
  ASSERT_TRUE(game_run::ReadBmp24(std::string(GAME_DATA) + "/bana.bmp", &trackPicture));
  auto text = [&](const Picture& shown, const char* laps, const char* time) {
    return TextDifferences(&screen, &track, shown, laps, time);
  };

  game_run::Options options;
  options.frames = 90;
  options.script = "30 down Up\n";
  options.SetLayout(GetParam());
  game_run::Result run = game_run::Run(
      GAME_EXE, GAME_DATA, options, ::testing::TempDir() + "vorrel-straight" + options.pixelFormat);
  ASSERT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.captured, 90);
  Picture shown;
  ASSERT_TRUE(run.Frame(30, &shown));
  EXPECT_EQ(shown.NotOfItsLayout(), 0);
  EXPECT_EQ(text(shown, "Varv: 1/5", "Tid: 0.0"), 0);
  in_process::Box car = in_process::Differences(shown, trackPicture, 40, 300, 160, 420);
  EXPECT_NEAR(car.CentreX(), 76 + 21, 3);
  EXPECT_NEAR(car.CentreY(), 340 + 12, 3);
  EXPECT_LT(car.Width(), car.Height());  // facing up

  // The rules' own distance for 60 frames of up from rest on plain track.
  double speed = 0, y = 340;
  for (int i = 0; i < 60; ++i) {
    if (speed < 4.0) speed += 0.1;
    y -= speed;
    speed -= 0.05;
  }
  ASSERT_TRUE(run.Frame(90, &shown));
  EXPECT_EQ(text(shown, "Varv: 1/5", "Tid: 1.0"), 0);
  car = in_process::Differences(shown, trackPicture, 40, 60, 160, 420);
  EXPECT_NEAR(car.CentreX(), 76 + 21, 3);
  EXPECT_NEAR(car.CentreY(), static_cast<int>(y) + 12, 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, VorrelOnItsData, ::testing::ValuesIn(game_run::kDisplayLayouts),
                         game_run::LayoutName());

// A driver of the test's own: full throttle on the straights, about 2.3 pixels a frame where
// it turns (fast enough for the quick steering above 2.0), aiming at the corners of the track
// in the order of the lap and taking the next one when close.
class Driver {
 public:
  std::set<std::string> Keys() {
    const double cx = CarX + 21, cy = CarY + 12;
    auto [tx, ty] = kCorners[next_];
    double dx = tx - cx, dy = ty - cy;
    if (std::hypot(dx, dy) < 50) {
      next_ = (next_ + 1) % 8;
      std::tie(tx, ty) = kCorners[next_];
      dx = tx - cx;
      dy = ty - cy;
    }
    double error = std::atan2(-dy, dx) - Car->angle;
    error = std::remainder(error, 2 * 3.14159265358979);
    std::set<std::string> keys;
    if (error > 0.08) keys.insert("Left");
    if (error < -0.08) keys.insert("Right");
    const bool turning = std::fabs(error) > 0.25 || std::hypot(dx, dy) < 90;
    if (Speed < (turning ? 2.3 : 4.0)) keys.insert("Up");
    return keys;
  }

 private:
  static constexpr std::pair<double, double> kCorners[8] = {
      {97, 90}, {430, 90}, {530, 200}, {720, 200}, {720, 340}, {600, 400}, {600, 520}, {97, 520}};
  int next_ = 0;
};

// Five laps round the real track, then the same keys replayed to the program: it finishes on
// the same frame with the same picture. The checkpoints count on a 5-5-5 display too.
class VorrelRace : public VorrelTest, public ::testing::WithParamInterface<int> {};

TEST_P(VorrelRace, RacesFiveLapsRoundItsTrack) {
  const int layout = GetParam();
  Folder folder("vorrel-race");
  folder.CopyAll(GAME_DATA);
  game.Start(folder, in_process::InLayout(layout));
  Driver driver;
  std::string script;
  std::set<std::string> held;
  std::vector<int> laps;  // the frames where a lap was counted
  int frame = 0, last = LapsLeft;
  while (State != RaceFinished && frame < 6000) {
    std::set<std::string> keys = driver.Keys();
    for (const std::string& k : held)
      if (!keys.count(k)) script += std::to_string(frame) + " up " + k + "\n";
    for (const std::string& k : keys)
      if (!held.count(k)) script += std::to_string(frame) + " down " + k + "\n";
    held = keys;
    game.Frame(keys);
    ++frame;
    if (LapsLeft != last || State == RaceFinished) laps.push_back(frame);
    last = LapsLeft;
  }
  ASSERT_EQ(State, RaceFinished) << "lap " << 6 - LapsLeft << " at frame " << frame;
  ASSERT_EQ(laps.size(), 5u);
  for (size_t i = 1; i < laps.size(); ++i) EXPECT_GT(laps[i] - laps[i - 1], 200);
  EXPECT_NEAR(ElapsedMs, (frame - 1) * 1000.0 / 60, 20);
  game.Frames(30);  // the keys are up now; the car rolls to a stop
  const Picture inside = in_process::Game::Shown();
  char time[32];
  std::snprintf(time, sizeof time, "Tid: %.1f", ElapsedMs / 1000.0);
  EXPECT_EQ(TextDifferences(Screen, Track, inside, "Varv: 5/5", time), 0);

  game_run::Options options;
  options.frames = frame + 30;
  options.captureEvery = frame + 30;
  options.script = script;
  options.SetLayout(layout);
  game_run::Result run = game_run::Run(
      GAME_EXE, GAME_DATA, options, ::testing::TempDir() + "vorrel-race-run" + options.pixelFormat);
  ASSERT_EQ(run.exitStatus, 0);
  Picture shown;
  ASSERT_TRUE(run.Frame(frame + 30, &shown));
  EXPECT_EQ(shown.NotOfItsLayout(), 0);
  // Everything but the time line, which depends on how often each run read the clock.
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (y < 26 || y >= 46 || x >= 200) wrong += shown.Value(x, y) != inside.Value(x, y);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, VorrelRace, ::testing::ValuesIn(game_run::kDisplayLayouts),
                         game_run::LayoutName());

// Without a display the program still runs its frames with the keys doing their work, and
// closes cleanly, presenting nothing.
TEST(VorrelDisplay, RunsWithoutADisplay) {
  ResetLoadState();
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, {"Up", "Left"}, 30, [] {
    EXPECT_EQ(State, RaceLapOpen);
    EXPECT_GT(Speed, 0.0);
    EXPECT_GT(Car->angle, 1.570796327);
  });
}
}  // namespace
