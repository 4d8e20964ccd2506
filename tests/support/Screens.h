// Engine screens owned by a test and deleted as a program deletes them.
#pragma once

#include <memory>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"

namespace test_support {

// The full-screen back buffer is the program's to delete, before the screen.
inline void DeleteScreen(ZarnScreen* screen) {
  if (!screen) return;
  if (screen->IsFullScreen()) delete screen->BackBuffer();
  delete screen;
}

struct ScreenDeleter {
  void operator()(ZarnScreen* screen) const { DeleteScreen(screen); }
};
using ScreenPtr = std::unique_ptr<ZarnScreen, ScreenDeleter>;

}  // namespace test_support
