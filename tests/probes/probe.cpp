// A program that proves the shell in a real window: it reports each hook on standard
// output and otherwise idles.
#include <cstdio>

#include "shell.h"

const char WindowTitle[] = "Zarn Probe";

namespace {
long frames = 0;
}

void InitGame() {
  std::printf("init %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  std::fflush(stdout);
}
void HandleInput() {}
void UpdateGame() {}
void DrawGame() {
  if (++frames == 1) {
    std::printf("frames running\n");
    std::fflush(stdout);
  }
  Sleep(10);
}
void ShutdownGame() {
  std::printf("shutdown\n");
  std::fflush(stdout);
}
