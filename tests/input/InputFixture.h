// Shared by the input object's tests: the input machine, and an input object whose fields the
// tests may read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "InputMachine.h"
#include "input/ZarnInput.h"
#include "platform/dinput.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace input_test {

// Exposes the object's fields and internal steps.
class TestInput : public ZarnInput {
 public:
  using ZarnInput::accelFactor1;
  using ZarnInput::accelFactor2;
  using ZarnInput::accelThreshold1;
  using ZarnInput::accelThreshold2;
  using ZarnInput::directInput;
  using ZarnInput::joystickActive;
  using ZarnInput::joystickDevice;
  using ZarnInput::joystickMaxX;
  using ZarnInput::joystickRawX;
  using ZarnInput::joystickSubtype;
  using ZarnInput::joystickX;
  using ZarnInput::keyboardDevice;
  using ZarnInput::keyNames;
  using ZarnInput::lastPressedScan;
  using ZarnInput::mouseActive;
  using ZarnInput::mouseDevice;
  using ZarnInput::mouseMaxX;
  using ZarnInput::mouseMaxY;
  using ZarnInput::mouseMinX;
  using ZarnInput::mouseMinY;
  using ZarnInput::mouseSensitivity;
  using ZarnInput::scanTable;
  using ZarnInput::shiftTable;
  using ZarnInput::wheelDown;
  using ZarnInput::wheelDownNotches;
  using ZarnInput::wheelUp;
  using ZarnInput::wheelUpNotches;
  using ZarnInput::window;
};

class InputTest : public InputMachine {
 protected:
  HRESULT CreateInput(TestInput* in) { return in->Create(GetModuleHandleA(nullptr), window); }

  // Key codes whose state is not 0.
  static std::vector<int> DownCodes(const ZarnInput& in) {
    std::vector<int> codes;
    for (int c = 0; c < ZarnInput::kKeyCodes; ++c)
      if (in.GetKeyState(static_cast<WORD>(c)) != 0) codes.push_back(c);
    return codes;
  }
};

// An input object created on the fresh machine, and the mouse read as pairs.
class InputObjectTest : public InputTest {
 protected:
  void SetUp() override { Begin(false); }

  void Begin(bool joystick) {
    Start(true, joystick);
    in = std::make_unique<TestInput>();
    ASSERT_EQ(CreateInput(in.get()), 0);
  }

  struct Pair {
    int x, y;
    bool operator==(const Pair& o) const { return x == o.x && y == o.y; }
  };
  Pair MousePos() const {
    Pair p{};
    in->GetMousePos(&p.x, &p.y);
    return p;
  }
  Pair MouseRawPos() const {
    Pair p{};
    in->GetMouseRawPos(&p.x, &p.y);
    return p;
  }
  Pair MouseMotion() const {
    Pair p{};
    in->GetMouseMotion(&p.x, &p.y);
    return p;
  }

  std::unique_ptr<TestInput> in;
};

}  // namespace input_test
