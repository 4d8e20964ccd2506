// The predefined data formats, properties, device and interface identities.
#include "platform/dinput.h"

namespace {
// Our identities: nothing outside the process compares them.
constexpr GUID Id(uint16_t n) {
  // Every identity shares the first fields and the trailing bytes, so two of them differ only in
  // n, Data3.
  return GUID{0x7A61726Eu, 0x6469u, n, {'z', 'a', 'r', 'n', 0, 0, 0, 0}};
}
}  // namespace

// The sizes here are what GetDeviceState checks its size argument against. SetDataFormat accepts
// only these three objects, compared by address, so an equal copy is refused.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), DIDF_RELAXIS, 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE)};

// Properties take 0x01xx, devices 0x02xx and interfaces 0x03xx, so no two of these identities can
// be equal.
const GUID DIPROP_AXISMODE = Id(0x0102);
const GUID DIPROP_RANGE = Id(0x0104);
const GUID DIPROP_DEADZONE = Id(0x0105);

const GUID GUID_SysKeyboard = Id(0x0201);
const GUID GUID_SysMouse = Id(0x0202);
const GUID GUID_Joystick = Id(0x0203);

const IID IID_IDirectInputA = Id(0x0301);
const IID IID_IDirectInputDeviceA = Id(0x0302);
const IID IID_IDirectInputDevice2A = Id(0x0303);

// The reads copy these structures whole into caller buffers of the format's size, so a size change
// would no longer match dwDataSize.
static_assert(sizeof(DIMOUSESTATE) == 16, "the mouse state is 16 bytes");
static_assert(sizeof(DIJOYSTATE) == 80, "the joystick state is 80 bytes");
static_assert(sizeof(DIPROPHEADER) == 16 && sizeof(DIPROPDWORD) == 20 && sizeof(DIPROPRANGE) == 24,
              "property sizes are fixed");
static_assert(sizeof(DIDEVCAPS) == 44, "the capabilities are 44 bytes");
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "the device instance is 580 bytes");
