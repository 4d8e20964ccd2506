// A pacing clock for tests: it moves only when slept on or set, and counts how it is used.
#pragma once

#include <cstdint>

#include "host/common/pacer.h"

namespace test_support {

constexpr uint64_t kMs = 1000000;

class FakeClock : public zarn::host::PaceClock {
 public:
  uint64_t Now() override {
    ++reads;
    return now;
  }
  void SleepUntil(uint64_t when) override {
    ++sleeps;
    if (when > now) now = when + lateness;
  }
  uint64_t now = 5 * kMs;
  uint64_t lateness = 0;  // how late each sleep wakes
  long reads = 0, sleeps = 0;
};

}  // namespace test_support
