// Debugger output: kept for tests, and written to standard error when ZARN_DEBUG asks.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {
// Enough for any test; older text is dropped first.
constexpr size_t kKeep = 1 << 20;
std::string& Captured() {
  static std::string text;
  return text;
}
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string& kept = Captured();
  kept += text;
  if (kept.size() > kKeep) kept.erase(0, kept.size() - kKeep);
  if (zarn::host::CurrentSettings().debugOutput) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

namespace zarn::testing {
std::string TakeDebugOutput() {
  std::string out;
  out.swap(Captured());
  return out;
}
}  // namespace zarn::testing
