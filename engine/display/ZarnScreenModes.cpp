// The display-mode and driver lists the screen builds when it is made.
#include <cstring>
#include <new>

#include "display/ZarnScreen.h"

namespace {

template <class Node>
Node* LastNode(Node* node) {
  while (node->next) node = node->next;
  return node;
}

template <class Node>
Node* NewEmptyNode() {
  Node* node = new (std::nothrow) Node;
  if (node) std::memset(node, 0, sizeof(Node));
  return node;
}

template <class Node>
int32_t FilledNodes(Node* first) {
  int32_t count = 0;
  for (Node* node = first; node && node->next; node = node->next) ++count;
  return count;
}

void CopyText(char* to, const char* from, size_t size) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = '\0';
}

}  // namespace

HRESULT EnumModesCallback(DDSURFACEDESC2* mode, LPVOID context) {
  if (!mode || !context) return DDENUMRET_CANCEL;
  DisplayModeNode* node = LastNode(static_cast<DisplayModeNode*>(context));
  DisplayModeNode* end = NewEmptyNode<DisplayModeNode>();
  if (!end) return DDENUMRET_CANCEL;
  node->width = static_cast<int32_t>(mode->dwWidth);
  node->height = static_cast<int32_t>(mode->dwHeight);
  node->bitsPerPixel = static_cast<int32_t>(mode->ddpfPixelFormat.dwRGBBitCount);
  node->next = end;
  return DDENUMRET_OK;
}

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
  if (caps != DD_OK) {
    // The node stays the empty end of the list.
    std::memset(&node->halCaps, 0, sizeof(DDCAPS));
    std::memset(&node->helCaps, 0, sizeof(DDCAPS));
    return DDENUMRET_OK;
  }
  DriverNode* end = NewEmptyNode<DriverNode>();
  if (!end) return DDENUMRET_CANCEL;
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

void ZarnScreen::ListDisplayModes() {
  FreeDisplayModes();
  modeList = NewEmptyNode<DisplayModeNode>();
  if (!modeList || !directDraw) return;
  if (directDraw->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, modeList, EnumModesCallback) ==
      DD_OK)
    modeCount = FilledNodes(modeList);
}

void ZarnScreen::ListDrivers() {
  FreeDrivers();
  driverList = NewEmptyNode<DriverNode>();
  if (!driverList) return;
  if (DirectDrawEnumerateExA(EnumDriversCallback, driverList,
                             DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES) == DD_OK)
    driverCount = FilledNodes(driverList);
}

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
