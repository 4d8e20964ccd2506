// A program that proves the display in a real window: it opens the screen full screen at
// 640x480 in 16 bits and clears its back buffer to one known colour every frame. It reports
// where the input object first put the mouse, and every new cursor position, in the
// program's own screen coordinates.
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

void HandleInput() {
  static bool started = false;
  static POINT last{-1, -1};
  if (!started) {
    started = true;
    int x = 0, y = 0;
    Input.GetMousePos(&x, &y);
    std::printf("cursor start %d %d\n", x, y);
  }
  Input.Update();
  POINT p{};
  if (GetCursorPos(&p) && (p.x != last.x || p.y != last.y)) {
    std::printf("cursor %ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y));
    last = p;
  }
  std::fflush(stdout);
}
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
