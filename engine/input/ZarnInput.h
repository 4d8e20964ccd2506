// The input object: keyboard, mouse and first joystick, read once per frame into 270 key codes
// with four states, mouse and joystick positions with limits, and the wheel.
//
// Key codes: 1..126 printable keys by the code of their unshifted character (letters in lower
// case), 127..176 special keys (134 left, 135 right, 136 up, 137 down arrow), 256..258 mouse
// buttons, 260..269 joystick buttons; 0 collects every unmapped scan code. Key states: 0 up,
// 1 released this frame, 2 pressed this frame, 3 held.
#pragma once

#include <cstdint>

#include "platform/dinput.h"
#include "platform/win32.h"

class ZarnInput {
 public:
  static constexpr int kKeyCodes = 270;
  static constexpr int kNameSize = 12;  // a key name and its terminating zero

  ZarnInput();
  virtual ~ZarnInput();
  ZarnInput(const ZarnInput&) = delete;
  ZarnInput& operator=(const ZarnInput&) = delete;

  // Devices. Results are the platform's, or -1 when the device does not exist.
  HRESULT Create(HINSTANCE instance, HWND window);
  HRESULT AcquireMouse();
  HRESULT AcquireKeyboard();
  HRESULT AcquireJoystick();
  HRESULT UnacquireMouse();
  HRESULT UnacquireKeyboard();
  HRESULT UnacquireJoystick();
  void ClearKeyboardBuffer();

  // Once per frame.
  HRESULT Update();
  WORD GetKeyState(WORD code) const;
  WORD RawKeyByte(WORD scan) const;

  // Key codes, names and typed characters.
  WORD ShiftedKeyCode(WORD code) const;
  int GetKeyLabel(int code, char* buffer, int length) const;
  static int GetKeyName(unsigned int scan, char* buffer);  // buffer of 50 bytes
  static char ScanToChar(unsigned int scan);
  int FirstPressedKey(BOOL reset);
  UINT LastVirtualKey() const;

  // Mouse settings and queries.
  void SetMouseBounds(int x1, int y1, int x2, int y2);
  int SetMousePos(int x, int y);
  int SetMouseRawPos(int x, int y);
  void GetMousePos(int* x, int* y) const;
  void GetMouseRawPos(int* x, int* y) const;
  void GetMouseMotion(int* x, int* y) const;
  void SetMouseSpeed(float sensitivity);
  float GetMouseSpeed() const;
  void SetMouseAcceleration(BOOL enable, uint32_t threshold1, double factor1, uint32_t threshold2,
                            double factor2);
  bool GetMouseWheel(WORD direction, int* notches) const;  // direction 0 up, 1 down
  HRESULT SetMouseExclusive(BOOL exclusive);
  HRESULT UseAbsoluteMouse();
  HRESULT OpenMouseSettings(HWND owner);

  // Joystick settings and queries.
  void SetJoystickBounds(int x1, int y1, int x2, int y2);
  int SetJoystickPos(int x, int y);
  int SetJoystickRawPos(int x, int y);
  void GetJoystickPos(int* x, int* y) const;
  void GetJoystickRawPos(int* x, int* y) const;
  void GetJoystickMotion(int* x, int* y) const;
  void SetJoystickSpeed(float sensitivity);
  float GetJoystickSpeed() const;
  HRESULT SetJoystickExclusive(BOOL exclusive);
  HRESULT UseAbsoluteJoystick();
  HRESULT OpenJoystickSettings(HWND owner);
  int GetJoystickButtonCount();
  BOOL IsJoystickGamepad() const;

  // Devices as a whole.
  HRESULT SetKeyboardExclusive(BOOL exclusive);
  HRESULT SetActiveDevices(BOOL mouse, BOOL keyboard, BOOL joystick);

 protected:
  void StepKeyState(int code, int down);
  void InitScanToKeyTable();
  void InitShiftTable();
  void InitKeyNames();

  IDirectInputA* directInput;
  IDirectInputDeviceA* keyboardDevice;
  IDirectInputDeviceA* mouseDevice;
  IDirectInputDevice2A* joystickDevice;
  int mouseActive;
  int joystickActive;
  int joystickSubtype;
  float mouseSensitivity;
  float joystickSensitivity;
  int32_t mouseMinX, mouseMinY, mouseMaxX, mouseMaxY;
  int32_t joystickMinX, joystickMinY, joystickMaxX, joystickMaxY;
  int32_t mouseX, mouseY;
  int32_t mouseRawX, mouseRawY;
  int32_t mouseDeltaX, mouseDeltaY;
  int32_t joystickX, joystickY;
  int32_t joystickRawX, joystickRawY;
  int32_t joystickDeltaX, joystickDeltaY;
  uint8_t keyStates[kKeyCodes];
  uint8_t rawKeys[256];
  uint8_t previousKeys[256];
  uint8_t wheelUp, wheelDown;
  uint8_t wheelUpNotches, wheelDownNotches;
  uint8_t lastPressedScan;
  uint8_t shiftTable[kKeyCodes];
  int32_t scanTable[256];
  HWND window;
  char keyNames[kKeyCodes][kNameSize];
  uint32_t accelThreshold1, accelThreshold2;
  double accelFactor1, accelFactor2;
};
