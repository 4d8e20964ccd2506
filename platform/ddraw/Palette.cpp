/*
 * Holds the 256 palette entries: they are copied in on construction, read and written by range,
 * and converted to 0x00RRGGBB for the host. Writing entries asks the display's primary to present
 * again when this palette is attached to it, so fades show without a flip.
 */
#include "ddraw/Palette.h"

#include <cstring>

#include "ddraw/Display.h"
#include "ddraw/Surface.h"
#include "platform/testing.h"

namespace zarn::ddraw {
namespace {

bool InRange(DWORD start, DWORD count, const PALETTEENTRY* entries) {
  // Testing start before count <= 256 - start keeps the subtraction from wrapping. Start 200 with
  // count 100 fails, since 100 > 56. Null entries pass only with a zero count.
  return start <= 256 && count <= 256 - start && (entries || count == 0);
}

}  // namespace

// Always reads 256 entries, so the caller must supply a full table.
Palette::Palette(const PALETTEENTRY* entries) { std::memcpy(entries_, entries, sizeof entries_); }

void Palette::ToRgb(uint32_t out[256]) const {
  for (int i = 0; i < 256; ++i)
    out[i] = (static_cast<uint32_t>(entries_[i].peRed) << 16) |
             (static_cast<uint32_t>(entries_[i].peGreen) << 8) | entries_[i].peBlue;
}

void Palette::DefaultRgb(uint32_t out[256]) {
  for (uint32_t i = 0; i < 256; ++i)
    out[i] = (((i >> 5) * 255 / 7) << 16) | ((((i >> 2) & 7) * 255 / 7) << 8) | ((i & 3) * 255 / 3);
}

HRESULT Palette::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IDirectDrawPalette) return E_NOINTERFACE;
  *out = static_cast<IDirectDrawPalette*>(this);
  AddRef();
  return S_OK;
}

HRESULT Palette::GetCaps(LPDWORD caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  *caps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
  return DD_OK;
}

HRESULT Palette::GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) {
  if (flags != 0 || !InRange(start, count, entries)) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.GetEntries")) return DDERR_GENERIC;
  if (count) std::memcpy(entries, entries_ + start, count * sizeof(PALETTEENTRY));
  return DD_OK;
}

HRESULT Palette::SetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) {
  if (flags != 0 || !InRange(start, count, entries)) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.SetEntries")) return DDERR_GENERIC;
  // memmove rather than memcpy, so a source pointing into this palette's own table still copies
  // correctly.
  if (count) std::memmove(entries_ + start, entries, count * sizeof(PALETTEENTRY));
  // The display shows a palette change at once: fades change entries without flipping.
  if (Surface* primary = Display::Get().Primary()) primary->PaletteChanged(this);
  return DD_OK;
}

}  // namespace zarn::ddraw
