// A shown window on a fresh headless machine, and the delivery of what the machine queued.
#pragma once

#include <cstddef>

#include "platform/ddraw.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace test_support {

// Delivers what the machine queued (activation included).
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Registers `name` as a window class of default behaviour and shows a popup of it at (0, 0).
// Without `pump` the queue still holds what showing it did.
inline HWND ShowPopup(const char* name, int width, int height, DWORD exStyle = WS_EX_TOPMOST,
                      bool pump = true) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(exStyle, name, name, WS_POPUP, 0, 0, width, height, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  if (pump) PumpMessages();
  return window;
}

// A popup covering the desktop, as a full-screen program makes it.
inline HWND ShowDesktopPopup(const char* name, DWORD exStyle = WS_EX_TOPMOST) {
  return ShowPopup(name, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), exStyle);
}

// A fresh headless machine whose mode list is `modes`, and a shown desktop-sized popup.
template <size_t N>
HWND FreshMachine(const zarn::testing::HeadlessConfig& config,
                  const zarn::testing::DisplayMode (&modes)[N], const char* windowName) {
  zarn::testing::UseHeadless(config);
  zarn::testing::SetDisplayModes(modes, static_cast<int>(N));
  return ShowDesktopPopup(windowName);
}

}  // namespace test_support
