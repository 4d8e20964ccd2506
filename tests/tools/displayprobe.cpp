// A program that proves the display in a real window: it opens the screen full screen at
// 640x480 in 16 bits and clears its back buffer to one known colour every frame.
#include <cstdio>

#include "display/ZarnScreen.h"
#include "shell.h"

const char WindowTitle[] = "Zarn Display Probe";

namespace {
// 5-6-5 red 24, green 40, blue 8: no channel at either end of its range.
constexpr DWORD kColour = (24u << 11) | (40u << 5) | 8u;

ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
long frames = 0;
}  // namespace

void InitGame() {
  Screen = new ZarnScreen();
  int opened = Screen->OpenFullScreen(MainWindow, 640, 480, 16, 0);
  BackSurface = Screen->BackBuffer();
  if (BackSurface) BackSurface->Fill(0);
  if (Screen->FrontBuffer()) Screen->FrontBuffer()->Fill(0);
  std::printf("open %d\n", opened);
  std::fflush(stdout);
}

void HandleInput() {}
void UpdateGame() {}

void DrawGame() {
  if (!BackSurface) return;
  BackSurface->Fill(kColour);
  Screen->Flip(1, 1, 0);
  if (++frames == 10) {
    std::printf("frames running\n");
    std::fflush(stdout);
  }
}

void ShutdownGame() {
  delete BackSurface;
  BackSurface = nullptr;
  delete Screen;
  Screen = nullptr;
  std::printf("shutdown\n");
  std::fflush(stdout);
}
