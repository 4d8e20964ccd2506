// Any bytes as a picture: recognised by content and decoded by the reader that accepts them,
// then decoded again by the reader the first byte names, as a caller passing a type would.
// Decoding stops short of the display (the readers' own pixel buffers, and the JPEG loader's
// picture), which keeps each run fast; the transfer is GDI's and fuzzed there.
#include <cstdint>
#include <cstdlib>

#include "image/ZarnImage.h"
#include "image/ZarnImageBMP.h"
#include "image/ZarnImageJPG.h"
#include "image/ZarnImagePCX.h"
#include "image/ZarnImagePSD.h"
#include "image/ZarnImageTGA.h"
#include "platform/testing.h"

namespace {

// Smaller pictures than the display takes keep each run fast.
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxPixels = int64_t{16} << 20;

template <typename Reader>
void Decode(const uint8_t* data, int size) {
  Reader reader;
  if (!reader.DecodePixels(size, data)) return;
  // A decoded picture lies inside the limits and its buffer holds every row.
  const int w = reader.GetWidth(), h = reader.GetHeight();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !reader.GetPixels()) std::abort();
  const int64_t rows = ZarnImageBase::RowBytes(w, reader.GetBitsPerPixel()) * h;
  if (static_cast<int64_t>(reader.GetPixelBytes()) < rows) std::abort();
}

void DecodeAs(int type, const uint8_t* data, int size) {
  switch (type) {
    case ZarnImageTypeBMP: Decode<ZarnImageBMP>(data, size); break;
    case ZarnImageTypePSD: Decode<ZarnImagePSD>(data, size); break;
    case ZarnImageTypeTGA: Decode<ZarnImageTGA>(data, size); break;
    case ZarnImageTypePCX: Decode<ZarnImagePCX>(data, size); break;
    case ZarnImageTypeJPG: {
      ZarnImageJPG reader;
      if (IPicture* picture = reader.LoadPicture(size, data)) {
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        if (w <= 0 || h <= 0) std::abort();
        picture->Release();
      }
      break;
    }
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::testing::SetPictureSizeLimit(kMaxSide, kMaxPixels);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  const int n = static_cast<int>(size);
  ZarnImage image;
  DecodeAs(image.DetectImageType(n, data), data, n);
  if (n >= 1) DecodeAs(data[0] % 6, data + 1, n - 1);
  return 0;
}
