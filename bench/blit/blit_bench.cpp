// The blits beside well-known libraries doing the same work on the same data, each on its
// fastest path for that work: copies against memcpy and SDL, keyed tiles and sprites against
// SDL's colour-keyed blit (plain and run-length encoded), stretching against SDL_BlitScaled,
// rotation against SDL2_gfx (its result blitted keyed, without blending), blends against SDL
// and against pixman compositing a premultiplied source prepared once. The libraries round
// differently: only the speed is compared.
#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/testing.h"

namespace {

// The screen mode every machine opens and the size of the unsized benchmarks. Tiles, small
// pictures and stretch destinations are all placed within it.
constexpr int kW = 640, kH = 480;

// Every message goes to the default handler. The window exists only so that the screen can open
// full screen on it.
LRESULT WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

using SurfaceRef = std::unique_ptr<ZarnSurface>;

// A headless display open full screen at one depth, and the engine's surfaces on it.
class Machine {
 public:
  // Builds a machine on first use and keeps it while later benchmarks ask for the same depth. A
  // request at another depth tears the current one down first, so at most one display is open at a
  // time.
  static Machine& At(int bitsPerPixel) {
    if (!current_ || current_->bits_ != bitsPerPixel) {
      // The old machine is destroyed before the new one is built, so its screen and back buffer
      // are gone before another display opens.
      current_.reset();
      current_.reset(new Machine(bitsPerPixel));
    }
    return *current_;
  }
  // Before the platform's own statics go.
  static void Close() { current_.reset(); }
  // The back buffer is reached through the screen, so it is deleted while the screen still exists.
  ~Machine() {
    delete screen_->BackBuffer();
    delete screen_;
  }

  // In system memory; deleted by the benchmark before the machine goes.
  SurfaceRef Make(int w, int h) {
    // A failed Create only prints a message. The surface is still returned and the benchmark goes
    // on with it.
    SurfaceRef s(new ZarnSurface());
    if (s->Create(screen_, w, h, 1) != DD_OK) std::fprintf(stderr, "no surface\n");
    return s;
  }

 private:
  // Headless mode is chosen before any window exists. Pending messages are drained after
  // ShowWindow, so the window is shown before the display opens on it.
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
    // A failed open is only reported. The screen object is kept either way, and the destructor
    // still deletes it.
    screen_ = new ZarnScreen();
    if (screen_->OpenFullScreen(window, kW, kH, bitsPerPixel, 0) != 0)
      std::fprintf(stderr, "the display did not open\n");
  }

  static std::unique_ptr<Machine> current_;
  // The depth this machine opened at, which At compares against each request.
  int bits_;
  ZarnScreen* screen_ = nullptr;
};

std::unique_ptr<Machine> Machine::current_;

// Pixels as pictures have them: a gradient with noise; sprites are discs on the key colour.
uint32_t Picture(int x, int y, int bytes) {
  // Worked example for x = 10, y = 4: 70 + 52 = 122, and (40 >> 3) = 5, so 122 ^ 5 = 127. The
  // result is then cut to 16 bits for two-byte pixels and to 24 bits otherwise.
  uint32_t v = static_cast<uint32_t>(x * 7 + y * 13) ^ static_cast<uint32_t>((x * y) >> 3);
  return bytes == 2 ? v & 0xFFFF : v & 0xFFFFFF;
}
// The colours painted outside a sprite's disc, in the 16-bit and 32-bit layouts, and given to the
// colour-key calls.
constexpr uint32_t kKey565 = 0xF81F;
constexpr uint32_t kKey32 = 0xFF00FF;

bool InSprite(int x, int y, int w, int h) {
  // The pixel centre is scaled to -0.5 .. 0.5 of the width and height, so non-square surfaces get
  // an ellipse. For 32 x 32, pixel (16, 16) gives dx = dy = 0.016, which is inside. Pixel (0, 0)
  // gives 0.469, which is outside and so takes the key.
  const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
  return dx * dx + dy * dy < 0.22;
}

uint32_t Sprite565(int x, int y, int w, int h) {
  // The OR sets a bit that kKey565 lacks, so no disc pixel can come out equal to the key.
  return InSprite(x, y, w, h) ? Picture(x, y, 2) | 0x0821 : kKey565;
}

