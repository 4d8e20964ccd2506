// Keeps the pace of the emulated display on a real clock: each wait returns at the next tick
// of the display's refresh, sleeping until then rather than spinning.
#pragma once

#include <cstdint>

namespace zarn::host {

// A monotonic clock in nanoseconds that can sleep until a given moment.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual uint64_t Now() = 0;
  // Returns at `when`, or as soon after it as the system wakes the thread.
  virtual void SleepUntil(uint64_t when) = 0;
  // True for a clock that moves only when it is read or slept on (a run that is the same
  // every time), in whole microseconds.
  virtual bool Virtual() const { return false; }
};

// The machine's monotonic clock; its sleeps end within the kernel's timer slack (tens of
// microseconds), so no spinning is needed to meet a frame's deadline.
PaceClock& MachineClock();

class Pacer {
 public:
  explicit Pacer(PaceClock* clock) : clock_(clock) {}

  void SetRate(int hz);
  int Rate() const { return rate_; }

  // Returns at the next tick. The first wait, and one that comes more than a whole period
  // late, starts the ticks anew from now; one that comes late by less returns at once, and
  // the ticks keep their places, so the pace holds on average. On a virtual clock, which is
  // never late, the ticks are whole periods of microseconds from zero, and each wait goes on
  // to the next.
  void Wait();

 private:
  uint64_t Tick(uint64_t n) const;  // the n-th tick after the base

  PaceClock* clock_;
  int rate_ = 60;
  bool started_ = false;
  uint64_t base_ = 0;   // when tick 0 was
  uint64_t ticks_ = 0;  // ticks passed since the base
};

}  // namespace zarn::host
