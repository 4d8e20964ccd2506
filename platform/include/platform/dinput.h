// DirectInput 7 as the engine uses it: the input object, the system keyboard and mouse and
// the first joystick, read as immediate states in the three predefined data formats. Our own
// declarations; the values the engine compares or passes keep the platform's numbers.
#pragma once

#include "platform/scan_codes.h"
#include "platform/win32.h"

#define DIRECTINPUT_VERSION 0x0700

// ---------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------

#define DI_OK S_OK
#define DI_NOTATTACHED S_FALSE
#define DI_NOEFFECT S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DI_POLLEDDEVICE ZARN_HR(2)
#define DIERR_GENERIC E_FAIL
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OTHERAPPHASPRIO E_ACCESSDENIED  // a foreground device while inactive
#define DIERR_OBJECTNOTFOUND ZARN_HR(0x80070002u)
#define DIERR_NOTACQUIRED ZARN_HR(0x8007000Cu)
#define DIERR_NOTINITIALIZED ZARN_HR(0x80070015u)
#define DIERR_INPUTLOST ZARN_HR(0x8007001Eu)
#define DIERR_ACQUIRED ZARN_HR(0x800700AAu)
#define DIERR_OLDDIRECTINPUTVERSION ZARN_HR(0x8007047Eu)
#define DIERR_BETADIRECTINPUTVERSION ZARN_HR(0x80070481u)
#define DIERR_DEVICENOTREG ZARN_HR(0x80040154u)
#define DIERR_NOAGGREGATION ZARN_HR(0x80040110u)
#define DIERR_UNPLUGGED ZARN_HR(0x80040209u)  // the device's joystick went away

// ---------------------------------------------------------------------------------------------
// Flags
// ---------------------------------------------------------------------------------------------

// Cooperative levels (NONEXCLUSIVE | FOREGROUND is 6, EXCLUSIVE | FOREGROUND is 5).
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

// Device types: the type in bits 0..7 of dwDevType, the subtype in bits 8..15.
#define DIDEVTYPE_DEVICE 1
#define DIDEVTYPE_MOUSE 2
#define DIDEVTYPE_KEYBOARD 3
#define DIDEVTYPE_JOYSTICK 4
#define DIDEVTYPEMOUSE_TRADITIONAL 2
#define DIDEVTYPEKEYBOARD_PCENH 4
#define DIDEVTYPEJOYSTICK_TRADITIONAL 2
#define DIDEVTYPEJOYSTICK_GAMEPAD 4

#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u

#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// How a property header names its object.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1

#define DIPROPAXISMODE_ABS 0
#define DIPROPAXISMODE_REL 1

// Axis offsets in DIJOYSTATE.
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
#define DIJOFS_SLIDER(n) (24 + 4 * (n))
#define DIJOFS_POV(n) (32 + 4 * (n))
#define DIJOFS_BUTTON(n) (48 + (n))

// Axis offsets in DIMOUSESTATE.
#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8

// Capability flags.
#define DIDC_ATTACHED 0x00000001u
#define DIDC_POLLEDDEVICE 0x00000002u

// Data format flags.
#define DIDF_ABSAXIS 0x00000001u
#define DIDF_RELAXIS 0x00000002u

// ---------------------------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------------------------

// A data format. Only the three predefined ones below are understood.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwFlags;     // DIDF_ABSAXIS or DIDF_RELAXIS: the axis mode it sets
  DWORD dwDataSize;  // bytes GetDeviceState fills
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

extern const DIDATAFORMAT c_dfDIKeyboard;  // BYTE[256] by scan code, 0x80 = down
extern const DIDATAFORMAT c_dfDIMouse;     // DIMOUSESTATE
extern const DIDATAFORMAT c_dfDIJoystick;  // DIJOYSTATE

struct DIMOUSESTATE {
  LONG lX;  // movements since the previous read (absolute positions in DIPROPAXISMODE_ABS)
  LONG lY;
  LONG lZ;             // wheel, 120 a notch
  BYTE rgbButtons[4];  // left, right, middle, fourth; 0x80 = down
};

struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];  // hundredths of degrees clockwise from north, 0xFFFFFFFF centred
  BYTE rgbButtons[32];
};

struct DIPROPHEADER {
  DWORD dwSize;        // of the whole property structure
  DWORD dwHeaderSize;  // of this header: 16
  DWORD dwObj;         // 0 for the device, else an offset in the data format
  DWORD dwHow;         // DIPH_DEVICE or DIPH_BYOFFSET
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};

struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

struct DIDEVCAPS {
  DWORD dwSize;  // 44
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;  // names this device in CreateDevice
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[260];
  CHAR tszProductName[260];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;

// Properties, set and read through SetProperty and GetProperty.
extern const GUID DIPROP_AXISMODE;  // DIPROPDWORD, device-wide: DIPROPAXISMODE_ABS or _REL
extern const GUID DIPROP_RANGE;     // DIPROPRANGE, joystick axes
extern const GUID DIPROP_DEADZONE;  // DIPROPDWORD, joystick axes, 0..10000 of the range

// Devices and interfaces.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_Joystick;  // the product of every joystick
extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInputDeviceA;
extern const IID IID_IDirectInputDevice2A;

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

struct IDirectInputDeviceA : IUnknown {
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT GetProperty(REFGUID property, DIPROPHEADER* header) = 0;
  virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
};
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;

struct IDirectInputDevice2A : IDirectInputDeviceA {
  // Brings the device's state up to date; DI_NOEFFECT when it needs no polling.
  virtual HRESULT Poll() = 0;
};
typedef IDirectInputDevice2A* LPDIRECTINPUTDEVICE2A;

typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA* device, LPVOID reference);

struct IDirectInputA : IUnknown {
  virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, IUnknown* outer) = 0;
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                              DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(REFGUID guid) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
};
typedef IDirectInputA* LPDIRECTINPUTA;

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out, IUnknown* outer);
