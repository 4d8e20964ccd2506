// Pictures loaded from a stream. The loader reads JPEG files; a picture keeps its pixels as a
// 24-bit top-down bitmap and draws through StretchDIBits, so it converts to the target's
// format exactly as every other bitmap does. Failure injection site: "OleLoadPicture".
#include <cstring>
#include <new>

#include "ole/jpeg_decoder.h"
#include "ole/stream.h"
#include "platform/diagnostics.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "platform/picture_size.h"
#include "platform/refcounted.h"
#include "platform/testing.h"

const IID IID_IPicture = {
    0x7a617202, 0x0001, 0x4f4c, {0x45, 0x50, 0x49, 0x43, 0x54, 0x00, 0x00, 0x00}};

namespace {

// Pictures are sized as the display's 96 logical pixels per inch would show them.
constexpr int64_t kPixelsPerInch = 96;
constexpr int64_t kHimetricPerInch = 2540;
// The most a stream may hand the loader.
constexpr int64_t kMaxFileBytes = int64_t{256} << 20;

int64_t RoundDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

class Picture : public zarn::RefCounted<IPicture> {
 public:
  explicit Picture(zarn::ole::DecodedPicture decoded) : p_(std::move(decoded)) {
    std::memset(&info_, 0, sizeof(info_));
    info_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info_.bmiHeader.biWidth = p_.width;
    info_.bmiHeader.biHeight = -p_.height;
    info_.bmiHeader.biPlanes = 1;
    info_.bmiHeader.biBitCount = 24;
    info_.bmiHeader.biCompression = BI_RGB;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IPicture) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IPicture*>(this);
    return S_OK;
  }

  HRESULT get_Type(SHORT* type) override {
    if (!type) return E_POINTER;
    *type = PICTYPE_BITMAP;
    return S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override {
    if (!width) return E_POINTER;
    *width = HimetricWidth();
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override {
    if (!height) return E_POINTER;
    *height = HimetricHeight();
    return S_OK;
  }

  HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                 OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                 LPCRECT /*bounds: metafiles only*/) override {
    if (!dc || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
    const int64_t w = p_.width, h = p_.height;
    const int64_t hmW = HimetricWidth(), hmH = HimetricHeight();
    // Source in pixels from the top-left corner; HIMETRIC y grows upward from the bottom, so
    // a negative height extent runs down the picture: the upright case.
    const int64_t left = RoundDiv(int64_t{xSrc} * w, hmW);
    const int64_t top = RoundDiv((hmH - ySrc) * h, hmH);
    const int64_t spanX = RoundDiv(int64_t{cxSrc} * w, hmW);
    const int64_t spanY = RoundDiv(-int64_t{cySrc} * h, hmH);
    if (spanX == 0 || spanY == 0) return E_INVALIDARG;

    if (left == 0 && top == 0 && spanX == w && spanY == h && cx == w && cy == h) {
      int rows = StretchDIBits(dc, x, y, cx, cy, 0, 0, cx, cy, p_.rows.get(), &info_,
                               DIB_RGB_COLORS, SRCCOPY);
      return rows > 0 ? S_OK : E_FAIL;
    }
    return RenderScaled(dc, x, y, cx, cy, left, top, spanX, spanY);
  }

 private:
  ~Picture() override = default;

  LONG HimetricWidth() const {
    return static_cast<LONG>(RoundDiv(int64_t{p_.width} * kHimetricPerInch, kPixelsPerInch));
  }
  LONG HimetricHeight() const {
    return static_cast<LONG>(RoundDiv(int64_t{p_.height} * kHimetricPerInch, kPixelsPerInch));
  }

  // Nearest-neighbour sampling into a bitmap of the target's size; a negative extent on
  // either side mirrors. Source pixels outside the picture repeat its edge.
  HRESULT RenderScaled(HDC dc, LONG x, LONG y, LONG cx, LONG cy, int64_t left, int64_t top,
                       int64_t spanX, int64_t spanY) {
    const int64_t outW = cx < 0 ? -int64_t{cx} : cx;
    const int64_t outH = cy < 0 ? -int64_t{cy} : cy;
    const int64_t pitch = (outW * 3 + 3) / 4 * 4;
    if (!zarn::PictureSizeAllowed(outW, outH)) return E_INVALIDARG;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(pitch * outH)]);
    if (!out) return E_OUTOFMEMORY;
    const bool flipX = (cx < 0) != (spanX < 0);
    const bool flipY = (cy < 0) != (spanY < 0);
    const int64_t absX = spanX < 0 ? -spanX : spanX;
    const int64_t absY = spanY < 0 ? -spanY : spanY;
    const int64_t startX = spanX < 0 ? left + spanX : left;
    const int64_t startY = spanY < 0 ? top + spanY : top;
    for (int64_t j = 0; j < outH; ++j) {
      int64_t sy = startY + ((flipY ? outH - 1 - j : j) * 2 + 1) * absY / (2 * outH);
      sy = sy < 0 ? 0 : sy >= p_.height ? p_.height - 1 : sy;
      const uint8_t* src = p_.rows.get() + sy * p_.pitch;
      uint8_t* dst = out.get() + j * pitch;
      for (int64_t i = 0; i < outW; ++i) {
        int64_t sx = startX + ((flipX ? outW - 1 - i : i) * 2 + 1) * absX / (2 * outW);
        sx = sx < 0 ? 0 : sx >= p_.width ? p_.width - 1 : sx;
        std::memcpy(dst + 3 * i, src + 3 * sx, 3);
      }
    }
    BITMAPINFO info = info_;
    info.bmiHeader.biWidth = static_cast<LONG>(outW);
    info.bmiHeader.biHeight = -static_cast<LONG>(outH);
    const LONG dx = cx < 0 ? x + cx : x;
    const LONG dy = cy < 0 ? y + cy : y;
    int rows = StretchDIBits(dc, dx, dy, static_cast<int>(outW), static_cast<int>(outH), 0, 0,
                             static_cast<int>(outW), static_cast<int>(outH), out.get(), &info,
                             DIB_RGB_COLORS, SRCCOPY);
    return rows > 0 ? S_OK : E_FAIL;
  }

