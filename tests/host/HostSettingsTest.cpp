// The host settings: every value a setting takes, and every value it cannot take reported
// with the setting's name and what it takes.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/common/settings.h"

namespace {

using zarn::host::ParseSettings;
using zarn::host::Scaling;
using zarn::host::Settings;

// Wraps ParseSettings with a lookup into the given map, so a name missing from the map reads as
// unset (nullptr); the returned pointer points into the map, which outlives the whole
// ParseSettings call.
Settings Parse(const std::map<std::string, std::string>& env, std::vector<std::string>* problems) {
  return ParseSettings(
      [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      problems);
}

// An empty ZARN_FRAMES counts as not set, reporting no problem and leaving frames at -1, and a
// name that is no setting, like UNRELATED, is ignored.
TEST(HostSettings, DefaultsWhenNothingIsSet) {
  std::vector<std::string> problems;
  Settings s = Parse({{"ZARN_FRAMES", ""}, {"UNRELATED", "x"}}, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.host, "sdl");
  EXPECT_FALSE(s.windowed);
  EXPECT_EQ(s.frames, -1);
  EXPECT_EQ(s.captureEvery, 1);
  EXPECT_EQ(s.pixelFormat, 565);
  EXPECT_EQ(s.scaling, Scaling::Fill);
  EXPECT_FALSE(s.debugOutput);
  EXPECT_TRUE(s.captureDir.empty());
  EXPECT_TRUE(s.inputScript.empty());
}

// One accepted value of one setting, with a check of what the parsed Settings must then hold.
struct Good {
  const char* name;
  const char* value;
  bool (*holds)(const Settings&);
};

// Host names and yes/no words are taken in any case ("Headless" gives "headless", "TRUE" gives
// windowed), and ZARN_FRAMES reaches LONG_MAX, written here as the largest 64-bit value.
TEST(HostSettings, ValuesThatAreTaken) {
  const Good cases[] = {
      {"ZARN_HOST", "headless", [](const Settings& s) { return s.host == "headless"; }},
      {"ZARN_HOST", "Headless", [](const Settings& s) { return s.host == "headless"; }},
      {"ZARN_HOST", "sdl", [](const Settings& s) { return s.host == "sdl"; }},
      {"ZARN_WINDOWED", "1", [](const Settings& s) { return s.windowed; }},
      {"ZARN_WINDOWED", "yes", [](const Settings& s) { return s.windowed; }},
      {"ZARN_WINDOWED", "TRUE", [](const Settings& s) { return s.windowed; }},
      {"ZARN_WINDOWED", "on", [](const Settings& s) { return s.windowed; }},
      {"ZARN_WINDOWED", "0", [](const Settings& s) { return !s.windowed; }},
      {"ZARN_WINDOWED", "off", [](const Settings& s) { return !s.windowed; }},
      {"ZARN_FRAMES", "1", [](const Settings& s) { return s.frames == 1; }},
      {"ZARN_FRAMES", "600", [](const Settings& s) { return s.frames == 600; }},
      {"ZARN_FRAMES", "9223372036854775807",
       [](const Settings& s) { return s.frames == LONG_MAX; }},
      {"ZARN_CAPTURE_EVERY", "10", [](const Settings& s) { return s.captureEvery == 10; }},
      {"ZARN_PIXEL_FORMAT", "555", [](const Settings& s) { return s.pixelFormat == 555; }},
      {"ZARN_PIXEL_FORMAT", "32", [](const Settings& s) { return s.pixelFormat == 32; }},
      {"ZARN_SCALE", "fill", [](const Settings& s) { return s.scaling == Scaling::Fill; }},
      {"ZARN_SCALE", "whole", [](const Settings& s) { return s.scaling == Scaling::Whole; }},
      {"ZARN_DEBUG", "1", [](const Settings& s) { return s.debugOutput; }},
      {"ZARN_DEBUG", "no", [](const Settings& s) { return !s.debugOutput; }},
      {"ZARN_CAPTURE", "/tmp/frames",
       [](const Settings& s) { return s.captureDir == "/tmp/frames"; }},
      {"ZARN_INPUT", "keys.txt", [](const Settings& s) { return s.inputScript == "keys.txt"; }},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::vector<std::string> problems;
    Settings s = Parse({{c.name, c.value}}, &problems);
    // The streamed message is evaluated only when the expectation fails, so front() is called only
    // on a non-empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(c.holds(s));
  }
}

// One rejected value, and a fragment the problem message must contain to say what the setting
// takes.
struct Bad {
  const char* name;
  const char* value;
  const char* accepted;  // part of what the message says the setting takes
};

// Each case must give exactly one problem that names the setting, quotes the value in single
// quotes and says what is taken; a leading space, "+5", "1e3" and one past LONG_MAX are not whole
// numbers, while "-1" and "0" read as numbers but fail the "1 or more" range.
TEST(HostSettings, ValuesThatCannotBeReadAreReportedByName) {
  const Bad cases[] = {
      {"ZARN_FRAMES", "abc", "whole number"},
      {"ZARN_FRAMES", "-1", "1 or more"},
      {"ZARN_FRAMES", "0", "1 or more"},
      {"ZARN_FRAMES", "5x", "whole number"},
      {"ZARN_FRAMES", " 5", "whole number"},
      {"ZARN_FRAMES", "+5", "whole number"},
      {"ZARN_FRAMES", "1e3", "whole number"},
      {"ZARN_FRAMES", "9223372036854775808", "whole number"},
      {"ZARN_FRAMES", "99999999999999999999999", "whole number"},
      {"ZARN_CAPTURE_EVERY", "0", "1 or more"},
      {"ZARN_CAPTURE_EVERY", "every", "1 or more"},
      {"ZARN_PIXEL_FORMAT", "abc", "565, 555 or 32"},
      {"ZARN_PIXEL_FORMAT", "7", "565, 555 or 32"},
      {"ZARN_PIXEL_FORMAT", "5650", "565, 555 or 32"},
      {"ZARN_HOST", "x11", "sdl or headless"},
      {"ZARN_WINDOWED", "maybe", "yes"},
      {"ZARN_DEBUG", "2", "yes"},
      {"ZARN_SCALE", "2", "whole"},
      {"ZARN_SCALE", "stretch", "fill"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::vector<std::string> problems;
    Settings s = Parse({{c.name, c.value}}, &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.name), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(std::string("'") + c.value + "'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.accepted), std::string::npos) << problems[0];
    // A value that cannot be read never becomes a value of its own.
    EXPECT_EQ(s.frames, -1);
    // All three numeric defaults are checked whichever setting the case sets, so a rejected value
    // leaves every one of them at -1, 565 and 1.
    EXPECT_EQ(s.pixelFormat, 565);
    EXPECT_EQ(s.captureEvery, 1);
  }
}

// Parsing does not stop at the first bad value: two unreadable settings give two problems, in the
// order checked, and the valid ZARN_HOST adds none.
TEST(HostSettings, EveryUnreadableSettingIsReported) {
  std::vector<std::string> problems;
  Parse({{"ZARN_FRAMES", "abc"}, {"ZARN_PIXEL_FORMAT", "abc"}, {"ZARN_HOST", "headless"}},
        &problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("ZARN_FRAMES"), std::string::npos);
  EXPECT_NE(problems[1].find("ZARN_PIXEL_FORMAT"), std::string::npos);
}

// ZARN_HOST takes the name of every backend in the table, and a word it cannot take is told
// with all of them.
TEST(HostSettings, TheHostIsNamedFromTheTableOfBackends) {
  // One problems vector is shared by every parse below, so the empty check after the loop covers
  // every backend name, and the later size of 1 counts only the x11 problem.
  std::vector<std::string> problems;
  for (size_t i = 0; i < zarn::host::kBackendCount; ++i) {
    const std::string name = zarn::host::kBackends[i].name;
    SCOPED_TRACE(name);
    EXPECT_EQ(Parse({{"ZARN_HOST", name}}, &problems).host, name);
    // FindBackend returns the address of the table entry itself, not a copy.
    EXPECT_EQ(zarn::host::FindBackend(name), &zarn::host::kBackends[i]);
  }
  EXPECT_TRUE(problems.empty());
  // With nothing set, the host is the first backend in the table.
  EXPECT_EQ(Parse({}, &problems).host, zarn::host::kBackends[0].name);
  EXPECT_EQ(zarn::host::FindBackend("x11"), nullptr);
  Parse({{"ZARN_HOST", "x11"}}, &problems);
  ASSERT_EQ(problems.size(), 1u);
  // The single problem for an unknown host lists the name of every backend in the table.
  for (size_t i = 0; i < zarn::host::kBackendCount; ++i)
    EXPECT_NE(problems[0].find(zarn::host::kBackends[i].name), std::string::npos) << problems[0];
}

// A text, the inclusive range [least, most] it must fall in, whether it is read, and the value
// expected.
struct Number {
  const char* text;
  long least, most;
  bool ok;
  long value;
};

// ReadWholeNumber takes only an optional minus sign and digits within inclusive bounds: "007"
// gives 7, while "", "-", "1 " and "0x1" fail; at the edges, "-9223372036854775808" is exactly
// LONG_MIN and is taken, but one below it fails instead of wrapping.
TEST(HostSettings, WholeNumbers) {
  const Number cases[] = {
      {"0", 0, 10, true, 0},
      {"10", 0, 10, true, 10},
      {"11", 0, 10, false, 0},
      {"-1", 0, 10, false, 0},
      {"-1", -5, 5, true, -1},
      {"-", -5, 5, false, 0},
      {"", 0, 10, false, 0},
      {"007", 0, 10, true, 7},
      {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
      {"2147483648", INT_MIN, INT_MAX, false, 0},
      {"-9223372036854775808", LONG_MIN, LONG_MAX, true, LONG_MIN},
      {"-9223372036854775809", LONG_MIN, LONG_MAX, false, 0},
      {"9223372036854775807", LONG_MIN, LONG_MAX, true, LONG_MAX},
      {"9223372036854775808", LONG_MIN, LONG_MAX, false, 0},
      {"1 ", 0, 10, false, 0},
      {"0x1", 0, 10, false, 0},
  };
  for (const Number& c : cases) {
    SCOPED_TRACE(c.text);
    // A sentinel that must survive every failed read, showing that the output is written only on
    // success.
    long value = 12345;
    EXPECT_EQ(zarn::host::ReadWholeNumber(c.text, c.least, c.most, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345);
  }
}

}  // namespace
