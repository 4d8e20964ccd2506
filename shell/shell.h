// The skeleton every program is built on: its one window, the window procedure and the
// message loop that runs the program's per-frame hooks.
#pragma once

#include "input/ZarnInput.h"
#include "platform/win32.h"

// Defined by each program.
extern const char WindowTitle[];  // also the window class name and its menu name
void InitGame();
void HandleInput();
void UpdateGame();
void DrawGame();
void ShutdownGame();

// Shell globals.
extern HWND MainWindow;
extern int AppActive;
extern ZarnInput Input;

BOOL InitApplication(HINSTANCE instance, int showCommand);
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How the message loop runs the frame hooks.
struct LoopStyle {
  bool waitWhenInactive;  // no frames while the program is not the active application
  DWORD sleepAfterFrame;  // milliseconds slept after DrawGame (0: none)
};
constexpr LoopStyle kStandardLoop{true, 0};

// Runs the message loop until the quit message; returns its wParam.
int RunMessageLoop(const LoopStyle& style);

// The status of a program that ends because it could not start (its window could not be
// made: no display to reach, say). Never 0, which would tell a script or a launcher that the
// program ran and ended well.
constexpr int kNotStarted = 1;

// A program's whole life: InitApplication, then the message loop. The quit message's wParam,
// or kNotStarted when the window could not be made.
int RunProgram(HINSTANCE instance, int showCommand, const LoopStyle& style);