// Writes the first `bytes` bytes in memory of each value. Rows start at multiples of the pitch
// rather than width times bytes, because rows may be padded.
template <class F>
void PaintZarn(ZarnSurface* s, int bytes, F value) {
  // The pointer is only read between Lock and Unlock.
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
  // SDL surfaces need no lock here. The byte count comes from the surface's own format, so one
  // painter serves both 16-bit and 32-bit surfaces.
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
  // With blending off, a blit is a plain copy even for ARGB8888, which SDL would otherwise blend
  // by default.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

struct SdlDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlRef = std::unique_ptr<SDL_Surface, SdlDeleter>;

// Per-iteration work is scaled by the iteration count. At 640 x 480 with two bytes, that is
// 307,200 items and 614,400 bytes per iteration.
void Pixels(benchmark::State& state, long pixels, int bytes) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * bytes);
}

// Benchmarks of one size each, beside the 640 x 480 case that has no size in its name:
// "<name>/<w>/<h>".
struct Size {
  int w, h;
};
// Each RegisterSized call adds one benchmark per entry here.
const Size kSizes[] = {{32, 32}, {64, 64}, {256, 256}, {1920, 1080}};

// For example, ("BM_Opaque_Zarn", {32, 32}) gives "BM_Opaque_Zarn/32/32", the exact form main's
// speed pairs look up.
std::string Sized(const char* name, Size s) {
  return std::string(name) + "/" + std::to_string(s.w) + "/" + std::to_string(s.h);
}

// The lambda captures the function and the size by value, so each registered benchmark keeps its
// own size after the loop moves on.
void RegisterSized(const char* name, void (*run)(benchmark::State&, int, int)) {
  for (Size s : kSizes)
    benchmark::RegisterBenchmark(Sized(name, s).c_str(),
                                 [run, s](benchmark::State& state) { run(state, s.w, s.h); });
}

// ---------------------------------------------------------------------------------------------
// Opaque copies of a 5-6-5 picture onto a surface of its size
// ---------------------------------------------------------------------------------------------

void OpaqueZarn(benchmark::State& state, int w, int h) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(w, h), dst = m.Make(w, h);
  PaintZarn(src.get(), 2, [](int x, int y) { return Picture(x, y, 2); });
  // DoNotOptimize keeps the blit's result alive, so the call cannot be dropped.
  for (auto _ : state) benchmark::DoNotOptimize(src->BlitOpaque(dst.get(), 0, 0, nullptr));
  Pixels(state, long(w) * h, 2);
}

// The limit: one memcpy a row between the same two surfaces.
void OpaqueMemcpy(benchmark::State& state, int w, int h) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(w, h), dst = m.Make(w, h);
  src->Lock();
  dst->Lock();
  const uint8_t* s = static_cast<const uint8_t*>(src->GetSurfacePointer());
  uint8_t* d = static_cast<uint8_t*>(dst->GetSurfacePointer());
  const long sp = src->GetPitch(), dp = dst->GetPitch();
  for (auto _ : state) {
    // Each row copies w pixels at two bytes each. ClobberMemory below makes the compiler treat the
    // writes as observed.
    for (int y = 0; y < h; ++y) std::memcpy(d + y * dp, s + y * sp, size_t(w) * 2);
    benchmark::ClobberMemory();
  }
  src->Unlock();
  dst->Unlock();
  Pixels(state, long(w) * h, 2);
}

void OpaqueSdl(benchmark::State& state, int w, int h) {
  // The SDL peers need no machine. Their surfaces are freed through SdlRef when the function
  // returns.
  SdlRef src(Sdl(w, h, SDL_PIXELFORMAT_RGB565)), dst(Sdl(w, h, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state)
    benchmark::DoNotOptimize(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr));
  Pixels(state, long(w) * h, 2);
}

// The 640 x 480 runs under names without a size, which the first speed pairs in main refer to.
void BM_Opaque_Zarn(benchmark::State& state) { OpaqueZarn(state, kW, kH); }
void BM_Opaque_Memcpy(benchmark::State& state) { OpaqueMemcpy(state, kW, kH); }
void BM_Opaque_SDL(benchmark::State& state) { OpaqueSdl(state, kW, kH); }

// ---------------------------------------------------------------------------------------------
// 1,000 keyed 32 x 32 tiles from a sheet of 100, over the screen
// ---------------------------------------------------------------------------------------------

constexpr int kTiles = 1000, kTile = 32;

// Tile column c is 32 - 2c wide and tile row r is 32 - r high. At x = 100, y = 70 that is column 3
// and row 2, with tx = 4 and ty = 6. The tile's disc is therefore 26 x 30 within a 32 x 32 cell,
// and any pixel past it takes the key.
uint32_t Sheet(int x, int y) {
  const int tx = x % kTile, ty = y % kTile;
  // Each tile its own sprite: a disc, squeezed differently per tile.
  const int w = kTile - (x / kTile) * 2, h = kTile - (y / kTile);
  return InSprite(tx, ty, w, h) && tx < w && ty < h ? Picture(x, y, 2) | 0x0821 : kKey565;
}

