// Keyboard and mouse services: key states, typed characters, key names, the cursor and the
// system's mouse settings, for a United States layout.
#include <cstring>

#include "host/host.h"
#include "platform/scan_codes.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace zarn::win32 {
namespace {

// The left and right keys of shift, control and alt keep their side here.
UINT SidedVirtualKey(UINT scan) {
  switch (scan) {
    case DIK_LSHIFT: return VK_LSHIFT;
    case DIK_RSHIFT: return VK_RSHIFT;
    case DIK_LCONTROL: return VK_LCONTROL;
    case DIK_RCONTROL: return VK_RCONTROL;
    case DIK_LMENU: return VK_LMENU;
    case DIK_RMENU: return VK_RMENU;
    default: return VirtualKeyOfScan(scan);
  }
}

struct Symbol {
  UINT vk;
  char plain;
  char shifted;
};

const Symbol kSymbols[] = {
    {'0', '0', ')'},          {'1', '1', '!'},           {'2', '2', '@'},
    {'3', '3', '#'},          {'4', '4', '$'},           {'5', '5', '%'},
    {'6', '6', '^'},          {'7', '7', '&'},           {'8', '8', '*'},
    {'9', '9', '('},          {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_4, '[', '{'},     {VK_OEM_6, ']', '}'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_1, ';', ':'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'},  {VK_DIVIDE, '/', '/'},     {VK_DECIMAL, '.', '.'},
};

const Symbol* FindSymbol(UINT vk) {
  for (const Symbol& s : kSymbols)
    if (s.vk == vk) return &s;
  return nullptr;
}

// The character of a key with shift, control and caps lock as given; 0 for none.
char Character(UINT vk, bool shift, bool control, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(shift != caps ? vk : vk - 'A' + 'a');
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    return control ? 0 : static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_RETURN: return control ? '\n' : '\r';
    case VK_BACK: return control ? 0x7F : '\b';
    case VK_TAB: return control ? 0 : '\t';
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  if (control) {
    switch (vk) {
      case VK_SPACE: return ' ';
      case VK_OEM_4: return 0x1B;
      case VK_OEM_5: return 0x1C;
      case VK_OEM_6: return 0x1D;
      default: return 0;
    }
  }
  const Symbol* s = FindSymbol(vk);
  return s ? (shift ? s->shifted : s->plain) : 0;
}

// Letters and digits are named by themselves.
bool NameOfScan(UINT scan, bool eitherSide, char out[16]) {
  if (eitherSide) {
    if (scan == DIK_RSHIFT) scan = DIK_LSHIFT;
    if (scan == DIK_RCONTROL) scan = DIK_LCONTROL;
    if (scan == DIK_RMENU) scan = DIK_LMENU;
  }
  UINT vk = VirtualKeyOfScan(scan);
  if (scan < 0x80 && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
    out[0] = static_cast<char>(vk);
    out[1] = '\0';
    return true;
  }
  const char* name = NameOfScanCode(scan);
  if (!name) return false;
  std::strncpy(out, name, 15);
  out[15] = '\0';
  return true;
}

}  // namespace
}  // namespace zarn::win32

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  uint8_t keys[256];
  zarn::host::Get().Keyboard(keys);
  std::memset(state, 0, 256);
  for (UINT scan = 0; scan < 256; ++scan) {
    if (!(keys[scan] & 0x80)) continue;
    UINT generic = zarn::win32::VirtualKeyOfScan(scan);
    UINT sided = zarn::win32::SidedVirtualKey(scan);
    if (generic) state[generic] |= 0x80;
    if (sided) state[sided] |= 0x80;
  }
  // Bit 0 of a lock key: toggled on.
  const unsigned locks = zarn::host::Get().LockKeys();
  if (locks & zarn::host::kCapsLock) state[VK_CAPITAL] |= 0x01;
  if (locks & zarn::host::kNumLock) state[VK_NUMLOCK] |= 0x01;
  return TRUE;
}

int ToAscii(UINT vk, UINT scan, const BYTE* state, LPWORD out, UINT) {
  if (!state || !out || vk > 0xFF || (scan & 0x8000)) return 0;
  auto down = [state](UINT key) { return (state[key] & 0x80) != 0; };
  bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
  bool control = down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
  bool alt = down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
  bool caps = (state[VK_CAPITAL] & 1) != 0;
  // The layout has no characters on control with alt.
  if (control && alt) return 0;
  // The keypad's digits and point type only with num lock on and shift up; otherwise they
  // are its navigation keys (home, arrows, insert, delete ...), which type nothing.
  bool keypad = (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) || vk == VK_DECIMAL;
  if (keypad && (shift || !(state[VK_NUMLOCK] & 1))) return 0;
  char c = zarn::win32::Character(vk, shift, control, caps);
  if (c == 0) return 0;
  *out = static_cast<WORD>(static_cast<unsigned char>(c));
  return 1;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return code > 0xFF ? 0 : zarn::win32::ScanOfVirtualKey(code);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      UINT scan = code;
      if ((code & 0xFF00) == 0xE000) {
        scan = 0x80 | (code & 0x7F);
      } else if (code > 0xFF) {
        return 0;
      }
      return mapType == MAPVK_VSC_TO_VK ? zarn::win32::VirtualKeyOfScan(scan)
                                        : zarn::win32::SidedVirtualKey(scan);
    }
    case MAPVK_VK_TO_CHAR: {
      if (code > 0xFF) return 0;
      char c = zarn::win32::Character(code, false, false, false);
      if (code >= 'A' && code <= 'Z') c = static_cast<char>(code);
      return static_cast<unsigned char>(c);
    }
    default: return 0;
  }
}

int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  uint32_t bits = static_cast<uint32_t>(lParam);
  UINT scan = (bits >> 16) & 0xFF;
  if (bits & (1u << 24)) scan |= 0x80;
  char name[16];
  if (!zarn::win32::NameOfScan(scan, (bits & (1u << 25)) != 0, name)) {
    buffer[0] = '\0';
    return 0;
  }
  size_t n = std::strlen(name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  int x = 0, y = 0;
  zarn::host::Get().Cursor(&x, &y);
  point->x = x;
  point->y = y;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT) {
  if (action != SPI_GETMOUSE || !pvParam) return FALSE;
  // Linux keeps no such setting where a program can read it: the usual desktop default.
  int* mouse = static_cast<int*>(pvParam);
  mouse[0] = 6;
  mouse[1] = 10;
  mouse[2] = 1;
  return TRUE;
}
