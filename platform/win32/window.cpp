// Window classes, windows and the one message queue of the program's thread.
#include <strings.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace zarn::win32 {
namespace {

// desc keeps the caller's structure as given; name and menuName are the class's own copies of the
// strings, so later lookups don't depend on the caller's buffers.
struct WindowClass {
  WNDCLASSA desc;
  std::string name;
  std::string menuName;
};

// rect is in screen coordinates, starting at the position passed to CreateWindowExA. destroying is
// set for the length of WM_DESTROY so that dispatch and MainWindow skip the window. hostWindow
// marks the one window bound to the host's window.
struct Window {
  WNDPROC proc = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  bool visible = false;
  bool destroying = false;
  bool hostWindow = false;
};

// One state for the whole program. Handles come from nextHandle and only grow, so none is reused
// before a reset. WM_QUIT is kept in quitPosted rather than in the queue, so Take reports it only
// after the queue has nothing matching. A screen size of zero means the host's desktop size.
struct State {
  std::vector<WindowClass> classes;
  std::map<uintptr_t, Window> windows;
  uintptr_t nextHandle = 0x10010;
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  bool active = false;
  bool cursorHidden = false;
  int screenW = 0, screenH = 0;
  std::vector<ActivationListener> listeners;
  std::vector<ResetHook> resetHooks;
};

State& S() {
  static State state;
  return state;
}

// Null for a handle that never existed or whose window is already destroyed.
Window* Find(HWND hwnd) {
  auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == S().windows.end() ? nullptr : &it->second;
}

HWND HandleOf(uintptr_t id) { return zarn::HandleFrom<HWND>(id); }

// The window that host events go to: the one bound to the host window, else the first.
HWND MainWindow() {
  for (auto& [id, w] : S().windows)
    if (w.hostWindow && !w.destroying) return HandleOf(id);
  // std::map orders by id and ids only grow, so this fallback is the oldest window still alive.
  for (auto& [id, w] : S().windows)
    if (!w.destroying) return HandleOf(id);
  return nullptr;
}

// A null hwnd is allowed: PostMessageA uses it for a message to the thread rather than to a
// window. Each message is stamped with the host's millisecond clock.
void PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = host::Get().Milliseconds();
  S().queue.push_back(msg);
}

// Repeat count 1 in the low word, the scan code's low 7 bits in bits 16 to 23, and bit 24 when the
// scan has 0x80. Key-up sets bits 30 and 31, and a repeat sets bit 30. Example: scan 0x9C released
// gives 0xC11C0001. The cast through int32_t makes key-up values negative on a 64-bit LPARAM.
LPARAM KeyLParam(int scan, bool down, bool repeat) {
  uint32_t lp = 1u | (static_cast<uint32_t>(scan & 0x7F) << 16);
  if (scan & 0x80) lp |= 1u << 24;
  if (!down) lp |= (1u << 30) | (1u << 31);
  if (down && repeat) lp |= 1u << 30;
  return static_cast<LPARAM>(static_cast<int32_t>(lp));
}

// x in the low word and y in the high word, each cut to 16 bits, so x = -1 becomes 0xFFFF.
LPARAM PointLParam(int x, int y) {
  return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                                  static_cast<uint32_t>(x & 0xFFFF)));
}

void SetActive(bool active) {
  // An unchanged state does nothing, so repeated Activate events don't notify twice.
  if (active == S().active) return;
  S().active = active;
  // Listeners are called right away; the windows only hear of the change through WM_ACTIVATEAPP
  // when the program next reads its queue.
  for (ActivationListener listener : S().listeners) listener(active);
  for (auto& [id, w] : S().windows)
    if (!w.destroying) PostTo(HandleOf(id), WM_ACTIVATEAPP, active ? 1 : 0, 0);
  if (active) {
    HWND main = MainWindow();
    if (main)
      PostTo(main, WM_SETCURSOR, reinterpret_cast<WPARAM>(main), HTCLIENT | (WM_MOUSEMOVE << 16));
  }
}