// The modulo keeps each tile wholly on screen: x is at most 607, so x + 32 stays within 640. For i
// = 20 the place is (740 % 608, 1060 % 448), which is (132, 164).
POINT TilePlace(int i) { return POINT{(i * 37) % (kW - kTile), (i * 53) % (kH - kTile)}; }
RECT TileRect(int i) {
  const int t = i % 100;
  // Ten tiles per sheet row. For i = 57, t is 57, giving column 7 and row 5, so the rectangle is
  // {224, 160, 256, 192}.
  return RECT{(t % 10) * kTile, (t / 10) * kTile, (t % 10 + 1) * kTile, (t / 10 + 1) * kTile};
}

void BM_Keyed_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  SurfaceRef sheet = m.Make(10 * kTile, 10 * kTile), dst = m.Make(kW, kH);
  PaintZarn(sheet.get(), 2, Sheet);
  // Keying is set once, before the timed loop.
  sheet->SetColorKey();
  for (auto _ : state)
    for (int i = 0; i < kTiles; ++i) {
      RECT r = TileRect(i);
      POINT p = TilePlace(i);
      sheet->BlitKeyed(dst.get(), p.x, p.y, &r);
    }
  // Counts every tile pixel, drawn or keyed, so that the figure matches SDL's count.
  Pixels(state, long(kTiles) * kTile * kTile, 2);
}

// SDL gets each tile as a surface of its own, as its run-length encoding wants it.
void SdlKeyed(benchmark::State& state, bool rle) {
  SdlRef dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  std::vector<SdlRef> tiles;
  for (int t = 0; t < 100; ++t) {
    tiles.emplace_back(Sdl(kTile, kTile, SDL_PIXELFORMAT_RGB565));
    const RECT r = TileRect(t);
    // Each SDL tile is painted from the same sheet offsets that TileRect gives, so both sides draw
    // identical pixels.
    PaintSdl(tiles.back().get(), [&](int x, int y) { return Sheet(r.left + x, r.top + y); });
    SDL_SetColorKey(tiles.back().get(), SDL_TRUE, kKey565);
    if (rle) SDL_SetSurfaceRLE(tiles.back().get(), 1);
  }
  for (auto _ : state)
    for (int i = 0; i < kTiles; ++i) {
      POINT p = TilePlace(i);
      SDL_Rect to{static_cast<int>(p.x), static_cast<int>(p.y), kTile, kTile};
      // i % 100 picks the same tile TileRect(i) picks for the engine. SDL_BlitSurface uses only
      // the position of `to` and writes the clipped rectangle back, which is why `to` is rebuilt
      // each pass.
      SDL_BlitSurface(tiles[i % 100].get(), nullptr, dst.get(), &to);
    }
  Pixels(state, long(kTiles) * kTile * kTile, 2);
}
void BM_Keyed_SDL(benchmark::State& state) { SdlKeyed(state, false); }
void BM_Keyed_SDL_RLE(benchmark::State& state) { SdlKeyed(state, true); }

// ---------------------------------------------------------------------------------------------
// One keyed sprite (a disc on the key colour) onto a surface of its size
// ---------------------------------------------------------------------------------------------

void KeyedSpriteZarn(benchmark::State& state, int w, int h) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(w, h), dst = m.Make(w, h);
  // The sprite fills the whole source surface, so the key and the disc are both in play on every
  // blit.
  PaintZarn(src.get(), 2, [&](int x, int y) { return Sprite565(x, y, w, h); });
  src->SetColorKey();
  for (auto _ : state) benchmark::DoNotOptimize(src->BlitKeyed(dst.get(), 0, 0, nullptr));
  Pixels(state, long(w) * h, 2);
}

void KeyedSpriteSdl(benchmark::State& state, int w, int h, bool rle) {
  SdlRef src(Sdl(w, h, SDL_PIXELFORMAT_RGB565)), dst(Sdl(w, h, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [&](int x, int y) { return Sprite565(x, y, w, h); });
  SDL_SetColorKey(src.get(), SDL_TRUE, kKey565);
  if (rle) SDL_SetSurfaceRLE(src.get(), 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr));
  Pixels(state, long(w) * h, 2);
}
void KeyedSpriteSdlPlain(benchmark::State& state, int w, int h) {
  KeyedSpriteSdl(state, w, h, false);
}
void KeyedSpriteSdlRle(benchmark::State& state, int w, int h) { KeyedSpriteSdl(state, w, h, true); }

