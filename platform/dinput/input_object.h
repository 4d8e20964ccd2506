// The input object of the stand-in: makes the devices and lists what is attached.
#pragma once

#include "platform/dinput.h"
#include "platform/refcounted.h"

namespace zarn::dinput {

class InputObject final : public zarn::RefCounted<IDirectInputA> {
 public:
  InputObject();
  InputObject(const InputObject&) = delete;
  InputObject& operator=(const InputObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;

  HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, IUnknown* outer) override;
  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                      DWORD flags) override;
  HRESULT GetDeviceStatus(REFGUID guid) override;
  HRESULT RunControlPanel(HWND owner, DWORD flags) override;
  HRESULT Initialize(HINSTANCE instance, DWORD version) override;

 private:
  ~InputObject() override;
};

// What DirectInputCreateA and Initialize accept.
HRESULT CheckVersion(HINSTANCE instance, DWORD version);

// Input objects and devices alive (tests).
void CountObject(int change);

}  // namespace zarn::dinput
