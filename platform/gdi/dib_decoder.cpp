#include "gdi/dib_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zarn::gdi {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct InfoHeader {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: rows from the top
  int bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  uint32_t masks[3] = {};
  size_t tableOffset = 0;  // from the start of the header
};

// The info header forms in use (40, and the longer 52, 56, 108 and 124 bytes); the 12-byte
// core header of old files lays its fields out differently and is refused.
bool ReadInfoHeader(const uint8_t* d, size_t size, InfoHeader* h) {
  if (size < 4) return false;
  h->size = U32(d);
  if (h->size != 40 && h->size != 52 && h->size != 56 && h->size != 108 && h->size != 124)
    return false;
  if (size < h->size) return false;
  h->width = static_cast<int32_t>(U32(d + 4));
  h->height = static_cast<int32_t>(U32(d + 8));
  h->bitCount = U16(d + 14);
  h->compression = U32(d + 16);
  h->coloursUsed = U32(d + 32);
  h->tableOffset = h->size;
  if (h->compression == BI_BITFIELDS) {
    // Inside the longer headers; after the 40-byte one.
    if (size < 52) return false;
    for (int i = 0; i < 3; ++i) h->masks[i] = U32(d + 40 + 4 * i);
    if (h->size == 40) h->tableOffset = 52;
  }
  return true;
}

bool MasksAre(const uint32_t m[3], uint32_t r, uint32_t g, uint32_t b) {
  return m[0] == r && m[1] == g && m[2] == b;
}

// Run-length data of 8- or 4-bit indices, rows from the bottom. Ends at the end-of-bitmap
// code or once the rows are used up; data that stops before either is refused. Runs that
// pass the end of a row are cut there.
bool DecodeRle(const uint8_t* d, size_t n, int bits, int64_t width, int64_t height, uint8_t* out,
               long pitch) {
  size_t pos = 0;
  int64_t x = 0, y = 0;
  auto put = [&](int64_t at, uint8_t v) {
    if (at < width) out[(height - 1 - y) * pitch + at] = v;
  };
  for (;;) {
    if (n - pos < 2) return false;
    unsigned count = d[pos], value = d[pos + 1];
    pos += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k, ++x)
        put(x, static_cast<uint8_t>(bits == 8 ? value : (k & 1) ? value & 0xF : value >> 4));
      x = std::min(x, width);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        if (++y >= height) return true;
        break;
      case 1: return true;  // end of bitmap
      case 2:               // delta
        if (n - pos < 2) return false;
        x = std::min<int64_t>(x + d[pos], width);
        y += d[pos + 1];
        pos += 2;
        if (y >= height) return true;
        break;
      default: {  // absolute run, padded to a 16-bit boundary
        size_t bytes = bits == 8 ? value : (value + 1) / 2;
        size_t padded = bytes + (bytes & 1);
        if (n - pos < padded) return false;
        for (unsigned k = 0; k < value; ++k, ++x) {
          uint8_t b = d[pos + (bits == 8 ? k : k / 2)];
          put(x, static_cast<uint8_t>(bits == 8 ? b : (k & 1) ? b & 0xF : b >> 4));
        }
        x = std::min(x, width);
        pos += padded;
      }
    }
  }
}

