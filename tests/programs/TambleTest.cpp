// tamble: turning, driving and drawing far off the screen run inside the test; the program
// itself on its own data, driven and turned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CaseName.h"
#include "GameRun.h"
#include "InProcessGame.h"
#include "NoDisplayRun.h"
#include "tamble.h"

namespace {

using in_process::Folder;
using in_process::Picture;

class TambleTest : public ::testing::Test {
 protected:
  void Start() {
    Folder folder("tamble-" + in_process::TestName());
    folder.CopyAll(GAME_DATA);
    game.Start(folder);
  }
  in_process::Game game;
};

struct KeyCase {
  const char* name;
  std::set<std::string> keys;
  double turn;     // per frame
  double forward;  // pixels per frame
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TambleKeyTest : public TambleTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TambleKeyTest, TurnsAndDrivesAlongTheHeading) {
  const KeyCase& c = GetParam();
  Start();
  ASSERT_EQ(Tank->GetPosX(), 328);
  ASSERT_EQ(Tank->GetPosY(), 255);
  Tank->angle = 0.4;
  game.Frames(10, c.keys);
  EXPECT_NEAR(Tank->angle, 0.4 + 10 * c.turn, 1e-12);
  // Each step goes along the heading of its own frame, turned first.
  double x = 328, y = 255;
  for (int i = 1; i <= 10; ++i) {
    x += std::cos(0.4 + i * c.turn) * c.forward;
    y -= std::sin(0.4 + i * c.turn) * c.forward;
  }
  EXPECT_NEAR(TankX, x, 1e-9);
  EXPECT_NEAR(TankY, y, 1e-9);
  EXPECT_EQ(Tank->GetPosX(), static_cast<int>(TankX));
  EXPECT_EQ(Tank->GetPosY(), static_cast<int>(TankY));
}

INSTANTIATE_TEST_SUITE_P(Keys, TambleKeyTest,
                         ::testing::Values(KeyCase{"Left", {"Left"}, 0.05, 0},
                                           KeyCase{"Right", {"Right"}, -0.05, 0},
                                           KeyCase{"BothTurnsCancel", {"Left", "Right"}, 0, 0},
                                           KeyCase{"Up", {"Up"}, 0, 3},
                                           KeyCase{"UpAndLeft", {"Up", "Left"}, 0.05, 3},
                                           KeyCase{"All", {"Up", "Left", "Right"}, 0, 3}),
                         test_support::CaseName());

TEST_F(TambleTest, TheAngleIsNotKeptWithinOneTurn) {
  Start();
  game.Frames(200, {"Left"});
  EXPECT_NEAR(Tank->angle, 10.0, 1e-9);
  EXPECT_EQ(TankX, 328.0);  // turning alone does not move the tank
}

// Far off the screen nothing is drawn, however far; nearer, the tank is cut at the edge.
TEST_F(TambleTest, OffTheScreenTheGroundShowsAlone) {
  Start();
  Picture ground;
  ASSERT_TRUE(game_run::ReadBmp24(std::string(GAME_DATA) + "/mark.bmp", &ground));
  for (auto [x, y] : {std::pair{65536 + 400, 255},
                      {-65536 - 400, 255},
                      {328, 65536 + 300},
                      {2000000000, -2000000000},
                      {900, 255}}) {
    Tank->SetPos(x, y);
    Tank->angle = 0.7;
    DrawGame();
    in_process::Box drawn =
        in_process::Differences(in_process::Game::Shown(), ground, 0, 0, 800, 600);
    EXPECT_TRUE(drawn.Empty()) << x << "," << y;
  }
  Tank->SetPos(-100, 540);
  DrawGame();
  in_process::Box cut = in_process::Differences(in_process::Game::Shown(), ground, 0, 0, 800, 600);
  ASSERT_FALSE(cut.Empty());
  EXPECT_EQ(cut.left, 0);
  EXPECT_EQ(cut.bottom, 599);
}

TEST_F(TambleTest, MissingPicturesLeaveABlackScreen) {
  game.Start(Folder("tamble-empty"));
  game.Frames(10, {"Up", "Left"});
  EXPECT_GT(TankX, 328.0);
  EXPECT_EQ(in_process::LitPixels(in_process::Game::Shown()), 0);
}

TEST(TambleLoop, SleepsAfterEachFrameAndWaitsWhileInactive) {
  zarn::testing::HeadlessConfig config;
  config.frames = 4;
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 4);
  EXPECT_EQ(zarn::testing::SleepCalls(), 4);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 4u);
  EXPECT_EQ(Screen, nullptr);
  config.activateOnShow = false;
  // AppActive as at program load.
  EXPECT_EQ(in_process::RunWinMain(GAME_DATA, config, [] { AppActive = 0; }), 0);
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
  EXPECT_GE(zarn::testing::WaitCalls(), 1);
}

// The program on its own data: the tank starts in the middle facing right, drives right,
// turns a quarter about its centre and drives up.
class TambleOnItsData : public ::testing::TestWithParam<int> {};

TEST_P(TambleOnItsData, DrivesTurnsAndDrivesOn) {
  Picture ground;
  ASSERT_TRUE(game_run::ReadBmp24(std::string(GAME_DATA) + "/mark.bmp", &ground));
  game_run::Options options;
  options.frames = 100;
  // Up for frames 2 to 21 (and its release frame), then Left for 31 frames and 1 more.
  options.script = "1 down Up\n21 up Up\n40 down Left\n71 up Left\n80 down Up\n";
  options.SetLayout(GetParam());
  game_run::Result run = game_run::Run(GAME_EXE, GAME_DATA, options,
                                       ::testing::TempDir() + "tamble-drive" + options.pixelFormat);
  ASSERT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.captured, 100);
  Picture last;
  ASSERT_TRUE(run.Frame(100, &last));
  EXPECT_EQ(last.NotOfItsLayout(), 0);
  auto tank = [&](long frame) {
    return in_process::ShownDifferences(run, frame, ground, 0, 0, 800, 600);
  };
  in_process::Box start = tank(1);
  EXPECT_NEAR(start.CentreX(), 400, 3);
  EXPECT_NEAR(start.CentreY(), 300, 3);
  EXPECT_GT(start.Width(), start.Height());

  in_process::Box driven = tank(30);
  EXPECT_NEAR(driven.CentreX() - start.CentreX(), 21 * 3, 1);
  EXPECT_NEAR(driven.CentreY(), start.CentreY(), 1);

  // 32 turn steps of 0.05: 1.6 radians, nearly a quarter turn, about the same centre.
  in_process::Box turned = tank(79);
  EXPECT_NEAR(turned.CentreX(), driven.CentreX(), 3);
  EXPECT_NEAR(turned.CentreY(), driven.CentreY(), 3);
  EXPECT_LT(turned.Width(), turned.Height());

  in_process::Box up = tank(100);
  EXPECT_NEAR(up.CentreX(), turned.CentreX() + 20 * 3 * std::cos(1.6), 2);
  EXPECT_NEAR(up.CentreY(), turned.CentreY() - 20 * 3 * std::sin(1.6), 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TambleOnItsData, ::testing::ValuesIn(game_run::kDisplayLayouts),
                         game_run::LayoutName());

// Without a display the program still runs its frames with the keys doing their work, and
// closes cleanly, presenting nothing.
TEST(TambleDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, {"Up", "Left"}, 30, [] {
    EXPECT_NEAR(Tank->angle, 30 * 0.05, 1e-9);
    EXPECT_GT(TankX, 328.0);
  });
}

}  // namespace
