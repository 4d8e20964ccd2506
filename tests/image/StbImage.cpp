/*
 * Decodes an image held in memory with stb_image, forcing three channels, and packs each pixel as
 * 0x00RRGGBB; file reading, HDR and float output are compiled out.
 */
#include "StbImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

std::vector<uint32_t> StbDecode(const std::vector<uint8_t>& file, int* width, int* height) {
  int w = 0, h = 0, channels = 0;
  *width = *height = 0;
  if (file.empty()) return {};
  stbi_uc* rgb =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 3);
  if (!rgb) return {};
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  stbi_image_free(rgb);
  *width = w;
  *height = h;
  return out;
}
