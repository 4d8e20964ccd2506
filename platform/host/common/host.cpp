// Settings from the environment and the process's one host.
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/common/files.h"
#include "host/common/settings.h"
#include "host/headless/headless_host.h"

namespace zarn::host {
namespace {

std::unique_ptr<Host>& Instance() {
  static std::unique_ptr<Host> host;
  return host;
}

Settings& Current() {
  static Settings settings;
  return settings;
}

// Ends the process before the program starts: a run with settings it cannot follow would
// not do what was asked of it.
[[noreturn]] void Refuse(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) std::fprintf(stderr, "zarn: %s\n", problem.c_str());
  std::fprintf(stderr, "zarn: not started; see the README's host settings\n");
  std::exit(2);
}

}  // namespace

Host& Get() {
  auto& host = Instance();
  if (!host) {
    std::vector<std::string> problems;
    Current() = ParseSettings([](const char* name) { return std::getenv(name); }, &problems);
    if (!problems.empty()) Refuse(problems);
    // The capture folder is made now, with any folders above it, so that a run asked to keep
    // its frames does not start unless it can.
    const std::string& capture = Current().captureDir;
    std::string reason;
    if (!capture.empty() && !MakeFolders(capture, &reason))
      Refuse({"ZARN_CAPTURE='" + capture + "': cannot make the folder: " + reason});
    if (Current().headless) {
      HeadlessOptions options;
      options.keepAudio = false;  // a program's run may be long; ZARN_CAPTURE writes it out
      auto* headless = new HeadlessHost(Current(), options);
      host.reset(headless);
      if (!headless->ScriptError().empty()) Refuse({});
    } else {
      host.reset(MakeSdlHost(Current()));
    }
  }
  return *host;
}

const Settings& CurrentSettings() {
  Get();
  return Current();
}

void Install(Host* host, const Settings& settings) {
  Instance().reset();
  Current() = settings;
  Instance().reset(host);
}

}  // namespace zarn::host
