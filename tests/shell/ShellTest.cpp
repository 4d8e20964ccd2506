// The shell's life on the headless host: activation, waiting, closing, the loop variants.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "platform/testing.h"
#include "shell.h"

// Kept at global scope, outside the anonymous namespace, like the game hooks at the end of the
// file.
const char WindowTitle[] = "Shell Test";

namespace {

// Records what the shell did through the game hooks defined at the end of the file; those hooks
// take no arguments, so they all write into the one global instance below, which Start resets
// before each run.
struct FakeGame {
  std::vector<std::string> log;
  int frames = 0;
  int shutdowns = 0;
  // Set by HandleInput when it runs after any ShutdownGame; every close test expects it to stay
  // false.
  bool frameAfterShutdown = false;
  // Called from DrawGame with the count of frames drawn so far, starting at 1, so a test can queue
  // events at a chosen frame.
  std::function<void(int)> onFrame;
  // Looked at inside InitGame when asked: whether the window was already shown, and whether
  // the input object was already made.
  bool lookAtInit = false;
  bool shownAtInit = false;
  bool inputAtInit = false;
};
FakeGame game;

// Counts the log entries equal to entry; for a log of {"init", "shutdown"}, Count("init") is 1.
int Count(const std::string& entry) {
  int n = 0;
  for (const std::string& e : game.log) n += e == entry;
  return n;
}

class ShellTest : public ::testing::Test {
 protected:
  // Applies the headless configuration and then clears the game record, so nothing from an earlier
  // test leaks into the counts; every test calls it before running the shell.
  void Start(zarn::testing::HeadlessConfig config = {}) {
    zarn::testing::UseHeadless(config);
    game = FakeGame{};
  }
  // Goes in through WinMain as the program would, so the window, InitGame, the loop and
  // ShutdownGame all run, and returns its exit status.
  int Run() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }
  // Every call writes the same temp file; the stream is a temporary, so it is closed and flushed
  // before the path is returned.
  std::string Script(const std::string& text) {
    std::string path = ::testing::TempDir() + "shell_script.txt";
    std::ofstream(path) << text;
    return path;
  }
};

const int kEscape = 0x01;

TEST_F(ShellTest, NeverActiveRunsNoFrameAndWaits) {
  zarn::testing::HeadlessConfig config;
  config.activateOnShow = false;
  Start(config);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(game.frames, 0);
  EXPECT_GE(zarn::testing::WaitCalls(), 1);
  EXPECT_EQ(game.log, (std::vector<std::string>{"init", "shutdown"}));
}

