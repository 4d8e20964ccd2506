// findpicture FRAME: prints "X Y" for hopper's picture in a captured frame (a 24-bit BMP): the
// top-left corner of the red pixels, if they make one whole 32 x 32 square with its yellow
// cross. Status 1 and a reason when the picture is not there, 2 for a file it cannot read.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
uint32_t Get(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: findpicture FRAME\n");
    return 2;
  }
  FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && b.size() < (64u << 20);)
    b.insert(b.end(), chunk, chunk + n);
  std::fclose(file);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Get(b, 28, 2) != 24) {
    std::fprintf(stderr, "%s: not a 24-bit BMP\n", argv[1]);
    return 2;
  }
  const uint32_t offset = Get(b, 10, 4);
  const int32_t w = static_cast<int32_t>(Get(b, 18, 4)), h = static_cast<int32_t>(Get(b, 22, 4));
  if (w <= 0 || w > 8192 || h <= 0 || h > 8192) {
    std::fprintf(stderr, "%s: a size of %d x %d\n", argv[1], w, h);
    return 2;
  }
  const size_t pitch = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (offset > b.size() || (b.size() - offset) / pitch < static_cast<size_t>(h)) {
    std::fprintf(stderr, "%s: cut short\n", argv[1]);
    return 2;
  }
  // 'r' red, 'y' yellow, '.' anything else; rows top-down.
  auto at = [&](int x, int y) {
    const size_t p = offset + static_cast<size_t>(h - 1 - y) * pitch + static_cast<size_t>(x) * 3;
    const int blue = b[p], green = b[p + 1], red = b[p + 2];
    if (red > 200 && blue < 60) return green < 60 ? 'r' : green > 200 ? 'y' : '.';
    return '.';
  };
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y) != '.') {
        if (x < left) left = x;
        if (y < top) top = y;
        if (x > right) right = x;
        if (y > bottom) bottom = y;
      }
  if (right < 0) {
    std::fprintf(stderr, "%s: no picture in the frame\n", argv[1]);
    return 1;
  }
  if (right - left != 31 || bottom - top != 31) {
    std::fprintf(stderr, "%s: the picture covers %d x %d, not 32 x 32\n", argv[1], right - left + 1,
                 bottom - top + 1);
    return 1;
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool cross = (x >= 14 && x < 18) || (y >= 14 && y < 18);
      if (at(left + x, top + y) != (cross ? 'y' : 'r')) {
        std::fprintf(stderr, "%s: pixel (%d, %d) of the picture is wrong\n", argv[1], x, y);
        return 1;
      }
    }
  std::printf("%d %d\n", left, top);
  return 0;
}
