// Shared set-up of the display tests: a fresh headless machine, references that release
// themselves, surfaces in a chosen format and pixel access through Lock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "HeadlessWindow.h"
#include "LockedSurface.h"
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

// A shown window of the desktop's size, the application active.
inline HWND MakeActiveWindow() { return test_support::ShowDesktopPopup("ddtest", 0); }

// Lets queued machine events (activation) reach the program.
inline void Pump() { test_support::PumpMessages(); }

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

// Pixel access through a lock held for the object's life; a lock that fails is a failure.
class Pixels : public test_support::LockedSurface {
 public:
  explicit Pixels(IDirectDrawSurface7* s) : LockedSurface(s) { EXPECT_TRUE(ok()); }
};

inline uint32_t Poison(int kind) { return zarn::testing::PoisonPixel(Format(kind)); }

// A fresh headless machine whose new and restored surface memory is poisoned, so a pixel
// nothing drew shows.
inline void PoisonedMachine(const zarn::testing::HeadlessConfig& config = {}) {
  zarn::testing::UseHeadless(config);
  zarn::testing::PoisonSurfaces(true);
}

class DdrawTest : public ::testing::Test {
 protected:
  void SetUp() override { PoisonedMachine(Config()); }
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

  // A full-screen display in a mode with its flip chain in video memory.
  struct Chain {
    Ref<IDirectDraw7> dd;
    Ref<IDirectDrawSurface7> front;
    Ref<IDirectDrawSurface7> back;
  };
  Chain OpenChain(int w = 640, int h = 480, int bpp = 16) {
    Chain c;
    c.dd = OpenFullScreen(w, h, bpp);
    IDirectDrawSurface7* front = nullptr;
    EXPECT_EQ(MakeChain(c.dd.get(), 0x6218, &front), DD_OK);
    c.front.reset(front);
    if (front) c.back = BackOf(front);
    return c;
  }

  HWND window = nullptr;
};

}  // namespace ddtest
