// Off-screen surfaces of the engine's memory types, shared by the display's surfaces and the
// images that make their own.
#pragma once

#include <cstring>

#include "platform/ddraw.h"

// The caps of a memory type: 0 video memory, 1 system memory, anything else wherever the
// display puts it. Compared as a whole, so a BYTE and an int of the same value agree.
inline DWORD CapsOfMemoryType(int memType) {
  if (memType == 0) return DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  if (memType == 1) return DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  return DDSCAPS_OFFSCREENPLAIN;
}

// The description of a plain off-screen surface of that size and memory type.
inline DDSURFACEDESC2 OffscreenDesc(int width, int height, int memType) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = CapsOfMemoryType(memType);
  return desc;
}
