// Shared by the display tests: a fresh headless machine with a window, screens opened in each
// of the five pixel formats, raw pixel access, small BMP files and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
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

namespace display_test {

using Format = test_support::PixelFormat;
inline const auto& kFormats = test_support::kPixelFormats;
using test_support::FormatName;

using test_support::AppendLe32;
using test_support::Bmp24;
using test_support::BmpHeaders;
using test_support::DeleteScreen;
using test_support::FillRaw;
using test_support::Peek;
using test_support::Pixels;
using test_support::Poke;
using test_support::PumpMessages;
using test_support::ResourceOf;
using test_support::TempDir;

// A fresh headless machine whose mode list has every depth, and a shown popup window.
inline HWND FreshMachine(int hostFormat = 565, bool active = true) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  config.activateOnShow = active;
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8},  {640, 480, 16}, {640, 480, 24}, {640, 480, 32},
      {800, 600, 16}, {320, 240, 16}, {320, 240, 32},
  };
  return test_support::FreshMachine(config, kModes, "DisplayTest");
}

// A screen opened full screen at width x height in the format's depth.
struct OpenScreen {
  explicit OpenScreen(HWND window, int bitsPerPixel, int width = 640, int height = 480)
      : screen(new ZarnScreen()) {
    result = screen->OpenFullScreen(window, width, height, bitsPerPixel, 0);
  }
  ~OpenScreen() { DeleteScreen(screen); }
  OpenScreen(const OpenScreen&) = delete;
  OpenScreen& operator=(const OpenScreen&) = delete;
  ZarnScreen* operator->() { return screen; }

  ZarnScreen* screen;
  int result;
};

// A screen opened in one format and one system-memory surface on it.
class SurfacePerFormat : public ::testing::TestWithParam<Format> {
 protected:
  void Open(int width, int height) {
    window = FreshMachine(GetParam().hostFormat);
    screen = std::make_unique<OpenScreen>(window, GetParam().bitsPerPixel);
    ASSERT_EQ(screen->result, 0);
    surface = std::make_unique<ZarnSurface>();
    ASSERT_EQ(surface->Create(screen->screen, width, height, 1), DD_OK);
  }
  void TearDown() override {
    surface.reset();
    screen.reset();
  }
  HWND window = nullptr;
  std::unique_ptr<OpenScreen> screen;
  std::unique_ptr<ZarnSurface> surface;
};

}  // namespace display_test
