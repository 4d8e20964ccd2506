// The command line, failures, and that every run makes the same bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DataReaders.h"
#include "Games.h"
#include "GeneratedData.h"
#include "Stamp.h"

namespace zarn::makedata::test {
namespace {

// Returns a file's bytes as a string, for comparing text files and the stamp.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Puts "makedata" in front as the program name and passes pointers into args, which lives until
// RunMakedata returns.
int Makedata(std::vector<std::string> args) {
  args.insert(args.begin(), "makedata");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunMakedata(static_cast<int>(argv.size()), argv.data());
}

// Exit code 2 answers a bad command line: no arguments, a game without a folder, an extra
// argument, or an unknown game name. None of these writes anything into the folder.
TEST(Command, Usage) {
  std::string folder = TempFolder();
  EXPECT_EQ(Makedata({}), 2);
  EXPECT_EQ(Makedata({"dovet"}), 2);
  EXPECT_EQ(Makedata({"dovet", folder, "extra"}), 2);
  EXPECT_EQ(Makedata({"chess", folder}), 2);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Missing folders on the way are made. Exit code 1 reports a folder or data file that cannot be
// written, and MakeGame answers false in the same case.
TEST(Command, MakesMissingFoldersAndReportsWhatCannotBeWritten) {
  std::string root = TempFolder();
  EXPECT_EQ(Makedata({"dovet", root + "/a/b"}), 0);
  EXPECT_TRUE(std::filesystem::exists(root + "/a/b/landskap.bmp"));
  // A plain file where the folder should be.
  std::ofstream(root + "/file") << "x";
  EXPECT_EQ(Makedata({"dovet", root + "/file"}), 1);
  EXPECT_FALSE(MakeGame("dovet", root + "/file"));
  // A folder where a data file should be.
  std::filesystem::create_directories(root + "/c/landskap.bmp");
  EXPECT_EQ(Makedata({"dovet", root + "/c"}), 1);
}

// "all" makes one folder under the root for each entry of Games().
TEST(Command, AllMakesEveryGamesFolder) {
  std::string root = TempFolder();
  ASSERT_EQ(Makedata({"all", root}), 0);
  for (const Game& g : Games()) EXPECT_TRUE(std::filesystem::is_directory(root + "/" + g.name));
  EXPECT_TRUE(std::filesystem::exists(root + "/luvo/plask.wav"));
}

namespace fs = std::filesystem;

// The file is opened binary and truncated, so it holds exactly the given text with no line endings
// changed.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What --update finds in a made folder after each change, and that it makes the folder whole.
TEST(Command, UpdateMakesAFolderAgainOnlyWhenItsStampDoesNotHold) {
  const std::string maker = "/proc/self/exe";  // what the command names, run in this test
  const std::string& made = GameFolder("wendle");
  ASSERT_FALSE(made.empty());
  const struct {
    const char* name;
    std::function<void(const std::string& folder)> change;
    std::string why;
  } cases[] = {
      {"nothing changed", [](const std::string&) {}, ""},
      {"a file of someone else's added",
       [](const std::string& f) { WriteText(f + "/notes.txt", "mine"); }, ""},
      {"a file deleted", [](const std::string& f) { fs::remove(f + "/karta.map"); },
       "karta.map is missing"},
      {"a file written over", [](const std::string& f) { WriteText(f + "/jumper.bmp", "BM"); },
       "jumper.bmp has changed"},
      {"a file's time moved",
       [](const std::string& f) {
         const std::string path = f + "/bitar.bmp";
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
       },
       "bitar.bmp has changed"},
      {"the stamp deleted", [](const std::string& f) { fs::remove(f + "/" + kStampName); },
       "nothing has been made there yet"},
      {"an empty stamp, as older builds left",
       [](const std::string& f) { WriteText(f + "/" + kStampName, ""); },
       "its stamp is an older makedata's"},
      {"a stamp of another kind",
       [](const std::string& f) { WriteText(f + "/" + kStampName, "made\n"); },
       "its stamp is damaged"},
      {"a stamp cut inside a file's line",
       [](const std::string& f) {
         std::string text = ReadText(f + "/" + kStampName);
         // Cutting at the last space ends the stamp part way through a file's line.
         WriteText(f + "/" + kStampName, text.substr(0, text.rfind(' ')));
       },
       "its stamp is damaged"},
      {"another game's stamp",
       [](const std::string& f) {
         std::string text = ReadText(f + "/" + kStampName);
         // The 11 replaced characters are exactly "game wendle".
         text.replace(text.find("game wendle"), 11, "game oskelt");
         WriteText(f + "/" + kStampName, text);
       },
       "its stamp is another game's"},
      {"made by another makedata",
       [](const std::string& f) {
         std::string text = ReadText(f + "/" + kStampName);
         // Adds a 1 straight after "maker ", so the recorded maker no longer matches.
         text.insert(text.find("maker ") + 6, "1");
         WriteText(f + "/" + kStampName, text);
       },
       "makedata has changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = TempFolder() + "/wendle";
    ASSERT_EQ(Makedata({"wendle", folder}), 0);
    ASSERT_EQ(WhyStale(folder, "wendle", maker), "");
    c.change(folder);
    EXPECT_EQ(WhyStale(folder, "wendle", maker), c.why);
    // The error_code form returns instead of throwing when the stamp has been deleted. The time is
    // compared only in cases whose reason is empty, where the stamp exists.
    std::error_code none;
    const auto stampTime = fs::last_write_time(folder + "/" + kStampName, none);
    ASSERT_EQ(Makedata({"--update", "wendle", folder}), 0);
    EXPECT_EQ(WhyStale(folder, "wendle", maker), "");
    // A folder that held was left alone, stamp and all.
    if (c.why.empty()) {
      EXPECT_EQ(fs::last_write_time(folder + "/" + kStampName), stampTime);
    }
    // Only names in the reference folder are compared, so a file someone else added is left out.
    // Every made file must match byte for byte after --update.
    for (const auto& entry : fs::directory_iterator(made)) {
      std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadFile(folder + "/" + name), ReadFile(made + "/" + name)) << name;
    }
  }
}

TEST(Command, UpdateReportsWhatCannotBeWrittenAndLeavesTheFolderStale) {
  const std::string root = TempFolder();
  std::ofstream(root + "/file") << "x";
  // --update onto a plain file fails with 1, as a normal run does.
  EXPECT_EQ(Makedata({"--update", "wendle", root + "/file"}), 1);
  // A made folder whose file cannot be written again: no stamp is left to say it holds.
  const std::string folder = root + "/wendle";
  ASSERT_EQ(Makedata({"wendle", folder}), 0);
  fs::remove(folder + "/karta.map");
  fs::create_directory(folder + "/karta.map");
  EXPECT_EQ(Makedata({"--update", "wendle", folder}), 1);
  EXPECT_EQ(WhyStale(folder, "wendle", "/proc/self/exe"), "nothing has been made there yet");
  // An unknown game, or no folder after the game, is a usage error with --update too, giving 2.
  EXPECT_EQ(Makedata({"--update", "chess", folder}), 2);
  EXPECT_EQ(Makedata({"--update", "wendle"}), 2);
}

// Returns the set of names in a folder, with the stamp left out.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  names.erase(kStampName);  // whether a failed run leaves one is another test's
  return names;
}

// Files are replaced through a temporary beside them: a write that fails leaves none behind,
// and files of someone else's, under names a temporary might have had, stay as they are.
TEST(Command, AFailedWriteLeavesNothingBesideItAndTouchesNoOtherFile) {
  const std::string folder = TempFolder() + "/wendle";
  ASSERT_EQ(Makedata({"wendle", folder}), 0);
  const char* const theirs[] = {"karta.map.part", ".karta.map", "karta.map.tmp", ".part"};
  for (const char* name : theirs) WriteText(folder + "/" + name, "mine");
  fs::remove(folder + "/karta.map");
  fs::create_directory(folder + "/karta.map");  // the map cannot be renamed over a folder
  const std::set<std::string> before = NamesIn(folder);
  // The run fails with 1 and leaves the same names, so no temporary remains. The files with
  // temporary-like names still read "mine".
  EXPECT_EQ(Makedata({"wendle", folder}), 1);
  EXPECT_EQ(NamesIn(folder), before);
  for (const char* name : theirs) EXPECT_EQ(ReadText(folder + "/" + name), "mine") << name;
}

// Every game, made twice: the same files byte for byte.
class SameEveryRun : public ::testing::TestWithParam<const char*> {};

// Each game's reference folder from GameFolder is compared, file by file, with a second copy made
// by MakeGame in a fresh temporary folder.
TEST_P(SameEveryRun, ByteForByte) {
  const std::string& first = GameFolder(GetParam());
  ASSERT_FALSE(first.empty());
  std::string second = TempFolder();
  ASSERT_TRUE(MakeGame(GetParam(), second));
  for (const auto& entry : std::filesystem::directory_iterator(first)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadFile(first + "/" + name), ReadFile(second + "/" + name)) << name;
  }
}

// Each of the eight games named here runs as its own instance.
INSTANTIATE_TEST_SUITE_P(AllGames, SameEveryRun,
                         ::testing::Values("dovet", "tarnok", "vorrel", "tamble", "brannic",
                                           "wendle", "oskelt", "luvo"));

}  // namespace
}  // namespace zarn::makedata::test
