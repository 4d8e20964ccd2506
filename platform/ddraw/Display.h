// The one emulated display every DirectDraw object shares: its modes, the program holding it
// exclusively, the video memory budget, the primary surface and every live surface (so a
// lost display can lose them).
#pragma once

#include <cstdint>
#include <vector>

#include "ddraw/Formats.h"
#include "platform/ddraw.h"

namespace zarn::ddraw {

class DirectDraw;
class Surface;

struct DisplayConfig {
  int width = 0;
  int height = 0;
  Layout layout = Layout::Rgb565;
  bool operator==(const DisplayConfig& o) const {
    return width == o.width && height == o.height && layout == o.layout;
  }
  bool operator!=(const DisplayConfig& o) const { return !(*this == o); }
};

// Keyed copies of at least this many bytes go by the source's runs of kept pixels: below it
// the picture stays in the caches, where the keyed kernel reading every pixel is as fast.
constexpr long kKeyedRunsFrom = 1L << 20;

class Display {
 public:
  // The display, with its reset hook and activation listener in place.
  static Display& Get();

  // Modes.
  const std::vector<testing::DisplayMode>& Modes() const { return modes_; }
  void SetModes(const testing::DisplayMode* modes, int count);
  bool Lists(int width, int height, int bitsPerPixel) const;
  DisplayConfig Desktop() const;
  DisplayConfig Current() const;  // the set mode, else the desktop
  bool ModeSet() const { return modeSet_; }
  void SetMode(const DisplayConfig& config);
  void RestoreMode();

  // Exclusive use. Each taking starts a new session; surfaces made in one can only be
  // restored in it.
  DirectDraw* Owner() const { return owner_; }
  uint64_t Session() const { return session_; }
  void TakeExclusive(DirectDraw* owner);
  void DropExclusive(DirectDraw* owner);  // also gives the desktop mode back

  // Surfaces.
  void Add(Surface* surface);
  void Remove(Surface* surface);
  void LoseAll();  // the primary chain and every video-memory surface
  Surface* Primary() const { return primary_; }
  void SetPrimary(Surface* surface) { primary_ = surface; }
  // Waits for the next refresh, at which the display shows what was drawn into its front
  // buffer since it last showed it; lost surfaces or not, the display keeps its pace.
  void WaitVerticalBlank();

  // Video memory.
  long Budget() const { return budget_; }
  long Used() const { return used_; }
  void SetBudget(long bytes) { budget_ = bytes < 0 ? 0 : bytes; }
  bool Reserve(long bytes);
  void Give(long bytes);

  bool refuseMirror = false;
  bool secondDriver = false;
  bool poison = false;                  // new and restored memory magenta instead of black (tests)
  long keyedRunsFrom = kKeyedRunsFrom;  // bytes from which keyed copies go by runs

 private:
  Display();
  void Reset();
  static void OnActivation(bool active);

  std::vector<testing::DisplayMode> modes_;
  bool modeSet_ = false;
  DisplayConfig mode_;
  DirectDraw* owner_ = nullptr;
  uint64_t session_ = 0;
  std::vector<Surface*> surfaces_;
  Surface* primary_ = nullptr;
  long budget_ = 0;
  long used_ = 0;
};

}  // namespace zarn::ddraw
