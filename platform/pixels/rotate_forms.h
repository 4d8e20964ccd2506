// The forms of the rotated spans; rotate.cpp picks one.
#pragma once

#include "platform/pixels/rotate.h"

namespace zarn::pixels {

namespace scalar {
RotatedRowFn RotatedRowFor(int bytes, bool keyed);
}
namespace avx2 {
RotatedRowFn RotatedRowFor(int bytes, bool keyed);
}

}  // namespace zarn::pixels
