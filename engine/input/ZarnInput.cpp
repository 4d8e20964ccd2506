/*
 * Reads the keyboard, the mouse and the first attached joystick through DirectInput, and turns
 * their state into one array of per-key states indexed by engine key codes. Create must run first:
 * it makes each device, sets its data format and shared foreground access, acquires it and builds
 * the scan, shift and name tables. Update, called once per frame, steps every key, mouse button
 * and joystick button, and moves the mouse and joystick positions by scaled movement, kept inside
 * their bounds. The getters then read what the last Update left, and a failed device read makes
 * Update reacquire that device and return the error.
 */
#include "input/ZarnInput.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Acquire is tried up to 51 times in a row before a device counts as refused.
constexpr int kAcquireAttempts = 51;
constexpr DWORD kSharedForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;  // 6
constexpr DWORD kExclusiveForeground = DISCL_EXCLUSIVE | DISCL_FOREGROUND;  // 5
// Mouse buttons share the keyStates array under codes 256 to 258; Update steps three of them.
constexpr int kMouseButtonCode = 256;
// Joystick buttons take codes 260 to 269, after the mouse codes.
constexpr int kJoystickButtonCode = 260;
constexpr int kJoystickButtons = 10;
// The default bounds are the whole int32 range, so positions are limited only by saturation until
// SetMouseBounds or SetJoystickBounds is called.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// Filled by the enumeration callback, consumed and cleared by Create.
IDirectInputDeviceA* EnumeratedJoystick = nullptr;

// The first attached joystick that can be created.
BOOL EnumJoysticksCallback(const DIDEVICEINSTANCEA* device, void* reference) {
  // Create passes its directInput object as the enumeration reference.
  IDirectInputA* directInput = static_cast<IDirectInputA*>(reference);
  // On failure the shared pointer is cleared, so Create sees no device unless a later joystick
  // succeeds, and enumeration goes on.
  if (FAILED(directInput->CreateDevice(device->guidInstance, &EnumeratedJoystick, nullptr))) {
    EnumeratedJoystick = nullptr;
    return DIENUM_CONTINUE;
  }
  // Stopping leaves the created device in EnumeratedJoystick for Create to take.
  return DIENUM_STOP;
}

// Positions, movements and limits are int32; sums and products stay defined at the ends.
int32_t Saturate(int64_t v) {
  // The sum is done in int64 first, so INT32_MAX plus 1 comes back as INT32_MAX instead of
  // overflowing.
  if (v > kInt32Max) return kInt32Max;
  if (v < kInt32Min) return kInt32Min;
  return static_cast<int32_t>(v);
}

// Truncated toward zero; NaN (an infinite factor on no movement) counts as no movement.
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  // The range tests come before the cast because converting an out-of-range double to int32 is
  // undefined behaviour.
  if (v >= 2147483647.0) return kInt32Max;
  if (v <= -2147483648.0) return kInt32Min;
  return static_cast<int32_t>(v);
}

// One axis of a moving position: the raw sum, and the clamped sum where the minimum wins
// when the limits leave no room.
void Move(int32_t d, int32_t* raw, int32_t* pos) {
  *raw = Saturate(static_cast<int64_t>(*raw) + d);
  *pos = Saturate(static_cast<int64_t>(*pos) + d);
}

// The maximum is exclusive: with max 640 a position of 700 becomes 639; Saturate keeps max at
// INT32_MIN from wrapping.
void ClampAbove(int32_t* pos, int32_t max) {
  if (*pos >= max) *pos = Saturate(static_cast<int64_t>(max) - 1);
}

void ClampBelow(int32_t* pos, int32_t min) {
  // The minimum is inclusive. Update runs this after ClampAbove, so with min 10 and max 10 a
  // position of 20 becomes 9 and then 10.
  if (*pos <= min) *pos = min;
}

// SetMousePos and SetJoystickPos keep one inside both limits, and the lower test wins.
int32_t Place(int x, int32_t min, int32_t max) {
  // Both limits are exclusive here: with min 0 and max 640, x 0 gives 1 and x 700 gives 639,
  // unlike Update, which lets a position reach the minimum.
  int32_t pos = x;
  if (x >= max) pos = Saturate(static_cast<int64_t>(max) - 1);
  if (x <= min) pos = Saturate(static_cast<int64_t>(min) + 1);
  return pos;
}

// Corners may come in either order: Order(100, 20) gives min 20 and max 100.
void Order(int a, int b, int32_t* min, int32_t* max) {
  *min = a < b ? a : b;
  *max = a < b ? b : a;
}

// NaN and negative sensitivities become 0, which stops all movement.
float NonNegative(float sensitivity) {
  return std::isnan(sensitivity) || sensitivity < 0.0f ? 0.0f : sensitivity;
}

// Null pointers are skipped, so a caller can ask for one axis only.
void Put(int* out, int32_t value) {
  if (out) *out = value;
}

// One DirectInput scan code and the engine key code it sets; character keys use their ASCII code.
struct ScanKey {
  int scan;
  int code;
};

