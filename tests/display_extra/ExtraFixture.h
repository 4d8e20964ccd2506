// Shared by these display tests: a fresh headless machine with a window, a screen opened full
// screen in one of the five pixel formats, raw pixel access, files in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace extra_test {

// One pixel format the tests run in. It ties the display mode a screen is opened with to the pixel
// type the surface should then report, and to the byte count that Peek and Poke move per pixel.
struct Format {
  const char* name;
  int type;          // SurfacePixelFormat::type
  int bitsPerPixel;  // of the display mode
  int hostFormat;    // the machine's 16-bit layout
  int bytes;         // per pixel
  uint32_t white;    // every colour bit set
};

// Rgb555 and Rgb565 both open a 16-bit mode. They differ only in hostFormat and in the type the
// surface is expected to report. Every other entry keeps the 565 host layout, which is also
// FreshMachine's default.
inline const Format kFormats[] = {
    {"Indexed8", 8, 8, 565, 1, 0xFF},       {"Rgb555", 15, 16, 555, 2, 0x7FFF},
    {"Rgb565", 16, 16, 565, 2, 0xFFFF},     {"Rgb888", 24, 24, 565, 3, 0xFFFFFF},
    {"Xrgb8888", 32, 32, 565, 4, 0xFFFFFF},
};

// Lets gtest print a Format by its name in failure messages instead of dumping its bytes.
inline void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }
// The same name becomes the suffix of each instantiated test's name. This works because every
// entry's name is a plain identifier with no spaces.
inline std::string FormatName(const ::testing::TestParamInfo<Format>& info) {
  return info.param.name;
}

// Drains every queued message without blocking, so the window's creation and showing are handled
// before anything is drawn.
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A fresh headless machine whose modes cover every depth, and a shown desktop-sized popup.
inline HWND FreshMachine(int hostFormat = 565) {
  // Set before any screen is opened. The host layout chosen here is what separates the two 16-bit
  // formats.
  zarn::testing::HeadlessConfig config;
  config.pixelFormat = hostFormat;
  zarn::testing::UseHeadless(config);
  // There are 8, 16, 24 and 32 bits at two sizes each, so every Format's bitsPerPixel has a mode
  // at OpenFull's default 320 x 240.
  static const zarn::testing::DisplayMode kModes[] = {
      {640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32},
      {320, 240, 8}, {320, 240, 16}, {320, 240, 24}, {320, 240, 32},
  };
  zarn::testing::SetDisplayModes(kModes, static_cast<int>(std::size(kModes)));
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ExtraTest";
  RegisterClassA(&wc);
  // A topmost popup sized from the screen metrics, so it covers the whole desktop.
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "ExtraTest", "Extra Test", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  PumpMessages();
  return window;
}

// Deletes a screen as a program does: the full-screen back buffer first.
inline void DeleteScreen(ZarnScreen* screen) {
  // Null is a no-op. A full-screen screen's back buffer is deleted before the screen that hands it
  // out.
  if (!screen) return;
  if (screen->IsFullScreen()) delete screen->BackBuffer();
  delete screen;
}

// Lets ScreenPtr tear a screen down through DeleteScreen rather than a plain delete.
struct ScreenDeleter {
  void operator()(ZarnScreen* screen) const { DeleteScreen(screen); }
};
using ScreenPtr = std::unique_ptr<ZarnScreen, ScreenDeleter>;

// A screen opened full screen; null when the opening failed.
inline ScreenPtr OpenFull(HWND window, int bitsPerPixel, int width = 320, int height = 240) {
  // Any nonzero result counts as failure. Returning null then drops the half-opened screen through
  // ScreenDeleter.
  ScreenPtr screen(new ZarnScreen());
  if (screen->OpenFullScreen(window, width, height, bitsPerPixel, 0) != 0) return nullptr;
  return screen;
}

inline std::unique_ptr<ZarnSurface> MakeSurface(ZarnScreen* screen, int width, int height,
                                                BYTE memType = 1) {
  auto surface = std::make_unique<ZarnSurface>();
  // Anything but DD_OK destroys the new surface and yields null. memType defaults to 1.
  if (surface->Create(screen, width, height, memType) != DD_OK) return nullptr;
  return surface;
}

// Taken from the type the surface reports, not from the Format it was opened with. An unknown type
// gives 0, so Peek and Poke then move no bytes.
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

// Row y starts y pitches in, because the pitch can be wider than width times bytes. Both products
// are widened to long before adding. Callers hold a lock while they use the address.
inline uint8_t* PixelAddress(ZarnSurface* surface, int x, int y) {
  return static_cast<uint8_t*>(surface->GetSurfacePointer()) +
         static_cast<long>(y) * surface->GetPitch() + static_cast<long>(x) * BytesOf(surface);
}

// Raw pixels through the surface's own (nested) lock.
inline void Poke(ZarnSurface* surface, int x, int y, uint32_t value) {
  // The lock nests inside any lock the caller already holds. Bytes go out little-endian: byte i
  // takes bits 8i to 8i+7, so the 3-byte value 0xC86432 is stored as 32, 64, C8.
  ASSERT_GE(surface->Lock(), 0);
  uint8_t* p = PixelAddress(surface, x, y);
  for (int i = 0; i < BytesOf(surface); ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  surface->Unlock();
}

inline uint32_t Peek(ZarnSurface* surface, int x, int y) {
  // A failed lock returns a fixed marker instead of a pixel, so the comparison that follows fails
  // rather than reading memory.
  if (surface->Lock() < 0) return 0xDEADBEEFu;
  const uint8_t* p = PixelAddress(surface, x, y);
  uint32_t value = 0;
  // Reassembles the bytes in the order Poke writes them. Bits beyond the pixel's size are lost:
  // Peek after Poke of 0x1FFFF on a 2-byte surface gives 0xFFFF.
  for (int i = 0; i < BytesOf(surface); ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  surface->Unlock();
  return value;
}

inline void FillRaw(ZarnSurface* surface, uint32_t value) {
  // The outer lock spans the whole fill, so each Poke only nests inside it. If the lock fails, the
  // assertion returns from FillRaw before any pixel is written.
  ASSERT_GE(surface->Lock(), 0);
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x) Poke(surface, x, y, value);
  surface->Unlock();
}

using Points = std::set<std::pair<int, int>>;

// The pixels that no longer hold `background`.
inline Points Changed(ZarnSurface* surface, uint32_t background) {
  Points out;
  // EXPECT rather than ASSERT, because this function returns a value. The points come out ordered
  // by x, then y.
  EXPECT_GE(surface->Lock(), 0);
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x)
      if (Peek(surface, x, y) != background) out.insert({x, y});
  surface->Unlock();
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads with no bounds check: at + 1, or at + 3 for Le32, must lie inside b.
inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// Owns one freshly made scratch folder and removes it with all its contents when destroyed. It
// cannot be copied, so only one object ever removes the folder.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zarn-extra-XXXXXX";
    // mkdtemp replaces the Xs in place. On failure dir_ stays empty, and the destructor then
    // removes nothing.
    if (char* made = mkdtemp(pattern)) dir_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Truncates any earlier file of that name and returns the full path, ready to hand to the code
  // under test.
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

}  // namespace extra_test
