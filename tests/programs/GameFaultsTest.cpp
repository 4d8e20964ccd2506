// Each game with one of the services it uses failing from its start: the input devices, the
// sound device or its buffers, or the memory for its pictures. Whatever fails, the game keeps
// presenting frames while keys are pressed, and Escape still closes it. Built into every
// game's test; each case runs in a process of its own, so that the program's one input object
// is new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "InProcessGame.h"
#include "platform/testing.h"

namespace {

struct FaultCase {
  const char* name;
  std::vector<std::pair<const char*, int>> sites;  // each failing this many times
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr int kAlways = 1 << 30;

// Plays the game with the faults armed; exits 0 when frames kept coming and Escape closed it.
[[noreturn]] void PlayThrough(const FaultCase& c) {
  const std::vector<std::set<std::string>> keys = {
      {"Up"}, {"Up", "Left"}, {"Right"}, {"Space"}, {"Down"}, {"1"}, {"2"}, {"3"}, {"4"}, {}};
  long shown = -1;
  bool closed = false;
  {
    in_process::Game game;
    game.Start(GAME_DATA, zarn::testing::HeadlessConfig(), [&c] {
      for (const auto& [site, times] : c.sites) zarn::testing::ArmFault(site, times);
    });
    const long before = zarn::testing::PresentedFrames();
    for (int frame = 0; frame < 40; ++frame) game.Frame(keys[frame % keys.size()]);
    shown = zarn::testing::PresentedFrames() - before;
    closed = game.CloseWithEscape();
  }
  std::fprintf(stderr, "%ld frames shown, %s\n", shown, closed ? "closed" : "still open");
  std::exit(shown == 40 && closed ? 0 : 1);  // a normal exit, so that leaks are looked for
}

class GameFaultsTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GameFaultsTest, KeepsRunningAndEscapeCloses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayThrough(GetParam()), ::testing::ExitedWithCode(0), "40 frames shown, closed");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GameFaultsTest,
    ::testing::Values(FaultCase{"NoInputAtAll", {{"DirectInputCreateA", 1}}},
                      FaultCase{"NoKeyboard", {{"CreateDevice.Keyboard", 1}}},
                      FaultCase{"NoMouse", {{"CreateDevice.Mouse", 1}}},
                      FaultCase{"KeyboardNeverAcquired", {{"Acquire.Keyboard", kAlways}}},
                      FaultCase{"KeyboardReadsFail", {{"GetDeviceState.Keyboard", kAlways}}},
                      FaultCase{"NoSoundDevice", {{"DirectSoundCreate", 1}}},
                      FaultCase{"NoSoundBuffers", {{"CreateSoundBuffer", kAlways}}},
                      FaultCase{"NoVoiceCopies", {{"DuplicateSoundBuffer", kAlways}}},
                      FaultCase{"SoundsNeverPlay", {{"Play", kAlways}}},
                      FaultCase{"NoMemoryForPictures",
                                {{"ddraw.CreateSurface.video", kAlways},
                                 {"ddraw.CreateSurface.system", kAlways}}},
                      FaultCase{"NoMemoryForFiles", {{"GlobalAlloc", kAlways}}},
                      FaultCase{"FilesCannotBeRead", {{"ReadFile", kAlways}}}),
    test_support::CaseName());

}  // namespace
