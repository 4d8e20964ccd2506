// Shared by the blit tests: a fresh headless machine with a screen open in one of the five
// pixel formats, tiny surfaces written and read pixel by pixel, and small pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HeadlessWindow.h"
#include "PixelFormats.h"
#include "RawPicture.h"
#include "Screens.h"
#include "SurfacePixels.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace blit_test {

using Format = test_support::PixelFormat;
inline const auto& kFormats = test_support::kPixelFormats;
inline const Format& kRgb565 = kFormats[2];
using test_support::FormatName;

using Picture = test_support::RawPicture;
using test_support::Peek;
using test_support::Poke;

inline DDPIXELFORMAT RgbFormat(DWORD bits, DWORD red, DWORD green, DWORD blue) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(f);
  f.dwFlags = DDPF_RGB;
  f.dwRGBBitCount = bits;
  f.dwRBitMask = red;
  f.dwGBitMask = green;
  f.dwBBitMask = blue;
  return f;
}

// The five layouts a surface can have, whatever the display's (BlitTest::MakeIn).
struct Layout {
  const Format& format;
  DDPIXELFORMAT pixels;
};
inline DDPIXELFORMAT Indexed8() {
  DDPIXELFORMAT f = RgbFormat(8, 0, 0, 0);
  f.dwFlags |= DDPF_PALETTEINDEXED8;
  return f;
}
inline const Layout kLayouts[] = {
    {kFormats[0], Indexed8()},
    {kFormats[1], RgbFormat(16, 0x7C00, 0x03E0, 0x001F)},
    {kFormats[2], RgbFormat(16, 0xF800, 0x07E0, 0x001F)},
    {kFormats[3], RgbFormat(24, 0xFF0000, 0x00FF00, 0x0000FF)},
    {kFormats[4], RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF)},
};

// A fresh headless machine and a shown, active popup window.
inline HWND FreshMachine(int hostFormat) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32}};
  return test_support::FreshMachine(config, kModes, "BlitTest");
}

// The screen and the surfaces of one test, all in the format of the display.
class BlitTest : public ::testing::Test {
 protected:
  void Open(const Format& format) {
    format_ = format;
    window_ = FreshMachine(format.hostFormat);
    screen_.reset(new ZarnScreen());
    ASSERT_EQ(screen_->OpenFullScreen(window_, 640, 480, format.bitsPerPixel, 0), 0);
  }
  void TearDown() override {
    surfaces_.clear();
    screen_.reset();
  }

  const Format& format() const { return format_; }
  int bytes() const { return format_.bytes; }
  ZarnScreen* screen() { return screen_.get(); }

  // A system-memory surface filled with `fill`.
  ZarnSurface* Make(int w, int h, uint32_t fill = 0) {
    auto s = std::make_unique<ZarnSurface>();
    EXPECT_EQ(s->Create(screen_.get(), w, h, 1), DD_OK);
    SurfacePixelFormat pf;
    s->GetPixelFormat(&pf);
    EXPECT_EQ(pf.type, format_.type);
    surfaces_.push_back(std::move(s));
    ZarnSurface* out = surfaces_.back().get();
    Paint(out, [&](int, int) { return fill; });
    return out;
  }

  ZarnSurface* Make(const Picture& p) {
    ZarnSurface* s = Make(p.width, p.height);
    Paint(s, [&](int x, int y) { return p.at(x, y); });
    return s;
  }

  // A system-memory surface in a pixel format of its own, whatever the display's, put
  // together as the screen puts its buffers together; not in the screen's list.
  ZarnSurface* MakeIn(const DDPIXELFORMAT& pixelFormat, int w, int h) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat = pixelFormat;
    IDirectDrawSurface7* dds = nullptr;
    EXPECT_EQ(screen_->DirectDrawObject()->CreateSurface(&desc, &dds, nullptr), DD_OK);
    auto s = std::make_unique<ZarnSurface>();
    screen_->AttachSurface(s.get());
    screen_->SetSurfaceDDS(s.get(), dds);
    screen_->SetSurfaceWidth(s.get(), w);
    screen_->SetSurfaceHeight(s.get(), h);
    RECT clip{0, 0, w, h};
    s->SetClipRect(&clip);
    screen_->InitSurfacePixelFormat(s.get());
    s->SetPixelFunctions();
    surfaces_.push_back(std::move(s));
    return surfaces_.back().get();
  }

  void Paint(ZarnSurface* s, const std::function<uint32_t(int, int)>& value) {
    ASSERT_GE(s->Lock(), 0);
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x) Poke(s, x, y, bytes(), value(x, y) & format_.mask);
    s->Unlock();
  }

  Picture Read(ZarnSurface* s) { return test_support::ReadPicture(s, bytes()); }

  uint32_t At(ZarnSurface* s, int x, int y) { return Peek(s, x, y, bytes()); }

  // Distinct values in every byte the format holds, never 0 and never `avoid`.
  Picture Pattern(int w, int h, uint32_t seed = 1, uint32_t avoid = 0) {
    Picture p;
    p.width = w;
    p.height = h;
    std::mt19937 random(seed);
    for (int i = 0; i < w * h; ++i) {
      uint32_t v;
      do v = random() & format_.mask;
      while (v == 0 || v == avoid);
      p.pixels.push_back(v);
    }
    return p;
  }

  // The picture with the fourth byte of 32-bit pixels 0, as pictures are loaded.
  Picture ColourOnly(Picture p) const {
    if (format_.type == 32)
      for (uint32_t& v : p.pixels) v &= 0xFFFFFF;
    return p;
  }

  Format format_{};
  HWND window_ = nullptr;
  test_support::ScreenPtr screen_;
  std::vector<std::unique_ptr<ZarnSurface>> surfaces_;
};

// The same tests over the five formats.
class BlitPerFormat : public BlitTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

}  // namespace blit_test