// The character rows and the keys that type control characters.
const ScanKey kCharacterKeys[] = {
    {DIK_ESCAPE, 27},    {DIK_1, 49},         {DIK_2, 50},          {DIK_3, 51},
    {DIK_4, 52},         {DIK_5, 53},         {DIK_6, 54},          {DIK_7, 55},
    {DIK_8, 56},         {DIK_9, 57},         {DIK_0, 48},          {DIK_MINUS, 45},
    {DIK_EQUALS, 61},    {DIK_BACK, 8},       {DIK_TAB, 9},         {DIK_Q, 113},
    {DIK_W, 119},        {DIK_E, 101},        {DIK_R, 114},         {DIK_T, 116},
    {DIK_Y, 121},        {DIK_U, 117},        {DIK_I, 105},         {DIK_O, 111},
    {DIK_P, 112},        {DIK_LBRACKET, 91},  {DIK_RBRACKET, 93},   {DIK_RETURN, 13},
    {DIK_A, 97},         {DIK_S, 115},        {DIK_D, 100},         {DIK_F, 102},
    {DIK_G, 103},        {DIK_H, 104},        {DIK_J, 106},         {DIK_K, 107},
    {DIK_L, 108},        {DIK_SEMICOLON, 59}, {DIK_APOSTROPHE, 39}, {DIK_GRAVE, 96},
    {DIK_BACKSLASH, 92}, {DIK_Z, 122},        {DIK_X, 120},         {DIK_C, 99},
    {DIK_V, 118},        {DIK_B, 98},         {DIK_N, 110},         {DIK_M, 109},
    {DIK_COMMA, 44},     {DIK_PERIOD, 46},    {DIK_SLASH, 47},      {DIK_SPACE, 32},
};

// Keys without a character: codes 127 to 176 with their names.
struct SpecialKey {
  int code;
  const char* name;
  int scan;  // 0: no key sets it
};

// The entries with scan 0 get a name but are never set by a key.
const SpecialKey kSpecialKeys[] = {
    {127, "DELETE", 0},
    {128, "LEFT SHIFT", DIK_LSHIFT},
    {129, "RIGHT SHIFT", DIK_RSHIFT},
    {130, "LEFT CTRL", DIK_LCONTROL},
    {131, "RIGHT CTRL", DIK_RCONTROL},
    {132, "LEFT ALT", DIK_LMENU},
    {133, "RIGHT ALT", DIK_RMENU},
    {134, "LEFT ARROW", DIK_LEFT},
    {135, "RIGHT ARROW", DIK_RIGHT},
    {136, "UP ARROW", DIK_UP},
    {137, "DOWN ARROW", DIK_DOWN},
    {138, "F1", DIK_F1},
    {139, "F2", DIK_F2},
    {140, "F3", DIK_F3},
    {141, "F4", DIK_F4},
    {142, "F5", DIK_F5},
    {143, "F6", DIK_F6},
    {144, "F7", DIK_F7},
    {145, "F8", DIK_F8},
    {146, "F9", DIK_F9},
    {147, "F10", DIK_F10},
    {148, "F11", DIK_F11},
    {149, "F12", DIK_F12},
    {150, "INSERT", DIK_INSERT},
    {151, "DEL", DIK_DELETE},
    {152, "HOME", DIK_HOME},
    {153, "END", DIK_END},
    {154, "PAGE UP", DIK_PRIOR},
    {155, "PAGE DOWN", DIK_NEXT},
    {156, "NUM SLASH", DIK_DIVIDE},
    {157, "NUM STAR", DIK_MULTIPLY},
    {158, "NUM MINUS", DIK_SUBTRACT},
    {159, "NUM PLUS", DIK_ADD},
    {160, "NUM ENTER", DIK_NUMPADENTER},
    {161, "NUM PERIOD", DIK_DECIMAL},
    {162, "NUM 0", DIK_NUMPAD0},
    {163, "NUM 1", DIK_NUMPAD1},
    {164, "NUM 2", DIK_NUMPAD2},
    {165, "NUM 3", DIK_NUMPAD3},
    {166, "NUM 4", DIK_NUMPAD4},
    {167, "NUM 5", DIK_NUMPAD5},
    {168, "NUM 6", DIK_NUMPAD6},
    {169, "NUM 7", DIK_NUMPAD7},
    {170, "NUM 8", DIK_NUMPAD8},
    {171, "NUM 9", DIK_NUMPAD9},
    {172, "NUM LOCK", DIK_NUMLOCK},
    {173, "CAPS LOCK", DIK_CAPITAL},
    {174, "SCROLL LOCK", DIK_SCROLL},
    {175, "PRINT SCRN", DIK_SYSRQ},
    {176, "PAUSE", 0},
};

// Names for codes that no scan code sets, and for the mouse buttons.
struct Named {
  int code;
  const char* name;
};

