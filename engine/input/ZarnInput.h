// The input object: keyboard, mouse and joystick, read once per frame.
#pragma once

#include "platform/win32.h"

class ZarnInput {
 public:
  ZarnInput();
  virtual ~ZarnInput();

  HRESULT Create(HINSTANCE instance, HWND window);

 private:
  HWND window = nullptr;
};
