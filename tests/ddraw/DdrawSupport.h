// Shared set-up of the display tests: a fresh headless machine, references that release
// themselves, surfaces in a chosen format and pixel access through Lock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ddraw.h"
#include "platform/testing.h"

namespace ddtest {

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// The five formats by a short name: 8, 555, 565, 24, 32.
inline DDPIXELFORMAT Format(int kind) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB;
  switch (kind) {
    case 8:
      f.dwFlags |= DDPF_PALETTEINDEXED8;
      f.dwRGBBitCount = 8;
      break;
    case 555:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0x7C00;
      f.dwGBitMask = 0x3E0;
      f.dwBBitMask = 0x1F;
      break;
    case 565:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0xF800;
      f.dwGBitMask = 0x7E0;
      f.dwBBitMask = 0x1F;
      break;
    default:
      f.dwRGBBitCount = kind;  // 24 or 32
      f.dwRBitMask = 0xFF0000;
      f.dwGBitMask = 0xFF00;
      f.dwBBitMask = 0xFF;
      break;
  }
  return f;
}

inline int BytesOf(int kind) { return kind == 8 ? 1 : kind == 24 ? 3 : kind == 32 ? 4 : 2; }

inline Ref<IDirectDraw7> MakeDirectDraw() {
  void* out = nullptr;
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
  return Ref<IDirectDraw7>(static_cast<IDirectDraw7*>(out));
}

inline LRESULT TestWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// A shown window of the desktop's size, the application active.
inline HWND MakeActiveWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TestWindowProc;
  wc.lpszClassName = "ddtest";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "ddtest", "ddtest", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  ShowWindow(w, SW_SHOW);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return w;
}

// Lets queued machine events (activation) reach the program.
inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

inline Ref<IDirectDrawSurface7> MakeSurface(IDirectDraw7* dd, int w, int h, int kind = 0,
                                            DWORD caps = DDSCAPS_SYSTEMMEMORY,
                                            HRESULT* result = nullptr) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = static_cast<DWORD>(w);
  d.dwHeight = static_cast<DWORD>(h);
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | caps;
  if (kind) {
    d.dwFlags |= DDSD_PIXELFORMAT;
    d.ddpfPixelFormat = Format(kind);
  }
  IDirectDrawSurface7* s = nullptr;
  HRESULT hr = dd->CreateSurface(&d, &s, nullptr);
  if (result)
    *result = hr;
  else
    EXPECT_EQ(hr, DD_OK);
  return Ref<IDirectDrawSurface7>(s);
}

// Pixel access through a lock held for the object's life.
class Pixels {
 public:
  explicit Pixels(IDirectDrawSurface7* s) : s_(s) {
    d_.dwSize = sizeof d_;
    ok_ = s->Lock(nullptr, &d_, DDLOCK_WAIT, nullptr) == DD_OK;
    EXPECT_TRUE(ok_);
    bytes_ = static_cast<int>(d_.ddpfPixelFormat.dwRGBBitCount / 8);
  }
  ~Pixels() {
    if (ok_) s_->Unlock(nullptr);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool ok() const { return ok_; }
  int width() const { return static_cast<int>(d_.dwWidth); }
  int height() const { return static_cast<int>(d_.dwHeight); }
  long pitch() const { return d_.lPitch; }
  const DDSURFACEDESC2& desc() const { return d_; }
  uint8_t* row(int y) const { return static_cast<uint8_t*>(d_.lpSurface) + y * d_.lPitch; }
  uint32_t get(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, row(y) + x * bytes_, bytes_);
    return v;
  }
  void set(int x, int y, uint32_t v) { std::memcpy(row(y) + x * bytes_, &v, bytes_); }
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

inline uint32_t Poison(int kind) { return zarn::testing::PoisonPixel(Format(kind)); }

class DdrawTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(Config()); }
  virtual zarn::testing::HeadlessConfig Config() { return {}; }

  // A DirectDraw object holding a window full screen in a mode.
  Ref<IDirectDraw7> OpenFullScreen(int w = 640, int h = 480, int bpp = 16) {
    window = MakeActiveWindow();
    auto dd = MakeDirectDraw();
    EXPECT_EQ(dd->SetCooperativeLevel(window, 0x53), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(w, h, bpp, 0, 0), DD_OK);
    return dd;
  }

  static HRESULT MakeChain(IDirectDraw7* dd, DWORD caps, IDirectDrawSurface7** front) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = caps;
    return dd->CreateSurface(&d, front, nullptr);
  }

  static Ref<IDirectDrawSurface7> BackOf(IDirectDrawSurface7* front) {
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface7* back = nullptr;
    EXPECT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    return Ref<IDirectDrawSurface7>(back);
  }

  HWND window = nullptr;
};

}  // namespace ddtest