  zarn::ole::DecodedPicture p_;
  BITMAPINFO info_;
};

}  // namespace

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL /*runMode*/, REFIID iid, void** picture) {
  if (!picture) return E_POINTER;
  *picture = nullptr;
  if (!stream) return E_POINTER;
  if (iid != IID_IPicture) return E_NOINTERFACE;
  if (zarn::FaultHit("OleLoadPicture")) return E_OUTOFMEMORY;

  int64_t count = size;
  if (count <= 0) {
    ULONGLONG position = 0, total = 0;
    if (FAILED(stream->Seek(0, STREAM_SEEK_CUR, &position)) || FAILED(stream->GetSize(&total)))
      return E_FAIL;
    count = total > position ? static_cast<int64_t>(total - position) : 0;
  }
  if (count <= 0 || count > kMaxFileBytes) {
    zarn::Refuse(count > 0 ? zarn::Refusal::kTooLarge : zarn::Refusal::kCutShort);
    return CTL_E_INVALIDPICTURE;
  }
  zarn::ole::DecodedPicture decoded;
  {
    // A memory stream is decoded where its bytes lie, not from a copy of them.
    const zarn::ole::StreamBytes bytes(stream, static_cast<ULONG>(count));
    if (!bytes.data()) {
      zarn::Refuse(zarn::Refusal::kOutOfMemory);
      return E_OUTOFMEMORY;
    }
    if (bytes.size() == 0) {
      zarn::Refuse(zarn::Refusal::kCutShort);
      return CTL_E_INVALIDPICTURE;
    }
    if (!zarn::ole::DecodeJpeg(bytes.data(), bytes.size(), &decoded)) return CTL_E_INVALIDPICTURE;
  }
  auto* made = new (std::nothrow) Picture(std::move(decoded));
  if (!made) return E_OUTOFMEMORY;
  *picture = static_cast<IPicture*>(made);
  return S_OK;
}
