// The United States keyboard layout: platform scan codes, their virtual keys and names.
#include <cstring>

#include "platform/win32.h"
#include "win32/internal.h"

namespace zarn::win32 {
namespace {

// The letter and digit keys, row by row: a key's virtual key is its character, its scan code
// the row's first plus its place in the row. GetKeyNameText names them by themselves.
struct CharacterRow {
  UINT first;
  const char* keys;
};

const CharacterRow kCharacterRows[] = {
    {0x02, "1234567890"}, {0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}};

struct ScanVk {
  UINT scan;
  UINT vk;
  const char* name;  // GetKeyNameText's
};

// The other keys. Scan codes with bit 7 set are the extended keys.
const ScanVk kLayout[] = {
    {0x01, VK_ESCAPE, "Esc"},
    {0x0C, VK_OEM_MINUS, "-"},
    {0x0D, VK_OEM_PLUS, "="},
    {0x0E, VK_BACK, "Backspace"},
    {0x0F, VK_TAB, "Tab"},
    {0x1A, VK_OEM_4, "["},
    {0x1B, VK_OEM_6, "]"},
    {0x1C, VK_RETURN, "Enter"},
    {0x1D, VK_LCONTROL, "Ctrl"},
    {0x27, VK_OEM_1, ";"},
    {0x28, VK_OEM_7, "'"},
    {0x29, VK_OEM_3, "`"},
    {0x2A, VK_LSHIFT, "Shift"},
    {0x2B, VK_OEM_5, "\\"},
    {0x33, VK_OEM_COMMA, ","},
    {0x34, VK_OEM_PERIOD, "."},
    {0x35, VK_OEM_2, "/"},
    {0x36, VK_RSHIFT, "Right Shift"},
    {0x37, VK_MULTIPLY, "Num *"},
    {0x38, VK_LMENU, "Alt"},
    {0x39, VK_SPACE, "Space"},
    {0x3A, VK_CAPITAL, "Caps Lock"},
    {0x3B, VK_F1, "F1"},
    {0x3C, VK_F1 + 1, "F2"},
    {0x3D, VK_F1 + 2, "F3"},
    {0x3E, VK_F1 + 3, "F4"},
    {0x3F, VK_F1 + 4, "F5"},
    {0x40, VK_F1 + 5, "F6"},
    {0x41, VK_F1 + 6, "F7"},
    {0x42, VK_F1 + 7, "F8"},
    {0x43, VK_F1 + 8, "F9"},
    {0x44, VK_F1 + 9, "F10"},
    {0x45, VK_NUMLOCK, "Num Lock"},
    {0x46, VK_SCROLL, "Scroll Lock"},
    {0x47, VK_NUMPAD0 + 7, "Num 7"},
    {0x48, VK_NUMPAD0 + 8, "Num 8"},
    {0x49, VK_NUMPAD0 + 9, "Num 9"},
    {0x4A, VK_SUBTRACT, "Num -"},
    {0x4B, VK_NUMPAD0 + 4, "Num 4"},
    {0x4C, VK_NUMPAD0 + 5, "Num 5"},
    {0x4D, VK_NUMPAD0 + 6, "Num 6"},
    {0x4E, VK_ADD, "Num +"},
    {0x4F, VK_NUMPAD0 + 1, "Num 1"},
    {0x50, VK_NUMPAD0 + 2, "Num 2"},
    {0x51, VK_NUMPAD0 + 3, "Num 3"},
    {0x52, VK_NUMPAD0, "Num 0"},
    {0x53, VK_DECIMAL, "Num Del"},
    {0x57, VK_F1 + 10, "F11"},
    {0x58, VK_F1 + 11, "F12"},
    {0x9C, VK_RETURN, "Num Enter"},
    {0x9D, VK_RCONTROL, "Right Ctrl"},
    {0xB5, VK_DIVIDE, "Num /"},
    {0xB7, VK_SNAPSHOT, "Print Screen"},
    {0xB8, VK_RMENU, "Right Alt"},
    {0xC5, VK_PAUSE, "Pause"},
    {0xC7, VK_HOME, "Home"},
    {0xC8, VK_UP, "Up"},
    {0xC9, VK_PRIOR, "Page Up"},
    {0xCB, VK_LEFT, "Left"},
    {0xCD, VK_RIGHT, "Right"},
    {0xCF, VK_END, "End"},
    {0xD0, VK_DOWN, "Down"},
    {0xD1, VK_NEXT, "Page Down"},
    {0xD2, VK_INSERT, "Insert"},
    {0xD3, VK_DELETE, "Delete"},
    {0xDB, VK_LWIN, "Left Windows"},
    {0xDC, VK_RWIN, "Right Windows"},
    {0xDD, VK_APPS, "Application"},
};

UINT CharacterOfScan(UINT scan) {
  for (const CharacterRow& row : kCharacterRows)
    if (scan >= row.first && scan - row.first < std::strlen(row.keys))
      return static_cast<unsigned char>(row.keys[scan - row.first]);
  return 0;
}

UINT ScanOfCharacter(UINT vk) {
  for (const CharacterRow& row : kCharacterRows)
    for (UINT i = 0; row.keys[i]; ++i)
      if (static_cast<unsigned char>(row.keys[i]) == vk) return row.first + i;
  return 0;
}

const ScanVk* Find(UINT scan) {
  for (const ScanVk& k : kLayout)
    if (k.scan == scan) return &k;
  return nullptr;
}

}  // namespace

const char* NameOfScanCode(UINT scan) {
  const ScanVk* k = Find(scan);
  return k ? k->name : nullptr;
}

UINT VirtualKeyOfScan(UINT scan) {
  if (const UINT character = CharacterOfScan(scan)) return character;
  const ScanVk* k = Find(scan);
  if (!k) return 0;
  // Key messages carry the generic shift, control and alt keys.
  switch (k->vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return k->vk;
  }
}

UINT ScanOfVirtualKey(UINT vk) {
  switch (vk) {
    case VK_SHIFT: vk = VK_LSHIFT; break;
    case VK_CONTROL: vk = VK_LCONTROL; break;
    case VK_MENU: vk = VK_LMENU; break;
    default: break;
  }
  if (const UINT scan = ScanOfCharacter(vk)) return scan;
  for (const ScanVk& k : kLayout)
    if (k.vk == vk) return k.scan;
  return 0;
}

}  // namespace zarn::win32
