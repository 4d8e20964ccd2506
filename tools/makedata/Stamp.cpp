#include "Stamp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "DataFile.h"

namespace zarn::makedata {

const char* const kStampName = ".made";

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstLine = "makedata stamp 1";

// "<size> <time>" of a regular file (a link is followed), or empty when there is none.
std::string Mark(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return "";
  auto size = fs::file_size(path, error);
  if (error) return "";
  auto time = fs::last_write_time(path, error);
  if (error) return "";
  return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

std::string StampPath(const std::string& folder) { return folder + "/" + kStampName; }

}  // namespace

bool WriteStamp(const std::string& folder, const std::string& game, const std::string& maker) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Hidden files are not makedata's (the stamp among them), and a line end would break
    // the stamp's lines.
    if (name.empty() || name[0] == '.' || name.find('\n') != std::string::npos) continue;
    if (!Mark(folder + "/" + name).empty()) names.push_back(name);
  }
  if (error) return false;
  std::sort(names.begin(), names.end());
  std::ostringstream text;
  text << kFirstLine << "\ngame " << game << "\nmaker " << Mark(maker) << "\n";
  for (const std::string& name : names)
    text << "file " << Mark(folder + "/" + name) << " " << name << "\n";

  // Replaced whole, so that a stamp is whole or absent.
  return ReplaceFile(StampPath(folder), text.str());
}

std::string WhyStale(const std::string& folder, const std::string& game, const std::string& maker) {
  std::ifstream in(StampPath(folder), std::ios::binary);
  if (!in) return "nothing has been made there yet";
  std::string line;
  // The stamps of older builds were empty.
  if (!std::getline(in, line)) return "its stamp is an older makedata's";
  if (line != kFirstLine) return "its stamp is damaged";
  if (!std::getline(in, line) || line != "game " + game) return "its stamp is another game's";
  const std::string makerMark = Mark(maker);
  if (!std::getline(in, line) || makerMark.empty() || line != "maker " + makerMark)
    return "makedata has changed";
  while (std::getline(in, line)) {
    // file <size> <time> <name>
    size_t size = line.find(' '), time = line.find(' ', size + 1);
    size_t name = time == std::string::npos ? time : line.find(' ', time + 1);
    if (line.compare(0, 5, "file ") != 0 || name == std::string::npos || name + 1 >= line.size())
      return "its stamp is damaged";
    const std::string file = line.substr(name + 1);
    const std::string now = Mark(folder + "/" + file);
    if (now.empty()) return file + " is missing";
    if (now != line.substr(size + 1, name - size - 1)) return file + " has changed";
  }
  return "";
}

}  // namespace zarn::makedata
