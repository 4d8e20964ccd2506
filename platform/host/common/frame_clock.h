// The frames of a run, as both hosts count them for ZARN_FRAMES and the input script.
//
// A frame ends at each present and at each vertical-blank wait, so a program whose surfaces
// are lost still counts the frames it paces without showing anything. A loop that neither
// presents nor waits (its display failed to open, say) has each pass counted instead, so a
// run with a frame limit ends whatever the program does.
#pragma once

#include <algorithm>

namespace zarn::host {

class FrameClock {
 public:
  explicit FrameClock(long limit) : limit_(limit) {}

  void Presented() {
    ++presented_;
    busy_ = true;
  }
  void Paced() {
    ++paced_;
    busy_ = true;
  }
  // The program blocked until input came: that pass was no frame.
  void Waited() { busy_ = true; }
  // A pass of the program's loop begins; the one before it ran a frame that neither
  // presented nor waited when nothing was counted since.
  void Idle() {
    if (!busy_) ++paced_;
    busy_ = false;
  }

  long Presents() const { return presented_; }
  // Presents, or paced frames where there were more of those.
  long Frames() const { return std::max(presented_, paced_); }

  // True once, when the frame limit is first reached.
  bool TakeLimitReached() {
    if (limit_ < 0 || limitTaken_ || Frames() < limit_) return false;
    limitTaken_ = true;
    return true;
  }

 private:
  long limit_;
  long presented_ = 0;
  long paced_ = 0;
  bool busy_ = true;  // nothing to count before the loop's first pass
  bool limitTaken_ = false;
};

}  // namespace zarn::host
