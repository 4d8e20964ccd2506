// makepicture FILE: writes hopper's picture, a 32 x 32 24-bit BMP: a red square with a yellow
// cross, so that findpicture can tell it from the blue screen around it.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makepicture FILE\n");
    return 2;
  }
  const int size = 32, rowBytes = size * 3;  // 96: a multiple of 4, so no row padding
  std::vector<uint8_t> bmp;
  bmp.push_back('B');
  bmp.push_back('M');
  Put32(bmp, 54 + rowBytes * size);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, size);
  Put32(bmp, size);
  Put16(bmp, 1);
  Put16(bmp, 24);
  for (int i = 0; i < 6; ++i) Put32(bmp, 0);
  for (int y = size - 1; y >= 0; --y) {  // bottom-up
    for (int x = 0; x < size; ++x) {
      const bool cross = (x >= 14 && x < 18) || (y >= 14 && y < 18);
      bmp.push_back(0);                // blue
      bmp.push_back(cross ? 255 : 0);  // green
      bmp.push_back(255);              // red
    }
  }
  FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}
