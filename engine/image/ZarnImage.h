// Reads pictures (BMP, TGA, PCX, PSD, JPEG, recognised by content) into new DirectDraw
// surfaces of the picture's size.
#pragma once

#include <cstdio>

#include "platform/ddraw.h"

class ZarnFile;

// Image types: 0 recognise by content (as a result: not recognised).
enum {
  ZarnImageTypeDetect = 0,
  ZarnImageTypeBMP = 1,
  ZarnImageTypePSD = 2,
  ZarnImageTypeTGA = 3,
  ZarnImageTypePCX = 4,
  ZarnImageTypeJPG = 5,
};

class ZarnImage {
 public:
  ZarnImage() = default;
  virtual ~ZarnImage() = default;

  int DetectImageType(int size, const BYTE* data);
  IDirectDrawSurface7* Decode(IDirectDraw7* directDraw, int size, const BYTE* data, BYTE memoryType,
                              int imageType);

  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                 BYTE memoryType, int imageType);
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, const char* fileName, BYTE memoryType,
                                 int imageType);
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, ZarnFile* file,
                                 BYTE memoryType, int imageType);
  IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, FILE* stream, BYTE memoryType,
                                 int imageType);
};
