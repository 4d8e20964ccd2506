// The input stand-in on its own: objects, devices, foreground acquiring, reads and properties.
#include <cstring>
#include <string>
#include <vector>

#include "InputMachine.h"

namespace input_test {
namespace {

using zarn::testing::ArmFault;
using zarn::testing::QueueJoystickAttached;
using zarn::testing::QueueJoystickAxis;
using zarn::testing::QueueJoystickButton;
using zarn::testing::QueueMouseButton;
using zarn::testing::QueueMouseMove;
using zarn::testing::QueueWheel;

// Fixture that creates the input object on first need, records every device it makes in `made`,
// and in TearDown releases the devices and then the input object before checking that the count of
// live objects is back to `baseline`. A leaked or extra reference anywhere in a test therefore
// fails it. Tests that release `di` themselves must set it to nullptr so TearDown does not release
// it a second time.
class DirectInputTest : public InputMachine {
 protected:
  void TearDown() override {
    for (IDirectInputDeviceA* d : made) d->Release();
    if (di) di->Release();
    // Every device in `made` and the input object have been released by this point, so any object
    // still alive is counted here.
    EXPECT_EQ(zarn::dinput::LiveObjects(), baseline);
  }

  void MakeInput() {
    // Version 0x0700 with no outer object is the combination the creation test accepts; the result
    // lands in `di`, which TearDown releases.
    ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0700, &di, nullptr), DI_OK);
  }

  // A device with its own format and the given level, not acquired.
  IDirectInputDeviceA* Make(REFGUID guid, const DIDATAFORMAT* format,
                            DWORD level = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
    // The input object is made lazily, so a test may call Make, Keyboard or Mouse without calling
    // MakeInput first.
    if (!di) MakeInput();
    IDirectInputDeviceA* d = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
    // If creation failed nothing is recorded and the format and level steps are skipped, so
    // callers must be ready for nullptr.
    if (!d) return nullptr;
    // Recorded before the format and level are set, so the device is still released in TearDown
    // when either of those expectations fails.
    made.push_back(d);
    EXPECT_EQ(d->SetDataFormat(format), DI_OK);
    EXPECT_EQ(d->SetCooperativeLevel(window, level), DI_OK);
    return d;
  }

  IDirectInputDeviceA* Keyboard() { return Make(GUID_SysKeyboard, &c_dfDIKeyboard); }
  IDirectInputDeviceA* Mouse() { return Make(GUID_SysMouse, &c_dfDIMouse); }

  // Enumeration callback that stores the first device's instance GUID in `found` and stops at
  // once. If no device is listed, the GUID keeps whatever value the caller gave it.
  static BOOL FindJoystick(const DIDEVICEINSTANCEA* device, void* found) {
    *static_cast<GUID*>(found) = device->guidInstance;
    return DIENUM_STOP;
  }

  // The attached joystick as a polled device, range -1000..1000, not acquired.
  IDirectInputDevice2A* Joystick() {
    if (!di) MakeInput();
    GUID guid{};
    // DIEDFL_ATTACHEDONLY limits the search to sticks currently attached.
    EXPECT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, FindJoystick, &guid, DIEDFL_ATTACHEDONLY), DI_OK);
    IDirectInputDeviceA* d = Make(guid, &c_dfDIJoystick);
    if (!d) return nullptr;
    IDirectInputDevice2A* polled = nullptr;
    // QueryInterface adds a reference of its own; the release below drops it, so the returned
    // pointer is borrowed and stays valid until TearDown.
    EXPECT_EQ(d->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&polled)), S_OK);
    polled->Release();  // `made` keeps the object
    // DIPH_DEVICE with object 0 applies the range to every axis at once. Without this call the
    // stick reports the default 0..65535, as the default-range test shows.
    DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
    EXPECT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    return polled;
  }

  // Sets an axis's dead zone by data-format offset (DIPH_BYOFFSET). The value is in hundredths of
  // a percent, so 1000 is 10 % and 10000 is the largest accepted.
  static HRESULT SetDeadZone(IDirectInputDeviceA* d, DWORD obj, DWORD value) {
    DIPROPDWORD zone{{sizeof zone, sizeof(DIPROPHEADER), obj, DIPH_BYOFFSET}, value};
    return d->SetProperty(DIPROP_DEADZONE, &zone.diph);
  }

  // The input object, null until MakeInput runs; owned by the fixture and released in TearDown.
  IDirectInputA* di = nullptr;
  // Every device made through Make, each holding one reference that TearDown releases.
  std::vector<IDirectInputDeviceA*> made;
};

