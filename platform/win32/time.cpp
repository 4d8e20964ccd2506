// The multimedia timer, the tick count and Sleep, on the host's clock.
#include "host/host.h"
#include "platform/win32.h"

DWORD timeGetTime() { return zarn::host::Get().Milliseconds(); }
DWORD GetTickCount() { return zarn::host::Get().Milliseconds(); }
void Sleep(DWORD milliseconds) { zarn::host::Get().SleepMs(milliseconds); }
