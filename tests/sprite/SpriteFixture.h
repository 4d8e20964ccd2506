// Shared by the sprite and map tests: a fresh headless machine with a 640 x 480 screen, tile
// sheets cut from small pictures made in memory and then painted with raw pixel values, and
// surfaces read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {

// A 24-bit bottom-up BMP of w x h pixels, every pixel black.
inline std::vector<uint8_t> BlackBmp(int w, int h) {
  const int rowBytes = (w * 3 + 3) & ~3;
  const uint32_t dataBytes = static_cast<uint32_t>(rowBytes * h);
  std::vector<uint8_t> b(54 + dataBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, dataBytes);
  return b;
}

// A picture of raw pixel values, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Picture& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
  bool operator!=(const Picture& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Picture& p) {
  out << p.width << "x" << p.height << ":";
  for (int y = 0; y < p.height && y < 24; ++y) {
    out << "\n ";
    for (int x = 0; x < p.width && x < 24; ++x) out << std::hex << p.at(x, y) << " ";
  }
  return out << std::dec;
}

using PixelFn = std::function<uint32_t(int x, int y)>;

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(16); }

  void TearDown() override {
    owned_.clear();
    if (screen_ && screen_->IsFullScreen()) delete screen_->BackBuffer();
    screen_.reset();
    zarn::testing::ClearFaults();
  }

  // A fresh machine and a full-screen display of that depth (the 16-bit layout is 5-6-5).
  void Open(int bitsPerPixel) {
    owned_.clear();
    if (screen_ && screen_->IsFullScreen()) delete screen_->BackBuffer();
    screen_.reset();
    zarn::testing::UseHeadless();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SpriteTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "SpriteTest", "Sprite Test", WS_POPUP, 0, 0, 640,
                                  480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    screen_ = std::make_unique<ZarnScreen>();
    ASSERT_EQ(screen_->OpenFullScreen(window, 640, 480, bitsPerPixel, 0), 0);
    SurfacePixelFormat pf;
    screen_->BackBuffer()->GetPixelFormat(&pf);
    bytes_ = pf.type == 15 || pf.type == 16 ? 2 : pf.type / 8;
    mask_ = bytes_ >= 4 ? 0xFFFFFFu : (1u << (8 * bytes_)) - 1;
  }

  ZarnScreen* screen() { return screen_.get(); }
  int bytes() const { return bytes_; }

  // Keeps an object alive until the test ends (deleted before the screen).
  template <typename T>
  T* Keep(T* object) {
    owned_.emplace_back(object);
    return object;
  }

  // A sheet cut from a w x h picture and painted with raw values (null: a pattern whose
  // values are distinct, never 0 and never kKey).
  ZarnTile* MakeTile(int w, int h, int bw, int bh, int count = 0, const PixelFn& value = {}) {
    auto* tile = Keep(new ZarnTile());
    std::vector<uint8_t> bmp = BlackBmp(w, h);
    EXPECT_EQ(tile->Create(screen(), static_cast<LONG>(bmp.size()), bmp.data(), bw, bh, count, 1),
              1);
    Paint(tile, value ? value : Pattern());
    return tile;
  }

  ZarnSurface* MakeSurface(int w, int h, uint32_t fill = 0) {
    auto* s = Keep(new ZarnSurface());
    EXPECT_EQ(s->Create(screen(), w, h, 1), DD_OK);
    Paint(s, [&](int, int) { return fill; });
    return s;
  }

  static constexpr uint32_t kKey = 0x0001;

  // Distinct raw values, never 0 and never kKey.
  PixelFn Pattern(uint32_t seed = 0) const {
    const uint32_t mask = mask_;
    return [=](int x, int y) {
      uint32_t v =
          (static_cast<uint32_t>(x) * 131u + static_cast<uint32_t>(y) * 7919u + seed * 31u + 2u) &
          mask;
      return v < 2 ? v + 2 : v;
    };
  }

  void Paint(ZarnSurface* s, const PixelFn& value) {
    ASSERT_GE(s->Lock(), 0);
    auto* base = static_cast<uint8_t*>(s->GetSurfacePointer());
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x) {
        const uint32_t v = value(x, y) & mask_;
        std::memcpy(base + static_cast<long>(y) * s->GetPitch() + x * bytes_, &v, bytes_);
      }
    s->Unlock();
  }

  uint32_t At(ZarnSurface* s, int x, int y) {
    if (s->Lock() < 0) return 0xDEADBEEFu;
    const auto* base = static_cast<const uint8_t*>(s->GetSurfacePointer());
    uint32_t v = 0;
    std::memcpy(&v, base + static_cast<long>(y) * s->GetPitch() + x * bytes_, bytes_);
    s->Unlock();
    return v & mask_;
  }

  Picture Read(ZarnSurface* s) {
    Picture p;
    p.width = s->GetWidth();
    p.height = s->GetHeight();
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(At(s, x, y));
    return p;
  }

 private:
  struct Deleter {
    virtual ~Deleter() = default;
  };
  template <typename T>
  struct Holder : Deleter {
    explicit Holder(T* o) : object(o) {}
    ~Holder() override { delete object; }
    T* object;
  };
  struct Owned {
    template <typename T>
    explicit Owned(T* o) : holder(new Holder<T>(o)) {}
    std::unique_ptr<Deleter> holder;
  };
  std::vector<Owned> owned_;
  std::unique_ptr<ZarnScreen> screen_;
  int bytes_ = 2;
  uint32_t mask_ = 0xFFFF;
};

}  // namespace sprite_test
