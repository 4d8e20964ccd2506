// Shared by the input tests: a headless machine with one shown window, and an input object
// whose fields the tests may read.
#pragma once

#include <gtest/gtest.h>

#include "dinput/inspect.h"
#include "input/ZarnInput.h"
#include "platform/dinput.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace input_test {

// Platform scan codes of the keys the tests press.
enum Scan : int {
  kEscape = 0x01,
  kOne = 0x02,
  kA = 0x1E,
  kS = 0x1F,
  kZ = 0x2C,
  kLeftShift = 0x2A,
  kSpace = 0x39,
  kLeftArrow = 0xCB,
};

inline LRESULT TestWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// Exposes the object's fields and internal steps.
class TestInput : public ZarnInput {
 public:
  using ZarnInput::accelFactor1;
  using ZarnInput::accelFactor2;
  using ZarnInput::accelThreshold1;
  using ZarnInput::accelThreshold2;
  using ZarnInput::directInput;
  using ZarnInput::joystickActive;
  using ZarnInput::joystickDevice;
  using ZarnInput::joystickMaxX;
  using ZarnInput::joystickRawX;
  using ZarnInput::joystickSubtype;
  using ZarnInput::joystickX;
  using ZarnInput::keyboardDevice;
  using ZarnInput::keyNames;
  using ZarnInput::lastPressedScan;
  using ZarnInput::mouseActive;
  using ZarnInput::mouseDevice;
  using ZarnInput::mouseMaxX;
  using ZarnInput::mouseMaxY;
  using ZarnInput::mouseMinX;
  using ZarnInput::mouseMinY;
  using ZarnInput::mouseSensitivity;
  using ZarnInput::scanTable;
  using ZarnInput::shiftTable;
  using ZarnInput::wheelDown;
  using ZarnInput::wheelDownNotches;
  using ZarnInput::wheelUp;
  using ZarnInput::wheelUpNotches;
  using ZarnInput::window;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }

  // A fresh machine; with `active` the window becomes the active application. Without `pump`
  // the message queue has not yet taken in what showing the window did.
  void Start(bool active, bool joystick = false, bool pump = true) {
    zarn::testing::HeadlessConfig config;
    config.activateOnShow = active;
    zarn::testing::UseHeadless(config);
    if (joystick) zarn::testing::QueueJoystickAttached(true);
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = "InputTest";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "InputTest", "InputTest", WS_POPUP, 0, 0, 640, 480, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    if (pump) Pump();
    baseline = zarn::dinput::LiveObjects();
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  static void Activate(bool active) {
    zarn::testing::QueueActivate(active);
    Pump();
  }

  static void Key(int scan, bool down) { zarn::testing::QueueKey(scan, down); }

  HRESULT CreateInput(TestInput* in) { return in->Create(GetModuleHandleA(nullptr), window); }

  static zarn::dinput::DeviceView View(IUnknown* device) {
    zarn::dinput::DeviceView view;
    EXPECT_TRUE(zarn::dinput::Inspect(device, &view));
    return view;
  }

  // Key codes whose state is not 0.
  static std::vector<int> DownCodes(const ZarnInput& in) {
    std::vector<int> codes;
    for (int c = 0; c < ZarnInput::kKeyCodes; ++c)
      if (in.GetKeyState(static_cast<WORD>(c)) != 0) codes.push_back(c);
    return codes;
  }

  HWND window = nullptr;
  int baseline = 0;  // stand-in objects alive before the test made any
};

}  // namespace input_test
