/*
 * Paces frames against a PaceClock: Monotonic reads and sleeps on CLOCK_MONOTONIC in nanoseconds,
 * MachineClock shares one such clock, and Pacer places each tick at base_ plus n periods and
 * sleeps until the next one.
 */
#include "host/common/pacer.h"

#include <time.h>

#include <cerrno>

namespace zarn::host {
namespace {

constexpr uint64_t kSecond = 1000000000ull;

class Monotonic : public PaceClock {
 public:
  uint64_t Now() override {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * kSecond + static_cast<uint64_t>(t.tv_nsec);
  }
  void SleepUntil(uint64_t when) override {
    timespec t;
    t.tv_sec = static_cast<time_t>(when / kSecond);
    t.tv_nsec = static_cast<long>(when % kSecond);
    // Retried on EINTR; the deadline is absolute, so the same timespec still holds after an
    // interrupted sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
  }
};

}  // namespace

PaceClock& MachineClock() {
  static Monotonic clock;
  return clock;
}

void Pacer::SetRate(int hz) {
  if (hz <= 0) hz = 60;
  if (hz == rate_) return;
  rate_ = hz;
  // Clearing started_ makes the next Wait restart the ticks from now at the new period.
  started_ = false;
}

uint64_t Pacer::Tick(uint64_t n) const {
  // Whole seconds apart from the rest, so the product never overflows.
  const uint64_t rate = static_cast<uint64_t>(rate_);
  return base_ + n / rate * kSecond + n % rate * kSecond / rate;
}

void Pacer::Wait() {
  const uint64_t now = clock_->Now();
  if (clock_->Virtual()) {
    // At 60 Hz, 1000000 / 60 is 16666 microseconds, so 16666000 ns; the sleep then ends at the
    // next multiple of that strictly after now.
    const uint64_t period = 1000000u / static_cast<uint64_t>(rate_) * 1000u;
    clock_->SleepUntil((now / period + 1) * period);
    return;
  }
  if (!started_ || now > Tick(ticks_ + 1)) {
    started_ = true;
    base_ = now;
    ticks_ = 0;
  } else if (now < Tick(ticks_)) {
    clock_->SleepUntil(Tick(ticks_));
  }
  ++ticks_;
}

}  // namespace zarn::host
