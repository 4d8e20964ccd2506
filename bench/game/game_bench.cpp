// One frame of wendle, the game with the most drawing a frame (a full screen of keyed tiles
// over a cleared back buffer, a sprite, the flip), run as the shell's loop runs it: input,
// update, draw. Its own code, in process, on the headless host, scrolling back and forth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "RatioReporter.h"
#include "platform/testing.h"
#include "shell.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void BM_Frame_Wendle(benchmark::State& state) {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(WENDLE_DATA) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  zarn::testing::UseHeadless();
  if (!InitApplication(GetModuleHandleA(nullptr), SW_SHOWDEFAULT)) {
    state.SkipWithError("the game did not start");
    return;
  }
  Pump();
  const int right = zarn::testing::ScanCodeOfName("Right");
  const int left = zarn::testing::ScanCodeOfName("Left");
  long frame = 0;
  for (auto _ : state) {
    // 400 frames to the right, 400 back, and again.
    if (frame % 400 == 0) {
      const bool rightward = frame % 800 == 0;
      zarn::testing::QueueKey(rightward ? left : right, false);
      zarn::testing::QueueKey(rightward ? right : left, true);
    }
    ++frame;
    Pump();
    HandleInput();
    UpdateGame();
    DrawGame();
  }
  PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  Pump();
  if (chdir(here) != 0) std::fprintf(stderr, "cannot return to %s\n", here);
}

BENCHMARK(BM_Frame_Wendle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double us;
  if (reporter.CpuTime("BM_Frame_Wendle", &us))
    std::printf("frame Wendle %.1f us   goal <= 60 us\n", us * 1e6);
  benchmark::Shutdown();
  return 0;
}
