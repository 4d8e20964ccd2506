#include "host/common/scaling.h"

#include <algorithm>

namespace zarn::host {

FramePlace PlaceFrame(int frameW, int frameH, int outW, int outH, Scaling scaling, int maxSide) {
  FramePlace place;
  if (frameW <= 0 || frameH <= 0 || outW <= 0 || outH <= 0) return place;
  const long fw = frameW, fh = frameH, ow = outW, oh = outH;
  const long whole = std::min(ow / fw, oh / fh);
  long w, h;
  if (scaling == Scaling::Whole && whole >= 1) {
    w = fw * whole;
    h = fh * whole;
  } else if (ow * fh > oh * fw) {  // the output is wider: the height decides
    h = oh;
    w = std::max(1L, oh * fw / fh);
  } else {
    w = ow;
    h = std::max(1L, ow * fh / fw);
  }
  // The smallest whole multiple that reaches the final size, so smoothing only ever shrinks.
  long multiple = std::max((w + fw - 1) / fw, (h + fh - 1) / fh);
  const long fits = std::max(1L, std::min(maxSide / fw, maxSide / fh));
  multiple = std::clamp(multiple, 1L, fits);
  place.w = static_cast<int>(w);
  place.h = static_cast<int>(h);
  place.x = static_cast<int>((ow - w) / 2);
  place.y = static_cast<int>((oh - h) / 2);
  place.multiple = static_cast<int>(multiple);
  return place;
}

}  // namespace zarn::host
