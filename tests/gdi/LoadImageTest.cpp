// LoadImageA: BMP files and bitmap resources of every layout, sized and unsized, and the
// damaged files that must give nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "GdiTestSupport.h"
#include "platform/resources.h"
#include "platform/testing.h"

namespace {

using gditest::Bmp;

// Each constant is a COLORREF, as GetPixel returns, so the expected pictures below can be written
// as grids of letters and compared directly with what Read gives.
constexpr COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255),
                   W = RGB(255, 255, 255), K = RGB(0, 0, 0), Y = RGB(255, 255, 0);
using Picture = std::vector<std::vector<COLORREF>>;

// RGBQUAD fields run blue, green, red, reserved, so entries 0 to 5 are red, green, blue, white,
// black and yellow, the same order as R G B W K Y.
const std::vector<RGBQUAD> kTable = {{0, 0, 255, 0},     {0, 255, 0, 0}, {255, 0, 0, 0},
                                     {255, 255, 255, 0}, {0, 0, 0, 0},   {0, 255, 255, 0}};

// A 3 x 2 bitmap whose rows index the table, so a correct decode of rows {0, 1, 2} over {3, 4, 5}
// gives R G B over W K Y. A count of 6 or more keeps all six entries; Rows runs last because the
// stride and the stored row order come from bitCount and height.
Bmp Indexed(int bits, uint32_t used = 6) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.bitCount = bits;
  b.coloursUsed = used;
  b.colours = kTable;
  if (used < kTable.size()) b.colours.resize(used);  // a table of exactly that many
  b.Rows({{0, 1, 2}, {3, 4, 5}});
  return b;
}

// A 3 x 2 bitmap of raw pixel values; the masks reach the header only through Info, which writes
// them for BI_BITFIELDS or for a header longer than 40 bytes.
Bmp Direct(int bits, std::vector<std::vector<uint32_t>> rows, uint32_t compression = BI_RGB,
           std::array<uint32_t, 3> masks = {}) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.bitCount = bits;
  b.compression = compression;
  for (int i = 0; i < 3; ++i) b.masks[i] = masks[i];
  b.Rows(rows);
  return b;
}

// Values are 0xRRGGBB; Rows stores their low byte first, giving blue, green, red in each stored
// pixel.
const std::vector<std::vector<uint32_t>> kRgb = {{0xFF0000, 0x00FF00, 0x0000FF},
                                                 {0xFFFFFF, 0x000000, 0xFFFF00}};

// Keeps the header and six-entry table from Indexed and replaces the pixels with run data; Info
// writes pixels.size() as the image size, so that size matches the run bytes.
Bmp Rle(int bits, std::vector<uint8_t> data) {
  Bmp b = Indexed(bits);
  b.compression = bits == 8 ? BI_RLE8 : BI_RLE4;
  b.pixels = std::move(data);
  return b;
}

// storedBits is the bits per pixel that GetObjectA reports for the loaded bitmap, and expected is
// its picture with the top row first.
struct Variant {
  const char* what;
  std::function<Bmp()> make;
  int storedBits;
  Picture expected;
};

