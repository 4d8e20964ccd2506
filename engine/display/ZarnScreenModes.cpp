// The display-mode and driver lists the screen builds when it is made, their queries, the
// choice of another driver, switching an open screen to another mode (or into a window) with
// every registered surface made anew, and GDI colours as pixel values.
#include <cstdint>
#include <cstring>
#include <new>

#include "display/ZarnScreen.h"

namespace {

// Walks to the node whose next is null. Every list here ends in an empty node, and the callbacks
// fill that node. The argument must not be null.
template <class Node>
Node* LastNode(Node* node) {
  while (node->next) node = node->next;
  return node;
}

template <class Node>
Node* NewEmptyNode() {
  // The nothrow new gives null when memory runs out, and every caller checks for that.
  Node* node = new (std::nothrow) Node;
  // Zeroing every byte leaves next null, so a new node is always a valid list end.
  if (node) std::memset(node, 0, sizeof(Node));
  return node;
}

template <class Node>
int32_t FilledNodes(Node* first) {
  int32_t count = 0;
  // Counts only nodes that have a successor, so the empty end is left out. For example, three
  // filled nodes plus the end give 3, and a null list gives 0.
  for (Node* node = first; node && node->next; node = node->next) ++count;
  return count;
}

// Copies at most size - 1 characters and always terminates the result. A null source gives empty
// text. The size must be at least 1.
void CopyText(char* to, const char* from, size_t size) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = '\0';
}

}  // namespace

// Writes the mode into the list's current empty end, then appends a fresh empty end. The
// enumeration is cancelled on null arguments or when no new end can be allocated, and the modes
// filled so far are kept.
HRESULT EnumModesCallback(DDSURFACEDESC2* mode, LPVOID context) {
  if (!mode || !context) return DDENUMRET_CANCEL;
  DisplayModeNode* node = LastNode(static_cast<DisplayModeNode*>(context));
  // The new end is allocated before anything is written, so a failed allocation leaves the old end
  // empty and the list still consistent.
  DisplayModeNode* end = NewEmptyNode<DisplayModeNode>();
  if (!end) return DDENUMRET_CANCEL;
  node->width = static_cast<int32_t>(mode->dwWidth);
  node->height = static_cast<int32_t>(mode->dwHeight);
  node->bitsPerPixel = static_cast<int32_t>(mode->ddpfPixelFormat.dwRGBBitCount);
  node->next = end;
  return DDENUMRET_OK;
}

// A DirectDraw object is made for each driver only to read its hardware and emulation caps, then
// released. A driver that cannot be created or queried is skipped while enumeration goes on.
BOOL EnumDriversCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                         HMONITOR monitor) {
  if (!context) return DDENUMRET_CANCEL;
  DriverNode* node = LastNode(static_cast<DriverNode*>(context));
  IDirectDraw* driver = nullptr;
  if (DirectDrawCreate(guid, &driver, nullptr) != DD_OK || !driver) return DDENUMRET_OK;
  node->halCaps.dwSize = sizeof(DDCAPS);
  node->helCaps.dwSize = sizeof(DDCAPS);
  HRESULT caps = driver->GetCaps(&node->halCaps, &node->helCaps);
  driver->Release();
  // Clearing what GetCaps may have written keeps the end node all zero, as NewEmptyNode made it.
  if (caps != DD_OK) {
    // The node stays the empty end of the list.
    std::memset(&node->halCaps, 0, sizeof(DDCAPS));
    std::memset(&node->helCaps, 0, sizeof(DDCAPS));
    return DDENUMRET_OK;
  }
  DriverNode* end = NewEmptyNode<DriverNode>();
  if (!end) return DDENUMRET_CANCEL;
  // The GUID is copied into the node, so driverGuid stays valid as long as the node does. A null
  // guid stays null, which DirectDrawCreateEx takes as the primary display driver.
  if (guid) {
    std::memcpy(&node->guid, guid, sizeof(GUID));
    node->driverGuid = &node->guid;
  } else {
    node->driverGuid = nullptr;
  }
  CopyText(node->name, name, sizeof(node->name));
  CopyText(node->description, description, sizeof(node->description));
  node->monitor = monitor;
  node->next = end;
  return DDENUMRET_OK;
}

// Rebuilds the list from nothing. Without a DirectDraw object, or when enumeration fails, the list
// holds only its empty end and modeCount stays 0 from FreeDisplayModes.
void ZarnScreen::ListDisplayModes() {
  FreeDisplayModes();
  modeList = NewEmptyNode<DisplayModeNode>();
  if (!modeList || !directDraw) return;
  if (directDraw->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, modeList, EnumModesCallback) ==
      DD_OK)
    modeCount = FilledNodes(modeList);
}

