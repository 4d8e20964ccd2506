// Keyboard, mouse and joystick devices over the host's polled input state.
//
// Failure injection sites (zarn::testing::ArmFault), each per device kind K = Keyboard, Mouse
// or Joystick: "Acquire.K", "GetDeviceState.K" (the read fails as a lost device does),
// "SetProperty.K", "QueryInterface.K", "SetDataFormat.K", "SetCooperativeLevel.K",
// "GetCapabilities.K"; and "CreateDevice.K", "EnumDevices", "DirectInputCreateA" in
// input_object.cpp.
#include "dinput/device.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dinput/device_view.h"
#include "dinput/input_object.h"
#include "host/host.h"
#include "platform/testing.h"
#include "win32/internal.h"

namespace zarn::dinput {
namespace {

// Columns of kSites, in the same order as its strings; kSteps is the column count.
enum Step {
  kAcquire,
  kGetDeviceState,
  kSetProperty,
  kQueryInterface,
  kSetDataFormat,
  kSetCooperativeLevel,
  kGetCapabilities,
  kSteps
};

// Spelt out, so that a per-frame read builds no string.
const char* const kSites[3][kSteps] = {
    {"Acquire.Keyboard", "GetDeviceState.Keyboard", "SetProperty.Keyboard",
     "QueryInterface.Keyboard", "SetDataFormat.Keyboard", "SetCooperativeLevel.Keyboard",
     "GetCapabilities.Keyboard"},
    {"Acquire.Mouse", "GetDeviceState.Mouse", "SetProperty.Mouse", "QueryInterface.Mouse",
     "SetDataFormat.Mouse", "SetCooperativeLevel.Mouse", "GetCapabilities.Mouse"},
    {"Acquire.Joystick", "GetDeviceState.Joystick", "SetProperty.Joystick",
     "QueryInterface.Joystick", "SetDataFormat.Joystick", "SetCooperativeLevel.Joystick",
     "GetCapabilities.Joystick"},
};

// The row is the kind's value, so Kind must run Keyboard, Mouse, Joystick from 0 to match kSites.
bool Fault(Step step, Kind kind) { return FaultHit(kSites[static_cast<int>(kind)][step]); }

// A trivially destructible list head: devices released during static destruction (the
// program's global input object) still find it intact.
Device* first = nullptr;

// Only losing activation matters, and each device decides in Deactivated whether its level makes
// it lost. Regaining activation restores nothing, so the application must Acquire again.
void OnActivation(bool active) {
  if (active) return;
  for (Device* d = first; d; d = d->next) d->Deactivated();
}
// The comma expression registers the listener during this file's static initialization, before any
// device exists.
const bool kListening = (win32::AddActivationListener(OnActivation), true);

// Overflow can only happen in b's direction, so its sign picks the end. For example INT64_MAX - 1
// plus 5 gives INT64_MAX, not a wrapped negative.
int64_t AddSaturated(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Clamps rather than truncates, so 3,000,000,000 of accumulated motion reports LONG's maximum
// instead of a negative count.
LONG ToLong(int64_t v) {
  if (v > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (v < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(v);
}

// SetDataFormat compares the caller's pointer with this address, so these objects are the only
// formats any device takes.
const DIDATAFORMAT* FormatOf(Kind kind) {
  switch (kind) {
    case Kind::Keyboard: return &c_dfDIKeyboard;
    case Kind::Mouse: return &c_dfDIMouse;
    case Kind::Joystick: return &c_dfDIJoystick;
  }
  return nullptr;
}

// Both the header size and the whole property size must match exactly, so a DIPROPRANGE passed
// where a DIPROPDWORD belongs is refused.
bool ValidHeader(const DIPROPHEADER* header, DWORD size) {
  return header && header->dwHeaderSize == sizeof(DIPROPHEADER) && header->dwSize == size;
}

}  // namespace

// One host read feeds every acquired mouse device, each adding the same deltas to its own pending
// totals. Unacquired devices get none of it. Only each button's high bit is kept, as 0x80 or 0.
void PullMouseMotion(uint8_t buttons[4]) {
  host::MouseState state;
  host::Get().Mouse(&state);
  for (Device* d = first; d; d = d->next)
    if (d->kind() == Kind::Mouse && d->acquired())
      d->AddMotion(state.accumX, state.accumY, state.accumWheel);
  if (buttons)
    for (int i = 0; i < 4; ++i) buttons[i] = state.buttons[i] & 0x80;
}

// The instance number goes in Data1 and the remaining fields are fixed, so JoystickInstanceOf can
// rebuild the whole GUID from Data1 alone.
GUID JoystickGuid(uint32_t instance) {
  return GUID{instance, 0x6A73u, 0x7A61u, {'z', 'a', 'r', 'n', 'j', 'o', 'y', 0}};
}

// The GUID is rebuilt from its own Data1 and compared whole. JoystickGuid(3) gives back 3, while
// any other GUID, or one whose Data1 is 0, gives 0, so instance 0 can never be found.
uint32_t JoystickInstanceOf(const GUID& guid) {
  GUID probe = JoystickGuid(guid.Data1);
  return guid.Data1 != 0 && probe == guid ? guid.Data1 : 0;
}

// The name is used only for a joystick, falling back when null or empty. snprintf cuts a long name
// to the field and always ends it with a terminator.
void Describe(Kind kind, uint32_t joystickInstance, const char* name, bool gamepad,
              DIDEVICEINSTANCEA* out) {
  std::memset(out, 0, sizeof *out);
  out->dwSize = sizeof *out;
  switch (kind) {
    case Kind::Keyboard:
      out->guidInstance = out->guidProduct = GUID_SysKeyboard;
      out->dwDevType = DIDEVTYPE_KEYBOARD | (DIDEVTYPEKEYBOARD_PCENH << 8);
      name = "Keyboard";
      break;
    case Kind::Mouse:
      out->guidInstance = out->guidProduct = GUID_SysMouse;
      out->dwDevType = DIDEVTYPE_MOUSE | (DIDEVTYPEMOUSE_TRADITIONAL << 8);
      name = "Mouse";
      break;
    case Kind::Joystick:
      out->guidInstance = JoystickGuid(joystickInstance);
      out->guidProduct = GUID_Joystick;
      // The subtype goes in the second byte of dwDevType, above the device type.
      out->dwDevType = DIDEVTYPE_JOYSTICK |
                       ((gamepad ? DIDEVTYPEJOYSTICK_GAMEPAD : DIDEVTYPEJOYSTICK_TRADITIONAL) << 8);
      if (!name || !*name) name = "Joystick";
      break;
  }
  std::snprintf(out->tszInstanceName, sizeof out->tszInstanceName, "%s", name);
  std::snprintf(out->tszProductName, sizeof out->tszProductName, "%s", name);
}

// Each device holds a reference on its parent for its whole life and goes to the head of the list.
// A joystick's counts are clamped to what DIJOYSTATE holds, so a host stick with 40 buttons
// reports 32. A stick absent at creation is marked unplugged and its counts are not taken.
Device::Device(InputObject* parent, Kind kind, uint32_t joystickInstance)
    : parent_(parent), kind_(kind), joystickInstance_(joystickInstance) {
  (void)kListening;
  parent_->AddRef();
  CountObject(+1);
  next = first;
  if (first) first->prev = this;
  first = this;
  if (kind_ == Kind::Joystick) {
    host::JoystickState state;
    host::Get().Joystick(&state);
    if (state.present && state.instance == joystickInstance_) {
      axisCount_ = state.axisCount < kJoystickAxes ? state.axisCount : kJoystickAxes;
      buttonCount_ = state.buttonCount < 32 ? state.buttonCount : 32;
      hatCount_ = state.hatCount < 4 ? state.hatCount : 4;
      gamepad_ = state.gamepad;
      std::snprintf(name_, sizeof name_, "%s", state.name);
    } else {
      unplugged_ = true;
    }
  }
}

// Unlinks using both neighbours and moves the head on, so the list stays whole while the other
// devices remain.
Device::~Device() {
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  if (first == this) first = next;
  parent_->Release();
  CountObject(-1);
}

// *out is cleared before any check, so every failure leaves it null. The injected fault comes
// before the identity lookup.
HRESULT Device::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (Fault(kQueryInterface, kind_)) return E_NOINTERFACE;
  if (riid == IID_IDirectInputDeviceA) {
    *out = static_cast<IDirectInputDeviceA*>(this);
  } else if (riid == IID_IDirectInputDevice2A) {
    *out = static_cast<IDirectInputDevice2A*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Only an acquired device at foreground level is lost; background devices keep reading while
// inactive.
void Device::Deactivated() {
  if (acquired_ && (level_ & DISCL_FOREGROUND)) Lose();
}

// Motion builds up here until the next read, saturating instead of wrapping.
void Device::AddMotion(int64_t dx, int64_t dy, int64_t dz) {
  pending_[0] = AddSaturated(pending_[0], dx);
  pending_[1] = AddSaturated(pending_[1], dy);
  pending_[2] = AddSaturated(pending_[2], dz);
}

// lost_ is what makes a read answer DIERR_INPUTLOST instead of DIERR_NOTACQUIRED, until the next
// Acquire or Unacquire.
void Device::Lose() {
  acquired_ = false;
  lost_ = true;
}

bool Device::JoystickPresent() {
  host::JoystickState state;
  host::Get().Joystick(&state);
  return state.present && state.instance == joystickInstance_;
}

// Check order matters. A format is required first, and a joystick once unplugged stays refused
// even if the stick comes back. An already acquired device answers DI_NOEFFECT before the
// foreground check is made.
HRESULT Device::Acquire() {
  if (!format_) return DIERR_INVALIDPARAM;
  if (Fault(kAcquire, kind_)) return DIERR_GENERIC;
  if (kind_ == Kind::Joystick && (unplugged_ || !JoystickPresent())) {
    unplugged_ = true;
    return DIERR_UNPLUGGED;
  }
  if (acquired_) return DI_NOEFFECT;
  if ((level_ & DISCL_FOREGROUND) && !win32::ApplicationActive()) {
    // The machine may have activated the window (as showing it does) without the queue having
    // taken that in yet; the platform knows at once.
    win32::TakeMachineEvents();
    if (!win32::ApplicationActive()) return DIERR_OTHERAPPHASPRIO;
  }
  // Drains the host's motion into every acquired mouse, then zeroes this device, so the first read
  // reports only motion after the acquire.
  if (kind_ == Kind::Mouse) {
    // Motion from before the acquire belongs to nobody.
    PullMouseMotion(nullptr);
    pending_[0] = pending_[1] = pending_[2] = 0;
  }
  acquired_ = true;
  lost_ = false;
  return DI_OK;
}

// lost_ is cleared even when not acquired, so a read after this reports DIERR_NOTACQUIRED.
HRESULT Device::Unacquire() {
  lost_ = false;
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  return DI_OK;
}

// The size must equal the set format's size: 256 for the keyboard, 16 for the mouse, 80 for the
// joystick. An injected fault loses the device, so the caller must Acquire again.
HRESULT Device::GetDeviceState(DWORD size, LPVOID data) {
  if (!acquired_) return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
  if (!data || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
  if (Fault(kGetDeviceState, kind_)) {
    Lose();
    return DIERR_INPUTLOST;
  }
  switch (kind_) {
    case Kind::Keyboard: ReadKeyboard(data); return DI_OK;
    case Kind::Mouse: ReadMouse(data); return DI_OK;
    case Kind::Joystick: return ReadJoystick(data);
  }
  return DIERR_GENERIC;
}

// Only the high bit survives, so each scan code reads 0x80 when down and 0 otherwise.
void Device::ReadKeyboard(void* data) {
  uint8_t keys[256];
  host::Get().Keyboard(keys);
  uint8_t* out = static_cast<uint8_t*>(data);
  for (int i = 0; i < 256; ++i) out[i] = keys[i] & 0x80;
}

// In relative mode each axis reports the motion since the last read. In absolute mode that motion
// moves a running position. With x motion of 5 and then 7, relative reads give 5 and 7, while
// absolute reads give 5 and 12.
void Device::ReadMouse(void* data) {
  DIMOUSESTATE state{};
  PullMouseMotion(state.rgbButtons);
  LONG* axes[3] = {&state.lX, &state.lY, &state.lZ};
  for (int i = 0; i < 3; ++i) {
    if (axisMode_ == DIPROPAXISMODE_ABS) {
      absolute_[i] = AddSaturated(absolute_[i], pending_[i]);
      *axes[i] = ToLong(absolute_[i]);
    } else {
      *axes[i] = ToLong(pending_[i]);
    }
    pending_[i] = 0;
  }
  std::memcpy(data, &state, sizeof state);
}

// Axes beyond axisCount_ and buttons beyond buttonCount_ stay zero. A negative hat and every
// unused hat read 0xFFFFFFFF, the centred value.
HRESULT Device::ReadJoystick(void* data) {
  host::JoystickState stick;
  host::Get().Joystick(&stick);
  if (!stick.present || stick.instance != joystickInstance_) {
    // Never read another stick in its place.
    unplugged_ = true;
    Lose();
    return DIERR_INPUTLOST;
  }
  DIJOYSTATE state{};
  LONG* axes[kJoystickAxes] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                               &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
  for (int i = 0; i < axisCount_; ++i) *axes[i] = MapAxis(i, stick.axes[i]);
  for (int i = 0; i < 4; ++i)
    state.rgdwPOV[i] =
        i < hatCount_ && stick.hats[i] >= 0 ? static_cast<DWORD>(stick.hats[i]) : 0xFFFFFFFFu;
  for (int i = 0; i < buttonCount_; ++i) state.rgbButtons[i] = stick.buttons[i] & 0x80;
  std::memcpy(data, &state, sizeof state);
  return DI_OK;
}

// The host's -32768..32767 into the axis range, with the dead zone around the centre taken
// out and the rest stretched, so that full deflection still reaches the range's ends.
LONG Device::MapAxis(int axis, int raw) const {
  const Axis& a = axes_[axis];
  double n = raw >= 0 ? raw / 32767.0 : raw / 32768.0;
  if (n > 1.0) n = 1.0;
  if (n < -1.0) n = -1.0;
  double dead = a.deadZone / 10000.0;
  double magnitude = std::fabs(n);
  double v = magnitude <= dead || dead >= 1.0 ? 0.0 : (magnitude - dead) / (1.0 - dead);
  if (n < 0) v = -v;
  double centre = (static_cast<double>(a.min) + a.max) / 2.0;
  double half = (static_cast<double>(a.max) - a.min) / 2.0;
  double out = std::floor(centre + v * half + 0.5);
  if (out < a.min) out = a.min;
  if (out > a.max) out = a.max;
  return static_cast<LONG>(out);
}

// Keyboard and mouse need no polling. A joystick that has gone is lost here, as a read would lose
// it.
HRESULT Device::Poll() {
  if (!acquired_) return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
  if (kind_ != Kind::Joystick) return DI_NOEFFECT;
  if (!JoystickPresent()) {
    unplugged_ = true;
    Lose();
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

// The axis mode is reset from the format, relative for keyboard and mouse and absolute for the
// joystick, so setting the format again undoes an earlier DIPROP_AXISMODE.
HRESULT Device::SetDataFormat(const DIDATAFORMAT* format) {
  if (!format) return DIERR_INVALIDPARAM;
  if (acquired_) return DIERR_ACQUIRED;
  if (Fault(kSetDataFormat, kind_)) return DIERR_GENERIC;
  // Only the predefined format of the device's own kind is understood.
  if (format != FormatOf(kind_)) return DIERR_INVALIDPARAM;
  format_ = format;
  axisMode_ = (format->dwFlags & DIDF_ABSAXIS) ? DIPROPAXISMODE_ABS : DIPROPAXISMODE_REL;
  return DI_OK;
}

// Exactly one of each pair must be set, so EXCLUSIVE|NONEXCLUSIVE or neither is invalid. The
// window is checked only for foreground levels.
HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
  if (acquired_) return DIERR_ACQUIRED;
  if (Fault(kSetCooperativeLevel, kind_)) return DIERR_GENERIC;
  const DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;
  bool exclusive = flags & DISCL_EXCLUSIVE, shared = flags & DISCL_NONEXCLUSIVE;
  bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
  if ((flags & ~known) || exclusive == shared || foreground == background)
    return DIERR_INVALIDPARAM;
  // Nobody may hold the keyboard while not even in front.
  if (kind_ == Kind::Keyboard && exclusive && background) return DIERR_UNSUPPORTED;
  if (foreground && !IsWindow(window)) return E_HANDLE;
  level_ = flags;
  return DI_OK;
}

// DIPH_DEVICE covers all axes. An offset is divided by 4 because the axis LONGs lead DIJOYSTATE in
// the order ReadJoystick fills them: 8 is lZ, axis 2, and 24 is the first slider, axis 6.
HRESULT Device::FindAxes(const DIPROPHEADER* header, int* firstAxis, int* lastAxis) const {
  if (header->dwHow == DIPH_DEVICE) {
    if (header->dwObj != 0) return DIERR_INVALIDPARAM;
    if (axisCount_ == 0) return DIERR_OBJECTNOTFOUND;
    *firstAxis = 0;
    *lastAxis = axisCount_ - 1;
    return DI_OK;
  }
  if (header->dwHow != DIPH_BYOFFSET) return DIERR_INVALIDPARAM;
  // Offsets are offsets in the data format, so there must be one.
  if (!format_ || header->dwObj % 4 != 0 || header->dwObj / 4 >= static_cast<DWORD>(axisCount_))
    return DIERR_OBJECTNOTFOUND;
  *firstAxis = *lastAxis = static_cast<int>(header->dwObj / 4);
  return DI_OK;
}

// Range and dead zone may change while acquired and apply from the next read. A dead zone is in
// ten-thousandths, as MapAxis divides it, so 10000 is the whole travel.
HRESULT Device::SetProperty(REFGUID property, const DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (Fault(kSetProperty, kind_)) return DIERR_GENERIC;
  if (property == DIPROP_AXISMODE) {
    if (!ValidHeader(header, sizeof(DIPROPDWORD)) || header->dwHow != DIPH_DEVICE ||
        header->dwObj != 0)
      return DIERR_INVALIDPARAM;
    DWORD mode = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (mode != DIPROPAXISMODE_ABS && mode != DIPROPAXISMODE_REL) return DIERR_INVALIDPARAM;
    if (kind_ == Kind::Keyboard) return DIERR_UNSUPPORTED;
    if (kind_ == Kind::Joystick && mode != DIPROPAXISMODE_ABS) return DIERR_UNSUPPORTED;
    // The reports change meaning, so not under a reader's feet.
    if (acquired_) return DIERR_ACQUIRED;
    axisMode_ = mode;
    return DI_OK;
  }
  bool range = property == DIPROP_RANGE;
  if (!range && property != DIPROP_DEADZONE) return DIERR_UNSUPPORTED;
  if (!ValidHeader(header, range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD)))
    return DIERR_INVALIDPARAM;
  if (kind_ != Kind::Joystick) return DIERR_UNSUPPORTED;  // relative axes have no range
  int from = 0, to = -1;
  HRESULT hr = FindAxes(header, &from, &to);
  if (FAILED(hr)) return hr;
  if (range) {
    const DIPROPRANGE* r = reinterpret_cast<const DIPROPRANGE*>(header);
    if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
    for (int i = from; i <= to; ++i) {
      axes_[i].min = r->lMin;
      axes_[i].max = r->lMax;
    }
  } else {
    DWORD zone = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (zone > 10000) return DIERR_INVALIDPARAM;
    for (int i = from; i <= to; ++i) axes_[i].deadZone = zone;
  }
  return DI_OK;
}

// Range and dead zone are read one axis at a time, since the answer has room for one value, so
// DIPH_DEVICE is refused.
HRESULT Device::GetProperty(REFGUID property, DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_AXISMODE) {
    if (!ValidHeader(header, sizeof(DIPROPDWORD)) || header->dwHow != DIPH_DEVICE ||
        header->dwObj != 0)
      return DIERR_INVALIDPARAM;
    if (kind_ == Kind::Keyboard) return DIERR_UNSUPPORTED;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = axisMode_;
    return DI_OK;
  }
  bool range = property == DIPROP_RANGE;
  if (!range && property != DIPROP_DEADZONE) return DIERR_UNSUPPORTED;
  if (!ValidHeader(header, range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD)))
    return DIERR_INVALIDPARAM;
  if (kind_ != Kind::Joystick) return DIERR_UNSUPPORTED;
  if (header->dwHow != DIPH_BYOFFSET) return DIERR_INVALIDPARAM;  // one axis at a time
  int from = 0, to = -1;
  HRESULT hr = FindAxes(header, &from, &to);
  if (FAILED(hr)) return hr;
  if (range) {
    DIPROPRANGE* r = reinterpret_cast<DIPROPRANGE*>(header);
    r->lMin = axes_[from].min;
    r->lMax = axes_[from].max;
  } else {
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = axes_[from].deadZone;
  }
  return DI_OK;
}

// Only dwSize bytes are copied back, so a caller with the shorter form gets no write past dwPOVs.
// A joystick's attached flag is checked against the host at each call.
HRESULT Device::GetCapabilities(DIDEVCAPS* caps) {
  // The older, shorter form ends after dwPOVs.
  const DWORD shortSize = offsetof(DIDEVCAPS, dwFFSamplePeriod);
  if (!caps || (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != shortSize))
    return DIERR_INVALIDPARAM;
  if (Fault(kGetCapabilities, kind_)) return DIERR_GENERIC;
  DIDEVCAPS c{};
  c.dwSize = caps->dwSize;
  switch (kind_) {
    case Kind::Keyboard:
      c.dwFlags = DIDC_ATTACHED;
      c.dwDevType = DIDEVTYPE_KEYBOARD | (DIDEVTYPEKEYBOARD_PCENH << 8);
      c.dwButtons = 256;  // one per scan code of its state
      break;
    case Kind::Mouse:
      c.dwFlags = DIDC_ATTACHED;
      c.dwDevType = DIDEVTYPE_MOUSE | (DIDEVTYPEMOUSE_TRADITIONAL << 8);
      c.dwAxes = 3;  // x, y and the wheel
      c.dwButtons = 4;
      break;
    case Kind::Joystick:
      c.dwFlags = DIDC_POLLEDDEVICE | (!unplugged_ && JoystickPresent() ? DIDC_ATTACHED : 0);
      c.dwDevType = DIDEVTYPE_JOYSTICK |
                    ((gamepad_ ? DIDEVTYPEJOYSTICK_GAMEPAD : DIDEVTYPEJOYSTICK_TRADITIONAL) << 8);
      c.dwAxes = static_cast<DWORD>(axisCount_);
      c.dwButtons = static_cast<DWORD>(buttonCount_);
      c.dwPOVs = static_cast<DWORD>(hatCount_);
      break;
  }
  std::memcpy(caps, &c, c.dwSize);
  return DI_OK;
}

// Describe fills a full-size local, and only the caller's dwSize bytes of it are copied back.
HRESULT Device::GetDeviceInfo(DIDEVICEINSTANCEA* info) {
  // The older, shorter form ends before guidFFDriver.
  const DWORD shortSize = offsetof(DIDEVICEINSTANCEA, guidFFDriver);
  if (!info || (info->dwSize != sizeof(DIDEVICEINSTANCEA) && info->dwSize != shortSize))
    return DIERR_INVALIDPARAM;
  DIDEVICEINSTANCEA full;
  Describe(kind_, joystickInstance_, name_, gamepad_, &full);
  full.dwSize = info->dwSize;
  std::memcpy(info, &full, full.dwSize);
  return DI_OK;
}

// Any nonzero flags are invalid; with zero the call is still unsupported.
HRESULT Device::RunControlPanel(HWND, DWORD flags) {
  if (flags != 0) return DIERR_INVALIDPARAM;
  return DIERR_UNSUPPORTED;  // this platform has no settings dialog to show
}

// The dynamic_cast makes any IUnknown that is not a Device, or a null view, return false without
// touching the view.
bool Inspect(IUnknown* device, DeviceView* view) {
  Device* d = dynamic_cast<Device*>(device);
  if (!d || !view) return false;
  view->acquired = d->acquired();
  view->lost = d->lost();
  view->unplugged = d->unplugged();
  view->level = d->level();
  view->axisMode = d->axisMode();
  return true;
}

}  // namespace zarn::dinput
