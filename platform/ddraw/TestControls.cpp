// The emulated display's test controls.
#include "ddraw/DirectDraw.h"
#include "ddraw/Display.h"
#include "ddraw/Surface.h"
#include "platform/ddraw.h"

namespace zarn::testing {

using ddraw::Display;

// Applies to the display singleton, so the modes hold for every DirectDraw object made afterwards
// as well as those already open.
void SetDisplayModes(const DisplayMode* modes, int count) { Display::Get().SetModes(modes, count); }

void SetSecondDriver(bool present) { Display::Get().secondDriver = present; }

GUID SecondDriverGuid() { return ddraw::SecondDriverGuid(); }

void SetVideoMemoryBudget(long bytes) { Display::Get().SetBudget(bytes); }

long VideoMemoryInUse() { return Display::Get().Used(); }

void LoseVideoSurfaces() { Display::Get().LoseAll(); }

// From finds only surfaces this emulation made, so any other interface is ignored; a found surface
// takes its chain partner down with it.
void LoseSurface(IDirectDrawSurface7* surface) {
  if (ddraw::Surface* s = ddraw::Surface::From(surface)) s->LoseChain();
}

void RefuseMirrorBlits(bool refuse) { Display::Get().refuseMirror = refuse; }

void PoisonSurfaces(bool on) { Display::Get().poison = on; }

void KeyedCopiesByRunsFrom(long bytes) { Display::Get().keyedRunsFrom = bytes; }

// A format that LayoutOf cannot map to a layout gives 0 rather than a poison value.
uint32_t PoisonPixel(const DDPIXELFORMAT& format) {
  ddraw::Layout layout;
  return ddraw::LayoutOf(format, &layout) ? ddraw::PoisonOf(layout) : 0;
}

}  // namespace zarn::testing
