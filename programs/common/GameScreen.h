// The display opening every game starts with: full screen at 16 bits per pixel, both buffers
// black.
#pragma once

#include "shell.h"
#include "zarn.h"

// Opens `screen` on the program's window and returns its back buffer, or null when the
// display did not open (the screen then refuses to fill or flip, so a game draws nothing).
inline ZarnSurface* OpenGameScreen(ZarnScreen* screen, int width, int height) {
  screen->OpenFullScreen(MainWindow, width, height, 16, 0);
  ZarnSurface* back = screen->BackBuffer();
  if (back) back->Fill(0);
  if (ZarnSurface* front = screen->FrontBuffer()) front->Fill(0);
  return back;
}

// Deletes what `object` points to, if anything, and leaves it null, so a second shutdown or a
// late use finds nothing rather than freed memory.
template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}
