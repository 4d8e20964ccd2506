// Scripted runs of a side-scrolling tile-map game on its own data: every checked frame must
// show the scene drawn for the scroll position expected at that frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "MapScene.h"

namespace scrolled_run {

struct Shown {
  long frame;
  int posX;
};

struct RunCase {
  const char* name;
  const char* script;
  long frames;
  long every;  // capture every this many frames
  std::vector<Shown> shown;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

using DrawScene = std::function<void(map_scene::Scene* scene, int posX)>;

// Runs `exe` in `dataDir` with the case's script on a display of the 16-bit `layout`; each
// shown frame must equal what `draw` puts on an empty scene for its scroll position (with
// sheets loaded for that layout).
inline void ExpectScenes(const RunCase& c, const std::string& exe, const std::string& dataDir,
                         const std::string& scratch, const DrawScene& draw, int layout = 565) {
  game_run::Options options;
  options.frames = c.frames;
  options.captureEvery = c.every;
  options.script = c.script;
  options.SetLayout(layout);
  game_run::Result run = game_run::Run(exe, dataDir, options, scratch);
  EXPECT_EQ(run.exitStatus, 0);
  for (const Shown& s : c.shown) {
    game_run::Picture frame;
    ASSERT_TRUE(run.Frame(s.frame, &frame)) << "frame " << s.frame;
    map_scene::Scene scene(0, layout);
    draw(&scene, s.posX);
    std::string where;
    EXPECT_EQ(scene.Differences(frame, &where), 0) << "frame " << s.frame << ":" << where;
  }
}

}  // namespace scrolled_run
