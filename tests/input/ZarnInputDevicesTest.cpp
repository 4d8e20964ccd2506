// The input object's devices: construction, creation and its failures, acquiring, release.
#include <cstring>
#include <memory>
#include <string>

#include "InputFixture.h"

namespace input_test {
namespace {

using zarn::testing::ArmFault;

// Each test starts from InputMachine's state; Start decides whether the window is active and a
// joystick attached, and baseline holds the live DirectInput object count before the test.
class ZarnInputDevicesTest : public InputTest {};

TEST_F(ZarnInputDevicesTest, ConstructedObjectAnswersFromItsDefaults) {
  // The defaults: no DirectInput object, an unbounded mouse range, acceleration threshold 2 and
  // factor 2, and speed 1.
  auto in = std::make_unique<TestInput>();
  EXPECT_EQ(in->directInput, nullptr);
  EXPECT_EQ(in->mouseMinX, INT32_MIN);
  EXPECT_EQ(in->mouseMaxY, INT32_MAX);
  EXPECT_EQ(in->accelThreshold1, 2u);
  EXPECT_EQ(in->accelFactor2, 2.0);
  EXPECT_EQ(in->GetMouseSpeed(), 1.0f);
  EXPECT_TRUE(DownCodes(*in).empty());
  // The tables are empty until the keyboard exists, also for an object on the heap.
  for (int scan = 0; scan < 256; ++scan) ASSERT_EQ(in->scanTable[scan], 0);
  // With no mapping yet, ShiftedKeyCode returns 97 unchanged and GetKeyLabel writes an empty
  // string while returning 1.
  EXPECT_EQ(in->ShiftedKeyCode(97), 97);
  char label[12] = "x";
  EXPECT_EQ(in->GetKeyLabel(97, label, 11), 1);
  EXPECT_STREQ(label, "");
  // With no keyboard device Update answers -1.
  EXPECT_EQ(in->Update(), -1);
}

TEST_F(ZarnInputDevicesTest, DestroyingAnObjectNeverCreatedReleasesNothing) {
  { TestInput never; }
  {
    TestInput failed;
    // A failed DirectInputCreateA leaves directInput null, so later operations answer -1 and
    // destruction has nothing to release.
    ArmFault("DirectInputCreateA");
    EXPECT_EQ(CreateInput(&failed), DIERR_GENERIC);
    EXPECT_EQ(failed.directInput, nullptr);
    EXPECT_EQ(failed.AcquireKeyboard(), -1);
    EXPECT_EQ(failed.Update(), -1);
  }
  EXPECT_EQ(zarn::dinput::LiveObjects(), baseline);
}

TEST_F(ZarnInputDevicesTest, CreateMakesAndAcquiresEveryDevice) {
  // Active window with a joystick; a mouse move of -12, 6 is queued before Create.
  Start(true, true);
  zarn::testing::QueueMouseMove(-12, 6);
  {
    TestInput in;
    ASSERT_EQ(CreateInput(&in), 0);
    EXPECT_EQ(in.window, window);
    EXPECT_EQ(in.mouseActive, 1);
    EXPECT_EQ(in.joystickActive, 1);
    EXPECT_EQ(in.joystickSubtype, DIDEVTYPEJOYSTICK_TRADITIONAL);
    // Every device is acquired non-exclusively and only while the window is in the foreground.
    for (IUnknown* device :
         {static_cast<IUnknown*>(in.keyboardDevice), static_cast<IUnknown*>(in.mouseDevice),
          static_cast<IUnknown*>(in.joystickDevice)}) {
      ASSERT_NE(device, nullptr);
      EXPECT_TRUE(View(device).acquired);
      EXPECT_EQ(View(device).level, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    }
    // rawX and rawY start at 1 so the 0 they must show is written by the call, while the position
    // starts at the cursor, 500, 390.
    int x = 0, y = 0, rawX = 1, rawY = 1;
    in.GetMousePos(&x, &y);
    in.GetMouseRawPos(&rawX, &rawY);
    EXPECT_EQ(x, 500);  // the cursor
    EXPECT_EQ(y, 390);
    EXPECT_EQ(rawX, 0);  // motion from here on
    EXPECT_EQ(rawY, 0);
    // Once the keyboard exists, scan code kA maps to key code 97 and the shift table takes 97 to
    // 65.
    EXPECT_EQ(in.scanTable[kA], 97);
    EXPECT_EQ(in.ShiftedKeyCode(97), 65);
    // Create sets the joystick's Y range to -1000..1000 and its X dead zone to 1000; both are read
    // back from the device.
    DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, 0, 0};
    ASSERT_EQ(in.joystickDevice->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, -1000);
    EXPECT_EQ(range.lMax, 1000);
    DIPROPDWORD zone{{sizeof zone, sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 0};
    ASSERT_EQ(in.joystickDevice->GetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
    EXPECT_EQ(zone.dwData, 1000u);
    // Four live objects: the DirectInput object and three devices, all released when the block
    // ends.
    EXPECT_EQ(zarn::dinput::LiveObjects(), baseline + 4);
  }
  EXPECT_EQ(zarn::dinput::LiveObjects(), baseline);
}

TEST_F(ZarnInputDevicesTest, WithoutJoystickCreateSucceeds) {
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  EXPECT_EQ(in.joystickDevice, nullptr);
  EXPECT_EQ(in.joystickActive, 0);
  ASSERT_EQ(in.Update(), 0);
  // Codes from 260 up hold joystick buttons (button 1 is 261), so with no joystick they stay 0.
  for (int code = 260; code < 270; ++code) EXPECT_EQ(in.GetKeyState(static_cast<WORD>(code)), 0);
}

TEST_F(ZarnInputDevicesTest, CreateRightAfterShowingTheWindowAcquires) {
  // As the shell does it: no message has been handled since the window was shown.
  Start(true, false, false);
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  EXPECT_TRUE(View(in.keyboardDevice).acquired);
  EXPECT_TRUE(View(in.mouseDevice).acquired);
  Key(kA, true);
  ASSERT_EQ(in.Update(), 0);  // the first frame already reads
  // A key reads 2 on the first frame it is down, 3 while it stays down, and 0 when up.
  EXPECT_EQ(in.GetKeyState(97), 2);
}

TEST_F(ZarnInputDevicesTest, InactiveCreateKeepsEveryDeviceAndTheMouseTrying) {
  // Inactive window: acquiring fails, yet every device is made and the key tables filled;
  // mouseActive stays 1 while joystickActive drops to 0.
  Start(false, true);
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  EXPECT_EQ(in.mouseActive, 1);
  EXPECT_EQ(in.joystickActive, 0);
  ASSERT_NE(in.keyboardDevice, nullptr);
  ASSERT_NE(in.joystickDevice, nullptr);
  EXPECT_FALSE(View(in.keyboardDevice).acquired);
  EXPECT_EQ(in.scanTable[kA], 97);
  EXPECT_EQ(in.joystickSubtype, DIDEVTYPEJOYSTICK_TRADITIONAL);

  // After activation each frame acquires one refused device again by failing to read it.
  Activate(true);
  Key(kA, true);
  EXPECT_EQ(in.Update(), DIERR_NOTACQUIRED);  // the keyboard
  EXPECT_EQ(in.GetKeyState(97), 0);
  EXPECT_EQ(in.Update(), DIERR_NOTACQUIRED);  // the mouse
  EXPECT_EQ(in.GetKeyState(97), 2);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(97), 3);
  EXPECT_TRUE(View(in.mouseDevice).acquired);
  // joystickActive is 0, so Update does not try the joystick.
  EXPECT_FALSE(View(in.joystickDevice).acquired);  // until acquired again by the program
}

TEST_F(ZarnInputDevicesTest, FailuresEndCreateWithWhatWasMadeKept) {
  // site names the failing call, times how many calls fail, skip how many matching calls pass
  // first; result is Create's return, and the rest give which devices and tables remain and the
  // two flags.
  struct Case {
    const char* site;
    int times, skip;
    HRESULT result;
    bool mouse, keyboard, joystick, tables;
    int mouseActive, joystickActive;
  };
  // Failing to make a device, or to enumerate the joystick, skips it and Create still returns 0; a
  // failed acquire ends Create there, so devices set up later (keyboard after mouse, joystick
  // after keyboard) are never made. Acquiring is tried 51 times: 51 failures end Create with
  // DIERR_GENERIC, 50 leave the last attempt to succeed. The four skip values aim at each of the
  // joystick's four SetProperty calls in turn.
  const Case cases[] = {
      {"CreateDevice.Mouse", 1, 0, 0, false, true, true, true, 0, 1},
      {"CreateDevice.Keyboard", 1, 0, 0, true, false, true, false, 1, 1},
      {"CreateDevice.Joystick", 1, 0, 0, true, true, false, true, 1, 0},
      {"EnumDevices", 1, 0, 0, true, true, false, true, 1, 0},
      {"Acquire.Mouse", 51, 0, DIERR_GENERIC, true, false, false, false, 0, 0},
      {"Acquire.Mouse", 50, 0, 0, true, true, true, true, 1, 1},  // the last attempt holds
      {"Acquire.Keyboard", 51, 0, DIERR_GENERIC, true, true, false, false, 1, 0},
      {"QueryInterface.Joystick", 1, 0, E_NOINTERFACE, true, true, false, true, 1, 0},
      {"SetProperty.Joystick", 1, 0, DIERR_GENERIC, true, true, true, true, 1, 0},
      {"SetProperty.Joystick", 1, 1, DIERR_GENERIC, true, true, true, true, 1, 0},
      {"SetProperty.Joystick", 1, 2, DIERR_GENERIC, true, true, true, true, 1, 0},
      {"SetProperty.Joystick", 1, 3, DIERR_GENERIC, true, true, true, true, 1, 0},
      {"Acquire.Joystick", 51, 0, DIERR_GENERIC, true, true, true, true, 1, 0},
      // Create does not look at the data format or level it sets: a device left without a
      // format refuses to be acquired (a joystick: to have its axes set), and that ends
      // Create; one without a level keeps the default level and is read as usual.
      {"SetDataFormat.Mouse", 1, 0, DIERR_INVALIDPARAM, true, false, false, false, 0, 0},
      {"SetDataFormat.Keyboard", 1, 0, DIERR_INVALIDPARAM, true, true, false, false, 1, 0},
      {"SetDataFormat.Joystick", 1, 0, DIERR_OBJECTNOTFOUND, true, true, true, true, 1, 0},
      {"SetCooperativeLevel.Mouse", 1, 0, 0, true, true, true, true, 1, 1},
      {"SetCooperativeLevel.Keyboard", 1, 0, 0, true, true, true, true, 1, 1},
      {"SetCooperativeLevel.Joystick", 1, 0, 0, true, true, true, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " skip " + std::to_string(c.skip) + " times " +
                 std::to_string(c.times));
    Start(true, true);
    {
      TestInput in;
      ArmFault(c.site, c.times, c.skip);
      EXPECT_EQ(CreateInput(&in), c.result);
      EXPECT_EQ(in.mouseDevice != nullptr, c.mouse);
      EXPECT_EQ(in.keyboardDevice != nullptr, c.keyboard);
      EXPECT_EQ(in.joystickDevice != nullptr, c.joystick);
      EXPECT_EQ(in.scanTable[kA] != 0, c.tables);
      EXPECT_EQ(in.mouseActive, c.mouseActive);
      EXPECT_EQ(in.joystickActive, c.joystickActive);
      if (!c.keyboard) {
        // Without a keyboard Update answers -1.
        EXPECT_EQ(in.Update(), -1);
      }
    }
    EXPECT_EQ(zarn::dinput::LiveObjects(), baseline);  // nothing left behind
  }
}

TEST_F(ZarnInputDevicesTest, SecondCreateIsRefused) {
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  int live = zarn::dinput::LiveObjects();
  IDirectInputDeviceA* keyboard = in.keyboardDevice;
  // A second Create on the same object returns -1 and makes nothing: the keyboard pointer and the
  // live object count are unchanged.
  EXPECT_EQ(CreateInput(&in), -1);
  EXPECT_EQ(in.keyboardDevice, keyboard);
  EXPECT_EQ(zarn::dinput::LiveObjects(), live);
}

TEST_F(ZarnInputDevicesTest, OperationsWithoutDevicesAnswerMinusOne) {
  TestInput in;
  EXPECT_EQ(in.AcquireMouse(), -1);
  EXPECT_EQ(in.AcquireKeyboard(), -1);
  EXPECT_EQ(in.AcquireJoystick(), -1);
  EXPECT_EQ(in.mouseActive, 0);
  // Set by hand so the clearing below can be seen.
  in.mouseActive = in.joystickActive = 1;
  EXPECT_EQ(in.UnacquireMouse(), -1);
  EXPECT_EQ(in.UnacquireJoystick(), -1);
  EXPECT_EQ(in.UnacquireKeyboard(), -1);
  // The release operations clear their flags even so.
  EXPECT_EQ(in.mouseActive, 0);
  EXPECT_EQ(in.joystickActive, 0);
}

TEST_F(ZarnInputDevicesTest, AcquiringTheKeyboardForgetsHeldKeys) {
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  Key(kA, true);
  zarn::testing::QueueMouseButton(0, true);
  ASSERT_EQ(in.Update(), 0);
  zarn::testing::QueueWheel(120);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(97), 3);
  // 256 is the first mouse button's key code.
  EXPECT_EQ(in.GetKeyState(256), 3);
  EXPECT_TRUE(in.GetMouseWheel(0, nullptr));
  // Acquiring again clears held keys, buttons and the wheel; afterwards keys still down read 2
  // again, as if just pressed.
  EXPECT_EQ(in.AcquireKeyboard(), DI_NOEFFECT);  // already acquired: still a success
  EXPECT_TRUE(DownCodes(in).empty());
  EXPECT_FALSE(in.GetMouseWheel(0, nullptr));
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(97), 2);
  EXPECT_EQ(in.GetKeyState(256), 2);
}

TEST_F(ZarnInputDevicesTest, RefusedMouseKeepsTryingRefusedJoystickStops) {
  Start(true, true);
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  Activate(false);
  // With the window inactive the mouse stays marked active so it is tried again later, while the
  // joystick is given up.
  EXPECT_EQ(in.AcquireMouse(), E_ACCESSDENIED);
  EXPECT_EQ(in.mouseActive, 1);
  EXPECT_EQ(in.AcquireJoystick(), E_ACCESSDENIED);
  EXPECT_EQ(in.joystickActive, 0);
  EXPECT_EQ(in.AcquireKeyboard(), E_ACCESSDENIED);
}

TEST_F(ZarnInputDevicesTest, UnpluggedJoystickIsNeverReplacedByAnother) {
  Start(true, true);
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  zarn::testing::QueueJoystickButton(1, true);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(261), 2);

