#include "Games.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zarn::makedata {

const std::vector<Game>& Games() {
  static const std::vector<Game> games = {
      {"dovet", MakeDovet},   {"norvane", MakeNorvane}, {"tarnok", MakeTarnok},
      {"vorrel", MakeVorrel}, {"tamble", MakeTamble},   {"brannic", MakeBrannic},
      {"wendle", MakeWendle}, {"oskelt", MakeOskelt},   {"luvo", MakeLuvo},
  };
  return games;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

bool MakeGame(const std::string& game, const std::string& folder) {
  for (const Game& g : Games()) {
    if (game != g.name) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return false;
    return g.make(folder);
  }
  return false;
}

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: makedata <game> <output folder>\n       makedata all <root>\ngames:");
  for (const Game& g : Games()) std::fprintf(stderr, " %s", g.name);
  std::fprintf(stderr, "\n");
}
}  // namespace

int RunMakedata(int argc, char** argv) {
  if (argc != 3) {
    Usage();
    return 2;
  }
  std::string game = argv[1], folder = argv[2];
  if (game == "all") {
    bool ok = true;
    for (const Game& g : Games()) {
      if (MakeGame(g.name, InFolder(folder, g.name))) continue;
      std::fprintf(stderr, "makedata: cannot write the files of %s in %s\n", g.name,
                   InFolder(folder, g.name).c_str());
      ok = false;
    }
    return ok ? 0 : 1;
  }
  bool known = false;
  for (const Game& g : Games()) known = known || game == g.name;
  if (!known) {
    std::fprintf(stderr, "makedata: unknown game '%s'\n", game.c_str());
    Usage();
    return 2;
  }
  if (!MakeGame(game, folder)) {
    std::fprintf(stderr, "makedata: cannot write the files of %s in %s\n", game.c_str(),
                 folder.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zarn::makedata
