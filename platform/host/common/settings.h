// Reading the host settings: one parser for every setting, so each one takes its values the
// same way and a value it cannot take is reported the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace zarn::host {

// The value of a named setting, or null when it is not set (getenv by default).
using SettingLookup = std::function<const char*(const char*)>;

// Reads every setting. An empty value counts as not set. Each setting whose value cannot be
// read adds one line to `problems` naming the setting, the value and the values it takes;
// the setting then keeps its default.
Settings ParseSettings(const SettingLookup& lookup, std::vector<std::string>* problems);

// A whole number in decimal digits, with a leading '-' only where `least` is negative, and
// within [least, most]; false for anything else (signs, spaces, other characters, overflow).
bool ReadWholeNumber(const std::string& text, long least, long most, long* out);

}  // namespace zarn::host
