// Device contexts and the objects selected into them: surface buffers, memory contexts with
// their bitmaps, the screen and information contexts, and their capabilities.
#include <strings.h>

#include <climits>
#include <cstring>

#include "gdi/objects.h"
#include "gdi/pixel_format.h"
#include "host/host.h"
#include "platform/gdi.h"
#include "platform/testing.h"

namespace zarn::gdi {
namespace {

// Every context reports this fixed density for both axes.
constexpr int kLogicalPixelsPerInch = 96;

// Only a host pixel format of exactly 32 gives 32 bits; any other value reports 16.
int DesktopDepth() { return host::CurrentSettings().pixelFormat == 32 ? 32 : 16; }

HDC NewContext(DcKind kind) {
  return MakeHandle<HDC>(Register(std::make_unique<DeviceContext>(kind)));
}

// One of the context's colours, its top byte dropped; the old one, or CLR_INVALID for no
// context.
COLORREF SetColour(HDC handle, COLORREF DeviceContext::*which, COLORREF colour) {
  // Chooses the field through the member pointer. The top byte is dropped, so 0x01FF8000 is stored
  // as 0x00FF8000.
  DeviceContext* dc = FindDc(handle);
  if (!dc) return CLR_INVALID;
  const COLORREF old = dc->*which;
  dc->*which = colour & 0x00FFFFFFu;
  return old;
}

}  // namespace

// The context keeps the caller's bits pointer, not a copy of the pixels, so that memory must stay
// valid until ReleaseBufferDC.
HDC CreateBufferDC(const PixelBuffer& buffer) {
  if (FaultHit("gdi.CreateBufferDC")) return nullptr;
  PixelFormat format;
  if (!buffer.bits || buffer.width <= 0 || buffer.height <= 0 || !FormatOfBuffer(buffer, &format))
    return nullptr;
  long row = static_cast<long>(buffer.width) * BytesPerPixel(buffer.bitCount);
  // The pitch's magnitude must cover one row, whatever its sign. A width of 100 at 32 bits needs
  // 400 bytes: a pitch of -400 passes and a pitch of 300 is refused.
  if (buffer.pitch < row && -buffer.pitch < row) return nullptr;
  auto dc = std::make_unique<DeviceContext>(DcKind::Buffer);
  dc->buffer = buffer;
  return MakeHandle<HDC>(Register(std::move(dc)));
}

// Only buffer contexts are released here; other kinds return false and stay alive.
bool ReleaseBufferDC(HDC handle) {
  DeviceContext* dc = FindDc(handle);
  if (!dc || dc->dcKind != DcKind::Buffer) return false;
  Destroy(dc->handle);
  return true;
}

}  // namespace zarn::gdi

using namespace zarn::gdi;

HDC GetDC(HWND window) {
  if (zarn::FaultHit("gdi.GetDC")) return nullptr;
  // A null window is accepted and gives a screen context.
  if (window && !IsWindow(window)) return nullptr;
  HDC handle = NewContext(DcKind::Screen);
  // The window is recorded because ReleaseDC must be given the same one.
  FindDc(handle)->window = window;
  return handle;
}

int ReleaseDC(HWND window, HDC handle) {
  DeviceContext* dc = FindDc(handle);
  // A context from CreateCompatibleDC, or one released with another window, is refused with 0.
  if (!dc || dc->dcKind != DcKind::Screen || dc->window != window) return 0;
  Destroy(dc->handle);
  return 1;
}

HDC CreateCompatibleDC(HDC handle) {
  if (zarn::FaultHit("gdi.CreateCompatibleDC")) return nullptr;
  // The reference context is only checked for existence; every new memory context starts with the
  // stock bitmap.
  if (handle && !FindDc(handle)) return nullptr;
  Bitmap* stock = StockBitmap();
  HDC dc = NewContext(DcKind::Memory);
  FindDc(dc)->bitmap = stock;
  return dc;
}

HDC CreateICA(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  if (zarn::FaultHit("gdi.CreateICA")) return nullptr;
  // Only the display driver is accepted, compared without regard to case.
  if (!driver || strcasecmp(driver, "DISPLAY") != 0) return nullptr;
  return NewContext(DcKind::Information);
}

