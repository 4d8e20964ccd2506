// What the platform's services share among themselves; not seen above platform/.
#pragma once

#include "platform/win32.h"

namespace zarn::win32 {

// Called when the application gains (true) or loses (false) activation, before the
// WM_ACTIVATEAPP message is queued.
using ActivationListener = void (*)(bool active);
void AddActivationListener(ActivationListener listener);
bool ApplicationActive();
// Turns what the machine reported so far (activation, keys, a close) into the state and
// messages it makes, as PeekMessageA does, but without the program's loop passing by: the
// host counts a frame at each pass that neither presents nor waits.
void TakeMachineEvents();

// Called by testing::UseHeadless so that every service starts from nothing.
using ResetHook = void (*)();
void AddResetHook(ResetHook hook);
void RunResetHooks();

// The screen's current size as GetSystemMetrics reports it (a full-screen mode changes it).
void SetScreenSize(int width, int height);  // 0, 0: back to the desktop's
void ScreenSize(int* width, int* height);

// Keyboard layout (United States): platform scan code (bit 7 = extended) to virtual key and
// back; 0 when there is none.
UINT VirtualKeyOfScan(UINT scan);
UINT ScanOfVirtualKey(UINT vk);
// The key's name as GetKeyNameText gives it, null for none and for letters and digits.
const char* NameOfScanCode(UINT scan);

// The instance handle main() passes to WinMain and GetModuleHandleA(NULL) returns.
HINSTANCE ProgramInstance();

}  // namespace zarn::win32
