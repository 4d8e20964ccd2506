// Small picture files built in memory, one builder per format, so each test states only
// what its case is about.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"

using Bytes = std::vector<uint8_t>;

using test_support::AppendLe16;
using test_support::AppendLe32;
using test_support::SetLe16;
using test_support::SetLe32;

inline void AppendBe16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void AppendBe32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Room made first: g++ 12 at -O3 otherwise warns of an overflow it imagines in the insert.
inline void Append(Bytes& b, const Bytes& more) {
  b.reserve(b.size() + more.size());
  b.insert(b.end(), more.begin(), more.end());
}

// BMP: file header, a 40-byte (or longer) info header, the colour table, then the data.
struct Bmp {
  int32_t width = 2, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t infoSize = 40;
  std::vector<uint32_t> colours;  // 0x00RRGGBB
  Bytes data;                     // rows as stored, or the run-length codes
  int64_t offBits = -1;           // -1: right behind the table

  Bytes Build() const {
    Bytes b(14 + infoSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    SetLe32(b, 14, infoSize);
    SetLe32(b, 18, static_cast<uint32_t>(width));
    SetLe32(b, 22, static_cast<uint32_t>(height));
    SetLe16(b, 26, 1);
    SetLe16(b, 28, bits);
    SetLe32(b, 30, compression);
    SetLe32(b, 46, clrUsed);
    for (uint32_t c : colours) AppendLe32(b, c);
    SetLe32(b, 10, offBits >= 0 ? static_cast<uint32_t>(offBits) : static_cast<uint32_t>(b.size()));
    Append(b, data);
    SetLe32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
  }
};

// TGA: header, ID field, colour map, pixel data, and the 2.0 footer when asked.
struct Tga {
  uint8_t idLength = 0;
  uint8_t mapType = 0;
  uint8_t imageType = 2;
  uint16_t mapFirst = 0, mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t width = 2, height = 2;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  Bytes map;   // colour map bytes as stored
  Bytes data;  // pixel data as stored
  bool footer = true;

  Bytes Build() const {
    Bytes b(18, 0);
    b[0] = idLength;
    b[1] = mapType;
    b[2] = imageType;
    SetLe16(b, 3, mapFirst);
    SetLe16(b, 5, mapLength);
    b[7] = mapEntryBits;
    SetLe16(b, 12, width);
    SetLe16(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    b.insert(b.end(), idLength, 'i');
    Append(b, map);
    Append(b, data);
    if (footer) {
      b.insert(b.end(), 8, 0);  // extension and developer area offsets
      const char sig[] = "TRUEVISION-XFILE.";
      b.insert(b.end(), sig, sig + 18);  // with its terminating zero
    }
    return b;
  }
};

// PCX version 5: the 128-byte header, the encoded lines, the palette when given.
struct Pcx {
  int8_t bitsPerPlane = 8;
  int16_t xMin = 0, yMin = 0, xMax = 1, yMax = 1;
  int8_t planes = 1;
  int16_t bytesPerLine = 2;
  Bytes lines;                    // encoded
  std::vector<uint32_t> palette;  // 0x00RRGGBB, written behind the marker 12 when not empty

  Bytes Build() const {
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = static_cast<uint8_t>(bitsPerPlane);
    SetLe16(b, 4, static_cast<uint16_t>(xMin));
    SetLe16(b, 6, static_cast<uint16_t>(yMin));
    SetLe16(b, 8, static_cast<uint16_t>(xMax));
    SetLe16(b, 10, static_cast<uint16_t>(yMax));
    b[65] = static_cast<uint8_t>(planes);
    SetLe16(b, 66, static_cast<uint16_t>(bytesPerLine));
    Append(b, lines);
    if (!palette.empty()) {
      b.push_back(12);
      for (int i = 0; i < 256; ++i) {
        uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
      }
    }
    return b;
  }
};

// Raw PCX lines: each byte below 0xC0 stands for itself, others go as a run of one.
inline Bytes PcxLiteral(const Bytes& line) {
  Bytes out;
  for (uint8_t v : line) {
    if (v >= 0xC0) out.push_back(0xC1);
    out.push_back(v);
  }
  return out;
}

// PSD version 1: header, the three skipped sections, compression, image data.
struct Psd {
  uint16_t version = 1;
  uint16_t channels = 3;
  uint32_t width = 2, height = 2;
  uint16_t depth = 8;
  uint16_t mode = 3;
  Bytes colourModeData, resources, layers;
  uint16_t compression = 0;
  Bytes image;  // for compression 1 including the row-count table

  Bytes Build() const {
    Bytes b = {'8', 'B', 'P', 'S'};
    AppendBe16(b, version);
    b.insert(b.end(), 6, 0);
    AppendBe16(b, channels);
    AppendBe32(b, height);
    AppendBe32(b, width);
    AppendBe16(b, depth);
    AppendBe16(b, mode);
    AppendBe32(b, static_cast<uint32_t>(colourModeData.size()));
    Append(b, colourModeData);
    AppendBe32(b, static_cast<uint32_t>(resources.size()));
    Append(b, resources);
    AppendBe32(b, static_cast<uint32_t>(layers.size()));
    Append(b, layers);
    AppendBe16(b, compression);
    Append(b, image);
    return b;
  }
};