// Each shifted character shares the name of its unshifted key; 60 and 44 are both COMMA.
const Named kOtherNames[] = {
    {0, "NULL"},
    {8, "BACKSPACE"},
    {9, "TAB"},
    {13, "ENTER"},
    {27, "ESC"},
    {32, "SPACE"},
    {33, "1"},
    {64, "2"},
    {35, "3"},
    {36, "4"},
    {37, "5"},
    {94, "6"},
    {38, "7"},
    {42, "8"},
    {40, "9"},
    {41, "0"},
    {39, "APOSTROPHE"},
    {34, "APOSTROPHE"},
    {44, "COMMA"},
    {60, "COMMA"},
    {45, "UNDERSCORE"},
    {95, "UNDERSCORE"},
    {46, "PERIOD"},
    {62, "PERIOD"},
    {47, "SLASH"},
    {63, "SLASH"},
    {59, "SEMICOLON"},
    {58, "SEMICOLON"},
    {61, "EQUALS"},
    {43, "EQUALS"},
    {91, "LEFT BRKT"},
    {123, "LEFT BRKT"},
    {92, "BACKSLASH"},
    {124, "BACKSLASH"},
    {93, "RIGHT BRKT"},
    {125, "RIGHT BRKT"},
    {96, "GRAVE"},
    {126, "GRAVE"},
    {256, "MOUSE LEFT"},
    {257, "MOUSE RIGHT"},
    {258, "MOUSE MIDLE"},
    {259, "MOUSE BUTN4"},
};

// A key code and the code it types with shift held.
struct Shift {
  int code;
  int shifted;
};

// Read by InitShiftTable; letters are shifted separately.
const Shift kShifts[] = {
    {48, 41},  {49, 33}, {50, 64}, {51, 35}, {52, 36}, {53, 37},  {54, 94},
    {55, 38},  {56, 42}, {57, 40}, {45, 95}, {61, 43}, {91, 123}, {93, 125},
    {92, 124}, {59, 58}, {39, 34}, {44, 60}, {46, 62}, {47, 63},  {96, 126},
};

// The device's data format, then its access while the window is in front, exclusive or
// shared; the first failure's result.
HRESULT SetAccess(IDirectInputDeviceA* device, const DIDATAFORMAT* format, HWND window,
                  BOOL exclusive) {
  // The data format must be set before the cooperative level; the format's failure is returned
  // without changing access.
  const HRESULT hr = device->SetDataFormat(format);
  if (FAILED(hr)) return hr;
  return device->SetCooperativeLevel(window, exclusive ? kExclusiveForeground : kSharedForeground);
}

}  // namespace

// No device exists until Create; sensitivity starts at 1, and acceleration at thresholds 2 and 6
// with factors 1.5 and 2.
ZarnInput::ZarnInput()
    : directInput(nullptr),
      keyboardDevice(nullptr),
      mouseDevice(nullptr),
      joystickDevice(nullptr),
      mouseActive(0),
      joystickActive(0),
      joystickSubtype(0),
      mouseSensitivity(1.0f),
      joystickSensitivity(1.0f),
      mouseMinX(kInt32Min),
      mouseMinY(kInt32Min),
      mouseMaxX(kInt32Max),
      mouseMaxY(kInt32Max),
      joystickMinX(kInt32Min),
      joystickMinY(kInt32Min),
      joystickMaxX(kInt32Max),
      joystickMaxY(kInt32Max),
      mouseX(0),
      mouseY(0),
      mouseRawX(0),
      mouseRawY(0),
      mouseDeltaX(0),
      mouseDeltaY(0),
      joystickX(0),
      joystickY(0),
      joystickRawX(0),
      joystickRawY(0),
      joystickDeltaX(0),
      joystickDeltaY(0),
      lastPressedScan(0),
      window(nullptr),
      accelThreshold1(2),
      accelThreshold2(6),
      accelFactor1(1.5),
      accelFactor2(2.0) {
  // The tables start empty for every object, not only for one with static storage: Update
  // indexes the key states through the scan table.
  std::memset(shiftTable, 0, sizeof shiftTable);
  std::memset(scanTable, 0, sizeof scanTable);
  std::memset(keyNames, 0, sizeof keyNames);
  // Also zeroes the wheel state and every key, button and previous-key byte.
  ClearKeyboardBuffer();
}

ZarnInput::~ZarnInput() {
  // Devices exist only after directInput was created, so without it there is nothing to release.
  if (!directInput) return;
  if (keyboardDevice) {
    // Each device is unacquired before its last reference is released.
    UnacquireKeyboard();
    keyboardDevice->Release();
    keyboardDevice = nullptr;
  }
  if (mouseDevice) {
    UnacquireMouse();
    mouseDevice->Release();
    mouseDevice = nullptr;
  }
  if (joystickDevice) {
    UnacquireJoystick();
    joystickDevice->Release();
    joystickDevice = nullptr;
  }
  directInput->Release();
  directInput = nullptr;
}

