// Saying plainly why a file was not taken. A reader of outside data that refuses its bytes
// records why (Refuse), as stb_image keeps a failure reason; the loading call that knows what
// it read tells it in one line on the debugger output, in the form of the file service's
// "cannot open" line:
//
//   cannot open "bana.bmp": No such file or directory
//   cannot load picture "bana.bmp": cut short
//   cannot load sound from memory: unsupported type or depth
//
// Each line is told once a run, so a file loaded again and again is named once.
#pragma once

#include <string>

namespace zarn {

enum class Refusal {
  kNone,
  kCutShort,     // the data ends before what its header promises
  kUnsupported,  // a type, depth or layout this reader does not read
  kTooLarge,     // larger than the readers take
  kDamaged,      // values no writer of the format makes
  kMismatch,     // does not fit what it is loaded into (an alpha mask of another size)
  kOutOfMemory,  // room for what it needs could not be had
};

// "cut short", "unsupported type or depth", ...
const char* RefusalText(Refusal reason);

// Records why the current load refuses its bytes (the last reason recorded wins; kNone
// forgets it) and returns false, so a reader can say `return zarn::Refuse(...);`.
bool Refuse(Refusal reason);
// The reason recorded last on this thread; an outermost LoadReport starts with kNone.
Refusal LastRefusal();

// Writes `line` (without its line end) on the debugger output once a run, on a line of its
// own; a run that has told many lines already says no more.
void TellOnce(const std::string& line);

// One loading call of a kind of file ("picture", "sound", "map", "alpha mask"), named as a
// file or as where its bytes came from. Loading calls nest (a file is read through the
// stream loader, which decodes from memory); only the outermost one tells, naming what its
// caller gave.
class LoadReport {
 public:
  // A file: told as `cannot load <kind> "<name>": <reason>`.
  static LoadReport File(const char* kind, const char* name);
  // Bytes without a name, by where they came from ("from memory", "from a stream",
  // "resource \"MOO\""): told as `cannot load <kind> <origin>: <reason>`.
  static LoadReport Bytes(const char* kind, const std::string& origin);

  LoadReport(const LoadReport&) = delete;
  LoadReport& operator=(const LoadReport&) = delete;
  ~LoadReport();

  // The load failed: tells the reason recorded since the outermost report began. Nothing is
  // told without one (the file service has named a file it could not open or read, and a
  // failure that is not the file's, such as a missing display, is no fault of the file).
  void Failed();
  // The named file could not be opened by the C library: `cannot open "<name>": <errno's
  // text>`, as the file service says it.
  void CannotOpen(int error);

 private:
  LoadReport(const char* kind, std::string subject);
  std::string kind_;
  std::string subject_;
  bool outermost_;
};

}  // namespace zarn
