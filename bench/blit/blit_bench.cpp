// The blits beside well-known libraries doing the same work on the same data: copies against
// memcpy and SDL, keyed tiles against SDL's colour-keyed blit (plain and run-length encoded),
// stretching against SDL_BlitScaled, rotation against SDL2_gfx, blends against SDL and pixman.
// The libraries round differently: only the speed is compared.
#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/testing.h"

namespace {

constexpr int kW = 640, kH = 480;

LRESULT WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A headless display open full screen at one depth, and the engine's surfaces on it.
class Machine {
 public:
  static Machine& At(int bitsPerPixel) {
    if (!current_ || current_->bits_ != bitsPerPixel) {
      current_.reset();
      current_.reset(new Machine(bitsPerPixel));
    }
    return *current_;
  }
  // Before the platform's own statics go.
  static void Close() { current_.reset(); }
  ~Machine() {
    surfaces_.clear();
    delete screen_->BackBuffer();
    delete screen_;
  }

  ZarnSurface* Make(int w, int h) {
    surfaces_.push_back(std::make_unique<ZarnSurface>());
    ZarnSurface* s = surfaces_.back().get();
    if (s->Create(screen_, w, h, 1) != DD_OK) std::fprintf(stderr, "no surface\n");
    return s;
  }

 private:
  explicit Machine(int bitsPerPixel) : bits_(bitsPerPixel) {
    zarn::testing::UseHeadless();
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "BlitBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "BlitBench", "Blit Bench", WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    screen_ = new ZarnScreen();
    if (screen_->OpenFullScreen(window, kW, kH, bitsPerPixel, 0) != 0)
      std::fprintf(stderr, "the display did not open\n");
  }

  static std::unique_ptr<Machine> current_;
  int bits_;
  ZarnScreen* screen_ = nullptr;
  std::vector<std::unique_ptr<ZarnSurface>> surfaces_;
};

std::unique_ptr<Machine> Machine::current_;

// Pixels as pictures have them: a gradient with noise; sprites are discs on the key colour.
uint32_t Picture(int x, int y, int bytes) {
  uint32_t v = static_cast<uint32_t>(x * 7 + y * 13) ^ static_cast<uint32_t>((x * y) >> 3);
  return bytes == 2 ? v & 0xFFFF : v & 0xFFFFFF;
}
constexpr uint32_t kKey565 = 0xF81F;
constexpr uint32_t kKey32 = 0xFF00FF;

bool InSprite(int x, int y, int w, int h) {
  const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
  return dx * dx + dy * dy < 0.22;
}

template <class F>
void PaintZarn(ZarnSurface* s, int bytes, F value) {
  s->Lock();
  for (int y = 0; y < s->GetHeight(); ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->GetSurfacePointer()) + y * s->GetPitch();
    for (int x = 0; x < s->GetWidth(); ++x) {
      uint32_t v = value(x, y);
      std::memcpy(row + x * bytes, &v, bytes);
    }
  }
  s->Unlock();
}

template <class F>
void PaintSdl(SDL_Surface* s, F value) {
  const int bytes = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      uint32_t v = value(x, y);
      std::memcpy(row + x * bytes, &v, bytes);
    }
  }
}

SDL_Surface* Sdl(int w, int h, uint32_t format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

struct SdlDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlRef = std::unique_ptr<SDL_Surface, SdlDeleter>;

void Pixels(benchmark::State& state, long pixels, int bytes) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * bytes);
}

// ---------------------------------------------------------------------------------------------
// A full-screen opaque copy of a 5-6-5 picture
// ---------------------------------------------------------------------------------------------

void BM_Opaque_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(kW, kH);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) benchmark::DoNotOptimize(src->BlitOpaque(dst, 0, 0, nullptr));
  Pixels(state, kW * kH, 2);
}

void BM_Opaque_Memcpy(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(kW, kH);
  ZarnSurface* dst = m.Make(kW, kH);
  src->Lock();
  dst->Lock();
  const uint8_t* s = static_cast<const uint8_t*>(src->GetSurfacePointer());
  uint8_t* d = static_cast<uint8_t*>(dst->GetSurfacePointer());
  const long sp = src->GetPitch(), dp = dst->GetPitch();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) std::memcpy(d + y * dp, s + y * sp, kW * 2);
    benchmark::ClobberMemory();
  }
  src->Unlock();
  dst->Unlock();
  Pixels(state, kW * kH, 2);
}