HRESULT ZarnInput::Create(HINSTANCE instance, HWND w) {
  // A second creation would drop the first one's devices without releasing them.
  if (directInput) return -1;
  // Kept for the Set*Exclusive calls, which set the cooperative level again.
  window = w;
  HRESULT hr = DirectInputCreateA(instance, DIRECTINPUT_VERSION, &directInput, nullptr);
  if (FAILED(hr)) {
    directInput = nullptr;
    return hr;
  }

  // A missing mouse is not an error; mouseDevice stays null and the mouse methods return -1.
  if (SUCCEEDED(directInput->CreateDevice(GUID_SysMouse, &mouseDevice, nullptr))) {
    mouseDevice->SetDataFormat(&c_dfDIMouse);
    mouseDevice->SetCooperativeLevel(window, kSharedForeground);
    hr = AcquireMouse();
    // E_ACCESSDENIED only means another window is in front; other failures end Create, and the
    // destructor still releases what was made.
    if (FAILED(hr) && hr != E_ACCESSDENIED) return hr;
    POINT cursor;
    // The clamped position starts at the system cursor position; the raw position starts at 0.
    if (GetCursorPos(&cursor)) {
      mouseX = cursor.x;
      mouseY = cursor.y;
    }
  } else {
    mouseDevice = nullptr;
  }

  if (SUCCEEDED(directInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, nullptr))) {
    keyboardDevice->SetDataFormat(&c_dfDIKeyboard);
    keyboardDevice->SetCooperativeLevel(window, kSharedForeground);
    hr = AcquireKeyboard();
    if (FAILED(hr) && hr != E_ACCESSDENIED) return hr;
    // The tables are built only with a keyboard; without one scanTable stays zeroed and Update
    // returns -1.
    InitScanToKeyTable();
    InitShiftTable();
    InitKeyNames();
  } else {
    keyboardDevice = nullptr;
  }

  // The pointer is shared by every object, so it is cleared before each enumeration.
  EnumeratedJoystick = nullptr;
  directInput->EnumDevices(DIDEVTYPE_JOYSTICK, EnumJoysticksCallback, directInput,
                           DIEDFL_ATTACHEDONLY);
  // No attached joystick is not an error.
  if (!EnumeratedJoystick) return 0;
  // Update calls Poll, which belongs to the version-2 device interface.
  hr = EnumeratedJoystick->QueryInterface(IID_IDirectInputDevice2A,
                                          reinterpret_cast<void**>(&joystickDevice));
  // The enumerated reference is released either way; joystickDevice holds its own from
  // QueryInterface.
  EnumeratedJoystick->Release();
  EnumeratedJoystick = nullptr;
  if (FAILED(hr)) {
    joystickDevice = nullptr;
    return hr;
  }
  joystickDevice->SetDataFormat(&c_dfDIJoystick);
  joystickDevice->SetCooperativeLevel(window, kSharedForeground);

  const DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
  for (DWORD axis : axes) {
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    // Update then reads X and Y from -1000 to 1000 before sensitivity.
    range.lMin = -1000;
    range.lMax = 1000;
    hr = joystickDevice->SetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) return hr;
  }
  for (DWORD axis : axes) {
    DIPROPDWORD deadZone{};
    deadZone.diph.dwSize = sizeof deadZone;
    deadZone.diph.dwHeaderSize = sizeof deadZone.diph;
    deadZone.diph.dwObj = axis;
    deadZone.diph.dwHow = DIPH_BYOFFSET;
    // Dead zones are in ten-thousandths of the range, so the central 10 percent of each axis reads
    // as 0.
    deadZone.dwData = 1000;
    hr = joystickDevice->SetProperty(DIPROP_DEADZONE, &deadZone.diph);
    if (FAILED(hr)) return hr;
  }

  hr = AcquireJoystick();
  if (FAILED(hr) && hr != E_ACCESSDENIED) return hr;

  DIDEVICEINSTANCEA info;
  std::memset(&info, 0, sizeof info);
  info.dwSize = sizeof info;
  joystickDevice->GetDeviceInfo(&info);
  // Bits 8 to 15 of dwDevType hold the device subtype that IsJoystickGamepad compares.
  joystickSubtype = static_cast<int>((info.dwDevType >> 8) & 0xFF);
  return 0;
}

HRESULT ZarnInput::AcquireMouse() {
  if (!mouseDevice) return -1;
  // Set before the attempts and cleared only for failures other than E_ACCESSDENIED.
  mouseActive = 1;
  HRESULT hr = DIERR_GENERIC;
  for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
    hr = mouseDevice->Acquire();
    if (SUCCEEDED(hr)) return hr;
  }
  // Refused only because another window is in front: Update keeps trying.
  if (hr != E_ACCESSDENIED) mouseActive = 0;
  return hr;
}

// The keyboard has no active flag: Update reads it every frame and reacquires it on failure.
HRESULT ZarnInput::AcquireKeyboard() {
  if (!keyboardDevice) return -1;
  HRESULT hr = DIERR_GENERIC;
  for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
    hr = keyboardDevice->Acquire();
    if (SUCCEEDED(hr)) {
      // Key states restart at zero, so a key held through the loss reads as newly pressed (2) on
      // the next Update.
      ClearKeyboardBuffer();
      return hr;
    }
  }
  return hr;
}

