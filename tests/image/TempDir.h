// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the six X characters and creates the folder; if it fails, dir_ stays empty
    // and the destructor removes nothing.
    char pattern[] = "/tmp/zarn-image-XXXXXX";
    if (char* made = mkdtemp(pattern)) dir_ = made;
  }
  ~TempDir() {
    // remove_all reports failure into this code instead of throwing, and the error is then
    // dropped.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::string path = Path(name);
    // Any existing file is truncated; a failed open or write goes unreported and the path is
    // returned anyway.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::vector<unsigned char> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string dir_;
};
