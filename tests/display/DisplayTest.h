// Shared by the display tests: a fresh headless machine with a window, screens opened in each
// of the five pixel formats, raw pixel access, small BMP files and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace display_test {

struct Format {
  const char* name;
  int type;          // SurfacePixelFormat::type
  int bitsPerPixel;  // of the display mode
  int hostFormat;    // the machine's 16-bit layout
  int bytes;         // per pixel
};

inline const Format kFormats[] = {
    {"Indexed8", 8, 8, 565, 1}, {"Rgb555", 15, 16, 555, 2},   {"Rgb565", 16, 16, 565, 2},
    {"Rgb888", 24, 24, 565, 3}, {"Xrgb8888", 32, 32, 565, 4},
};

inline void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

inline std::string FormatName(const ::testing::TestParamInfo<Format>& info) {
  return info.param.name;
}

// Delivers what the machine queued (activation included).
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A fresh headless machine whose mode list has every depth, and a shown popup window.
inline HWND FreshMachine(int hostFormat = 565, bool active = true) {
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  config.activateOnShow = active;
  zarn::testing::UseHeadless(config);
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8},  {640, 480, 16}, {640, 480, 24}, {640, 480, 32},
      {800, 600, 16}, {320, 240, 16}, {320, 240, 32},
  };
  zarn::testing::SetDisplayModes(kModes, static_cast<int>(sizeof(kModes) / sizeof(kModes[0])));
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DisplayTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "DisplayTest", "Display Test", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  PumpMessages();
  return window;
}

// Deletes a screen the way a program does: the full-screen back buffer first.
inline void DeleteScreen(ZarnScreen* screen) {
  if (!screen) return;
  if (screen->IsFullScreen()) delete screen->BackBuffer();
  delete screen;
}

// A screen opened full screen at width x height in the format's depth.
struct OpenScreen {
  explicit OpenScreen(HWND window, int bitsPerPixel, int width = 640, int height = 480)
      : screen(new ZarnScreen()) {
    result = screen->OpenFullScreen(window, width, height, bitsPerPixel, 0);
  }
  ~OpenScreen() { DeleteScreen(screen); }
  OpenScreen(const OpenScreen&) = delete;
  OpenScreen& operator=(const OpenScreen&) = delete;
  ZarnScreen* operator->() { return screen; }

  ZarnScreen* screen;
  int result;
};

inline int BytesOf(ZarnSurface* surface) {
  SurfacePixelFormat format;
  surface->GetPixelFormat(&format);
  switch (format.type) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
  }
  return 0;
}

// Raw pixels through the surface's own lock.
inline void Poke(ZarnSurface* surface, int x, int y, uint32_t value) {
  ASSERT_GE(surface->Lock(), 0);
  int bytes = BytesOf(surface);
  uint8_t* p = static_cast<uint8_t*>(surface->GetSurfacePointer()) +
               static_cast<long>(y) * surface->GetPitch() + static_cast<long>(x) * bytes;
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  surface->Unlock();
}

inline uint32_t Peek(ZarnSurface* surface, int x, int y) {
  if (surface->Lock() < 0) return 0xDEADBEEFu;
  int bytes = BytesOf(surface);
  const uint8_t* p = static_cast<const uint8_t*>(surface->GetSurfacePointer()) +
                     static_cast<long>(y) * surface->GetPitch() + static_cast<long>(x) * bytes;
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  surface->Unlock();
  return value;
}

// Every pixel, row by row.
inline std::vector<uint32_t> Pixels(ZarnSurface* surface) {
  std::vector<uint32_t> out;
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x) out.push_back(Peek(surface, x, y));
  return out;
}

inline void FillRaw(ZarnSurface* surface, uint32_t value) {
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x) Poke(surface, x, y, value);
}

// An uncompressed BMP: 24 bits from 0x00RRGGBB pixels (rows from the top), or 4 and 8 bits
// with a colour table (biClrUsed 0: the whole table).
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::vector<uint8_t> BmpHeaders(int width, int height, int bits, uint32_t tableBytes,
                                       uint32_t pixelBytes) {
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + tableBytes + pixelBytes);
  Put32(out, 0);
  Put32(out, 54 + tableBytes);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  return out;
}

inline std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint32_t>& rgb) {
  int row = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out = BmpHeaders(width, height, 24, 0, static_cast<uint32_t>(row * height));
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[static_cast<size_t>(y * width + x)];
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int i = width * 3; i < row; ++i) out.push_back(0);
  }
  return out;
}

// The bitmap of a resource: the file without its 14-byte file header.
inline std::vector<uint8_t> ResourceOf(const std::vector<uint8_t>& bmp) {
  return std::vector<uint8_t>(bmp.begin() + 14, bmp.end());
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zarn-display-XXXXXX";
    if (char* made = mkdtemp(pattern)) dir_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  std::string dir_;
};

}  // namespace display_test
