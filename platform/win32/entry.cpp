// The program entry: hands over to the program's WinMain.
#include "host/host.h"
#include "platform/pixels/cpu.h"
#include "platform/win32.h"
#include "win32/internal.h"

int main(int, char**) {
  // The settings are read (and a run they cannot describe refused) before the program starts.
  zarn::host::Get();
  zarn::pixels::BestForm();  // ZARN_PIXEL_FORM among them
  char commandLine[] = "";
  return WinMain(zarn::win32::ProgramInstance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
