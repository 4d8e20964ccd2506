// Positions, sizes and offsets are int32 fields, but their sums are taken in 64 bits and
// brought back saturated, so that no input overflows them: a position pushed past the largest
// int stays there, beyond every surface and map.
#pragma once

#include <cstdint>
#include <limits>

namespace zarn {

inline int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Truncating division of a 64-bit position by a tile size of at least 1, saturated.
inline int32_t CellOf(int64_t position, int64_t tile) { return Saturate(position / tile); }

}  // namespace zarn