  // The joystick is unplugged and another plugged in: Update reports DIERR_INPUTLOST and stops
  // reading joysticks, the new one is never taken up, so button 4 (code 264) stays 0 and
  // AcquireJoystick reports the device unplugged.
  zarn::testing::QueueJoystickAttached(false);
  zarn::testing::QueueJoystickAttached(true);
  zarn::testing::QueueJoystickButton(4, true);
  EXPECT_EQ(in.Update(), DIERR_INPUTLOST);
  EXPECT_EQ(in.joystickActive, 0);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(261), 2);  // its last state, no longer stepped
  EXPECT_EQ(in.GetKeyState(264), 0);
  EXPECT_EQ(in.AcquireJoystick(), DIERR_UNPLUGGED);
}

TEST_F(ZarnInputDevicesTest, ActivationLossIsRecoveredByUpdate) {
  TestInput in;
  ASSERT_EQ(CreateInput(&in), 0);
  Key(kS, true);
  ASSERT_EQ(in.Update(), 0);
  // Losing activation fails the keyboard read and nothing steps; after reactivation the first
  // Update acquires the keyboard again, clearing held keys to 0, the second acquires the mouse
  // while the keyboard reads 2, and the third reads both.
  Activate(false);
  EXPECT_EQ(in.Update(), DIERR_INPUTLOST);
  EXPECT_EQ(in.GetKeyState(115), 2);  // failed reads step nothing
  Activate(true);
  EXPECT_EQ(in.Update(), DIERR_INPUTLOST);  // the read that failed; the keyboard is back
  EXPECT_EQ(in.GetKeyState(115), 0);
  EXPECT_EQ(in.Update(), DIERR_INPUTLOST);  // the mouse's turn
  EXPECT_EQ(in.GetKeyState(115), 2);
  ASSERT_EQ(in.Update(), 0);
  EXPECT_EQ(in.GetKeyState(115), 3);
}

}  // namespace
}  // namespace input_test
