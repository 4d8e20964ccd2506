// A DirectDraw object on a fresh headless machine, and the pixels of surfaces read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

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
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return out;
  out.width = static_cast<int>(desc.dwWidth);
  out.height = static_cast<int>(desc.dwHeight);
  out.bits = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
  const int bytes = out.bits / 8;
  for (int y = 0; y < out.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    for (int x = 0; x < out.width; ++x) {
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
      // The fourth byte of 32-bit pixels carries nothing a picture sets.
      out.raw.push_back(bytes == 4 ? v & 0xFFFFFF : v);
    }
  }
  surface->Unlock(nullptr);
  return out;
}

// What 0x00RRGGBB becomes on a display of the given format: channels cut to their top bits.
inline uint32_t PixelOf(uint32_t rgb, int pixelFormat) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  switch (pixelFormat) {
    case 565: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 555: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    default: return rgb & 0xFFFFFF;
  }
}

inline std::vector<uint32_t> PixelsOf(const std::vector<uint32_t>& rgb, int pixelFormat) {
  std::vector<uint32_t> out;
  for (uint32_t c : rgb) out.push_back(PixelOf(c, pixelFormat));
  return out;
}
