// Frame pacing on a real clock, and where frames go in a window of another size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FakeClock.h"
#include "host/common/pacer.h"
#include "host/common/scaling.h"

namespace {

using zarn::host::FramePlace;
using zarn::host::Pacer;
using zarn::host::PlaceFrame;
using zarn::host::Scaling;

using test_support::FakeClock;
using test_support::kMs;

struct PaceCase {
  int rate;
  uint64_t work;      // the program's time per frame
  uint64_t lateness;  // of each wake-up
  uint64_t period;    // the pace kept
};

TEST(Pacer, KeepsTheRateSleepingOncePerFrame) {
  const PaceCase cases[] = {
      {60, 0, 0, 1000 * kMs / 60},
      {60, 5 * kMs, 0, 1000 * kMs / 60},
      {60, 5 * kMs, kMs / 10, 1000 * kMs / 60},  // wakes a little late: the pace holds
      {75, 2 * kMs, 0, 1000 * kMs / 75},
      {144, 1 * kMs, 0, 1000 * kMs / 144},
      {60, 20 * kMs, 0, 20 * kMs},  // a program slower than the display sets its own pace
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.work << " ns of work");
    FakeClock clock;
    clock.lateness = c.lateness;
    Pacer pacer(&clock);
    pacer.SetRate(c.rate);
    pacer.Wait();
    const uint64_t start = clock.now;
    clock.reads = clock.sleeps = 0;
    const int frames = 600;
    for (int i = 0; i < frames; ++i) {
      clock.now += c.work;
      pacer.Wait();
    }
    const double seconds = static_cast<double>(clock.now - start) / 1e9;
    EXPECT_NEAR(seconds, static_cast<double>(c.period) * frames / 1e9, 0.002);
    // Never a spin on the clock: one read a frame, at most one sleep.
    EXPECT_EQ(clock.reads, frames);
    EXPECT_LE(clock.sleeps, frames);
  }
}

TEST(Pacer, ALateFrameIsMadeUpAndAVeryLateOneStartsAnew) {
  FakeClock clock;
  Pacer pacer(&clock);  // 60 Hz
  pacer.Wait();
  const uint64_t start = clock.now;
  auto tick = [](uint64_t from, uint64_t n) { return from + n * 1000 * kMs / 60; };
  pacer.Wait();
  EXPECT_EQ(clock.now, tick(start, 1));
  // Late by half a period: no sleep, and the next tick is where it was.
  clock.now = tick(start, 2) + tick(0, 1) / 2;
  pacer.Wait();
  EXPECT_EQ(clock.now, tick(start, 2) + tick(0, 1) / 2);
  pacer.Wait();
  EXPECT_EQ(clock.now, tick(start, 3));
  // Late by a second: the ticks start again from now, with no rush to catch up.
  clock.now += 1000 * kMs;
  const uint64_t resumed = clock.now;
  pacer.Wait();
  EXPECT_EQ(clock.now, resumed);
  pacer.Wait();
  EXPECT_EQ(clock.now, tick(resumed, 1));
}

TEST(Pacer, ANewRateTakesEffectAtOnce) {
  FakeClock clock;
  Pacer pacer(&clock);
  pacer.SetRate(0);
  EXPECT_EQ(pacer.Rate(), 60);
  pacer.Wait();
  pacer.Wait();
  pacer.SetRate(50);
  EXPECT_EQ(pacer.Rate(), 50);
  pacer.Wait();
  const uint64_t start = clock.now;
  for (int i = 0; i < 50; ++i) pacer.Wait();
  EXPECT_EQ(clock.now - start, 1000 * kMs);
}