// `pixelOffset` < 0: the pixels follow the colour table (a packed bitmap).
bool Decode(const uint8_t* data, size_t size, size_t headerAt, int64_t pixelOffset,
            int64_t maxPixels, DecodedDib* out) {
  InfoHeader h;
  if (headerAt > size || !ReadInfoHeader(data + headerAt, size - headerAt, &h)) return false;
  bool topDown = h.height < 0;
  int64_t width = h.width, height = topDown ? -h.height : h.height;
  if (!DibSizeAllowed(width, height, maxPixels)) return false;

  int bits = h.bitCount;
  DecodedDib dib;
  dib.width = static_cast<int>(width);
  dib.height = static_cast<int>(height);
  switch (h.compression) {
    case BI_RGB:
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
      if (bits == 16) {
        dib.redMask = 0x7C00;
        dib.greenMask = 0x03E0;
        dib.blueMask = 0x001F;
      }
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (bits != (h.compression == BI_RLE8 ? 8 : 4) || topDown) return false;
      break;
    case BI_BITFIELDS:
      if (bits == 16 && (MasksAre(h.masks, 0xF800, 0x07E0, 0x001F) ||
                         MasksAre(h.masks, 0x7C00, 0x03E0, 0x001F))) {
        dib.redMask = h.masks[0];
        dib.greenMask = h.masks[1];
        dib.blueMask = h.masks[2];
      } else if (!(bits == 32 && MasksAre(h.masks, 0xFF0000, 0xFF00, 0xFF))) {
        return false;
      }
      break;
    default: return false;
  }

  // The colour table: biClrUsed entries when it is a possible count, else all of them.
  uint64_t tableAt = headerAt + h.tableOffset;
  uint64_t tableEntries = 0;
  if (bits <= 8) {
    uint32_t most = 1u << bits;
    tableEntries = h.coloursUsed > 0 && h.coloursUsed <= most ? h.coloursUsed : most;
    if (tableAt + tableEntries * 4 > size) return false;
    dib.colourCount = static_cast<int>(tableEntries);
    for (uint64_t i = 0; i < tableEntries; ++i) {
      const uint8_t* e = data + tableAt + 4 * i;
      dib.colours[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
  } else if (pixelOffset < 0) {
    tableEntries = h.coloursUsed;  // a palette hint that packed bitmaps may carry
  }
  uint64_t pixelsAt =
      pixelOffset < 0 ? tableAt + tableEntries * 4 : static_cast<uint64_t>(pixelOffset);
  if (pixelsAt < headerAt + h.size || pixelsAt > size) return false;
  const uint8_t* pixels = data + pixelsAt;
  const size_t available = size - pixelsAt;

  dib.bitCount = bits <= 8 ? 8 : bits;
  dib.pitch = static_cast<long>(DibStride(width, dib.bitCount));
  size_t total = static_cast<size_t>(dib.pitch * height);
  // Cleared only for run-length data, which may skip pixels; plain rows are copied whole and
  // only their padding is cleared.
  const bool runLength = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  dib.pixels.reset(runLength ? new (std::nothrow) uint8_t[total]()
                             : new (std::nothrow) uint8_t[total]);
  if (!dib.pixels) return false;
  uint8_t* rows = dib.pixels.get();

  if (runLength) {
    if (!DecodeRle(pixels, available, bits, width, height, rows, dib.pitch)) return false;
  } else {
    // Every row but the last needs its padding; the last may end with its pixels.
    uint64_t stride = static_cast<uint64_t>(DibStride(width, bits));
    uint64_t rowBytes = static_cast<uint64_t>((width * bits + 7) / 8);
    if ((height - 1) * stride + rowBytes > available) return false;
    const int64_t written = bits >= 8 ? static_cast<int64_t>(rowBytes) : width;
    for (int64_t r = 0; r < height; ++r) {
      const uint8_t* src = pixels + r * stride;
      uint8_t* dst = rows + (topDown ? r : height - 1 - r) * dib.pitch;
      std::memset(dst + written, 0, static_cast<size_t>(dib.pitch - written));
      if (bits >= 8) {
        std::memcpy(dst, src, rowBytes);
      } else {
        int perByte = 8 / bits;
        unsigned mask = (1u << bits) - 1;
        for (int64_t x = 0; x < width; ++x) {
          int shift = 8 - bits * static_cast<int>(x % perByte + 1);
          dst[x] = static_cast<uint8_t>((src[x / perByte] >> shift) & mask);
        }
      }
    }
  }
  *out = std::move(dib);
  return true;
}

}  // namespace

bool DecodeBmpFile(const uint8_t* data, size_t size, DecodedDib* out, int64_t maxPixels) {
  if (!data || size < 14 + 4 || data[0] != 'B' || data[1] != 'M') return false;
  return Decode(data, size, 14, U32(data + 10), maxPixels, out);
}

bool DecodePackedDib(const uint8_t* data, size_t size, DecodedDib* out, int64_t maxPixels) {
  if (!data) return false;
  return Decode(data, size, 0, -1, maxPixels, out);
}

}  // namespace zarn::gdi
