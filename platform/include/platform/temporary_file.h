// The temporary of a file replaced whole: its new contents are written to a file beside it,
// which is then renamed over it, so that a reader finds the old file or the new one, never
// half of one. Plain C++, so that the tools outside the engine name theirs by the same rule.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace zarn {

// Creates a new, empty file in `folder` under a hidden name no other file has: ".part-" and
// six hex digits, short enough to fit wherever the replaced file's own name fits. An existing
// file is never opened. Its path, or empty with the reason (an errno value) in *why.
inline std::string CreateTemporaryBeside(const std::filesystem::path& folder, int* why) {
  std::random_device seed;
  std::mt19937 pick(seed());
  for (int attempt = 0; attempt < 64; ++attempt) {
    char leaf[16];
    std::snprintf(leaf, sizeof(leaf), ".part-%06x", static_cast<unsigned>(pick() & 0xFFFFFF));
    std::string candidate = (folder / leaf).string();
    errno = 0;
    // "x": created here, never an existing file opened.
    if (FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(file);
      return candidate;
    }
    *why = errno;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

}  // namespace zarn
