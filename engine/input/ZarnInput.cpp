#include "input/ZarnInput.h"

ZarnInput::ZarnInput() = default;
ZarnInput::~ZarnInput() = default;

HRESULT ZarnInput::Create(HINSTANCE, HWND w) {
  window = w;
  return 0;
}
