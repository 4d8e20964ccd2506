// Loading a 640x480 picture from memory into a 5-6-5 surface, beside well-known decoders on
// the same bytes in the same run. Each peer stops at its own pixel layout, so its case also
// pays for the conversion to 5-6-5, through the same row kernel ours uses, into a buffer made
// once: stb_image for TGA, PSD and BMP, SDL_LoadBMP + SDL_ConvertSurfaceFormat for the
// run-length BMP (stb reads none), libjpeg-turbo for JPEG (into blue-green-red rows, its
// fastest output with SIMD colour conversion, sixteen rows a call as ours; directly into
// 5-6-5, and one row a call, as further peers).
// PCX has no peer here. The suite ends with `speed <ours> vs <theirs> N.NNx`: their CPU time
// over ours, medians where there are repetitions.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "RatioReporter.h"
#include "image/ZarnImage.h"
#include "platform/ddraw.h"
#include "platform/pixels/convert.h"
#include "platform/testing.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

// A landscape-like picture: smooth sky rows and textured ground, 0x00RRGGBB, top row first.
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

// The scene's pixels of one row as blue, green, red (and alpha 255 when four bytes).
Bytes BgrRow(int y, int bytes) {
  Bytes row;
  for (int x = 0; x < kWidth; ++x) {
    const uint32_t c = Scene(x, y);
    row.insert(row.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                           static_cast<uint8_t>(c >> 16)});
    if (bytes == 4) row.push_back(255);
  }
  return row;
}

// TGA run-length packets of one row: runs of equal pixels, literal packets between them.
void TgaPackets(const Bytes& row, int bytes, Bytes* out) {
  const int n = static_cast<int>(row.size()) / bytes;
  auto same = [&](int a, int b) {
    return std::memcmp(&row[a * bytes], &row[b * bytes], bytes) == 0;
  };
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      out->push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out->insert(out->end(), row.begin() + i * bytes, row.begin() + (i + 1) * bytes);
      i += run;
      continue;
    }
    int count = 1;
    while (i + count < n && count < 128 && !(i + count + 1 < n && same(i + count, i + count + 1)))
      ++count;
    out->push_back(static_cast<uint8_t>(count - 1));
    out->insert(out->end(), row.begin() + i * bytes, row.begin() + (i + count) * bytes);
    i += count;
  }
}

// Bottom row first, as most writers store it.
Bytes TgaFile(int depth, bool runLength) {
  Tga t;
  t.imageType = runLength ? 10 : 2;
  t.width = kWidth;
  t.height = kHeight;
  t.depth = static_cast<uint8_t>(depth);
  for (int y = kHeight - 1; y >= 0; --y) {
    const Bytes row = BgrRow(y, depth / 8);
    if (runLength) {
      TgaPackets(row, depth / 8, &t.data);
    } else {
      Append(t.data, row);
    }
  }
  return t.Build();
}

// PackBits of one plane row.
Bytes PackBits(const Bytes& in) {
  Bytes out;
  const int n = static_cast<int>(in.size());
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.insert(out.end(), {static_cast<uint8_t>(257 - run), in[i]});
      i += run;
      continue;
    }
    int count = 1;
    while (i + count < n && count < 128 &&
           !(i + count + 1 < n && in[i + count] == in[i + count + 1]))
      ++count;
    out.push_back(static_cast<uint8_t>(count - 1));
    out.insert(out.end(), in.begin() + i, in.begin() + i + count);
    i += count;
  }
  return out;
}

// Red, green and blue planes, top row first.
Bytes PsdFile(bool packBits) {
  Psd p;
  p.width = kWidth;
  p.height = kHeight;
  p.compression = packBits ? 1 : 0;
  Bytes counts, planes;
  for (int channel = 0; channel < 3; ++channel) {
    for (int y = 0; y < kHeight; ++y) {
      Bytes row;
      for (int x = 0; x < kWidth; ++x)
        row.push_back(static_cast<uint8_t>(Scene(x, y) >> (16 - 8 * channel)));
      if (packBits) {
        const Bytes packed = PackBits(row);
        AppendBe16(counts, static_cast<uint32_t>(packed.size()));
        Append(planes, packed);
      } else {
        Append(planes, row);
      }
    }
  }
  Append(p.image, counts);
  Append(p.image, planes);
  return p.Build();
}

