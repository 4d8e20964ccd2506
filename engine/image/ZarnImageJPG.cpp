/*
 * Recognises JPEG data by its JFIF marker and draws it into a new DirectDraw surface through OLE's
 * picture loader. LoadPicture copies the bytes into a movable global block, wraps it in a stream
 * and loads an IPicture from it. ReadImage turns the picture's HIMETRIC size into display pixels,
 * checks it against the size limits, creates a surface of that size and has the picture render
 * itself into the surface's device context.
 */
#include "image/ZarnImageJPG.h"

#include <cstring>

#include "platform/diagnostics.h"

// At least 10 bytes are needed: 0xFF at offsets 0 and 2 and the text JFIF at offset 6.
int ZarnImageJPG::CheckSignature(const BYTE* head, int headLength, const BYTE*, int) {
  return head && headLength >= 10 && head[0] == 0xFF && head[2] == 0xFF &&
                 std::memcmp(head + 6, "JFIF", 4) == 0
             ? 1
             : 0;
}

IPicture* ZarnImageJPG::LoadPicture(int size, const BYTE* data) {
  if (!data || size <= 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (!block) return nullptr;
  void* copy = GlobalLock(block);
  if (!copy) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(copy, data, static_cast<size_t>(size));
  GlobalUnlock(block);
  // The stream owns the block from here and frees it with itself.
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
    // The stream was never made, so the block still belongs here and is freed by hand.
    GlobalFree(block);
    return nullptr;
  }
  IPicture* picture = nullptr;
  HRESULT hr =
      OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
  stream->Release();
  if (FAILED(hr) || !picture) {
    if (picture) picture->Release();
    return nullptr;
  }
  return picture;
}

IDirectDrawSurface7* ZarnImageJPG::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  IPicture* picture = LoadPicture(size, data);
  if (!picture) return nullptr;
  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  picture->get_Width(&himetricWidth);
  picture->get_Height(&himetricHeight);

  HDC info = CreateICA("Display", nullptr, nullptr, nullptr);
  if (info) {
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: a width of 2540 on a 96-dpi
    // display gives 96 pixels.
    width = MulDiv(himetricWidth, GetDeviceCaps(info, LOGPIXELSX), 2540);
    height = MulDiv(himetricHeight, GetDeviceCaps(info, LOGPIXELSY), 2540);
    DeleteDC(info);
  }
  // A display with an odd pixel density must not make an oversized surface either.
  if (!WithinLimits(width, height)) {
    zarn::Refuse(zarn::Refusal::kTooLarge);
    picture->Release();
    return nullptr;
  }
  if (!CreateSurface(directDraw, memoryType)) {
    picture->Release();
    return nullptr;
  }
  HDC dc = nullptr;
  if (SUCCEEDED(surface->GetDC(&dc)) && dc) {
    RECT bounds = {0, 0, width, height};
    // The whole picture, upright, scaled to the surface; drawing failures are not reported.
    picture->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight,
                    &bounds);
    surface->ReleaseDC(dc);
  }
  picture->Release();
  IDirectDrawSurface7* result = surface;
  // Cleared so this reader no longer refers to the surface the caller now owns.
  surface = nullptr;
  return result;
}