void BM_KeyedSprite_Zarn(benchmark::State& state) { KeyedSpriteZarn(state, kW, kH); }
void BM_KeyedSprite_SDL(benchmark::State& state) { KeyedSpriteSdlPlain(state, kW, kH); }
void BM_KeyedSprite_SDL_RLE(benchmark::State& state) { KeyedSpriteSdlRle(state, kW, kH); }

// ---------------------------------------------------------------------------------------------
// Stretching, named by source and destination width (heights 3/4 of them): 160 x 120 over the
// screen, the screen to a quarter, and the same ratios from 32 to 1920 wide
// ---------------------------------------------------------------------------------------------

void BM_Stretch_Zarn(benchmark::State& state) {
  // Heights are three quarters of the widths. Arguments (160, 640) give a 160 x 120 source
  // stretched to 640 x 480.
  const int sw = static_cast<int>(state.range(0)), sh = sw * 3 / 4;
  const int dw = static_cast<int>(state.range(1)), dh = dw * 3 / 4;
  Machine& m = Machine::At(16);
  // The destination is at least the screen size; only its dw x dh corner is written.
  SurfaceRef src = m.Make(sw, sh), dst = m.Make(std::max(kW, dw), std::max(kH, dh));
  PaintZarn(src.get(), 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state)
    benchmark::DoNotOptimize(src->BlitOpaqueStretched(dst.get(), 0, 0, nullptr, dw, dh));
  // Work is counted in destination pixels, since those are what a stretch writes.
  Pixels(state, long(dw) * dh, 2);
}

void BM_Stretch_SDL(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = sw * 3 / 4;
  const int dw = static_cast<int>(state.range(1)), dh = dw * 3 / 4;
  SdlRef src(Sdl(sw, sh, SDL_PIXELFORMAT_RGB565));
  SdlRef dst(Sdl(std::max(kW, dw), std::max(kH, dh), SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) {
    // Built inside the loop because SDL_BlitScaled writes the clipped rectangle back into it.
    SDL_Rect to{0, 0, dw, dh};
    benchmark::DoNotOptimize(SDL_BlitScaled(src.get(), nullptr, dst.get(), &to));
  }
  Pixels(state, long(dw) * dh, 2);
}

void StretchSizes(benchmark::internal::Benchmark* b) {
  // Arguments are source width then destination width. dw = 32 gives 8/32 here, and dw = 960 below
  // gives 1920/960, matching the strings main pairs.
  for (int dw : {32, 64, 256, 640, 1920}) b->Args({dw / 4, dw});  // 4x up: 160/640 among them
  for (int dw : {32, 64, 256, 320, 960}) b->Args({dw * 2, dw});   // 2:1 down: 640/320 among them
}

// ---------------------------------------------------------------------------------------------
// Rotating keyed sprites (the tank duel's 70 x 44, the steering program's 144 x 90, and sizes
// from 32 to 1920 wide, 5/8 as high), 32-bit pixels, about the destination's centre
// ---------------------------------------------------------------------------------------------

uint32_t Sprite32(int x, int y, int w, int h) {
  return InSprite(x, y, w, h) ? Picture(x, y, 4) | 0x010101 : kKey32;
}

// Room for the turned sprite: the screen, or more for large sprites.
int RotateRoom(int w) { return std::max(kW, w * 3 / 2); }

void BM_Rotate_Zarn(benchmark::State& state) {
  // Width 144 gives a height of 90. dw is max(640, 1.5w), so 70 gets a 640 x 480 destination while
  // 1920 gets 2880 x 2160.
  const int w = static_cast<int>(state.range(0)), h = w * 5 / 8;
  const int dw = RotateRoom(w), dh = dw * 3 / 4;
  Machine& m = Machine::At(32);
  SurfaceRef src = m.Make(w, h), dst = m.Make(dw, dh);
  PaintZarn(src.get(), 4, [&](int x, int y) { return Sprite32(x, y, w, h); });
  src->SetColorKey();
  // In radians. It advances every iteration, so no two blits turn by the same angle.
  double angle = 0.3;
  for (auto _ : state) {
    RECT r{0, 0, w, h};
    // Centred on the destination's middle, at scale 1.0, drawing the whole sprite.
    src->BlitKeyedRotated(dst.get(), dw / 2, dh / 2, &r, angle, 1.0);
    angle += 0.01;
  }
  // Counts source pixels, the same count SDL2_gfx's case uses.
  Pixels(state, long(w) * h, 4);
}

// SDL2_gfx turns into a new surface, which is then blitted keyed without blending (SDL's
// default for a surface with alpha would blend).
void SdlRotate(benchmark::State& state, bool draw) {
  const int w = static_cast<int>(state.range(0)), h = w * 5 / 8;
  const int dw = RotateRoom(w), dh = dw * 3 / 4;
  SdlRef src(Sdl(w, h, SDL_PIXELFORMAT_ARGB8888)), dst(Sdl(dw, dh, SDL_PIXELFORMAT_ARGB8888));
  // Alpha is set to 255 on every pixel, so the key below must include the alpha bits to match.
  PaintSdl(src.get(), [&](int x, int y) { return Sprite32(x, y, w, h) | 0xFF000000u; });
  double angle = 0.3;
  for (auto _ : state) {
    // Degrees for rotozoomSurface: 0.3 radians is about 17.2 degrees. A new surface is made and
    // freed every iteration, so that allocation is part of the time.
    SDL_Surface* turned = rotozoomSurface(src.get(), angle * 180 / M_PI, 1.0, SMOOTHING_OFF);
    if (draw) {
      SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_NONE);
      SDL_SetColorKey(turned, SDL_TRUE, kKey32 | 0xFF000000u);
      // The turned surface grows with the angle, so half its size is subtracted to centre it where
      // the engine centres its sprite.
      SDL_Rect to{dw / 2 - turned->w / 2, dh / 2 - turned->h / 2, turned->w, turned->h};
      SDL_BlitSurface(turned, nullptr, dst.get(), &to);
    }
    SDL_FreeSurface(turned);
    angle += 0.01;
  }
  Pixels(state, long(w) * h, 4);
}
// Without drawing, only the turn and the free are timed.
void BM_Rotate_SDL2gfx(benchmark::State& state) { SdlRotate(state, false); }
void BM_Rotate_SDL2gfxDrawn(benchmark::State& state) { SdlRotate(state, true); }

