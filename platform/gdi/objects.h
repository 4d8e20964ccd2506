// The GDI objects behind the handles: device contexts, bitmaps and fonts. A handle is a
// number that is never reused, so a stale or made-up handle is refused, not followed.
#pragma once

#include <cstdint>
#include <memory>

#include "gdi/pixel_buffer.h"

namespace zarn::gdi {

enum class ObjectKind { DeviceContext, Bitmap, Font };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  const ObjectKind kind;
  uintptr_t handle = 0;
  bool stock = false;  // lives for the whole process; DeleteObject leaves it alone
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(ObjectKind::Bitmap) {}
  PixelBuffer buffer;              // palette points at `palette` for 8 bits
  PALETTEENTRY palette[256] = {};  // colours past the bitmap's own table are black
  std::unique_ptr<uint8_t[]> storage;
  long stride = 0;  // bytes per row in memory
  struct DeviceContext* selectedInto = nullptr;
};

class FontFace;

struct Font : GdiObject {
  Font() : GdiObject(ObjectKind::Font) {}
  LOGFONTA logFont = {};
  std::shared_ptr<FontFace> face;
  int selections = 0;  // contexts it is selected into
};

enum class DcKind { Buffer, Memory, Screen, Information };

struct DeviceContext : GdiObject {
  explicit DeviceContext(DcKind k) : GdiObject(ObjectKind::DeviceContext), dcKind(k) {}
  ~DeviceContext() override;
  const DcKind dcKind;
  PixelBuffer buffer;        // Buffer contexts
  Bitmap* bitmap = nullptr;  // Memory contexts: the selected bitmap
  Font* font = nullptr;      // null: the default font
  HWND window = nullptr;     // Screen contexts from GetDC
  COLORREF textColour = 0;
  COLORREF backColour = RGB(255, 255, 255);
  int backMode = OPAQUE;

  // The pixels the context draws into; false when it has none.
  bool Target(PixelBuffer* out) const;
};

// Takes the object and gives it a new handle.
uintptr_t Register(std::unique_ptr<GdiObject> object);
GdiObject* Find(uintptr_t handle);
void Destroy(uintptr_t handle);

template <typename H>
uintptr_t HandleValue(H handle) {
  return reinterpret_cast<uintptr_t>(handle);
}
template <typename H>
H MakeHandle(uintptr_t value) {
  return zarn::HandleFrom<H>(value);
}

DeviceContext* FindDc(HDC dc);
Bitmap* FindBitmap(HGDIOBJ object);
Font* FindFont(HGDIOBJ object);

// The 1 x 1 bitmap a new memory context starts with.
Bitmap* StockBitmap();
// The font of contexts that have none selected (a sans face with a 16-pixel cell); null
// when no font file can be loaded.
Font* StockFont();

int LiveObjectCount();

}  // namespace zarn::gdi
