// Where a frame goes in a window or desktop of another size. Every game pixel is shown at
// one size: the largest whole multiple that fits, centred on black, or (Scaling::Fill) as
// large as fits, enlarged by a whole multiple first and smoothed only to the final size.
#pragma once

#include "host/host.h"

namespace zarn::host {

struct FramePlace {
  int x = 0, y = 0, w = 0, h = 0;  // the frame's rectangle in the output
  int multiple = 1;                // the whole enlargement before any smoothing
  // True when the whole enlargement is the final size: no smoothing at all.
  bool Exact(int frameW, int frameH) const {
    return w == frameW * multiple && h == frameH * multiple;
  }
};

// The place of a frame of frameW x frameH in an output of outW x outH. `maxSide` bounds the
// enlarged frame's sides (the largest texture the display takes); the multiple is lowered
// to stay within it. An output smaller than the frame shows it shrunk to fit (Fill).
FramePlace PlaceFrame(int frameW, int frameH, int outW, int outH, Scaling scaling,
                      int maxSide = 1 << 14);

}  // namespace zarn::host
