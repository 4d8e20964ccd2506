// What tests may look at in the input stand-in beyond its interfaces.
#pragma once

#include "platform/dinput.h"

namespace zarn::dinput {

struct DeviceView {
  bool acquired = false;
  bool lost = false;       // unacquired by activation loss or a lost read
  bool unplugged = false;  // a joystick whose stick went away
  DWORD level = 0;         // the cooperative level, 0 when none was set
  DWORD axisMode = 0;
};

// False when `device` is not a device of the stand-in.
bool Inspect(IUnknown* device, DeviceView* view);

// Input objects and devices not yet released.
int LiveObjects();

}  // namespace zarn::dinput
