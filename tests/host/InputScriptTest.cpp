// The input script: every event it takes, lines it cannot take, and files it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "host/common/input_script.h"

namespace {

using zarn::host::EventKind;
using zarn::host::ParseInputScript;
using zarn::host::ScriptEvent;

// One script line and the single event it must give; every field is compared, so fields an event
// kind does not use must stay zero.
struct Line {
  const char* text;
  long frame;
  EventKind kind;
  int code, value, dx, dy;
};

// Key names match in any case ("Left", "escape"), tabs and runs of spaces separate words, and '#'
// starts a comment; down, on and activate give value 1, while up, off and deactivate give 0; mouse
// deltas cover the whole int range, and joy axis 7 and joy button 31 are taken.
TEST(InputScript, EventsOfEachKind) {
  const Line cases[] = {
      {"0 down Left", 0, EventKind::KeyDown, 0xCB, 0, 0, 0},
      {"3 up escape", 3, EventKind::KeyUp, 0x01, 0, 0, 0},
      {"  7\tdown   a  # comment", 7, EventKind::KeyDown, 0x1E, 0, 0, 0},
      {"1 mouse -5 12", 1, EventKind::MouseMove, 0, 0, -5, 12},
      {"1 mouse 2147483647 -2147483648", 1, EventKind::MouseMove, 0, 0, INT_MAX, INT_MIN},
      {"2 button right down", 2, EventKind::MouseButton, 1, 1, 0, 0},
      {"2 button middle up", 2, EventKind::MouseButton, 2, 0, 0, 0},
      {"4 wheel -240", 4, EventKind::MouseWheel, 0, -240, 0, 0},
      {"5 joy attach", 5, EventKind::JoyAdded, 0, 0, 0, 0},
      {"5 joy detach", 5, EventKind::JoyRemoved, 0, 0, 0, 0},
      {"6 joy axis 7 -40000", 6, EventKind::JoyAxis, 7, -40000, 0, 0},
      {"6 joy button 31 down", 6, EventKind::JoyButton, 31, 1, 0, 0},
      {"8 deactivate", 8, EventKind::Activate, 0, 0, 0, 0},
      {"9 activate", 9, EventKind::Activate, 0, 1, 0, 0},
      {"3 capslock on", 3, EventKind::LockKey, zarn::host::kCapsLock, 1, 0, 0},
      {"3 numlock off", 3, EventKind::LockKey, zarn::host::kNumLock, 0, 0, 0},
      {"9223372036854775807 close", LONG_MAX, EventKind::Close, 0, 0, 0, 0},
  };
  for (const Line& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    std::vector<ScriptEvent> events = ParseInputScript(c.text, &problems);
    // As in the settings test, front() is evaluated only when the check fails, so only on a
    // non-empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, c.frame);
    EXPECT_EQ(events[0].event.kind, c.kind);
    EXPECT_EQ(events[0].event.code, c.code);
    EXPECT_EQ(events[0].event.value, c.value);
    EXPECT_EQ(events[0].event.dx, c.dx);
    EXPECT_EQ(events[0].event.dy, c.dy);
  }
}

// A press yields a down at its frame and an up one frame later, but at LONG_MAX the up stays on
// the same frame rather than overflow; a null problems pointer is accepted.
TEST(InputScript, PressGoesUpAFrameLaterExceptAtTheLastFrame) {
  struct Case {
    const char* text;
    long down, up;
  } cases[] = {{"4 press Space", 4, 5}, {"9223372036854775807 press Space", LONG_MAX, LONG_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ScriptEvent> events = ParseInputScript(c.text, nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.kind, EventKind::KeyDown);
    EXPECT_EQ(events[0].frame, c.down);
    EXPECT_EQ(events[1].event.kind, EventKind::KeyUp);
    EXPECT_EQ(events[1].frame, c.up);
  }
}

// Events are sorted stably by frame: "5 down a, 2 down b, 5 up a, 2 up b" comes out as b down, b
// up, a down, a up, and blank and comment-only lines add nothing.
TEST(InputScript, EventsAreOrderedByFrameKeepingTheirOrderWithinOne) {
  std::vector<ScriptEvent> events =
      ParseInputScript("5 down a\n2 down b\n5 up a\n\n# only a comment\n2 up b\n", nullptr);
  ASSERT_EQ(events.size(), 4u);
  const int codes[] = {0x30, 0x30, 0x1E, 0x1E};
  const EventKind kinds[] = {EventKind::KeyDown, EventKind::KeyUp, EventKind::KeyDown,
                             EventKind::KeyUp};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].event.code, codes[i]) << i;
    EXPECT_EQ(events[i].event.kind, kinds[i]) << i;
  }
}

