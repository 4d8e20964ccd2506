// Row conversions between the pixel layouts pictures and surfaces use most: contiguous
// pixels of one layout into another. Channels are cut down by truncation (24-bit
// (255, 0, 0) is exactly 0xF800 in 5-6-5), bits a layout leaves unused are written as 0, and
// a fourth source byte is ignored. Pixels are little-endian; "Bgr" names the byte order in
// memory (blue first), "Rgb" the reverse.
#pragma once

#include <cstdint>

#include "platform/pixels/cpu.h"

namespace zarn::pixels {

enum class Conversion {
  kBgr24To565,
  kBgr24To555,
  kRgb24To565,
  kRgb24To555,
  kBgrx32To565,
  kBgrx32To555,
  kRgbx32To565,
  kRgbx32To555,
  k555To565,
  k555To555,       // bit 15 cleared
  kBgr24ToBgrx32,  // fourth byte 0
  kBgrx32ToBgr24,
  kBgrx32ToBgrx32,  // fourth byte cleared
};
constexpr int kConversionCount = static_cast<int>(Conversion::kBgrx32ToBgrx32) + 1;

int SourceBytes(Conversion conversion);
int DestBytes(Conversion conversion);

// Converts count pixels from source into dest. The two must not overlap; neither needs any
// alignment, and nothing outside count pixels of either is read or written.
using ConvertRowFunction = void (*)(const uint8_t* source, int count, uint8_t* dest);

// The kernel of the active form (the best form that has one for this conversion).
ConvertRowFunction ConvertRow(Conversion conversion);
// The kernel a given form runs (lowered to the nearest form below it that has one).
ConvertRowFunction ConvertRow(Conversion conversion, Form form);

// Four 8-bit planes into 4-byte pixels: byte k of pixel i is planes[k][i]. The planes and
// dest must not overlap.
void Interleave4(const uint8_t* const planes[4], int count, uint8_t* dest);
void Interleave4(const uint8_t* const planes[4], int count, uint8_t* dest, Form form);

// An 8-bit indexed row through a table of 256 destination pixels of destBytes (1 to 4).
void IndexedRow(const uint8_t* source, int count, const uint32_t* table, int destBytes,
                uint8_t* dest);

}  // namespace zarn::pixels
