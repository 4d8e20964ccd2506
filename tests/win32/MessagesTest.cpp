// Windows and the message queue of the stand-in.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// The messages RecordingProc received, in order.
std::vector<UINT> seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(message);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::HeadlessConfig config;
    config.activateOnShow = false;
    zarn::testing::UseHeadless(config);
    seen.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&wc), 0);
    hwnd = CreateWindowExA(WS_EX_TOPMOST, "recorder", "Recorder", WS_POPUP, 0, 0, 320, 200, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Cleared again so that the messages sent during window creation are not counted.
    seen.clear();
  }
  // Dispatches everything waiting; returns false once WM_QUIT is fetched.
  bool Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Drain stops at WM_QUIT without dispatching it, and leaves any later messages in the queue.
      if (msg.message == WM_QUIT) return false;
      DispatchMessageA(&msg);
    }
    return true;
  }
  HWND hwnd = nullptr;
};

// PM_NOREMOVE returns the message but leaves it queued. GetMessageA then fetches the same message,
// with wParam 7 and lParam 9, and the queue is empty afterwards.
TEST_F(MessagesTest, PeekWithoutRemoveLeavesTheMessage) {
  PostMessageA(hwnd, WM_USER, 7, 9);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(msg.lParam, 9);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// The quit is posted first but comes last. GetMessageA returns false for WM_QUIT, which carries
// the exit code in wParam.
TEST_F(MessagesTest, QuitWaitsBehindOtherMessagesAndCarriesTheCode) {
  PostQuitMessage(3);
  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

// The first WM_CLOSE reaches DefWindowProcA, which destroys the window and sends WM_DESTROY. The
// second close and WM_USER are addressed to a window that no longer exists, so they are never
// dispatched.
TEST_F(MessagesTest, CloseDestroysOnceAndDropsLaterMessages) {
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  PostMessageA(hwnd, WM_USER, 0, 0);
  Drain();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

// Activation arrives as WM_ACTIVATEAPP followed by WM_SETCURSOR. Scan code 0x01 becomes VK_ESCAPE,
// with the scan code in bits 16 to 23. 0xCB, which has bit 7 set, becomes VK_LEFT with bit 24 set.
TEST_F(MessagesTest, HostEventsBecomeMessages) {
  ShowWindow(hwnd, SW_SHOW);
  zarn::testing::QueueActivate(true);
  zarn::testing::QueueKey(0x01, true);
  zarn::testing::QueueKey(0xCB, false);
  zarn::testing::QueueClose();
  std::vector<MSG> got;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_ACTIVATEAPP));
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_SETCURSOR));
  EXPECT_EQ(got[2].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ((got[2].lParam >> 16) & 0xFF, 0x01);
  EXPECT_EQ(got[3].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(VK_LEFT));
  EXPECT_EQ((got[3].lParam >> 24) & 1, 1);  // extended key
  EXPECT_EQ(got[4].message, static_cast<UINT>(WM_CLOSE));
}

// Nothing is queued and no host event is waiting, so the machine delivers a close. Drain
// dispatches it, and the window is destroyed.
TEST_F(MessagesTest, WaitMessageWithNothingToComeClosesTheWindow) {
  WaitMessage();
  Drain();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagesTest, WindowGeometry) {
  RECT r;
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 200);
  // The client origin maps to the window position (10, 20) and the client area takes the whole 640
  // by 480, so this WS_POPUP window has no border.
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOP, 10, 20, 640, 480, SWP_SHOWWINDOW));
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(MessagesTest, UnknownClassMakesNoWindow) {
  EXPECT_EQ(
      CreateWindowExA(0, "Nobody", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

}  // namespace
