#include "image/ZarnImagePSD.h"

#include <cstring>

#include "platform/diagnostics.h"
#include "platform/pixels/convert.h"

namespace {
constexpr int kHeaderBytes = 30;
constexpr int kMaxChannels = 24;
using zarn::Refusal;
using zarn::Refuse;
}  // namespace

ZarnImagePSD::ZarnImagePSD() : header() {}

int ZarnImagePSD::CheckSignature(const BYTE* head, int headLength, const BYTE*, int) {
  return head && headLength >= 5 && std::memcmp(head, "8BPS", 4) == 0 && head[4] == 0 ? 1 : 0;
}

namespace {

// The packets of one PackBits plane: a header byte h, then h + 1 bytes as they are (h < 128)
// or one byte repeated 257 - h times (h > 128); 128 is no packet. Every byte it reads lies
// inside the data.
struct PackBits {
  const BYTE* p = nullptr;
  const BYTE* end = nullptr;
  int64_t literal = 0;  // literal bytes left in the current packet
  int64_t run = 0;      // repeats left in the current packet
  BYTE value = 0;

  // The next packet's header; false when the data ends inside the packet.
  bool Next() {
    if (p >= end) return false;
    const BYTE h = *p++;
    if (h < 128) {
      literal = h + 1;
      return end - p >= literal;
    }
    if (h > 128) {
      if (p >= end) return false;
      value = *p++;
      run = 257 - h;
    }
    return true;
  }

  // The plane's next `count` bytes into out, or passed over where out is null; false when the
  // data ends first.
  bool Take(BYTE* out, int64_t count) {
    while (count > 0) {
      int64_t k = 0;
      if (literal > 0) {
        k = literal < count ? literal : count;
        if (out) std::memcpy(out, p, static_cast<size_t>(k));
        p += k;
        literal -= k;
      } else if (run > 0) {
        k = run < count ? run : count;
        if (out) std::memset(out, value, static_cast<size_t>(k));
        run -= k;
      } else {
        if (!Next()) return false;
        continue;
      }
      if (out) out += k;
      count -= k;
    }
    return true;
  }
};

// Walks one plane of n bytes from *cursor without writing it, so that the next plane's start
// is known; false when the data ends first. A packet longer than what is left of the plane is
// cut there (its bytes are still passed over).
bool SkipPackBits(const BYTE** cursor, const BYTE* end, int64_t n) {
  PackBits plane{*cursor, end};
  if (!plane.Take(nullptr, n)) return false;
  *cursor = plane.p + plane.literal;
  return true;
}

}  // namespace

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
  int planeOf[4];  // the plane of each output byte, -1 for a fill
  int planes = 0;
  for (int b : kOrder) planeOf[b] = b < channels ? planes++ : -1;
  // Where each plane starts: planes follow one another, raw ones n bytes long.
  const BYTE* start[4] = {};
  for (int k = 0; k < planes; ++k) {
    start[k] = p;
    if (compression == 0) {
      if (end - p < n) return false;
      p += n;
    } else if (!SkipPackBits(&p, end, n)) {
      return false;
    }
  }
  // All planes a piece at a time, woven into pixels while the piece is fresh in the cache.
  constexpr int kPiece = 4096;
  static const BYTE kZeros[kPiece] = {};
  static const struct Opaque {
    BYTE bytes[kPiece];
    Opaque() { std::memset(bytes, 255, sizeof bytes); }
  } kOpaque;
  BYTE pieces[4][kPiece];
  PackBits readers[4];
  for (int k = 0; k < planes; ++k) readers[k] = PackBits{start[k], end};
  for (int64_t at = 0; at < n; at += kPiece) {
    const int count = static_cast<int>(n - at < kPiece ? n - at : kPiece);
    const BYTE* from[4];
    for (int b = 0; b < 4; ++b) {
      const int k = planeOf[b];
      if (k < 0) {
        from[b] = b == 3 ? kOpaque.bytes : kZeros;
      } else if (compression == 0) {
        from[b] = start[k] + at;
      } else {
        if (!readers[k].Take(pieces[k], count)) return false;
        from[b] = pieces[k];
      }
    }
    zarn::pixels::Interleave4(from, count, pixels + 4 * at);
  }
  return true;
}

bool ZarnImagePSD::DecodePixels(int size, const BYTE* data) {
  FreeBuffers();
  if (!data || size < kHeaderBytes) return Refuse(Refusal::kCutShort);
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
    return Refuse(Refusal::kUnsupported);
  if (header.width == 0 || header.height == 0) return Refuse(Refusal::kDamaged);
  if (!WithinLimits(header.width, header.height)) return Refuse(Refusal::kTooLarge);

  // Colour-mode data, image resources, layers and masks: each skipped by its length.
  int64_t pos = kHeaderBytes;
  if (!Inside(size, pos, header.colorModeLength)) return Refuse(Refusal::kCutShort);
  pos += header.colorModeLength;
  for (int section = 0; section < 2; ++section) {
    if (!Inside(size, pos, 4)) return Refuse(Refusal::kCutShort);
    const uint32_t length = Be32(data + pos);
    pos += 4;
    if (!Inside(size, pos, length)) return Refuse(Refusal::kCutShort);
    pos += length;
  }
  if (!Inside(size, pos, 2)) return Refuse(Refusal::kCutShort);
  const WORD compression = Be16(data + pos);
  pos += 2;
  if (compression > 1) return Refuse(Refusal::kUnsupported);

  // The planes must be able to fill the picture before any room is made for it: raw planes
  // byte by byte; PackBits after its row counts, at most 128 bytes from each two.
  const int64_t n = int64_t{header.width} * header.height;
  const int64_t planes = header.channels < 4 ? header.channels : 4;
  const int64_t needed = compression == 0 ? planes * n
                                          : int64_t{header.channels} * header.height * 2 +
                                                planes * ((n + 127) / 128 * 2);
  if (size - pos < needed) return Refuse(Refusal::kCutShort);
  if (!AllocPixels(static_cast<int>(header.width), static_cast<int>(header.height), 32))
    return false;
  if (!UnpackChannels(data + pos, data + size, header.channels, compression))
    return Refuse(Refusal::kCutShort);
  topDown = 1;
  return CreateBitmapInfo();
}

IDirectDrawSurface7* ZarnImagePSD::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                             BYTE memoryType) {
  return DecodedToSurface(DecodePixels(size, data), directDraw, memoryType);
}
