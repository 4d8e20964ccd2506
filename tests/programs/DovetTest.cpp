// dovet on the headless host: the picture on the screen, pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "GameRun.h"
#include "NoDisplayRun.h"
#include "WorkFolder.h"

namespace {

using game_run::Picture;

std::string Scratch(const char* name) { return ::testing::TempDir() + "dovet-" + name; }

// A picture whose every pixel tells where it is.
Picture Pattern(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.rgb[static_cast<size_t>(y) * w + x] =
          ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | (((x + y) * 3) & 0xFF) | 0x080808;
  return p;
}

// Runs dovet in a folder holding `picture` as its landscape (none when w is 0).
game_run::Result RunWith(const char* name, const Picture* picture, game_run::Options options) {
  const game_run::Folder work(std::string("dovet-") + name + "/work");
  if (picture) work.Write("landskap.bmp", *picture);
  return game_run::Run(GAME_EXE, work.Path(), options, Scratch(name));
}

// On a 5-6-5 display and on a 5-5-5 one, each pixel as the display's layout holds it.
TEST(Dovet, ShowsItsLandscapeExactly) {
  Picture landscape;
  ASSERT_TRUE(game_run::ReadBmp24(std::string(GAME_DATA) + "/landskap.bmp", &landscape));
  ASSERT_EQ(landscape.width, 640);
  ASSERT_EQ(landscape.height, 480);
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    game_run::Options options;
    options.frames = 2;
    options.SetLayout(layout);
    game_run::Result run =
        game_run::Run(GAME_EXE, GAME_DATA, options, Scratch(layout == 555 ? "data555" : "data"));
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.captured, 2);
    Picture frame;
    ASSERT_TRUE(run.Frame(2, &frame));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    EXPECT_EQ(frame.NotOfItsLayout(), 0);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        wrong += frame.Value(x, y) != game_run::ToLayout(landscape.At(x, y), layout);
    EXPECT_EQ(wrong, 0);
  }
}

struct SizeCase {
  const char* name;
  int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DovetSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DovetSizes, DrawsAtTheTopLeftAndLeavesTheRestBlack) {
  const SizeCase& c = GetParam();
  Picture picture = Pattern(c.width, c.height);
  game_run::Options options;
  options.frames = 1;
  game_run::Result run = RunWith(c.name, c.width ? &picture : nullptr, options);
  EXPECT_EQ(run.exitStatus, 0);
  Picture frame;
  ASSERT_TRUE(run.Frame(1, &frame));
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint16_t expected = x < c.width && y < c.height ? game_run::To565(picture.At(x, y)) : 0;
      wrong += frame.At565(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DovetSizes,
                         ::testing::Values(SizeCase{"Smaller", 100, 50},
                                           SizeCase{"Larger", 700, 500}, SizeCase{"Missing", 0, 0}),
                         test_support::CaseName());

TEST(Dovet, RunsNoFrameWhileInactive) {
  Picture picture = Pattern(640, 480);
  // Inactive after the first frame: with nothing more to come, the program waits and is
  // closed; no second frame is drawn.
  game_run::Options options;
  options.script = "1 deactivate\n";
  game_run::Result run = RunWith("inactive", &picture, options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.captured, 1);
  // Active again: frames resume and draw the picture anew (the first of them finds the
  // surfaces lost and shows nothing).
  options.script = "1 deactivate\n9 activate\n";
  options.frames = 4;
  run = RunWith("reactivated", &picture, options);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_GE(run.captured, 2);
  Picture frame;
  ASSERT_TRUE(run.Frame(run.captured, &frame));
  EXPECT_EQ(frame.At565(320, 240), game_run::To565(picture.At(320, 240)));
}

// Without a display the program still runs its frames and closes cleanly, presenting nothing.
TEST(DovetDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, {"Up", "Left"});
}

}  // namespace
