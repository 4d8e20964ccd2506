// oskelt on the headless host: the world scrolls without end, and across the seam the map's
// first columns follow its last ones with no gap.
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

std::string Scratch(const std::string& name) { return ::testing::TempDir() + "oskelt-" + name; }

class OskeltRun : public ::testing::TestWithParam<RunCase> {};

// On a 5-6-5 display and on a 5-5-5 one.
TEST_P(OskeltRun, WrapsRoundTheWorld) {
  const RunCase& c = GetParam();
  map_scene::MapFile map;
  ASSERT_TRUE(map_scene::ReadMap(GAME_DATA "/karta.map", &map));
  ASSERT_EQ(map.cols * 32, 2048);  // the world's width, as the cases below expect
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    map_scene::Sheet tiles;
    ASSERT_TRUE(tiles.Load(GAME_DATA "/bitar.bmp", 32, 32, 30, layout));
    scrolled_run::ExpectScenes(
        c, GAME_EXE, GAME_DATA, Scratch(c.name + std::to_string(layout)),
        [&](map_scene::Scene* scene, int posX) { scene->DrawMap(map, tiles, posX, 0); }, layout);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OskeltRun,
    ::testing::Values(RunCase{"StartsAtTheMapsStart", "", 2, 1, {{1, 0}, {2, 0}}},
                      // Left from 0 goes on at the end (2045, then 2042 in the release frame);
                      // right from there passes the end at frame 7 and goes on from 0.
                      RunCase{
                          "AcrossTheSeamBothWays",
                          "0 down Left\n1 up Left\n5 down Right\n",
                          20,
                          1,
                          {{1, 2045}, {2, 2042}, {5, 2042}, {6, 2045}, {7, 0}, {8, 3}, {20, 39}}},
                      // Right for more than a lap: 3 n pixels modulo the width.
                      RunCase{"RightForALap", "0 down Right\n", 700, 100, {{300, 900}, {700, 52}}}),
    test_support::CaseName());

// Without its map or its tiles the screen stays black whatever the keys do.
TEST(Oskelt, RunsBlackWithoutItsFiles) {
  for (const char* missing : {"karta.map", "bitar.bmp"}) {
    const std::string name = std::string("no-") + missing;
    const game_run::Folder work("oskelt-" + name + "-work");
    work.CopyAll(GAME_DATA, {missing});
    game_run::Options options;
    options.frames = 20;
    options.captureEvery = 10;
    options.script = "0 down Left\n10 up Left\n11 down Right\n";
    game_run::Result run = game_run::Run(GAME_EXE, work.Path(), options, Scratch(name));
    EXPECT_EQ(run.exitStatus, 0) << missing;
    for (long n : {10, 20}) {
      game_run::Picture frame;
      ASSERT_TRUE(run.Frame(n, &frame)) << missing;
      EXPECT_EQ(map_scene::Scene().Differences(frame), 0) << missing << " frame " << n;
    }
  }
}

// Without a display (its mode refused, or no back buffer) the program runs its frames with
// the keys doing their work and closes cleanly, presenting nothing.
TEST(OskeltDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, [](game_session::Session& game) {
    game.Run(30, {{2, {"Left"}}, {3, {"Left"}}, {9, {"Right"}}});
  });
}

}  // namespace
