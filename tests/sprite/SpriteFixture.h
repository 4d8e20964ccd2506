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

#include "BmpFile.h"
#include "HeadlessWindow.h"
#include "LittleEndian.h"
#include "RawPicture.h"
#include "Screens.h"
#include "SurfacePixels.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {

// A 24-bit BMP of w x h pixels, every pixel black.
inline std::vector<uint8_t> BlackBmp(int w, int h) {
  return test_support::Bmp24(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0));
}

using Picture = test_support::RawPicture;

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using PixelFn = std::function<uint32_t(int x, int y)>;

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(16); }

  void TearDown() override {
    owned_.clear();
    screen_.reset();
    zarn::testing::ClearFaults();
  }

  // A fresh machine and a full-screen display of that depth (the 16-bit layout is 5-6-5).
  void Open(int bitsPerPixel) {
    owned_.clear();
    screen_.reset();
    zarn::testing::UseHeadless();
    HWND window = test_support::ShowPopup("SpriteTest", 640, 480);
    screen_.reset(new ZarnScreen());
    ASSERT_EQ(screen_->OpenFullScreen(window, 640, 480, bitsPerPixel, 0), 0);
    bytes_ = test_support::BytesOf(screen_->BackBuffer());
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
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x)
        test_support::StoreLe(test_support::PixelAddress(s, x, y, bytes_), bytes_,
                              value(x, y) & mask_);
    s->Unlock();
  }

  uint32_t At(ZarnSurface* s, int x, int y) {
    if (s->Lock() < 0) return 0xDEADBEEFu;
    const uint32_t v = test_support::LoadLe(test_support::PixelAddress(s, x, y, bytes_), bytes_);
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
  test_support::ScreenPtr screen_;
  int bytes_ = 2;
  uint32_t mask_ = 0xFFFF;
};

}  // namespace sprite_test
