// What every bitmap reader does alike, without a display: headers that promise more than their
// file holds, or more than the display's largest picture, are refused before room is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderCases.h"
#include "image/ZarnImageBMP.h"
#include "image/ZarnImagePCX.h"
#include "image/ZarnImagePSD.h"
#include "image/ZarnImageTGA.h"
#include "platform/diagnostics.h"
#include "platform/picture_size.h"

namespace {

using namespace decodetest;

// A header that promises more pixels than its file can hold is refused before any room is
// made for them: the reader is left without a pixel buffer.
TEST(DecodersTest, LyingSizesGetNoPixelBuffer) {
  auto tga = [](uint8_t type, Bytes data) {
    Tga t = TgaOf(type, 24, 2000, 2000, std::move(data));
    t.footer = false;
    return t.Build();
  };
  auto bmp = [] {
    Bmp b;
    b.width = b.height = 2000;
    b.data = Bytes(5000, 0);
    return b.Build();
  }();
  Psd psdRaw = PsdOf(3, 2000, 2000, 0, Bytes(3 * 2000 * 1000, 0));  // a third of the planes
  // Row counts in full, then one packet of 128 bytes per plane.
  Bytes packed(3 * 2000 * 2, 0);
  for (int c = 0; c < 3; ++c) Append(packed, {0x81, 7});
  Psd psdPacked = PsdOf(3, 2000, 2000, 1, packed);

  auto refusedWithoutBuffer = [](auto reader, const char* name, const Bytes& file) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(reader.DecodePixels(static_cast<int>(file.size()), file.data()));
    EXPECT_EQ(reader.GetPixels(), nullptr);
    EXPECT_EQ(reader.GetPixelBytes(), 0u);
  };
  refusedWithoutBuffer(ZarnImageTGA(), "TGA, raw rows", tga(2, Bytes(3000, 0)));
  refusedWithoutBuffer(ZarnImageTGA(), "TGA, a few run-length packets",
                       tga(10, {0xFF, 1, 2, 3, 0xFF, 1, 2, 3}));
  refusedWithoutBuffer(ZarnImageBMP(), "BMP, plain rows", bmp);
  refusedWithoutBuffer(ZarnImagePCX(), "PCX, a few full runs",
                       PcxOf(2000, 2000, 3, 2000, Bytes(200, 0xFF)).Build());
  refusedWithoutBuffer(ZarnImagePSD(), "PSD, raw planes", psdRaw.Build());
  refusedWithoutBuffer(ZarnImagePSD(), "PSD, PackBits", psdPacked.Build());
}

// The largest picture is the one the display holds, 16384 pixels a side and 64 Mi pixels in
// all. Every reader refuses a header past it as too large before it makes room for a pixel or
// decodes one, whatever the data (a run-length BMP that is only its end code could fill any
// picture), and reads one at the limit.
TEST(DecodersTest, TheDisplaysLimitIsCheckedFromTheHeader) {
  ASSERT_EQ(zarn::kPictureMaxSide, 16384);
  ASSERT_EQ(zarn::kPictureMaxPixels, int64_t{64} << 20);
  auto bmp = [](int32_t w, int32_t h) {
    Bmp b;
    b.width = w;
    b.height = h;
    b.data = Bytes(static_cast<size_t>(w) * 3 + 3, 0);  // one row, padded
    return b.Build();
  };
  auto emptyRle = [](int32_t w, int32_t h) { return Rle8(w, h, {0, 1}); };
  auto tga = [](uint16_t w, uint16_t h) {
    return TgaOf(2, 24, w, h, Bytes(static_cast<size_t>(w) * 3, 0)).Build();
  };
  auto tgaRle = [](uint16_t w, uint16_t h) {
    // Runs of 128 pixels: as few bytes as such a picture can take.
    Bytes runs;
    for (int64_t left = int64_t{w} * h; left > 0; left -= 128)
      runs.insert(runs.end(), {0xFF, 1, 2, 3});
    return TgaOf(10, 24, w, h, runs).Build();
  };
  auto pcx = [](int w, int h) {
    Bytes runs;
    for (int64_t left = int64_t{w} * h; left > 0; left -= 63)
      runs.insert(runs.end(), {static_cast<uint8_t>(0xC0 | (left < 63 ? left : 63)), 7});
    return PcxOf(w, h, 1, static_cast<int16_t>(w), runs).Build();
  };
  auto psd = [](uint32_t w, uint32_t h) {
    return PsdOf(3, w, h, 0, Bytes(3 * static_cast<size_t>(w) * h, 0)).Build();
  };
  // What a reader made of a file: read, or refused with a reason and without a pixel buffer.
  struct Outcome {
    bool read = false;
    zarn::Refusal reason = zarn::Refusal::kNone;
    bool buffer = false;
  };
  using Decoder = Outcome (*)(const Bytes&);
  auto decoder = [](auto reader) -> Decoder {
    return [](const Bytes& file) {
      decltype(reader) r;
      zarn::Refuse(zarn::Refusal::kNone);
      Outcome o;
      o.read = r.DecodePixels(static_cast<int>(file.size()), file.data());
      o.reason = zarn::LastRefusal();
      o.buffer = r.GetPixels() != nullptr;
      return o;
    };
  };
  const Decoder bmpReader = decoder(ZarnImageBMP()), tgaReader = decoder(ZarnImageTGA()),
                pcxReader = decoder(ZarnImagePCX()), psdReader = decoder(ZarnImagePSD());
  const struct {
    const char* name;
    Decoder decode;
    Bytes file;
    bool reads;
  } cases[] = {
      {"BMP 16384 x 1", bmpReader, bmp(16384, 1), true},
      {"BMP 16385 x 1", bmpReader, bmp(16385, 1), false},
      {"BMP 1 x 16385", bmpReader, bmp(1, 16385), false},
      {"run-length BMP of its end code, 16384 x 16384", bmpReader, emptyRle(16384, 16384), false},
      {"run-length BMP of its end code, 8192 x 8193", bmpReader, emptyRle(8192, 8193), false},
      {"run-length BMP of its end code, 64 x 64", bmpReader, emptyRle(64, 64), true},
      {"TGA 16384 x 1", tgaReader, tga(16384, 1), true},
      {"TGA 16385 x 1", tgaReader, tga(16385, 1), false},
      {"run-length TGA 8192 x 8193", tgaReader, tgaRle(8192, 8193), false},
      {"PCX 16384 x 1", pcxReader, pcx(16384, 1), true},
      {"PCX 1 x 16385", pcxReader, pcx(1, 16385), false},
      {"PSD 16384 x 1", psdReader, psd(16384, 1), true},
      {"PSD 16385 x 1", psdReader, psd(16385, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = c.decode(c.file);
    EXPECT_EQ(o.read, c.reads);
    if (c.reads) continue;
    EXPECT_EQ(o.reason, zarn::Refusal::kTooLarge);
    EXPECT_FALSE(o.buffer);
  }
}

}  // namespace
