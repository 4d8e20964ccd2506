/*
 * Holds one window handle and turns that window's client rectangle into screen coordinates.
 * SetHWnd accepts only zero flags and a null or living window, and the fault point is consulted
 * only after those checks.
 */
#include "ddraw/Clipper.h"

#include "platform/testing.h"

namespace zarn::ddraw {

// GetClientRect always starts at (0, 0), so moving the rectangle by the screen position of the
// client origin gives screen coordinates.
bool Clipper::ClientArea(RECT* out) const {
  if (!window_ || !GetClientRect(window_, out)) return false;
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  OffsetRect(out, origin.x, origin.y);
  return true;
}

HRESULT Clipper::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IDirectDrawClipper) return E_NOINTERFACE;
  *out = static_cast<IDirectDrawClipper*>(this);
  AddRef();
  return S_OK;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  if (flags != 0 || (window && !IsWindow(window))) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.SetHWnd")) return DDERR_GENERIC;
  window_ = window;
  return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* window) {
  if (!window) return DDERR_INVALIDPARAMS;
  *window = window_;
  // With no window set, the null handle is still written before DDERR_NOHWND is returned.
  return window_ ? DD_OK : DDERR_NOHWND;
}

}  // namespace zarn::ddraw
