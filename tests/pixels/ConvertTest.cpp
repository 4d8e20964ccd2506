// Every form of the row conversions gives exactly the scalar result: each kernel over widths
// 1 to 33 at column offsets 0 to 4 of source and destination, and GDI's converter (which
// picks the kernels) from every source format the picture readers feed into every surface
// format. Sources end where their allocation ends, so a kernel reading past its last pixel
// shows under AddressSanitizer; destinations carry guard bytes on both sides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/pixel_format.h"
#include "platform/pixels/convert.h"
#include "platform/pixels/cpu.h"

namespace zarn::pixels {
namespace {

// Fills every destination byte outside the converted span; any byte that still differs from it
// afterwards was written out of bounds.
constexpr uint8_t kGuard = 0xA5;

// Channel values where truncation and packing go wrong first, then a pseudo-random run.
std::vector<uint8_t> Bytes(size_t count, uint32_t seed) {
  // The first 20 bytes of every buffer come from this list, so boundary channel values appear even
  // in one-pixel rows.
  static const uint8_t kEdges[] = {0x00, 0xFF, 0x01, 0xFE, 0x07, 0x08, 0x03, 0x04, 0x7F, 0x80,
                                   0xF7, 0xF8, 0xFB, 0xFC, 0x1F, 0x20, 0x3F, 0x40, 0xE0, 0x18};
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    // A linear congruential step, so the same seed always yields the same bytes.
    seed = seed * 1664525u + 1013904223u;
    // Each of the first 20 positions takes a list entry offset by 0 to 2, depending on the seed;
    // later bytes take the top byte of the seed.
    out[i] = i < sizeof kEdges ? kEdges[(i + seed % 3) % sizeof kEdges]
                               : static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

// What one pixel becomes, channel by channel, written apart from the kernels.
void Expected(Conversion c, const uint8_t* s, uint8_t* d) {
  auto put16 = [d](unsigned v) {
    d[0] = static_cast<uint8_t>(v & 0xFF);
    d[1] = static_cast<uint8_t>(v >> 8);
  };
  // Red-first sources hold red in byte 0 and blue in byte 2, the reverse of the blue-first
  // layouts.
  const bool rgb = c == Conversion::kRgb24To565 || c == Conversion::kRgb24To555 ||
                   c == Conversion::kRgbx32To565 || c == Conversion::kRgbx32To555;
  // 16-bit sources are not split into byte channels here; their cases decode the word themselves.
  const bool sixteen = c == Conversion::k555To565 || c == Conversion::k555To555;
  const unsigned blue = sixteen ? 0 : s[rgb ? 2 : 0], green = sixteen ? 0 : s[1];
  const unsigned red = sixteen ? 0 : s[rgb ? 0 : 2];
  switch (c) {
    case Conversion::kBgr24To565:
    case Conversion::kRgb24To565:
    case Conversion::kBgrx32To565:
    // Red keeps 5 bits, green 6 and blue 5. For BGR {0,0,255}, red 255 / 8 = 31 gives 31*2048 =
    // 0xF800, stored low byte first as 0x00, 0xF8.
    case Conversion::kRgbx32To565: put16((red / 8) * 2048 + (green / 4) * 32 + blue / 8); break;
    case Conversion::kBgr24To555:
    case Conversion::kRgb24To555:
    case Conversion::kBgrx32To555:
    // 5-5-5 keeps 5 bits of each channel, with red at 1024 and green at 32.
    case Conversion::kRgbx32To555: put16((red / 8) * 1024 + (green / 8) * 32 + blue / 8); break;
    case Conversion::k555To565: {
      // The source word is read low byte first.
      const unsigned v = s[0] + 256u * s[1];
      const unsigned r = (v / 1024) % 32, g = (v / 32) % 32, b = v % 32;
      // The 5-bit green moves into the upper five of the six green bits, and bit 15 is lost in (v
      // / 1024) % 32. For 0xFFFF: 31*2048 + 31*64 + 31 = 0xFFDF.
      put16(r * 2048 + g * 64 + b);
      break;
    }
    // Clears bit 15 and copies everything else, so 0x8000 becomes 0.
    case Conversion::k555To555: put16((s[0] + 256u * s[1]) % 32768); break;
    case Conversion::kBgr24ToBgrx32:
    // 32-bit destinations get a zero fourth byte, then fall through to the three-byte copy shared
    // with the 24-bit destination.
    case Conversion::kBgrx32ToBgrx32: d[3] = 0; [[fallthrough]];
    case Conversion::kBgrx32ToBgr24:
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      break;
  }
}

std::string Where(Form form, int width, int sourceOffset, int destOffset) {
  return std::string(FormName(form)) + " width " + std::to_string(width) + " source column " +
         std::to_string(sourceOffset) + " dest column " + std::to_string(destOffset);
}

TEST(ConvertRows, KnownPixels) {
  struct Case {
    Conversion conversion;
    std::vector<uint8_t> source;
    std::vector<uint8_t> dest;
  };
  const Case cases[] = {
      {Conversion::kBgr24To565, {0, 0, 255}, {0x00, 0xF8}},  // pure red
      {Conversion::kBgr24To565, {255, 255, 255}, {0xFF, 0xFF}},
      {Conversion::kBgr24To565, {7, 3, 7}, {0x00, 0x00}},  // below one step of every channel
      {Conversion::kBgr24To555, {0, 0, 255}, {0x00, 0x7C}},
      {Conversion::kRgb24To565, {255, 0, 0}, {0x00, 0xF8}},
      {Conversion::kBgrx32To565, {0, 255, 0, 0xFF}, {0xE0, 0x07}},
      {Conversion::kRgbx32To555, {0, 0, 255, 0x12}, {0x1F, 0x00}},
      {Conversion::k555To565, {0xFF, 0xFF}, {0xDF, 0xFF}},  // bit 15 dropped, green shifted
      {Conversion::k555To555, {0x00, 0x80}, {0x00, 0x00}},
      {Conversion::kBgr24ToBgrx32, {1, 2, 3}, {1, 2, 3, 0}},
      {Conversion::kBgrx32ToBgr24, {1, 2, 3, 4}, {1, 2, 3}},
      {Conversion::kBgrx32ToBgrx32, {1, 2, 3, 4}, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    for (Form form : SupportedForms()) {
      SCOPED_TRACE(std::string(FormName(form)) + " conversion " +
                   std::to_string(static_cast<int>(c.conversion)));
      // Forty equal pixels, so the vector loops see them as well as the tails.
      const int n = 40;
      std::vector<uint8_t> source;
      for (int i = 0; i < n; ++i) source.insert(source.end(), c.source.begin(), c.source.end());
      std::vector<uint8_t> dest(c.dest.size() * n);
      // ConvertRow returns the kernel for the form, which is then called with the source, the
      // pixel count and the destination.
      ConvertRow(c.conversion, form)(source.data(), n, dest.data());
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(std::vector<uint8_t>(dest.begin() + i * c.dest.size(),
                                       dest.begin() + (i + 1) * c.dest.size()),
                  c.dest)
            << "pixel " << i;
    }
  }
}

// Every kernel in every form must match the scalar kernel byte for byte, and the scalar kernel
// must match Expected pixel by pixel.
TEST(ConvertRows, EveryFormGivesTheScalarResult) {
  for (int k = 0; k < kConversionCount; ++k) {
    const Conversion c = static_cast<Conversion>(k);
    const int sb = SourceBytes(c), db = DestBytes(c);
    for (Form form : SupportedForms()) {
      const ConvertRowFunction kernel = ConvertRow(c, form);
      ASSERT_NE(kernel, nullptr);
      for (int width = 1; width <= 33; ++width) {
        for (int so = 0; so <= 4; ++so) {
          for (int dof = 0; dof <= 4; ++dof) {
            SCOPED_TRACE("conversion " + std::to_string(k) + " " + Where(form, width, so, dof));
            // Exactly as long as the pixels read: nothing may follow them.
            const std::vector<uint8_t> source =
                Bytes(static_cast<size_t>(sb) * (so + width), 977u * width + 31u * so + k);
            // One guard pixel, dof offset pixels, width pixels, then one guard pixel. For db 2,
            // dof 3 and width 5, this is 20 bytes, with writes from byte 8 to 17.
            std::vector<uint8_t> dest(static_cast<size_t>(db) * (dof + width + 2), kGuard);
            // Starts as an exact copy, guards included, so the whole-buffer compare at the next
            // ASSERT also compares the guards.
            std::vector<uint8_t> scalar = dest;
            const uint8_t* from = source.data() + sb * so;
            kernel(from, width, dest.data() + db * (dof + 1));
            ConvertRow(c, Form::kScalar)(from, width, scalar.data() + db * (dof + 1));
            ASSERT_EQ(dest, scalar);
            for (int i = 0; i < width; ++i) {
              uint8_t want[4];
              // Four bytes is the widest destination pixel that any conversion writes.
              Expected(c, from + sb * i, want);
              ASSERT_EQ(std::memcmp(scalar.data() + db * (dof + 1 + i), want, db), 0)
                  << "pixel " << i;
            }
            // Bytes before the first written pixel must still hold the guard.
            for (int i = 0; i < db * (dof + 1); ++i) ASSERT_EQ(dest[i], kGuard) << "before";
            for (size_t i = db * (dof + 1 + width); i < dest.size(); ++i)
              ASSERT_EQ(dest[i], kGuard) << "after";
          }
        }
      }
    }
  }
}

TEST(ConvertRows, InterleavedPlanesInEveryForm) {
  for (Form form : SupportedForms()) {
    for (int width = 1; width <= 33; ++width) {
      for (int offset = 0; offset <= 4; ++offset) {
        SCOPED_TRACE(Where(form, width, offset, offset));
        std::vector<std::vector<uint8_t>> planes;
        const uint8_t* from[4];
        for (int k = 0; k < 4; ++k) {
          planes.push_back(Bytes(offset + width, 53u * width + 7u * k + offset));
          // Skipping offset bytes shifts each plane's starting address to vary alignment.
          from[k] = planes[k].data() + offset;
        }
        std::vector<uint8_t> dest(4 * (offset + width + 2), kGuard);
        Interleave4(from, width, dest.data() + 4 * (offset + 1), form);
        // Pixel i of the output takes byte i of plane k as its byte k.
        for (int i = 0; i < width; ++i)
          for (int k = 0; k < 4; ++k)
            ASSERT_EQ(dest[4 * (offset + 1 + i) + k], from[k][i]) << "pixel " << i << " byte " << k;
        for (int i = 0; i < 4 * (offset + 1); ++i) ASSERT_EQ(dest[i], kGuard) << "before";
        for (size_t i = 4 * (offset + 1 + width); i < dest.size(); ++i)
          ASSERT_EQ(dest[i], kGuard) << "after";
      }
    }
  }
}

// The converter every transfer uses, between whole formats: each form against the scalar
// form, and both against the converter's own pixel-by-pixel answer.
struct FormatCase {
  const char* name;
  int bitCount;
  DWORD red, green, blue;  // 0 for 8 bits, and for 24 and 32 bits in blue-first order
};

// An 8-bit format gets a 256-entry palette drawn from Bytes; other formats come from their masks,
// and a refused mask set fails the test while out is still returned.
gdi::PixelFormat FormatOf(const FormatCase& f, uint32_t paletteSeed) {
  gdi::PixelFormat out;
  if (f.bitCount == 8) {
    out.bitCount = 8;
    out.colourCount = 256;
    const std::vector<uint8_t> colours = Bytes(3 * 256, paletteSeed);
    for (int i = 0; i < 256; ++i)
      out.colours[i] = RGB(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    return out;
  }
  EXPECT_TRUE(gdi::DirectFormatOfMasks(f.bitCount, f.red, f.green, f.blue, &out));
  return out;
}

TEST(ConvertRows, EverySourceIntoEveryDestinationInEveryForm) {
  // Every source the readers feed; all but the red-first layout are surface formats too.
  const FormatCase formats[] = {
      {"8", 8, 0, 0, 0},
      {"555", 16, 0x7C00, 0x03E0, 0x001F},
      {"565", 16, 0xF800, 0x07E0, 0x001F},
      {"24", 24, 0, 0, 0},
      {"32", 32, 0, 0, 0},
      {"32 red first", 32, 0x0000FF, 0x00FF00, 0xFF0000},
  };
  const std::vector<FormatCase> sources(std::begin(formats), std::end(formats));
  // Leaves out the last entry of formats, so the red-first entry has to stay last.
  const std::vector<FormatCase> dests(std::begin(formats), std::end(formats) - 1);
  // UseForm changes the form for the whole process, so the form found here is put back at the end.
  const Form before = ActiveForm();
  for (const FormatCase& sf : sources) {
    for (const FormatCase& df : dests) {
      // Different palette seeds make 8-bit source and destination palettes differ, so a palette
      // lookup cannot pass by copying indices.
      const gdi::PixelFormat source = FormatOf(sf, 11), dest = FormatOf(df, 29);
      const int sb = sf.bitCount / 8, db = df.bitCount / 8;
      for (int width = 1; width <= 33; ++width) {
        for (int so = 0; so <= 4; ++so) {
          const std::vector<uint8_t> row =
              Bytes(static_cast<size_t>(sb) * (so + width), 131u * width + so);
          // Output pixel i reads source column so + i.
          std::vector<int32_t> columns(width);
          for (int i = 0; i < width; ++i) columns[i] = so + i;
          for (int dof = 0; dof <= 4; ++dof) {
            std::vector<uint8_t> scalar;
            // The scalar form must come first, so that scalar is filled before any other form is
            // compared against it; the CPU tests check that SupportedForms begins with it.
            for (Form form : SupportedForms()) {
              SCOPED_TRACE(std::string(sf.name) + " into " + df.name + " " +
                           Where(form, width, so, dof));
              UseForm(form);
              // Built after UseForm on every pass, so each converter is created under the form
              // being tested.
              const gdi::Converter converter(source, dest);
              std::vector<uint8_t> out(static_cast<size_t>(db) * (dof + width + 2), kGuard);
              converter.ConvertRow(row.data(), columns.data(), width, out.data() + db * (dof + 1),
                                   true);
              if (form == Form::kScalar) {
                scalar = out;
                for (int i = 0; i < width; ++i) {
                  // Converting the pixel read from column i gives the converter's own single-pixel
                  // answer.
                  const uint32_t want =
                      converter.Convert(gdi::ReadPixel(row.data(), sf.bitCount, columns[i]));
                  ASSERT_EQ(gdi::ReadPixel(out.data(), df.bitCount, dof + 1 + i), want)
                      << "pixel " << i;
                }
                for (int i = 0; i < db * (dof + 1); ++i) ASSERT_EQ(out[i], kGuard) << "before";
                for (size_t i = db * (dof + 1 + width); i < out.size(); ++i)
                  ASSERT_EQ(out[i], kGuard) << "after";
              } else {
                ASSERT_EQ(out, scalar);
              }
            }
          }
        }
      }
    }
  }
  UseForm(before);
}

}  // namespace
}  // namespace zarn::pixels
