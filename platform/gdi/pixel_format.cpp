/*
 * Describes pixel formats as a shift and width per channel, reads and writes packed pixels, and
 * converts colours between formats. FormatOfBuffer and DirectFormatOfMasks turn buffers and masks
 * into a PixelFormat; PixelOfRgb and RgbOfPixel go between a format and COLORREF through
 * ConvertChannel. Converter builds tables for one source and destination pair when constructed: an
 * index table for palette sources, per-channel tables otherwise, plus a raw copy or row kernel
 * where one applies and a cache of nearest palette matches. ConvertRow then picks the quickest of
 * these for each row.
 */
#include "gdi/pixel_format.h"

#include <cstring>

#include "platform/pixels/convert.h"

namespace zarn::gdi {
namespace {

// 1- and 4-bit pixels are packed from the high bits down, wider ones are little-endian: at 4 bits,
// x = 3 reads the low nibble of byte 1.
template <int Bits>
inline uint32_t ReadAt(const uint8_t* row, int x) {
  if constexpr (Bits == 1) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  } else if constexpr (Bits == 4) {
    return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
  } else if constexpr (Bits == 8) {
    return row[x];
  } else if constexpr (Bits == 16) {
    const uint8_t* p = row + 2 * static_cast<ptrdiff_t>(x);
    return p[0] | (p[1] << 8);
  } else if constexpr (Bits == 24) {
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
    return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
  } else {
    const uint8_t* p = row + 4 * static_cast<ptrdiff_t>(x);
    return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
}

// Used only with 8, 16, 24 and 32 bits.
template <int Bits>
inline void WriteAt(uint8_t* row, int x, uint32_t v) {
  uint8_t* p = row + (Bits / 8) * static_cast<ptrdiff_t>(x);
  p[0] = static_cast<uint8_t>(v);
  if constexpr (Bits >= 16) p[1] = static_cast<uint8_t>(v >> 8);
  if constexpr (Bits >= 24) p[2] = static_cast<uint8_t>(v >> 16);
  if constexpr (Bits == 32) p[3] = static_cast<uint8_t>(v >> 24);
}

bool Overlaps(const Channel& a, const Channel& b) {
  // Each mask is rebuilt from shift and width: green {5, 6} gives 0x7E0.
  uint32_t ma = ((1u << a.bits) - 1) << a.shift, mb = ((1u << b.bits) - 1) << b.shift;
  return (ma & mb) != 0;
}

// Compares the bit count and channel positions only; colour tables play no part.
bool SameLayout(const PixelFormat& a, const PixelFormat& b) {
  auto same = [](const Channel& x, const Channel& y) {
    return x.shift == y.shift && x.bits == y.bits;
  };
  return a.bitCount == b.bitCount && same(a.red, b.red) && same(a.green, b.green) &&
         same(a.blue, b.blue);
}

bool Is(const Channel& c, int shift, int bits) { return c.shift == shift && c.bits == bits; }
bool IsBgr(const PixelFormat& f) {
  return Is(f.red, 16, 8) && Is(f.green, 8, 8) && Is(f.blue, 0, 8);
}
bool Is555(const PixelFormat& f) {
  return f.bitCount == 16 && Is(f.red, 10, 5) && Is(f.green, 5, 5) && Is(f.blue, 0, 5);
}
bool Is565(const PixelFormat& f) {
  return f.bitCount == 16 && Is(f.red, 11, 5) && Is(f.green, 5, 6) && Is(f.blue, 0, 5);
}

bool IsRgb(const PixelFormat& f) {
  return Is(f.red, 0, 8) && Is(f.green, 8, 8) && Is(f.blue, 16, 8);
}

// The row kernel for contiguous pixels of the common layouts, which gives what the channel
// tables give; null for any other pair.
pixels::ConvertRowFunction SpanOf(const PixelFormat& s, const PixelFormat& d) {
  using pixels::Conversion;
  const bool bgr = IsBgr(s), rgb = IsRgb(s);
  const bool to565 = Is565(d), to555 = Is555(d);
  // An indexed destination never counts as BGR, whatever its channel fields hold.
  const bool toBgr = !d.Indexed() && IsBgr(d);
  bool known = true;
  Conversion c = Conversion::kBgr24To565;
  // Either byte order, at 24 or 32 bits, into 5-6-5 or 5-5-5.
  if ((bgr || rgb) && (s.bitCount == 24 || s.bitCount == 32) && (to565 || to555)) {
    const bool four = s.bitCount == 32;
    if (bgr) {
      c = four ? (to565 ? Conversion::kBgrx32To565 : Conversion::kBgrx32To555)
               : (to565 ? Conversion::kBgr24To565 : Conversion::kBgr24To555);
    } else {
      c = four ? (to565 ? Conversion::kRgbx32To565 : Conversion::kRgbx32To555)
               : (to565 ? Conversion::kRgb24To565 : Conversion::kRgb24To555);
    }
  } else if (bgr && toBgr && s.bitCount == 24 && d.bitCount == 32) {
    c = Conversion::kBgr24ToBgrx32;
  } else if (bgr && toBgr && s.bitCount == 32 && d.bitCount == 24) {
    c = Conversion::kBgrx32ToBgr24;
  } else if (bgr && toBgr && s.bitCount == 32 && d.bitCount == 32) {
    c = Conversion::kBgrx32ToBgrx32;
  } else if (Is555(s) && (to565 || to555)) {
    c = to565 ? Conversion::k555To565 : Conversion::k555To555;
  } else {
    known = false;
  }
  return known ? pixels::ConvertRow(c) : nullptr;
}

}  // namespace

bool ChannelOfMask(DWORD mask, Channel* out) {
  // A zero mask has no channel.
  if (mask == 0) return false;
  int shift = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  int bits = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
  // Example: 0x07E0 gives shift 5 and 6 bits; 0x0F0F stops with 0xF0 left over and is refused.
  if (mask != 0 || bits > 8) return false;  // not contiguous, or wider than GDI's colours
  out->shift = shift;
  out->bits = bits;
  return true;
}

void DefaultPalette(COLORREF out[256]) {
  for (int i = 0; i < 256; ++i) {
    int r = ((i >> 5) & 7) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
    out[i] = RGB(r, g, b);
  }
}

bool DirectFormatOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue, PixelFormat* out) {
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
  PixelFormat f;
  f.bitCount = bitCount;
  // All-zero masks at 24 or 32 bits mean blue, green, red bytes; at 16 bits they fail, because
  // ChannelOfMask refuses 0.
  if (bitCount != 16 && !red && !green && !blue) {
    f.red = {16, 8};
    f.green = {8, 8};
    f.blue = {0, 8};
  } else if (!ChannelOfMask(red, &f.red) || !ChannelOfMask(green, &f.green) ||
             !ChannelOfMask(blue, &f.blue)) {
    return false;
  }
  // Each channel must fit in the pixel: a 6-bit channel at shift 11 ends at bit 17 and is refused
  // at 16 bits.
  for (const Channel* c : {&f.red, &f.green, &f.blue})
    if (c->shift + c->bits > bitCount) return false;
  if (Overlaps(f.red, f.green) || Overlaps(f.red, f.blue) || Overlaps(f.green, f.blue))
    return false;
  *out = f;
  return true;
}

