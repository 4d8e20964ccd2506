// What a game should show, worked out from its data files alone: a 640 x 480 frame of the
// display's values (5-6-5, or 5-5-5 on such a display) with a tile map drawn through its sheet
// (wrapping, colour-keyed) at a scroll position and sprite frames over it. Shared by the
// end-to-end tests of the tile-map games and luvo.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "GameRun.h"
#include "LittleEndian.h"

namespace map_scene {

struct MapFile {
  int cols = 0;
  int rows = 0;
  std::vector<int32_t> cells;  // row by row
  int32_t At(int col, int row) const { return cells[static_cast<size_t>(row) * cols + col]; }
  void Set(int col, int row, int32_t v) { cells[static_cast<size_t>(row) * cols + col] = v; }
};

inline MapFile EmptyMap(int cols, int rows) {
  MapFile m;
  m.cols = cols;
  m.rows = rows;
  m.cells.assign(static_cast<size_t>(cols) * rows, 0);
  return m;
}

inline bool ReadMap(const std::string& path, MapFile* out) {
  const std::vector<uint8_t> b = test_support::ReadFileBytes(path);
  if (b.size() < 8) return false;
  const int32_t cols = static_cast<int32_t>(game_run::Le32(b, 0));
  const int32_t rows = static_cast<int32_t>(game_run::Le32(b, 4));
  if (cols <= 0 || rows <= 0 || b.size() < 8 + 4 * static_cast<size_t>(cols) * rows) return false;
  out->cols = cols;
  out->rows = rows;
  out->cells.resize(static_cast<size_t>(cols) * rows);
  for (size_t i = 0; i < out->cells.size(); ++i)
    out->cells[i] = static_cast<int32_t>(game_run::Le32(b, 8 + 4 * i));
  return true;
}

// Header and cells, then an empty animation block.
inline bool WriteMap(const std::string& path, const MapFile& map) {
  std::vector<int32_t> words{map.cols, map.rows};
  words.insert(words.end(), map.cells.begin(), map.cells.end());
  words.push_back(0);
  std::vector<uint8_t> b;
  for (int32_t w : words) test_support::AppendLe32(b, static_cast<uint32_t>(w));
  return test_support::WriteFileBytes(path, b);
}

// A picture cut into equal blocks, row by row; its top-left pixel is the colour key. Its
// values, and the key, are those of the display layout it is loaded for.
struct Sheet {
  game_run::Picture picture;
  int blockWidth = 0;
  int blockHeight = 0;
  int blockCount = 0;
  bool Load(const std::string& path, int bw, int bh, int count, int layout = 565) {
    blockWidth = bw;
    blockHeight = bh;
    blockCount = count;
    picture.layout = layout;
    return game_run::ReadBmp24(path, &picture) && picture.width >= bw;
  }
  uint16_t Key() const { return picture.Value(0, 0); }
  // The pixel (u, v) of a block, or false where the key shows through.
  bool Pixel(int block, int u, int v, uint16_t* out) const {
    const int perRow = picture.width / blockWidth;
    const int x = block % perRow * blockWidth + u, y = block / perRow * blockHeight + v;
    if (x >= picture.width || y >= picture.height) return false;
    *out = picture.Value(x, y);
    return *out != Key();
  }
};

// The scene holds values of one display layout; it compares only with frames shown in it.
class Scene {
 public:
  explicit Scene(uint16_t background = 0, int layout = 565)
      : layout_(layout), pixels_(640 * 480, background) {}

  // The map's cells from the scroll position on, repeating in both directions; values 1 to
  // the block count - 1 are drawn.
  void DrawMap(const MapFile& map, const Sheet& sheet, int posX, int posY) {
    const int tw = sheet.blockWidth, th = sheet.blockHeight;
    for (int sy = 0; sy < 480; ++sy)
      for (int sx = 0; sx < 640; ++sx) {
        const int mx = posX + sx, my = posY + sy;
        const int col = mx / tw % map.cols, row = my / th % map.rows;
        const int32_t v = map.At(col, row);
        uint16_t p;
        if (v >= 1 && v < sheet.blockCount && sheet.Pixel(v, mx % tw, my % th, &p)) Put(sx, sy, p);
      }
  }

  // A block of the sheet with its top-left corner at screen (x, y), clipped to the screen.
  void DrawBlock(const Sheet& sheet, int block, int x, int y) {
    for (int v = 0; v < sheet.blockHeight; ++v)
      for (int u = 0; u < sheet.blockWidth; ++u) {
        uint16_t p;
        if (sheet.Pixel(block, u, v, &p)) Put(x + u, y + v, p);
      }
  }

  // Pixels of `shown` that differ from the scene, with the first few described in `where`.
  long Differences(const game_run::Picture& shown, std::string* where = nullptr) const {
    if (shown.width != 640 || shown.height != 480 || shown.layout != layout_) return 640 * 480;
    long wrong = 0;
    std::ostringstream text;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint16_t want = pixels_[static_cast<size_t>(y) * 640 + x];
        if (shown.Value(x, y) == want && shown.OfItsLayout(x, y)) continue;
        if (wrong++ < 4)
          text << " (" << x << "," << y << ") shown " << std::hex << shown.Value(x, y) << " want "
               << want << std::dec;
      }
    if (where) *where = text.str();
    return wrong;
  }

 private:
  void Put(int x, int y, uint16_t p) {
    if (x >= 0 && x < 640 && y >= 0 && y < 480) pixels_[static_cast<size_t>(y) * 640 + x] = p;
  }
  int layout_;
  std::vector<uint16_t> pixels_;
};

}  // namespace map_scene
