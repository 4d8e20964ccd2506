// Device-independent bitmaps: made empty by CreateDIBSection, or loaded from BMP files and
// bitmap resources by LoadImageA.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "gdi/dib_decoder.h"
#include "gdi/objects.h"
#include "gdi/transfer.h"
#include "platform/testing.h"

namespace zarn::gdi {
namespace {

// A bitmap file can be no larger than the largest bitmap allowed plus its headers.
constexpr int64_t kMaxFileBytes = kPictureMaxPixels * 4 + (int64_t{1} << 16);

// What NewBitmap needs to build a bitmap. Masks matter for 16 and 32 bits, colours for 8 bits, and
// every width is in pixels.
struct Layout {
  int width = 0;
  int height = 0;
  int bitCount = 0;  // 8, 16, 24 or 32
  DWORD red = 0, green = 0, blue = 0;
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  bool bottomUp = false;  // rows stored from the bottom, as a DIB with a positive height
};

// A new bitmap with zeroed pixels; null when the layout is refused.
std::unique_ptr<Bitmap> NewBitmap(const Layout& l, bool allocate) {
  PixelFormat format;
  // The size is checked before the stride and the pixel byte count are worked out, which keeps the
  // multiplication below within the allowed bitmap size.
  if (!DibSizeAllowed(l.width, l.height)) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->stride = static_cast<long>(DibStride(l.width, l.bitCount));
  if (allocate) {
    // The trailing () value-initialises the array, so a new bitmap starts with every pixel zero.
    b->storage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(b->stride) * l.height]());
    if (!b->storage) return nullptr;
  }
  // The palette holds at most 256 entries; any further colours are ignored.
  for (int i = 0; i < l.colourCount && i < 256; ++i)
    b->palette[i] =
        PALETTEENTRY{l.colours[i].rgbRed, l.colours[i].rgbGreen, l.colours[i].rgbBlue, 0};
  PixelBuffer& p = b->buffer;
  p.width = l.width;
  p.height = l.height;
  p.bitCount = l.bitCount;
  p.redMask = l.red;
  p.greenMask = l.green;
  p.blueMask = l.blue;
  p.palette = l.bitCount == 8 ? b->palette : nullptr;
  // A bottom-up bitmap gets a negative pitch, so stepping from the top row walks backwards through
  // storage; PlaceRows sets the matching start.
  p.pitch = l.bottomUp ? -b->stride : b->stride;
  // A bitCount and mask combination that FormatOfBuffer refuses frees the new bitmap through the
  // unique_ptr.
  if (!FormatOfBuffer(p, &format)) return nullptr;
  return b;
}

// Points bits at the row drawn at the top. With bottom-up storage that is the last stored row:
// height 4 and stride 12 give offset 36, and the pitch of -12 steps back from there. It must run
// after storage is set.
void PlaceRows(Bitmap* b, bool bottomUp) {
  b->buffer.bits =
      b->storage.get() + (bottomUp ? static_cast<ptrdiff_t>(b->buffer.height - 1) * b->stride : 0);
}

// Only a non-empty regular file up to kMaxFileBytes is read. An interrupted read is retried, and a
// read that returns 0 early, such as from a file that shrank, fails. The descriptor is closed on
// every path after a successful open.
bool ReadWholeFile(const char* name, std::unique_ptr<uint8_t[]>* data, size_t* size) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxFileBytes;
  if (ok) {
    size_t n = static_cast<size_t>(st.st_size);
    data->reset(new (std::nothrow) uint8_t[n]);
    ok = *data != nullptr;
    size_t got = 0;
    while (ok && got < n) {
      ssize_t r = read(fd, data->get() + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0)
        ok = false;
      else
        got += static_cast<size_t>(r);
    }
    *size = got;
  }
  close(fd);
  return ok;
}

HBITMAP Adopt(std::unique_ptr<Bitmap> b) { return MakeHandle<HBITMAP>(Register(std::move(b))); }

}  // namespace
}  // namespace zarn::gdi

