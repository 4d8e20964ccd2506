// makepicture FILE: writes hopper's picture, a 32 x 32 24-bit BMP: a red square with a yellow
// cross, so that findpicture can tell it from the blue screen around it.
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makepicture FILE\n");
    return 2;
  }
  const int size = 32;  // rows of 96 bytes: a multiple of 4, so no padding
  // The file header and a 40-byte info header: 3126 bytes in all, pixels at 54, 32 x 32, one
  // plane, 24 bits, no compression.
  std::vector<uint8_t> bmp = {'B', 'M', 0x36, 0x0C, 0, 0, 0, 0,    0, 0, 54, 0, 0, 0,  40,
                              0,   0,   0,    size, 0, 0, 0, size, 0, 0, 0,  1, 0, 24, 0};
  bmp.resize(54, 0);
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