void RotateSizes(benchmark::internal::Benchmark* b) {
  // Each width becomes a "/w" suffix, such as BM_Rotate_Zarn/70.
  for (int w : {70, 144, 32, 256, 640, 1920}) b->Arg(w);
}

// ---------------------------------------------------------------------------------------------
// Blends, 5-6-5: a constant alpha, the half mix and the per-pixel mask
// ---------------------------------------------------------------------------------------------

// Of 256 for the engine (the destination's weight), of 255 for the others (the source's
// weight is 255 - kAlpha).
constexpr int kAlpha = 100;

void BlendZarn(benchmark::State& state, int w, int h) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(w, h), dst = m.Make(w, h);
  PaintZarn(src.get(), 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) src->BlitOpaqueBlend(dst.get(), 0, 0, nullptr, kAlpha);
  Pixels(state, long(w) * h, 2);
}

void BM_Half_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(kW, kH), dst = m.Make(kW, kH);
  PaintZarn(src.get(), 2, [](int x, int y) { return Picture(x, y, 2); });
  for (auto _ : state) src->BlitOpaqueHalf(dst.get(), 0, 0, nullptr);
  Pixels(state, kW * kH, 2);
}

// Truncated to eight bits: i = 9 gives 279 and so 23. Since 31 is odd, any 256 consecutive pixels
// take all 256 values.
uint8_t MaskAt(int i) { return static_cast<uint8_t>(i * 31); }

void BM_Masked_Zarn(benchmark::State& state) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(kW, kH), dst = m.Make(kW, kH);
  PaintZarn(src.get(), 2,
            [](int x, int y) { return Picture(x, y, 2) == kKey565 ? 0 : Picture(x, y, 2); });
  // One byte per pixel, row after row with no padding, at y * kW + x. That is the same index
  // PixmanImages passes to alphaAt.
  uint8_t* mask = new uint8_t[kW * kH];
  for (int i = 0; i < kW * kH; ++i) mask[i] = MaskAt(i);
  src->SetAlphaMask(mask);
  src->SetColorKey(kKey565);
  for (auto _ : state) src->BlitMasked(dst.get(), 0, 0, nullptr);
  Pixels(state, kW * kH, 2);
}

