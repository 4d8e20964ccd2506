// The headless input script (ZARN_INPUT): timed input, one event a line (see README).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/host.h"

namespace zarn::host {

struct ScriptEvent {
  long frame = 0;  // frames of the run before the event arrives
  Event event;
};

// Longer scripts are refused: a script of that size is a file named by mistake, or a device
// that never ends.
constexpr size_t kMaxScriptBytes = 16u << 20;

// The events of a script's text, ordered by frame (events of one frame keep their order).
// Each line that cannot be read is left out and adds "line N: why" to `problems`.
std::vector<ScriptEvent> ParseInputScript(const std::string& text,
                                          std::vector<std::string>* problems);

// The whole text of a script file; false with `error` saying why when it cannot be read (it
// is missing, a folder, longer than kMaxScriptBytes, or a read fails).
bool ReadInputScript(const std::string& path, std::string* text, std::string* error);

}  // namespace zarn::host
