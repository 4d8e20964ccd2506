// Every failure tests can inject: the call fails once, and the next one works again.
#include <gtest/gtest.h>

#include <functional>

#include "GdiTestSupport.h"
#include "platform/resources.h"
#include "platform/testing.h"

namespace {

using gditest::DibInfo;
using gditest::Format;
using gditest::TestBuffer;

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
};

TEST_F(FaultTest, EachSiteFailsItsNextCall) {
  TestBuffer b(4, 4, Format::Rgb565);
  DibInfo info(2, 2, 24);
  // Pixels for StretchDIBits: 2 rows of 2 24-bit pixels, each row 6 bytes padded to 8, 16 bytes in
  // all.
  uint8_t bits[16] = {};
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  gditest::Bmp bmp;
  bmp.width = 1;
  bmp.Rows({{0xFF0000}});
  std::vector<uint8_t> packed = bmp.Packed();
  // A one-pixel bitmap is registered under the name FAULTY for LoadImageA to find.
  zarn::testing::AddResource("FAULTY", nullptr, 2, packed.data(), packed.size());
  // Makes a new font on each call, so every call has its own object to free.
  auto font = [] {
    return CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                       VARIABLE_PITCH, "DejaVu Sans");
  };
  LOGFONTA lf{};
  lf.lfHeight = 16;
  RECT rect{0, 0, 4, 4};

  // Each call answers whether it worked; objects it made are freed again.
  auto freed = [](HGDIOBJ o) {
    if (!o) return false;
    if (DeleteObject(o)) return true;
    DeleteObject(o);  // after an injected failure
    return false;
  };
  struct Case {
    const char* site;
    std::function<bool()> call;
  };
  // Each case undoes what it did, so the same call can run three times in a row. Both font cases
  // arm the gdi.CreateFont site, and gdi.DeleteObject is reached through freed.
  const Case cases[] = {
      {"gdi.GetDC",
       [] {
         HDC dc = GetDC(nullptr);
         return dc && ReleaseDC(nullptr, dc);
       }},
      {"gdi.CreateCompatibleDC",
       [] {
         HDC dc = CreateCompatibleDC(nullptr);
         return dc && DeleteDC(dc);
       }},
      {"gdi.CreateICA",
       [] {
         HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
         return dc && DeleteDC(dc);
       }},
      {"gdi.CreateBufferDC",
       [&] {
         HDC dc = zarn::gdi::CreateBufferDC(b.buffer());
         return dc && zarn::gdi::ReleaseBufferDC(dc);
       }},
      {"gdi.CreateDIBSection",
       [&] {
         return freed(reinterpret_cast<HGDIOBJ>(
             CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0)));
       }},
      {"gdi.LoadImage",
       [&] {
         return freed(static_cast<HGDIOBJ>(LoadImageA(nullptr, "FAULTY", IMAGE_BITMAP, 0, 0, 0)));
       }},
      {"gdi.SelectObject",
       [&] {
         HGDIOBJ old = SelectObject(memory, reinterpret_cast<HGDIOBJ>(bitmap));
         // The second select puts back the bitmap that old named and returns the test bitmap,
         // which is non-null.
         return old && SelectObject(memory, old);
       }},
      {"gdi.DeleteObject",
       [&] {
         return freed(reinterpret_cast<HGDIOBJ>(
             CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0)));
       }},
      {"gdi.BitBlt", [&] { return BitBlt(b.dc(), 0, 0, 2, 2, b.dc(), 1, 1, SRCCOPY) == TRUE; }},
      {"gdi.StretchBlt",
       [&] { return StretchBlt(b.dc(), 0, 0, 4, 4, b.dc(), 0, 0, 2, 2, SRCCOPY) == TRUE; }},
      {"gdi.StretchDIBits",
       [&] {
         // StretchDIBits answers with the number of rows copied, here 2.
         return StretchDIBits(b.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, info.info(), DIB_RGB_COLORS,
                              SRCCOPY) == 2;
       }},
      {"gdi.GetPixel", [&] { return GetPixel(b.dc(), 0, 0) != CLR_INVALID; }},
      {"gdi.SetPixel", [&] { return SetPixel(b.dc(), 0, 0, 0) != CLR_INVALID; }},
      {"gdi.CreateFont", [&] { return freed(reinterpret_cast<HGDIOBJ>(font())); }},
      {"gdi.CreateFont",
       [&] { return freed(reinterpret_cast<HGDIOBJ>(CreateFontIndirectA(&lf))); }},
      {"gdi.TextOut", [&] { return TextOutA(b.dc(), 0, 0, "a", 1) == TRUE; }},
      {"gdi.DrawText", [&] { return DrawTextA(b.dc(), "a", 1, &rect, DT_WORDBREAK) > 0; }},
  };
  // A call works, ArmFault makes the next call at that site fail, and the call after works again,
  // so a fault fires only once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    EXPECT_TRUE(c.call());
    zarn::testing::ArmFault(c.site);
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(c.call());
  }
  // Freeing these two leaves only the buffer's context counted.
  DeleteDC(memory);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  EXPECT_EQ(zarn::testing::GdiObjectCount(), 1);  // the test buffer's context
}

}  // namespace
