// Contexts and objects: capabilities, MulDiv, bitmaps and fonts selected into contexts, what
// may be deleted when, and handles that are not (or no longer) objects.
#include <gtest/gtest.h>

#include <climits>

#include "GdiTestSupport.h"
#include "platform/testing.h"
#include "win32/internal.h"

namespace {

using gditest::DibInfo;
using gditest::Format;
using gditest::TestBuffer;

class DeviceContextTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
};

TEST_F(DeviceContextTest, TheScreenReportsTheDesktop) {
  struct Case {
    int pixelFormat;
    int bits;
  };
  // Each format gets a new machine with a 1280 x 720 desktop. Formats 565 and 555 both report 16
  // bits, counted as planes times bits per pixel.
  for (const Case& c : {Case{565, 16}, Case{555, 16}, Case{32, 32}}) {
    zarn::testing::HeadlessConfig config;
    config.pixelFormat = c.pixelFormat;
    config.desktopWidth = 1280;
    config.desktopHeight = 720;
    zarn::testing::UseHeadless(config);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL), c.bits);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 720);
    // A screen context is released once; the second ReleaseDC finds nothing and answers 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  }
  // A full-screen mode changes what the screen reports.
  zarn::win32::SetScreenSize(640, 480);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 480);
  ReleaseDC(nullptr, screen);
  zarn::win32::SetScreenSize(0, 0);
}