// The enumeration flags also take in attached secondary monitors and non-display devices.
// driverCount stays 0 if the enumeration fails.
void ZarnScreen::ListDrivers() {
  FreeDrivers();
  driverList = NewEmptyNode<DriverNode>();
  if (!driverList) return;
  if (DirectDrawEnumerateExA(EnumDriversCallback, driverList,
                             DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES) == DD_OK)
    driverCount = FilledNodes(driverList);
}

// Deletes every node, the empty end included, and leaves modeList null. On an empty list it only
// resets the count.
void ZarnScreen::FreeDisplayModes() {
  while (modeList) {
    DisplayModeNode* next = modeList->next;
    delete modeList;
    modeList = next;
  }
  modeCount = 0;
}

void ZarnScreen::FreeDrivers() {
  while (driverList) {
    DriverNode* next = driverList->next;
    delete driverList;
    driverList = next;
  }
  driverCount = 0;
}

int ZarnScreen::CountDisplayModes() { return modeCount; }

// Index is zero-based: with modeCount 3, indexes 0 to 2 fill the outputs that are not null and
// return 1. Index 3 would reach the empty end and is refused by the first check. The second check
// covers a count that is out of step with the list.
int ZarnScreen::DisplayModeAt(unsigned index, int* w, int* h, int* bpp) {
  if (index >= static_cast<unsigned>(modeCount)) return 0;
  DisplayModeNode* node = modeList;
  for (unsigned i = 0; i < index && node; ++i) node = node->next;
  if (!node || !node->next) return 0;
  if (w) *w = node->width;
  if (h) *h = node->height;
  if (bpp) *bpp = node->bitsPerPixel;
  return 1;
}

int ZarnScreen::HasDisplayMode(int w, int h, int bpp) {
  // Exact match on width, height and depth; a linear search that never looks at the empty end.
  for (DisplayModeNode* node = modeList; node && node->next; node = node->next)
    if (node->width == w && node->height == h && node->bitsPerPixel == bpp) return 1;
  return 0;
}

int ZarnScreen::SelectDriver(unsigned n) {
  // n may equal driverCount. That n lands on the list's empty end, whose null driverGuid selects
  // the primary driver.
  if (n > static_cast<unsigned>(driverCount)) return -1;
  // Surfaces made on the current object would outlive it.
  if (frontBuffer || backBuffer || surfaces.GetFirst()) return -2;
  DriverNode* node = driverList;
  for (unsigned i = 0; i < n && node; ++i) node = node->next;
  GUID* guid = node ? node->driverGuid : nullptr;  // the list's empty end: the primary driver
  // The mode list belongs to the old object, so it is freed before that object is released and
  // listed again for the new one. If DirectDrawCreateEx fails, directDraw stays null, the list is
  // only its end, and 0 is still returned.
  FreeDisplayModes();
  if (directDraw) directDraw->Release();
  directDraw = nullptr;
  void* made = nullptr;
  if (DirectDrawCreateEx(guid, &made, IID_IDirectDraw7, nullptr) == DD_OK && made)
    directDraw = static_cast<IDirectDraw7*>(made);
  ListDisplayModes();
  return 0;
}

