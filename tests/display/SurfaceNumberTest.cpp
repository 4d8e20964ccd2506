// Surface numbers run through the whole process from 1: this program makes its first surfaces.
#include <unistd.h>

#include "DisplayTest.h"

namespace display_test {
namespace {

TEST(SurfaceNumber, TheFirstSurfaceOfTheProcessIsOne) {
  HWND window = FreshMachine();
  OpenScreen screen(window, 16);
  ASSERT_EQ(screen.result, 0);
  EXPECT_EQ(screen->FrontBuffer()->GetSurfaceNumber(), -1);
  EXPECT_EQ(screen->BackBuffer()->GetSurfaceNumber(), -1);
  ZarnSurface failed, first, second;
  EXPECT_LT(failed.Create(screen.screen, "no such picture", 2), 0);
  ASSERT_EQ(first.Create(screen.screen, 4, 4, 1), DD_OK);
  ASSERT_EQ(second.Create(screen.screen, 4, 4, 1), DD_OK);
  EXPECT_EQ(first.GetSurfaceNumber(), 1);
  EXPECT_EQ(second.GetSurfaceNumber(), 2);
  // Numbers are shared by all screens.
  ZarnScreen other;
  ZarnSurface third;
  ASSERT_EQ(third.Create(&other, 4, 4, 1), DD_OK);
  EXPECT_EQ(third.GetSurfaceNumber(), 3);

  // Snapshot names follow the numbers, four digits with leading zeros.
  TempDir dir;
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.Path("").c_str()), 0);
  EXPECT_EQ(screen->SnapshotSurfaces(), 1);
  EXPECT_STREQ(first.GetSaveName(), "surface0001.bmp");
  EXPECT_STREQ(second.GetSaveName(), "surface0002.bmp");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("surface0001.bmp")));
  EXPECT_EQ(chdir(cwd), 0);
  std::free(cwd);
}

}  // namespace
}  // namespace display_test
