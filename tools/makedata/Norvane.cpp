#include "Games.h"

namespace zarn::makedata {

// The star field draws everything itself: its folder stays empty.
bool MakeNorvane(const std::string&) { return true; }

}  // namespace zarn::makedata
