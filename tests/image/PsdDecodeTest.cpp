// The PSD reader's decoding, checked byte by byte, since the fourth byte (alpha) is what
// several cases are about; and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderCases.h"
#include "image/ZarnImagePSD.h"

namespace {

using namespace decodetest;

struct PsdCase {
  const char* name;
  Psd psd;
  Bytes pixels;  // blue, green, red, alpha
};

TEST(PsdDecodeTest, Variants) {
  Psd colourMode = PsdOf(3, 1, 1, 0, {1, 2, 3});
  // Filled with 0xEE, so reading it as pixels would break the expected 3, 2, 1.
  colourMode.colourModeData = Bytes(768, 0xEE);
  Psd layered = PsdOf(3, 1, 1, 0, {1, 2, 3});
  layered.layers = Bytes(1000, 0xEE);
  layered.resources = Bytes(12, 0xDD);
  Bytes fiveChannels(5 * 2 * 2, 0);  // row counts of all five channels
  // Two row-count bytes for each of five channels and two rows, all left zero. Then each channel
  // gets a literal packet of two (0x01), giving channel c the values 10c+1 and 10c+2.
  for (uint8_t c = 0; c < 5; ++c)
    Append(fiveChannels, {0x01, uint8_t(10 * c + 1), uint8_t(10 * c + 2)});

  // Output is blue, green, red, alpha from channels 2, 1, 0 and 3, so the five-channel case's
  // first pixel is 21, 11, 1, 31 and the fifth channel is dropped.
  const std::vector<PsdCase> cases = {
      {"three channels: alpha 255",
       PsdOf(3, 2, 1, 0, {1, 2, 3, 4, 5, 6}),
       {5, 3, 1, 255, 6, 4, 2, 255}},
      {"four channels carry alpha",
       PsdOf(4, 2, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}),
       {5, 3, 1, 7, 6, 4, 2, 8}},
      {"five channels, PackBits: every row count skipped",
       PsdOf(5, 1, 2, 1, fiveChannels),
       {21, 11, 1, 31, 22, 12, 2, 32}},
      {"colour-mode data of 768 bytes skipped", colourMode, {3, 2, 1, 255}},
      {"resources and a 1000-byte layer section skipped", layered, {3, 2, 1, 255}},
      {"PackBits 255 repeats twice, 128 is nothing",
       PsdOf(3, 2, 1, 1, {0, 1, 0, 1, 0, 1, 0x80, 0xFF, 9, 0xFF, 8, 0x80, 0xFF, 7}),
       {7, 8, 9, 255, 7, 8, 9, 255}},
      {"one channel goes to blue", PsdOf(1, 2, 1, 0, {1, 2}), {1, 0, 0, 255, 2, 0, 0, 255}},
      {"two channels go to green, then blue", PsdOf(2, 1, 1, 0, {1, 2}), {2, 1, 0, 255}},
      {"no channels: black, opaque", PsdOf(0, 1, 1, 0, {}), {0, 0, 0, 255}},
      {"a packet longer than its plane is cut there",
       PsdOf(3, 2, 1, 1, {0, 1, 0, 1, 0, 1, 0x05, 1, 2, 3, 4, 5, 6, 0xFF, 8, 0xFF, 7}),
       {7, 8, 1, 255, 7, 8, 2, 255}},
  };
  // In the cut-packet case, red's literal packet of 6 fills its 2-byte plane with 1, 2 and its
  // other 4 bytes are passed over. Green and blue then come from the runs 0xFF 8 and 0xFF 7 after
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.psd.Build();
    ZarnImagePSD r;
    ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
    // Exactly 4 bytes per pixel: 8 for the 2 x 1 cases, 4 for 1 x 1.
    ASSERT_EQ(r.GetPixelBytes(), c.pixels.size());
    EXPECT_EQ(Bytes(r.GetPixels(), r.GetPixels() + c.pixels.size()), c.pixels);
    EXPECT_EQ(r.GetBitmapInfo()->bmiHeader.biBitCount, 32);
    EXPECT_LT(r.GetBitmapInfo()->bmiHeader.biHeight, 0);  // top-down
  }
}

