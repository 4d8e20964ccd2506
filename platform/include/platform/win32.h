// Windows-shaped base services for the engine: types and handles, windows and messages,
// time, files, resources, module and system information, debugger output.
// Our own declarations, written from what the engine and the shell use.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Base types
// ---------------------------------------------------------------------------------------------

typedef uint8_t BYTE;
// WORD, DWORD and the other fixed-width names are exact-width types, so structures built from them
// have the same field sizes on every platform.
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
// 32 bits unsigned; RefCounted keeps its atomic reference count in this type, and AddRef and
// Release return it.
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef unsigned int UINT;
typedef int INT;
typedef int BOOL;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// Signed on purpose: SUCCEEDED and FAILED test only the sign, so any value with the top bit set is
// a failure.
typedef int32_t HRESULT;
// LPARAM, WPARAM and LRESULT are pointer-sized, so a message parameter can carry a pointer or a
// handle as well as a number.
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef LONG* LPLONG;

#ifndef TRUE
// Guarded by #ifndef, so a TRUE or FALSE defined before this header is kept as it is.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct pointer types, so one kind cannot be passed for another.
#define ZARN_HANDLE_TYPE(name) \
  struct name##_tag;           \
  typedef name##_tag* name
// HANDLE stays a plain void*, so any typed handle or object pointer converts to it implicitly,
// while the typed handles below never convert among themselves.
typedef void* HANDLE;
// Each use declares an incomplete struct and a pointer to it: HWND and HICON are different types,
// and a handle cannot be dereferenced while its struct stays incomplete.
ZARN_HANDLE_TYPE(HWND);
ZARN_HANDLE_TYPE(HINSTANCE);
ZARN_HANDLE_TYPE(HICON);
ZARN_HANDLE_TYPE(HCURSOR);
ZARN_HANDLE_TYPE(HBRUSH);
ZARN_HANDLE_TYPE(HMENU);
ZARN_HANDLE_TYPE(HDC);
ZARN_HANDLE_TYPE(HGDIOBJ);
ZARN_HANDLE_TYPE(HRSRC);
ZARN_HANDLE_TYPE(HMONITOR);
ZARN_HANDLE_TYPE(HKL);
// A typedef, not a new handle type: an HMODULE and an HINSTANCE are interchangeable without a
// cast.
typedef HINSTANCE HMODULE;
// Memory blocks from GlobalAlloc share the generic HANDLE type rather than getting a distinct one.
typedef HANDLE HGLOBAL;
// GDI objects share one handle space; the typed names convert to HGDIOBJ through a cast.
ZARN_HANDLE_TYPE(HBITMAP);
ZARN_HANDLE_TYPE(HFONT);
ZARN_HANDLE_TYPE(HPALETTE);
ZARN_HANDLE_TYPE(HPEN);

namespace zarn {
// Handles, and the resource numbers that stand in names, are numbers in pointers, as the real
// system has them; every one is made here.
template <typename H>
inline H HandleFrom(uintptr_t value) {
  // Turns a plain number into a handle, e.g. HandleFrom<HANDLE>(~uintptr_t{0}) gives a pointer
  // with all bits set.
  return reinterpret_cast<H>(value);  // NOLINT(performance-no-int-to-ptr)
}
}  // namespace zarn

// All bits set, so it differs from a null HANDLE: a check of a returned handle against null alone
// does not catch this value.
#define INVALID_HANDLE_VALUE (zarn::HandleFrom<HANDLE>(~uintptr_t{0}))

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
  LONG cx;
  LONG cy;
};

// Sixteen bytes in all: a 32-bit field, two 16-bit fields and eight single bytes.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
// IID is the same type as GUID, so one operator== serves both and REFIID arguments are compared
// field by field.
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const GUID* LPCGUID;
typedef GUID* LPGUID;

// Compares field by field rather than byte by byte; two GUIDs that differ only in Data4[7] are
// unequal after all eight Data4 bytes are checked.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Only declared: CreateFileA takes a pointer to it, so callers can pass only null or a pointer
// they got elsewhere.
struct SECURITY_ATTRIBUTES;

// ---------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Because HRESULT is signed, FAILED(E_FAIL) is true (0x80004005 is negative), while S_OK and
// S_FALSE both succeed.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// Goes through uint32_t first, so a hex constant above the int32 range, such as 0x80004005u,
// becomes the negative HRESULT that FAILED recognises.
#define ZARN_HR(v) (static_cast<HRESULT>(static_cast<uint32_t>(v)))
#define S_OK ZARN_HR(0)
// Counts as success for SUCCEEDED yet differs from S_OK, so a caller that tests result == S_OK
// treats it as a failure.
#define S_FALSE ZARN_HR(1)
#define E_NOTIMPL ZARN_HR(0x80004001u)
#define E_NOINTERFACE ZARN_HR(0x80004002u)
#define E_POINTER ZARN_HR(0x80004003u)
#define E_FAIL ZARN_HR(0x80004005u)
#define E_ACCESSDENIED ZARN_HR(0x80070005u)
#define E_HANDLE ZARN_HR(0x80070006u)
#define E_OUTOFMEMORY ZARN_HR(0x8007000Eu)
#define E_INVALIDARG ZARN_HR(0x80070057u)
#define E_PENDING ZARN_HR(0x8000000Au)

