// The SDL host's parts that tests set or look at.
#pragma once

#include "host/common/pacer.h"
#include "host/common/scaling.h"
#include "host/host.h"

namespace zarn::host {

struct SdlOptions {
  PaceClock* clock = nullptr;  // what paces the frames; the machine's clock when null
  int desktopRefresh = 0;      // Hz the desktop reports, in place of what SDL says (0: SDL's)
};

Host* MakeSdlHost(const Settings& settings, const SdlOptions& options);

// How an SDL host shows its frames now; false for any other host, or before a window.
struct SdlView {
  FramePlace place;              // where the last frame went in the window
  int windowW = 0, windowH = 0;  // the window's client area
  int desktopRefresh = 0;        // Hz the desktop runs at
  bool presentVsync = false;     // the renderer's presents wait for the desktop's vertical blank
};
bool DescribeSdlView(Host* host, SdlView* view);

// SDL's virtual joystick on an SDL host, so that tests drive the whole joystick path from
// the device on; false on any other host, or when SDL cannot make one. The host takes it as
// its joystick at once.
bool AttachVirtualJoystick(Host* host, int axes, int buttons);
bool SetVirtualJoystickAxis(Host* host, int axis, int value);
bool SetVirtualJoystickButton(Host* host, int button, bool down);

}  // namespace zarn::host