void BM_Opaque_SDL(benchmark::State& state) {
  SdlRef src(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565)), dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state)
    benchmark::DoNotOptimize(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr));
  Pixels(state, kW * kH, 2);
}

// ---------------------------------------------------------------------------------------------
// 1,000 keyed 32 x 32 tiles from a sheet of 100, over the screen
// ---------------------------------------------------------------------------------------------

constexpr int kTiles = 1000, kTile = 32;

uint32_t Sheet(int x, int y) {
  const int tx = x % kTile, ty = y % kTile;
  // Each tile its own sprite: a disc, squeezed differently per tile.
  const int w = kTile - (x / kTile) * 2, h = kTile - (y / kTile);
  return InSprite(tx, ty, w, h) && tx < w && ty < h ? Picture(x, y, 2) | 0x0821 : kKey565;
}

POINT TilePlace(int i) { return POINT{(i * 37) % (kW - kTile), (i * 53) % (kH - kTile)}; }
RECT TileRect(int i) {
  const int t = i % 100;
  return RECT{(t % 10) * kTile, (t / 10) * kTile, (t % 10 + 1) * kTile, (t / 10 + 1) * kTile};
}

void BM_Keyed_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* sheet = m.Make(10 * kTile, 10 * kTile);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(sheet, 2, Sheet);
  sheet->SetColorKey();
  for (auto _ : state)
    for (int i = 0; i < kTiles; ++i) {
      RECT r = TileRect(i);
      POINT p = TilePlace(i);
      sheet->BlitKeyed(dst, p.x, p.y, &r);
    }
  Pixels(state, long(kTiles) * kTile * kTile, 2);
}

// SDL gets each tile as a surface of its own, as its run-length encoding wants it.
void SdlKeyed(benchmark::State& state, bool rle) {
  SdlRef dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  std::vector<SdlRef> tiles;
  for (int t = 0; t < 100; ++t) {
    tiles.emplace_back(Sdl(kTile, kTile, SDL_PIXELFORMAT_RGB565));
    const RECT r = TileRect(t);
    PaintSdl(tiles.back().get(), [&](int x, int y) { return Sheet(r.left + x, r.top + y); });
    SDL_SetColorKey(tiles.back().get(), SDL_TRUE, kKey565);
    if (rle) SDL_SetSurfaceRLE(tiles.back().get(), 1);
  }
  for (auto _ : state)
    for (int i = 0; i < kTiles; ++i) {
      POINT p = TilePlace(i);
      SDL_Rect to{static_cast<int>(p.x), static_cast<int>(p.y), kTile, kTile};
      SDL_BlitSurface(tiles[i % 100].get(), nullptr, dst.get(), &to);
    }
  Pixels(state, long(kTiles) * kTile * kTile, 2);
}
void BM_Keyed_SDL(benchmark::State& state) { SdlKeyed(state, false); }
void BM_Keyed_SDL_RLE(benchmark::State& state) { SdlKeyed(state, true); }

// ---------------------------------------------------------------------------------------------
// Stretching a 160 x 120 picture over the screen, and the screen to a quarter
// ---------------------------------------------------------------------------------------------

void BM_Stretch_Zarn(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = sw * 3 / 4;
  const int dw = static_cast<int>(state.range(1)), dh = dw * 3 / 4;
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(sw, sh);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state)
    benchmark::DoNotOptimize(src->BlitOpaqueStretched(dst, 0, 0, nullptr, dw, dh));
  Pixels(state, long(dw) * dh, 2);
}

void BM_Stretch_SDL(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = sw * 3 / 4;
  const int dw = static_cast<int>(state.range(1)), dh = dw * 3 / 4;
  SdlRef src(Sdl(sw, sh, SDL_PIXELFORMAT_RGB565)), dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) {
    SDL_Rect to{0, 0, dw, dh};
    benchmark::DoNotOptimize(SDL_BlitScaled(src.get(), nullptr, dst.get(), &to));
  }
  Pixels(state, long(dw) * dh, 2);
}