HRESULT ZarnInput::AcquireJoystick() {
  if (!joystickDevice) return -1;
  joystickActive = 1;
  HRESULT hr = DIERR_GENERIC;
  for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
    hr = joystickDevice->Acquire();
    if (SUCCEEDED(hr)) return hr;
  }
  // Any failure, E_ACCESSDENIED included, clears the flag, and Update stops reading the joystick
  // until it is acquired again.
  joystickActive = 0;
  return hr;
}

HRESULT ZarnInput::UnacquireMouse() {
  // The flag is cleared even without a device, and -1 is returned.
  mouseActive = 0;
  return mouseDevice ? mouseDevice->Unacquire() : -1;
}

HRESULT ZarnInput::UnacquireKeyboard() {
  ClearKeyboardBuffer();
  return keyboardDevice ? keyboardDevice->Unacquire() : -1;
}

HRESULT ZarnInput::UnacquireJoystick() {
  joystickActive = 0;
  return joystickDevice ? joystickDevice->Unacquire() : -1;
}

// Mouse and joystick buttons live in keyStates too, so they are cleared with the keys.
void ZarnInput::ClearKeyboardBuffer() {
  std::memset(keyStates, 0, sizeof keyStates);
  std::memset(rawKeys, 0, sizeof rawKeys);
  std::memset(previousKeys, 0, sizeof previousKeys);
  wheelUp = wheelDown = 0;
  wheelUpNotches = wheelDownNotches = 0;
}

// ---------------------------------------------------------------------------------------------
// Per-frame update
// ---------------------------------------------------------------------------------------------

void ZarnInput::StepKeyState(int code, int down) {
  // Codes outside keyStates are ignored.
  if (code < 0 || code >= kKeyCodes) return;
  uint8_t wasDown = keyStates[code] >= 2;
  // 0 is up, 1 just released, 2 just pressed, 3 held: a key down in two Updates reads 2 then 3,
  // and after its release 1 then 0.
  keyStates[code] = down ? (wasDown ? 3 : 2) : (wasDown ? 1 : 0);
}

HRESULT ZarnInput::Update() {
  if (!keyboardDevice) return -1;
  // One byte per scan code; bit 7 is set while the key is down.
  HRESULT hr = keyboardDevice->GetDeviceState(sizeof rawKeys, rawKeys);
  if (FAILED(hr)) {
    // On failure the device is reacquired and the mouse and joystick are not read this frame.
    AcquireKeyboard();
    return hr;
  }
  for (int scan = 0; scan < 256; ++scan) StepKeyState(scanTable[scan], (rawKeys[scan] & 0x80) != 0);

  if (mouseActive && mouseDevice) {
    DIMOUSESTATE state;
    hr = mouseDevice->GetDeviceState(sizeof state, &state);
    if (FAILED(hr)) {
      AcquireMouse();
      return hr;
    }
    // The thresholds compare as signed numbers, so one above the int32 range accelerates
    // every movement.
    const int64_t threshold1 = static_cast<int32_t>(accelThreshold1);
    const int64_t threshold2 = static_cast<int32_t>(accelThreshold2);
    // Movements in the default relative axis mode are counts since the last read. With thresholds
    // 2 and 6 and factors 1.5 and 2, a move of 4 becomes 6, a move of 10 becomes 20, and a move of
    // 2 stays 2.
    int32_t moved[2] = {state.lX, state.lY};
    for (int32_t& m : moved) {
      // The magnitude is taken in int64 so that INT32_MIN can be negated.
      int64_t magnitude = m < 0 ? -static_cast<int64_t>(m) : m;
      if (magnitude > threshold2) {
        m = Truncate(m * accelFactor2);
      } else if (magnitude > threshold1) {
        m = Truncate(m * accelFactor1);
      }
    }
    int32_t dx = Truncate(moved[0] * static_cast<double>(mouseSensitivity));
    int32_t dy = Truncate(moved[1] * static_cast<double>(mouseSensitivity));
    // The raw position takes every movement and is never clamped; only mouseX and mouseY meet the
    // bounds.
    Move(dx, &mouseRawX, &mouseX);
    Move(dy, &mouseRawY, &mouseY);
    // The upper limits go first, so the minimum wins when the bounds leave no room.
    ClampAbove(&mouseX, mouseMaxX);
    ClampAbove(&mouseY, mouseMaxY);
    ClampBelow(&mouseX, mouseMinX);
    ClampBelow(&mouseY, mouseMinY);
    // The delta is the scaled movement, even when clamping moved the position less.
    mouseDeltaX = dx;
    mouseDeltaY = dy;
    for (int i = 0; i < 3; ++i)
      StepKeyState(kMouseButtonCode + i, (state.rgbButtons[i] & 0x80) != 0);
    // 120 units make one notch: lZ 240 gives 2 notches, and lZ 60 sets the flag with 0 notches.
    // The other direction's count stays as it was.
    if (state.lZ > 0) {
      wheelUpNotches = static_cast<uint8_t>(state.lZ / 120);
      wheelUp = 1;
      wheelDown = 0;
    } else if (state.lZ < 0) {
      wheelDownNotches = static_cast<uint8_t>(state.lZ / -120);
      wheelDown = 1;
      wheelUp = 0;
    } else {
      wheelUp = wheelDown = 0;
    }
  }

  if (joystickActive && joystickDevice) {
    // Poll's result is not checked; the state read below reports failures.
    joystickDevice->Poll();
    DIJOYSTATE state;
    hr = joystickDevice->GetDeviceState(sizeof state, &state);
    if (FAILED(hr)) {
      AcquireJoystick();
      return hr;
    }
    // X and Y are stick positions, not movements, so the joystick position moves by the deflection
    // on every Update: a stick held at 500 with sensitivity 1 moves 500 per frame.
    int32_t dx = Truncate(state.lX * static_cast<double>(joystickSensitivity));
    int32_t dy = Truncate(state.lY * static_cast<double>(joystickSensitivity));
    Move(dx, &joystickRawX, &joystickX);
    Move(dy, &joystickRawY, &joystickY);
    ClampAbove(&joystickX, joystickMaxX);
    ClampAbove(&joystickY, joystickMaxY);
    ClampBelow(&joystickX, joystickMinX);
    ClampBelow(&joystickY, joystickMinY);
    joystickDeltaX = dx;
    joystickDeltaY = dy;
    for (int i = 0; i < kJoystickButtons; ++i)
      StepKeyState(kJoystickButtonCode + i, (state.rgbButtons[i] & 0x80) != 0);
  }
  return 0;
}