void SdlAlpha(benchmark::State& state, int w, int h, int alpha) {
  SdlRef src(Sdl(w, h, SDL_PIXELFORMAT_RGB565)), dst(Sdl(w, h, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [](int x, int y) { return Picture(x, y, 2); });
  // A 5-6-5 surface has no per-pixel alpha, so blending with an alpha mod is a constant-alpha
  // blend.
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(src.get(), static_cast<Uint8>(alpha));
  for (auto _ : state) SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr);
  Pixels(state, long(w) * h, 2);
}
// The source weight is 255 - 100 = 155.
void BlendSdl(benchmark::State& state, int w, int h) { SdlAlpha(state, w, h, 255 - kAlpha); }
void BM_Half_SDL(benchmark::State& state) { SdlAlpha(state, kW, kH, 128); }

// pixman's fast path for this work: a premultiplied a8r8g8b8 source, its alpha (constant or
// per pixel) made part of it once, composited OVER into r5g6b5.
struct PixmanImages {
  // The pixel buffers are owned here and lent to pixman, which works in them directly. Because
  // they are declared before s and d, they outlive the destructor's unrefs.
  std::vector<uint32_t> src;
  std::vector<uint16_t> dst;
  pixman_image_t* s = nullptr;
  pixman_image_t* d = nullptr;
  PixmanImages(int w, int h, const std::function<uint8_t(int)>& alphaAt)
      : src(size_t(w) * h), dst(size_t(w) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = Picture(x, y, 2);
        // Fields are widened to eight bits by * 255 / max: a red of 31 gives 255, and 16 gives
        // 131.
        const uint32_t r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63,
                       b = (p & 31) * 255 / 31, a = alphaAt(y * w + x);
        // Premultiplied: for a = 155, a channel of 255 becomes 155 and a channel of 131 becomes
        // 79.
        src[size_t(y) * w + x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | b * a / 255;
      }
    // Strides are in bytes. w * 2 for the 5-6-5 image is a multiple of four for every width used
    // here.
    s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
    d = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(dst.data()),
                                 w * 2);
  }
  ~PixmanImages() {
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
};

void PixmanOver(benchmark::State& state, int w, int h, const std::function<uint8_t(int)>& alpha) {
  PixmanImages images(w, h, alpha);
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_OVER, images.s, nullptr, images.d, 0, 0, 0, 0, 0, 0, w, h);
  Pixels(state, long(w) * h, 2);
}
void BlendPixman(benchmark::State& state, int w, int h) {
  // The same 155 source weight that BlendSdl uses, baked into the source once.
  PixmanOver(state, w, h, [](int) { return static_cast<uint8_t>(255 - kAlpha); });
}

void BM_Blend_Zarn(benchmark::State& state) { BlendZarn(state, kW, kH); }
void BM_Blend_SDL(benchmark::State& state) { BlendSdl(state, kW, kH); }
void BM_Blend_Pixman(benchmark::State& state) { BlendPixman(state, kW, kH); }
// The same per-pixel mask values that BM_Masked_Zarn uses.
void BM_Masked_Pixman(benchmark::State& state) { PixmanOver(state, kW, kH, MaskAt); }

// ---------------------------------------------------------------------------------------------
// Small pictures (a particle, a glyph, a small sprite) of n x n, one blit a call at places
// spread over the screen, where the fixed cost of a call shows
// ---------------------------------------------------------------------------------------------

enum class Small { Opaque, Keyed, Blend, Half };
const int kSmallSizes[] = {1, 8, 16};
// Indexed by the enum's value, so the order must follow Small's.
const char* const kSmallNames[] = {"SmallOpaque", "SmallKeyed", "SmallBlend", "SmallHalf"};

// For n = 16, x is taken mod 624 and y mod 464, so every picture lies fully on screen.
POINT SmallPlace(int i, int n) { return POINT{(i * 37) % (kW - n), (i * 53) % (kH - n)}; }

void SmallZarn(benchmark::State& state, Small kind, int n) {
  Machine& m = Machine::At(16);
  SurfaceRef src = m.Make(n, n), dst = m.Make(kW, kH);
  PaintZarn(src.get(), 2, [&](int x, int y) { return Sprite565(x, y, n, n); });
  // Keying is set for every kind, but only the keyed case uses it.
  src->SetColorKey(kKey565);
  long i = 0;
  for (auto _ : state) {
    // i & 255 cycles through 256 places, so writes spread over the screen instead of hitting one
    // cached spot.
    const POINT p = SmallPlace(static_cast<int>(i++ & 255), n);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    switch (kind) {
      case Small::Opaque: src->BlitOpaque(dst.get(), x, y, nullptr); break;
      case Small::Keyed: src->BlitKeyed(dst.get(), x, y, nullptr); break;
      case Small::Blend: src->BlitOpaqueBlend(dst.get(), x, y, nullptr, kAlpha); break;
      case Small::Half: src->BlitOpaqueHalf(dst.get(), x, y, nullptr); break;
    }
  }
  // Work is counted per call, since each iteration is one blit of n x n pixels.
  Pixels(state, long(n) * n, 2);
}

