// A 256-entry palette. Attached to an 8-bit primary it colours what the display shows.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"
#include "platform/refcounted.h"

namespace zarn::ddraw {

class Palette final : public zarn::RefCounted<IDirectDrawPalette> {
 public:
  explicit Palette(const PALETTEENTRY* entries);

  const PALETTEENTRY* Entries() const { return entries_; }
  // The entries as the host takes them: 0x00RRGGBB.
  void ToRgb(uint32_t out[256]) const;
  // The colours of an 8-bit surface without a palette, as GDI draws them: a 3-3-2 ramp.
  static void DefaultRgb(uint32_t out[256]);

  HRESULT QueryInterface(REFIID iid, void** out) override;

  HRESULT GetCaps(LPDWORD caps) override;
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) override;

 private:
  ~Palette() override = default;

  PALETTEENTRY entries_[256];
};

}  // namespace zarn::ddraw
