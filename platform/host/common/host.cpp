// Settings from the environment and the process's one host.
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

bool Truthy(const char* value) {
  return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "no") != 0 &&
         std::strcmp(value, "false") != 0;
}

long NumberOr(const char* value, long fallback) {
  if (!value || !*value) return fallback;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (end == value || *end != '\0') return fallback;
  return n;
}

}  // namespace

Settings ReadSettings() {
  Settings s;
  const char* host = std::getenv("ZARN_HOST");
  if (host && *host) {
    if (std::strcmp(host, "headless") == 0) {
      s.headless = true;
    } else if (std::strcmp(host, "sdl") != 0) {
      std::fprintf(stderr, "zarn: unknown ZARN_HOST '%s' (use sdl or headless); using sdl\n", host);
    }
  }
  s.windowed = Truthy(std::getenv("ZARN_WINDOWED"));
  s.frames = NumberOr(std::getenv("ZARN_FRAMES"), -1);
  if (const char* dir = std::getenv("ZARN_CAPTURE")) s.captureDir = dir;
  s.captureEvery = NumberOr(std::getenv("ZARN_CAPTURE_EVERY"), 1);
  if (s.captureEvery < 1) s.captureEvery = 1;
  if (const char* script = std::getenv("ZARN_INPUT")) s.inputScript = script;
  long format = NumberOr(std::getenv("ZARN_PIXEL_FORMAT"), 565);
  if (format == 565 || format == 555 || format == 32) {
    s.pixelFormat = static_cast<int>(format);
  } else {
    std::fprintf(stderr, "zarn: ZARN_PIXEL_FORMAT must be 565, 555 or 32; using 565\n");
  }
  s.debugOutput = Truthy(std::getenv("ZARN_DEBUG"));
  return s;
}

Host& Get() {
  auto& host = Instance();
  if (!host) {
    Current() = ReadSettings();
    host.reset(Current().headless ? MakeHeadlessHost(Current()) : MakeSdlHost(Current()));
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
