// Windows bitmap files: uncompressed 8, 16 (5-5-5), 24 and 32 bits, and 8-bit run-length.
#pragma once

#include "image/ZarnImageBase.h"

class ZarnImageBMP : public ZarnImageBase {
 public:
  ZarnImageBMP();
  ~ZarnImageBMP() override;

  int CheckSignature(const BYTE* head, int headLength, const BYTE* tail, int tailLength) override;
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType) override;

  // The decoding half of ReadImage, without a display: fills the pixel buffer (rows bottom
  // first) and the header GDI is given. False for anything this reader refuses.
  bool DecodePixels(int size, const BYTE* data);
  // Fills the pixel buffer from the run-length data at offset; false when the data ends
  // before the picture does.
  bool DecodeRLE8(const BYTE* data, int size, DWORD offset);
  // The header and colour table handed to GDI: paletteInfo for pictures of 8 bits, else the
  // file's own info header (with the fields GDI must not trust made safe).
  const BITMAPINFO* TransferHeader() const;
  int GetColorCount() const { return colorCount; }

 protected:
  BITMAPINFO* paletteInfo;
  BITMAPINFOHEADER infoHeader;
  BITMAPFILEHEADER fileHeader;
  int32_t colorCount;

  void FreePalette();
};
