/*
 * Builds the table of games from GameList.h, each name paired with its Make function, and runs the
 * command line. RunMakedata chooses one game or all of them. For each folder it removes the stamp,
 * calls MakeGame, then writes a new stamp. With --update it first asks WhyStale and skips folders
 * whose stamp still holds. MakeGame creates the folder and calls the game's function.
 */
#include "Games.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Stamp.h"

namespace zarn::makedata {

const std::vector<Game>& Games() {
  // A function-local static filled once from the X-macro, so the list follows the order of
  // GameList.h.
  static const std::vector<Game> games = {
#define ZARN_GAME(name, Name) {#name, Make##Name},
#include "GameList.h"
#undef ZARN_GAME
  };
  return games;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name, so the file goes in the working directory.
  return folder.empty() ? name : folder + "/" + name;
}

bool MakeGame(const std::string& game, const std::string& folder) {
  for (const Game& g : Games()) {
    if (game != g.name) continue;
    std::error_code error;
    // The result is taken from is_directory below: an existing folder passes, and a path that
    // names a file fails.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return false;
    return g.make(folder);
  }
  return false;
}

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: makedata [--update] <game> <output folder>\n"
               "       makedata [--update] all <root>\n"
               "--update makes the files only when one is missing or changed, or makedata is new\n"
               "games:");
  for (const Game& g : Games()) std::fprintf(stderr, " %s", g.name);
  std::fprintf(stderr, "\n");
}
}  // namespace

int RunMakedata(int argc, char** argv) {
  const bool update = argc > 1 && std::strcmp(argv[1], "--update") == 0;
  // The bool counts as 1, so the plain form needs 3 arguments and the --update form 4.
  if (argc != 3 + update) {
    Usage();
    return 2;
  }
  const std::string game = argv[1 + update], folder = argv[2 + update];
  // The stamp names the program that made the files, so that a new makedata makes them again.
  std::error_code error;
  const std::string maker =
      std::filesystem::exists("/proc/self/exe", error) ? "/proc/self/exe" : argv[0];
  auto make = [&](const char* name, const std::string& to) {
    if (update) {
      std::string why = WhyStale(to, name, maker);
      // An empty reason means the stamp still holds, so the folder counts as made.
      if (why.empty()) return true;
      std::printf("makedata: making the files of %s in %s (%s)\n", name, to.c_str(), why.c_str());
      std::fflush(stdout);
    }
    // Without its stamp until it is whole again, so that a failure leaves the folder stale.
    std::error_code ignored;
    std::filesystem::remove(InFolder(to, kStampName), ignored);
    if (MakeGame(name, to) && WriteStamp(to, name, maker)) return true;
    std::fprintf(stderr, "makedata: cannot write the files of %s in %s\n", name, to.c_str());
    return false;
  };
  if (game == "all") {
    bool ok = true;
    // make is called before && ok so every game is still attempted after one fails; the status is
    // 1 if any failed.
    for (const Game& g : Games()) ok = make(g.name, InFolder(folder, g.name)) && ok;
    return ok ? 0 : 1;
  }
  for (const Game& g : Games())
    if (game == g.name) return make(g.name, folder) ? 0 : 1;
  std::fprintf(stderr, "makedata: unknown game '%s'\n", game.c_str());
  Usage();
  return 2;
}

}  // namespace zarn::makedata