struct BadLine {
  const char* text;
  const char* why;
};

TEST(InputScript, LinesThatCannotBeReadAreLeftOutWithTheirNumber) {
  const BadLine cases[] = {
      {"nonsense", "frame number"},
      {"-1 down a", "frame number"},
      {"9223372036854775808 down a", "frame number"},
      {"1x down a", "frame number"},
      {"5", "expected an event"},
      {"1 down NoSuchKey", "unknown key"},
      {"1 down", "one key"},
      {"1 down a b", "one key"},
      {"1 mouse 2147483648 0", "mouse needs"},
      {"1 mouse 1", "mouse needs"},
      {"1 mouse 1 2 3", "mouse needs"},
      {"1 button left", "button needs"},
      {"1 button side down", "button needs"},
      {"1 wheel lots", "wheel needs"},
      {"1 joy axis 8 0", "joy axis"},
      {"1 joy axis 0 99999999999", "joy axis"},
      {"1 joy button 32 down", "joy button"},
      {"1 joy button 0 sideways", "joy button"},
      {"1 joy", "joy needs"},
      {"1 joy attach now", "joy needs"},
      {"1 close now", "nothing after"},
      {"1 capslock", "on or off"},
      {"1 numlock maybe", "on or off"},
      {"1 numlock on now", "on or off"},
      {"1 jump", "unknown event"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    std::string text = std::string("0 down z\n") + c.text + "\n";
    std::vector<ScriptEvent> events = ParseInputScript(text, &problems);
    EXPECT_EQ(events.size(), 1u);  // the good line only
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("line 2: ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(c.why), std::string::npos) << problems[0];
  }
}

// Joins the name directly onto the test temporary folder path.
std::string Scratch(const std::string& name) { return ::testing::TempDir() + name; }

TEST(InputScriptFile, ReadsAFileWhole) {
  const std::string path = Scratch("script_whole.txt");
  std::ofstream(path) << "1 down a\n2 up a\n";
  std::string text, error;
  // The whole file comes back byte for byte, its newlines included.
  ASSERT_TRUE(zarn::host::ReadInputScript(path, &text, &error)) << error;
  EXPECT_EQ(text, "1 down a\n2 up a\n");
}

// A folder, a file over the limit, a missing file and endless devices are all refused with a
// reason, and the output text, which starts as "old", is left empty.
TEST(InputScriptFile, RefusesWhatIsNoScript) {
  const std::string folder = Scratch("script_folder");
  ::mkdir(folder.c_str(), 0777);
  // A file that claims far more than any script needs, without taking the disk.
  const std::string huge = Scratch("script_huge.txt");
  { std::ofstream(huge) << "1 down a\n"; }
  // Extends the file to exactly one byte past kMaxScriptBytes, the smallest size that must be
  // refused.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(zarn::host::kMaxScriptBytes) + 1), 0);
  const std::string missing = Scratch("no_such_script.txt");
  ::unlink(missing.c_str());
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {folder, "folder"},
      {huge, "longer than"},
      {missing, "No such file"},
      {"/dev/zero", "longer than"},     // never ends
      {"/dev/urandom", "longer than"},  // never ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "old", error;
    EXPECT_FALSE(zarn::host::ReadInputScript(c.path, &text, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_TRUE(text.empty());
  }
}

// The limit is inclusive: a file of exactly kMaxScriptBytes is read whole, and writing it in
// binary mode keeps its size exact.
TEST(InputScriptFile, AScriptOfTheLargestSizeIsRead) {
  const std::string path = Scratch("script_full.txt");
  std::string full(zarn::host::kMaxScriptBytes, '#');
  full.back() = '\n';
  { std::ofstream(path, std::ios::binary) << full; }
  std::string text, error;
  EXPECT_TRUE(zarn::host::ReadInputScript(path, &text, &error)) << error;
  EXPECT_EQ(text.size(), zarn::host::kMaxScriptBytes);
  ::unlink(path.c_str());
}

}  // namespace
