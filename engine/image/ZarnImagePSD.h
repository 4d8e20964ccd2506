// The merged picture of version-1 Photoshop documents in RGB mode with 8 bits per channel,
// raw or PackBits. It becomes a 32-bit top-down bitmap whose fourth byte is the alpha.
#pragma once

#include "image/ZarnImageBase.h"

class ZarnImagePSD : public ZarnImageBase {
 public:
  ZarnImagePSD();
  ~ZarnImagePSD() override = default;

  int CheckSignature(const BYTE* head, int headLength, const BYTE* tail, int tailLength) override;
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType) override;

  // The decoding half of ReadImage, without a display. False for anything this reader
  // refuses, and when the image data ends before the picture does.
  bool DecodePixels(int size, const BYTE* data);
  // Fills the 32-bit pixel buffer from the image data between source and end.
  bool UnpackChannels(const BYTE* source, const BYTE* end, WORD channels, WORD compression);

 protected:
  // Signature, version, reserved, channels, height, width, depth, mode, colour-mode length;
  // the numbers in machine order once read.
  struct Header {
    BYTE signature[4];
    WORD version;
    WORD channels;
    DWORD height;
    DWORD width;
    WORD depth;
    WORD mode;
    DWORD colorModeLength;
  } header;
};
