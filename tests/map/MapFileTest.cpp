// Map files: exact bytes, round trips with the animation block, loading into existing maps,
// and damaged, short or lying files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "SpriteFixture.h"
#include "TempDir.h"
#include "map/ZarnMap.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ints(std::initializer_list<int32_t> values) {
  Bytes b;
  for (int32_t v : values) test_support::AppendLe32(b, static_cast<uint32_t>(v));
  return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

class MapFileTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    tiles = MakeTile(16, 4, 4, 4);
  }
  std::string Path(const char* name) const { return dir_.Path(name); }
  std::string Write(const Bytes& bytes, const char* name = "karta.map") {
    return dir_.Write(name, bytes);
  }
  static Bytes ReadBack(const std::string& path) { return test_support::TempDir::Read(path); }

  test_support::TempDir dir_;
  ZarnTile* tiles = nullptr;
};

TEST_F(MapFileTest, WritesTheExactBytes) {
  const Bytes cells = Ints({2, 1, 5, -1});
  ZarnMap withTiles(tiles, screen());
  ASSERT_EQ(withTiles.Create(2, 1, 0), 1);
  withTiles.SetTile(0, 0, 5);
  withTiles.SetTile(1, 0, -1);
  ASSERT_EQ(withTiles.Save(Path("a.map").c_str()), 1);
  EXPECT_EQ(ReadBack(Path("a.map")), cells + Ints({0}));
  EXPECT_FALSE(std::filesystem::exists(Path("a.map") + ".saving"));

  ZarnMap withoutTiles(nullptr, screen());
  // Without a tile size the pixel size is 0, but the cells are the same.
  ASSERT_EQ(withoutTiles.Create(2, 1, 0), 1);
  withoutTiles.SetTile(0, 0, 5);
  withoutTiles.SetTile(1, 0, -1);
  ASSERT_EQ(withoutTiles.Save(Path("b.map").c_str()), 1);
  EXPECT_EQ(ReadBack(Path("b.map")), cells);

  // Those 16 bytes into a map with a tile set: no animations remain.
  const int frames[] = {1};
  tiles->AddAnim(1, 0, 0, 0, frames, 1);
  ZarnMap loaded(tiles, screen());
  EXPECT_EQ(loaded.Load(Path("b.map").c_str()), 1);
  EXPECT_EQ(tiles->GetAnimCount(), 0);
  EXPECT_EQ(loaded.GetTile(1, 0), -1);
  EXPECT_EQ(loaded.GetCellCount(), 2);
}

TEST_F(MapFileTest, RoundTripCarriesTheAnimations) {
  ZarnMap map(tiles, screen());
  ASSERT_EQ(map.Create(5, 3, 0), 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) map.SetTile(c, r, (c + 1) * (r % 2 ? -1 : 1));
  const int a[] = {1, 2, 3};
  const int b[] = {0, 3};
  // Every field differs from every other, so that no two can trade places unseen.
  tiles->AddAnim(2, 3, 42, 1, a, 3);
  tiles->AddAnim(5, 0, -9, 7, b, 2);
  ASSERT_EQ(map.Save(Path("karta.map").c_str()), 1);

  ZarnTile* fresh = MakeTile(16, 4, 4, 4);
  ZarnMap copy(fresh, screen());
  ASSERT_EQ(copy.Load(Path("karta.map").c_str()), 1);
  EXPECT_EQ(copy.GetWidth(), 5);
  EXPECT_EQ(copy.GetHeight(), 3);
  EXPECT_EQ(copy.GetPixelWidth(), 20);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(copy.GetTile(c, r), map.GetTile(c, r));
  ASSERT_EQ(fresh->GetAnimCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const TileAnim* x = tiles->GetAnim(i);
    const TileAnim* y = fresh->GetAnim(i);
    EXPECT_EQ(y->delay, x->delay);
    EXPECT_EQ(y->pause, x->pause);
    EXPECT_EQ(y->reserved, x->reserved);
    EXPECT_EQ(y->pingPong, x->pingPong);
    ASSERT_EQ(y->frameCount, x->frameCount);
    for (int k = 0; k < x->frameCount; ++k) EXPECT_EQ(y->frames[k], x->frames[k]);
  }
  // Header 8, cells 60, then 4 + 24 + 12 + 24 + 8.
  EXPECT_EQ(std::filesystem::file_size(Path("karta.map")), 8u + 60u + 72u);
}

