// The largest picture taken from outside: what the display can hold, 16384 pixels a side and
// 64 Mi pixels in all (a 32-bit surface of 256 MiB, the most a transfer moves). Every reader
// of pictures checks the size its header gives against it before it decodes or allocates
// anything, so a lying header costs nothing.
#pragma once

#include <cstdint>

namespace zarn {

constexpr int64_t kPictureMaxSide = 16384;
constexpr int64_t kPictureMaxPixels = int64_t{64} << 20;

struct PictureSizeLimit {
  int64_t maxSide;
  int64_t maxPixels;
};

// The limit in force: the one above, unless a test or a fuzzer has lowered it
// (testing::SetPictureSizeLimit).
PictureSizeLimit CurrentPictureSizeLimit();

// Both sides positive and the picture within the limit in force.
bool PictureSizeAllowed(int64_t width, int64_t height);

}  // namespace zarn
