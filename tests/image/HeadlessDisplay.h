// A DirectDraw object on a fresh headless machine, and the pixels of surfaces read back.
#pragma once

#include <cstdint>
#include <vector>

#include "LockedSurface.h"
#include "PixelFormats.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

class HeadlessDisplay {
 public:
  // pixelFormat: the display's format, 565, 555 or 32 (as HeadlessConfig takes it).
  explicit HeadlessDisplay(int pixelFormat = 565) {
    zarn::testing::HeadlessConfig config;
    config.pixelFormat = pixelFormat;
    zarn::testing::UseHeadless(config);
    IDirectDraw* first = nullptr;
    if (SUCCEEDED(DirectDrawCreate(nullptr, &first, nullptr)) && first) {
      first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd_));
      first->Release();
    }
  }
  ~HeadlessDisplay() {
    if (dd_) dd_->Release();
    zarn::testing::ClearFaults();
  }
  HeadlessDisplay(const HeadlessDisplay&) = delete;
  HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

  IDirectDraw7* dd() const { return dd_; }

 private:
  IDirectDraw7* dd_ = nullptr;
};

// A surface's raw pixel values, row by row from the top.
struct SurfacePixels {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<uint32_t> raw;
};

inline SurfacePixels ReadSurface(IDirectDrawSurface7* surface) {
  SurfacePixels out;
  if (!surface) return out;
  test_support::LockedSurface locked(surface);
  if (!locked.ok()) return out;
  out.width = locked.width();
  out.height = locked.height();
  out.bits = locked.bits();
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t v = locked.get(x, y);
      // The fourth byte of 32-bit pixels carries nothing a picture sets.
      out.raw.push_back(locked.bytes() == 4 ? v & 0xFFFFFF : v);
    }
  return out;
}

using test_support::PixelOf;

inline std::vector<uint32_t> PixelsOf(const std::vector<uint32_t>& rgb, int pixelFormat) {
  std::vector<uint32_t> out;
  for (uint32_t c : rgb) out.push_back(PixelOf(c, pixelFormat));
  return out;
}
