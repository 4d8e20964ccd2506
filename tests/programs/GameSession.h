// A game session that starts with its construction and closes with its destruction.
#pragma once

#include <functional>
#include <string>

#include "InProcessGame.h"

namespace game_session {

using Stream = in_process::Stream;

class Session : public in_process::Game {
 public:
  explicit Session(const std::string& folder, const std::function<void()>& prepare = {}) {
    Start(folder, zarn::testing::HeadlessConfig(), prepare);
  }
};

}  // namespace game_session
