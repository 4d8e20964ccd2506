// The files of one game, made once per test process into a temporary folder.
#pragma once

#include <string>

namespace zarn::makedata::test {

// The folder holding `game`'s generated files; empty when making them failed.
const std::string& GameFolder(const std::string& game);

// A fresh empty temporary folder, removed when the process ends.
std::string TempFolder();

}  // namespace zarn::makedata::test
