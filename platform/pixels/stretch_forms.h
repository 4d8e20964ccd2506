// The forms of the stretch rows; stretch.cpp picks one.
#pragma once

#include "platform/pixels/stretch.h"

namespace zarn::pixels {

namespace scalar {
void Stretch(const StretchJob& job);
}  // namespace scalar

namespace ssse3 {
void Stretch(const StretchJob& job);
}  // namespace ssse3

}  // namespace zarn::pixels