// Returns 0 to 3 as StepKeyState sets them, or 0 for codes out of range.
WORD ZarnInput::GetKeyState(WORD code) const { return code < kKeyCodes ? keyStates[code] : 0; }

// The raw DirectInput byte from the last Update, with bit 7 set while down.
WORD ZarnInput::RawKeyByte(WORD scan) const { return scan < 256 ? rawKeys[scan] : 0; }

// ---------------------------------------------------------------------------------------------
// Key tables, names and typed characters
// ---------------------------------------------------------------------------------------------

void ZarnInput::InitScanToKeyTable() {
  std::memset(scanTable, 0, sizeof scanTable);
  // Special keys are applied second, so they would overwrite a character key on the same scan
  // code.
  for (const ScanKey& k : kCharacterKeys) scanTable[k.scan] = k.code;
  for (const SpecialKey& k : kSpecialKeys)
    if (k.scan) scanTable[k.scan] = k.code;
}

void ZarnInput::InitShiftTable() {
  std::memset(shiftTable, 0, sizeof shiftTable);
  // Letters shift to capitals; a zero entry means no shifted form, and ShiftedKeyCode then returns
  // the code unchanged.
  for (int c = 'a'; c <= 'z'; ++c) shiftTable[c] = static_cast<uint8_t>(c - 'a' + 'A');
  for (const Shift& s : kShifts) shiftTable[s.code] = static_cast<uint8_t>(s.shifted);
}

void ZarnInput::InitKeyNames() {
  std::memset(keyNames, 0, sizeof keyNames);
  // Bounded, and the last byte of every entry stays the terminating zero.
  auto name = [this](int code, const char* text) {
    std::strncpy(keyNames[code], text, kNameSize - 1);
  };
  char single[2] = {0, 0};
  for (int c = '0'; c <= '9'; ++c) {
    single[0] = static_cast<char>(c);
    name(c, single);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    single[0] = static_cast<char>(c - 'a' + 'A');
    name(c, single);
    // Capital and small letters share one name: 'a' and 'A' are both A.
    name(c - 'a' + 'A', single);
  }
  for (const Named& n : kOtherNames) name(n.code, n.name);
  for (const SpecialKey& k : kSpecialKeys) name(k.code, k.name);
  char joystick[kNameSize];
  for (int i = 0; i < kJoystickButtons; ++i) {
    // The template is rewritten each time and its character 9 becomes the digit, so button 3 is
    // named JOY BUTN 3.
    std::strcpy(joystick, "JOY BUTN 0");
    joystick[9] = static_cast<char>('0' + i);
    name(kJoystickButtonCode + i, joystick);
  }
}

WORD ZarnInput::ShiftedKeyCode(WORD code) const {
  if (code >= kKeyCodes || shiftTable[code] == 0) return code;
  return shiftTable[code];
}

int ZarnInput::GetKeyLabel(int code, char* buffer, int length) const {
  if (!buffer || code < 0 || code >= kKeyCodes) return -1;
  // The zero goes right after what was copied, never at buffer[length] beyond it.
  size_t n = strnlen(keyNames[code], kNameSize - 1);
  // A negative length yields an empty string; the buffer needs room for length plus one bytes.
  if (length < 0) length = 0;
  if (n > static_cast<size_t>(length)) n = static_cast<size_t>(length);
  std::memcpy(buffer, keyNames[code], n);
  buffer[n] = '\0';
  return 1;
}

