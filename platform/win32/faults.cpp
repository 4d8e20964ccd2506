// Failure injection for tests: a site fails a given number of times after some passes.
#include <map>
#include <string>

#include "platform/testing.h"
#include "win32/internal.h"

namespace {
struct Arming {
  int skip = 0;
  int times = 0;
};
std::map<std::string, Arming>& Sites() {
  static std::map<std::string, Arming> sites;
  return sites;
}
void Armed(bool any) { zarn::anyFaultArmed = any; }
}  // namespace

namespace zarn {
bool FaultHitArmed(const char* site) {
  auto& sites = Sites();
  auto it = sites.find(site);
  if (it == sites.end()) return false;
  if (it->second.skip > 0) {
    --it->second.skip;
    return false;
  }
  if (it->second.times > 0) {
    if (--it->second.times == 0) {
      sites.erase(it);
      Armed(!sites.empty());
    }
    return true;
  }
  return false;
}

namespace testing {
void ArmFault(const std::string& site, int times, int skip) {
  if (times <= 0) {
    Sites().erase(site);
  } else {
    Sites()[site] = Arming{skip, times};
  }
  Armed(!Sites().empty());
}
void ClearFaults() {
  Sites().clear();
  Armed(false);
}
}  // namespace testing
}  // namespace zarn
