// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BmpFile.h"

namespace test_support {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zarn-test-XXXXXX";
    if (char* made = mkdtemp(pattern)) dir_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The file `name` holding exactly `bytes`; its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = Path(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  static std::vector<uint8_t> Read(const std::string& path) { return ReadFileBytes(path); }

 private:
  std::string dir_;
};

}  // namespace test_support
