// What a folder holds, for tests of the files the host writes.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_support {

// The names in `dir` but "." and "..", sorted; empty when it cannot be read.
inline std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
