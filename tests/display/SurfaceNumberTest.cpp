// Surface numbers run through the whole process from 1: this program makes its first surfaces.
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
}

}  // namespace
}  // namespace display_test