TEST_F(MapFileTest, LoadingKeepsTheViewAndReplacesTheCells) {
  ZarnMap map(tiles, screen());
  ASSERT_EQ(map.Load(Write(Ints({3, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0})).c_str()), 1);
  const RECT view{16, 8, 100, 100};
  map.SetViewRect(&view);
  map.SetWrap(1);
  map.MoveTo(8, 4);
  ASSERT_EQ(map.Load(Write(Ints({2, 1, 7, 8, 0}), "small.map").c_str()), 1);
  EXPECT_EQ(map.GetWidth(), 2);
  EXPECT_EQ(map.GetCellCount(), 2);
  EXPECT_EQ(map.GetTile(1, 0), 8);
  EXPECT_EQ(map.GetTile(2, 2), 0);
  EXPECT_EQ(map.GetPosX(), 8);
  EXPECT_EQ(map.GetViewLeft(), 16);
  map.ScrollRight(1);  // wrap mode kept
  EXPECT_EQ(map.GetPosX(), 1);

  // A missing file changes nothing, the sheet's animations included.
  const int frames[] = {2};
  tiles->AddAnim(1, 0, 0, 0, frames, 1);
  EXPECT_EQ(map.Load(Path("missing.map").c_str()), 0);
  EXPECT_EQ(map.Load(nullptr), 0);
  EXPECT_EQ(map.GetTile(1, 0), 8);
  EXPECT_EQ(tiles->GetAnimCount(), 1);

  // Without a tile set only the header and the cells are read.
  ZarnMap bare(nullptr, screen());
  EXPECT_EQ(bare.Load(Write(Ints({1, 1, 4, 99, 99}), "extra.map").c_str()), 1);
  EXPECT_EQ(bare.GetTile(0, 0), 4);
}