std::vector<Variant> Variants() {
  const Picture rgb = {{R, G, B}, {W, K, Y}};
  return {
      {"1 bit",
       [] {
         // Indexed keeps the first two entries (red and green), which are then replaced by black
         // and white. Rows reassigns every pixel byte, so the values packed earlier at 1 bit leave
         // nothing behind; pixel x lands at shift 7 - x, and {1, 0, 1} becomes 0xA0.
         Bmp b = Indexed(1, 2);
         b.colours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
         return b.Rows({{1, 0, 1}, {0, 1, 0}});
       },
       8,
       {{W, K, W}, {K, W, K}}},
      {"4 bits", [] { return Indexed(4); }, 8, rgb},
      {"8 bits", [] { return Indexed(8); }, 8, rgb},
      {"8 bits, indices past the table", [] { return Indexed(8, 3); }, 8, {{R, G, B}, {K, K, K}}},
      {"8 bits, a colour count past 256",
       [] {
         // The table is padded to 256 entries; a 0 value in a new entry is black. The rgb result
         // shows the count is cut to 256, with the pixels found right after those entries.
         Bmp b = Indexed(8, 0x80000010u);
         b.colours.resize(256);
         return b;
       },
       8, rgb},
      {"16 bits 5-5-5",
       [] {
         // With BI_RGB, 16 bits are 5-5-5: 0x7C00 is full red, 0x7FFF is white, and 0x7FE0 is red
         // with green, which is yellow.
         return Direct(16, {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0, 0x7FE0}});
       },
       16, rgb},
      {"16 bits 5-6-5 fields",
       [] {
         // With 5-6-5 masks, 0xFFFF is white and 0xFFE0 is yellow.
         return Direct(16, {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0, 0xFFE0}}, BI_BITFIELDS,
                       {0xF800, 0x07E0, 0x001F});
       },
       16, rgb},
      {"16 bits 5-5-5 fields",
       [] {
         return Direct(16, {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0, 0x7FE0}}, BI_BITFIELDS,
                       {0x7C00, 0x03E0, 0x001F});
       },
       16, rgb},
      {"24 bits, rows padded", [] { return Direct(24, kRgb); }, 24, rgb},
      {"24 bits, the last row without its padding",
       [] {
         // Each 24-bit row takes 9 bytes plus 3 of padding, a stride of 12. Rows are stored
         // bottom-up, so the 3 bytes removed are the top row's padding and no pixel data is lost.
         Bmp b = Direct(24, kRgb);
         b.pixels.resize(b.pixels.size() - 3);
         return b;
       },
       24, rgb},
      {"32 bits, the fourth byte ignored",
       [] {
         // Each value carries 0xAB in its high byte; the expected rgb picture shows that byte
         // plays no part.
         return Direct(
             32, {{0xABFF0000, 0xAB00FF00, 0xAB0000FF}, {0xABFFFFFF, 0xAB000000, 0xABFFFF00}});
       },
       32, rgb},
      {"32 bits fields",
       [] {
         return Direct(32, kRgb, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF});
       },
       32, rgb},
      {"24 bits top-down",
       [] {
         // The defaults are 24 bits and BI_RGB. width and height are set before Rows, because the
         // stride and the top-down order are fixed there.
         Bmp b;
         b.width = 3;
         b.height = -2;
         return b.Rows(kRgb);
       },
       24, rgb},
      {"8 bits top-down",
       [] {
         // Indexed already stored the rows bottom-up; Rows must run again after the height turns
         // negative, or the picture would come out flipped.
         Bmp b = Indexed(8);
         b.height = -2;
         return b.Rows({{0, 1, 2}, {3, 4, 5}});
       },
       8, rgb},
      {"24 bits, 108-byte header",
       [] {
         // Info writes the zero masks and pads the header to 108 bytes, so the loader has to take
         // the header size from the field, not assume 40.
         Bmp b = Direct(24, kRgb);
         b.headerSize = 108;
         return b;
       },
       24, rgb},
      {"8 bits, 124-byte header with the table after it",
       [] {
         // The colour table follows the padded 124-byte header, so it starts at headerSize, not at
         // 40.
         Bmp b = Indexed(8);
         b.headerSize = 124;
         return b;
       },
       8, rgb},
      // Run-length data, rows from the bottom; skipped pixels are index 0 (red here).
      {"8-bit runs",
       [] {
         // The run data decodes as follows. 0 3 is an absolute run of indices 3, 4, 5, with one
         // pad byte to keep it even, and 0 0 ends the line. Three runs of one give indices 0, 1,
         // 2, then 0 1 ends the bitmap. The first row stored is the bottom row, so the result is W
         // K Y under R G B.
         return Rle(8, {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1});
       },
       8, rgb},
      {"8-bit delta",
       [] {
         // 0 2 2 1 is a delta of 2 right and 1 up, into the top row. 1 2 then draws one blue pixel
         // at x = 2, and 0 1 ends the bitmap.
         return Rle(8, {0, 2, 2, 1, 1, 2, 0, 1});
       },
       8,
       {{R, R, B}, {R, R, R}}},
      {"8-bit end of bitmap mid-row",
       [] {
         // Two yellow pixels start the bottom row, then the bitmap ends at once; every pixel not
         // drawn keeps index 0.
         return Rle(8, {2, 5, 0, 1});
       },
       8,
       {{R, R, R}, {Y, Y, R}}},
      {"8-bit run past the row end is cut",
       [] {
         // A run of 5 white pixels fills only the 3 columns of the bottom row. 0 0 ends the line,
         // then 3 green pixels fill the top row.
         return Rle(8, {5, 3, 0, 0, 3, 1, 0, 1});
       },
       8,
       {{G, G, G}, {W, W, W}}},
      {"8-bit delta past the last row ends it",
       [] {
         // The delta 0 5 moves past the last row and is taken as the end, with no 0 1 needed.
         // Compare runs without an end below, which must fail.
         return Rle(8, {3, 5, 0, 2, 0, 5});
       },
       8,
       {{R, R, R}, {Y, Y, Y}}},
      {"4-bit runs",
       [] {
         // Absolute runs of 3 nibbles take 2 bytes (0x34 0x50 gives 3, 4, 5), already an even
         // count, so no pad byte follows.
         return Rle(4, {0, 3, 0x34, 0x50, 0, 0, 0, 3, 0x01, 0x20, 0, 1});
       },
       8, rgb},
      {"4-bit alternating run",
       [] {
         // An encoded run at 4 bits alternates its byte's two nibbles: 0x34 gives 3, 4, 3 (white,
         // black, white), and 0x21 gives 2, 1, 2.
         return Rle(4, {3, 0x34, 0, 0, 3, 0x21, 0, 1});
       },
       8,
       {{B, G, B}, {W, K, W}}},
  };
}

class LoadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::UseHeadless();
    // Naming the file after the test keeps each test's file separate.
    path_ = ::testing::TempDir() + "zarn-gdi-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // The ofstream is a temporary that dies at the end of its statement, so the file is flushed and
  // closed before LoadImageA opens it. A cx and cy of 0 keep the bitmap's own size.
  HBITMAP FromFile(const std::vector<uint8_t>& bytes, int cx = 0, int cy = 0) {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<HBITMAP>(LoadImageA(nullptr, path_.c_str(), IMAGE_BITMAP, cx, cy,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }
  // Names are found whatever their case; each call adds a resource of a new name.
  HBITMAP FromResource(const std::vector<uint8_t>& bytes, int cx = 0, int cy = 0) {
    // Each call takes the next number, so each name is new within a test.
    std::string name = "PICTURE" + std::to_string(++resources_);
    zarn::testing::AddResource(name.c_str(), nullptr, 2, bytes.data(), bytes.size());
    // The resource is added in upper case and looked up with the first letter lowered.
    name[0] = 'p';
    // Without LR_LOADFROMFILE, the name is looked up among the resources of the process's own
    // module.
    return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP,
                                           cx, cy, LR_CREATEDIBSECTION));
  }

  // The bitmap's pixels as colours; empty without a bitmap.
  static Picture Read(HBITMAP bitmap, int* bits = nullptr) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof bm, &bm)) return {};
    if (bits) *bits = bm.bmBitsPixel;
    HDC dc = CreateCompatibleDC(nullptr);
    // Each pixel is read with GetPixel through a memory context, with y counted from the top. The
    // caller keeps ownership of the bitmap and deletes it after the context is gone.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    Picture p(static_cast<size_t>(bm.bmHeight),
              std::vector<COLORREF>(static_cast<size_t>(bm.bmWidth)));
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) p[y][x] = GetPixel(dc, x, y);
    DeleteDC(dc);
    return p;
  }

  std::string path_;
  // Counts the resources added so far and supplies the number in each new name.
  int resources_ = 0;
};

TEST_F(LoadImageTest, ReadsEveryLayoutFromFilesAndResources) {
  for (const Variant& v : Variants()) {
    Bmp bmp = v.make();
    for (bool file : {true, false}) {
      SCOPED_TRACE(std::string(v.what) + (file ? " from a file" : " from a resource"));
      // A file carries the 14-byte file header and a resource does not, so each layout is checked
      // at both entry points.
      HBITMAP bitmap = file ? FromFile(bmp.File()) : FromResource(bmp.Packed());
      ASSERT_NE(bitmap, nullptr);
      int bits = 0;
      EXPECT_EQ(Read(bitmap, &bits), v.expected);
      EXPECT_EQ(bits, v.storedBits);
      EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)));
    }
  }
  // Every bitmap and every context in Read has been deleted, so any object still counted was left
  // by the loader.
  EXPECT_EQ(zarn::testing::GdiObjectCount(), 0);
}

