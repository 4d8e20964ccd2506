// Any bytes as a map file: loaded with its animation block into a map on a small tile sheet,
// drawn, its animations resolved, then written and read back, which must give the same map.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "map/ZarnMap.h"
#include "platform/testing.h"
#include "sprite/ZarnTile.h"

namespace {

ZarnScreen* screen = nullptr;
ZarnTile* tiles = nullptr;
ZarnSurface* dest = nullptr;
std::string mapPath;

// A 24-bit picture of 16 x 4 pixels: four 4 x 4 blocks.
std::vector<uint8_t> SheetPicture() {
  const int w = 16, h = 4, row = w * 3;
  std::vector<uint8_t> b(54 + row * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37);
  return b;
}

int32_t Read32(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < size; ++i)
    v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::testing::UseHeadless();
  screen = new ZarnScreen;
  std::vector<uint8_t> picture = SheetPicture();
  tiles = new ZarnTile;
  if (tiles->Create(screen, static_cast<LONG>(picture.size()), picture.data(), 4, 4, 0, 1) != 1)
    std::abort();
  tiles->SetColorKey();
  dest = new ZarnSurface;
  if (dest->Create(screen, 24, 20, 1) != 0) std::abort();
  mapPath = "/tmp/map_fuzzer_" + std::to_string(static_cast<long>(getpid())) + ".map";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(mapPath.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  ZarnMap map(tiles, screen);
  if (!map.Load(mapPath.c_str())) return 0;

  // Draw from a position the input chooses (also outside the map), keyed and opaque.
  map.SetViewTiles(6, 5);
  map.MoveTo(Read32(data, size, 0) % 64 - 16, Read32(data, size, 4) % 64 - 16);
  map.Draw(dest, 100, 1);
  map.Draw(dest, 0, 0);
  const RECT clip{2, 2, 20, 18};
  map.DrawClipped(dest, &clip);
  for (int i = 0; i < 3; ++i) {
    for (int a = 0; a < tiles->GetAnimCount() && a < 64; ++a) (void)tiles->GetAnimTile(-1 - a);
    map.Animate();
  }

  // Written and read back, the map and its animations are the same.
  char* saved = nullptr;
  size_t savedSize = 0;
  FILE* out = open_memstream(&saved, &savedSize);
  if (!out) return 0;
  const int written = map.WriteTo(out) && tiles->SaveAnims(out);
  std::fclose(out);
  if (!written) std::abort();
  FILE* in = fmemopen(saved, savedSize, "rb");
  ZarnMap copy(nullptr, screen);
  ZarnTile anims;
  if (!in || copy.ReadFrom(in) != 1 || anims.LoadAnims(in) != 1) std::abort();
  std::fclose(in);
  std::free(saved);
  if (copy.GetWidth() != map.GetWidth() || copy.GetHeight() != map.GetHeight() ||
      anims.GetAnimCount() != tiles->GetAnimCount())
    std::abort();
  // Rows of zero columns hold nothing to compare, however many there are.
  for (int r = 0; map.GetWidth() > 0 && r < map.GetHeight(); ++r)
    for (int c = 0; c < map.GetWidth(); ++c)
      if (copy.GetTile(c, r) != map.GetTile(c, r)) std::abort();
  return 0;
}