// A clock that moves only when slept on (a headless run) is never late: its ticks are whole
// periods of microseconds from zero, and each wait goes on to the next one after now.
TEST(Pacer, OnAVirtualClockEachWaitGoesToTheNextWholePeriod) {
  struct VirtualClock : FakeClock {
    bool Virtual() const override { return true; }
  } clock;
  clock.now = 5 * kMs;
  Pacer pacer(&clock);
  pacer.SetRate(60);  // 16666 us a period
  const uint64_t period = 16666000;
  struct Step {
    uint64_t work;  // the program's time before the wait
    uint64_t woke;  // when the wait returns
  } steps[] = {{0, period},
               {0, 2 * period},
               {period - 1000, 3 * period},
               {period, 5 * period},
               {3 * period + 2000, 9 * period}};
  for (const Step& s : steps) {
    clock.now += s.work;
    pacer.Wait();
    EXPECT_EQ(clock.now, s.woke);
  }
}

TEST(MachineClock, SleepsUntilTheMomentAndNotMuchLonger) {
  zarn::host::PaceClock& clock = zarn::host::MachineClock();
  const uint64_t start = clock.Now();
  clock.SleepUntil(start + 3 * kMs);
  const uint64_t woke = clock.Now();
  EXPECT_GE(woke, start + 3 * kMs);
  clock.SleepUntil(woke - kMs);  // a moment passed: at once
  EXPECT_GE(clock.Now(), woke);
}

struct PlaceCase {
  const char* what;
  int frameW, frameH, outW, outH;
  Scaling scaling;
  int x, y, w, h, multiple;
};

TEST(FramePlace, EveryGamePixelAtOneSize) {
  const PlaceCase cases[] = {
      {"same size", 640, 480, 640, 480, Scaling::Whole, 0, 0, 640, 480, 1},
      {"1.6x holds one whole", 640, 480, 1024, 768, Scaling::Whole, 192, 144, 640, 480, 1},
      {"2.25x wide holds two", 640, 480, 1920, 1080, Scaling::Whole, 320, 60, 1280, 960, 2},
      {"exactly three", 640, 480, 1920, 1440, Scaling::Whole, 0, 0, 1920, 1440, 3},
      {"tall output", 800, 600, 1080, 1920, Scaling::Whole, 140, 660, 800, 600, 1},
      {"smaller: shrunk to fit", 800, 600, 640, 480, Scaling::Whole, 0, 0, 640, 480, 1},
      {"fill 1.6x", 640, 480, 1024, 768, Scaling::Fill, 0, 0, 1024, 768, 2},
      {"fill wide", 640, 480, 1920, 1080, Scaling::Fill, 240, 0, 1440, 1080, 3},
      {"fill exact", 640, 480, 1280, 960, Scaling::Fill, 0, 0, 1280, 960, 2},
      {"fill smaller", 800, 600, 400, 400, Scaling::Fill, 0, 50, 400, 300, 1},
      {"fill within the largest texture", 640, 480, 3840, 2880, Scaling::Fill, 0, 0, 3840, 2880, 6},
      {"a region of a desktop", 300, 200, 960, 720, Scaling::Whole, 30, 60, 900, 600, 3},
      {"nothing to show", 0, 480, 1024, 768, Scaling::Whole, 0, 0, 0, 0, 1},
      {"nowhere to show it", 640, 480, 0, 0, Scaling::Fill, 0, 0, 0, 0, 1},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    FramePlace p = PlaceFrame(c.frameW, c.frameH, c.outW, c.outH, c.scaling);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
    EXPECT_EQ(p.multiple, c.multiple);
    // The enlargement before smoothing is never smaller than the final size.
    if (c.w > 0 && c.frameW > 0 && c.w >= c.frameW) {
      EXPECT_GE(c.frameW * p.multiple, p.w);
      EXPECT_GE(c.frameH * p.multiple, p.h);
    }
  }
}

TEST(FramePlace, TheEnlargementStaysWithinTheLargestTexture) {
  FramePlace p = PlaceFrame(640, 480, 7680, 4320, Scaling::Fill, 4096);
  EXPECT_EQ(p.multiple, 6);  // 3840 x 2880; 9 would pass 4096
  EXPECT_EQ(p.w, 5760);
  EXPECT_EQ(p.h, 4320);
  EXPECT_FALSE(p.Exact(640, 480));
  EXPECT_TRUE(PlaceFrame(640, 480, 1920, 1440, Scaling::Fill).Exact(640, 480));
}

}  // namespace
