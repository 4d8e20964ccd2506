// The forms of the stretch rows; dispatch.cpp lists them.
#pragma once

#include "platform/pixels/stretch.h"

namespace zarn::pixels {

namespace scalar {
void Stretch(const StretchJob& job);
}  // namespace scalar

namespace ssse3 {
// 8-, 16- and 32-bit pixels.
void Stretch(const StretchJob& job);
}  // namespace ssse3

}  // namespace zarn::pixels