// Turns what the machine reports into messages.
void Pump() {
  host::Event e;
  // Every waiting host event is drained on each call. With no window alive, all events except
  // Activate are dropped.
  while (host::Get().PollEvent(&e)) {
    HWND main = MainWindow();
    switch (e.kind) {
      case host::EventKind::Activate: SetActive(e.value != 0); break;
      case host::EventKind::Close:
        if (main) PostTo(main, WM_CLOSE, 0, 0);
        break;
      case host::EventKind::KeyDown:
      case host::EventKind::KeyUp: {
        if (!main) break;
        bool down = e.kind == host::EventKind::KeyDown;
        UINT vk = VirtualKeyOfScan(static_cast<UINT>(e.code));
        // wParam is the virtual key mapped from the scan code; lParam is built from the raw scan
        // code.
        PostTo(main, down ? WM_KEYDOWN : WM_KEYUP, vk, KeyLParam(e.code, down, e.value != 0));
        break;
      }
      case host::EventKind::MouseMove:
        if (!main) break;
        PostTo(main, WM_SETCURSOR, reinterpret_cast<WPARAM>(main), HTCLIENT | (WM_MOUSEMOVE << 16));
        PostTo(main, WM_MOUSEMOVE, 0, PointLParam(e.x, e.y));
        break;
      case host::EventKind::MouseButton: {
        if (!main || e.code > 2) break;
        static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        PostTo(main, e.value ? kDown[e.code] : kUp[e.code], 0, 0);
        break;
      }
      case host::EventKind::MouseWheel:
        // The lParam is 0, so the message carries no cursor position. Example: a delta of -120
        // becomes 0xFF88 in the high word.
        if (main) PostTo(main, WM_MOUSEWHEEL, static_cast<WPARAM>(e.value & 0xFFFF) << 16, 0);
        break;
      default: break;
    }
  }
}

// A null hwnd matches any window, including thread messages. A 0,0 range matches every message;
// otherwise both ends are inclusive.
bool Matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
  if (hwnd && msg.hwnd != hwnd) return false;
  if (first == 0 && last == 0) return true;
  return msg.message >= first && msg.message <= last;
}

// Takes (or only looks at) the first waiting message that matches; WM_QUIT once the queue
// holds nothing else.
bool Take(LPMSG out, HWND hwnd, UINT first, UINT last, bool remove) {
  auto& q = S().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, hwnd, first, last)) continue;
    // With remove false this only peeks; out may be null when the caller just asks whether
    // something waits.
    if (out) *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  // WM_QUIT is reported whatever hwnd and range the caller filters on.
  if (S().quitPosted) {
    if (out) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(S().quitCode);
    }
    // A peek leaves the quit pending, so the next GetMessageA still ends the loop.
    if (remove) S().quitPosted = false;
    return true;
  }
  return false;
}

// Listeners and reset hooks are registered once and survive. Everything else, including windows,
// queue, quit, activation and screen size, goes back to its defaults.
void ResetState() {
  State& s = S();
  std::vector<ActivationListener> listeners = s.listeners;
  std::vector<ResetHook> hooks = s.resetHooks;
  s = State{};
  s.listeners = listeners;
  s.resetHooks = hooks;
}

}  // namespace

void AddActivationListener(ActivationListener listener) { S().listeners.push_back(listener); }
bool ApplicationActive() { return S().active; }
void TakeMachineEvents() { Pump(); }
void AddResetHook(ResetHook hook) { S().resetHooks.push_back(hook); }
void RunResetHooks() {
  // State is cleared before the hooks run, so each hook starts from an empty window state.
  ResetState();
  for (ResetHook hook : S().resetHooks) hook();
}

// The size is remembered and overrides the host's desktop size in ScreenSize and GetSystemMetrics.
void SetScreenSize(int width, int height) {
  S().screenW = width;
  S().screenH = height;
  host::Get().SetScreen(width, height, 0);
}

void ScreenSize(int* width, int* height) {
  // Both dimensions must be set; otherwise the host's desktop size is used.
  if (S().screenW > 0 && S().screenH > 0) {
    *width = S().screenW;
    *height = S().screenH;
    return;
  }
  host::Get().DesktopSize(width, height);
}

HINSTANCE ProgramInstance() { return zarn::HandleFrom<HINSTANCE>(0x400000); }

}  // namespace zarn::win32