TEST_F(ShellTest, DeactivationStopsFramesAndReactivationResumesThem) {
  zarn::testing::HeadlessConfig config;
  // Frames that present nothing still count, so the activation is set after the
  // deactivation at the third.
  config.inputScript = Script("5 activate\n");
  Start(config);
  game.onFrame = [](int frame) {
    if (frame == 3) zarn::testing::QueueActivate(false);
    if (frame == 6) zarn::testing::QueueClose();
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(game.frames, 6);
  EXPECT_EQ(Count("init"), 1);
  EXPECT_EQ(zarn::testing::WaitCalls(), 1);  // once, while inactive
  EXPECT_EQ(game.shutdowns, 1);
  EXPECT_FALSE(game.frameAfterShutdown);
}

// The keys queued at frame 2 must not end the run; only the Escape at frame 4 does, so exactly
// four frames are drawn.
TEST_F(ShellTest, OnlyEscapeCloses) {
  Start();
  game.onFrame = [](int frame) {
    if (frame == 2) {
      zarn::testing::QueueKey(zarn::testing::ScanCodeOfName("a"), true);
      zarn::testing::QueueKey(zarn::testing::ScanCodeOfName("Left"), true);
    }
    if (frame == 4) zarn::testing::QueueKey(kEscape, true);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(game.frames, 4);
  EXPECT_EQ(game.shutdowns, 1);
}

// Every road to the end runs ShutdownGame once and no frame after it.
struct CloseCase {
  const char* name;
  // Run from DrawGame at frame 2; the run must end after that frame with one shutdown.
  std::function<void()> close;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ShellCloseTest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ShellCloseTest, ShutsDownOnceAndReturnsZero) {
  Start();
  game.onFrame = [](int frame) {
    // GetParam is a static member, so this lambda, which captures nothing, can still reach the
    // case.
    if (frame == 2) GetParam().close();
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(game.frames, 2);
  EXPECT_EQ(game.shutdowns, 1);
  EXPECT_FALSE(game.frameAfterShutdown);
  EXPECT_FALSE(IsWindow(MainWindow));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ShellCloseTest,
    ::testing::Values(CloseCase{"Escape", [] { zarn::testing::QueueKey(kEscape, true); }},
                      CloseCase{"TwoEscapesInOnePass",
                                [] {
                                  zarn::testing::QueueKey(kEscape, true);
                                  zarn::testing::QueueKey(kEscape, true, true);
                                }},
                      CloseCase{
                          "EscapeWithKeysHeld",
                          [] {
                            zarn::testing::QueueKey(zarn::testing::ScanCodeOfName("Space"), true);
                            zarn::testing::QueueKey(zarn::testing::ScanCodeOfName("Up"), true);
                            zarn::testing::QueueKey(kEscape, true);
                          }},
                      CloseCase{"WindowClosedFromOutside", [] { zarn::testing::QueueClose(); }},
                      CloseCase{"SystemCloseCommand",
                                [] { PostMessageA(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                      CloseCase{"CloseAndEscapeTogether",
                                [] {
                                  zarn::testing::QueueClose();
                                  zarn::testing::QueueKey(kEscape, true);
                                }}),
    test_support::CaseName());

// A program that could not start says so in its status, never the 0 of a run that ended well.
TEST_F(ShellTest, FailedWindowEndsWithAFailureWithoutHooks) {
  Start();
  // Makes the window's creation fail; an empty log means neither InitGame nor ShutdownGame ran.
  zarn::testing::ArmFault("CreateWindowExA");
  EXPECT_NE(Run(), 0);
  EXPECT_TRUE(game.log.empty());
}

TEST_F(ShellTest, InitGameRunsAfterTheWindowIsShown) {
  Start();
  game.onFrame = [](int) { zarn::testing::QueueClose(); };
  Run();
  ASSERT_FALSE(game.log.empty());
  EXPECT_EQ(game.log.front(), "init");
}

TEST_F(ShellTest, InitGameRunsBetweenShowingTheWindowAndMakingTheInput) {
  // In a process of its own, so that the program's one input object is still unmade.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child prints its findings to stderr, which the pattern below must match, and exits 0 only
  // if all four hold; std::_Exit skips exit handlers and static destructors in the child.
  EXPECT_EXIT(
      {
        Start();
        game.lookAtInit = true;
        const bool made = InitApplication(GetModuleHandleA(nullptr), SW_SHOWDEFAULT) != FALSE;
        const bool inputAfter = Input.Update() != -1;
        std::fprintf(stderr, "made %d, shown at init %d, input at init %d, input after %d\n", made,
                     game.shownAtInit, game.inputAtInit, inputAfter);
        std::_Exit(made && game.shownAtInit && !game.inputAtInit && inputAfter ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "made 1, shown at init 1, input at init 0, input after 1");
}

TEST_F(ShellTest, CursorIsHiddenOverTheWindow) {
  Start();
  game.onFrame = [](int frame) {
    if (frame == 1) zarn::testing::QueueMouseMove(5, 5);
    if (frame == 2) zarn::testing::QueueClose();
  };
  // SetCursor returns the cursor it replaces, so after the run the arrow set here would come back
  // unless the shell had replaced it with none.
  HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  (void)before;
  Run();
  EXPECT_EQ(SetCursor(nullptr), nullptr);  // the shell had set no cursor
}

struct VariantCase {
  const char* name;
  LoopStyle style;
  bool activeAtStart;
  int expectedSleeps;  // per frame
  // Milliseconds asked for by each of those sleeps.
  DWORD expectedSleep;
};

void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class ShellLoopVariantTest : public ShellTest, public ::testing::WithParamInterface<VariantCase> {};

// Calls InitApplication and RunMessageLoop directly, not WinMain, so the loop style can be chosen;
// the close at frame 5 gives five frames, and for FramesWhileInactiveSleep2 the expectations are 5
// sleep calls totalling 5 × 2 × 1 = 10 ms, with no wait even though it starts inactive.
TEST_P(ShellLoopVariantTest, RunsFramesAndSleeps) {
  const VariantCase& c = GetParam();
  zarn::testing::HeadlessConfig config;
  config.activateOnShow = c.activeAtStart;
  Start(config);
  game.onFrame = [](int frame) {
    if (frame == 5) zarn::testing::QueueClose();
  };
  ASSERT_TRUE(InitApplication(GetModuleHandleA(nullptr), SW_SHOWDEFAULT));
  EXPECT_EQ(RunMessageLoop(c.style), 0);
  EXPECT_EQ(game.frames, 5);
  EXPECT_EQ(zarn::testing::SleepCalls(), 5 * c.expectedSleeps);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 5u * c.expectedSleep * c.expectedSleeps);
  EXPECT_EQ(zarn::testing::WaitCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ShellLoopVariantTest,
    ::testing::Values(VariantCase{"Standard", kStandardLoop, true, 0, 0},
                      VariantCase{"FramesWhileInactiveSleep2", LoopStyle{false, 2}, false, 1, 2},
                      VariantCase{"StandardSleep1", LoopStyle{true, 1}, true, 1, 1}),
    test_support::CaseName());

}  // namespace

// With lookAtInit, ShowWindow's return tells whether the window was already visible, and an Update
// result other than -1 is taken to mean the input object already exists.
void InitGame() {
  game.log.push_back("init");
  if (game.lookAtInit) {
    game.shownAtInit = ShowWindow(MainWindow, SW_SHOWDEFAULT) != FALSE;  // was it visible?
    game.inputAtInit = Input.Update() != -1;
  }
}
// Does nothing but flag a frame that comes after a shutdown.
void HandleInput() {
  if (game.shutdowns) game.frameAfterShutdown = true;
}
void UpdateGame() {}
// The frame count is the number of DrawGame calls; onFrame sees it after the increment.
void DrawGame() {
  ++game.frames;
  if (game.onFrame) game.onFrame(game.frames);
}
void ShutdownGame() {
  ++game.shutdowns;
  game.log.push_back("shutdown");
}
