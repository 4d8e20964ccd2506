// Shared by the tests that load pictures through ZarnImage onto the headless display: small
// files of two kinds, and a fixture with the display, the loader and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "HeadlessDisplay.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "TempDir.h"
#include "image/ZarnImage.h"
#include "platform/picture_size.h"
#include "platform/testing.h"

inline Bytes SmallBmp() {
  Bmp b;
  b.data = Bytes(16, 0x40);
  return b.Build();
}

inline Bytes SmallJpeg(jpegfiles::Marker marker = jpegfiles::Marker::Jfif) {
  return jpegfiles::Encode(8, 8, std::vector<uint32_t>(64, 0x808080), 90, marker);
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(display.dd(), nullptr);
    zarn::testing::TakeDebugOutput();
  }
  void TearDown() override {
    zarn::testing::SetPictureSizeLimit(zarn::kPictureMaxSide, zarn::kPictureMaxPixels);
  }

  // The surface's size, or 0, 0 for none; the surface is released.
  std::pair<int, int> SizeOf(IDirectDrawSurface7* s) {
    if (!s) return {0, 0};
    SurfacePixels p = ReadSurface(s);
    s->Release();
    return {p.width, p.height};
  }

  HeadlessDisplay display;
  ZarnImage image;
  test_support::TempDir dir;
};
