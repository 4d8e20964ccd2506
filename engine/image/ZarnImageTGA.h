// TGA files: colour-mapped and grey 8 bits, true colour 16 (5-5-5), 24 and 32 bits, raw or
// run-length. 8-bit pictures become an 8-bit bitmap with 256 colours, the rest 24 bits.
#pragma once

#include "image/ZarnImageBase.h"

class ZarnImageTGA : public ZarnImageBase {
 public:
  ZarnImageTGA();
  ~ZarnImageTGA() override;

  int CheckSignature(const BYTE* head, int headLength, const BYTE* tail, int tailLength) override;
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType) override;

  // The decoding half of ReadImage, without a display: fills the pixel buffer (rows in file
  // order) and bitmapInfo with its colours. False for anything this reader refuses.
  bool DecodePixels(int size, const BYTE* data);

  static void Convert16To24(BYTE* destination, const BYTE* source, int count);
  static void Convert32To24(BYTE* destination, const BYTE* source, int count);

 protected:
  BYTE header[18];
  BYTE* colorMap;  // 256 colours of red, green, blue; only for 8-bit pictures

  bool ReadColorMap(int size, const BYTE* data);
  bool DecodeRunLength(int size, const BYTE* data, int64_t offset, int pixelBytes);
};

// The little-endian 16-bit value at the cursor; the cursor moves past it.
WORD ReadWordLE(const BYTE** cursor);