BOOL DeleteDC(HDC handle) {
  DeviceContext* dc = FindDc(handle);
  // Screen contexts go through ReleaseDC and buffer contexts through ReleaseBufferDC, so DeleteDC
  // refuses both.
  if (!dc || (dc->dcKind != DcKind::Memory && dc->dcKind != DcKind::Information)) return FALSE;
  Destroy(dc->handle);
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return 0;
  bool buffer = dc->dcKind == DcKind::Buffer;
  // Buffer contexts describe their own buffer; all others describe the desktop.
  int depth = buffer ? dc->buffer.bitCount : DesktopDepth();
  switch (index) {
    case PLANES: return 1;
    case BITSPIXEL: return depth;
    case HORZRES: return buffer ? dc->buffer.width : GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return buffer ? dc->buffer.height : GetSystemMetrics(SM_CYSCREEN);
    case LOGPIXELSX:
    case LOGPIXELSY: return kLogicalPixelsPerInch;
    // DesktopDepth gives 16 or 32, so the palette answers apply only to buffer contexts of 8 bits
    // or fewer.
    case NUMCOLORS: return depth <= 8 ? 256 : -1;
    case SIZEPALETTE: return depth <= 8 ? 256 : 0;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  if (zarn::FaultHit("gdi.SelectObject")) return nullptr;
  DeviceContext* dc = FindDc(handle);
  if (!dc) return nullptr;
  if (Bitmap* b = FindBitmap(object)) {
    if (dc->dcKind != DcKind::Memory) return nullptr;
    // Selecting the current bitmap again changes nothing and returns the same handle.
    if (b == dc->bitmap) return object;
    // A non-stock bitmap already in another context is refused, while the stock bitmap may be in
    // any number of contexts at once.
    if (!b->stock && b->selectedInto) return nullptr;  // one context at a time
    Bitmap* old = dc->bitmap;
    // The old bitmap's link is cleared only when it points at this context, because the shared
    // stock bitmap never records one.
    if (old && old->selectedInto == dc) old->selectedInto = nullptr;
    if (!b->stock) b->selectedInto = dc;
    dc->bitmap = b;
    return old ? MakeHandle<HGDIOBJ>(old->handle) : nullptr;
  }
  if (Font* f = FindFont(object)) {
    // A context with no font yet reports the stock font as the previous one.
    Font* old = dc->font ? dc->font : StockFont();
    if (dc->font) --dc->font->selections;
    dc->font = f;
    // selections counts the contexts holding the font; DeleteObject refuses the font while it is
    // above zero.
    ++f->selections;
    return old ? MakeHandle<HGDIOBJ>(old->handle) : nullptr;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (zarn::FaultHit("gdi.DeleteObject")) return FALSE;
  GdiObject* o = Find(HandleValue(object));
  if (!o || o->kind == ObjectKind::DeviceContext) return FALSE;
  // Stock objects report success but are never destroyed.
  if (o->stock) return TRUE;
  // A bitmap still selected into a context cannot be deleted.
  if (o->kind == ObjectKind::Bitmap && static_cast<Bitmap*>(o)->selectedInto) return FALSE;
  if (o->kind == ObjectKind::Font && static_cast<Font*>(o)->selections > 0) return FALSE;
  Destroy(o->handle);
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  GdiObject* o = Find(HandleValue(object));
  if (!o) return 0;
  BITMAP bm{};
  const void* source = nullptr;
  int full = 0;
  if (o->kind == ObjectKind::Bitmap) {
    const Bitmap* b = static_cast<const Bitmap*>(o);
    bm.bmType = 0;
    bm.bmWidth = b->buffer.width;
    bm.bmHeight = b->buffer.height;
    bm.bmWidthBytes = static_cast<LONG>(b->stride);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b->buffer.bitCount);
    // The stock bitmap reports no bits.
    bm.bmBits = b->stock ? nullptr : b->storage.get();
    source = &bm;
    full = sizeof(BITMAP);
  } else if (o->kind == ObjectKind::Font) {
    source = &static_cast<const Font*>(o)->logFont;
    full = sizeof(LOGFONTA);
  } else {
    return 0;
  }
  // A null out pointer asks for the full size. A smaller size gets a truncated copy, and a size of
  // 0 or less copies nothing.
  if (!out) return full;
  if (size <= 0) return 0;
  int n = size < full ? size : full;
  std::memcpy(out, source, static_cast<size_t>(n));
  return n;
}

int SetBkMode(HDC handle, int mode) {
  DeviceContext* dc = FindDc(handle);
  // 0 on failure, which is neither TRANSPARENT nor OPAQUE.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->backMode;
  dc->backMode = mode;
  return old;
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
  return SetColour(handle, &DeviceContext::textColour, colour);
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
  return SetColour(handle, &DeviceContext::backColour, colour);
}

// -1 marks both a zero denominator and a result out of range, although -1 is also an ordinary
// result, as in MulDiv(-1, 1, 1).
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is taken in 64 bits, so it cannot overflow before the division.
  int64_t product = static_cast<int64_t>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t p = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  uint64_t d = denominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                               : static_cast<uint64_t>(denominator);
  // Example: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and with -5 the magnitude 3 becomes -3.
  uint64_t q = (p + d / 2) / d;  // halves round away from zero
  // A negative result may reach 2^31, which gives INT_MIN; a positive one stops at INT_MAX.
  if (negative ? q > uint64_t{1} << 31 : q > static_cast<uint64_t>(INT_MAX)) return -1;
  return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}

namespace zarn::testing {
int GdiObjectCount() { return zarn::gdi::LiveObjectCount(); }
}  // namespace zarn::testing
