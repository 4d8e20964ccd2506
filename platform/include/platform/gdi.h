// GDI as the engine uses it: device contexts onto surfaces and memory bitmaps, device-independent
// bitmaps and their transfer, single pixels, fonts and text. Our own declarations.
//
// Colours become pixels as a display driver converts them: channels are cut down by truncation
// (24-bit (255, 0, 0) is 0xF800 in 5-6-5), widened to 8 bits by repeating their high bits, a
// 5-bit green becomes a 6-bit one by a shift, and an 8-bit context takes the nearest entry of
// its palette (the lowest index on a tie). 32-bit pixels are written with a fourth byte of 0.
//
// Failures tests can inject (zarn::testing::ArmFault): "gdi.GetDC", "gdi.CreateCompatibleDC",
// "gdi.CreateICA", "gdi.CreateBufferDC", "gdi.CreateDIBSection", "gdi.LoadImage",
// "gdi.SelectObject", "gdi.DeleteObject", "gdi.BitBlt", "gdi.StretchBlt", "gdi.StretchDIBits",
// "gdi.GetPixel", "gdi.SetPixel", "gdi.CreateFont" (CreateFontA and CreateFontIndirectA),
// "gdi.TextOut" and "gdi.DrawText". Each makes the next call of that function fail.
#pragma once

#include "platform/win32.h"

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

// COLORREF is 0x00BBGGRR.
#define RGB(r, g, b)                                                       \
  (static_cast<COLORREF>((static_cast<BYTE>(r)) |                          \
                         (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
#define CLR_INVALID 0xFFFFFFFFu

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps (all fields little-endian in files)
// ---------------------------------------------------------------------------------------------

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {  // 40 bytes
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows from the top
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// The colour table follows the header; callers allocate room for up to 256 entries.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// The 14-byte file header. Never read or written as a whole struct: it is not packed here.
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// ---------------------------------------------------------------------------------------------
// Device contexts, bitmaps, transfers, pixels
// ---------------------------------------------------------------------------------------------

#define SRCCOPY 0x00CC0020u

#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000u
#define LR_LOADFROMFILE 0x0010u
#define LR_CREATEDIBSECTION 0x2000u

// GetDeviceCaps indices.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104

// The screen's device context (no window) and window device contexts. They have no pixels of
// their own (the display shows DirectDraw surfaces): they answer GetDeviceCaps and measure text.
// BITSPIXEL is the desktop depth, 16 or 32; HORZRES and VERTRES the screen size; a context onto
// a buffer answers with the buffer's depth and size. LOGPIXELSX and LOGPIXELSY are 96.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory context starts with a 1 x 1 stock bitmap and draws into the bitmap selected into it.
HDC CreateCompatibleDC(HDC dc);
// Only the "DISPLAY" driver.
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Selects a bitmap (into a memory context; one context at a time) or a font; returns what was
// selected before, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for an object selected into a live context; stock objects are left alone.
BOOL DeleteObject(HGDIOBJ object);
// A BITMAP for bitmaps, a LOGFONTA (as created) for fonts; the bytes copied, or with no output
// the size needed.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);

// Bitmaps from BMP files (LR_LOADFROMFILE) or from the program's bitmap resources (FindResourceA
// of RT_BITMAP: a BMP file without its 14-byte file header), always as DIB sections: 1-, 4- and
// 8-bit pictures as 8-bit indices with their colour table, 16-bit ones as 5-5-5 or (BI_BITFIELDS)
// 5-6-5, 24 and 32 bits as they are; BI_RLE8 and BI_RLE4 (bottom-up only), rows bottom-up or
// top-down. cx, cy not 0 stretch the bitmap to that size (nearest pixel). Bitmaps (and sizes)
// past 32768 pixels a side or 64 Mi pixels in all are refused before anything is allocated.
// Null on any failure, also for run-length data that stops before its end.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// 8, 16, 24 and 32 bits; the rows lie in memory as the header says.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Transfers copy (SRCCOPY only) and convert to the destination's format. Sizes that differ
// stretch by nearest pixel: destination pixel i of the rectangle takes source pixel
// sx + floor((2i + 1) * sourceWidth / (2 * width)), the one under its centre, and rows alike.
// Pixels outside either context, or whose source pixel lies outside the source, are left
// alone. Negative sizes (mirroring) are refused.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);
// Draws a device-independent bitmap of 1, 4, 8, 16, 24 or 32 bits (BI_RGB, or BI_BITFIELDS at 16
// and 32 bits; rows bottom-up unless biHeight is negative) into the context, converting it to
// the context's format. The header is read as the 40-byte form whatever biSize says, with the
// colour table (biClrUsed entries when 1 to 2^bits, else 2^bits) or the masks right after it;
// an index past the table gives black. The source rectangle of a bottom-up bitmap is measured
// from its bottom row. Returns the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// SetPixel(GetPixel(p)) restores p for every pixel the format can hold (at 8 bits, when the
// palette has no colour twice). CLR_INVALID outside the context; SetPixel answers with the
// colour it painted.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// number * numerator / denominator rounded to the nearest (halves away from zero) through 64
// bits; -1 for a zero denominator or a result that does not fit.
int MulDiv(int number, int numerator, int denominator);

// ---------------------------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------------------------

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20

#define TRANSPARENT 1
#define OPAQUE 2

#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

// Fonts are found by face name through fontconfig; a face that is not installed gives DejaVu
// Sans. A positive height is the cell height, a negative one the character (em) height, 0 the
// default of a 16-pixel cell; a width of 0 keeps the face's proportions. Heights and widths
// above 1024 pixels are refused. Text is never antialiased, Latin-1, without kerning; contexts
// without a font use DejaVu Sans with a 16-pixel cell. Italic and weight choose the face;
// underline, strike-out, escapement and orientation are kept in the LOGFONTA but not drawn.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
// (x, y) is the top-left of the text's cell; drawn inside the context only.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// Left, centred or right; line ends break lines unless DT_SINGLELINE; DT_WORDBREAK breaks
// between words where the next would pass rect->right, never inside a word. Clipped to the
// rectangle unless DT_NOCLIP. Returns the height of the text (lines times the cell height;
// with DT_SINGLELINE and DT_VCENTER or DT_BOTTOM, the distance from rect->top to its bottom), 0
// on failure and for empty text. A length of -1 takes the text up to its zero.
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);

// ---------------------------------------------------------------------------------------------
// For tests
// ---------------------------------------------------------------------------------------------

namespace zarn::testing {
// GDI objects (contexts, bitmaps, fonts) alive now, stock objects not counted.
int GdiObjectCount();
}  // namespace zarn::testing
