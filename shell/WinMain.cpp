// The program entry of every program that keeps the standard message loop.
#include "shell.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return RunProgram(instance, showCommand, kStandardLoop);
}
