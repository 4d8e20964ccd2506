/*
 * Parses the text of an input script into ScriptEvents sorted by frame, and reads the script file
 * under a size limit. Each line is cut at '#', split into blank-separated words, and read by
 * ReadLine as a frame number, a verb and its arguments. A bad line adds a numbered problem and is
 * skipped, so one mistake does not stop the rest. ReadInputScript refuses folders and anything
 * over kMaxScriptBytes, and leaves the text empty whenever it fails.
 */
#include "host/common/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "host/common/keynames.h"
#include "host/common/settings.h"

namespace zarn::host {
namespace {

// Splits on spaces, tabs, CR, form feed and vertical tab, so the CR at the end of a CRLF line
// disappears. Runs of blanks give no empty words.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::strchr(" \t\r\f\v", line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !std::strchr(" \t\r\f\v", line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// ReadWholeNumber enforces least..most, so the narrowing cast keeps the value.
bool Int(const std::string& word, int least, int most, int* out) {
  long value = 0;
  if (!ReadWholeNumber(word, least, most, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

// Only lowercase "down" or "up" are accepted; down gives 1.
bool UpOrDown(const std::string& word, int* out) {
  if (word != "down" && word != "up") return false;
  *out = word == "down";
  return true;
}

// Reads one event line into `events`; null when it did, else why not.
const char* ReadLine(const std::vector<std::string>& w, std::vector<ScriptEvent>* events) {
  long frame = 0;
  // ParseInputScript calls this only with at least one word, so w[0] exists.
  if (!ReadWholeNumber(w[0], 0, LONG_MAX, &frame)) return "expected a frame number, 0 or more";
  if (w.size() < 2) return "expected an event after the frame number";
  const std::string& verb = w[1];
  const size_t args = w.size() - 2;
  Event e;
  if (verb == "down" || verb == "up" || verb == "press") {
    if (args != 1) return "a key event names one key";
    e.code = ScanCodeOfKeyName(w[2]);
    if (e.code < 0) return "unknown key name";
    e.kind = verb == "up" ? EventKind::KeyUp : EventKind::KeyDown;
    events->push_back({frame, e});
    // A press becomes a down at its frame and an up at the next: a press at frame 10 gives a down
    // at 10 and an up at 11.
    if (verb == "press") {
      e.kind = EventKind::KeyUp;
      // At the last frame there is no later one: the key goes up in the same frame.
      events->push_back({frame < LONG_MAX ? frame + 1 : frame, e});
    }
    return nullptr;
  }
  if (verb == "mouse") {
    e.kind = EventKind::MouseMove;
    // The argument count is tested before w[2] and w[3] are read, so a short line stops at that
    // test.
    if (args != 2 || !Int(w[2], INT_MIN, INT_MAX, &e.dx) || !Int(w[3], INT_MIN, INT_MAX, &e.dy))
      return "mouse needs dx dy, whole numbers from -2147483648 to 2147483647";
  } else if (verb == "button") {
    e.kind = EventKind::MouseButton;
    // A wrong argument count and an unknown button both map to -1, which gives the same message.
    e.code = args != 2 ? -1 : w[2] == "left" ? 0 : w[2] == "right" ? 1 : w[2] == "middle" ? 2 : -1;
    if (e.code < 0 || !UpOrDown(w[3], &e.value)) return "button needs left|right|middle down|up";
  } else if (verb == "wheel") {
    e.kind = EventKind::MouseWheel;
    if (args != 1 || !Int(w[2], INT_MIN, INT_MAX, &e.value))
      return "wheel needs a delta, a whole number from -2147483648 to 2147483647";
  } else if (verb == "joy") {
    // With no word after joy, `what` is empty and falls through to the last message.
    const std::string what = args > 0 ? w[2] : "";
    // Attach leaves code and value at 0, so Apply uses its defaults of 2 axes and 10 buttons.
    if ((what == "attach" || what == "detach") && args == 1) {
      e.kind = what == "attach" ? EventKind::JoyAdded : EventKind::JoyRemoved;
    } else if (what == "axis") {
      e.kind = EventKind::JoyAxis;
      // Any int is accepted as the axis value here; Apply clamps it to 16 bits.
      if (args != 3 || !Int(w[3], 0, 7, &e.code) || !Int(w[4], INT_MIN, INT_MAX, &e.value))
        return "joy axis needs an axis 0..7 and a value";
    } else if (what == "button") {
      e.kind = EventKind::JoyButton;
      if (args != 3 || !Int(w[3], 0, 31, &e.code) || !UpOrDown(w[4], &e.value))
        return "joy button needs a button 0..31 and down|up";
    } else {
      return "joy needs attach, detach, axis or button";
    }
  } else if (verb == "capslock" || verb == "numlock") {
    e.kind = EventKind::LockKey;
    // The code carries the lock's bit, which Apply sets or clears.
    e.code = verb == "capslock" ? kCapsLock : kNumLock;
    if (args != 1 || (w[2] != "on" && w[2] != "off")) return "a lock takes on or off";
    e.value = w[2] == "on";
  } else if ((verb == "activate" || verb == "deactivate") && args == 0) {
    e.kind = EventKind::Activate;
    e.value = verb == "activate";
  } else if (verb == "close" && args == 0) {
    e.kind = EventKind::Close;
  } else if (verb == "activate" || verb == "deactivate" || verb == "close") {
    return "this event takes nothing after it";
  } else {
    return "unknown event";
  }
  events->push_back({frame, e});
  return nullptr;
}

}  // namespace

std::vector<ScriptEvent> ParseInputScript(const std::string& text,
                                          std::vector<std::string>* problems) {
  std::vector<ScriptEvent> events;
  size_t start = 0;
  long number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A last line without '\n' is still read. A trailing newline adds no empty line, because start
    // then equals the text's size.
    start = end + 1;
    ++number;
    // Everything from '#' on is a comment, wherever it appears on the line.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    // problems may be null; bad lines are then dropped without a report.
    if (const char* why = ReadLine(words, &events); why && problems)
      problems->push_back("line " + std::to_string(number) + ": " + why);
  }
  // Stable, so events of the same frame keep file order: a down and an up at one frame stay in the
  // order written.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

bool ReadInputScript(const std::string& path, std::string* text, std::string* error) {
  text->clear();
  error->clear();
  int fd;
  do {
    // Opened without O_NONBLOCK, so opening a named pipe waits for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    *error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    ok = false;
    *error = "it is a folder, not a file";
  } else if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
    ok = false;
  }
  // Devices and pipes tell no size: read one byte past the limit to find out.
  char chunk[65536];
  // Reads at most kMaxScriptBytes + 1 bytes in all. With a 1 MiB limit, reading 1048577 bytes
  // shows the input is too long without reading the rest.
  while (ok && text->size() <= kMaxScriptBytes) {
    size_t want = std::min(sizeof chunk, kMaxScriptBytes + 1 - text->size());
    ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      *error = std::strerror(errno);
    } else if (got == 0) {
      break;
    } else {
      text->append(chunk, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  // Catches the excess found by reading, for pipes and devices whose size fstat does not give.
  if (ok && text->size() > kMaxScriptBytes) ok = false;
  if (!ok) {
    // An empty error here can only mean the size limit, since every other failure sets its own
    // text.
    if (error->empty())
      *error = "it is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    text->clear();
  }
  return ok;
}

}  // namespace zarn::host