// The common root of the COM-style interfaces of the stand-in.
struct IUnknown {
  // RefCounted supplies only AddRef and Release; each concrete object must still implement
  // QueryInterface itself.
  virtual HRESULT QueryInterface(REFIID riid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected, so code holding only an IUnknown* cannot delete the object and must call Release;
  // being virtual, the delete in RefCounted::Release still runs the most derived destructor.
  virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// ---------------------------------------------------------------------------------------------
// Windows and messages
// ---------------------------------------------------------------------------------------------

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// The fields keep the order and names of the Windows structure, so the engine fills it the same
// way it would there.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// pt holds a cursor position as a POINT; time is a DWORD, like the values GetTickCount returns.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// The id is cut to 16 bits before it becomes a pointer: 32512 stays 32512, while 70000 would wrap
// to 4464.
#define MAKEINTRESOURCEA(i) (zarn::HandleFrom<LPSTR>(static_cast<WORD>(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True for every pointer below 65536, which covers each value MAKEINTRESOURCEA makes and also
// null; real string pointers lie above that range.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_EX_TOPMOST 0x00000008u

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// IDC_ARROW and IDI_APPLICATION are the same number; which one is meant follows only from whether
// LoadCursorA or LoadIconA receives it.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// HWND_TOP is a null HWND, so passing null as the insert-after window of SetWindowPos means the
// top of the order.
#define HWND_TOP (static_cast<HWND>(nullptr))
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_SHOWWINDOW 0x0040

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
// Numbers from WM_USER upward are left free for a program's own messages, so they never collide
// with the WM_ values above.
#define WM_USER 0x0400

#define SC_CLOSE 0xF060

#define HTCLIENT 1

// Virtual-key codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits run on from here: digit n is VK_NUMPAD0 + n, up to 0x69, just before
// VK_MULTIPLY.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key Fn is VK_F1 + n - 1, so for example F10 is 0x79.
#define VK_F1 0x70
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Side-specific codes; MAPVK_VSC_TO_VK gives VK_SHIFT, VK_CONTROL and VK_MENU instead, and
// MAPVK_VSC_TO_VK_EX gives these.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

ATOM RegisterClassA(const WNDCLASSA* wc);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL IsWindow(HWND window);
int GetSystemMetrics(int index);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
HWND GetForegroundWindow();
HWND GetActiveWindow();

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

DWORD timeGetTime();
DWORD GetTickCount();
// Under the headless host each call adds to testing::SleepCalls and its milliseconds to
// testing::SleptMilliseconds until the next UseHeadless.
void Sleep(DWORD milliseconds);

// ---------------------------------------------------------------------------------------------
// Debugger output, modules, system information
// ---------------------------------------------------------------------------------------------

void OutputDebugStringA(LPCSTR text);
HMODULE GetModuleHandleA(LPCSTR name);

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
// The processor-type numbers below are Windows' own values for SYSTEM_INFO::dwProcessorType.
#define PROCESSOR_AMD_X8664 8664
#define PROCESSOR_ARM 0x2000
void GetSystemInfo(SYSTEM_INFO* info);

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
// Creation dispositions are a single value per call, not flags to combine: CREATE_NEW is 1 and
// OPEN_EXISTING is 3.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR name);

// ---------------------------------------------------------------------------------------------
// Global memory (used for in-memory streams)
// ---------------------------------------------------------------------------------------------

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
// GHND is simply GMEM_MOVEABLE with GMEM_ZEROINIT, i.e. 0x0042.
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);

// ---------------------------------------------------------------------------------------------
// Resources of the executable
// ---------------------------------------------------------------------------------------------

#define RT_BITMAP MAKEINTRESOURCEA(2)
// RT_BITMAP's number 2 matches the typeId that ResourceEntry uses for a bitmap when typeName is
// null.
#define RT_ICON MAKEINTRESOURCEA(3)
// The name and type arguments take either a string or a MAKEINTRESOURCEA number, matching the two
// forms a ResourceEntry holds.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// ---------------------------------------------------------------------------------------------
// Program entry: the stand-in's main() calls the program's WinMain.
// ---------------------------------------------------------------------------------------------

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse (a United States layout)
// ---------------------------------------------------------------------------------------------

typedef WORD* LPWORD;

// MapVirtualKeyA translations.
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1     // shift, control and alt without their side
#define MAPVK_VK_TO_CHAR 2    // the unshifted character, letters in upper case
#define MAPVK_VSC_TO_VK_EX 3  // with their side

#define SPI_GETMOUSE 0x0003  // int[3]: first threshold, second threshold, acceleration level

// Key states by virtual key: bit 7 down, bit 0 toggled.
BOOL GetKeyboardState(BYTE* state);
// The character a key types under `state`: 1 with it in the low byte of *out, 0 for none.
// Bit 15 of `scan` set means the key is going up.
int ToAscii(UINT vk, UINT scan, const BYTE* state, LPWORD out, UINT flags);
// Scan codes are the platform's (extended keys with bit 7); VSC_TO_VK also takes the 0xE0
// prefix form of an extended key.
UINT MapVirtualKeyA(UINT code, UINT mapType);
// The key of bits 16..23 of `lParam` (bit 24: extended; bit 25: either side of shift, control
// and alt); returns the characters written, without the terminating zero.
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size);
// GetCursorPos fills in a POINT, the same LONG pair type that MSG::pt uses.
BOOL GetCursorPos(LPPOINT point);
// With SPI_GETMOUSE, pvParam must point to three ints that receive the values listed at that
// constant.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
