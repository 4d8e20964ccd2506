// Failure injection for tests: a site fails a given number of times after some passes.
#include <map>
#include <string>

#include "platform/testing.h"
#include "win32/internal.h"

namespace {
struct Armed {
  int skip = 0;
  int times = 0;
};
std::map<std::string, Armed>& Sites() {
  static std::map<std::string, Armed> sites;
  return sites;
}
}  // namespace

namespace zarn {
bool FaultHit(const char* site) {
  auto& sites = Sites();
  if (sites.empty()) return false;
  auto it = sites.find(site);
  if (it == sites.end()) return false;
  if (it->second.skip > 0) {
    --it->second.skip;
    return false;
  }
  if (it->second.times > 0) {
    if (--it->second.times == 0) sites.erase(it);
    return true;
  }
  return false;
}

namespace testing {
void ArmFault(const std::string& site, int times, int skip) {
  if (times <= 0) {
    Sites().erase(site);
    return;
  }
  Sites()[site] = Armed{skip, times};
}
void ClearFaults() { Sites().clear(); }
}  // namespace testing
}  // namespace zarn