using namespace zarn::gdi;

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared first so that every failure below leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  if (zarn::FaultHit("gdi.CreateDIBSection")) return nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || (dc && !FindDc(dc))) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Masks and colour table are read straight after the fixed header, whatever biSize says.
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
  Layout l;
  l.width = h.biWidth;
  // INT32_MIN cannot be negated as an int, so it becomes height 0 instead.
  l.height = h.biHeight == INT32_MIN ? 0 : (h.biHeight < 0 ? -h.biHeight : h.biHeight);
  l.bottomUp = h.biHeight > 0;
  l.bitCount = h.biBitCount;
  RGBQUAD colours[256];
  if (h.biBitCount == 8 && h.biCompression == BI_RGB) {
    // A biClrUsed of 0, or one above 256, means a full table of 256 entries.
    l.colourCount = h.biClrUsed > 0 && h.biClrUsed <= 256 ? static_cast<int>(h.biClrUsed) : 256;
    std::memcpy(colours, table, static_cast<size_t>(l.colourCount) * 4);
    l.colours = colours;
  } else if (h.biBitCount == 16 && h.biCompression == BI_RGB) {
    // 16-bit BI_RGB implies the 5-5-5 layout.
    l.red = 0x7C00;
    l.green = 0x03E0;
    l.blue = 0x001F;
  } else if ((h.biBitCount == 16 || h.biBitCount == 32) && h.biCompression == BI_BITFIELDS) {
    std::memcpy(&l.red, table, 4);
    std::memcpy(&l.green, table + 4, 4);
    std::memcpy(&l.blue, table + 8, 4);
  } else if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) {
    return nullptr;
  }
  std::unique_ptr<Bitmap> b = NewBitmap(l, true);
  if (!b) return nullptr;
  PlaceRows(b.get(), l.bottomUp);
  // The caller gets the start of storage, which is the bottom row when the bitmap is bottom-up,
  // not buffer.bits.
  if (bits) *bits = b->storage.get();
  return Adopt(std::move(b));
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (zarn::FaultHit("gdi.LoadImage")) return nullptr;
  // A cx or cy of 0 keeps the decoded width or height.
  if (type != IMAGE_BITMAP || !name || cx < 0 || cy < 0) return nullptr;
  DecodedDib dib;
  if (flags & LR_LOADFROMFILE) {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    // A file name must be a string, so an integer resource id is refused here.
    if (IS_INTRESOURCE(name) || !ReadWholeFile(name, &data, &size) ||
        !DecodeBmpFile(data.get(), size, &dib))
      return nullptr;
  } else {
    HRSRC resource = FindResourceA(instance, name, RT_BITMAP);
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || !DecodePackedDib(static_cast<const uint8_t*>(bytes),
                                   SizeofResource(instance, resource), &dib))
      return nullptr;
  }

  Layout l;
  l.width = cx ? cx : dib.width;
  l.height = cy ? cy : dib.height;
  l.bitCount = dib.bitCount;
  l.red = dib.redMask;
  l.green = dib.greenMask;
  l.blue = dib.blueMask;
  l.colours = dib.colours;
  l.colourCount = dib.colourCount;
  // Layout.bottomUp stays false: decoded rows are stored from the top, so the pitch is positive
  // and PlaceRows starts at offset 0.
  bool sameSize = l.width == dib.width && l.height == dib.height;
  // Storage is allocated only when the image must be resized; at the same size the decoded pixels
  // are taken over without a copy.
  std::unique_ptr<Bitmap> b = NewBitmap(l, !sameSize);
  if (!b) return nullptr;
  if (sameSize) {
    b->storage = std::move(dib.pixels);  // the decoded rows are already in the bitmap's layout
    PlaceRows(b.get(), false);
  } else {
    PlaceRows(b.get(), false);
    SourceImage image;
    // Copying the new buffer keeps its bitCount, masks and palette for the decoded image; only its
    // geometry is replaced.
    PixelBuffer decoded = b->buffer;
    decoded.bits = dib.pixels.get();
    decoded.width = dib.width;
    decoded.height = dib.height;
    decoded.pitch = dib.pitch;
    FormatOfBuffer(decoded, &image.format);
    image.top = decoded.bits;
    image.pitch = decoded.pitch;
    image.width = dib.width;
    image.height = dib.height;
    // Maps the whole decoded image onto the whole new bitmap.
    Transfer(b->buffer, 0, 0, l.width, l.height, image, 0, 0, dib.width, dib.height);
  }
  return reinterpret_cast<HANDLE>(Adopt(std::move(b)));
}