using zarn::win32::Find;
using zarn::win32::S;

// Rejects a missing class, name or procedure, an integer-atom name and a name already registered,
// with case ignored. The atom counts registrations, so the first class gets 0xC001.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  for (auto& c : S().classes)
    if (strcasecmp(c.name.c_str(), wc->lpszClassName) == 0) return 0;  // already registered
  zarn::win32::WindowClass c;
  c.desc = *wc;
  c.name = wc->lpszClassName;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
  S().classes.push_back(c);
  return static_cast<ATOM>(0xC000 + S().classes.size());
}

// Parent, menu, instance and create parameter are ignored. The class lookup ignores case, like
// registration.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  const zarn::win32::WindowClass* cls = nullptr;
  for (auto& c : S().classes)
    if (strcasecmp(c.name.c_str(), className) == 0) cls = &c;
  // FaultHit lets a test make this call fail.
  if (!cls || zarn::FaultHit("CreateWindowExA")) return nullptr;

  // The first window made while no window is bound to the host opens the host's window. If that
  // fails, nothing is recorded and null is returned.
  bool first = true;
  for (auto& [id, w] : S().windows)
    if (w.hostWindow) first = false;
  if (first && !zarn::host::Get().OpenWindow(windowName ? windowName : "", width, height))
    return nullptr;

  uintptr_t id = S().nextHandle;
  S().nextHandle += 0x10;
  zarn::win32::Window w;
  w.proc = cls->desc.lpfnWndProc;
  w.title = windowName ? windowName : "";
  w.style = style;
  w.exStyle = exStyle;
  w.rect = RECT{x, y, x + width, y + height};
  w.hostWindow = first;
  S().windows[id] = w;
  HWND hwnd = zarn::win32::HandleOf(id);
  // WM_CREATE goes to the procedure synchronously, with lParam 0 and no creation structure, after
  // the window is already findable.
  SendMessageA(hwnd, WM_CREATE, 0, 0);
  if (!Find(hwnd)) return nullptr;  // destroyed while being created
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  zarn::win32::Window* w = Find(hwnd);
  // The destroying flag stops a second DestroyWindow from inside WM_DESTROY: that call returns
  // FALSE.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  bool hostWindow = w->hostWindow;
  // WM_DESTROY is sent while the window can still be found, since SendMessageA needs Find to
  // succeed.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  S().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  // A destroyed window gets no further messages.
  auto& q = S().queue;
  // deque::erase returns the next element, so the loop neither skips nor runs past the end.
  for (auto it = q.begin(); it != q.end();) it = it->hwnd == hwnd ? q.erase(it) : it + 1;
  if (hostWindow) zarn::host::Get().CloseWindow();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  zarn::win32::Window* w = Find(hwnd);
  return w != nullptr;
}

// Returns the previous visibility. Any command except SW_HIDE counts as showing; only the
// host-bound window changes the host.
BOOL ShowWindow(HWND hwnd, int showCommand) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  bool shown = showCommand != SW_HIDE;
  w->visible = shown;
  if (w->hostWindow) zarn::host::Get().ShowWindow(shown);
  return was;
}

BOOL UpdateWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// Only the screen width and height are known; every other index gives 0.
int GetSystemMetrics(int index) {
  int w = 0, h = 0;
  zarn::win32::ScreenSize(&w, &h);
  if (index == SM_CXSCREEN) return w;
  if (index == SM_CYSCREEN) return h;
  return 0;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the system cursors exist.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  // System cursors and icons live in separate handle ranges, so a cursor and an icon with the same
  // ordinal get different handles.
  return zarn::HandleFrom<HCURSOR>(static_cast<uintptr_t>(0x20000) +
                                   reinterpret_cast<uintptr_t>(name));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    return zarn::HandleFrom<HICON>(static_cast<uintptr_t>(0x30000) +
                                   reinterpret_cast<uintptr_t>(name));
  }
  // A program's own icons come from its resources.
  HRSRC found = FindResourceA(instance, name, RT_ICON);
  // The found resource handle itself serves as the icon.
  return found ? reinterpret_cast<HICON>(found) : nullptr;
}