struct BadFile {
  const char* name;
  Bytes bytes;
  int result;
  int cols, rows;  // after the load; the earlier map is 2 x 2 and its sheet has 1 animation
  int anims;
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

const Bytes kCells3x2 = Ints({3, 2, 1, 2, 3, 4, 5, 6});

class BadMapFileTest : public MapFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadMapFileTest, GivesAClearResult) {
  const BadFile& c = GetParam();
  ZarnMap map(tiles, screen());
  ASSERT_EQ(map.Create(2, 2, 9), 1);
  const RECT view{0, 0, 40, 40};
  map.SetViewRect(&view);
  const int frames[] = {7, 8, 9};
  tiles->AddAnim(2, 1, 0, 0, frames, 3);
  EXPECT_EQ(map.Load(Write(c.bytes).c_str()), c.result);
  EXPECT_EQ(map.GetWidth(), c.cols);
  EXPECT_EQ(map.GetHeight(), c.rows);
  EXPECT_EQ(tiles->GetAnimCount(), c.anims);
  if (c.result == 0) {
    // A failed load leaves the map and its sheet exactly as they were.
    EXPECT_EQ(map.GetCellCount(), 4);
    EXPECT_EQ(map.GetPixelWidth(), 8);
    EXPECT_EQ(map.GetPixelHeight(), 8);
    EXPECT_EQ(map.GetViewCols(), 11);
    EXPECT_EQ(map.GetViewRows(), 11);
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col) EXPECT_EQ(map.GetTile(col, r), 9);
    ASSERT_NE(tiles->GetAnim(0), nullptr);
    EXPECT_EQ(tiles->GetAnim(0)->frameCount, 3);
    EXPECT_EQ(tiles->GetAnim(0)->frames[2], 9);
  }
  // Whatever is left is whole: every cell can be read and the map drawn.
  for (int r = -1; r <= map.GetHeight() && r < 64; ++r)
    for (int col = -1; col <= map.GetWidth(); ++col) (void)map.GetTile(col, r);
  map.MoveTo(3, 5);
  map.Draw(MakeSurface(16, 16), 100, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadMapFileTest,
    ::testing::Values(
        BadFile{"Empty", {}, 0, 2, 2, 1}, BadFile{"HalfAHeader", Ints({3}), 0, 2, 2, 1},
        BadFile{"HeaderCutShort", Cut(Ints({3, 2}), 6), 0, 2, 2, 1},
        BadFile{"OnlyAHeaderOfNothing", Ints({0, 0}), 1, 0, 0, 0},
        BadFile{"ZeroColumns", Ints({0, 5}), 1, 0, 5, 0},
        BadFile{"ZeroColumnsManyRows", Ints({0, 0x1A000000}), 1, 0, 0x1A000000, 0},
        BadFile{"HalfTheCells", Cut(kCells3x2, 20), 0, 2, 2, 1},
        BadFile{"OneByteShort", Cut(kCells3x2, 31), 0, 2, 2, 1},
        BadFile{"CellsOnly", kCells3x2, 1, 3, 2, 0},
        BadFile{"AnimCountCutShort", kCells3x2 + Bytes{1, 0}, 0, 2, 2, 1},
        BadFile{"NegativeColumns", Ints({-3, 2}) + Ints({1, 2, 3, 4, 5, 6}), 0, 2, 2, 1},
        BadFile{"NegativeRows", Ints({3, -2}), 0, 2, 2, 1},
        BadFile{"ProductWrapsToSmall", Ints({65536, 65537, 1, 2, 3}), 0, 2, 2, 1},
        BadFile{"HugeHeader", Ints({100000, 100000, 1}), 0, 2, 2, 1},
        BadFile{"LargestInts", Ints({INT32_MAX, INT32_MAX}), 0, 2, 2, 1},
        BadFile{"AnimCountNegative", kCells3x2 + Ints({-1}), 0, 2, 2, 1},
        BadFile{"AnimCountHuge", kCells3x2 + Ints({1 << 30, 1, 0, 0, 0, 0, 1, 4}), 0, 2, 2, 1},
        BadFile{"NegativeFrameCount", kCells3x2 + Ints({1, 1, 0, 0, 0, 0, -5}), 0, 2, 2, 1},
        BadFile{"FrameCountBeyondTheData", kCells3x2 + Ints({1, 1, 0, 0, 0, 0, 1000000, 1}), 0, 2,
                2, 1},
        BadFile{"GoodAnimations", kCells3x2 + Ints({1, 1, 0, 0, 0, 0, 2, 1, 2}), 1, 3, 2, 1}),
    test_support::CaseName());

