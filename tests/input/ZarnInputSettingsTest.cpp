// Mouse and joystick settings and queries, exclusive levels and switching devices on and off.
#include <memory>
#include <string>

#include "InputFixture.h"

namespace input_test {
namespace {

using zarn::testing::ArmFault;
using zarn::testing::QueueMouseButton;
using zarn::testing::QueueMouseMove;
using zarn::testing::QueueWheel;

using ZarnInputSettingsTest = InputObjectTest;

// The smaller value of each pair is stored as the minimum. Here 100, 50, 0, 0 gives minimums 0, 0
// and maximums 100, 50.
TEST_F(ZarnInputSettingsTest, BoundsTakeTheSmallerValueAsMinimum) {
  in->SetMouseBounds(100, 50, 0, 0);
  EXPECT_EQ(in->mouseMinX, 0);
  EXPECT_EQ(in->mouseMinY, 0);
  EXPECT_EQ(in->mouseMaxX, 100);
  EXPECT_EQ(in->mouseMaxY, 50);
}

// SetMousePos keeps the position one inside each limit. With limits 0 to 640, 700 becomes 639, -5
// and 0 become 1, and 640 becomes 639.
TEST_F(ZarnInputSettingsTest, SetMousePosKeepsOneInsideTheLimits) {
  in->SetMouseBounds(0, 0, 640, 480);
  struct Case {
    Pair given, expected;
  };
  const Case cases[] = {
      {{700, -5}, {639, 1}},
      {{0, 0}, {1, 1}},
      {{320, 240}, {320, 240}},
      {{640, 480}, {639, 479}},
  };
  // One update first moves the raw position and produces a motion. The checks below then show that
  // SetMousePos leaves the raw position where it was and sets the motion to zero.
  QueueMouseMove(10, 10);
  ASSERT_EQ(in->Update(), 0);
  Pair raw = MouseRawPos();
  for (const Case& c : cases) {
    EXPECT_EQ(in->SetMousePos(c.given.x, c.given.y), 0);
    EXPECT_EQ(MousePos(), c.expected) << c.given.x << ", " << c.given.y;
    EXPECT_EQ(MouseRawPos(), raw);
    EXPECT_EQ(MouseMotion(), (Pair{0, 0}));
  }
  // SetMouseRawPos moves only the raw position. The limited position stays at 639, 479 from the
  // last case.
  EXPECT_EQ(in->SetMouseRawPos(-7, 9), 0);
  EXPECT_EQ(MouseRawPos(), (Pair{-7, 9}));
  EXPECT_EQ(MousePos(), (Pair{639, 479}));
}

// A negative speed is stored as 0. That stops the position from moving, while the button and the
// wheel are still read in the same update. The joystick speed is held at 0 the same way, and a
// positive value is kept.
TEST_F(ZarnInputSettingsTest, NegativeSpeedFreezesThePositionOnly) {
  in->SetMouseSpeed(-2.0f);
  EXPECT_EQ(in->GetMouseSpeed(), 0.0f);
  Pair before = MousePos();
  QueueMouseMove(50, 50);
  QueueMouseButton(0, true);
  QueueWheel(120);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_EQ(MousePos(), before);
  EXPECT_EQ(in->GetKeyState(256), 2);
  EXPECT_TRUE(in->GetMouseWheel(0, nullptr));
  in->SetJoystickSpeed(-1.0f);
  EXPECT_EQ(in->GetJoystickSpeed(), 0.0f);
  in->SetJoystickSpeed(2.5f);
  EXPECT_EQ(in->GetJoystickSpeed(), 2.5f);
}

TEST_F(ZarnInputSettingsTest, AccelerationSettingsAreStoredInOrder) {
  struct Case {
    BOOL enable;
    uint32_t t1;
    double f1;
    uint32_t t2;
    double f2;
    uint32_t storedT1;
    double storedF1;
    uint32_t storedT2;
    double storedF2;
  };
  // Thresholds are put in rising order, each keeping its own factor: 10 with 3.0 and 4 with 1.5
  // are stored as 4, 1.5, 10, 3.0. When both thresholds are 0, the stored values do not come from
  // the arguments. Switching acceleration off stores 999 and 1.0 for both, whatever was passed.
  const Case cases[] = {
      {TRUE, 10, 3.0, 4, 1.5, 4, 1.5, 10, 3.0},     // swapped, each with its factor
      {TRUE, 0, 5.0, 8, 2.5, 0, 5.0, 8, 2.5},       // in place
      {TRUE, 3, 1.5, 3, 2.0, 3, 1.5, 3, 2.0},       // equal: in place
      {TRUE, 0, 7.0, 0, 7.0, 6, 2.0, 999, 4.0},     // the system's, level 1
      {FALSE, 1, 9.0, 2, 9.0, 999, 1.0, 999, 1.0},  // off
  };
  for (const Case& c : cases) {
    in->SetMouseAcceleration(c.enable, c.t1, c.f1, c.t2, c.f2);
    EXPECT_EQ(in->accelThreshold1, c.storedT1) << c.t1 << " " << c.t2;
    EXPECT_EQ(in->accelFactor1, c.storedF1) << c.t1 << " " << c.t2;
    EXPECT_EQ(in->accelThreshold2, c.storedT2) << c.t1 << " " << c.t2;
    EXPECT_EQ(in->accelFactor2, c.storedF2) << c.t1 << " " << c.t2;
  }
}

// A move above the second threshold uses the second factor. A move above the first but not the
// second uses the first factor, and the result is cut toward zero. At 5.0, moves of 1 and 8 give 5
// and 40. At 2.5, a move of 9 gives 22.5, cut to 22, and -9 gives -22.
TEST_F(ZarnInputSettingsTest, ZeroFirstThresholdAcceleratesEveryMovement) {
  in->SetMouseAcceleration(TRUE, 0, 5.0, 8, 2.5);
  const int moves[][2] = {{1, 5}, {8, 40}, {9, 22}, {-9, -22}};
  for (const auto& m : moves) {
    QueueMouseMove(m[0], 0);
    ASSERT_EQ(in->Update(), 0);
    EXPECT_EQ(MouseMotion().x, m[1]) << m[0];
  }
}

// A turn of 240 is two notches upward. Directions 1 and 2 answer false here and leave notches at
// -1, so the count is written only on a true answer and only through a pointer given.
TEST_F(ZarnInputSettingsTest, WheelQueryWritesOnlyThroughAPointerGiven) {
  QueueWheel(240);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_TRUE(in->GetMouseWheel(0, nullptr));
  int notches = -1;
  EXPECT_FALSE(in->GetMouseWheel(1, &notches));
  EXPECT_FALSE(in->GetMouseWheel(2, &notches));
  EXPECT_EQ(notches, -1);
  EXPECT_TRUE(in->GetMouseWheel(0, &notches));
  EXPECT_EQ(notches, 2);
}

// Begin(true) gives the object a joystick device, so all three setters have a device to act on.
// The member pointers run one set of checks over each setter: TRUE asks for exclusive, FALSE for
// nonexclusive, both in the foreground. The device is acquired again after either call.
TEST_F(ZarnInputSettingsTest, ExclusiveLevelsGoAndComeBack) {
  Begin(true);
  struct Device {
    HRESULT (ZarnInput::*set)(BOOL);
    IUnknown* device;
  };
  const Device devices[] = {
      {&ZarnInput::SetMouseExclusive, in->mouseDevice},
      {&ZarnInput::SetKeyboardExclusive, in->keyboardDevice},
      {&ZarnInput::SetJoystickExclusive, in->joystickDevice},
  };
  for (const Device& d : devices) {
    EXPECT_EQ((in.get()->*d.set)(TRUE), DI_OK);
    EXPECT_EQ(View(d.device).level, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_TRUE(View(d.device).acquired);
    EXPECT_EQ((in.get()->*d.set)(FALSE), DI_OK);
    EXPECT_EQ(View(d.device).level, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_TRUE(View(d.device).acquired);
  }
  EXPECT_EQ(in->mouseActive, 1);
  EXPECT_EQ(in->joystickActive, 1);

  // Changing the keyboard's level clears its key states, so A, which was down at the last update,
  // reads 0.
  Key(kA, true);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_EQ(in->SetKeyboardExclusive(TRUE), DI_OK);
  EXPECT_EQ(in->GetKeyState(97), 0);  // releasing the keyboard forgot it

  // A TestInput never passed to CreateInput has no devices, and each setter returns -1 for it.
  TestInput bare;
  EXPECT_EQ(bare.SetMouseExclusive(TRUE), -1);
  EXPECT_EQ(bare.SetKeyboardExclusive(TRUE), -1);
  EXPECT_EQ(bare.SetJoystickExclusive(TRUE), -1);
}

// A failing SetCooperativeLevel leaves the mouse unacquired with mouseActive at 0. Later updates
// still return 0 but no longer see its buttons.
TEST_F(ZarnInputSettingsTest, ExclusiveSetterFailingLeavesTheDeviceReleased) {
  ArmFault("SetCooperativeLevel.Mouse");
  EXPECT_EQ(in->SetMouseExclusive(TRUE), DIERR_GENERIC);
  EXPECT_EQ(in->mouseActive, 0);
  EXPECT_FALSE(View(in->mouseDevice).acquired);
  QueueMouseButton(0, true);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_EQ(in->GetKeyState(256), 0);  // no longer read
}

TEST_F(ZarnInputSettingsTest, EveryExclusiveSetterStopsAtTheStepThatFails) {
  // Each step of each device's setter failing once: the failure is reported, the device stays
  // released, and the same call works once the device does.
  Begin(true);
  struct Device {
    const char* kind;
    HRESULT (ZarnInput::*set)(BOOL);
    IUnknown* device;
  };
  const Device devices[] = {
      {"Mouse", &ZarnInput::SetMouseExclusive, in->mouseDevice},
      {"Keyboard", &ZarnInput::SetKeyboardExclusive, in->keyboardDevice},
      {"Joystick", &ZarnInput::SetJoystickExclusive, in->joystickDevice},
  };
  // The level stays nonexclusive after a failure at either step, which shows the setter stops
  // before changing it.
  for (const Device& d : devices) {
    for (const char* step : {"SetDataFormat.", "SetCooperativeLevel."}) {
      const std::string site = std::string(step) + d.kind;
      SCOPED_TRACE(site);
      ArmFault(site);
      EXPECT_EQ((in.get()->*d.set)(TRUE), DIERR_GENERIC);
      EXPECT_FALSE(View(d.device).acquired);
      EXPECT_EQ(View(d.device).level, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);  // unchanged
      zarn::testing::ClearFaults();
      EXPECT_EQ((in.get()->*d.set)(TRUE), DI_OK);
      EXPECT_TRUE(View(d.device).acquired);
      // Going back to nonexclusive means the next step and the next device start from the level
      // that the check for an unchanged level expects.
      EXPECT_EQ((in.get()->*d.set)(FALSE), DI_OK);
    }
  }
  EXPECT_EQ(in->mouseActive, 1);
  EXPECT_EQ(in->joystickActive, 1);
}

TEST_F(ZarnInputSettingsTest, AnAxisModeTheDeviceRefusesIsReported) {
  Begin(true);
  struct Device {
    const char* site;
    HRESULT (ZarnInput::*use)();
    IUnknown* device;
  };
  const Device devices[] = {
      {"SetProperty.Mouse", &ZarnInput::UseAbsoluteMouse, in->mouseDevice},
      {"SetProperty.Joystick", &ZarnInput::UseAbsoluteJoystick, in->joystickDevice},
  };
  // Both devices are let go first, because the axis mode cannot change while a device is acquired.
  // After that, a fault on SetProperty returns DIERR_GENERIC and leaves the mode as it was.
  ASSERT_EQ(in->UnacquireMouse(), DI_OK);
  ASSERT_EQ(in->UnacquireJoystick(), DI_OK);
  for (const Device& d : devices) {
    SCOPED_TRACE(d.site);
    const DWORD before = View(d.device).axisMode;
    ArmFault(d.site);
    EXPECT_EQ((in.get()->*d.use)(), DIERR_GENERIC);
    EXPECT_EQ(View(d.device).axisMode, before);
    zarn::testing::ClearFaults();
    EXPECT_EQ((in.get()->*d.use)(), DI_OK);
    EXPECT_EQ(View(d.device).axisMode, static_cast<DWORD>(DIPROPAXISMODE_ABS));
  }
}

TEST_F(ZarnInputSettingsTest, SwitchingEveryDeviceOff) {
  Begin(true);
  Key(kA, true);
  QueueMouseButton(0, true);
  zarn::testing::QueueJoystickButton(0, true);
  ASSERT_EQ(in->Update(), 0);
  ASSERT_EQ(DownCodes(*in), (std::vector<int>{97, 256, 260}));

  // Switching every device off clears all key codes at once, including the keyboard's.
  EXPECT_EQ(in->SetActiveDevices(FALSE, FALSE, FALSE), DI_OK);
  EXPECT_TRUE(DownCodes(*in).empty());
  EXPECT_EQ(in->mouseActive, 0);
  EXPECT_EQ(in->joystickActive, 0);
  // The keyboard is off for one frame: that read fails and acquires it again.
  EXPECT_EQ(in->Update(), DIERR_NOTACQUIRED);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_EQ(DownCodes(*in), std::vector<int>{97});

  // The mouse and joystick buttons are still held, so they come back as soon as the devices are on
  // again and one update runs.
  EXPECT_EQ(in->SetActiveDevices(TRUE, TRUE, TRUE), DI_OK);
  ASSERT_EQ(in->Update(), 0);
  EXPECT_EQ(DownCodes(*in), (std::vector<int>{97, 256, 260}));
}

TEST_F(ZarnInputSettingsTest, SetActiveDevicesAnswersForTheJoystick) {
  // Without Begin(true) there is no joystick, so the call returns -1, yet the mouse is still
  // switched on.
  EXPECT_EQ(in->SetActiveDevices(TRUE, TRUE, TRUE), -1);  // there is none
  EXPECT_EQ(in->mouseActive, 1);
}

// With no joystick, the queries answer 0 and false, and the two calls that need the device return
// -1.
TEST_F(ZarnInputSettingsTest, JoystickQueriesWithoutAJoystick) {
  EXPECT_EQ(in->GetJoystickButtonCount(), 0);
  EXPECT_FALSE(in->IsJoystickGamepad());
  EXPECT_EQ(in->UseAbsoluteJoystick(), -1);
  EXPECT_EQ(in->OpenJoystickSettings(window), -1);
}

TEST_F(ZarnInputSettingsTest, AxisModeAndSettingsDialogGoToTheDevice) {
  // The axis mode does not change under an acquired reader.
  EXPECT_EQ(in->UseAbsoluteMouse(), DIERR_ACQUIRED);
  EXPECT_EQ(in->UnacquireMouse(), DI_OK);
  EXPECT_EQ(in->UseAbsoluteMouse(), DI_OK);
  EXPECT_EQ(View(in->mouseDevice).axisMode, static_cast<DWORD>(DIPROPAXISMODE_ABS));
  // The mouse device answers DIERR_UNSUPPORTED when asked for its settings dialog.
  EXPECT_EQ(in->OpenMouseSettings(window), DIERR_UNSUPPORTED);

  Begin(true);
  EXPECT_EQ(in->UseAbsoluteJoystick(), DIERR_ACQUIRED);
  // The button count comes from the device's capabilities. It is 10 while the joystick is
  // acquired, and 0 when GetCapabilities fails or after the joystick is unacquired.
  EXPECT_EQ(in->GetJoystickButtonCount(), 10);
  ArmFault("GetCapabilities.Joystick");
  EXPECT_EQ(in->GetJoystickButtonCount(), 0);
  EXPECT_EQ(in->UnacquireJoystick(), DI_OK);
  EXPECT_EQ(in->GetJoystickButtonCount(), 0);  // not active

  // Without devices, both mouse calls return -1.
  TestInput bare;
  EXPECT_EQ(bare.UseAbsoluteMouse(), -1);
  EXPECT_EQ(bare.OpenMouseSettings(window), -1);
}

}  // namespace
}  // namespace input_test
