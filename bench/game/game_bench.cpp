// One frame of a tile-map game (wendle: a screen of 32 x 32 keyed tiles; brannic: of 16 x 16
// ones; each over a cleared back buffer, with a sprite and the flip), run as the shell's loop
// runs it: input, update, draw. Its own code, in process, on the headless host, the arrows
// held one way and then the other. GAME_DATA, GAME_TITLE and GAME_GOAL_US come from the build.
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

void BM_Frame(benchmark::State& state) {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(GAME_DATA) != 0) {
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

BENCHMARK(BM_Frame)->Name("BM_Frame_" GAME_TITLE)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double us;
  if (reporter.CpuTime("BM_Frame_" GAME_TITLE, &us))
    std::printf("frame " GAME_TITLE " %.1f us   goal <= %d us\n", us * 1e6, GAME_GOAL_US);
  benchmark::Shutdown();
  return 0;
}