// SDL's fastest path for each: a plain copy, the run-length encoded key, the alpha-mod blend.
void SmallSdl(benchmark::State& state, Small kind, int n) {
  SdlRef src(Sdl(n, n, SDL_PIXELFORMAT_RGB565)), dst(Sdl(kW, kH, SDL_PIXELFORMAT_RGB565));
  PaintSdl(src.get(), [&](int x, int y) { return Sprite565(x, y, n, n); });
  // Setting the key and run-length encoding only for the keyed kind leaves the others on SDL's
  // plain copy or blend paths.
  if (kind == Small::Keyed) {
    SDL_SetColorKey(src.get(), SDL_TRUE, kKey565);
    SDL_SetSurfaceRLE(src.get(), 1);
  }
  if (kind == Small::Blend || kind == Small::Half) {
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
    // 128 stands for the half mix; the blend uses the same 155 as BlendSdl.
    SDL_SetSurfaceAlphaMod(src.get(), kind == Small::Half ? 128 : 255 - kAlpha);
  }
  long i = 0;
  for (auto _ : state) {
    const POINT p = SmallPlace(static_cast<int>(i++ & 255), n);
    SDL_Rect to{static_cast<int>(p.x), static_cast<int>(p.y), n, n};
    SDL_BlitSurface(src.get(), nullptr, dst.get(), &to);
  }
  Pixels(state, long(n) * n, 2);
}

std::string SmallName(Small kind, const char* peer, int n) {
  // For example, (Small::Keyed, "SDL", 8) gives "BM_SmallKeyed_SDL/8".
  return std::string("BM_") + kSmallNames[static_cast<int>(kind)] + "_" + peer + "/" +
         std::to_string(n);
}

void RegisterSmall() {
  // Four kinds, three sizes and two sides make 24 benchmarks.
  for (Small kind : {Small::Opaque, Small::Keyed, Small::Blend, Small::Half})
    for (int n : kSmallSizes) {
      benchmark::RegisterBenchmark(SmallName(kind, "Zarn", n).c_str(),
                                   [=](benchmark::State& s) { SmallZarn(s, kind, n); });
      benchmark::RegisterBenchmark(SmallName(kind, "SDL", n).c_str(),
                                   [=](benchmark::State& s) { SmallSdl(s, kind, n); });
    }
}

// These register during static initialisation, before main adds the sized and small ones.
BENCHMARK(BM_Opaque_Zarn);
BENCHMARK(BM_Opaque_Memcpy);
BENCHMARK(BM_Opaque_SDL);
BENCHMARK(BM_Keyed_Zarn);
BENCHMARK(BM_Keyed_SDL);
BENCHMARK(BM_Keyed_SDL_RLE);
BENCHMARK(BM_KeyedSprite_Zarn);
BENCHMARK(BM_KeyedSprite_SDL);
BENCHMARK(BM_KeyedSprite_SDL_RLE);
BENCHMARK(BM_Stretch_Zarn)->Apply(StretchSizes);
BENCHMARK(BM_Stretch_SDL)->Apply(StretchSizes);
BENCHMARK(BM_Blend_Zarn);
BENCHMARK(BM_Blend_SDL);
BENCHMARK(BM_Blend_Pixman);
BENCHMARK(BM_Half_Zarn);
BENCHMARK(BM_Half_SDL);
BENCHMARK(BM_Masked_Zarn);
BENCHMARK(BM_Masked_Pixman);
BENCHMARK(BM_Rotate_Zarn)->Apply(RotateSizes);
BENCHMARK(BM_Rotate_SDL2gfx)->Apply(RotateSizes);
BENCHMARK(BM_Rotate_SDL2gfxDrawn)->Apply(RotateSizes);

}  // namespace