// Sampling takes the pixel under each destination centre. For 1 x 1, x = 0.5 * 3 = 1.5 gives
// column 1 and y = 0.5 * 2 = 1 gives row 1, which is K. A size of 0 keeps that dimension, so 0 x 1
// keeps the width of 3 and takes the bottom row.
TEST_F(LoadImageTest, AGivenSizeStretchesByNearestPixel) {
  struct Case {
    int cx, cy;
    Picture expected;
  };
  const Case cases[] = {
      {6, 4, {{R, R, G, G, B, B}, {R, R, G, G, B, B}, {W, W, K, K, Y, Y}, {W, W, K, K, Y, Y}}},
      {6, 0, {{R, R, G, G, B, B}, {W, W, K, K, Y, Y}}},
      {0, 1, {{W, K, Y}}},
      {1, 1, {{K}}},
  };
  for (int bits : {8, 24}) {
    // Both an indexed and a direct bitmap are checked, so both paths are stretched.
    Bmp bmp = bits == 8 ? Indexed(8) : Direct(24, kRgb);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(bits) + " bits to " + std::to_string(c.cx) + " x " +
                   std::to_string(c.cy));
      HBITMAP fromFile = FromFile(bmp.File(), c.cx, c.cy);
      HBITMAP fromResource = FromResource(bmp.Packed(), c.cx, c.cy);
      // A failed load reads as an empty picture, which the comparison reports.
      EXPECT_EQ(Read(fromFile), c.expected);
      EXPECT_EQ(Read(fromResource), c.expected);
      DeleteObject(reinterpret_cast<HGDIOBJ>(fromFile));
      DeleteObject(reinterpret_cast<HGDIOBJ>(fromResource));
    }
  }
  // Sizes past the bitmap limit are refused.
  EXPECT_EQ(FromFile(Direct(24, kRgb).File(), 40000, 1), nullptr);
  EXPECT_EQ(FromFile(Direct(24, kRgb).File(), 20000, 20000), nullptr);
}

// Each damaged bitmap gives null, without reading or writing out of bounds (the sanitizer
// build watches) and without leaving an object behind.
TEST_F(LoadImageTest, DamagedBitmapsGiveNothing) {
  // The lambda takes the Bmp by value, so each entry changes its own copy of a good bitmap. Since
  // the change comes after Rows, the pixel bytes stay sized for 3 x 2.
  auto withHeader = [](Bmp b, std::function<void(Bmp&)> change) {
    change(b);
    return b;
  };
  // The good 24-bit pixels take 24 bytes. A row short keeps 12. A pixel short keeps 20, and so
  // loses the top row's last pixel byte, unlike the 21 bytes that load above. With a count of 0,
  // an 8-bit table means 256 entries, far past the 6 stored. In the run cases, the absolute run
  // wants 3 bytes and gets 2, and the delta lacks its second byte.
  const std::vector<std::pair<const char*, Bmp>> damaged = {
      {"a core header", withHeader(Direct(24, kRgb), [](Bmp& b) { b.headerSize = 12; })},
      {"an unknown header size", withHeader(Direct(24, kRgb), [](Bmp& b) { b.headerSize = 41; })},
      {"no width", withHeader(Direct(24, kRgb), [](Bmp& b) { b.width = 0; })},
      {"a negative width", withHeader(Direct(24, kRgb), [](Bmp& b) { b.width = -3; })},
      {"no height", withHeader(Direct(24, kRgb), [](Bmp& b) { b.height = 0; })},
      {"too wide", withHeader(Direct(24, kRgb), [](Bmp& b) { b.width = 40000; })},
      {"too many pixels", withHeader(Direct(24, kRgb), [](Bmp& b) { b.width = b.height = 30000; })},
      {"the lowest height", withHeader(Direct(24, kRgb), [](Bmp& b) { b.height = INT32_MIN; })},
      {"2 bits", withHeader(Indexed(8), [](Bmp& b) { b.bitCount = 2; })},
      {"0 bits", withHeader(Direct(24, kRgb), [](Bmp& b) { b.bitCount = 0; })},
      {"4-4-4 fields", Direct(16, {{0, 0, 0}, {0, 0, 0}}, BI_BITFIELDS, {0xF00, 0x0F0, 0x00F})},
      {"32-bit fields in another order", Direct(32, kRgb, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000})},
      {"fields at 24 bits", Direct(24, kRgb, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF})},
      {"8-bit runs at 4 bits", withHeader(Rle(4, {0, 1}), [](Bmp& b) { b.compression = BI_RLE8; })},
      {"4-bit runs at 8 bits", withHeader(Rle(8, {0, 1}), [](Bmp& b) { b.compression = BI_RLE4; })},
      {"runs top-down", withHeader(Rle(8, {0, 1}), [](Bmp& b) { b.height = -2; })},
      {"an embedded JPEG", withHeader(Direct(24, kRgb), [](Bmp& b) { b.compression = 4; })},
      {"a row short", withHeader(Direct(24, kRgb), [](Bmp& b) { b.pixels.resize(12); })},
      {"a pixel short", withHeader(Direct(24, kRgb), [](Bmp& b) { b.pixels.resize(20); })},
      {"the colour table past the end", withHeader(Indexed(8), [](Bmp& b) { b.coloursUsed = 0; })},
      {"runs without an end", Rle(8, {3, 5, 0, 0, 3, 1})},
      {"an absolute run past the data", Rle(8, {0, 3, 1, 2})},
      {"a cut delta", Rle(8, {0, 2, 1})},
      {"an odd byte of runs", Rle(8, {3, 5, 0})},
      {"no run data", Rle(8, {})},
  };
  for (const auto& [what, bmp] : damaged) {
    // The streamed message names the failing entry, since no SCOPED_TRACE is used here.
    EXPECT_EQ(FromFile(bmp.File()), nullptr) << what << " from a file";
    EXPECT_EQ(FromResource(bmp.Packed()), nullptr) << what << " from a resource";
  }

  // Damage only a file can carry.
  std::vector<uint8_t> good = Direct(24, kRgb).File();
  // The good file is 14 + 40 + 24 = 78 bytes. So 10 ends inside the file header, 30 inside the
  // info header, and 54 right before the pixels.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  // Bytes 10 to 13 of a BMP file header hold the offset of the pixels. The cases use 0xFFFFFFF0,
  // which overflows any 32-bit sum; the size plus one; and 20, which points into the info header.
  auto offset = [&](uint32_t off) {
    std::vector<uint8_t> v = good;
    std::memcpy(v.data() + 10, &off, 4);
    return v;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"an empty file", {}},
      {"only the signature", {'B', 'M'}},
      {"a cut file header", cut(10)},
      {"a cut info header", cut(30)},
      {"no pixels", cut(54)},
      {"another signature",
       [&] {
         std::vector<uint8_t> v = good;
         v[0] = 'X';
         return v;
       }()},
      {"pixels past the end", offset(0xFFFFFFF0u)},
      {"pixels just past the end", offset(static_cast<uint32_t>(good.size()) + 1)},
      {"pixels inside the header", offset(20)},
  };
  for (const auto& [what, bytes] : files) EXPECT_EQ(FromFile(bytes), nullptr) << what;
  std::vector<uint8_t> packed = Direct(24, kRgb).Packed();
  // A packed good bitmap is 64 bytes, so 40 gives the header with no pixels and 50 gives it part
  // of them.
  for (size_t n : {0, 3, 30, 40, 50})
    EXPECT_EQ(FromResource(std::vector<uint8_t>(packed.begin(), packed.begin() + n)), nullptr)
        << "a resource of " << n << " bytes";
  // Every load that failed must have freed whatever it made.
  EXPECT_EQ(zarn::testing::GdiObjectCount(), 0);
}

