/*
 * Reads the host settings by walking a table of rules: each rule names a variable, says whether
 * its value is one of a list of words, a whole number with a floor, or any text, and stores what
 * it reads into Settings through its own function. A value that cannot be read adds one problem
 * line built from the rule's accepted text and leaves the default in place.
 */
#include "host/common/settings.h"

#include <strings.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "host/backend.h"

namespace zarn::host {
namespace {

struct Word {
  const char* text;
  long value;
};

const Word kSwitch[] = {{"1", 1},    {"0", 0},     {"yes", 1}, {"no", 0},
                        {"true", 1}, {"false", 0}, {"on", 1},  {"off", 0}};
// ZARN_HOST's words are the backends' names, and its message lists them: "a, b or c".
const std::vector<Word> kHosts = [] {
  std::vector<Word> words;
  // A backend's value is its index in kBackends, which the ZARN_HOST rule uses to look its name up
  // again.
  for (size_t i = 0; i < kBackendCount; ++i)
    words.push_back({kBackends[i].name, static_cast<long>(i)});
  return words;
}();
const std::string kHostNames = [] {
  std::string names;
  // With two backends a and b the separators are "" then " or ", giving "a or b"; with one
  // backend, just its name.
  for (size_t i = 0; i < kBackendCount; ++i)
    names += (i == 0                   ? ""
              : i + 1 == kBackendCount ? " or "
                                       : ", ") +
             std::string(kBackends[i].name);
  return names;
}();

const Word kPixelFormats[] = {{"565", 565}, {"555", 555}, {"32", 32}};
const Word kScalings[] = {{"whole", static_cast<long>(Scaling::Whole)},
                          {"fill", static_cast<long>(Scaling::Fill)}};

enum class Kind {
  Words,   // one of a list of words (case does not matter)
  Number,  // a whole number of at least `least`
  Text,    // anything
};

// words and wordCount serve only Kind::Words, and least only Kind::Number; store is given the
// number read (0 for Text) and the raw text.
struct Rule {
  const char* name;
  Kind kind;
  const Word* words;
  size_t wordCount;
  long least;
  const char* accepted;  // what to tell the user
  void (*store)(Settings* s, long number, const char* text);
};

template <size_t N>
constexpr size_t CountOf(const Word (&)[N]) {
  return N;
}

const Rule kRules[] = {
    {"ZARN_HOST", Kind::Words, kHosts.data(), kHosts.size(), 0, kHostNames.c_str(),
     [](Settings* s, long v, const char*) { s->host = kBackends[v].name; }},
    {"ZARN_WINDOWED", Kind::Words, kSwitch, CountOf(kSwitch), 0,
     "1, yes, true or on for a window; 0, no, false or off for the full desktop",
     [](Settings* s, long v, const char*) { s->windowed = v == 1; }},
    {"ZARN_FRAMES", Kind::Number, nullptr, 0, 1, "a whole number of frames, 1 or more",
     [](Settings* s, long v, const char*) { s->frames = v; }},
    {"ZARN_CAPTURE", Kind::Text, nullptr, 0, 0, "a folder",
     [](Settings* s, long, const char* t) { s->captureDir = t; }},
    {"ZARN_CAPTURE_EVERY", Kind::Number, nullptr, 0, 1, "a whole number, 1 or more",
     [](Settings* s, long v, const char*) { s->captureEvery = v; }},
    {"ZARN_INPUT", Kind::Text, nullptr, 0, 0, "an input script file",
     [](Settings* s, long, const char* t) { s->inputScript = t; }},
    {"ZARN_PIXEL_FORMAT", Kind::Words, kPixelFormats, CountOf(kPixelFormats), 0, "565, 555 or 32",
     [](Settings* s, long v, const char*) { s->pixelFormat = static_cast<int>(v); }},
    {"ZARN_SCALE", Kind::Words, kScalings, CountOf(kScalings), 0,
     "whole (whole multiples, black borders) or fill (as large as the screen allows)",
     [](Settings* s, long v, const char*) { s->scaling = static_cast<Scaling>(v); }},
    {"ZARN_DEBUG", Kind::Words, kSwitch, CountOf(kSwitch), 0,
     "1, yes, true or on to show diagnostics; 0, no, false or off to keep them quiet",
     [](Settings* s, long v, const char*) { s->debugOutput = v == 1; }},
};

// Exact match against the rule's words, ignoring case; out is left alone when none matches.
bool ReadWord(const Rule& rule, const char* text, long* out) {
  for (size_t i = 0; i < rule.wordCount; ++i)
    if (strcasecmp(text, rule.words[i].text) == 0) {
      *out = rule.words[i].value;
      return true;
    }
  return false;
}

}  // namespace

bool ReadWholeNumber(const std::string& text, long least, long most, long* out) {
  size_t i = 0;
  bool negative = false;
  // A '-' is taken only when least is negative; otherwise it fails below as a non-digit.
  if (least < 0 && !text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  // Empty text, or a lone '-', is not a number.
  if (i == text.size()) return false;
  // Gathered as a negative number, whose range holds every long.
  long value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    // Refuses when value * 10 - digit would pass LONG_MIN; division truncating toward zero makes
    // this bound exact for negative values.
    if (value < (LONG_MIN + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    // A positive number as large as LONG_MIN's magnitude has no positive long, so it is refused.
    if (value == LONG_MIN) return false;
    value = -value;
  }
  if (value < least || value > most) return false;
  *out = value;
  return true;
}

Settings ParseSettings(const SettingLookup& lookup, std::vector<std::string>* problems) {
  Settings settings;
  // Every other field keeps the default from Settings itself.
  settings.host = kBackends[0].name;
  for (const Rule& rule : kRules) {
    const char* text = lookup(rule.name);
    if (!text || !*text) continue;
    long number = 0;
    bool ok = true;
    switch (rule.kind) {
      case Kind::Words: ok = ReadWord(rule, text, &number); break;
      // No upper bound beyond LONG_MAX; ZARN_FRAMES=0 fails because that rule's least is 1.
      case Kind::Number: ok = ReadWholeNumber(text, rule.least, LONG_MAX, &number); break;
      case Kind::Text: break;
    }
    if (ok) {
      rule.store(&settings, number, text);
    } else if (problems) {
      problems->push_back(std::string(rule.name) + "='" + text + "' cannot be read; use " +
                          rule.accepted);
    }
  }
  return settings;
}

}  // namespace zarn::host