int main(int argc, char** argv) {
  RegisterSized("BM_Opaque_Zarn", OpaqueZarn);
  RegisterSized("BM_Opaque_Memcpy", OpaqueMemcpy);
  RegisterSized("BM_Opaque_SDL", OpaqueSdl);
  RegisterSized("BM_KeyedSprite_Zarn", KeyedSpriteZarn);
  RegisterSized("BM_KeyedSprite_SDL", KeyedSpriteSdlPlain);
  RegisterSized("BM_KeyedSprite_SDL_RLE", KeyedSpriteSdlRle);
  RegisterSized("BM_Blend_Zarn", BlendZarn);
  RegisterSized("BM_Blend_SDL", BlendSdl);
  RegisterSized("BM_Blend_Pixman", BlendPixman);
  RegisterSmall();
  // Initialize comes after every registration, so command-line filters apply to all of them.
  benchmark::Initialize(&argc, argv);
  // The reporter that runs the benchmarks is also asked for the speeds at the end, so it lives
  // until PrintSpeeds.
  RatioReporter reporter(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Every benchmark has finished here, so no surface made on the machine is still alive.
  Machine::Close();

  // Each entry is ours, theirs and a goal, with names matching registered benchmarks exactly.
  // Unsized names are the 640 x 480 runs.
  std::vector<RatioReporter::Speed> speeds = {
      {"BM_Opaque_Zarn", "BM_Opaque_Memcpy", 1.0},
      {"BM_Opaque_Zarn", "BM_Opaque_SDL", 0},
      {"BM_Keyed_Zarn", "BM_Keyed_SDL", 3.0},
      {"BM_Keyed_Zarn", "BM_Keyed_SDL_RLE", 1.2},
      {"BM_KeyedSprite_Zarn", "BM_KeyedSprite_SDL_RLE", 1.2},
      {"BM_KeyedSprite_Zarn", "BM_KeyedSprite_SDL", 0},
      {"BM_Stretch_Zarn/160/640", "BM_Stretch_SDL/160/640", 4.0},
      {"BM_Stretch_Zarn/640/320", "BM_Stretch_SDL/640/320", 1.5},
      {"BM_Blend_Zarn", "BM_Blend_SDL", 2.5},
      {"BM_Blend_Zarn", "BM_Blend_Pixman", 0},
      {"BM_Half_Zarn", "BM_Half_SDL", 4.0},
      {"BM_Masked_Zarn", "BM_Masked_Pixman", 0},
      {"BM_Rotate_Zarn/70", "BM_Rotate_SDL2gfxDrawn/70", 3.0},
      {"BM_Rotate_Zarn/144", "BM_Rotate_SDL2gfxDrawn/144", 3.0},
      {"BM_Rotate_Zarn/70", "BM_Rotate_SDL2gfx/70", 0},
      {"BM_Rotate_Zarn/144", "BM_Rotate_SDL2gfx/144", 0},
  };
  // The same work at every size, where fixed costs and the caches show.
  std::deque<std::string> names;  // owns the sized names, which never move
  // Pointers into `names` stay valid because a deque's push_back never moves existing elements,
  // which a vector's could. `names` must also live until PrintSpeeds.
  auto add = [&](const std::string& ours, const std::string& theirs, double goal) {
    names.push_back(ours);
    const char* a = names.back().c_str();
    names.push_back(theirs);
    speeds.push_back({a, names.back().c_str(), goal});
  };
  for (Size s : kSizes) {
    add(Sized("BM_Opaque_Zarn", s), Sized("BM_Opaque_Memcpy", s), 1.0);
    // Among kSizes, only the 1920 x 1080 case has a goal of 1.2.
    add(Sized("BM_KeyedSprite_Zarn", s), Sized("BM_KeyedSprite_SDL_RLE", s),
        s.w >= 640 ? 1.2 : 1.0);
    add(Sized("BM_Blend_Zarn", s), Sized("BM_Blend_SDL", s), 0);
  }
  for (Small kind : {Small::Opaque, Small::Keyed, Small::Blend, Small::Half})
    for (int n : kSmallSizes) add(SmallName(kind, "Zarn", n), SmallName(kind, "SDL", n), 1.0);
  // Each string must match a pair of StretchSizes arguments: 8/32 is the 4x stretch up from dw =
  // 32, and 64/32 is the 2:1 shrink to it.
  for (const char* ratio :
       {"8/32", "16/64", "64/256", "480/1920", "64/32", "128/64", "512/256", "1920/960"})
    add(std::string("BM_Stretch_Zarn/") + ratio, std::string("BM_Stretch_SDL/") + ratio, 0);
  for (const char* w : {"32", "256", "640", "1920"})
    add(std::string("BM_Rotate_Zarn/") + w, std::string("BM_Rotate_SDL2gfxDrawn/") + w, 0);
  // Printed after every run, from the results the reporter kept.
  reporter.PrintSpeeds(speeds);
  benchmark::Shutdown();
  return 0;
}
