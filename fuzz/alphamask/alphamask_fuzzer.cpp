// Any bytes as an alpha-mask file: loaded onto a surface whose size the file's header names
// (bounded, so that most inputs reach the mask itself), then drawn with BlitMasked.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/testing.h"

namespace {

ZarnScreen* screen = nullptr;
ZarnSurface* dest = nullptr;
std::string maskPath;

uint32_t Read32(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < size; ++i)
    v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::testing::UseHeadless();
  screen = new ZarnScreen;
  dest = new ZarnSurface;
  dest->Create(screen, 64, 64, 1);
  maskPath = "/tmp/zarn-alphamask-" + std::to_string(getpid()) + ".msk";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(maskPath.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  // Mostly the size the header asks for, sometimes another one.
  int w = static_cast<int>(Read32(data, size, 0) % 64) + 1;
  int h = static_cast<int>(Read32(data, size, 4) % 64) + 1;
  if (size > 8 && (data[8] & 0x0F) == 0) w += 1;

  ZarnSurface source;
  if (source.Create(screen, w, h, 1) != 0) return 0;
  source.Fill(0x1234);
  source.SetColorKey(0);
  int loaded = source.LoadAlphaMask(maskPath.c_str());
  if (loaded) {
    // A second load keeps the first mask.
    source.LoadAlphaMask(maskPath.c_str());
  }
  int x = size ? data[size - 1] % 80 - 8 : 0;
  source.BlitMasked(dest, x, 3, nullptr);
  ZarnSurface copy(source);
  copy.BlitMasked(dest, -5, -5, nullptr);
  return 0;
}