TEST_F(DeviceContextTest, TheDisplayInformationContextHasNinetySixPixelsPerInch) {
  // The device name is matched without regard to case.
  for (const char* name : {"DISPLAY", "Display", "display"}) {
    HDC ic = CreateICA(name, nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr) << name;
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    EXPECT_TRUE(DeleteDC(ic));
    // A context can be deleted only once; the second DeleteDC fails.
    EXPECT_FALSE(DeleteDC(ic));
  }
  // Only the display is known, so another device name, or none, gives no context.
  EXPECT_EQ(CreateICA("WINSPOOL", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateICA(nullptr, nullptr, nullptr, nullptr), nullptr);
  // A null context reports 0 for a capability.
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST_F(DeviceContextTest, MulDivRoundsThroughSixtyFourBits) {
  struct Case {
    int a, b, c, result;
  };
  // Results are a * b / c rounded to the nearest integer, with halves going away from zero: 3 * 1
  // / 2 = 1.5 gives 2, and -7 * 3 / -2 = 10.5 gives 11. A zero divisor gives -1, and so does a
  // result that does not fit an int, such as INT_MAX * 2. The product 100000 * 100000 needs more
  // than 32 bits before dividing by 1000 brings it back to 10000000.
  const Case cases[] = {
      {2540, 96, 2540, 96},
      {96, 2540, 96, 2540},
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {3, 1, 2, 2},
      {5, 1, 3, 2},
      {-7, 3, -2, 11},
      {7, -3, 2, -11},
      {0, 5, 3, 0},
      {5, 1, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {100000, 100000, 1000, 10000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

TEST_F(DeviceContextTest, ABufferContextReportsTheBuffer) {
  TestBuffer b(40, 30, Format::Rgb565);
  EXPECT_EQ(GetDeviceCaps(b.dc(), BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(b.dc(), HORZRES), 40);
  EXPECT_EQ(GetDeviceCaps(b.dc(), VERTRES), 30);
  EXPECT_FALSE(DeleteDC(b.dc()));  // buffer contexts are released by their owner
}

TEST_F(DeviceContextTest, BuffersGdiCannotDrawAreRefused) {
  uint8_t memory[64] = {};
  struct Case {
    const char* what;
    zarn::gdi::PixelBuffer buffer;
  };
  // The PixelBuffer fields run memory, pitch in bytes, width, height, bits per pixel, the red,
  // green and blue masks, then a pointer left null. Each case breaks one rule. Masks must be
  // contiguous, must not overlap and must fit the pixel size, and a channel may hold at most 8
  // bits. A 16-bit row of 2 pixels needs 4 bytes, more than a pitch of 3.
  const Case cases[] = {
      {"no memory", {nullptr, 8, 2, 2, 16, 0xF800, 0x07E0, 0x1F, nullptr}},
      {"no width", {memory, 8, 0, 2, 16, 0xF800, 0x07E0, 0x1F, nullptr}},
      {"no height", {memory, 8, 2, 0, 16, 0xF800, 0x07E0, 0x1F, nullptr}},
      {"12 bits", {memory, 8, 2, 2, 12, 0xF00, 0x0F0, 0xF, nullptr}},
      {"16 bits without masks", {memory, 8, 2, 2, 16, 0, 0, 0, nullptr}},
      {"a broken mask", {memory, 8, 2, 2, 16, 0xF801, 0x07E0, 0x1E, nullptr}},
      {"overlapping masks", {memory, 8, 2, 2, 16, 0xFC00, 0x07E0, 0x1F, nullptr}},
      {"a mask past 16 bits", {memory, 8, 2, 2, 16, 0x1F0000, 0x07E0, 0x1F, nullptr}},
      {"10-bit channels", {memory, 8, 2, 2, 32, 0x3FF00000, 0xFFC00, 0x3FF, nullptr}},
      {"a short pitch", {memory, 3, 2, 2, 16, 0xF800, 0x07E0, 0x1F, nullptr}},
  };
  for (const Case& c : cases) EXPECT_EQ(zarn::gdi::CreateBufferDC(c.buffer), nullptr) << c.what;
  // Rows stored bottom-up: a negative pitch.
  zarn::gdi::PixelBuffer upward{memory + 32, -8, 2, 2, 16, 0xF800, 0x07E0, 0x1F, nullptr};
  HDC dc = zarn::gdi::CreateBufferDC(upward);
  ASSERT_NE(dc, nullptr);
  // Row 0 starts at memory + 32, and row 1 starts a pitch below, at byte 24. Pixel 1 of that row
  // is 2 bytes wide and starts at byte 26, and white fills it with 0xFF.
  SetPixel(dc, 1, 1, RGB(255, 255, 255));
  EXPECT_EQ(memory[32 - 8 + 2], 0xFF);
  EXPECT_TRUE(zarn::gdi::ReleaseBufferDC(dc));
  // A buffer context is released once, and ReleaseBufferDC refuses contexts it did not make.
  EXPECT_FALSE(zarn::gdi::ReleaseBufferDC(dc));
  HDC memoryDc = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(zarn::gdi::ReleaseBufferDC(memoryDc));
  DeleteDC(memoryDc);
}

TEST_F(DeviceContextTest, ABitmapIsSelectedIntoOneMemoryContextAtATime) {
  const int baseline = zarn::testing::GdiObjectCount();
  DibInfo info(3, 2, 24);
  HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  HGDIOBJ stock = SelectObject(first, reinterpret_cast<HGDIOBJ>(bitmap));
  ASSERT_NE(stock, nullptr);
  // While first holds the bitmap, second cannot select it and DeleteObject refuses it.
  EXPECT_EQ(SelectObject(second, reinterpret_cast<HGDIOBJ>(bitmap)), nullptr);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)));
  // Selecting the stock bitmap back frees it; so does deleting the context.
  EXPECT_EQ(SelectObject(first, stock), reinterpret_cast<HGDIOBJ>(bitmap));
  // Once first lets go, second may take the bitmap. Deleting second releases it in turn, so
  // DeleteObject then succeeds.
  EXPECT_NE(SelectObject(second, reinterpret_cast<HGDIOBJ>(bitmap)), nullptr);
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)));
  EXPECT_TRUE(DeleteObject(stock));  // stock objects stay
  EXPECT_TRUE(DeleteDC(first));
  // Every object this part made is gone, so the count is back where it began.
  EXPECT_EQ(zarn::testing::GdiObjectCount(), baseline);
  // A bitmap cannot go into a buffer context.
  TestBuffer b(1, 1, Format::Rgb565);
  HBITMAP other = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  // SelectObject refuses a bitmap for a buffer context.
  EXPECT_EQ(SelectObject(b.dc(), reinterpret_cast<HGDIOBJ>(other)), nullptr);
  DeleteObject(reinterpret_cast<HGDIOBJ>(other));
}

TEST_F(DeviceContextTest, AFontSelectedIntoALiveContextCannotBeDeleted) {
  HFONT font =
      CreateFontA(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, "DejaVu Sans");
  ASSERT_NE(font, nullptr);
  // Allocated on the heap so the buffer, and its context with it, can be destroyed part way
  // through the test.
  auto* b = new TestBuffer(4, 4, Format::Rgb565);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ defaultFont = SelectObject(b->dc(), reinterpret_cast<HGDIOBJ>(font));
  EXPECT_NE(defaultFont, nullptr);
  // One font may sit in two contexts at once, and both contexts started with the same default
  // font.
  EXPECT_EQ(SelectObject(memory, reinterpret_cast<HGDIOBJ>(font)), defaultFont);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));
  DeleteDC(memory);
  // Deleting memory still leaves the font in the buffer's context, so it stays undeletable until
  // that context goes too.
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));
  delete b;  // releases its context
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));
}

