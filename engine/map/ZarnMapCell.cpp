/*
 * Writes a cell's value as four little-endian bytes built by shifts, so the file is the same on
 * any host byte order, and reads it back the same way; each returns 1 when the whole item moved,
 * or 0 for a null file or a short transfer, which leaves value as it was.
 */
#include "map/ZarnMapCell.h"

ZarnMapCell::~ZarnMapCell() = default;

int ZarnMapCell::WriteTo(FILE* file) {
  if (!file) return 0;
  const uint32_t v = static_cast<uint32_t>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 24)};
  return std::fwrite(bytes, 4, 1, file) == 1 ? 1 : 0;
}

int ZarnMapCell::ReadFrom(FILE* file) {
  if (!file) return 0;
  unsigned char b[4];
  if (std::fread(b, 4, 1, file) != 1) return 0;
  value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return 1;
}

void ZarnMapCell::SetTile(int v) { value = v; }
