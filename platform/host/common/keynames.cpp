#include "host/common/keynames.h"

#include <cctype>

namespace zarn::host {
namespace {

struct NamedKey {
  const char* name;
  int scan;
};

// Platform keyboard scan codes: set-1 make codes, extended keys with bit 7 set.
const NamedKey kKeys[] = {
    {"Escape", 0x01},    {"Esc", 0x01},         {"1", 0x02},           {"2", 0x03},
    {"3", 0x04},         {"4", 0x05},           {"5", 0x06},           {"6", 0x07},
    {"7", 0x08},         {"8", 0x09},           {"9", 0x0A},           {"0", 0x0B},
    {"Minus", 0x0C},     {"Equals", 0x0D},      {"Backspace", 0x0E},   {"Tab", 0x0F},
    {"q", 0x10},         {"w", 0x11},           {"e", 0x12},           {"r", 0x13},
    {"t", 0x14},         {"y", 0x15},           {"u", 0x16},           {"i", 0x17},
    {"o", 0x18},         {"p", 0x19},           {"LeftBracket", 0x1A}, {"RightBracket", 0x1B},
    {"Return", 0x1C},    {"Enter", 0x1C},       {"LeftCtrl", 0x1D},    {"Ctrl", 0x1D},
    {"a", 0x1E},         {"s", 0x1F},           {"d", 0x20},           {"f", 0x21},
    {"g", 0x22},         {"h", 0x23},           {"j", 0x24},           {"k", 0x25},
    {"l", 0x26},         {"Semicolon", 0x27},   {"Apostrophe", 0x28},  {"Grave", 0x29},
    {"LeftShift", 0x2A}, {"Shift", 0x2A},       {"Backslash", 0x2B},   {"z", 0x2C},
    {"x", 0x2D},         {"c", 0x2E},           {"v", 0x2F},           {"b", 0x30},
    {"n", 0x31},         {"m", 0x32},           {"Comma", 0x33},       {"Period", 0x34},
    {"Slash", 0x35},     {"RightShift", 0x36},  {"KpMultiply", 0x37},  {"LeftAlt", 0x38},
    {"Alt", 0x38},       {"Space", 0x39},       {"CapsLock", 0x3A},    {"F1", 0x3B},
    {"F2", 0x3C},        {"F3", 0x3D},          {"F4", 0x3E},          {"F5", 0x3F},
    {"F6", 0x40},        {"F7", 0x41},          {"F8", 0x42},          {"F9", 0x43},
    {"F10", 0x44},       {"NumLock", 0x45},     {"ScrollLock", 0x46},  {"Kp7", 0x47},
    {"Kp8", 0x48},       {"Kp9", 0x49},         {"KpMinus", 0x4A},     {"Kp4", 0x4B},
    {"Kp5", 0x4C},       {"Kp6", 0x4D},         {"KpPlus", 0x4E},      {"Kp1", 0x4F},
    {"Kp2", 0x50},       {"Kp3", 0x51},         {"Kp0", 0x52},         {"KpPeriod", 0x53},
    {"F11", 0x57},       {"F12", 0x58},         {"KpEnter", 0x9C},     {"RightCtrl", 0x9D},
    {"KpDivide", 0xB5},  {"PrintScreen", 0xB7}, {"RightAlt", 0xB8},    {"Pause", 0xC5},
    {"Home", 0xC7},      {"Up", 0xC8},          {"PageUp", 0xC9},      {"Left", 0xCB},
    {"Right", 0xCD},     {"End", 0xCF},         {"Down", 0xD0},        {"PageDown", 0xD1},
    {"Insert", 0xD2},    {"Delete", 0xD3},
};

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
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
  return -1;
}

}  // namespace zarn::host
