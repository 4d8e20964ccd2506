// Each game with its display's memory lost in the middle of play (the flip chain and every
// video-memory surface, as when a full-screen program is pushed aside): the frame the loss
// comes in and the next may miss pictures that are read back only then, but from the one
// after on every frame is that of an undisturbed run, and no frame shows the colour of memory
// nothing drew. Built into every game's test; each run plays in a process of its own, so that
// both start from the program's first state.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "InProcessGame.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

namespace {

constexpr long kFrames = 14;

// What one frame showed: whether it presented anything, a fingerprint of the picture then
// shown, and how many of its pixels were magenta.
struct Seen {
  uint64_t presented = 0;
  uint64_t fingerprint = 0;
  uint64_t magenta = 0;
  bool operator==(const Seen& o) const {
    return presented == o.presented && fingerprint == o.fingerprint && magenta == o.magenta;
  }
};

Seen Look(const std::vector<uint32_t>& rgb) {
  Seen seen;
  uint64_t h = 1469598103934665603ull;
  for (uint32_t c : rgb) {
    h = (h ^ c) * 1099511628211ull;
    seen.magenta += c == 0xFF00FF;
  }
  seen.fingerprint = h ^ rgb.size();
  return seen;
}

// Keys that move something in every game: arrows, the jump, the animal keys.
std::set<std::string> KeysAt(long frame) {
  static const std::vector<std::set<std::string>> keys = {
      {"Up"}, {"Up"}, {"Up", "Left"}, {"Up", "Left"},  {"Right"}, {"Right", "Space"},
      {"1"},  {"2"},  {"Up"},         {"Up", "Right"}, {"Left"},  {"3"}};
  return keys[static_cast<size_t>(frame) % keys.size()];
}

// Failed checks of the running test so far.
int Failures() {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
  return n;
}

// How the display's memory goes: taken by the stand-in's test hook, or by the player
// switching to another window for three frames and back.
enum class Loss { Lost, Away };

// Plays kFrames frames in a child process, the display's memory going just before frame
// `loseAt` (never when 0), and returns what each frame showed; empty when the child failed.
std::vector<Seen> Play(long loseAt, Loss how = Loss::Lost) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const int failedBefore = Failures();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    std::vector<Seen> seen;
    std::srand(1);  // as at a program's start, for the games that draw random numbers
    {
      in_process::Game game;
      game.Start(GAME_DATA);
      for (long n = 1; n <= kFrames; ++n) {
        if (n == loseAt && how == Loss::Lost) zarn::testing::LoseVideoSurfaces();
        if (how == Loss::Away && (n == loseAt || n == loseAt + 3))
          zarn::testing::QueueActivate(n != loseAt);
        const long before = zarn::testing::PresentedFrames();
        game.Frame(KeysAt(n));
        seen.push_back(Look(in_process::Game::Shown().rgb));
        seen.back().presented = zarn::testing::PresentedFrames() > before;
      }
    }
    const size_t bytes = seen.size() * sizeof(Seen);
    const bool ok = Failures() == failedBefore &&
                    write(pipeEnds[1], seen.data(), bytes) == static_cast<ssize_t>(bytes);
    _exit(ok ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::vector<Seen> seen(kFrames);
  size_t got = 0;
  const size_t want = seen.size() * sizeof(Seen);
  while (got < want) {
    const ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(seen.data()) + got, want - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != want || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return seen;
}

TEST(GameLossTest, FromTheFrameAfterTheNextTheGameIsAsIfNothingWasLost) {
  const std::vector<Seen> calm = Play(0);
  ASSERT_EQ(calm.size(), static_cast<size_t>(kFrames));
  for (long loseAt : {2, 6, 11}) {
    SCOPED_TRACE(loseAt);
    const std::vector<Seen> lost = Play(loseAt);
    ASSERT_EQ(lost.size(), static_cast<size_t>(kFrames));
    auto at = [](const std::vector<Seen>& run, long frame) { return run[frame - 1]; };
    for (long n : {loseAt, loseAt + 1})
      EXPECT_LE(at(lost, n).magenta, at(calm, n).magenta) << "frame " << n;
    for (long n = loseAt + 2; n <= kFrames; ++n)
      EXPECT_EQ(at(lost, n), at(calm, n)) << "frame " << n;
  }
}

// Away from the window and back: the frames while away and after differ from an undisturbed
// run's (the keys are not read meanwhile), but none shows memory nothing drew.
TEST(GameLossTest, AwayAndBackNoFrameShowsMemoryNothingDrew) {
  const std::vector<Seen> calm = Play(0);
  const std::vector<Seen> away = Play(4, Loss::Away);
  ASSERT_EQ(calm.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(away.size(), static_cast<size_t>(kFrames));
  for (long n = 1; n <= kFrames; ++n)
    EXPECT_LE(away[n - 1].magenta, calm[n - 1].magenta) << "frame " << n;
}

}  // namespace
