// A DirectDraw object: one reference count behind both interfaces the engine uses (the first
// one DirectDrawCreate gives, and IDirectDraw7).
#pragma once

#include "platform/ddraw.h"
#include "platform/refcounted.h"

namespace zarn::ddraw {

// The identifier the second (test) driver is enumerated and created with.
const GUID& SecondDriverGuid();

class DirectDraw final : public zarn::RefCounted<IDirectDraw, IDirectDraw7> {
 public:
  enum class Driver { Primary, Second };
  explicit DirectDraw(Driver) {}

  // The cooperative level set so far (0 before SetCooperativeLevel).
  DWORD Level() const { return level_; }
  bool Exclusive() const;

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** out) override;

  // IDirectDraw and IDirectDraw7
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;

  // IDirectDraw7
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                        IUnknown* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                        IUnknown* outer) override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                           LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, LPDWORD total, LPDWORD free) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                         DWORD flags) override;
  HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;

 private:
  ~DirectDraw() override;

  DWORD level_ = 0;
  HWND window_ = nullptr;
};

}  // namespace zarn::ddraw