TEST_F(DirectInputTest, CreationRefusesWhatItCannotServe) {
  struct Case {
    const char* what;
    HINSTANCE instance;
    DWORD version;
    bool outer;
    HRESULT expected;
  };
  HINSTANCE self = GetModuleHandleA(nullptr);
  // Any non-null pointer works here, because only whether an outer object is passed matters to the
  // call.
  IUnknown* outer = reinterpret_cast<IUnknown*>(&outer);  // never called
  // 0x0800 is newer than the object serves and 0x0200 older than it accepts; 0x0500 is below
  // 0x0700 and still succeeds.
  const Case cases[] = {
      {"newer version", self, 0x0800, false, DIERR_OLDDIRECTINPUTVERSION},
      {"too old a version", self, 0x0200, false, DIERR_BETADIRECTINPUTVERSION},
      {"no instance", nullptr, 0x0700, false, DIERR_INVALIDPARAM},
      {"aggregation", self, 0x0700, true, DIERR_NOAGGREGATION},
      {"earlier version", self, 0x0500, false, DI_OK},
  };
  for (const Case& c : cases) {
    // Preset to a non-null value, so the failure cases prove that the call writes nullptr to the
    // out parameter.
    IDirectInputA* out = reinterpret_cast<IDirectInputA*>(&out);
    EXPECT_EQ(DirectInputCreateA(c.instance, c.version, &out, c.outer ? outer : nullptr),
              c.expected)
        << c.what;
    if (c.expected == DI_OK) {
      ASSERT_NE(out, nullptr);
      out->Release();
    } else {
      EXPECT_EQ(out, nullptr) << c.what;
    }
  }
  // A null out pointer is rejected even with valid arguments.
  EXPECT_EQ(DirectInputCreateA(self, 0x0700, nullptr, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, DevicesKeepTheirInputObjectAlive) {
  IDirectInputDeviceA* keyboard = Keyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(di->Release(), 1u);  // the device's reference is left
  // The fixture's reference is gone, so TearDown must not release it again.
  di = nullptr;
  // Two objects remain: the input object, kept by the keyboard's reference, and the keyboard
  // itself.
  EXPECT_EQ(zarn::dinput::LiveObjects(), baseline + 2);
  // The device still acquires and reads after the last outside reference to its input object was
  // dropped.
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  uint8_t keys[256];
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
}

TEST_F(DirectInputTest, UnknownDevicesAreNotRegistered) {
  MakeInput();
  // Preset to a non-null value to show that the failed call clears it.
  IDirectInputDeviceA* d = reinterpret_cast<IDirectInputDeviceA*>(&d);
  // An interface id is not a device GUID, so the lookup fails instead of making a device.
  EXPECT_EQ(di->CreateDevice(IID_IDirectInputA, &d, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(di->GetDeviceStatus(IID_IDirectInputA), DIERR_DEVICENOTREG);
  EXPECT_EQ(di->GetDeviceStatus(GUID_SysMouse), DI_OK);
}

// Collects what an enumeration reports, in callback order. `stopAfterFirst` makes the callback
// return DIENUM_STOP after the first device.
struct Listed {
  std::vector<DWORD> types;
  std::vector<GUID> guids;
  bool stopAfterFirst = false;
};

BOOL ListDevice(const DIDEVICEINSTANCEA* device, void* reference) {
  Listed* listed = static_cast<Listed*>(reference);
  // Only the low byte, the device type, is kept; the byte above it carries the subtype, as the
  // capabilities test shows.
  listed->types.push_back(device->dwDevType & 0xFF);
  listed->guids.push_back(device->guidInstance);
  return listed->stopAfterFirst ? DIENUM_STOP : DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, EnumerationListsWhatIsAttachedAndStopsWhenAsked) {
  MakeInput();
  struct Case {
    DWORD type;
    bool joystick;
    bool stop;
    std::vector<DWORD> expected;
  };
  // Type 0 lists every type, in the order mouse, keyboard, joystick. The joystick appears only
  // while attached, and the stop case shows that a DIENUM_STOP ends the listing after the first
  // device.
  const Case cases[] = {
      {0, false, false, {DIDEVTYPE_MOUSE, DIDEVTYPE_KEYBOARD}},
      {0, true, false, {DIDEVTYPE_MOUSE, DIDEVTYPE_KEYBOARD, DIDEVTYPE_JOYSTICK}},
      {0, true, true, {DIDEVTYPE_MOUSE}},
      {DIDEVTYPE_JOYSTICK, false, false, {}},
      {DIDEVTYPE_JOYSTICK, true, false, {DIDEVTYPE_JOYSTICK}},
      {DIDEVTYPE_KEYBOARD, true, false, {DIDEVTYPE_KEYBOARD}},
  };
  for (const Case& c : cases) {
    // The attachment state is queued before each enumeration so every case sees its own state.
    QueueJoystickAttached(c.joystick);
    Listed listed;
    listed.stopAfterFirst = c.stop;
    EXPECT_EQ(di->EnumDevices(c.type, ListDevice, &listed, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(listed.types, c.expected) << "type " << c.type << " joystick " << c.joystick;
  }
  EXPECT_EQ(di->EnumDevices(0, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
  // 9 is not an accepted device type, so the call fails before the callback is used.
  EXPECT_EQ(di->EnumDevices(9, ListDevice, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, FormatsAndLevelsAreChecked) {
  MakeInput();
  IDirectInputDeviceA* keyboard = nullptr;
  // Made directly instead of through Make, so that it has no data format yet.
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  // Recorded so that TearDown releases it.
  made.push_back(keyboard);
  EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no format yet
  // A mouse format does not fit a keyboard device.
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);

  struct Case {
    DWORD level;
    HWND window;
    HRESULT expected;
  };
  // The first four cases give both or neither of a pair of flags, or an unknown bit. Exclusive
  // background is refused as unsupported, and a foreground level needs a window while a background
  // level does not.
  const Case cases[] = {
      {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, window, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE, window, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, window, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, window, DIERR_INVALIDPARAM},
      {DISCL_EXCLUSIVE | DISCL_BACKGROUND, window, DIERR_UNSUPPORTED},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, nullptr, E_HANDLE},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, nullptr, DI_OK},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, window, DI_OK},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, window, DI_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyboard->SetCooperativeLevel(c.window, c.level), c.expected) << "level " << c.level;
  // Only successful calls change the level, so the last accepted case is the one kept.
  EXPECT_EQ(View(keyboard).level, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);

  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  // While acquired, both the format and the level are locked.
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND),
            DIERR_ACQUIRED);
  uint8_t keys[257];
  // The keyboard state must be exactly 256 bytes; 257 is refused, and so is a null buffer.
  EXPECT_EQ(keyboard->GetDeviceState(257, keys), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, ForegroundDevicesFollowActivation) {
  Start(false);
  IDirectInputDeviceA* keyboard = Keyboard();
  uint8_t keys[256];
  // A foreground device cannot be acquired while the window is not active.
  EXPECT_EQ(keyboard->Acquire(), E_ACCESSDENIED);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);

  Activate(true);
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  // A second Acquire on a device that is already acquired succeeds but reports DI_NOEFFECT.
  EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);

  Activate(false);
  // Deactivation takes the acquisition away, so the next read reports the input as lost.
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard->Acquire(), E_ACCESSDENIED);

  Activate(true);
  // DI_OK and not DI_NOEFFECT shows the device really was unacquired when its input was lost.
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  EXPECT_EQ(keyboard->Unacquire(), DI_OK);
  // As with Acquire, a repeated Unacquire reports DI_NOEFFECT.
  EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, BackgroundDevicesStayAcquiredWhenInactive) {
  IDirectInputDeviceA* mouse =
      Make(GUID_SysMouse, &c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  // A background device keeps its acquisition and keeps reading while the window is inactive.
  Activate(false);
  DIMOUSESTATE state;
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
}

TEST_F(DirectInputTest, KeyboardStateIsTheHostsKeysByScanCode) {
  IDirectInputDeviceA* keyboard = Keyboard();
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  Key(kA, true);
  Key(kLeftArrow, true);
  uint8_t keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  // One byte per scan code: 0x80 for a key that is down and 0 for every other key.
  for (int scan = 0; scan < 256; ++scan)
    EXPECT_EQ(keys[scan], scan == kA || scan == kLeftArrow ? 0x80 : 0) << "scan " << scan;
}

TEST_F(DirectInputTest, MouseReportsMotionSinceTheLastReadAndButtonsInOrder) {
  QueueMouseMove(100, 100);  // before the acquire: nobody's motion
  IDirectInputDeviceA* mouse = Mouse();
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  // Motion queued after the acquire is summed per axis: 5 + 2 gives lX 7 and -3 + 0 gives lY -3,
  // and the wheel goes to lZ.
  QueueMouseMove(5, -3);
  QueueMouseMove(2, 0);
  QueueWheel(-240);
  QueueMouseButton(1, true);  // right
  DIMOUSESTATE state;
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 7);
  EXPECT_EQ(state.lY, -3);
  EXPECT_EQ(state.lZ, -240);
  EXPECT_EQ(state.rgbButtons[0], 0);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
  EXPECT_EQ(state.rgbButtons[2], 0);
  // A read consumes the accumulated motion, so the next read reports 0 on each axis, while buttons
  // are state and stay down.
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
}

TEST_F(DirectInputTest, EveryAcquiredMouseSeesTheSameMotion) {
  IDirectInputDeviceA* first = Mouse();
  IDirectInputDeviceA* second = Mouse();
  ASSERT_EQ(first->Acquire(), DI_OK);
  ASSERT_EQ(second->Acquire(), DI_OK);
  // The motion is not shared out between devices: each acquired mouse reports all of it.
  QueueMouseMove(4, 9);
  DIMOUSESTATE a, b;
  ASSERT_EQ(first->GetDeviceState(sizeof a, &a), DI_OK);
  ASSERT_EQ(second->GetDeviceState(sizeof b, &b), DI_OK);
  EXPECT_EQ(a.lX, 4);
  EXPECT_EQ(b.lX, 4);
  EXPECT_EQ(b.lY, 9);
}

TEST_F(DirectInputTest, AbsoluteMouseReportsItsPositionAndChangesOnlyUnacquired) {
  IDirectInputDeviceA* mouse = Mouse();
  DIPROPDWORD mode{{sizeof mode, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, DIPROPAXISMODE_ABS};
  // The axis mode can be changed only while the device is unacquired.
  ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DIERR_ACQUIRED);
  DIMOUSESTATE state;
  QueueMouseMove(3, 1);
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  QueueMouseMove(3, 1);
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  // In absolute mode positions keep accumulating across reads: the two moves of 3,1 read as 6,2
  // and not as 3,1.
  EXPECT_EQ(state.lX, 6);
  EXPECT_EQ(state.lY, 2);
  // Preset to 99, so a successful read shows that the mode was written back.
  DIPROPDWORD read{{sizeof read, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 99};
  EXPECT_EQ(mouse->GetProperty(DIPROP_AXISMODE, &read.diph), DI_OK);
  EXPECT_EQ(read.dwData, static_cast<DWORD>(DIPROPAXISMODE_ABS));
}

TEST_F(DirectInputTest, JoystickAxesReachTheRangeWithTheDeadZoneTakenOut) {
  Start(true, true);
  IDirectInputDevice2A* stick = Joystick();
  ASSERT_NE(stick, nullptr);
  ASSERT_EQ(SetDeadZone(stick, DIJOFS_X, 1000), DI_OK);  // 10 %; Y keeps none
  ASSERT_EQ(stick->Acquire(), DI_OK);
  struct Case {
    int raw;
    LONG x;  // with the dead zone
    LONG y;  // without
  };
  // Raw -32768..32767 maps to -1000..1000. Raw 16384 is half the axis, giving 500 on Y; X's dead
  // zone takes out the inner 100, and the rest is stretched back to full range: (500 − 100) × 1000
  // / 900 ≈ 444. Raw 3000 gives about 92 on Y, which lies inside the zone, so X reads 0.
  const Case cases[] = {
      {32767, 1000, 1000}, {-32768, -1000, -1000}, {0, 0, 0},
      {3000, 0, 92},       {16384, 444, 500},      {-16384, -444, -500},
  };
  for (const Case& c : cases) {
    QueueJoystickAxis(0, c.raw);
    QueueJoystickAxis(1, c.raw);
    DIJOYSTATE state;
    // The device is polled before each read so that the queued axis values are taken in.
    ASSERT_EQ(stick->Poll(), DI_OK);
    ASSERT_EQ(stick->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, c.x) << "raw " << c.raw;
    EXPECT_EQ(state.lY, c.y) << "raw " << c.raw;
  }
}

TEST_F(DirectInputTest, JoystickDefaultRangeAndButtons) {
  Start(true, true);
  MakeInput();
  GUID guid{};
  // Enumeration flags 0 here, unlike Joystick(), and no range is set, so the default range
  // applies.
  ASSERT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, FindJoystick, &guid, 0), DI_OK);
  IDirectInputDeviceA* stick = Make(guid, &c_dfDIJoystick);
  ASSERT_EQ(stick->Acquire(), DI_OK);
  QueueJoystickAxis(0, 32767);
  QueueJoystickAxis(1, -32768);
  QueueJoystickButton(3, true);
  QueueJoystickButton(12, true);  // beyond the ten buttons the stick has
  DIJOYSTATE state;
  ASSERT_EQ(stick->GetDeviceState(sizeof state, &state), DI_OK);
  // With the default 0..65535 range, raw 32767 reads 65535 and raw -32768 reads 0.
  EXPECT_EQ(state.lX, 65535);
  EXPECT_EQ(state.lY, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(state.rgbButtons[i], i == 3 ? 0x80 : 0) << i;
  // Every point-of-view value reads 0xFFFFFFFF, the value DirectInput uses for a centred or absent
  // hat.
  for (DWORD pov : state.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
}

TEST_F(DirectInputTest, UnpluggedJoystickFailsAndNeverBecomesAnother) {
  Start(true, true);
  IDirectInputDevice2A* stick = Joystick();
  ASSERT_EQ(stick->Acquire(), DI_OK);
  DIJOYSTATE state;
  ASSERT_EQ(stick->GetDeviceState(sizeof state, &state), DI_OK);

  QueueJoystickAttached(false);
  // Once unplugged, Poll and reads report the input as lost, and Acquire reports the device as
  // unplugged.
  EXPECT_EQ(stick->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(stick->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
  EXPECT_EQ(stick->Acquire(), DIERR_UNPLUGGED);

  QueueJoystickAttached(true);  // another stick, or the same one plugged in again
  QueueJoystickButton(0, true);
  // Reattaching does not revive the old object: it stays unplugged however many times the stick
  // comes back.
  EXPECT_EQ(stick->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(stick->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
  EXPECT_TRUE(View(stick).unplugged);

  IDirectInputDevice2A* fresh = Joystick();  // found anew, it can be used
  ASSERT_EQ(fresh->Acquire(), DI_OK);
  ASSERT_EQ(fresh->GetDeviceState(sizeof state, &state), DI_OK);
  // The new device sees button 0, which was queued while only the old object existed.
  EXPECT_EQ(state.rgbButtons[0], 0x80);
}

TEST_F(DirectInputTest, PropertiesAreValidated) {
  Start(true, true);
  IDirectInputDevice2A* stick = Joystick();
  IDirectInputDeviceA* mouse = Mouse();
  IDirectInputDeviceA* keyboard = Keyboard();
  struct Case {
    const char* what;
    IDirectInputDeviceA* device;
    const GUID* property;
    DWORD size, headerSize, obj, how;
    // Each case is written as a DIPROPRANGE; for DWORD properties the size field says DIPROPDWORD,
    // and `a` lands where dwData lies.
    LONG a, b;  // range, or the DWORD value in a
    HRESULT expected;
  };
  // `head` is 16, the size of DIPROPHEADER with its four DWORDs; 12 is used below as a wrong
  // header size.
  const DWORD range = sizeof(DIPROPRANGE), word = sizeof(DIPROPDWORD), head = 16;
  // The cases refuse an empty range (min equal to max), wrong header or structure sizes, an axis
  // the stick lacks, an offset that is no object, a device-wide header naming an object, and a
  // dead zone above 10000. Relative joystick axes, mouse ranges, keyboard axis modes and unknown
  // properties are unsupported.
  const Case cases[] = {
      {"range of X", stick, &DIPROP_RANGE, range, head, DIJOFS_X, DIPH_BYOFFSET, -5, 5, DI_OK},
      {"empty range", stick, &DIPROP_RANGE, range, head, DIJOFS_X, DIPH_BYOFFSET, 5, 5,
       DIERR_INVALIDPARAM},
      {"header size", stick, &DIPROP_RANGE, range, 12, DIJOFS_X, DIPH_BYOFFSET, -5, 5,
       DIERR_INVALIDPARAM},
      {"structure size", stick, &DIPROP_RANGE, word, head, DIJOFS_X, DIPH_BYOFFSET, -5, 5,
       DIERR_INVALIDPARAM},
      {"axis it lacks", stick, &DIPROP_RANGE, range, head, DIJOFS_Z, DIPH_BYOFFSET, -5, 5,
       DIERR_OBJECTNOTFOUND},
      {"odd offset", stick, &DIPROP_RANGE, range, head, 2, DIPH_BYOFFSET, -5, 5,
       DIERR_OBJECTNOTFOUND},
      {"device with an object", stick, &DIPROP_RANGE, range, head, 4, DIPH_DEVICE, -5, 5,
       DIERR_INVALIDPARAM},
      {"dead zone", stick, &DIPROP_DEADZONE, word, head, DIJOFS_Y, DIPH_BYOFFSET, 10000, 0, DI_OK},
      {"dead zone too wide", stick, &DIPROP_DEADZONE, word, head, DIJOFS_Y, DIPH_BYOFFSET, 10001, 0,
       DIERR_INVALIDPARAM},
      {"relative joystick", stick, &DIPROP_AXISMODE, word, head, 0, DIPH_DEVICE, DIPROPAXISMODE_REL,
       0, DIERR_UNSUPPORTED},
      {"mouse range", mouse, &DIPROP_RANGE, range, head, DIMOFS_X, DIPH_BYOFFSET, -5, 5,
       DIERR_UNSUPPORTED},
      {"keyboard axis mode", keyboard, &DIPROP_AXISMODE, word, head, 0, DIPH_DEVICE,
       DIPROPAXISMODE_ABS, 0, DIERR_UNSUPPORTED},
      {"unknown property", stick, &GUID_SysMouse, word, head, 0, DIPH_DEVICE, 0, 0,
       DIERR_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    DIPROPRANGE p{{c.size, c.headerSize, c.obj, c.how}, c.a, c.b};
    EXPECT_EQ(c.device->SetProperty(*c.property, &p.diph), c.expected) << c.what;
  }
  // Reads back what the first case set. The failed cases after it left the range of X at -5..5.
  DIPROPRANGE r{{range, head, DIJOFS_X, DIPH_BYOFFSET}, 0, 0};
  ASSERT_EQ(stick->GetProperty(DIPROP_RANGE, &r.diph), DI_OK);
  EXPECT_EQ(r.lMin, -5);
  EXPECT_EQ(r.lMax, 5);
  DIPROPDWORD z{{word, head, DIJOFS_Y, DIPH_BYOFFSET}, 0};
  ASSERT_EQ(stick->GetProperty(DIPROP_DEADZONE, &z.diph), DI_OK);
  // The largest accepted dead zone, 10000, was stored for Y.
  EXPECT_EQ(z.dwData, 10000u);
  // A null property header is refused.
  EXPECT_EQ(stick->SetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, CapabilitiesAndInfoFillOnlyTheSizeAsked) {
  Start(true, true);
  IDirectInputDevice2A* stick = Joystick();
  DIDEVCAPS caps;
  // Filled with 0xAB so that any field the call does not write keeps that pattern.
  std::memset(&caps, 0xAB, sizeof caps);
  caps.dwSize = 24;  // the older form: dwPOVs is its last field
  ASSERT_EQ(stick->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 2u);
  EXPECT_EQ(caps.dwButtons, 10u);
  EXPECT_EQ(caps.dwDevType, DIDEVTYPE_JOYSTICK | (DIDEVTYPEJOYSTICK_TRADITIONAL << 8u));
  // The 24-byte form holds six DWORDs ending with dwPOVs, so the force-feedback field beyond it is
  // left untouched.
  EXPECT_EQ(caps.dwFFSamplePeriod, 0xABABABABu);
  caps.dwSize = 40;
  // 40 matches neither the 24-byte form nor the full structure, so the call is refused.
  EXPECT_EQ(stick->GetCapabilities(&caps), DIERR_INVALIDPARAM);

  DIDEVICEINSTANCEA info;
  std::memset(&info, 0, sizeof info);
  info.dwSize = sizeof info;
  ASSERT_EQ(stick->GetDeviceInfo(&info), DI_OK);
  EXPECT_EQ(info.guidProduct, GUID_Joystick);
  EXPECT_STREQ(info.tszProductName, "Headless joystick");
  info.dwSize = 100;
  EXPECT_EQ(stick->GetDeviceInfo(&info), DIERR_INVALIDPARAM);
  EXPECT_EQ(stick->RunControlPanel(window, 0), DIERR_UNSUPPORTED);
}

TEST_F(DirectInputTest, EveryDeviceOffersThePolledInterface) {
  IDirectInputDeviceA* keyboard = Keyboard();
  void* out = &out;
  // Preset to itself, so the failure is seen to clear the out pointer.
  EXPECT_EQ(keyboard->QueryInterface(IID_IDirectInputA, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(keyboard->QueryInterface(IID_IDirectInputDevice2A, &out), S_OK);
  auto* polled = static_cast<IDirectInputDevice2A*>(out);
  // Poll needs an acquired device, even one that needs no polling.
  EXPECT_EQ(polled->Poll(), DIERR_NOTACQUIRED);
  ASSERT_EQ(polled->Acquire(), DI_OK);
  EXPECT_EQ(polled->Poll(), DI_NOEFFECT);  // needs no polling
  // Release returns 1 because the entry in `made` still holds its reference.
  EXPECT_EQ(polled->Release(), 1u);
}

TEST_F(DirectInputTest, InjectedFaultsFailTheirCall) {
  IDirectInputDeviceA* keyboard = Keyboard();
  // An armed fault fails the next matching call and is then spent, as the second Acquire shows.
  ArmFault("Acquire.Keyboard");
  EXPECT_EQ(keyboard->Acquire(), DIERR_GENERIC);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  ArmFault("GetDeviceState.Keyboard");
  uint8_t keys[256];
  // A failed read is reported as lost input and leaves the device unacquired.
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
  EXPECT_FALSE(View(keyboard).acquired);  // as a lost device
  ArmFault("CreateDevice.Mouse");
  IDirectInputDeviceA* mouse = nullptr;
  // A failed creation returns DIERR_GENERIC and leaves the out pointer null, so nothing is added
  // to `made`.
  EXPECT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DIERR_GENERIC);
  EXPECT_EQ(mouse, nullptr);
}

}  // namespace
}  // namespace input_test