// ---------------------------------------------------------------------------------------------
// Rotating sprites (the tank duel's 70 x 44, the steering program's 144 x 90), 32-bit pixels
// ---------------------------------------------------------------------------------------------

uint32_t Sprite32(int x, int y, int w, int h) {
  return InSprite(x, y, w, h) ? Picture(x, y, 4) | 0x010101 : kKey32;
}

void BM_Rotate_Zarn(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = w * 5 / 8;
  Machine& m = Machine::At(32);
  ZarnSurface* src = m.Make(w, h);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 4, [&](int x, int y) { return Sprite32(x, y, w, h); });
  src->SetColorKey();
  double angle = 0.3;
  for (auto _ : state) {
    RECT r{0, 0, w, h};
    src->BlitKeyedRotated(dst, 320, 240, &r, angle, 1.0);
    angle += 0.01;
  }
  Pixels(state, long(w) * h, 4);
}

void SdlRotate(benchmark::State& state, bool draw) {
  const int w = static_cast<int>(state.range(0)), h = w * 5 / 8;
  SdlRef src(Sdl(w, h, SDL_PIXELFORMAT_ARGB8888)), dst(Sdl(kW, kH, SDL_PIXELFORMAT_ARGB8888));
  PaintSdl(src.get(), [&](int x, int y) { return Sprite32(x, y, w, h) | 0xFF000000u; });
  double angle = 0.3;
  for (auto _ : state) {
    SDL_Surface* turned = rotozoomSurface(src.get(), angle * 180 / M_PI, 1.0, SMOOTHING_OFF);
    if (draw) {
      SDL_SetColorKey(turned, SDL_TRUE, kKey32 | 0xFF000000u);
      SDL_Rect to{320 - turned->w / 2, 240 - turned->h / 2, turned->w, turned->h};
      SDL_BlitSurface(turned, nullptr, dst.get(), &to);
    }
    SDL_FreeSurface(turned);
    angle += 0.01;
  }
  Pixels(state, long(w) * h, 4);
}
void BM_Rotate_SDL2gfx(benchmark::State& state) { SdlRotate(state, false); }
void BM_Rotate_SDL2gfxDrawn(benchmark::State& state) { SdlRotate(state, true); }

// ---------------------------------------------------------------------------------------------
// Blends over the screen, 5-6-5: a constant alpha, the half mix and the per-pixel mask
// ---------------------------------------------------------------------------------------------

constexpr int kAlpha =
    100;  // of 256 for the engine (the destination's weight), of 255 for the others

void BM_Blend_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(kW, kH);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) src->BlitOpaqueBlend(dst, 0, 0, nullptr, kAlpha);
  Pixels(state, kW * kH, 2);
}

void BM_Half_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(kW, kH);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) src->BlitOpaqueHalf(dst, 0, 0, nullptr);
  Pixels(state, kW * kH, 2);
}

void BM_Masked_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  ZarnSurface* src = m.Make(kW, kH);
  ZarnSurface* dst = m.Make(kW, kH);
  PaintZarn(src, 2,
            [](int x, int y) { return Picture(x, y, 2) == kKey565 ? 0 : Picture(x, y, 2); });
  uint8_t* mask = new uint8_t[kW * kH];
  for (int i = 0; i < kW * kH; ++i) mask[i] = static_cast<uint8_t>(i * 31);
  src->SetAlphaMask(mask);
  src->SetColorKey(kKey565);
  for (auto _ : state) src->BlitMasked(dst, 0, 0, nullptr);
  Pixels(state, kW * kH, 2);
}

void SdlAlpha(benchmark::State& state, int alpha) {
  SdlRef src(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565)), dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(src.get(), static_cast<Uint8>(alpha));
  for (auto _ : state) SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr);
  Pixels(state, kW * kH, 2);
}
void BM_Blend_SDL(benchmark::State& state) { SdlAlpha(state, 255 - kAlpha); }
void BM_Half_SDL(benchmark::State& state) { SdlAlpha(state, 128); }

