// Snapshots of every registered surface into "surface%04d.bmp" files and reading them back.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "DisplayTest.h"

namespace display_test {
namespace {

// The snapshots go to the working folder: each test runs in a scratch one.
class Snapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshMachine();
    char* cwd = getcwd(nullptr, 0);
    previous = cwd ? cwd : ".";
    std::free(cwd);
    ASSERT_EQ(chdir(dir.Path("").c_str()), 0);
    screen = std::make_unique<ZarnScreen>();
  }
  void TearDown() override {
    screen.reset();
    EXPECT_EQ(chdir(previous.c_str()), 0);
  }
  static std::string NameOf(ZarnSurface& s) {
    char name[32];
    std::snprintf(name, sizeof(name), "surface%04d.bmp", s.GetSurfaceNumber());
    return name;
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  TempDir dir;
  std::string previous;
  std::unique_ptr<ZarnScreen> screen;
};

TEST_F(Snapshots, AnEmptyListWritesAndReadsNothing) {
  EXPECT_EQ(screen->SnapshotSurfaces(), 0);
  EXPECT_EQ(screen->RestoreSnapshots(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
}

TEST_F(Snapshots, EverySurfaceIsWrittenByNumberAndReadBack) {
  ZarnSurface a, b;
  ASSERT_EQ(a.Create(screen.get(), 3, 2, 1), DD_OK);
  ASSERT_EQ(b.Create(screen.get(), 1, 1, 1), DD_OK);
  const std::vector<uint32_t> picture = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x441F};
  for (int i = 0; i < 6; ++i) Poke(&a, i % 3, i / 3, picture[static_cast<size_t>(i)]);
  Poke(&b, 0, 0, 0x1234);

  EXPECT_EQ(screen->SnapshotSurfaces(), 1);
  for (ZarnSurface* s : {&a, &b}) {
    EXPECT_EQ(std::string(s->GetSaveName()), NameOf(*s));
    EXPECT_TRUE(Exists(NameOf(*s)));
  }
  FillRaw(&a, 0);
  FillRaw(&b, 0);
  EXPECT_EQ(screen->RestoreSnapshots(), 0);
  EXPECT_EQ(Pixels(&a), picture);
  EXPECT_EQ(Peek(&b, 0, 0), 0x1234u);
  EXPECT_FALSE(Exists(NameOf(a)));
  EXPECT_FALSE(Exists(NameOf(b)));
}

TEST_F(Snapshots, FailuresAreReportedAndNoOnlyCopyIsDeleted) {
  ZarnSurface a, b;
  ASSERT_EQ(a.Create(screen.get(), 2, 2, 1), DD_OK);
  ASSERT_EQ(b.Create(screen.get(), 2, 2, 1), DD_OK);
  // The first surface cannot be written: the result is its failure, the second is written.
  zarn::testing::ArmFault("ddraw.Lock");
  int written = screen->SnapshotSurfaces();
  EXPECT_LT(written, 1);
  EXPECT_STREQ(a.GetSaveName(), "");
  EXPECT_EQ(std::string(b.GetSaveName()), NameOf(b));
  ASSERT_TRUE(Exists(NameOf(b)));

  // The second file cannot be read back: it stays, and the first failure is the result.
  { std::ofstream(NameOf(b), std::ios::binary | std::ios::trunc) << "damaged"; }
  EXPECT_LT(screen->RestoreSnapshots(), 0);
  EXPECT_TRUE(Exists(NameOf(b)));
}

// A failed reload stays the answer when a later surface reads back well.
TEST_F(Snapshots, AFailureBeforeASuccessIsTheResult) {
  ZarnSurface a, b;
  ASSERT_EQ(a.Create(screen.get(), 2, 2, 1), DD_OK);
  ASSERT_EQ(b.Create(screen.get(), 2, 2, 1), DD_OK);
  Poke(&b, 1, 1, 0x441F);
  ASSERT_EQ(screen->SnapshotSurfaces(), 1);
  { std::ofstream(NameOf(a), std::ios::binary | std::ios::trunc) << "damaged"; }
  FillRaw(&b, 0);

  const int restored = screen->RestoreSnapshots();
  EXPECT_LT(restored, 0);
  EXPECT_TRUE(Exists(NameOf(a)));
  EXPECT_EQ(Peek(&b, 1, 1), 0x441Fu);
  EXPECT_FALSE(Exists(NameOf(b)));
  // The very failure of the first surface's reload.
  EXPECT_EQ(restored, a.Reload(a.GetSaveName()));
}

}  // namespace
}  // namespace display_test
