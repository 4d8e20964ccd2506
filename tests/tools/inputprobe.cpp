// A program that shows what the input object sees in a real window: each key code that is
// pressed or released in a frame, one line each on standard output.
#include <cstdio>

#include "shell.h"

const char WindowTitle[] = "Zarn Input Probe";

namespace {
bool reading = false;

void Say(const char* what, int code) {
  char label[ZarnInput::kNameSize];
  Input.GetKeyLabel(code, label, ZarnInput::kNameSize - 1);
  std::printf("%s %d %s\n", what, code, label);
  std::fflush(stdout);
}
}  // namespace

void InitGame() {
  std::printf("init\n");
  std::fflush(stdout);
}

void HandleInput() {
  if (Input.Update() != 0) return;
  if (!reading) {
    reading = true;
    std::printf("reading\n");
    std::fflush(stdout);
  }
  // Code 0 collects every unmapped key and means nothing.
  for (int code = 1; code < ZarnInput::kKeyCodes; ++code) {
    WORD state = Input.GetKeyState(static_cast<WORD>(code));
    if (state == 2) Say("pressed", code);
    if (state == 1) Say("released", code);
  }
}

void UpdateGame() {}
void DrawGame() { Sleep(10); }

void ShutdownGame() {
  std::printf("shutdown\n");
  std::fflush(stdout);
}