int ZarnScreen::SwitchDisplayMode(int w, int h, int bpp, int vgaFlag) {
  // A lock or device context held on a surface points into memory the switch frees.
  auto busy = [](ZarnSurface* s) { return s && (s->lockCount > 0 || s->dcCount > 0); };
  // The full-screen back buffer is not checked, matching the rule below that this method does not
  // delete it.
  if (busy(frontBuffer) || (!fullScreen && busy(backBuffer))) return DDERR_SURFACEBUSY;
  for (ZarnSurface* s = surfaces.GetFirst(); s; surfaces.Next(&s))
    if (busy(s)) return DDERR_SURFACEBUSY;

  // The full-screen back buffer is the program's: it deletes the old one itself.
  if (backBuffer && !fullScreen) delete backBuffer;
  backBuffer = nullptr;
  delete frontBuffer;
  frontBuffer = nullptr;

  // A non-zero depth switches to full screen; a depth of 0 opens a window of w x h. Both need the
  // DirectDraw object. From here on a failure leaves the screen without the buffers deleted above.
  if (bpp != 0 && directDraw) {
    int opened = OpenFullScreen(window, w, h, bpp, vgaFlag);
    if (opened < 0) return opened;
  } else {
    if (!directDraw) return -1;
    directDraw->RestoreDisplayMode();
    // The window is put at the screen origin with the new size both before and after OpenWindowed.
    SetWindowPos(window, HWND_TOP, 0, 0, w, h, SWP_SHOWWINDOW);
    int opened = OpenWindowed(window, w, h);
    SetWindowPos(window, HWND_TOP, 0, 0, w, h, SWP_SHOWWINDOW);
    if (opened < 0) return opened;
  }

  // Each registered surface is made again on the new mode at its old size, then gets its picture
  // back from its file through Reload(nullptr).
  for (ZarnSurface* s = surfaces.GetFirst(); s; surfaces.Next(&s)) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(s->width);
    desc.dwHeight = static_cast<DWORD>(s->height);
    // Video memory becomes the driver's choice, everything else system memory.
    desc.ddsCaps.dwCaps = (s->surfaceDesc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)
                              ? DDSCAPS_OFFSCREENPLAIN
                              : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawPalette* palette = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    if (s->dds) {
      // GetPalette and GetClipper each hand back a reference. It keeps the palette and clipper
      // alive across the release of the old surface and is dropped once they are attached to the
      // new one.
      if (s->dds->GetPalette(&palette) != DD_OK) palette = nullptr;
      if (s->dds->GetClipper(&clipper) != DD_OK) clipper = nullptr;
      s->dds->Release();
      s->dds = nullptr;
    }
    // The kept description is the one that was asked for; the next Lock fills in the real format.
    s->surfaceDesc = desc;
    IDirectDrawSurface7* made = nullptr;
    HRESULT hr = directDraw->CreateSurface(&desc, &made, nullptr);
    if (hr != DD_OK || !made) {
      // This surface stays without a DirectDraw surface; the later ones keep their old ones.
      if (palette) palette->Release();
      if (clipper) clipper->Release();
      // A null surface paired with DD_OK is still reported, as DDERR_GENERIC.
      return hr != DD_OK ? hr : DDERR_GENERIC;
    }
    SetSurfaceDDS(s, made);
    // The pixel routines follow the new format, or they would write old-sized pixels.
    InitSurfacePixelFormat(s);
    s->SetPixelFunctions();
    // A surface with no file name gets -2 here, which is ignored. SetColorKey() then reads its key
    // from the top-left pixel, so it must run after the reload.
    s->Reload(nullptr);
    s->SetColorKey();
    if (palette) {
      made->SetPalette(palette);
      palette->Release();
    }
    if (clipper) {
      made->SetClipper(clipper);
      clipper->Release();
    }
  }
  return 0;
}

namespace {

// A channel byte placed into its mask: its top bits, as many as the mask holds.
DWORD PackChannel(BYTE value, DWORD mask) {
  // A zero mask means the format has no such channel, so the channel contributes nothing.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  // For example, red 255 into the 5-6-5 mask 0xF800 gives shift 11 and 5 bits: 255 << 11 =
  // 0x7F800, >> 3 = 0xFF00, & 0xF800 = 0xF800. A mask wider than 8 bits shifts left instead and
  // leaves its low bits zero.
  uint64_t v = uint64_t(value) << shift;
  v = bits <= 8 ? v >> (8 - bits) : v << (bits - 8);
  return static_cast<DWORD>(v & mask);
}

}  // namespace

// A null surface means the back buffer. CLR_INVALID comes back when there is no surface or its
// format cannot be read.
DWORD ZarnScreen::PackColor(COLORREF colour, ZarnSurface* surface) {
  if (!surface) surface = backBuffer;
  if (!surface || !surface->dds) return CLR_INVALID;
  DDPIXELFORMAT format;
  std::memset(&format, 0, sizeof(format));
  format.dwSize = sizeof(format);
  if (surface->dds->GetPixelFormat(&format) != DD_OK) return CLR_INVALID;
  // At 8 bits or fewer, the COLORREF comes back unchanged.
  if (format.dwRGBBitCount <= 8) return colour;
  // For example, RGB(255, 128, 0) on 5-6-5 gives 0xF800 | 0x0400 | 0 = 0xFC00.
  return PackChannel(GetRValue(colour), format.dwRBitMask) |
         PackChannel(GetGValue(colour), format.dwGBitMask) |
         PackChannel(GetBValue(colour), format.dwBBitMask);
}
