// wendle on the headless host: the arrows scroll the world under the sprite, which stays at
// its map place (580, 364); every checked frame must equal the world drawn at the expected
// scroll position with the sprite over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "GameRun.h"
#include "GameSession.h"
#include "MapScene.h"
#include "NoDisplayRun.h"
#include "ScrolledRun.h"
#include "WorkFolder.h"

namespace {

using scrolled_run::RunCase;

std::string Scratch(const std::string& name) { return ::testing::TempDir() + "wendle-" + name; }

class WendleRun : public ::testing::TestWithParam<RunCase> {};

// On a 5-6-5 display and on a 5-5-5 one.
TEST_P(WendleRun, ScrollsTheWorldUnderTheSprite) {
  const RunCase& c = GetParam();
  map_scene::MapFile map;
  ASSERT_TRUE(map_scene::ReadMap(GAME_DATA "/karta.map", &map));
  ASSERT_EQ(map.cols * 32 - 640, 2560);  // the scroll's right end, as the cases below expect
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    map_scene::Sheet tiles, jumper;
    ASSERT_TRUE(tiles.Load(GAME_DATA "/bitar.bmp", 32, 32, 30, layout));
    ASSERT_TRUE(jumper.Load(GAME_DATA "/jumper.bmp", 46, 52, 3, layout));
    scrolled_run::ExpectScenes(
        c, GAME_EXE, GAME_DATA, Scratch(c.name + std::to_string(layout)),
        [&](map_scene::Scene* scene, int posX) {
          scene->DrawMap(map, tiles, posX, 0);
          scene->DrawBlock(jumper, 0, 580 - posX, 364);
        },
        layout);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WendleRun,
    ::testing::Values(
        RunCase{"StandsAtTheStart", "", 2, 1, {{1, 0}, {2, 0}}},
        // Right from frame 1: 3 a frame up to the end (2560, frame 854), where it stays; with
        // both arrows down the scrolls cancel there; then left alone takes it back.
        RunCase{"RightToTheEndThenBoth",
                "0 down Right\n860 down Left\n870 up Right\n",
                880,
                10,
                {{10, 30}, {100, 300}, {850, 2550}, {860, 2560}, {870, 2560}, {880, 2533}}},
        // Left stops at 0; back from 90 the sprite returns to (580, 364).
        RunCase{"LeftStopsAtTheStart",
                "0 down Left\n5 up Left\n10 down Right\n39 up Right\n50 down Left\n",
                90,
                10,
                {{10, 0}, {40, 90}, {50, 90}, {60, 60}, {80, 0}, {90, 0}}},
        // At 0 the left scroll is clamped and the right one is not: both arrows give 3.
        RunCase{"BothArrowsAtTheStart", "0 down Left\n0 down Right\n", 20, 10, {{10, 3}, {20, 3}}}),
    test_support::CaseName());

struct MissingCase {
  const char* name;
  const char* missing;
  bool mapShown, spriteShown;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class WendleMissing : public ::testing::TestWithParam<MissingCase> {};

// Without its world (or the world's tile size) the view cannot scroll and the sprite stays at
// (580, 364) on black, the right arrow held or not.
TEST_P(WendleMissing, RunsWithoutAFile) {
  const MissingCase& c = GetParam();
  const game_run::Folder work(std::string("wendle-") + c.name + "-work");
  work.CopyAll(GAME_DATA, {c.missing});
  game_run::Options options;
  options.frames = 10;
  options.captureEvery = 10;
  options.script = "0 down Right\n";
  game_run::Result run = game_run::Run(GAME_EXE, work.Path(), options, Scratch(c.name));
  EXPECT_EQ(run.exitStatus, 0);
  game_run::Picture frame;
  ASSERT_TRUE(run.Frame(10, &frame));
  map_scene::MapFile map;
  ASSERT_TRUE(map_scene::ReadMap(GAME_DATA "/karta.map", &map));
  map_scene::Sheet tiles, jumper;
  ASSERT_TRUE(tiles.Load(GAME_DATA "/bitar.bmp", 32, 32, 30));
  ASSERT_TRUE(jumper.Load(GAME_DATA "/jumper.bmp", 46, 52, 3));
  map_scene::Scene scene;
  if (c.mapShown) scene.DrawMap(map, tiles, 30, 0);
  if (c.spriteShown) scene.DrawBlock(jumper, 0, c.mapShown ? 550 : 580, 364);
  std::string where;
  EXPECT_EQ(scene.Differences(frame, &where), 0) << where;
}

INSTANTIATE_TEST_SUITE_P(Files, WendleMissing,
                         ::testing::Values(MissingCase{"NoMap", "karta.map", false, true},
                                           MissingCase{"NoTiles", "bitar.bmp", false, true},
                                           MissingCase{"NoSprite", "jumper.bmp", true, false}),
                         test_support::CaseName());

// Without a display (its mode refused, or no back buffer) the program runs its frames with
// the keys doing their work and closes cleanly, presenting nothing.
TEST(WendleDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, [](game_session::Session& game) {
    game.Run(30, {{2, {"Right"}}, {3, {"Right"}}, {9, {"Left"}}, {10, {"Left", "Right"}}});
  });
}

}  // namespace
