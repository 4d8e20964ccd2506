// PCX files of version 5 with run-length lines: 8 bits in one plane with the 256-colour
// palette at the end, or 8 bits in three planes (red, green, blue), which become 24 bits.
#pragma once

#include "image/ZarnImageBase.h"

class ZarnImagePCX : public ZarnImageBase {
 public:
  ZarnImagePCX();
  ~ZarnImagePCX() override = default;

  int CheckSignature(const BYTE* head, int headLength, const BYTE* tail, int tailLength) override;
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType) override;

  // The decoding half of ReadImage, without a display: fills the pixel buffer (top row
  // first) and bitmapInfo with its colours. False for anything this reader refuses.
  bool DecodePixels(int size, const BYTE* data);
  // Decodes one plane's line of count bytes from the cursor, which may not pass end, and
  // moves the cursor. The result differs from count when the data ends first or a run would
  // carry the line past count (nothing is written past it).
  static int DecodeLine(BYTE* destination, const BYTE** cursor, const BYTE* end, int count);

 protected:
  BYTE header[128];
};