struct PixmanImages {
  std::vector<uint16_t> src, dst;
  std::vector<uint8_t> maskBits;
  pixman_image_t* s = nullptr;
  pixman_image_t* d = nullptr;
  pixman_image_t* m = nullptr;
  explicit PixmanImages(bool perPixel) : src(kW * kH), dst(kW * kH) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) src[y * kW + x] = static_cast<uint16_t>(Picture(x, y, 2));
    s = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(src.data()),
                                 kW * 2);
    d = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(dst.data()),
                                 kW * 2);
    if (perPixel) {
      maskBits.resize(kW * kH);
      for (int i = 0; i < kW * kH; ++i) maskBits[i] = static_cast<uint8_t>(i * 31);
      m = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(maskBits.data()),
                                   kW);
    } else {
      pixman_color_t c{0, 0, 0, static_cast<uint16_t>((255 - kAlpha) * 257)};
      m = pixman_image_create_solid_fill(&c);
    }
  }
  ~PixmanImages() {
    pixman_image_unref(s);
    pixman_image_unref(d);
    pixman_image_unref(m);
  }
};

void PixmanOver(benchmark::State& state, bool perPixel) {
  PixmanImages images(perPixel);
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_OVER, images.s, images.m, images.d, 0, 0, 0, 0, 0, 0, kW,
                             kH);
  Pixels(state, kW * kH, 2);
}
void BM_Blend_Pixman(benchmark::State& state) { PixmanOver(state, false); }
void BM_Masked_Pixman(benchmark::State& state) { PixmanOver(state, true); }

BENCHMARK(BM_Opaque_Zarn);
BENCHMARK(BM_Opaque_Memcpy);
BENCHMARK(BM_Opaque_SDL);
BENCHMARK(BM_Keyed_Zarn);
BENCHMARK(BM_Keyed_SDL);
BENCHMARK(BM_Keyed_SDL_RLE);
BENCHMARK(BM_Stretch_Zarn)->Args({160, 640})->Args({640, 320});
BENCHMARK(BM_Stretch_SDL)->Args({160, 640})->Args({640, 320});
BENCHMARK(BM_Blend_Zarn);
BENCHMARK(BM_Blend_SDL);
BENCHMARK(BM_Blend_Pixman);
BENCHMARK(BM_Half_Zarn);
BENCHMARK(BM_Half_SDL);
BENCHMARK(BM_Masked_Zarn);
BENCHMARK(BM_Masked_Pixman);
BENCHMARK(BM_Rotate_Zarn)->Arg(70)->Arg(144);
BENCHMARK(BM_Rotate_SDL2gfx)->Arg(70)->Arg(144);
BENCHMARK(BM_Rotate_SDL2gfxDrawn)->Arg(70)->Arg(144);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Machine::Close();
  // Speed of the engine relative to the other: their time over ours (above 1: the engine is
  // faster).
  const char* pairs[][2] = {
      {"BM_Opaque_Zarn", "BM_Opaque_Memcpy"},
      {"BM_Opaque_Zarn", "BM_Opaque_SDL"},
      {"BM_Keyed_Zarn", "BM_Keyed_SDL"},
      {"BM_Keyed_Zarn", "BM_Keyed_SDL_RLE"},
      {"BM_Stretch_Zarn/160/640", "BM_Stretch_SDL/160/640"},
      {"BM_Stretch_Zarn/640/320", "BM_Stretch_SDL/640/320"},
      {"BM_Blend_Zarn", "BM_Blend_SDL"},
      {"BM_Blend_Zarn", "BM_Blend_Pixman"},
      {"BM_Half_Zarn", "BM_Half_SDL"},
      {"BM_Masked_Zarn", "BM_Masked_Pixman"},
      {"BM_Rotate_Zarn/70", "BM_Rotate_SDL2gfx/70"},
      {"BM_Rotate_Zarn/70", "BM_Rotate_SDL2gfxDrawn/70"},
      {"BM_Rotate_Zarn/144", "BM_Rotate_SDL2gfx/144"},
      {"BM_Rotate_Zarn/144", "BM_Rotate_SDL2gfxDrawn/144"},
  };
  for (auto& pair : pairs) {
    double ratio;
    if (reporter.Ratio(pair[0], pair[1], &ratio))
      std::printf("speed %-22s vs %-28s %.2fx\n", pair[0] + 3, pair[1] + 3, 1 / ratio);
  }
  benchmark::Shutdown();
  return 0;
}