// Pictures larger than the reader's working pieces: packets of every length cross the
// piece boundaries, and each plane's last packet runs past the plane and is cut.
TEST(PsdDecodeTest, LargePlanesMatchTheirChannels) {
  const uint32_t w = 97, h = 89;
  const int64_t n = int64_t{w} * h;
  for (uint16_t channels : {3, 4}) {
    std::vector<Bytes> planes(channels);
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (Bytes& plane : planes) {
      // A plane grows in chunks of 1 to 128 bytes, either one value repeated or random values,
      // until it holds at least n = 8633 bytes; its last chunk may overrun n.
      while (static_cast<int64_t>(plane.size()) < n) {
        const uint8_t v = static_cast<uint8_t>(next() >> 24);
        const size_t count = 1 + (next() >> 25);  // 1 to 128
        if (next() & 1) {
          plane.insert(plane.end(), count, v);
        } else {
          for (size_t i = 0; i < count; ++i) plane.push_back(static_cast<uint8_t>(next() >> 24));
        }
      }
    }
    for (uint16_t compression : {0, 1}) {
      SCOPED_TRACE(std::to_string(channels) + " channels, compression " +
                   std::to_string(compression));
      Bytes image;
      if (compression == 1) image.resize(2u * channels * h, 0);  // row counts, not read
      for (const Bytes& plane : planes) {
        if (compression == 0) {
          // Raw planes take exactly n bytes each, and any overrun is dropped.
          image.insert(image.end(), plane.begin(), plane.begin() + n);
          continue;
        }
        // Runs where the plane repeats, literals elsewhere, in the order the plane holds.
        for (int64_t i = 0; i < n;) {
          // The run counts equal bytes from i, up to 128. It is bounded by plane.size() and not by
          // n, so a plane's last packet can reach past n.
          int64_t run = 1;
          while (i + run < static_cast<int64_t>(plane.size()) && run < 128 &&
                 plane[i + run] == plane[i])
            ++run;
          if (run >= 2) {
            // 257 - run is the PackBits header for a repeat: run 2 gives 255, run 128 gives 129.
            Append(image, {static_cast<uint8_t>(257 - run), plane[i]});
            i += run;
          } else {
            int64_t count = 1;
            // A literal stops at 128 bytes or before two equal bytes, which are left to start a
            // run.
            while (count < 128 && i + count < static_cast<int64_t>(plane.size()) &&
                   !(i + count + 1 < static_cast<int64_t>(plane.size()) &&
                     plane[i + count] == plane[i + count + 1]))
              ++count;
            image.push_back(static_cast<uint8_t>(count - 1));
            image.insert(image.end(), plane.begin() + i, plane.begin() + i + count);
            i += count;
          }
        }
      }
      const Bytes file = PsdOf(channels, w, h, compression, image).Build();
      ZarnImagePSD r;
      ASSERT_TRUE(r.DecodePixels(static_cast<int>(file.size()), file.data()));
      ASSERT_EQ(static_cast<int64_t>(r.GetPixelBytes()), 4 * n);
      const BYTE* px = r.GetPixels();
      for (int64_t i = 0; i < n; ++i) {
        const Bytes want = {planes[2][i], planes[1][i], planes[0][i],
                            channels == 4 ? planes[3][i] : uint8_t{255}};
        ASSERT_EQ(Bytes(px + 4 * i, px + 4 * i + 4), want) << "pixel " << i;
      }
    }
  }
}

TEST(PsdDecodeTest, Refusals) {
  auto with = [](auto change) {
    Psd p = PsdOf(3, 1, 1, 0, {1, 2, 3});
    change(p);
    return p.Build();
  };
  Bytes good = with([](Psd&) {});
  Bytes longColourMode = good;
  // After the 26-byte header come the four big-endian bytes of the colour-mode length. Byte 29 is
  // its low byte, so the length becomes 64 while the whole file is 43 bytes.
  longColourMode[29] = 0x40;  // colour-mode length far past the end
  // 65536 x 16385 pixels at 4 bytes each is 4,295,229,440 bytes, past 2^32. "sections cut off"
  // ends 36 bytes in, two bytes into the layer section's length. "only no-ops" has 6 row-count
  // bytes, then 54 bytes of 0x80, so no plane receives a byte.
  std::vector<RefuseCase> cases = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 29)},
      {"version 2", with([](Psd& p) { p.version = 2; })},
      {"25 channels", with([](Psd& p) { p.channels = 25; })},
      {"16 bits per channel", with([](Psd& p) { p.depth = 16; })},
      {"grey mode", with([](Psd& p) { p.mode = 1; })},
      {"indexed mode", with([](Psd& p) { p.mode = 2; })},
      {"compression 2", with([](Psd& p) { p.compression = 2; })},
      {"zero width", with([](Psd& p) { p.width = 0; })},
      {"30001 rows", with([](Psd& p) { p.height = 30001; })},
      {"65536 x 16385", with([](Psd& p) { p.width = 65536, p.height = 16385; })},
      {"colour-mode data past the end", longColourMode},
      {"sections cut off", Bytes(good.begin(), good.begin() + 36)},
      {"raw plane cut short", with([](Psd& p) {
         p.image = {1, 2};
       })},
      {"row counts past the end", with([](Psd& p) {
         p.compression = 1, p.image = {0, 1};
       })},
      {"PackBits data ends",
       with([](Psd& p) { p.compression = 1, p.image = {0, 1, 0, 1, 0, 1, 0}; })},
      {"PackBits of only no-ops",
       with([](Psd& p) { p.compression = 1, p.image = Bytes(6, 0), p.image.resize(60, 0x80); })},
  };
  ExpectRefuses<ZarnImagePSD>(cases);
}

}  // namespace
