// The command line, failures, and that every run makes the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "DataReaders.h"
#include "Games.h"
#include "GeneratedData.h"

namespace zarn::makedata::test {
namespace {

int Makedata(std::vector<std::string> args) {
  args.insert(args.begin(), "makedata");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunMakedata(static_cast<int>(argv.size()), argv.data());
}

TEST(Command, Usage) {
  std::string folder = TempFolder();
  EXPECT_EQ(Makedata({}), 2);
  EXPECT_EQ(Makedata({"dovet"}), 2);
  EXPECT_EQ(Makedata({"dovet", folder, "extra"}), 2);
  EXPECT_EQ(Makedata({"chess", folder}), 2);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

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

TEST(Command, AllMakesEveryGamesFolder) {
  std::string root = TempFolder();
  ASSERT_EQ(Makedata({"all", root}), 0);
  for (const Game& g : Games()) EXPECT_TRUE(std::filesystem::is_directory(root + "/" + g.name));
  EXPECT_TRUE(std::filesystem::exists(root + "/luvo/plask.wav"));
}

// Every game, made twice: the same files byte for byte.
class SameEveryRun : public ::testing::TestWithParam<const char*> {};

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

INSTANTIATE_TEST_SUITE_P(AllGames, SameEveryRun,
                         ::testing::Values("dovet", "tarnok", "vorrel", "tamble", "brannic",
                                           "wendle", "oskelt", "luvo"));

}  // namespace
}  // namespace zarn::makedata::test