// A null cursor hides the pointer and any other shows it. SetCursor and ShowCursor both drive the
// host's visibility, so the last call of either wins.
HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR previous = current;
  current = cursor;
  S().cursorHidden = cursor == nullptr;
  zarn::host::Get().SetCursorVisible(cursor != nullptr);
  return previous;
}

int ShowCursor(BOOL show) {
  static int count = 0;
  // The count starts at 0 and the cursor shows while it is 0 or more; two hides and one show leave
  // -1, hidden.
  count += show ? 1 : -1;
  zarn::host::Get().SetCursorVisible(count >= 0);
  return count;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  // The window's top-left corner is taken as the client origin.
  point->x += w->rect.left;
  point->y += w->rect.top;
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  // A move keeps the size: {10,10,110,60} moved to (0,0) becomes {0,0,100,50}. The insert-after
  // handle and z-order are ignored.
  if (!(flags & SWP_NOMOVE)) {
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // A zero or negative size becomes an empty rect rather than a reversed one.
    r.right = r.left + (cx > 0 ? cx : 0);
    r.bottom = r.top + (cy > 0 ? cy : 0);
  }
  w->rect = r;
  if (w->hostWindow) zarn::host::Get().ResizeWindow(r.right - r.left, r.bottom - r.top);
  if ((flags & SWP_SHOWWINDOW) && !w->visible) ShowWindow(hwnd, SW_SHOW);
  return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
  // A null rect counts as empty, and so does zero or negative width or height.
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Larger of the lefts and tops, smaller of the rights and bottoms: {0,0,10,10} and {5,5,20,20}
  // give {5,5,10,10}. With no overlap the output is zeroed and FALSE is returned.
  RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
         a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

// While the program is inactive, no window is foreground.
HWND GetForegroundWindow() { return S().active ? zarn::win32::MainWindow() : nullptr; }
HWND GetActiveWindow() { return GetForegroundWindow(); }

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  // Host events are turned into messages before the queue is searched, so input that has just
  // arrived is seen by this call.
  zarn::win32::Pump();
  if (zarn::win32::Take(msg, hwnd, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
  // Nothing waits: the program's loop runs a frame (or waits) next.
  zarn::host::Get().Idle();
  return FALSE;
}

// Blocks on the host until a matching message or a quit shows up. Returns FALSE only for WM_QUIT,
// which is always removed. msg may be null.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  for (;;) {
    zarn::win32::Pump();
    MSG got{};
    if (zarn::win32::Take(&got, hwnd, first, last, true)) {
      if (msg) *msg = got;
      return got.message == WM_QUIT ? FALSE : TRUE;
    }
    zarn::host::Get().WaitEvent();
  }
}

BOOL TranslateMessage(const MSG* msg) {
  // Character messages are not needed: the engine reads characters through ToAscii.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  // Thread messages (null hwnd) and messages for windows being destroyed or already gone are
  // dropped, returning 0.
  if (!msg || !msg->hwnd) return 0;
  zarn::win32::Window* w = Find(msg->hwnd);
  if (!w || w->destroying) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null hwnd posts a thread message, which DispatchMessageA later drops; an unknown window is
  // refused.
  if (hwnd && !Find(hwnd)) return FALSE;
  zarn::win32::PostTo(hwnd, message, wParam, lParam);
  return TRUE;
}

// Calls the procedure directly, bypassing the queue. Unlike DispatchMessageA it still reaches a
// window being destroyed, which is how WM_DESTROY arrives.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  zarn::win32::Window* w = Find(hwnd);
  if (!w) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  // Only one quit is pending at a time; a second call just replaces the exit code.
  S().quitPosted = true;
  S().quitCode = exitCode;
}

BOOL WaitMessage() {
  zarn::win32::Pump();
  // Waits only when nothing is queued and no quit is pending, then pumps again so the event that
  // woke it becomes a message. Always TRUE.
  if (S().queue.empty() && !S().quitPosted) {
    zarn::host::Get().WaitEvent();
    zarn::win32::Pump();
  }
  return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are masked off before the command is compared. SC_CLOSE goes
      // back through the window's own procedure as WM_CLOSE, which may decline to destroy.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default: return 0;
  }
}