bool FormatOfBuffer(const PixelBuffer& buffer, PixelFormat* out) {
  if (buffer.bitCount != 8)
    return DirectFormatOfMasks(buffer.bitCount, buffer.redMask, buffer.greenMask, buffer.blueMask,
                               out);
  PixelFormat f;
  f.bitCount = 8;
  // 8-bit buffers always get 256 colours, from their palette or the default ramp, so
  // FormatOfBuffer fails only for direct formats.
  f.colourCount = 256;
  if (buffer.palette) {
    for (int i = 0; i < 256; ++i)
      f.colours[i] =
          RGB(buffer.palette[i].peRed, buffer.palette[i].peGreen, buffer.palette[i].peBlue);
  } else {
    DefaultPalette(f.colours);
  }
  *out = f;
  return true;
}

int ConvertChannel(int value, int from, int to) {
  // Narrowing drops low bits; widening to 8 repeats the value from the top down. Example: 5-bit 31
  // gives 248 | 7 = 255, and 5-bit 16 gives 128 | 4 = 132. Widening to any other width only
  // shifts.
  if (from == to) return value;
  if (to < from) return value >> (from - to);
  if (to != 8) return value << (to - from);  // 5-bit green into 6 bits: a plain shift
  int result = 0;
  for (int s = to - from; s > -from; s -= from) result |= s >= 0 ? value << s : value >> -s;
  return result & 0xFF;
}

