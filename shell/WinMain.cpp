// The program entry of every program that keeps the standard message loop.
#include "shell.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  if (!InitApplication(instance, showCommand)) return 0;
  return RunMessageLoop(kStandardLoop);
}
