/*
 * Runs the program's single window. InitApplication registers a class named after WindowTitle,
 * opens a topmost popup the size of the screen, and calls InitGame before Input is created.
 * RunProgram then loops: it dispatches any waiting message and otherwise runs HandleInput,
 * UpdateGame and DrawGame once per pass. WM_DESTROY calls ShutdownGame before the quit message
 * ends the loop.
 */
#include "shell.h"

HWND MainWindow = nullptr;
int AppActive = 0;
ZarnInput Input;

BOOL InitApplication(HINSTANCE instance, int showCommand) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(32512));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszMenuName = WindowTitle;
  wc.lpszClassName = WindowTitle;
  RegisterClassA(&wc);

  MainWindow = CreateWindowExA(WS_EX_TOPMOST, WindowTitle, WindowTitle, WS_POPUP, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                               nullptr, nullptr, instance, nullptr);
  if (!MainWindow) return FALSE;

  ShowWindow(MainWindow, showCommand);
  UpdateWindow(MainWindow);
  InitGame();
  Input.Create(instance, MainWindow);
  return TRUE;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      ShutdownGame();
      PostQuitMessage(0);
      break;
    // A nonzero wParam means the program has become the active application.
    case WM_ACTIVATEAPP: AppActive = static_cast<int>(wParam); break;
    // Returning without DefWindowProc keeps the cursor hidden.
    case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
    case WM_KEYDOWN:
      // Closing leads to WM_DESTROY, which in turn runs ShutdownGame.
      if (wParam == VK_ESCAPE) PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunMessageLoop(const LoopStyle& style) {
  MSG msg;
  for (;;) {
    // Peeking first lets frames run whenever the queue is empty. GetMessage returns 0 only for
    // WM_QUIT, which ends the loop with its wParam.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (AppActive || !style.waitWhenInactive) {
      HandleInput();
      UpdateGame();
      DrawGame();
      if (style.sleepAfterFrame) Sleep(style.sleepAfterFrame);
    } else {
      WaitMessage();
    }
  }
}

int RunProgram(HINSTANCE instance, int showCommand, const LoopStyle& style) {
  if (!InitApplication(instance, showCommand)) return kNotStarted;
  return RunMessageLoop(style);
}
