// Shared by the shape, text, BMP-writing, palette, fade and mode tests: a fresh headless machine
// with a window, a screen opened full screen in one of the five pixel formats, raw pixel
// access, files in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BmpFile.h"
#include "HeadlessWindow.h"
#include "PixelFormats.h"
#include "Screens.h"
#include "SurfacePixels.h"
#include "TempDir.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace extra_test {

using Format = test_support::PixelFormat;
inline const auto& kFormats = test_support::kPixelFormats;
inline const Format& kIndexed8 = kFormats[0];
inline const Format& kRgb565 = kFormats[2];
using test_support::FormatName;

using test_support::AppendLe16;
using test_support::AppendLe32;
using test_support::Bmp24;
using test_support::BmpHeaders;
using test_support::BytesOf;
using test_support::Changed;
using test_support::FillRaw;
using test_support::Le32;
using test_support::Peek;
using test_support::Points;
using test_support::Poke;
using test_support::ReadFileBytes;
using test_support::ScreenPtr;
using test_support::TempDir;

// A fresh headless machine whose modes cover every depth, and a shown desktop-sized popup.
inline HWND FreshMachine(int hostFormat = 565) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32},
      {320, 240, 8}, {320, 240, 16}, {320, 240, 24}, {320, 240, 32},
  };
  return test_support::FreshMachine(config, kModes, "ExtraTest");
}

// A screen opened full screen; null when the opening failed.
inline ScreenPtr OpenFull(HWND window, int bitsPerPixel, int width = 320, int height = 240) {
  ScreenPtr screen(new ZarnScreen());
  if (screen->OpenFullScreen(window, width, height, bitsPerPixel, 0) != 0) return nullptr;
  return screen;
}

inline std::unique_ptr<ZarnSurface> MakeSurface(ZarnScreen* screen, int width, int height,
                                                BYTE memType = 1) {
  auto surface = std::make_unique<ZarnSurface>();
  if (surface->Create(screen, width, height, memType) != DD_OK) return nullptr;
  return surface;
}

// A fresh machine, a screen opened full screen in one format and one system-memory surface.
class OneSurface : public ::testing::Test {
 protected:
  // With ASSERT_NO_FATAL_FAILURE: a screen or surface that cannot be made ends the test.
  void Open(const Format& format, int width, int height) {
    window = FreshMachine(format.hostFormat);
    screen = OpenFull(window, format.bitsPerPixel);
    ASSERT_TRUE(screen);
    surface = MakeSurface(screen.get(), width, height);
    ASSERT_TRUE(surface);
  }

  HWND window = nullptr;
  ScreenPtr screen;
  std::unique_ptr<ZarnSurface> surface;
};

}  // namespace extra_test