int ZarnInput::GetKeyName(unsigned int scan, char* buffer) {
  // GetKeyNameTextA takes the scan code in bits 16 to 23; the buffer must hold 50 bytes.
  return GetKeyNameTextA(static_cast<LONG>(scan << 16), buffer, 50);
}

char ZarnInput::ScanToChar(unsigned int scan) {
  BYTE state[256];
  // The character follows the system's keyboard state, with shift and caps lock, not the
  // DirectInput bytes.
  if (!GetKeyboardState(state)) return 0;
  UINT vk = MapVirtualKeyA(scan, MAPVK_VSC_TO_VK);
  WORD typed = 0;
  // ToAscii returns 0 when the key types nothing; when it gives two characters only the first is
  // kept.
  if (ToAscii(vk, scan, state, &typed, 0) <= 0) return 0;
  return static_cast<char>(typed & 0xFF);
}

int ZarnInput::FirstPressedKey(BOOL reset) {
  if (reset) lastPressedScan = 0;
  // 255 means that no key went down since the previous call.
  int found = 255;
  for (int scan = 0; scan < 255; ++scan)
    if (rawKeys[scan] && !previousKeys[scan]) {
      found = scan;
      lastPressedScan = static_cast<uint8_t>(scan);
      break;
    }
  // Only 255 bytes are compared and copied, so scan code 255 is never reported.
  std::memcpy(previousKeys, rawKeys, 255);
  return found;
}

// Maps the scan code found last by FirstPressedKey; after a reset with no new key it is 0.
UINT ZarnInput::LastVirtualKey() const { return MapVirtualKeyA(lastPressedScan, MAPVK_VSC_TO_VK); }

// ---------------------------------------------------------------------------------------------
// Mouse and joystick settings
// ---------------------------------------------------------------------------------------------

void ZarnInput::SetMouseBounds(int x1, int y1, int x2, int y2) {
  Order(x1, x2, &mouseMinX, &mouseMaxX);
  Order(y1, y2, &mouseMinY, &mouseMaxY);
}

void ZarnInput::SetJoystickBounds(int x1, int y1, int x2, int y2) {
  Order(x1, x2, &joystickMinX, &joystickMaxX);
  Order(y1, y2, &joystickMinY, &joystickMaxY);
}

int ZarnInput::SetMousePos(int x, int y) {
  mouseX = Place(x, mouseMinX, mouseMaxX);
  mouseY = Place(y, mouseMinY, mouseMaxY);
  // The movement is zeroed, so GetMouseMotion reports no motion until the next Update.
  mouseDeltaX = mouseDeltaY = 0;
  return 0;
}

int ZarnInput::SetJoystickPos(int x, int y) {
  joystickX = Place(x, joystickMinX, joystickMaxX);
  joystickY = Place(y, joystickMinY, joystickMaxY);
  joystickDeltaX = joystickDeltaY = 0;
  return 0;
}

int ZarnInput::SetMouseRawPos(int x, int y) {
  // Raw positions are set as given, without bounds.
  mouseRawX = x;
  mouseRawY = y;
  mouseDeltaX = mouseDeltaY = 0;
  return 0;
}

int ZarnInput::SetJoystickRawPos(int x, int y) {
  joystickRawX = x;
  joystickRawY = y;
  joystickDeltaX = joystickDeltaY = 0;
  return 0;
}

void ZarnInput::GetMousePos(int* x, int* y) const {
  Put(x, mouseX);
  Put(y, mouseY);
}

void ZarnInput::GetMouseRawPos(int* x, int* y) const {
  Put(x, mouseRawX);
  Put(y, mouseRawY);
}

void ZarnInput::GetMouseMotion(int* x, int* y) const {
  Put(x, mouseDeltaX);
  Put(y, mouseDeltaY);
}

void ZarnInput::GetJoystickPos(int* x, int* y) const {
  Put(x, joystickX);
  Put(y, joystickY);
}

void ZarnInput::GetJoystickRawPos(int* x, int* y) const {
  Put(x, joystickRawX);
  Put(y, joystickRawY);
}

void ZarnInput::GetJoystickMotion(int* x, int* y) const {
  Put(x, joystickDeltaX);
  Put(y, joystickDeltaY);
}

void ZarnInput::SetMouseSpeed(float sensitivity) { mouseSensitivity = NonNegative(sensitivity); }
float ZarnInput::GetMouseSpeed() const { return mouseSensitivity; }
void ZarnInput::SetJoystickSpeed(float sensitivity) {
  joystickSensitivity = NonNegative(sensitivity);
}
float ZarnInput::GetJoystickSpeed() const { return joystickSensitivity; }

