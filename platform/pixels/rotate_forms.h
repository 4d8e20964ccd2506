// The forms of the rotated spans; dispatch.cpp lists them.
#pragma once

#include "platform/pixels/rotate.h"

namespace zarn::pixels {

namespace scalar {
RotatedRowFn RotatedRowFor(int bytes, bool keyed);
}
namespace avx2 {
// 8-, 16- and 32-bit pixels.
RotatedRowFn RotatedRowFor(int bytes, bool keyed);
}  // namespace avx2

}  // namespace zarn::pixels
