// JPEG files through the platform's picture loader: the loaded picture draws itself into the
// new surface; no bitmap or pixel buffer of this reader's own is made.
#pragma once

#include "image/ZarnImageBase.h"
#include "platform/ole.h"

class ZarnImageJPG : public ZarnImageBase {
 public:
  ZarnImageJPG() = default;
  ~ZarnImageJPG() override = default;

  int CheckSignature(const BYTE* head, int headLength, const BYTE* tail, int tailLength) override;
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType) override;

  // The loading half of ReadImage: the data handed to the loader through a memory stream.
  // The picture (the caller releases it), or NULL.
  IPicture* LoadPicture(int size, const BYTE* data);
};
