// The program entry: hands over to the program's WinMain.
#include "platform/win32.h"
#include "win32/internal.h"

int main(int, char**) {
  char commandLine[] = "";
  return WinMain(zarn::win32::ProgramInstance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
