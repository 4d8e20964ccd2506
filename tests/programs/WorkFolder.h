// A fresh folder for one run of a game: the game reads its files by bare name, so each run
// works in a folder of its own, with files copied from the game's data folder or written by
// the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "GameRun.h"

namespace game_run {

class Folder {
 public:
  explicit Folder(const std::string& name) : path_(::testing::TempDir() + name) {
    std::system(("rm -rf '" + path_ + "' && mkdir -p '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }
  void Copy(const std::string& dataDir, const char* file) const {
    std::system(("cp '" + dataDir + "/" + file + "' '" + path_ + "/'").c_str());
  }
  // Every file of the data folder but those named.
  void CopyAll(const std::string& dataDir, const std::set<std::string>& except = {}) const {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir))
      if (!except.count(e.path().filename().string()))
        fs::copy_file(e.path(), path_ / e.path().filename());
  }
  void Write(const char* file, const Picture& picture) const {
    ASSERT_TRUE(WriteBmp24(path_ + "/" + file, picture));
  }

 private:
  std::string path_;
};

}  // namespace game_run
