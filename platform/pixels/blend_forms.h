// The forms of the blends and shades; dispatch.cpp lists them.
#pragma once

#include "platform/pixels/blend.h"

namespace zarn::pixels {

namespace scalar {
void MixRows(const MixJob& job);
}
namespace sse2 {
void MixRows(const MixJob& job);
}
namespace avx2 {
void MixRows(const MixJob& job);
}

}  // namespace zarn::pixels
