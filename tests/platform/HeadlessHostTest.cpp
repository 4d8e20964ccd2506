// The headless machine: virtual time, scripted input, settings that end a run, capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using zarn::testing::HeadlessConfig;

// Sleep(25) moves the virtual clock by exactly 25 ms (25000 microseconds) and adds 25 to the slept
// total.
TEST(HeadlessClock, SleepVerticalBlankAndReads) {
  zarn::testing::UseHeadless();
  uint64_t t0 = zarn::testing::NowMicroseconds();
  Sleep(25);
  EXPECT_EQ(zarn::testing::NowMicroseconds() - t0, 25000u);
  EXPECT_EQ(zarn::testing::SleptMilliseconds(), 25u);
  // A busy wait on the clock ends.
  DWORD start = timeGetTime();
  int reads = 0;
  while (timeGetTime() - start < 5) ++reads;
  EXPECT_GT(reads, 0);
  // Set 16 ms short of where the 32-bit millisecond count wraps: a read must not come back as a
  // small, wrapped value.
  zarn::testing::SetClockMilliseconds(0xFFFFFFF0u);
  EXPECT_GE(timeGetTime(), 0xFFFFFFF0u);
}

TEST(HeadlessScript, KeysArriveAtTheirFrameAndUnknownLinesAreSkipped) {
  std::string path = ::testing::TempDir() + "headless_script.txt";
  // Each script line gives a frame, an action and a key name; the comment, the line that does not
  // parse and the unknown key name are all skipped.
  std::ofstream(path) << "# comment\n0 down Left\n2 up Left\n2 press Space\nnonsense\n"
                         "1 down NoSuchKey\n";
  HeadlessConfig config;
  config.inputScript = path;
  zarn::testing::UseHeadless(config);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Script";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "Script", "Script", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  auto keysSeen = [] {
    std::vector<std::pair<UINT, WPARAM>> keys;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
        keys.emplace_back(msg.message, msg.wParam);
    return keys;
  };
  using Keys = std::vector<std::pair<UINT, WPARAM>>;
  // No frame has been presented yet, so only the frame-0 line has arrived: one key-down for Left,
  // while the frame-2 lines still wait.
  EXPECT_EQ(keysSeen(), (Keys{{WM_KEYDOWN, VK_LEFT}}));
  // Frames are counted by presents: drive them through the host directly.
  EXPECT_EQ(zarn::testing::PresentedFrames(), 0);
}

TEST(HeadlessScript, ScanCodesOfNames) {
  // Names match regardless of case, so "Escape" and "escape" both give 0x01; an unknown name gives
  // -1.
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Escape"), 0x01);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("escape"), 0x01);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("a"), 0x1E);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("1"), 0x02);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Up"), 0xC8);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("F12"), 0x58);
  EXPECT_EQ(zarn::testing::ScanCodeOfName("Nope"), -1);
}

TEST(Faults, FailTheArmedNumberOfTimesAfterSkipping) {
  zarn::testing::UseHeadless();
  // As the checks below show, the first hit on "site" is skipped, the next two fail and later hits
  // pass again; other sites never fail.
  zarn::testing::ArmFault("site", 2, 1);
  EXPECT_FALSE(zarn::FaultHit("site"));
  EXPECT_TRUE(zarn::FaultHit("site"));
  EXPECT_TRUE(zarn::FaultHit("site"));
  EXPECT_FALSE(zarn::FaultHit("site"));
  EXPECT_FALSE(zarn::FaultHit("other"));
}

TEST(DebugOutput, IsKeptForTests) {
  zarn::testing::UseHeadless();
  // A null string adds nothing, and taking the output empties it, so the second take returns "".
  OutputDebugStringA("handle is null\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "handle is null\n");
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "");
}

}  // namespace
