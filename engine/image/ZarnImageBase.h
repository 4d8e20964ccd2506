// The common base of the picture readers: the decoded picture as a device-independent bitmap
// (header, colour table and rows) and its transfer into a new surface through GDI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ddraw.h"
#include "platform/gdi.h"

class ZarnImageBase {
 public:
  ZarnImageBase();
  virtual ~ZarnImageBase();
  ZarnImageBase(const ZarnImageBase&) = delete;
  ZarnImageBase& operator=(const ZarnImageBase&) = delete;

  // 1 when the bytes show this reader's format. head is the block's first bytes, tail its last.
  virtual int CheckSignature(const BYTE* head, int headLength, const BYTE* tail,
                             int tailLength) = 0;
  // Decodes the whole file held in data into a new surface; NULL on failure.
  virtual IDirectDrawSurface7* ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                         BYTE memoryType) = 0;

  // Stores the picture's size and depth and allocates its rows, padded to 4 bytes. The padding
  // is zeroed; the pixels are not, the decoder writes every one of them.
  // False for sizes past the limits below, which are checked before anything is allocated.
  bool AllocPixels(int width, int height, BYTE bitsPerPixel);
  // Replaces the buffers by a pixel buffer of size bytes, not cleared: the caller writes or
  // clears every byte of it.
  bool AllocBuffer(int64_t size);
  // A new zeroed 1068-byte header block for the current picture (256 colours, all black).
  bool CreateBitmapInfo();
  bool CreateSurface(IDirectDraw7* directDraw, BYTE memoryType);
  // Draws the bitmap into the surface and frees the buffers; the surface, or NULL when the
  // transfer failed (the surface is then released).
  IDirectDrawSurface7* CopyToSurface();
  // The end of a reader's ReadImage once `decoded` says whether its picture was decoded: the
  // picture in a new surface of the memory type, or NULL with the buffers freed.
  IDirectDrawSurface7* DecodedToSurface(bool decoded, IDirectDraw7* directDraw, BYTE memoryType);
  int FreeBuffers();

  BYTE* GetPixels() const { return pixels; }
  size_t GetPixelBytes() const { return pixelBytes; }
  const BITMAPINFO* GetBitmapInfo() const { return bitmapInfo; }
  void SetTopDown(int value) { topDown = value; }
  int GetTopDown() const { return topDown; }
  void SetWidth(int value) { width = value; }
  void SetHeight(int value) { height = value; }
  void SetBitsPerPixel(BYTE value) { bitsPerPixel = value; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  BYTE GetBitsPerPixel() const { return bitsPerPixel; }

  // Bytes of one bitmap row: width pixels of bits each, padded to a multiple of 4.
  static int64_t RowBytes(int64_t width, int bits);
  // Whether a picture of this size may be read: the largest picture the display holds
  // (platform/picture_size.h), checked from the header, before anything is allocated. A
  // damaged header must be refused by it, not by an allocation that Linux would grant anyway.
  static bool WithinLimits(int64_t width, int64_t height);

  // 1068 bytes: the header, 256 colours and one spare entry.
  static constexpr size_t kBitmapInfoBytes = 40 + 256 * 4 + 4;

 protected:
  BITMAPINFO* bitmapInfo;
  int32_t width;
  int32_t height;
  uint8_t bitsPerPixel;
  BYTE* pixels;
  int topDown;
  UINT colorUsage;
  IDirectDrawSurface7* surface;
  size_t pixelBytes;  // size of pixels, so every write can be bounded

  // Reading the block: numbers at a byte position, and whether count bytes from offset lie
  // inside a block of size bytes (all in 64 bits, so no header value can wrap).
  static uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
  static uint32_t Le32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  static uint16_t Be16(const BYTE* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
  static uint32_t Be32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
  }
  // The colour table behind a header (the declared one-entry array only names its start).
  static RGBQUAD* Colours(BITMAPINFO* info) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER));
  }
  static bool Inside(int64_t size, int64_t offset, int64_t count) {
    return offset >= 0 && count >= 0 && offset <= size && count <= size - offset;
  }

  // Draws pixels into surface with the given header; false when the transfer failed.
  bool TransferTo(const BITMAPINFO* header);
  // Releases surface after a failure past its creation.
  void DropSurface();
};
