// Key names of the input script, as platform scan codes.
#pragma once

#include <string>

namespace zarn::host {

// Scan code of a key name ("Escape", "Left", "Space", "a", "1", "F1", ...); -1 when unknown.
// Letters and digits may be given as themselves; names are case-insensitive.
int ScanCodeOfKeyName(const std::string& name);

}  // namespace zarn::host