TEST_F(DeviceContextTest, GetObjectDescribesBitmapsAndFonts) {
  DibInfo info(3, 2, 8);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  // Asked with no buffer, GetObjectA returns the size it would write.
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), 0, nullptr),
            static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof bm, &bm),
            static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  // Rows are padded to 4 bytes: 3 pixels at 8 bits fill 3 bytes, which rounds up to 4.
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  // bmBits is the same pixel pointer CreateDIBSection handed out.
  EXPECT_EQ(bm.bmBits, bits);

  HFONT font =
      CreateFontA(-13, 7, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, "DejaVu Sans");
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(font), sizeof lf, &lf),
            static_cast<int>(sizeof(LOGFONTA)));
  // The LOGFONTA fields come back as they were passed to CreateFontA, with italic TRUE read as 1.
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWidth, 7);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
  EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");

  // Objects that are gone, or never were, give nothing.
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  HDC dc = CreateCompatibleDC(nullptr);
  // A deleted handle cannot be described, selected or deleted again.
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof bm, &bm), 0);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap)), nullptr);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)));
  // A context handle is not an object for GetObjectA or DeleteObject, and an arbitrary value is
  // not one either.
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(dc), sizeof bm, &bm), 0);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(uintptr_t{0x12345}), sizeof bm, &bm), 0);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST_F(DeviceContextTest, DibSectionsKeepTheirRowsAsTheHeaderSays) {
  for (bool topDown : {false, true}) {
    DibInfo info(2, 2, 24);
    // A negative height stores rows top-down, and a positive one stores them bottom-up.
    if (topDown) info.header().biHeight = -2;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // The first row in memory: blue, green, red bytes of red.
    static_cast<uint8_t*>(bits)[2] = 0xFF;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    // With a positive height the first row in memory is the bottom row, y = 1; with -2 it is the
    // top row, y = 0.
    EXPECT_EQ(GetPixel(dc, 0, topDown ? 0 : 1), RGB(255, 0, 0)) << topDown;
    EXPECT_EQ(GetPixel(dc, 0, topDown ? 1 : 0), RGB(0, 0, 0)) << topDown;
    DeleteDC(dc);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  }
  struct Case {
    const char* what;
    int width, height, bitCount;
    uint32_t compression;
    UINT usage;
  };
  // The refused cases are 4-bit pixels, palette-index colours, zero width, a width of 40000 and
  // run-length compression.
  const Case refused[] = {{"4 bits", 2, 2, 4, BI_RGB, DIB_RGB_COLORS},
                          {"palette indices", 2, 2, 8, BI_RGB, DIB_PAL_COLORS},
                          {"no width", 0, 2, 24, BI_RGB, DIB_RGB_COLORS},
                          {"too large", 40000, 2, 24, BI_RGB, DIB_RGB_COLORS},
                          {"run-length", 2, 2, 8, BI_RLE8, DIB_RGB_COLORS}};
  for (const Case& c : refused) {
    DibInfo info(c.width, c.height, c.bitCount, c.compression);
    // bits starts non-null, so the test can see that CreateDIBSection sets it to null on failure.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.info(), c.usage, &bits, nullptr, 0), nullptr)
        << c.what;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST_F(DeviceContextTest, AFreshMachineForgetsTheObjectsOfTheLastOne) {
  DibInfo info(2, 2, 24);
  HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  // The two objects are the DIB section and the memory context.
  EXPECT_EQ(zarn::testing::GdiObjectCount(), 2);
  // Calling UseHeadless again starts a new machine and drops every object of the old one, so the
  // old handles then name nothing.
  zarn::testing::UseHeadless();
  EXPECT_EQ(zarn::testing::GdiObjectCount(), 0);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)));
}

}  // namespace
