// A clipper: keeps the window whose client area limits blits onto the primary surface.
#pragma once

#include "platform/ddraw.h"
#include "platform/refcounted.h"

namespace zarn::ddraw {

class Clipper final : public zarn::RefCounted<IDirectDrawClipper> {
 public:
  Clipper() = default;

  // The window's client area in screen coordinates; false without a (living) window.
  bool ClientArea(RECT* out) const;

  HRESULT QueryInterface(REFIID iid, void** out) override;

  HRESULT SetHWnd(DWORD flags, HWND window) override;
  HRESULT GetHWnd(HWND* window) override;

 private:
  ~Clipper() override = default;

  HWND window_ = nullptr;
};

}  // namespace zarn::ddraw
