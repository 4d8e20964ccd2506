/*
 * Turns a key name from the input script into a platform scan code by a linear search of a fixed
 * table, comparing names without regard to case. Some keys have more than one name (Esc and
 * Escape, Enter and Return), and the search returns the code of the first entry whose whole name
 * matches.
 */
#include "host/common/keynames.h"

#include <cctype>

#include "platform/scan_codes.h"

namespace zarn::host {
namespace {

// One table entry: a name as a script writes it and the scan code it stands for.
struct NamedKey {
  const char* name;
  int scan;
};

// The input script's names, several for some keys.
const NamedKey kKeys[] = {
    {"Escape", DIK_ESCAPE},
    {"Esc", DIK_ESCAPE},
    {"1", DIK_1},
    {"2", DIK_2},
    {"3", DIK_3},
    {"4", DIK_4},
    {"5", DIK_5},
    {"6", DIK_6},
    {"7", DIK_7},
    {"8", DIK_8},
    {"9", DIK_9},
    {"0", DIK_0},
    {"Minus", DIK_MINUS},
    {"Equals", DIK_EQUALS},
    {"Backspace", DIK_BACK},
    {"Tab", DIK_TAB},
    {"q", DIK_Q},
    {"w", DIK_W},
    {"e", DIK_E},
    {"r", DIK_R},
    {"t", DIK_T},
    {"y", DIK_Y},
    {"u", DIK_U},
    {"i", DIK_I},
    {"o", DIK_O},
    {"p", DIK_P},
    {"LeftBracket", DIK_LBRACKET},
    {"RightBracket", DIK_RBRACKET},
    {"Return", DIK_RETURN},
    {"Enter", DIK_RETURN},
    {"LeftCtrl", DIK_LCONTROL},
    {"Ctrl", DIK_LCONTROL},
    {"a", DIK_A},
    {"s", DIK_S},
    {"d", DIK_D},
    {"f", DIK_F},
    {"g", DIK_G},
    {"h", DIK_H},
    {"j", DIK_J},
    {"k", DIK_K},
    {"l", DIK_L},
    {"Semicolon", DIK_SEMICOLON},
    {"Apostrophe", DIK_APOSTROPHE},
    {"Grave", DIK_GRAVE},
    {"LeftShift", DIK_LSHIFT},
    {"Shift", DIK_LSHIFT},
    {"Backslash", DIK_BACKSLASH},
    {"z", DIK_Z},
    {"x", DIK_X},
    {"c", DIK_C},
    {"v", DIK_V},
    {"b", DIK_B},
    {"n", DIK_N},
    {"m", DIK_M},
    {"Comma", DIK_COMMA},
    {"Period", DIK_PERIOD},
    {"Slash", DIK_SLASH},
    {"RightShift", DIK_RSHIFT},
    {"KpMultiply", DIK_MULTIPLY},
    {"LeftAlt", DIK_LMENU},
    {"Alt", DIK_LMENU},
    {"Space", DIK_SPACE},
    {"CapsLock", DIK_CAPITAL},
    {"F1", DIK_F1},
    {"F2", DIK_F2},
    {"F3", DIK_F3},
    {"F4", DIK_F4},
    {"F5", DIK_F5},
    {"F6", DIK_F6},
    {"F7", DIK_F7},
    {"F8", DIK_F8},
    {"F9", DIK_F9},
    {"F10", DIK_F10},
    {"NumLock", DIK_NUMLOCK},
    {"ScrollLock", DIK_SCROLL},
    {"Kp7", DIK_NUMPAD7},
    {"Kp8", DIK_NUMPAD8},
    {"Kp9", DIK_NUMPAD9},
    {"KpMinus", DIK_SUBTRACT},
    {"Kp4", DIK_NUMPAD4},
    {"Kp5", DIK_NUMPAD5},
    {"Kp6", DIK_NUMPAD6},
    {"KpPlus", DIK_ADD},
    {"Kp1", DIK_NUMPAD1},
    {"Kp2", DIK_NUMPAD2},
    {"Kp3", DIK_NUMPAD3},
    {"Kp0", DIK_NUMPAD0},
    {"KpPeriod", DIK_DECIMAL},
    {"F11", DIK_F11},
    {"F12", DIK_F12},
    {"KpEnter", DIK_NUMPADENTER},
    {"RightCtrl", DIK_RCONTROL},
    {"KpDivide", DIK_DIVIDE},
    {"PrintScreen", DIK_SYSRQ},
    {"RightAlt", DIK_RMENU},
    {"Pause", DIK_PAUSE},
    {"Home", DIK_HOME},
    {"Up", DIK_UP},
    {"PageUp", DIK_PRIOR},
    {"Left", DIK_LEFT},
    {"Right", DIK_RIGHT},
    {"End", DIK_END},
    {"Down", DIK_DOWN},
    {"PageDown", DIK_NEXT},
    {"Insert", DIK_INSERT},
    {"Delete", DIK_DELETE},
};

// Whole-name, case-insensitive equality of a std::string and a C string: both must end at the same
// index, so a prefix such as "Esc" against "Escape" is refused. Example: "ESC" against "Esc"
// compares three equal lowered characters, then i is 3, the string's size, and b[3] is the
// terminator, so the result is true.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  // The loop stops at the end of either string; each byte goes through unsigned char before
  // tolower, since a negative char value there is undefined behaviour.
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

int ScanCodeOfKeyName(const std::string& name) {
  for (const NamedKey& key : kKeys)
    if (SameName(name, key.name)) return key.scan;
  // Reached for any name that matches no entry, including the empty name, which equals none of the
  // table's names.
  return -1;
}

}  // namespace zarn::host
