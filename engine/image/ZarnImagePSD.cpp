#include "image/ZarnImagePSD.h"

#include <cstring>

namespace {
constexpr int kHeaderBytes = 30;
constexpr int kMaxChannels = 24;
}  // namespace

ZarnImagePSD::ZarnImagePSD() : header() {}

int ZarnImagePSD::CheckSignature(const BYTE* head, int headLength, const BYTE*, int) {
  return head && headLength >= 5 && std::memcmp(head, "8BPS", 4) == 0 && head[4] == 0 ? 1 : 0;
}

bool ZarnImagePSD::UnpackChannels(const BYTE* source, const BYTE* end, WORD channels,
                                  WORD compression) {
  const int64_t n = int64_t{width} * height;
  if (!pixels || static_cast<int64_t>(pixelBytes) < n * 4) return false;
  const BYTE* p = source;
  if (compression == 1) {
    // The table of row byte counts, for every channel of the file: skipped, the planes are
    // read as one stream each.
    const int64_t table = int64_t{channels} * height * 2;
    if (end - p < table) return false;
    p += table;
  }
  // Output bytes 2, 1, 0, 3 (red, green, blue, alpha) take the file's channels in turn, each
  // only when its byte number is below the channel count: with fewer than three channels the
  // planes go to the low bytes (one channel: blue). Bytes left out get colour 0, alpha 255.
  static const int kOrder[4] = {2, 1, 0, 3};
  for (int pass = 0; pass < 4; ++pass) {
    BYTE* out = pixels + kOrder[pass];
    if (kOrder[pass] >= channels) {
      const BYTE fill = kOrder[pass] == 3 ? 255 : 0;
      for (int64_t i = 0; i < n; ++i) out[4 * i] = fill;
      continue;
    }
    if (compression == 0) {
      if (end - p < n) return false;
      for (int64_t i = 0; i < n; ++i) out[4 * i] = p[i];
      p += n;
      continue;
    }
    int64_t done = 0;
    while (done < n) {
      if (p >= end) return false;
      const BYTE h = *p++;
      if (h == 128) continue;
      if (h < 128) {
        const int64_t count = h + 1;
        if (end - p < count) return false;
        // A packet longer than what is left of the plane is cut there.
        const int64_t use = count < n - done ? count : n - done;
        for (int64_t i = 0; i < use; ++i) out[4 * (done + i)] = p[i];
        p += count;
        done += use;
      } else {
        if (p >= end) return false;
        const BYTE value = *p++;
        int64_t count = 257 - h;
        if (count > n - done) count = n - done;
        for (int64_t i = 0; i < count; ++i) out[4 * (done + i)] = value;
        done += count;
      }
    }
  }
  return true;
}

bool ZarnImagePSD::DecodePixels(int size, const BYTE* data) {
  FreeBuffers();
  if (!data || size < kHeaderBytes) return false;
  std::memcpy(header.signature, data, 4);
  header.version = Be16(data + 4);
  header.channels = Be16(data + 12);
  header.height = Be32(data + 14);
  header.width = Be32(data + 18);
  header.depth = Be16(data + 22);
  header.mode = Be16(data + 24);
  header.colorModeLength = Be32(data + 26);
  if (header.version != 1 || header.channels > kMaxChannels || header.depth != 8 ||
      header.mode != 3)
    return false;
  if (header.width == 0 || header.height == 0 || header.width > kMaxSide ||
      header.height > kMaxSide)
    return false;

  // Colour-mode data, image resources, layers and masks: each skipped by its length.
  int64_t pos = kHeaderBytes;
  if (!Inside(size, pos, header.colorModeLength)) return false;
  pos += header.colorModeLength;
  for (int section = 0; section < 2; ++section) {
    if (!Inside(size, pos, 4)) return false;
    const uint32_t length = Be32(data + pos);
    pos += 4;
    if (!Inside(size, pos, length)) return false;
    pos += length;
  }
  if (!Inside(size, pos, 2)) return false;
  const WORD compression = Be16(data + pos);
  pos += 2;
  if (compression > 1) return false;

  // The planes must be able to fill the picture before any room is made for it: raw planes
  // byte by byte; PackBits after its row counts, at most 128 bytes from each two.
  const int64_t n = int64_t{header.width} * header.height;
  const int64_t planes = header.channels < 4 ? header.channels : 4;
  const int64_t needed = compression == 0 ? planes * n
                                          : int64_t{header.channels} * header.height * 2 +
                                                planes * ((n + 127) / 128 * 2);
  if (size - pos < needed) return false;
  if (!AllocPixels(static_cast<int>(header.width), static_cast<int>(header.height), 32))
    return false;
  if (!UnpackChannels(data + pos, data + size, header.channels, compression)) return false;
  topDown = 1;
  return CreateBitmapInfo();
}

IDirectDrawSurface7* ZarnImagePSD::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  if (!DecodePixels(size, data) || !CreateSurface(directDraw, memoryType)) {
    FreeBuffers();
    return nullptr;
  }
  return CopyToSurface();
}
