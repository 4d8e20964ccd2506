// The five pixel formats surfaces live in, and how each is described to callers.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "platform/ddraw.h"

namespace zarn::ddraw {

// A surface's format is one of the host's layouts, so frames reach the host unconverted.
using Layout = host::PixelLayout;

inline int BytesOf(Layout layout) {
  switch (layout) {
    case Layout::Indexed8: return 1;
    case Layout::Rgb555:
    case Layout::Rgb565: return 2;
    case Layout::Rgb888: return 3;
    case Layout::Xrgb8888: return 4;
  }
  return 1;
}
// 8, 16, 24 or 32, as dwRGBBitCount reports it (5-5-5 counts 16).
int BitCountOf(Layout layout);
void Describe(Layout layout, DDPIXELFORMAT* out);
// The layout a description names; false for anything we do not have.
bool LayoutOf(const DDPIXELFORMAT& format, Layout* out);
// The layout of a display mode of this depth on this machine (16 bits follow the host's
// ZARN_PIXEL_FORMAT); false for depths we do not have.
bool LayoutOfDepth(int bitsPerPixel, Layout* out);
// The desktop's layout: 16 bits in the host's layout, or 32 bits when it says 32.
Layout DesktopLayout();
// Bytes per row: the row rounded up to 16 bytes, so rows stay aligned and tiny surfaces
// still have 4 bytes to read.
long PitchOf(Layout layout, int width);
// What fresh and restored surface memory holds when a test asks for poison (magenta, so a
// missing draw shows); black otherwise.
uint32_t PoisonOf(Layout layout);

}  // namespace zarn::ddraw
