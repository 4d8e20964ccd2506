// A game whose display fails to open (its mode refused, or no back buffer): it must still run
// its frames with the keys doing their work, present nothing, and close cleanly.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "GameSession.h"
#include "platform/testing.h"

namespace no_display {

// Runs the game in `folder` once per way the display can fail, `drive` playing it; the game
// must present nothing and close cleanly.
inline void ExpectRunsWithoutADisplay(const std::string& folder,
                                      const std::function<void(game_session::Session&)>& drive) {
  for (const char* site : {"ddraw.SetDisplayMode", "ddraw.GetAttachedSurface"}) {
    SCOPED_TRACE(site);
    {
      game_session::Session game(folder, [site] { zarn::testing::ArmFault(site); });
      drive(game);
    }
    EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
  }
}

// The same for `frames` frames with `held` down throughout; `check` runs after the last frame,
// while the game is still up.
inline void ExpectRunsWithoutADisplay(const std::string& folder, const std::set<std::string>& held,
                                      int frames = 30, const std::function<void()>& check = {}) {
  ExpectRunsWithoutADisplay(folder, [&](game_session::Session& game) {
    game.Frames(frames, held);
    if (check) check();
  });
}

}  // namespace no_display
