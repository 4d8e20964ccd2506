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

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace blit_test {

struct Format {
  const char* name;
  int type;          // SurfacePixelFormat::type
  int bitsPerPixel;  // of the display mode
  int hostFormat;    // the machine's 16-bit layout
  int bytes;
  uint32_t mask;  // the bits a pixel holds
};

inline const Format kFormats[] = {
    {"Indexed8", 8, 8, 565, 1, 0xFF},         {"Rgb555", 15, 16, 555, 2, 0xFFFF},
    {"Rgb565", 16, 16, 565, 2, 0xFFFF},       {"Rgb888", 24, 24, 565, 3, 0xFFFFFF},
    {"Xrgb8888", 32, 32, 565, 4, 0xFFFFFFFF},
};
inline const Format& kRgb565 = kFormats[2];

inline void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

inline std::string FormatName(const ::testing::TestParamInfo<Format>& info) {
  return info.param.name;
}

inline LRESULT FixtureWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// A fresh headless machine and a shown, active popup window.
inline HWND FreshMachine(int hostFormat) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  zarn::testing::UseHeadless(config);
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32}};
  zarn::testing::SetDisplayModes(kModes, 4);
  WNDCLASSA wc{};
  wc.lpfnWndProc = FixtureWindowProc;
  wc.lpszClassName = "BlitTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "BlitTest", "Blit Test", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return window;
}

// Raw pixels of a surface; every access locks it by itself (locks nest).
inline uint32_t Peek(ZarnSurface* s, int x, int y, int bytes) {
  if (s->Lock() < 0) return 0xDEADBEEFu;
  const uint8_t* p = static_cast<const uint8_t*>(s->GetSurfacePointer()) +
                     static_cast<long>(y) * s->GetPitch() + static_cast<long>(x) * bytes;
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  s->Unlock();
  return v;
}

inline void Poke(ZarnSurface* s, int x, int y, int bytes, uint32_t v) {
  ASSERT_GE(s->Lock(), 0);
  uint8_t* p = static_cast<uint8_t*>(s->GetSurfacePointer()) +
               static_cast<long>(y) * s->GetPitch() + static_cast<long>(x) * bytes;
  std::memcpy(p, &v, bytes);
  s->Unlock();
}

// A picture: pixel values row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Picture& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Picture& p) {
  out << p.width << "x" << p.height << ":";
  for (int y = 0; y < p.height && y < 40; ++y) {
    out << "\n ";
    for (int x = 0; x < p.width && x < 40; ++x) out << std::hex << p.at(x, y) << " ";
  }
  return out << std::dec;
}

// The screen and the surfaces of one test, all in the format of the display.
class BlitTest : public ::testing::Test {
 protected:
  void Open(const Format& format) {
    format_ = format;
    window_ = FreshMachine(format.hostFormat);
    screen_ = std::make_unique<ZarnScreen>();
    ASSERT_EQ(screen_->OpenFullScreen(window_, 640, 480, format.bitsPerPixel, 0), 0);
  }
  void TearDown() override {
    surfaces_.clear();
    if (screen_ && screen_->IsFullScreen()) delete screen_->BackBuffer();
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

  void Paint(ZarnSurface* s, const std::function<uint32_t(int, int)>& value) {
    ASSERT_GE(s->Lock(), 0);
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x) Poke(s, x, y, bytes(), value(x, y) & format_.mask);
    s->Unlock();
  }

  Picture Read(ZarnSurface* s) {
    Picture p;
    p.width = s->GetWidth();
    p.height = s->GetHeight();
    EXPECT_GE(s->Lock(), 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(Peek(s, x, y, bytes()));
    s->Unlock();
    return p;
  }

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
  std::unique_ptr<ZarnScreen> screen_;
  std::vector<std::unique_ptr<ZarnSurface>> surfaces_;
};

// The same tests over the five formats.
class BlitPerFormat : public BlitTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

}  // namespace blit_test
