// An input device of the stand-in: the system keyboard, the system mouse or one joystick,
// read from the host as immediate states.
#pragma once

#include <cstdint>

#include "platform/dinput.h"
#include "platform/refcounted.h"

namespace zarn::dinput {

enum class Kind { Keyboard, Mouse, Joystick };

class InputObject;

// The joystick axes DIJOYSTATE carries, in its order.
constexpr int kJoystickAxes = 8;

class Device final : public zarn::RefCounted<IDirectInputDevice2A> {
 public:
  // `joystickInstance` binds a joystick device to the host joystick it was made for.
  Device(InputObject* parent, Kind kind, uint32_t joystickInstance);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;

  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT GetProperty(REFGUID property, DIPROPHEADER* header) override;
  HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override;
  HRESULT RunControlPanel(HWND owner, DWORD flags) override;
  HRESULT Poll() override;

  Kind kind() const { return kind_; }
  bool acquired() const { return acquired_; }
  bool lost() const { return lost_; }
  bool unplugged() const { return unplugged_; }
  DWORD level() const { return level_; }
  DWORD axisMode() const { return axisMode_; }

  // The application lost activation: a foreground device is unacquired.
  void Deactivated();
  // Mouse motion taken from the host while this device is acquired.
  void AddMotion(int64_t dx, int64_t dy, int64_t dz);

  Device* next = nullptr;  // the list of live devices
  Device* prev = nullptr;

 private:
  ~Device() override;

  struct Axis {
    LONG min = 0;
    LONG max = 65535;
    DWORD deadZone = 0;  // 0..10000 of the half range
  };

  // The host's joystick is still the one this device was made for.
  bool JoystickPresent();
  void Lose();
  // The joystick axes a property header names, first..last.
  HRESULT FindAxes(const DIPROPHEADER* header, int* first, int* last) const;
  void ReadKeyboard(void* data);
  void ReadMouse(void* data);
  HRESULT ReadJoystick(void* data);
  LONG MapAxis(int axis, int raw) const;

  InputObject* parent_;
  Kind kind_;
  uint32_t joystickInstance_;
  const DIDATAFORMAT* format_ = nullptr;
  DWORD level_ = 0;  // none set: non-exclusive background
  DWORD axisMode_ = DIPROPAXISMODE_ABS;
  bool acquired_ = false;
  bool lost_ = false;       // unacquired by the platform, not by the program
  bool unplugged_ = false;  // the joystick went away; this device never reads again
  int axisCount_ = 0;
  int buttonCount_ = 0;
  int hatCount_ = 0;
  bool gamepad_ = false;
  char name_[64] = {};
  Axis axes_[kJoystickAxes];
  // Mouse motion not yet read, and the absolute position for DIPROPAXISMODE_ABS.
  int64_t pending_[3] = {};
  int64_t absolute_[3] = {};
};

// Takes the host's accumulated mouse motion into every acquired mouse device.
void PullMouseMotion(uint8_t buttons[4]);

// What EnumDevices and GetDeviceInfo report of a device.
void Describe(Kind kind, uint32_t joystickInstance, const char* name, bool gamepad,
              DIDEVICEINSTANCEA* out);

// The instance GUID of the host joystick with this instance number.
GUID JoystickGuid(uint32_t instance);
// The instance number in a joystick instance GUID, 0 when it is not one.
uint32_t JoystickInstanceOf(const GUID& guid);

}  // namespace zarn::dinput
