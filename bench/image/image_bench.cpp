// Loading a 640x480 picture from memory into a 5-6-5 surface, beside well-known decoders on
// the same bytes in the same run: a 24-bit BMP (stb_image, SDL_LoadBMP), an 8-bit RLE BMP
// (SDL_LoadBMP; stb_image reads no RLE) and a JPEG (stb_image, libjpeg-turbo itself). The
// peers stop at their own pixel layout, so ours also pays for the conversion to the display.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "JpegFiles.h"
#include "RatioReporter.h"
#include "image/ZarnImage.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A landscape-like picture: smooth sky and ground with some texture, top row first.
uint32_t Scene(int x, int y) {
  uint32_t seed = static_cast<uint32_t>(x * 7919 + y * 104729);
  seed = seed * 1664525u + 1013904223u;
  const int grain = static_cast<int>(seed >> 28);
  if (y < kHeight / 2) return static_cast<uint32_t>((60 + y / 4) << 16 | (120 + y / 3) << 8 | 230);
  return static_cast<uint32_t>((40 + grain) << 16 | (140 + (x / 40 % 2) * 30 + grain) << 8 | 50);
}

std::vector<uint32_t> ScenePixels() {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) rgb.push_back(Scene(x, y));
  return rgb;
}

Bytes Bmp24() { return test_support::Bmp24(kWidth, kHeight, ScenePixels()); }

// A tile-like picture of 16 colours in runs, encoded as the RLE8 runs a paint program writes.
Bytes Bmp8Rle() {
  Bytes data;
  for (int y = kHeight - 1; y >= 0; --y) {
    int x = 0;
    while (x < kWidth) {
      const uint8_t index = static_cast<uint8_t>((x / 24 + y / 16) % 16);
      int n = 1;
      while (x + n < kWidth && n < 255 && ((x + n) / 24 + y / 16) % 16 == index) ++n;
      data.insert(data.end(), {static_cast<uint8_t>(n), index});
      x += n;
    }
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  Bytes file =
      test_support::BmpHeaders(kWidth, kHeight, 8, 4 * 16, static_cast<uint32_t>(data.size()));
  test_support::SetLe32(file, 30, 1);   // run-length, 8 bits
  test_support::SetLe32(file, 46, 16);  // colours used
  for (int i = 0; i < 16; ++i) test_support::AppendLe32(file, static_cast<uint32_t>(i * 0x0F0B07));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

Bytes Jpeg() { return jpegfiles::Encode(kWidth, kHeight, ScenePixels(), 90); }

const Bytes& Input(int which) {
  static const Bytes files[] = {Bmp24(), Bmp8Rle(), Jpeg()};
  return files[which];
}
const char* const kInputs[] = {"bmp24", "bmp8rle", "jpeg"};

IDirectDraw7* Display() {
  static IDirectDraw7* dd = [] {
    zarn::testing::UseHeadless();
    IDirectDraw* first = nullptr;
    IDirectDraw7* seven = nullptr;
    DirectDrawCreate(nullptr, &first, nullptr);
    first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&seven));
    first->Release();
    return seven;
  }();
  return dd;
}

void BM_Zarn(benchmark::State& state) {
  const Bytes& file = Input(static_cast<int>(state.range(0)));
  IDirectDraw7* dd = Display();
  ZarnImage image;
  for (auto _ : state) {
    IDirectDrawSurface7* s = image.ReadImage(dd, static_cast<int>(file.size()), file.data(), 1, 0);
    if (!s) {
      state.SkipWithError("not read");
      break;
    }
    s->Release();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Stb(benchmark::State& state) {
  const Bytes& file = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int w, h, n;
    stbi_uc* rgb = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
    benchmark::DoNotOptimize(rgb);
    stbi_image_free(rgb);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Sdl(benchmark::State& state) {
  const Bytes& file = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SDL_Surface* s =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// SDL's whole way to what ours makes: the picture in a 5-6-5 surface.
void BM_SdlTo565(benchmark::State& state) {
  const Bytes& file = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SDL_Surface* s =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB565, 0);
    benchmark::DoNotOptimize(converted);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(s);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Libjpeg(benchmark::State& state) {
  const Bytes& file = Input(static_cast<int>(state.range(0)));
  std::vector<uint8_t> rows(kWidth * 3 * kHeight);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW p = rows.data() + info.output_scanline * kWidth * 3;
      jpeg_read_scanlines(&info, &p, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_Zarn)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stb)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sdl)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlTo565)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libjpeg)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int input = 0; input < 3; ++input) {
    const std::string arg = "/" + std::to_string(input);
    for (const char* peer : {"Stb", "Sdl", "SdlTo565", "Libjpeg"}) {
      double ratio;
      if (reporter.Ratio("BM_Zarn" + arg, std::string("BM_") + peer + arg, &ratio))
        std::printf("%-8s zarn / %-8s time = %.2f\n", kInputs[input], peer, ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
