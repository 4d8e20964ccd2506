// A DirectDraw surface locked for the life of the object, its pixels read and written raw.
#pragma once

#include <cstdint>

#include "LittleEndian.h"
#include "platform/ddraw.h"

namespace test_support {

// Locks the whole surface in the constructor and unlocks it in the destructor only if the lock
// succeeded; copying is deleted so the surface is unlocked once. Pixel access has meaning only
// when ok() is true.
class LockedSurface {
 public:
  explicit LockedSurface(IDirectDrawSurface7* s) : s_(s) {
    d_.dwSize = sizeof d_;
    ok_ = s->Lock(nullptr, &d_, DDLOCK_WAIT, nullptr) == DD_OK;
    bytes_ = static_cast<int>(d_.ddpfPixelFormat.dwRGBBitCount / 8);
  }
  ~LockedSurface() {
    if (ok_) s_->Unlock(nullptr);
  }
  LockedSurface(const LockedSurface&) = delete;
  LockedSurface& operator=(const LockedSurface&) = delete;

  bool ok() const { return ok_; }
  int width() const { return static_cast<int>(d_.dwWidth); }
  int height() const { return static_cast<int>(d_.dwHeight); }
  int bits() const { return static_cast<int>(d_.ddpfPixelFormat.dwRGBBitCount); }
  int bytes() const { return bytes_; }
  long pitch() const { return d_.lPitch; }
  const DDSURFACEDESC2& desc() const { return d_; }
  // Rows are found by lPitch, which can be wider than width x bytes.
  uint8_t* row(int y) const { return static_cast<uint8_t*>(d_.lpSurface) + y * d_.lPitch; }
  // Reads bytes_ bytes lowest first: a 3-byte pixel B, G, R in memory gives 0x00RRGGBB.
  uint32_t get(int x, int y) const { return LoadLe(row(y) + x * bytes_, bytes_); }
  void set(int x, int y, uint32_t v) { StoreLe(row(y) + x * bytes_, bytes_, v); }
  // Calls value(x, y) for each pixel, top row first, and stores the result raw.
  template <class F>
  void paint(F value) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) set(x, y, value(x, y));
  }

 private:
  IDirectDrawSurface7* s_;
  DDSURFACEDESC2 d_{};
  bool ok_ = false;
  int bytes_ = 0;
};

}  // namespace test_support
