/*
 * Holds the table that maps handles to GDI objects and turns a handle back into a typed object.
 * Register gives out handles from a counter, Find and the typed finders check the kind before
 * casting, and Destroy drops the object. A reset hook erases every object that is not stock. The
 * stock bitmap and font are made once, on first use, and registered like any other object.
 */
#include "gdi/objects.h"

#include <cstring>
#include <unordered_map>

#include "gdi/font_face.h"
#include "win32/internal.h"

namespace zarn::gdi {
namespace {

struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
  // Handles start at 0x10000 and step by 4, so none is 0 and each is a multiple of 4.
  uintptr_t next = 0x10000;
};

// Never destroyed: contexts may still be released while the program exits.
Table& T() {
  static Table* table = new Table;
  return *table;
}

// A fresh machine starts without the objects of the last one; stock objects stay.
void ForgetObjects() {
  auto& objects = T().objects;
  // Contexts first: they let go of the bitmaps and fonts selected into them.
  for (bool contexts : {true, false}) {
    // erase returns the element after the erased one, so the walk goes on without skipping any.
    for (auto it = objects.begin(); it != objects.end();) {
      bool isContext = it->second->kind == ObjectKind::DeviceContext;
      if (it->second->stock || isContext != contexts) {
        ++it;
      } else {
        it = objects.erase(it);
      }
    }
  }
}

// Adds the reset hook during static initialisation; Register reads kRegistered so that this
// definition is kept.
const bool kRegistered = (win32::AddResetHook(ForgetObjects), true);

}  // namespace

DeviceContext::~DeviceContext() {
  // Lets go of the bitmap only if this context is still the one it is selected into.
  if (bitmap && bitmap->selectedInto == this) bitmap->selectedInto = nullptr;
  if (font && font->selections > 0) --font->selections;
}

bool DeviceContext::Target(PixelBuffer* out) const {
  // Buffer contexts draw into their own buffer and memory contexts into the selected bitmap;
  // screen and information contexts give false.
  if (dcKind == DcKind::Buffer) {
    *out = buffer;
    return true;
  }
  if (dcKind == DcKind::Memory && bitmap) {
    *out = bitmap->buffer;
    return true;
  }
  return false;
}

uintptr_t Register(std::unique_ptr<GdiObject> object) {
  (void)kRegistered;
  uintptr_t handle = T().next;
  T().next += 4;
  object->handle = handle;
  T().objects[handle] = std::move(object);
  return handle;
}

GdiObject* Find(uintptr_t handle) {
  auto it = T().objects.find(handle);
  return it == T().objects.end() ? nullptr : it->second.get();
}

void Destroy(uintptr_t handle) { T().objects.erase(handle); }

DeviceContext* FindDc(HDC dc) {
  // A handle of another kind gives null, so a bitmap handle passed as a context is refused.
  GdiObject* o = Find(HandleValue(dc));
  return o && o->kind == ObjectKind::DeviceContext ? static_cast<DeviceContext*>(o) : nullptr;
}

Bitmap* FindBitmap(HGDIOBJ object) {
  GdiObject* o = Find(HandleValue(object));
  return o && o->kind == ObjectKind::Bitmap ? static_cast<Bitmap*>(o) : nullptr;
}

Font* FindFont(HGDIOBJ object) {
  GdiObject* o = Find(HandleValue(object));
  return o && o->kind == ObjectKind::Font ? static_cast<Font*>(o) : nullptr;
}

Bitmap* StockBitmap() {
  static Bitmap* stock = [] {
    auto b = std::make_unique<Bitmap>();
    b->stock = true;
    // A single zeroed pixel, index 0, in a row padded to 4 bytes; palette entry 0 stays black and
    // entry 1 is white.
    b->storage.reset(new uint8_t[4]());
    b->stride = 4;
    b->palette[1] = PALETTEENTRY{255, 255, 255, 0};
    b->buffer.bits = b->storage.get();
    b->buffer.pitch = 4;
    b->buffer.width = 1;
    b->buffer.height = 1;
    b->buffer.bitCount = 8;
    b->buffer.palette = b->palette;
    Bitmap* raw = b.get();
    Register(std::move(b));
    return raw;
  }();
  return stock;
}

Font* StockFont() {
  static Font* stock = []() -> Font* {
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    std::shared_ptr<FontFace> face = FontFace::Open(lf);
    // The null result is kept for the rest of the process, so later calls do not try again.
    if (!face) return nullptr;
    auto f = std::make_unique<Font>();
    f->stock = true;
    f->logFont = lf;
    f->face = std::move(face);
    Font* raw = f.get();
    Register(std::move(f));
    return raw;
  }();
  return stock;
}

int LiveObjectCount() {
  int n = 0;
  for (const auto& [handle, object] : T().objects)
    if (!object->stock) ++n;
  return n;
}

}  // namespace zarn::gdi
