// Any bytes as a map file, loaded with its animation block into a map on a small tile sheet.
// A failed load must leave map and sheet as they were; a good one must hold exactly what the
// bytes say (read here independently of the engine), draw, resolve its animations, and write
// back the very bytes it was read from.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct Anim {
  int32_t delay, pause, reserved, pingPong;
  std::vector<int32_t> frames;
  bool operator==(const Anim& o) const {
    return delay == o.delay && pause == o.pause && reserved == o.reserved &&
           pingPong == o.pingPong && frames == o.frames;
  }
};

std::vector<Anim> AnimsOf(ZarnTile* sheet) {
  std::vector<Anim> out;
  for (int i = 0; i < sheet->GetAnimCount(); ++i) {
    const TileAnim* a = sheet->GetAnim(i);
    out.push_back({a->delay, a->pause, a->reserved, a->pingPong,
                   std::vector<int32_t>(a->frames, a->frames + a->frameCount)});
  }
  return out;
}

// What a whole map file says, read straight from its bytes; false where the bytes end early.
struct MapFile {
  int32_t cols = 0, rows = 0;
  std::vector<Anim> anims;
  size_t end = 0;  // bytes of header, cells and animation block
};

bool Parse(const uint8_t* data, size_t size, MapFile* out) {
  if (size < 8) return false;
  out->cols = Read32(data, size, 0);
  out->rows = Read32(data, size, 4);
  if (out->cols < 0 || out->rows < 0) return false;
  const uint64_t cells = static_cast<uint64_t>(out->cols) * static_cast<uint64_t>(out->rows);
  if (cells > (size - 8) / 4) return false;
  size_t at = 8 + 4 * static_cast<size_t>(cells);
  out->end = at;
  if (at == size) return true;  // no animation block
  if (size - at < 4) return false;
  const int32_t count = Read32(data, size, at);
  at += 4;
  if (count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (size - at < 24) return false;
    Anim a{Read32(data, size, at),
           Read32(data, size, at + 4),
           Read32(data, size, at + 8),
           Read32(data, size, at + 12),
           {}};
    const int32_t frames = Read32(data, size, at + 20);
    at += 24;
    if (frames < 0 || static_cast<uint64_t>(frames) > (size - at) / 4) return false;
    for (int32_t k = 0; k < frames; ++k, at += 4) a.frames.push_back(Read32(data, size, at));
    out->anims.push_back(a);
  }
  out->end = at;
  return true;
}

// The bytes a save of that file writes: the same, with each record's pointer slot 0 and an
// empty animation block where there was none.
std::vector<uint8_t> Resaved(const uint8_t* data, const MapFile& file) {
  std::vector<uint8_t> out(data, data + file.end);
  const size_t cellsEnd = 8 + 4 * static_cast<size_t>(file.cols) * static_cast<size_t>(file.rows);
  if (file.end == cellsEnd) {
    out.insert(out.end(), 4, 0);
    return out;
  }
  size_t at = cellsEnd + 4;
  for (const Anim& a : file.anims) {
    for (size_t i = 16; i < 20; ++i) out[at + i] = 0;
    at += 24 + 4 * a.frames.size();
  }
  return out;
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

  // A map and sheet with something in them, so that a failed load can be seen to keep it.
  ZarnMap map(tiles, screen);
  if (map.Create(3, 2, 7) != 1) std::abort();
  map.SetTile(2, 1, -1);
  const std::vector<Anim> before = AnimsOf(tiles);
  if (!map.Load(mapPath.c_str())) {
    if (map.GetWidth() != 3 || map.GetHeight() != 2 || map.GetCellCount() != 6 ||
        map.GetTile(0, 0) != 7 || map.GetTile(2, 1) != -1 || AnimsOf(tiles) != before)
      std::abort();
    return 0;
  }
  MapFile file;
  if (!Parse(data, size, &file)) std::abort();  // loaded what the bytes do not hold
  if (map.GetWidth() != file.cols || map.GetHeight() != file.rows || AnimsOf(tiles) != file.anims)
    std::abort();
  // Rows of zero columns hold nothing to compare, however many there are.
  for (int r = 0; file.cols > 0 && r < file.rows; ++r)
    for (int c = 0; c < file.cols; ++c)
      if (map.GetTile(c, r) != Read32(data, size, 8 + 4 * (static_cast<size_t>(r) * file.cols + c)))
        std::abort();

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

  // Written back, the bytes are those read.
  char* saved = nullptr;
  size_t savedSize = 0;
  FILE* out = open_memstream(&saved, &savedSize);
  if (!out) return 0;
  const int written = map.WriteTo(out) && tiles->SaveAnims(out);
  std::fclose(out);
  const std::vector<uint8_t> expected = Resaved(data, file);
  if (!written || savedSize != expected.size() ||
      (savedSize && std::memcmp(saved, expected.data(), savedSize) != 0))
    std::abort();
  std::free(saved);
  return 0;
}