// PCX run-length of one plane line.
void PcxLine(const Bytes& line, Bytes* out) {
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | run));
    out->push_back(line[i]);
    i += run;
  }
}

// 8 bits: the scene in a 3-3-2 palette; 24 bits: red, green and blue planes.
Bytes PcxFile(int bits) {
  Pcx p;
  p.xMax = kWidth - 1;
  p.yMax = kHeight - 1;
  p.planes = bits == 8 ? 1 : 3;
  p.bytesPerLine = kWidth;
  for (int y = 0; y < kHeight; ++y) {
    for (int plane = 0; plane < p.planes; ++plane) {
      Bytes line;
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t c = Scene(x, y);
        line.push_back(
            bits == 8 ? static_cast<uint8_t>((c >> 16 & 0xE0) | (c >> 11 & 0x1C) | (c >> 6 & 0x03))
                      : static_cast<uint8_t>(c >> (16 - 8 * plane)));
      }
      PcxLine(line, &p.lines);
    }
  }
  if (bits == 8) {
    for (int i = 0; i < 256; ++i)
      p.palette.push_back(static_cast<uint32_t>((i >> 5) * 255 / 7) << 16 |
                          static_cast<uint32_t>((i >> 2 & 7) * 255 / 7) << 8 |
                          static_cast<uint32_t>((i & 3) * 255 / 3));
  }
  return p.Build();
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

struct Input {
  const char* name;
  std::function<Bytes()> make;
  const char* peer;  // the case that is the peer's whole way to a 5-6-5 picture, or null
};

const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = {
      {"Tga24Raw", [] { return TgaFile(24, false); }, "Stb"},
      {"Tga32Raw", [] { return TgaFile(32, false); }, "Stb"},
      {"Tga24Rle", [] { return TgaFile(24, true); }, "Stb"},
      {"Tga32Rle", [] { return TgaFile(32, true); }, "Stb"},
      {"PsdRaw", [] { return PsdFile(false); }, "Stb"},
      {"PsdRle", [] { return PsdFile(true); }, "Stb"},
      {"Pcx8", [] { return PcxFile(8); }, nullptr},
      {"Pcx24", [] { return PcxFile(24); }, nullptr},
      {"Bmp24", Bmp24, "Stb"},
      {"Bmp8Rle", Bmp8Rle, "Sdl"},
      {"Jpeg", Jpeg, "Turbo"},
  };
  return inputs;
}

const Bytes& File(int which) {
  static std::vector<Bytes> files = [] {
    std::vector<Bytes> made;
    for (const Input& input : Inputs()) made.push_back(input.make());
    return made;
  }();
  return files[which];
}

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

// The surfaces pictures become must be 5-6-5, or the comparison is of other work.
bool SurfacesAre565() {
  const Bytes& file = File(0);
  ZarnImage image;
  IDirectDrawSurface7* s =
      image.ReadImage(Display(), static_cast<int>(file.size()), file.data(), 1, 0);
  if (!s) return false;
  DDPIXELFORMAT format;
  std::memset(&format, 0, sizeof format);
  format.dwSize = sizeof format;
  const bool is565 = SUCCEEDED(s->GetPixelFormat(&format)) && format.dwRGBBitCount == 16 &&
                     format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0;
  s->Release();
  return is565;
}

