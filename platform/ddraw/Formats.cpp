/*
 * Maps the five layouts to and from the DDPIXELFORMAT descriptions callers see. It picks a layout
 * for a display depth, or for the desktop, from the host's pixel format setting, and derives row
 * pitch and poison fill values. LayoutOf recognises a description by building each known one with
 * Describe and comparing the two.
 */
#include "ddraw/Formats.h"

#include <cstring>

namespace zarn::ddraw {

int BitCountOf(Layout layout) { return BytesOf(layout) * 8; }

void Describe(Layout layout, DDPIXELFORMAT* out) {
  // Zeroed first, so fields a layout leaves unset, such as the Indexed8 masks, read as 0.
  std::memset(out, 0, sizeof *out);
  out->dwSize = sizeof *out;
  out->dwRGBBitCount = static_cast<DWORD>(BitCountOf(layout));
  switch (layout) {
    case Layout::Indexed8: out->dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8; break;
    case Layout::Rgb555:
      out->dwFlags = DDPF_RGB;
      out->dwRBitMask = 0x7C00;
      out->dwGBitMask = 0x03E0;
      out->dwBBitMask = 0x001F;
      break;
    case Layout::Rgb565:
      out->dwFlags = DDPF_RGB;
      out->dwRBitMask = 0xF800;
      out->dwGBitMask = 0x07E0;
      out->dwBBitMask = 0x001F;
      break;
    case Layout::Rgb888:
    // Both share these masks; only dwRGBBitCount tells them apart.
    case Layout::Xrgb8888:
      out->dwFlags = DDPF_RGB;
      out->dwRBitMask = 0xFF0000;
      out->dwGBitMask = 0x00FF00;
      out->dwBBitMask = 0x0000FF;
      break;
  }
}

bool LayoutOf(const DDPIXELFORMAT& format, Layout* out) {
  static const Layout kAll[] = {Layout::Indexed8, Layout::Rgb555, Layout::Rgb565, Layout::Rgb888,
                                Layout::Xrgb8888};
  for (Layout layout : kAll) {
    DDPIXELFORMAT known;
    Describe(layout, &known);
    if (format.dwRGBBitCount != known.dwRGBBitCount) continue;
    // An 8-bit description matches on its palette flag alone, with masks ignored. Each RGB layout
    // needs DDPF_RGB plus all three masks equal, so 16-bit 555 and 565 are told apart by their
    // masks.
    if (layout == Layout::Indexed8) {
      if (!(format.dwFlags & DDPF_PALETTEINDEXED8)) continue;
    } else if (!(format.dwFlags & DDPF_RGB) || format.dwRBitMask != known.dwRBitMask ||
               format.dwGBitMask != known.dwGBitMask || format.dwBBitMask != known.dwBBitMask) {
      continue;
    }
    *out = layout;
    return true;
  }
  return false;
}

bool LayoutOfDepth(int bitsPerPixel, Layout* out) {
  switch (bitsPerPixel) {
    case 8: *out = Layout::Indexed8; return true;
    case 16:
      *out = host::CurrentSettings().pixelFormat == 555 ? Layout::Rgb555 : Layout::Rgb565;
      return true;
    case 24: *out = Layout::Rgb888; return true;
    case 32: *out = Layout::Xrgb8888; return true;
    default: return false;
  }
}

Layout DesktopLayout() {
  switch (host::CurrentSettings().pixelFormat) {
    case 555: return Layout::Rgb555;
    case 32: return Layout::Xrgb8888;
    default: return Layout::Rgb565;
  }
}

long PitchOf(Layout layout, int width) {
  long row = static_cast<long>(width) * BytesOf(layout);
  // Rounds up to a multiple of 16. Rgb888 at width 5 is 15 bytes, giving 16; Indexed8 at width 1
  // also gives 16.
  return (row + 15) & ~15L;
}

uint32_t PoisonOf(Layout layout) {
  switch (layout) {
    case Layout::Indexed8: return 0xE3;
    case Layout::Rgb555: return 0x7C1F;
    case Layout::Rgb565: return 0xF81F;
    case Layout::Rgb888:
    case Layout::Xrgb8888: return 0xFF00FF;
  }
  return 0;
}

}  // namespace zarn::ddraw
