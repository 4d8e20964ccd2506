/*
 * Keeps the single emulated display that all DirectDraw objects share. Get builds it once and
 * registers two callbacks: a reset hook that returns it to its defaults, and an activation
 * listener that loses every losable surface when the exclusive owner goes inactive. Setting or
 * restoring a mode loses surfaces only when the shown configuration really changes. Surfaces
 * register through Add and Remove, so LoseAll can reach each live one. Video memory is a byte
 * budget that Reserve draws from and Give returns.
 */
#include "ddraw/Display.h"

#include <algorithm>

#include "ddraw/Surface.h"
#include "host/host.h"
#include "win32/internal.h"

namespace zarn::ddraw {
namespace {

constexpr long kDefaultBudget = 16L * 1024 * 1024;

const testing::DisplayMode kDefaultModes[] = {
    {640, 480, 8},  {640, 480, 16}, {640, 480, 32},  {800, 600, 8},   {800, 600, 16},
    {800, 600, 32}, {1024, 768, 8}, {1024, 768, 16}, {1024, 768, 32},
};

}  // namespace

Display& Display::Get() {
  static Display* display = [] {
    auto* d = new Display();
    // The hook and the listener look the display up through Get when they fire, so nothing has to
    // be captured here.
    win32::AddResetHook([] { Get().Reset(); });
    win32::AddActivationListener(&Display::OnActivation);
    return d;
  }();
  return *display;
}

Display::Display() { Reset(); }

void Display::Reset() {
  modes_.assign(std::begin(kDefaultModes), std::end(kDefaultModes));
  modeSet_ = false;
  owner_ = nullptr;
  primary_ = nullptr;
  budget_ = kDefaultBudget;
  used_ = 0;
  refuseMirror = false;
  secondDriver = false;
  poison = false;
  keyedRunsFrom = kKeyedRunsFrom;
  // Surfaces a finished test left behind no longer count against the fresh budget.
  for (Surface* s : surfaces_) s->ForgetVideoMemory();
}

void Display::OnActivation(bool active) {
  Display& d = Get();
  if (!active && d.owner_) d.LoseAll();
}

void Display::SetModes(const testing::DisplayMode* modes, int count) {
  modes_.clear();
  for (int i = 0; modes && i < count; ++i) modes_.push_back(modes[i]);
}

bool Display::Lists(int width, int height, int bitsPerPixel) const {
  for (const auto& m : modes_)
    if (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel) return true;
  return false;
}

DisplayConfig Display::Desktop() const {
  DisplayConfig c;
  host::Get().DesktopSize(&c.width, &c.height);
  c.layout = DesktopLayout();
  return c;
}

DisplayConfig Display::Current() const { return modeSet_ ? mode_ : Desktop(); }

void Display::SetMode(const DisplayConfig& config) {
  // Surfaces are lost before mode_ changes, while Current still reports the old configuration.
  // Setting the same mode again loses nothing.
  if (Current() != config) LoseAll();
  modeSet_ = true;
  mode_ = config;
  win32::SetScreenSize(config.width, config.height);
}

void Display::RestoreMode() {
  if (!modeSet_) return;
  DisplayConfig was = mode_;
  modeSet_ = false;
  // Compared with the desktop it falls back to: leaving a mode that equals the desktop keeps every
  // surface.
  if (was != Desktop()) LoseAll();
  win32::SetScreenSize(0, 0);
}

void Display::TakeExclusive(DirectDraw* owner) {
  owner_ = owner;
  // Each take bumps the session, even by the same owner, so Restorable refuses surfaces made under
  // an earlier take.
  ++session_;
}

void Display::DropExclusive(DirectDraw* owner) {
  if (owner_ != owner) return;
  RestoreMode();
  // Leaving full-screen takes the display away from everything made for it.
  LoseAll();
  owner_ = nullptr;
}

void Display::WaitVerticalBlank() {
  // With no primary, or nothing new drawn on it, the host's own wait paces the caller. Otherwise
  // ShowDrawn presents the frame with pacing instead.
  if (!primary_ || !primary_->ShowDrawn()) host::Get().WaitVerticalBlank();
}

void Display::Add(Surface* surface) { surfaces_.push_back(surface); }

void Display::Remove(Surface* surface) {
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
  if (primary_ == surface) primary_ = nullptr;
}

void Display::LoseAll() {
  for (Surface* s : surfaces_)
    if (s->Losable()) s->MarkLost();
}

bool Display::Reserve(long bytes) {
  // Tested as budget minus used, so a large request cannot overflow a sum. With a 16 MiB budget
  // and 15 MiB used, 2 MiB is refused and 1 MiB fits.
  if (bytes > budget_ - used_) return false;
  used_ += bytes;
  return true;
}

// Clamped at zero, so giving back more than is counted leaves zero rather than a negative count.
void Display::Give(long bytes) { used_ = std::max(0L, used_ - bytes); }

}  // namespace zarn::ddraw
