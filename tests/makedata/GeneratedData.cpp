/*
 * Makes temporary folders and generates each game's files into one of them at most once per
 * process. Every folder is recorded in a function-local static whose destructor removes them all
 * at exit, ignoring errors.
 */
#include "GeneratedData.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "Games.h"

namespace zarn::makedata::test {

namespace {
struct Cleanup {
  std::vector<std::string> folders;
  ~Cleanup() {
    std::error_code ignored;
    for (const auto& f : folders) std::filesystem::remove_all(f, ignored);
  }
};
Cleanup& Folders() {
  static Cleanup cleanup;
  return cleanup;
}
}  // namespace

std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "makedata-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return "";
  Folders().folders.push_back(pattern);
  return pattern;
}

const std::string& GameFolder(const std::string& game) {
  static std::map<std::string, std::string> made;
  auto it = made.find(game);
  if (it != made.end()) return it->second;
  std::string folder = TempFolder();
  // A failure is cached as an empty string, so MakeGame is not retried. The returned reference
  // stays valid because std::map never moves its elements.
  if (folder.empty() || !MakeGame(game, folder)) folder.clear();
  return made[game] = folder;
}

}  // namespace zarn::makedata::test