TEST_F(LoadImageTest, NamesAndArgumentsThatGiveNothing) {
  std::vector<uint8_t> bytes = Direct(24, kRgb).File();
  std::ofstream(path_, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const UINT fromFile = LR_LOADFROMFILE | LR_CREATEDIBSECTION;
  // The good call succeeds first, so each null after it comes only from the one argument that
  // changed.
  EXPECT_NE(LoadImageA(nullptr, path_.c_str(), IMAGE_BITMAP, 0, 0, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, path_.c_str(), 1 /* an icon */, 0, 0, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, path_.c_str(), IMAGE_BITMAP, -1, 0, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, path_.c_str(), IMAGE_BITMAP, 0, -1, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "no-such-file.bmp", IMAGE_BITMAP, 0, 0, fromFile), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, ::testing::TempDir().c_str(), IMAGE_BITMAP, 0, 0, fromFile),
            nullptr);
  // A numeric identifier gives no file name to open.
  EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(5), IMAGE_BITMAP, 0, 0, fromFile), nullptr);
  // A file name is not a resource name, and a resource of another type is not a bitmap.
  EXPECT_EQ(
      LoadImageA(GetModuleHandleA(nullptr), path_.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION),
      nullptr);
  std::vector<uint8_t> packed = Direct(24, kRgb).Packed();
  zarn::testing::AddResource("SOUND", "WAV", 0, packed.data(), packed.size());
  // A resource whose type differs from a bitmap's is not found as a bitmap, even under a matching
  // name.
  EXPECT_EQ(LoadImageA(GetModuleHandleA(nullptr), "SOUND", IMAGE_BITMAP, 0, 0, 0), nullptr);
  zarn::testing::AddResource("SOUND", nullptr, 2, packed.data(), packed.size());
  // The same name added with the bitmap type loads with a null module and in lower case, so the
  // lookup still finds the resource.
  HANDLE loaded = LoadImageA(nullptr, "sound", IMAGE_BITMAP, 0, 0, 0);
  EXPECT_NE(loaded, nullptr);
  DeleteObject(static_cast<HGDIOBJ>(loaded));
}

}  // namespace