void ZarnInput::SetMouseAcceleration(BOOL enable, uint32_t threshold1, double factor1,
                                     uint32_t threshold2, double factor2) {
  if (!enable) {
    // Threshold 999 with factor 1 leaves every movement unchanged.
    accelThreshold1 = accelThreshold2 = 999;
    accelFactor1 = accelFactor2 = 1.0;
  } else if (threshold1 == 0 && threshold2 == 0) {
    // The system's own settings: thresholds and an acceleration level of 0, 1 or 2.
    int mouse[3] = {0, 0, 0};
    // SPI_GETMOUSE fills two thresholds and a level; level 1 uses only the first threshold, level
    // 2 both.
    SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
    accelThreshold1 = mouse[2] > 0 ? static_cast<uint32_t>(mouse[0]) : 999;
    accelThreshold2 = mouse[2] == 2 ? static_cast<uint32_t>(mouse[1]) : 999;
    accelFactor1 = 2.0;
    accelFactor2 = 4.0;
  } else if (threshold1 != 0 && threshold1 > threshold2) {
    accelThreshold1 = threshold2;
    accelFactor1 = factor2;
    accelThreshold2 = threshold1;
    accelFactor2 = factor1;
  } else {
    accelThreshold1 = threshold1;
    accelFactor1 = factor1;
    accelThreshold2 = threshold2;
    accelFactor2 = factor2;
  }
}

// Direction 0 is up and 1 is down; the flag holds until the next Update that reads the mouse.
bool ZarnInput::GetMouseWheel(WORD direction, int* notches) const {
  uint8_t flag, count;
  if (direction == 0) {
    flag = wheelUp;
    count = wheelUpNotches;
  } else if (direction == 1) {
    flag = wheelDown;
    count = wheelDownNotches;
  } else {
    return false;
  }
  if (flag != 1) return false;
  if (notches) *notches = count;
  return true;
}

HRESULT ZarnInput::SetMouseExclusive(BOOL exclusive) {
  // Without a device this returns -1 and nothing else happens; with one, access changes only while
  // the device is unacquired.
  HRESULT hr = UnacquireMouse();
  if (SUCCEEDED(hr)) hr = SetAccess(mouseDevice, &c_dfDIMouse, window, exclusive);
  return SUCCEEDED(hr) ? AcquireMouse() : hr;
}

HRESULT ZarnInput::SetKeyboardExclusive(BOOL exclusive) {
  HRESULT hr = UnacquireKeyboard();
  if (SUCCEEDED(hr)) hr = SetAccess(keyboardDevice, &c_dfDIKeyboard, window, exclusive);
  return SUCCEEDED(hr) ? AcquireKeyboard() : hr;
}

HRESULT ZarnInput::SetJoystickExclusive(BOOL exclusive) {
  HRESULT hr = UnacquireJoystick();
  if (SUCCEEDED(hr)) hr = SetAccess(joystickDevice, &c_dfDIJoystick, window, exclusive);
  return SUCCEEDED(hr) ? AcquireJoystick() : hr;
}

namespace {
HRESULT UseAbsoluteAxes(IDirectInputDeviceA* device) {
  if (!device) return -1;
  DIPROPDWORD mode{};
  mode.diph.dwSize = sizeof mode;
  mode.diph.dwHeaderSize = sizeof mode.diph;
  // Object 0 with DIPH_DEVICE addresses the whole device. Update still adds the reported X and Y
  // to the position on every frame.
  mode.diph.dwObj = 0;
  mode.diph.dwHow = DIPH_DEVICE;
  mode.dwData = DIPROPAXISMODE_ABS;
  return device->SetProperty(DIPROP_AXISMODE, &mode.diph);
}
}  // namespace

HRESULT ZarnInput::UseAbsoluteMouse() { return UseAbsoluteAxes(mouseDevice); }
HRESULT ZarnInput::UseAbsoluteJoystick() { return UseAbsoluteAxes(joystickDevice); }

HRESULT ZarnInput::OpenMouseSettings(HWND owner) {
  // Flags 0: the device's control panel opens over the owner window.
  return mouseDevice ? mouseDevice->RunControlPanel(owner, 0) : -1;
}

HRESULT ZarnInput::OpenJoystickSettings(HWND owner) {
  return joystickDevice ? joystickDevice->RunControlPanel(owner, 0) : -1;
}

HRESULT ZarnInput::SetActiveDevices(BOOL mouse, BOOL keyboard, BOOL joystick) {
  if (mouse) {
    AcquireMouse();
  } else {
    UnacquireMouse();
  }
  if (keyboard) {
    AcquireKeyboard();
  } else {
    UnacquireKeyboard();
  }
  // The mouse and keyboard results are dropped; only the joystick's result is returned.
  return joystick ? AcquireJoystick() : UnacquireJoystick();
}

int ZarnInput::GetJoystickButtonCount() {
  // 0 when the joystick is inactive or its capabilities can't be read.
  if (!joystickActive || !joystickDevice) return 0;
  DIDEVCAPS caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  if (FAILED(joystickDevice->GetCapabilities(&caps))) return 0;
  return static_cast<int>(caps.dwButtons);
}

BOOL ZarnInput::IsJoystickGamepad() const {
  return joystickSubtype == DIDEVTYPEJOYSTICK_GAMEPAD ? TRUE : FALSE;
}