TEST_F(MapFileTest, ReadsStreamsThatCannotSeek) {
  const std::string good = Write(kCells3x2 + Ints({0}));
  const std::string cut = Write(Cut(kCells3x2, 20), "cut.map");
  ZarnMap map(tiles, screen());
  FILE* pipe = ::popen(("cat " + good).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(map.ReadFrom(pipe), 1);
  EXPECT_EQ(tiles->LoadAnims(pipe), 1);
  ::pclose(pipe);
  EXPECT_EQ(map.GetTile(2, 1), 6);
  pipe = ::popen(("cat " + cut).c_str(), "r");
  EXPECT_EQ(map.ReadFrom(pipe), 0);
  ::pclose(pipe);
  EXPECT_EQ(map.GetTile(2, 1), 6);
}

TEST_F(MapFileTest, ReadLeavesTheStreamBehindTheCells) {
  const std::string path = Write(kCells3x2 + Ints({77}));
  FILE* f = std::fopen(path.c_str(), "rb");
  ZarnMap map(nullptr, nullptr);
  EXPECT_EQ(map.ReadFrom(f), 1);
  EXPECT_EQ(std::ftell(f), 32);
  std::fclose(f);
  EXPECT_EQ(map.ReadFrom(nullptr), 0);
  EXPECT_EQ(map.WriteTo(nullptr), 0);
}

// Records the steps a load takes through the table; Create can be made to refuse.
class RecordingMap : public ZarnMap {
 public:
  using ZarnMap::ZarnMap;
  int ReadFrom(FILE* file) override {
    calls.push_back("ReadFrom");
    return ZarnMap::ReadFrom(file);
  }
  int Create(int cols, int rows, int fill) override {
    calls.push_back("Create " + std::to_string(cols) + "x" + std::to_string(rows) + " " +
                    std::to_string(fill));
    return refuse ? 0 : ZarnMap::Create(cols, rows, fill);
  }
  int CreateCells(int count, int fill) override {
    calls.push_back("CreateCells " + std::to_string(count) + " " + std::to_string(fill));
    return ZarnMap::CreateCells(count, fill);
  }
  std::vector<std::string> calls;
  bool refuse = false;
};

TEST_F(MapFileTest, LoadReadsAndSizesThroughTheTable) {
  const std::string path = Write(kCells3x2 + Ints({1, 1, 0, 0, 0, 0, 1, 2}));
  RecordingMap map(tiles, screen());
  ASSERT_EQ(map.Load(path.c_str()), 1);
  EXPECT_EQ(map.calls, (std::vector<std::string>{"ReadFrom", "Create 3x2 0", "CreateCells 6 0"}));
  EXPECT_EQ(map.GetTile(2, 1), 6);
  EXPECT_EQ(tiles->GetAnimCount(), 1);

  // A stream that cannot seek is sized through the table too.
  map.calls.clear();
  FILE* pipe = ::popen(("cat " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(map.ReadFrom(pipe), 1);
  ::pclose(pipe);
  EXPECT_EQ(map.calls, (std::vector<std::string>{"ReadFrom", "Create 3x2 0", "CreateCells 6 0"}));

  // A Create that refuses fails the load before the animation block.
  map.calls.clear();
  map.refuse = true;
  ZarnTile* fresh = MakeTile(16, 4, 4, 4);
  const int frames[] = {3, 2};
  fresh->AddAnim(1, 0, 0, 0, frames, 2);
  map.SetTileSet(fresh);
  EXPECT_EQ(map.Load(path.c_str()), 0);
  EXPECT_EQ(map.calls, (std::vector<std::string>{"ReadFrom", "Create 3x2 0"}));
  ASSERT_EQ(fresh->GetAnimCount(), 1);
  EXPECT_EQ(fresh->GetAnim(0)->frameCount, 2);
}

// A map whose cell writing fails halfway.
class FailingMap : public ZarnMap {
 public:
  using ZarnMap::ZarnMap;
  int WriteTo(FILE* file) override {
    ZarnMap::WriteTo(file);
    return 0;
  }
};

TEST_F(MapFileTest, FailedSavesSaySoAndKeepTheOldFile) {
  ZarnMap map(tiles, screen());
  map.Create(2, 2, 1);
  EXPECT_EQ(map.Save(nullptr), 0);
  EXPECT_EQ(map.Save(Path("no-such-folder/karta.map").c_str()), 0);
  if (FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    EXPECT_EQ(map.Save("/dev/full"), 0);
  }

  const std::string old = Write(kCells3x2);
  FailingMap failing(tiles, screen());
  failing.Create(4, 4, 2);
  EXPECT_EQ(failing.Save(old.c_str()), 0);
  EXPECT_EQ(ReadBack(old), kCells3x2);
  EXPECT_FALSE(std::filesystem::exists(old + ".saving"));

  // A map sized 3 x 2 that holds no cells has nothing to write.
  ZarnMap emptied(tiles, screen());
  ASSERT_EQ(emptied.Create(3, 2, 1), 1);
  ASSERT_EQ(emptied.CreateCells(0, 0), 1);
  FILE* scratch = std::tmpfile();
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(emptied.WriteTo(scratch), 0);
  std::fclose(scratch);
  EXPECT_EQ(emptied.Save(old.c_str()), 0);
  EXPECT_EQ(ReadBack(old), kCells3x2);
  EXPECT_FALSE(std::filesystem::exists(old + ".saving"));
  EXPECT_EQ(emptied.Save(Path("never.map").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("never.map")));

  EXPECT_EQ(map.Save(old.c_str()), 1);  // a good save replaces it
  EXPECT_EQ(ReadBack(old), Ints({2, 2, 1, 1, 1, 1, 0}));

  // Saved through a link, the link stays and its target gets the map.
  std::filesystem::create_symlink(old, Path("link.map"));
  map.Fill(3);
  EXPECT_EQ(map.Save(Path("link.map").c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.map")));
  EXPECT_EQ(ReadBack(old), Ints({2, 2, 3, 3, 3, 3, 0}));
}

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST_F(MapFileTest, SavesKeepTheOldFilesPermissions) {
  ZarnMap map(nullptr, screen());
  ASSERT_EQ(map.Create(1, 1, 4), 1);
  for (const fs::perms mode :
       {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0755), fs::perms(0666)}) {
    const std::string old = Write(kCells3x2);
    fs::permissions(old, mode);
    ASSERT_EQ(map.Save(old.c_str()), 1) << std::oct << int(mode);
    EXPECT_EQ(ReadBack(old), Ints({1, 1, 4})) << std::oct << int(mode);
    EXPECT_EQ(Mode(old), mode) << std::oct << int(mode);
  }
}

TEST_F(MapFileTest, SavesNeverTouchOtherFiles) {
  // Files named as a save's temporary might be named: each stays as it is, whether the save
  // succeeds or fails, and no file is left behind.
  const Bytes theirs = Ints({12345});
  const std::string old = Write(kCells3x2);
  for (const char* suffix : {".saving", ".tmp", "~", ".new"})
    dir_.Write(std::string("karta.map") + suffix, theirs);
  const std::set<std::string> before = Names(Path(""));
  ZarnMap map(nullptr, screen());
  ASSERT_EQ(map.Create(1, 1, 4), 1);
  ASSERT_EQ(map.Save(old.c_str()), 1);
  FailingMap failing(nullptr, screen());
  ASSERT_EQ(failing.Create(1, 1, 5), 1);
  EXPECT_EQ(failing.Save(old.c_str()), 0);
  EXPECT_EQ(ReadBack(old), Ints({1, 1, 4}));
  EXPECT_EQ(Names(Path("")), before);
  for (const char* suffix : {".saving", ".tmp", "~", ".new"})
    EXPECT_EQ(ReadBack(dir_.Path(std::string("karta.map") + suffix)), theirs) << suffix;
}

TEST_F(MapFileTest, SavesNamesAsLongAsTheFileSystemTakes) {
  const long longest = ::pathconf(Path("").c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 8);
  const std::string name(static_cast<size_t>(longest), 'k');
  ZarnMap map(nullptr, screen());
  ASSERT_EQ(map.Create(1, 1, 4), 1);
  for (int round = 0; round < 2; ++round) {  // a new file, then one replaced
    map.Fill(round + 1);
    ASSERT_EQ(map.Save(dir_.Path(name).c_str()), 1) << round;
    EXPECT_EQ(ReadBack(dir_.Path(name)), Ints({1, 1, round + 1})) << round;
  }
  EXPECT_EQ(Names(Path("")), std::set<std::string>{name});
}

constexpr uid_t kUser = 65534;  // an ordinary user

// The result of `body` run in a child process; -1 when it cannot be run.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The result of `body` run as an ordinary user in a child process started inside `folder`, so
// that no folder above it need be open to that user; -1 when it cannot be run. The tests run
// as the super-user, who writes anywhere, need it to meet refusals.
int AsOrdinaryUser(const std::string& folder, const std::function<int()>& body) {
  return InChild([&] {
    if (::chdir(folder.c_str()) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) return 99;
    return body();
  });
}

int SaveOneCell(const char* path) {
  ZarnMap map(nullptr, nullptr);
  map.Create(1, 1, 4);
  return map.Save(path);
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST_F(MapFileTest, SavesAWritableFileInAFolderThatTakesNoNewOnes) {
  // The folder refuses new files to the saving user, but the file itself may be written: the
  // save writes it in place.
  const std::string folder = Path("locked");
  fs::create_directory(folder);
  const std::string old = dir_.Write("locked/karta.map", kCells3x2);
  fs::permissions(old, fs::perms(0666));
  fs::permissions(folder, fs::perms(0555));
  int result = -1;
  if (::geteuid() == 0) {
    result = AsOrdinaryUser(folder, [] {
      FILE* probe = std::fopen("probe", "wb");  // the folder must really refuse this user
      return probe ? 98 : SaveOneCell("karta.map");
    });
  } else {
    result = SaveOneCell(old.c_str());
  }
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadBack(old), Ints({1, 1, 4}));
  EXPECT_EQ(Mode(old), fs::perms(0666));
  EXPECT_EQ(Names(folder), std::set<std::string>{"karta.map"});
}

TEST_F(MapFileTest, SavesKeepTheOldFilesOtherNames) {
  // A file with a second name: both names show the new map.
  const std::string old = Write(kCells3x2);
  ASSERT_EQ(::link(old.c_str(), Path("also.map").c_str()), 0);
  ASSERT_EQ(SaveOneCell(old.c_str()), 1);
  EXPECT_EQ(ReadBack(Path("also.map")), Ints({1, 1, 4}));
  EXPECT_EQ(StatOf(old).st_nlink, 2u);
  EXPECT_EQ(Names(Path("")), (std::set<std::string>{"also.map", "karta.map"}));
}

// The bytes of a map of cols x rows cells of `value`, with no tile set.
Bytes MapOf(int cols, int rows, int value) {
  Bytes b = Ints({cols, rows});
  for (int i = 0; i < cols * rows; ++i) test_support::AppendLe32(b, static_cast<uint32_t>(value));
  return b;
}

// A save onto a file with a second name fails partway, as on a full disk: every write of the
// save in turn fails, or moves half its bytes. Both names still hold the old map, which loads,
// and nothing is left beside them; once no write fails, both show the new one. Maps of several
// write pieces, growing the file and shrinking it.
TEST_F(MapFileTest, ASaveThatFailsPartwayKeepsTheOldMapUnderEveryName) {
  struct Size {
    const char* name;
    int oldCols, newCols;
  } const sizes[] = {{"a larger map", 150, 220}, {"a smaller map", 220, 150}};
  for (const Size& size : sizes)
    for (const char* site : {"WriteFile", "WriteFile.short"}) {
      const Bytes old = MapOf(size.oldCols, 100, 7);
      ZarnMap map(nullptr, screen());
      ASSERT_EQ(map.Create(size.newCols, 100, 9), 1);
      bool saved = false;
      int failed = 0;  // saves a failing write stopped
      for (int skip = 0; !saved && skip < 40; ++skip) {
        SCOPED_TRACE(testing::Message() << size.name << ", " << site << " after " << skip);
        const std::string name = Write(old), also = Path("also.map");
        fs::remove(also);
        ASSERT_EQ(::link(name.c_str(), also.c_str()), 0);
        zarn::testing::ArmFault(site, 1, skip);
        saved = map.Save(name.c_str()) == 1;
        zarn::testing::ClearFaults();
        failed += saved ? 0 : 1;
        const Bytes want = saved ? MapOf(size.newCols, 100, 9) : old;
        for (const std::string& path : {name, also}) {
          EXPECT_EQ(ReadBack(path), want) << path;
          ZarnMap loaded(nullptr, screen());
          EXPECT_EQ(loaded.Load(path.c_str()), 1) << path;
          EXPECT_EQ(loaded.GetWidth(), saved ? size.newCols : size.oldCols) << path;
        }
        EXPECT_EQ(StatOf(name).st_nlink, 2u);
        EXPECT_EQ(Names(Path("")), (std::set<std::string>{"also.map", "karta.map"}));
      }
      EXPECT_TRUE(saved) << size.name << ", " << site;
      // The successor's writes and those over the old file: several of them.
      EXPECT_GE(failed, 2) << size.name << ", " << site;
    }
}

// A disk that fills while the new map is written (files may grow to 64 KiB, the new map is
// 88,008 bytes): the save fails before the old map is touched, which both names still hold.
TEST_F(MapFileTest, AFullDiskLeavesTheOldMapUnderEveryName) {
  const Bytes old = MapOf(150, 100, 7);
  const std::string name = Write(old), also = Path("also.map");
  ASSERT_EQ(::link(name.c_str(), also.c_str()), 0);
  const int result = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    const rlimit limit{65536, 65536};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    ZarnMap map(nullptr, nullptr);
    map.Create(220, 100, 9);
    return map.Save(name.c_str());
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBack(name), old);
  EXPECT_EQ(ReadBack(also), old);
  EXPECT_EQ(Names(Path("")), (std::set<std::string>{"also.map", "karta.map"}));
}

// Should the old map's bytes not go back either (every write failing once the successor is
// written), the file is damaged, and the new map stays beside it, named on the debugger
// output.
TEST_F(MapFileTest, ASaveThatCannotPutTheOldMapBackLeavesTheNewOneBesideIt) {
  const std::string name = Write(MapOf(220, 100, 7));
  ASSERT_EQ(::link(name.c_str(), Path("also.map").c_str()), 0);
  ZarnMap map(nullptr, screen());
  ASSERT_EQ(map.Create(150, 100, 9), 1);
  zarn::testing::TakeDebugOutput();
  // The successor's 60,008 bytes take one write; every write after it fails.
  zarn::testing::ArmFault("WriteFile", 1000, 1);
  EXPECT_EQ(map.Save(name.c_str()), 0);
  zarn::testing::ClearFaults();
  const std::string told = zarn::testing::TakeDebugOutput();
  EXPECT_NE(told.find("is damaged; the map is in"), std::string::npos) << told;
  std::set<std::string> names = Names(Path(""));
  ASSERT_EQ(names.size(), 3u);
  names.erase("karta.map");
  names.erase("also.map");
  const std::string kept = Path(names.begin()->c_str());
  EXPECT_NE(told.find(kept), std::string::npos) << told;
  EXPECT_EQ(ReadBack(kept), MapOf(150, 100, 9));
}

// In a folder that takes no new file, the save writes in place at once; a write that fails
// there gives the file its old map back.
TEST_F(MapFileTest, AFailedSaveInAFolderThatTakesNoNewFilesKeepsTheOldMap) {
  const std::string folder = Path("locked");
  fs::create_directory(folder);
  for (const char* site : {"WriteFile", "WriteFile.short"}) {
    SCOPED_TRACE(site);
    const std::string old = dir_.Write("locked/karta.map", kCells3x2);
    fs::permissions(old, fs::perms(0666));
    fs::permissions(folder, fs::perms(0555));
    auto body = [site] {
      zarn::testing::ArmFault(site);
      FILE* probe = std::fopen("probe", "wb");  // the folder must really refuse this user
      return probe ? 98 : SaveOneCell("karta.map");
    };
    const int result = ::geteuid() == 0 ? AsOrdinaryUser(folder, body) : [&] {
      zarn::testing::ArmFault(site);
      const int saved = SaveOneCell(old.c_str());
      zarn::testing::ClearFaults();
      return saved;
    }();
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBack(old), kCells3x2);
    EXPECT_EQ(Names(folder), std::set<std::string>{"karta.map"});
  }
}

TEST_F(MapFileTest, SavesReplaceNoFileTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs files of another user";
  // The user's own folder, where it may make and rename files.
  const std::string folder = Path("user");
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), kUser, kUser), 0);
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
  } const cases[] = {
      {"another user's file", 0, 0644},
      {"the user's read-only file", kUser, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = dir_.Write("user/karta.map", kCells3x2);
    ASSERT_EQ(::chown(old.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(old.c_str(), c.mode), 0);
    EXPECT_EQ(AsOrdinaryUser(folder, [] { return SaveOneCell("karta.map"); }), 0);
    EXPECT_EQ(ReadBack(old), kCells3x2);
    const struct stat st = StatOf(old);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Names(folder), std::set<std::string>{"karta.map"});
    fs::remove(old);
  }
}

}  // namespace
}  // namespace sprite_test
