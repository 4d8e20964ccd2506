// Debugger output: kept for tests, and written to standard error when ZARN_DEBUG asks. The
// lines that say why a file was not taken are told here too, each once a run.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "host/host.h"
#include "platform/diagnostics.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace {
// Enough for any test; older text is dropped first.
constexpr size_t kKeep = 1 << 20;
std::string& Captured() {
  static std::string text;
  return text;
}
// Whether the last text written ended its line, so a told line never runs on from text
// without a line end (the unsupported-picture message has none).
bool atLineStart = true;

struct Told {
  std::mutex lock;
  std::set<std::string> lines;
};
Told& ToldLines() {
  static Told* told = new Told;  // outlives every static destructor
  return *told;
}
// A fresh machine has told nothing, and its first line starts a line: a test that follows
// one whose output ended mid-line sees the same text as a test run on its own.
void ForgetTold() {
  Told& t = ToldLines();
  std::lock_guard<std::mutex> guard(t.lock);
  t.lines.clear();
  atLineStart = true;
}
const bool kResetRegistered = (zarn::win32::AddResetHook(ForgetTold), true);

// Past this many lines, the program is looking for files on purpose: say no more.
constexpr size_t kMaxTold = 256;

// The reason recorded for the load in progress, and how many loading calls are under way.
thread_local zarn::Refusal lastRefusal = zarn::Refusal::kNone;
thread_local int openReports = 0;
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  if (length > 0) atLineStart = text[length - 1] == '\n';
  std::string& kept = Captured();
  kept += text;
  if (kept.size() > kKeep) kept.erase(0, kept.size() - kKeep);
  if (zarn::host::CurrentSettings().debugOutput) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

namespace zarn {

const char* RefusalText(Refusal reason) {
  switch (reason) {
    case Refusal::kNone: return "no reason";
    case Refusal::kCutShort: return "cut short";
    case Refusal::kUnsupported: return "unsupported type or depth";
    case Refusal::kTooLarge: return "too large";
    case Refusal::kDamaged: return "damaged data";
    case Refusal::kMismatch: return "does not fit what it is loaded into";
    case Refusal::kOutOfMemory: return "out of memory";
  }
  return "no reason";
}

bool Refuse(Refusal reason) {
  lastRefusal = reason;
  return false;
}

Refusal LastRefusal() { return lastRefusal; }

void TellOnce(const std::string& line) {
  {
    Told& t = ToldLines();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.lines.size() >= kMaxTold || !t.lines.insert(line).second) return;
  }
  const std::string text = (atLineStart ? "" : "\n") + line + "\n";
  OutputDebugStringA(text.c_str());
}

LoadReport::LoadReport(const char* kind, std::string subject)
    : kind_(kind ? kind : "file"), subject_(std::move(subject)), outermost_(openReports == 0) {
  if (outermost_) lastRefusal = Refusal::kNone;
  ++openReports;
}

LoadReport LoadReport::File(const char* kind, const char* name) {
  return LoadReport(kind, "\"" + std::string(name ? name : "") + "\"");
}

LoadReport LoadReport::Bytes(const char* kind, const std::string& origin) {
  return LoadReport(kind, origin);
}

LoadReport::~LoadReport() { --openReports; }

void LoadReport::Failed() {
  if (!outermost_ || lastRefusal == Refusal::kNone) return;
  TellOnce("cannot load " + kind_ + " " + subject_ + ": " + RefusalText(lastRefusal));
}

void LoadReport::CannotOpen(int error) {
  if (outermost_) TellOnce("cannot open " + subject_ + ": " + std::strerror(error));
}

}  // namespace zarn

namespace zarn::testing {
std::string TakeDebugOutput() {
  std::string out;
  out.swap(Captured());
  return out;
}
}  // namespace zarn::testing
