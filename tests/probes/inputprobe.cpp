// A program that shows what the input object sees in a real window: each key code that is
// pressed or released in a frame, and the scan code of each key that goes down with the
// character it types, one line each on standard output. With PROBE_JOYSTICK set it also plugs in
// the machine's virtual joystick and works it: every button down and up, then each axis to either
// end and back.
#include <cstdio>
#include <cstdlib>

#include "platform/testing.h"
#include "shell.h"

const char WindowTitle[] = "Zarn Input Probe";

namespace {
bool reading = false;
bool joystick = false;

void Say(const char* what, int code) {
  char label[ZarnInput::kNameSize];
  Input.GetKeyLabel(code, label, ZarnInput::kNameSize - 1);
  std::printf("%s %d %s\n", what, code, label);
  std::fflush(stdout);
}

// The joystick's work: a button to press or release, or an axis to move.
struct Move {
  int button;  // -1 for an axis
  bool down;
  int axis, value;
};

// Frames each move is given to reach the input object before the next.
constexpr int kFramesPerMove = 4;

int moves = 0;
Move moveList[2 * 10 + 6];

void PlanJoystick() {
  for (int b = 0; b < 10; ++b) {
    moveList[moves++] = {b, true, 0, 0};
    moveList[moves++] = {b, false, 0, 0};
  }
  const Move axes[] = {{-1, false, 0, 32767}, {-1, false, 0, -32768}, {-1, false, 0, 0},
                       {-1, false, 1, 32767}, {-1, false, 1, -32768}, {-1, false, 1, 0}};
  for (const Move& m : axes) moveList[moves++] = m;
}

void WorkJoystick() {
  static long frame = 0;
  static int lastX = 0, lastY = 0;
  int x = 0, y = 0;
  Input.GetJoystickMotion(&x, &y);
  if (x != lastX || y != lastY) {
    std::printf("joystick motion %d %d\n", x, y);
    std::fflush(stdout);
    lastX = x;
    lastY = y;
  }
  if (frame % kFramesPerMove == 0) {
    const long next = frame / kFramesPerMove;
    if (next < moves) {
      const Move& m = moveList[next];
      if (m.button >= 0)
        zarn::testing::SetMachineJoystickButton(m.button, m.down);
      else
        zarn::testing::SetMachineJoystickAxis(m.axis, m.value);
    } else if (next == moves) {
      std::printf("joystick done\n");
      std::fflush(stdout);
    }
  }
  ++frame;
}
}  // namespace

void InitGame() {
  if (std::getenv("PROBE_JOYSTICK")) {
    // Plugged in before the input object is made, which takes the first joystick there is.
    joystick = zarn::testing::AttachMachineJoystick(2, 10);
    std::printf(joystick ? "joystick attached\n" : "no joystick\n");
    PlanJoystick();
  }
  std::printf("init\n");
  std::fflush(stdout);
}

void HandleInput() {
  if (Input.Update() != 0) return;
  if (!reading) {
    reading = true;
    // A joystick is taken only while the program is active; now it is.
    if (joystick) Input.AcquireJoystick();
    std::printf("reading\n");
    std::fflush(stdout);
  }
  const int scan = Input.FirstPressedKey(FALSE);
  if (scan != 255) {
    // And what it types, with the keys held and the locks as they are (0: nothing).
    std::printf("scan 0x%02X\ntyped 0x%02X\n", scan,
                static_cast<unsigned char>(ZarnInput::ScanToChar(static_cast<unsigned>(scan))));
    std::fflush(stdout);
  }
  // Code 0 collects every unmapped key and means nothing.
  for (int code = 1; code < ZarnInput::kKeyCodes; ++code) {
    WORD state = Input.GetKeyState(static_cast<WORD>(code));
    if (state == 2) Say("pressed", code);
    if (state == 1) Say("released", code);
  }
  if (joystick) WorkJoystick();
}

void UpdateGame() {}
void DrawGame() { Sleep(10); }

void ShutdownGame() {
  std::printf("shutdown\n");
  std::fflush(stdout);
}
