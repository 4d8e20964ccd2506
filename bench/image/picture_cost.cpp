// What one picture file costs to load: wall time and peak memory, each file in a process of
// its own. `picture_cost FILE...` measures the given files; `picture_cost --bombs DIR` first
// writes into DIR small files whose headers promise far more than their size (flat pictures
// coded with arithmetic coding, many scans, a run-length BMP that is only its end code) and
// measures those. The goal printed beside each: a file under 64 KiB takes at most 1 s and
// three times its surface plus 64 MiB, and one that is refused less than 64 MiB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After the headers it needs declared first.
#include <jpeglib.h>

#include "image/ZarnImage.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Loads one file into a surface of the headless display's 5-6-5 format and prints
// "width height" (0 0 when refused) on standard output.
int LoadOne(const char* path) {
  zarn::testing::UseHeadless();
  IDirectDraw* first = nullptr;
  IDirectDraw7* dd = nullptr;
  if (FAILED(DirectDrawCreate(nullptr, &first, nullptr)) || !first) return 1;
  first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd));
  first->Release();
  if (!dd) return 1;
  ZarnImage image;
  IDirectDrawSurface7* surface = image.ReadImage(dd, path, 1, ZarnImageTypeDetect);
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  if (surface && SUCCEEDED(surface->GetSurfaceDesc(&desc))) {
    std::printf("%lu %lu\n", static_cast<unsigned long>(desc.dwWidth),
                static_cast<unsigned long>(desc.dwHeight));
  } else {
    std::printf("0 0\n");
  }
  if (surface) surface->Release();
  dd->Release();
  return 0;
}

void Measure(const char* self, const std::string& path) {
  FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    std::printf("%-28s cannot be opened\n", path.c_str());
    return;
  }
  std::fseek(probe, 0, SEEK_END);
  const long bytes = std::ftell(probe);
  std::fclose(probe);

  int out[2];
  if (pipe(out) != 0) return;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(self, self, "--one", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char text[64] = {};
  ssize_t got = read(out[0], text, sizeof(text) - 1);
  close(out[0]);
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsigned long w = 0, h = 0;
  if (got <= 0 || std::sscanf(text, "%lu %lu", &w, &h) != 2) {
    std::printf("%-28s failed (status %d)\n", path.c_str(), status);
    return;
  }
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;
  const double surface = static_cast<double>(w) * h * 2 / kMiB;
  const double allowed = w ? 3 * surface + 64 : 64;
  const bool small = bytes < 64 * 1024;
  const bool met = !small || (seconds <= 1.0 && (w ? peak <= allowed : peak < allowed));
  char result[32];
  if (w)
    std::snprintf(result, sizeof(result), "%lu x %lu", w, h);
  else
    std::snprintf(result, sizeof(result), "refused");
  std::printf("%-28s %9ld bytes  %-13s %7.3f s  %8.1f MiB  (goal %s%.0f MiB) %s\n", path.c_str(),
              bytes, result, seconds, peak, w ? "<= " : "< ", allowed,
              !small ? ""
              : met  ? "met"
                     : "MISSED");
}

// A flat grey JPEG of side x side with arithmetic coding: scans 0 sequential, 1 libjpeg's
// progressive script, more: that many scans of a progression that codes each coefficient on
// its own, one bit at a time.
bool WriteJpeg(const std::string& path, int side, int scans) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(side);
  c.image_height = static_cast<JDIMENSION>(side);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  c.arith_code = TRUE;
  std::vector<jpeg_scan_info> script;
  if (scans == 1) jpeg_simple_progression(&c);
  if (scans > 1) {
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64 && static_cast<int>(script.size()) < scans; ++k) {
      script.push_back({1, {0}, k, k, 0, 10});
      for (int ah = 10; ah > 0 && static_cast<int>(script.size()) < scans; --ah)
        script.push_back({1, {0}, k, k, ah, ah - 1});
    }
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(side), 128);
  JSAMPROW p = row.data();
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &p, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0;
}

// An 8-bit run-length BMP of side x side whose data is only the end-of-bitmap code.
bool WriteEmptyRle(const std::string& path, uint32_t side) {
  std::vector<uint8_t> b(14 + 40 + 256 * 4 + 2, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 14 + 40 + 256 * 4);
  put32(14, 40);
  put32(18, side);
  put32(22, side);
  b[26] = 1;
  b[28] = 8;
  put32(30, 1);  // BI_RLE8
  put32(34, 2);
  put32(46, 256);
  for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
  b[b.size() - 1] = 1;  // 00 01
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--one") == 0) return LoadOne(argv[2]);
  std::vector<std::string> files;
  if (argc == 3 && std::strcmp(argv[1], "--bombs") == 0) {
    const std::string dir = argv[2];
    const struct {
      const char* name;
      int side;
      int scans;
    } jpegs[] = {{"flat-9400-progressive.jpg", 9400, 1},
                 {"flat-8192-progressive.jpg", 8192, 1},
                 {"flat-8192-694-scans.jpg", 8192, 694}};
    for (const auto& j : jpegs) {
      files.push_back(dir + "/" + j.name);
      if (!WriteJpeg(files.back(), j.side, j.scans)) return 1;
    }
    for (uint32_t side : {8192u, 16384u}) {
      files.push_back(dir + "/empty-rle-" + std::to_string(side) + ".bmp");
      if (!WriteEmptyRle(files.back(), side)) return 1;
    }
  } else {
    for (int i = 1; i < argc; ++i) files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s FILE... | --bombs DIR\n", argv[0]);
    return 2;
  }
  setenv("ZARN_HOST", "headless", 1);
  for (const std::string& f : files) Measure(argv[0], f);
  return 0;
}
