#pragma once

#include <SDL.h>

namespace zarn::host {

// Platform keyboard scan code (set-1 make code, extended keys with bit 7) of an SDL
// scancode; 0 for keys the platform keyboard does not have.
int PlatformScanCode(SDL_Scancode code);

}  // namespace zarn::host
