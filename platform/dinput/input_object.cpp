// DirectInputCreateA and the input object: device creation and enumeration.
#include "dinput/input_object.h"

#include <new>

#include "dinput/device.h"
#include "dinput/device_view.h"
#include "host/host.h"
#include "platform/testing.h"

namespace zarn::dinput {
namespace {

// Input objects add one here in their constructor and take one away in their destructor, and
// LiveObjects reports the total.
int liveObjects = 0;

// Gives FaultHit a separate site name for each kind, so the creation of one kind can be made to
// fail while the others succeed. The return after the switch covers a value outside the enum.
const char* CreateSite(Kind kind) {
  switch (kind) {
    case Kind::Keyboard: return "CreateDevice.Keyboard";
    case Kind::Mouse: return "CreateDevice.Mouse";
    case Kind::Joystick: return "CreateDevice.Joystick";
  }
  return "CreateDevice";
}

// The host's joystick, when it is attached and has this instance number.
bool JoystickAttached(uint32_t instance, host::JoystickState* state) {
  // Fills `state` on every call, even when the result is false. Instance 0 never matches, because
  // JoystickInstanceOf returns 0 for any GUID that is not a joystick's.
  host::Get().Joystick(state);
  return state->present && instance != 0 && state->instance == instance;
}

}  // namespace

void CountObject(int change) { liveObjects += change; }
int LiveObjects() { return liveObjects; }

// The checks run in this order: a null module, then a version newer than DIRECTINPUT_VERSION, then
// one below 0x0300. For example, version 0x0200 gives DIERR_BETADIRECTINPUTVERSION.
HRESULT CheckVersion(HINSTANCE instance, DWORD version) {
  if (!instance) return DIERR_INVALIDPARAM;
  if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version < 0x0300) return DIERR_BETADIRECTINPUTVERSION;
  return DI_OK;
}

InputObject::InputObject() { CountObject(+1); }
InputObject::~InputObject() { CountObject(-1); }

// Only IID_IDirectInputA is answered, and `*out` is cleared before the check so that a refusal
// leaves it null.
HRESULT InputObject::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IDirectInputA) return E_NOINTERFACE;
  *out = static_cast<IDirectInputA*>(this);
  AddRef();
  return S_OK;
}

// Steps run in order: the out pointer is cleared, aggregation is refused, the GUID is sorted into
// a kind, the fault site is checked, and finally a joystick must be attached with the same
// instance.
HRESULT InputObject::CreateDevice(REFGUID guid, IDirectInputDeviceA** device, IUnknown* outer) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  Kind kind;
  uint32_t instance = 0;
  if (guid == GUID_SysKeyboard) {
    kind = Kind::Keyboard;
  } else if (guid == GUID_SysMouse) {
    kind = Kind::Mouse;
  } else if ((instance = JoystickInstanceOf(guid)) != 0) {
    kind = Kind::Joystick;
  } else {
    return DIERR_DEVICENOTREG;
  }
  if (FaultHit(CreateSite(kind))) return DIERR_GENERIC;
  host::JoystickState stick;
  // A joystick GUID for a stick that has gone or been replaced fails with DIERR_DEVICENOTREG, the
  // same as an unknown GUID.
  if (kind == Kind::Joystick && !JoystickAttached(instance, &stick)) return DIERR_DEVICENOTREG;
  Device* made = new (std::nothrow) Device(this, kind, instance);
  if (!made) return DIERR_OUTOFMEMORY;
  *device = made;
  return DI_OK;
}

// Lists the mouse, then the keyboard, then the joystick; a devType of 0 asks for all three.
// DIENUM_STOP ends the walk early but still returns DI_OK. The joystick's callback result is
// ignored because it comes last.
HRESULT InputObject::EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                                 DWORD flags) {
  if (!callback || (flags & ~DIEDFL_ATTACHEDONLY) || devType > DIDEVTYPE_JOYSTICK)
    return DIERR_INVALIDPARAM;
  if (FaultHit("EnumDevices")) return DIERR_GENERIC;
  DIDEVICEINSTANCEA found;
  // Every device listed here is attached, so DIEDFL_ATTACHEDONLY changes nothing.
  if (devType == 0 || devType == DIDEVTYPE_MOUSE) {
    Describe(Kind::Mouse, 0, nullptr, false, &found);
    if (callback(&found, reference) == DIENUM_STOP) return DI_OK;
  }
  if (devType == 0 || devType == DIDEVTYPE_KEYBOARD) {
    Describe(Kind::Keyboard, 0, nullptr, false, &found);
    if (callback(&found, reference) == DIENUM_STOP) return DI_OK;
  }
  if (devType == 0 || devType == DIDEVTYPE_JOYSTICK) {
    host::JoystickState stick;
    host::Get().Joystick(&stick);
    // A stick reporting instance 0 is not listed, since CreateDevice could not make a device from
    // its GUID.
    if (stick.present && stick.instance != 0) {
      Describe(Kind::Joystick, stick.instance, stick.name, stick.gamepad, &found);
      callback(&found, reference);
    }
  }
  return DI_OK;
}

// Keyboard and mouse always report DI_OK. A joystick GUID whose stick is missing or has another
// instance gives DI_NOTATTACHED, and any other GUID gives DIERR_DEVICENOTREG.
HRESULT InputObject::GetDeviceStatus(REFGUID guid) {
  if (guid == GUID_SysKeyboard || guid == GUID_SysMouse) return DI_OK;
  uint32_t instance = JoystickInstanceOf(guid);
  if (instance == 0) return DIERR_DEVICENOTREG;
  host::JoystickState stick;
  return JoystickAttached(instance, &stick) ? DI_OK : DI_NOTATTACHED;
}

HRESULT InputObject::RunControlPanel(HWND, DWORD flags) {
  if (flags != 0) return DIERR_INVALIDPARAM;
  return DIERR_UNSUPPORTED;  // this platform has no settings dialog to show
}

// Only checks the arguments; the object holds no state for them.
HRESULT InputObject::Initialize(HINSTANCE instance, DWORD version) {
  return CheckVersion(instance, version);
}

}  // namespace zarn::dinput

// The arguments and version are checked before the fault site, so bad input fails with its own
// error even while a fault is set.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out,
                           IUnknown* outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  HRESULT hr = zarn::dinput::CheckVersion(instance, version);
  if (FAILED(hr)) return hr;
  if (zarn::FaultHit("DirectInputCreateA")) return DIERR_GENERIC;
  auto* made = new (std::nothrow) zarn::dinput::InputObject();
  if (!made) return DIERR_OUTOFMEMORY;
  *out = made;
  return DI_OK;
}