int NearestIndex(const PixelFormat& format, COLORREF colour) {
  // Squared RGB distance; among equal distances the lowest index wins, an exact match ends the
  // search, and an empty palette gives 0.
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < format.colourCount; ++i) {
    COLORREF c = format.colours[i];
    long dr = GetRValue(c) - r, dg = GetGValue(c) - g, db = GetBValue(c) - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t PixelOfRgb(const PixelFormat& f, COLORREF colour) {
  if (f.Indexed()) return static_cast<uint32_t>(NearestIndex(f, colour));
  auto put = [](int value8, const Channel& c) {
    return static_cast<uint32_t>(ConvertChannel(value8, 8, c.bits)) << c.shift;
  };
  return put(GetRValue(colour), f.red) | put(GetGValue(colour), f.green) |
         put(GetBValue(colour), f.blue);
}

COLORREF RgbOfPixel(const PixelFormat& f, uint32_t pixel) {
  if (f.Indexed()) {
    // The pixel is masked to the format's width first: 0x1FF at 8 bits reads index 255. Indices
    // past the table read as black.
    uint32_t index = pixel & ((1u << f.bitCount) - 1);
    return static_cast<int>(index) < f.colourCount ? f.colours[index] : 0;
  }
  auto get = [pixel](const Channel& c) {
    return ConvertChannel((pixel >> c.shift) & ((1u << c.bits) - 1), c.bits, 8);
  };
  return RGB(get(f.red), get(f.green), get(f.blue));
}

// Any other width reads as 0.
uint32_t ReadPixel(const uint8_t* row, int bitCount, int x) {
  switch (bitCount) {
    case 1: return ReadAt<1>(row, x);
    case 4: return ReadAt<4>(row, x);
    case 8: return ReadAt<8>(row, x);
    case 16: return ReadAt<16>(row, x);
    case 24: return ReadAt<24>(row, x);
    case 32: return ReadAt<32>(row, x);
    default: return 0;
  }
}

// 1- and 4-bit pixels and unknown widths are not written.
void WritePixel(uint8_t* row, int bitCount, int x, uint32_t value) {
  switch (bitCount) {
    case 8: WriteAt<8>(row, x, value); break;
    case 16: WriteAt<16>(row, x, value); break;
    case 24: WriteAt<24>(row, x, value); break;
    case 32: WriteAt<32>(row, x, value); break;
    default: break;
  }
}

Converter::Converter(const PixelFormat& source, const PixelFormat& dest)
    : source_(source), dest_(dest) {
  if (source.bitCount == 8 && dest.bitCount == 8 &&
      std::memcmp(source.colours, dest.colours, sizeof source.colours) == 0) {
    // The same colours: indices stay as they are, even where the palette repeats a colour.
    for (int i = 0; i < 256; ++i) indexTable_[i] = static_cast<uint32_t>(i);
  } else if (source.Indexed()) {
    for (int i = 0; i < 256; ++i)
      indexTable_[i] = PixelOfRgb(dest, i < source.colourCount ? source.colours[i] : 0);
  } else if (dest.Indexed()) {
    // Channels widened to 8 bits, in COLORREF positions, then matched against the palette.
    for (int v = 0; v < (1 << source.red.bits); ++v)
      red_[v] = ConvertChannel(v, source.red.bits, 8);
    for (int v = 0; v < (1 << source.green.bits); ++v)
      green_[v] = ConvertChannel(v, source.green.bits, 8) << 8;
    for (int v = 0; v < (1 << source.blue.bits); ++v)
      blue_[v] = ConvertChannel(v, source.blue.bits, 8) << 16;
    // 4096 slots, all 0, so no slot matches a colour before it has been filled.
    nearestCache_.assign(4096, 0);
  } else {
    // Each channel value is converted and moved to its destination shift, so a pixel becomes the
    // OR of three lookups: 5-bit red 31 into 8 bits at shift 16 gives 0xFF0000.
    for (int v = 0; v < (1 << source.red.bits); ++v)
      red_[v] = ConvertChannel(v, source.red.bits, dest.red.bits) << dest.red.shift;
    for (int v = 0; v < (1 << source.green.bits); ++v)
      green_[v] = ConvertChannel(v, source.green.bits, dest.green.bits) << dest.green.shift;
    for (int v = 0; v < (1 << source.blue.bits); ++v)
      blue_[v] = ConvertChannel(v, source.blue.bits, dest.blue.bits) << dest.blue.shift;
    // Only when every bit is a channel bit: unused bits are written as 0.
    rawCopy_ = SameLayout(source, dest) &&
               source.red.bits + source.green.bits + source.blue.bits == source.bitCount;
  }

  // A kernel is looked up only for direct sources that cannot be copied as they are.
  if (!source.Indexed() && !rawCopy_) span_ = SpanOf(source, dest);

#define ZARN_ROW(s, d) \
  if (source.bitCount == (s) && dest.bitCount == (d)) row_ = &Converter::Row<(s), (d)>;
#define ZARN_ROWS(s) ZARN_ROW(s, 8) ZARN_ROW(s, 16) ZARN_ROW(s, 24) ZARN_ROW(s, 32)
  // Picks the per-pixel routine for the pair of widths; a 1- or 4-bit destination leaves row_
  // null, and ConvertRow then writes nothing.
  ZARN_ROWS(1) ZARN_ROWS(4) ZARN_ROWS(8) ZARN_ROWS(16) ZARN_ROWS(24) ZARN_ROWS(32)
#undef ZARN_ROWS
#undef ZARN_ROW
}

uint32_t Converter::Nearest(COLORREF colour) const {
  // The product's top 12 bits pick one of 4096 slots. An entry holds a used flag at bit 32, the
  // colour in bits 8 to 31 and the index in the low byte; another colour landing in the same slot
  // replaces it.
  uint32_t slot = (colour * 2654435761u) >> 20;
  uint64_t entry = nearestCache_[slot];
  if ((entry >> 32) == 1 && ((entry >> 8) & 0xFFFFFF) == colour) return entry & 0xFF;
  uint32_t index = static_cast<uint32_t>(NearestIndex(dest_, colour));
  nearestCache_[slot] = (uint64_t{1} << 32) | (uint64_t{colour} << 8) | index;
  return index;
}

uint32_t Converter::Convert(uint32_t p) const {
  // Only the low 8 bits index the table.
  if (source_.Indexed()) return indexTable_[p & 0xFF];
  uint32_t r = (p >> source_.red.shift) & ((1u << source_.red.bits) - 1);
  uint32_t g = (p >> source_.green.shift) & ((1u << source_.green.bits) - 1);
  uint32_t b = (p >> source_.blue.shift) & ((1u << source_.blue.bits) - 1);
  uint32_t v = red_[r] | green_[g] | blue_[b];
  return dest_.Indexed() ? Nearest(v) : v;
}

template <int SourceBits, int DestBits>
void Converter::Row(const uint8_t* row, const int32_t* columns, int count, uint8_t* dest) const {
  // Sources of 8 bits or fewer go through the index table. columns[i] names the source column for
  // output pixel i, so columns can be taken in any order.
  if constexpr (SourceBits <= 8) {
    for (int i = 0; i < count; ++i)
      WriteAt<DestBits>(dest, i, indexTable_[ReadAt<SourceBits>(row, columns[i])]);
  } else {
    const int rs = source_.red.shift, gs = source_.green.shift, bs = source_.blue.shift;
    const uint32_t rm = (1u << source_.red.bits) - 1, gm = (1u << source_.green.bits) - 1,
                   bm = (1u << source_.blue.bits) - 1;
    for (int i = 0; i < count; ++i) {
      uint32_t p = ReadAt<SourceBits>(row, columns[i]);
      uint32_t v = red_[(p >> rs) & rm] | green_[(p >> gs) & gm] | blue_[(p >> bs) & bm];
      if constexpr (DestBits == 8) v = Nearest(v);
      WriteAt<DestBits>(dest, i, v);
    }
  }
}

void Converter::ConvertRow(const uint8_t* row, const int32_t* columns, int count, uint8_t* dest,
                           bool contiguous) const {
  if (count <= 0 || !row_) return;
  // A contiguous span starts at columns[0] and takes count pixels in order; sub-byte sources never
  // take this path, as whole bytes per pixel could not address them.
  if (contiguous && (rawCopy_ || span_ || source_.bitCount == 8)) {
    int bpp = BytesPerPixel(source_.bitCount);
    const uint8_t* from = row + static_cast<ptrdiff_t>(columns[0]) * bpp;
    if (rawCopy_) {
      // memmove, so source and destination may overlap.
      std::memmove(dest, from, static_cast<size_t>(count) * bpp);
    } else if (span_) {
      span_(from, count, dest);
    } else {
      pixels::IndexedRow(from, count, indexTable_, BytesPerPixel(dest_.bitCount), dest);
    }
    return;
  }
  (this->*row_)(row, columns, count, dest);
}

}  // namespace zarn::gdi
