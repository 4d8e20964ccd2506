// The United States keyboard layout: platform scan codes, their virtual keys and names.
#include <cstring>

#include "platform/scan_codes.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace zarn::win32 {
namespace {

// The letter and digit keys, row by row: a key's virtual key is its character, its scan code
// the row's first plus its place in the row. GetKeyNameText names them by themselves.
struct CharacterRow {
  // Scan code of the row's leftmost key; the rest follow one apart.
  UINT first;
  // The row's characters in key order, uppercase for letters, which are also their virtual keys.
  const char* keys;
};

const CharacterRow kCharacterRows[] = {
    {DIK_1, "1234567890"}, {DIK_Q, "QWERTYUIOP"}, {DIK_A, "ASDFGHJKL"}, {DIK_Z, "ZXCVBNM"}};
// CharacterOfScan and ScanOfCharacter rely on these runs: the ten characters of "QWERTYUIOP" must
// land exactly on DIK_Q through DIK_P.
static_assert(DIK_0 == DIK_1 + 9 && DIK_P == DIK_Q + 9 && DIK_L == DIK_A + 8 && DIK_M == DIK_Z + 6,
              "each character row is a run of scan codes");

// One key that is not a letter or digit: its scan code, its virtual key with the side kept for
// shift, control and alt, and the name GetKeyNameText shows.
struct ScanVk {
  UINT scan;
  UINT vk;
  const char* name;  // GetKeyNameText's
};

// The other keys. Scan codes with bit 7 set are the extended keys.
const ScanVk kLayout[] = {
    {DIK_ESCAPE, VK_ESCAPE, "Esc"},
    {DIK_MINUS, VK_OEM_MINUS, "-"},
    {DIK_EQUALS, VK_OEM_PLUS, "="},
    {DIK_BACK, VK_BACK, "Backspace"},
    {DIK_TAB, VK_TAB, "Tab"},
    {DIK_LBRACKET, VK_OEM_4, "["},
    {DIK_RBRACKET, VK_OEM_6, "]"},
    {DIK_RETURN, VK_RETURN, "Enter"},
    {DIK_LCONTROL, VK_LCONTROL, "Ctrl"},
    {DIK_SEMICOLON, VK_OEM_1, ";"},
    {DIK_APOSTROPHE, VK_OEM_7, "'"},
    {DIK_GRAVE, VK_OEM_3, "`"},
    {DIK_LSHIFT, VK_LSHIFT, "Shift"},
    {DIK_BACKSLASH, VK_OEM_5, "\\"},
    {DIK_COMMA, VK_OEM_COMMA, ","},
    {DIK_PERIOD, VK_OEM_PERIOD, "."},
    {DIK_SLASH, VK_OEM_2, "/"},
    {DIK_RSHIFT, VK_RSHIFT, "Right Shift"},
    {DIK_MULTIPLY, VK_MULTIPLY, "Num *"},
    {DIK_LMENU, VK_LMENU, "Alt"},
    {DIK_SPACE, VK_SPACE, "Space"},
    {DIK_CAPITAL, VK_CAPITAL, "Caps Lock"},
    {DIK_F1, VK_F1, "F1"},
    {DIK_F2, VK_F1 + 1, "F2"},
    {DIK_F3, VK_F1 + 2, "F3"},
    {DIK_F4, VK_F1 + 3, "F4"},
    {DIK_F5, VK_F1 + 4, "F5"},
    {DIK_F6, VK_F1 + 5, "F6"},
    {DIK_F7, VK_F1 + 6, "F7"},
    {DIK_F8, VK_F1 + 7, "F8"},
    {DIK_F9, VK_F1 + 8, "F9"},
    {DIK_F10, VK_F1 + 9, "F10"},
    {DIK_NUMLOCK, VK_NUMLOCK, "Num Lock"},
    {DIK_SCROLL, VK_SCROLL, "Scroll Lock"},
    {DIK_NUMPAD7, VK_NUMPAD0 + 7, "Num 7"},
    {DIK_NUMPAD8, VK_NUMPAD0 + 8, "Num 8"},
    {DIK_NUMPAD9, VK_NUMPAD0 + 9, "Num 9"},
    {DIK_SUBTRACT, VK_SUBTRACT, "Num -"},
    {DIK_NUMPAD4, VK_NUMPAD0 + 4, "Num 4"},
    {DIK_NUMPAD5, VK_NUMPAD0 + 5, "Num 5"},
    {DIK_NUMPAD6, VK_NUMPAD0 + 6, "Num 6"},
    {DIK_ADD, VK_ADD, "Num +"},
    {DIK_NUMPAD1, VK_NUMPAD0 + 1, "Num 1"},
    {DIK_NUMPAD2, VK_NUMPAD0 + 2, "Num 2"},
    {DIK_NUMPAD3, VK_NUMPAD0 + 3, "Num 3"},
    {DIK_NUMPAD0, VK_NUMPAD0, "Num 0"},
    {DIK_DECIMAL, VK_DECIMAL, "Num Del"},
    {DIK_F11, VK_F1 + 10, "F11"},
    {DIK_F12, VK_F1 + 11, "F12"},
    {DIK_NUMPADENTER, VK_RETURN, "Num Enter"},
    {DIK_RCONTROL, VK_RCONTROL, "Right Ctrl"},
    {DIK_DIVIDE, VK_DIVIDE, "Num /"},
    {DIK_SYSRQ, VK_SNAPSHOT, "Print Screen"},
    {DIK_RMENU, VK_RMENU, "Right Alt"},
    {DIK_PAUSE, VK_PAUSE, "Pause"},
    {DIK_HOME, VK_HOME, "Home"},
    {DIK_UP, VK_UP, "Up"},
    {DIK_PRIOR, VK_PRIOR, "Page Up"},
    {DIK_LEFT, VK_LEFT, "Left"},
    {DIK_RIGHT, VK_RIGHT, "Right"},
    {DIK_END, VK_END, "End"},
    {DIK_DOWN, VK_DOWN, "Down"},
    {DIK_NEXT, VK_NEXT, "Page Down"},
    {DIK_INSERT, VK_INSERT, "Insert"},
    {DIK_DELETE, VK_DELETE, "Delete"},
    {DIK_LWIN, VK_LWIN, "Left Windows"},
    {DIK_RWIN, VK_RWIN, "Right Windows"},
    {DIK_APPS, VK_APPS, "Application"},
};

// Walks the rows and returns the character at the scan's offset. Testing scan >= row.first before
// subtracting keeps the unsigned difference from wrapping. For DIK_Q + 2 it returns 'E'; a scan in
// no row gives 0.
UINT CharacterOfScan(UINT scan) {
  for (const CharacterRow& row : kCharacterRows)
    if (scan >= row.first && scan - row.first < std::strlen(row.keys))
      return static_cast<unsigned char>(row.keys[scan - row.first]);
  return 0;
}

// The reverse search, character by character. A virtual key that is no letter or digit gives 0, so
// the caller goes on to kLayout.
UINT ScanOfCharacter(UINT vk) {
  for (const CharacterRow& row : kCharacterRows)
    for (UINT i = 0; row.keys[i]; ++i)
      if (static_cast<unsigned char>(row.keys[i]) == vk) return row.first + i;
  return 0;
}

// Linear search for the first entry with this scan code; null when the layout has none.
const ScanVk* Find(UINT scan) {
  for (const ScanVk& k : kLayout)
    if (k.scan == scan) return &k;
  return nullptr;
}

}  // namespace

// Letters and digits are absent from kLayout, so they get null here.
const char* NameOfScanCode(UINT scan) {
  const ScanVk* k = Find(scan);
  return k ? k->name : nullptr;
}

// Character rows are tried before the table, so a letter or digit scan yields its character as the
// virtual key.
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

// Generic shift, control and alt fold to their left keys first, so VK_SHIFT gives DIK_LSHIFT.
UINT ScanOfVirtualKey(UINT vk) {
  switch (vk) {
    case VK_SHIFT: vk = VK_LSHIFT; break;
    case VK_CONTROL: vk = VK_LCONTROL; break;
    case VK_MENU: vk = VK_LMENU; break;
    default: break;
  }
  if (const UINT scan = ScanOfCharacter(vk)) return scan;
  // First match wins: VK_RETURN is listed for both DIK_RETURN and DIK_NUMPADENTER, and the main
  // key's earlier entry is the one returned.
  for (const ScanVk& k : kLayout)
    if (k.vk == vk) return k.scan;
  // 0 when the layout has no key for this virtual key.
  return 0;
}

}  // namespace zarn::win32
