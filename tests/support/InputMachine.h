// Shared by the tests of the input services: a headless machine with one shown window, keys
// pressed on it, and the stand-in's view of its input devices.
#pragma once

#include <gtest/gtest.h>

#include "HeadlessWindow.h"
#include "dinput/device_view.h"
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

// A fresh machine and its one window, active unless a test starts it otherwise.
class InputMachine : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }

  // A fresh machine; with `active` the window becomes the active application. Without `pump`
  // the message queue has not yet taken in what showing the window did.
  void Start(bool active, bool joystick = false, bool pump = true) {
    zarn::testing::HeadlessConfig config;
    config.activateOnShow = active;
    zarn::testing::UseHeadless(config);
    if (joystick) zarn::testing::QueueJoystickAttached(true);
    window = test_support::ShowPopup("InputTest", 640, 480, 0, pump);
    ASSERT_NE(window, nullptr);
    baseline = zarn::dinput::LiveObjects();
  }

  static void Pump() { test_support::PumpMessages(); }

  static void Activate(bool active) {
    zarn::testing::QueueActivate(active);
    Pump();
  }

  static void Key(int scan, bool down) { zarn::testing::QueueKey(scan, down); }

  static zarn::dinput::DeviceView View(IUnknown* device) {
    zarn::dinput::DeviceView view;
    EXPECT_TRUE(zarn::dinput::Inspect(device, &view));
    return view;
  }

  HWND window = nullptr;
  int baseline = 0;  // stand-in objects alive before the test made any
};

}  // namespace input_test