void BM_Zarn(benchmark::State& state, int which) {
  const Bytes& file = File(which);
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
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// stb_image's own layout (red first, three or four bytes), then one conversion to 5-6-5.
void BM_Stb(benchmark::State& state, int which) {
  const Bytes& file = File(which);
  std::vector<uint16_t> out(kPixels);
  for (auto _ : state) {
    int w, h, n;
    stbi_uc* rgb = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
    if (!rgb) {
      state.SkipWithError("not read");
      break;
    }
    // stb reports the file's channels but returns PSD pictures with four.
    const bool four = n == 4 || std::memcmp(file.data(), "8BPS", 4) == 0;
    zarn::pixels::ConvertRow(four ? zarn::pixels::Conversion::kRgbx32To565
                                  : zarn::pixels::Conversion::kRgb24To565)(
        rgb, w * h, reinterpret_cast<uint8_t*>(out.data()));
    benchmark::DoNotOptimize(out.data());
    stbi_image_free(rgb);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// SDL's whole way to what ours makes: the picture in a 5-6-5 surface.
void BM_Sdl(benchmark::State& state, int which) {
  const Bytes& file = File(which);
  for (auto _ : state) {
    SDL_Surface* s =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB565, 0);
    benchmark::DoNotOptimize(converted);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(s);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// libjpeg-turbo with its default (accurate integer) DCT and upsampling, as ours decodes.
// Blue-green-red rows take its SIMD colour conversion; then one conversion to 5-6-5.
void Turbo(benchmark::State& state, int which, bool direct565, JDIMENSION rowsPerCall = 16) {
  const Bytes& file = File(which);
  std::vector<uint8_t> rows(static_cast<size_t>(kPixels) * 3);
  std::vector<uint16_t> out(kPixels);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = direct565 ? JCS_RGB565 : JCS_EXT_BGR;
    info.dither_mode = JDITHER_NONE;
    jpeg_start_decompress(&info);
    uint8_t* base = direct565 ? reinterpret_cast<uint8_t*>(out.data()) : rows.data();
    const int pitch = kWidth * (direct565 ? 2 : 3);
    // rowsPerCall rows a call: sixteen, as ours reads them, unless asked otherwise.
    JSAMPROW batch[16];
    while (info.output_scanline < info.output_height) {
      const JDIMENSION first = info.output_scanline;
      const JDIMENSION count = std::min<JDIMENSION>(rowsPerCall, info.output_height - first);
      for (JDIMENSION i = 0; i < count; ++i) batch[i] = base + (first + i) * pitch;
      jpeg_read_scanlines(&info, batch, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!direct565)
      zarn::pixels::ConvertRow(zarn::pixels::Conversion::kBgr24To565)(
          rows.data(), kPixels, reinterpret_cast<uint8_t*>(out.data()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!SurfacesAre565()) {
    std::fprintf(stderr, "pictures do not become 5-6-5 surfaces here\n");
    return 1;
  }
  const std::vector<Input>& inputs = Inputs();
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMicrosecond);
  };
  for (int i = 0; i < static_cast<int>(inputs.size()); ++i) {
    const std::string name = inputs[i].name;
    add(name + "_Zarn", [i](benchmark::State& s) { BM_Zarn(s, i); });
    const std::string peer = inputs[i].peer ? inputs[i].peer : "";
    if (peer == "Stb") add(name + "_Stb", [i](benchmark::State& s) { BM_Stb(s, i); });
    if (peer == "Sdl") add(name + "_Sdl", [i](benchmark::State& s) { BM_Sdl(s, i); });
    if (peer == "Turbo") {
      add(name + "_Turbo", [i](benchmark::State& s) { Turbo(s, i, false); });
      add(name + "_Turbo565", [i](benchmark::State& s) { Turbo(s, i, true); });
      // One row a call, as libjpeg's own example reads.
      add(name + "_TurboByRow", [i](benchmark::State& s) { Turbo(s, i, false, 1); });
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Goals: peer time over ours.
  std::deque<std::string> names;  // the pairs point into it, so it never moves them
  std::vector<RatioReporter::Speed> speeds;
  auto pair = [&](const std::string& ours, const std::string& theirs, double goal) {
    names.push_back(ours);
    const char* a = names.back().c_str();
    names.push_back(theirs);
    speeds.push_back({a, names.back().c_str(), goal});
  };
  for (const Input& input : inputs) {
    if (!input.peer) continue;
    const std::string name = input.name;
    const double goal = name == "Tga24Raw" || name == "Tga32Raw" || name == "PsdRle" ? 1.2
                        : name == "Jpeg"                                             ? 1.0
                                                                                     : 0;
    pair(name + "_Zarn", name + "_" + input.peer, goal);
    if (name == "Jpeg") {
      pair(name + "_Zarn", name + "_Turbo565", 0);
      pair(name + "_Zarn", name + "_TurboByRow", 0);
    }
  }
  reporter.PrintSpeeds(speeds);
  benchmark::Shutdown();
  return 0;
}
