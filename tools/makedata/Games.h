// The games whose data files makedata draws, and the command line that writes them.
#pragma once

#include <string>
#include <vector>

namespace zarn::makedata {

struct Game {
  const char* name;
  // Writes every file the game reads into `folder`; false when a file cannot be written.
  bool (*make)(const std::string& folder);
};

const std::vector<Game>& Games();

// Creates `folder` when missing and writes the game's files into it; false for an unknown
// game or a failed write.
bool MakeGame(const std::string& game, const std::string& folder);

// makedata [--update] <game> <folder> | makedata [--update] all <root>; the exit status. Each
// folder made gets a stamp; --update makes a folder only when its stamp does not hold.
int RunMakedata(int argc, char** argv);

// `folder` + "/" + `name`.
std::string InFolder(const std::string& folder, const std::string& name);

// One Make<Name> for each game in programs/games.txt, in tools/makedata/<Name>.cpp; the build
// writes GameList.h from that list.
#define ZARN_GAME(name, Name) bool Make##Name(const std::string& folder);
#include "GameList.h"
#undef ZARN_GAME

}  // namespace zarn::makedata
