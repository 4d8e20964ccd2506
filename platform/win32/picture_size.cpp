#include "platform/picture_size.h"

#include "platform/testing.h"
#include "win32/internal.h"

namespace zarn {
namespace {

PictureSizeLimit gLimit{kPictureMaxSide, kPictureMaxPixels};

void ResetLimit() { gLimit = {kPictureMaxSide, kPictureMaxPixels}; }
const bool kResetRegistered = (win32::AddResetHook(ResetLimit), true);

}  // namespace

PictureSizeLimit CurrentPictureSizeLimit() { return gLimit; }

bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= gLimit.maxSide && height <= gLimit.maxSide &&
         width * height <= gLimit.maxPixels;
}

namespace testing {
void SetPictureSizeLimit(int64_t maxSide, int64_t maxPixels) {
  // Only ever lower: the display holds no more than the fixed limit.
  gLimit.maxSide = maxSide < kPictureMaxSide ? maxSide : kPictureMaxSide;
  gLimit.maxPixels = maxPixels < kPictureMaxPixels ? maxPixels : kPictureMaxPixels;
}
}  // namespace testing

}  // namespace zarn
