// luvo: the program's frames show its four animals on white, and its sounds, heard through the
// headless audio device with the program's own code run frame by frame in this process,
// start exactly at the frame of a number key's press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "CaseName.h"
#include "GameRun.h"
#include "GameSession.h"
#include "MapScene.h"
#include "NoDisplayRun.h"
#include "WorkFolder.h"

namespace {

// The animals in the order they are drawn: picture, frame height, place.
struct Animal {
  const char* picture;
  int height, x, y;
};
const Animal kAnimals[] = {{"f\xE5gel.bmp", 164, 80, 50},
                           {"lejon.bmp", 188, 330, 50},
                           {"elefant.bmp", 192, 80, 250},
                           {"bl\xE4"
                            "ckfisk.bmp",
                            200, 330, 250}};
const char* const kSounds[] = {"f\xE5gel.wav", "lejon.wav", "elefant.wav", "plask.wav"};

// Bytes of sample data in a WAV file: the size of its "data" chunk.
size_t DataBytes(const std::string& path) {
  const std::vector<uint8_t> b = test_support::ReadFileBytes(path);
  for (size_t at = 12; at + 8 <= b.size(); at += 8 + game_run::Le32(b, at + 4))
    if (std::string(b.begin() + at, b.begin() + at + 4) == "data") return game_run::Le32(b, at + 4);
  return 0;
}

std::string Scratch(const std::string& name) { return ::testing::TempDir() + "luvo-" + name; }

// A folder with the game's files except those named.
std::string FolderWithout(const std::string& name, const std::set<std::string>& missing) {
  const game_run::Folder work("luvo-" + name + "-work");
  work.CopyAll(GAME_DATA, missing);
  return work.Path();
}

// ---------------------------------------------------------------------------------------
// The executable as a user starts it: what it shows.

// On a display of the 16-bit `layout`: white is every bit of it.
map_scene::Scene Expected(const std::set<std::string>& missing, int layout = 565) {
  map_scene::Scene scene(layout == 555 ? 0x7FFF : 0xFFFF, layout);
  for (const Animal& a : kAnimals) {
    if (missing.count(a.picture)) continue;
    map_scene::Sheet sheet;
    EXPECT_TRUE(sheet.Load(std::string(GAME_DATA) + "/" + a.picture, 200, a.height, 1, layout));
    scene.DrawBlock(sheet, 0, a.x, a.y);
  }
  return scene;
}

// On a 5-6-5 display and on a 5-5-5 one.
TEST(Luvo, ShowsTheFourAnimalsOnWhiteWhateverTheKeys) {
  for (int layout : game_run::kDisplayLayouts) {
    SCOPED_TRACE(layout);
    game_run::Options options;
    options.frames = 12;
    options.script = "2 down 1\n2 down 2\n4 down 3\n5 up 1\n6 down 4\n8 down Kp1\n";
    options.SetLayout(layout);
    game_run::Result run =
        game_run::Run(GAME_EXE, GAME_DATA, options, Scratch("shown" + options.pixelFormat));
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.captured, 12);
    const map_scene::Scene scene = Expected({}, layout);
    for (long n : {1, 3, 12}) {
      game_run::Picture frame;
      ASSERT_TRUE(run.Frame(n, &frame));
      std::string where;
      EXPECT_EQ(scene.Differences(frame, &where), 0) << "frame " << n << ":" << where;
    }
  }
}

struct MissingCase {
  const char* name;
  std::set<std::string> missing;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class LuvoMissing : public ::testing::TestWithParam<MissingCase> {};

// A missing picture leaves white where its animal was; the keys of the missing sounds play
// nothing, and nothing fails.
TEST_P(LuvoMissing, DrawsWhatItHas) {
  const MissingCase& c = GetParam();
  const std::string work = FolderWithout(c.name, c.missing);
  game_run::Options options;
  options.frames = 6;
  options.captureEvery = 6;
  options.script = "1 press 1\n2 press 2\n3 press 3\n4 press 4\n";
  game_run::Result run = game_run::Run(GAME_EXE, work, options, Scratch(c.name));
  EXPECT_EQ(run.exitStatus, 0);
  game_run::Picture frame;
  ASSERT_TRUE(run.Frame(6, &frame));
  std::string where;
  EXPECT_EQ(Expected(c.missing).Differences(frame, &where), 0) << where;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LuvoMissing,
    ::testing::Values(MissingCase{"NoBird", {"f\xE5gel.bmp"}},
                      MissingCase{"NoOctopusNoSplash",
                                  {"bl\xE4"
                                   "ckfisk.bmp",
                                   "plask.wav"}},
                      MissingCase{"NoSounds",
                                  {"f\xE5gel.wav", "lejon.wav", "elefant.wav", "plask.wav"}},
                      MissingCase{"Nothing",
                                  {"f\xE5gel.bmp", "lejon.bmp", "elefant.bmp",
                                   "bl\xE4"
                                   "ckfisk.bmp",
                                   "f\xE5gel.wav", "lejon.wav", "elefant.wav", "plask.wav"}}),
    test_support::CaseName());

// ---------------------------------------------------------------------------------------
// The program's code run here, frame by frame as the shell's loop runs it, with the audio the
// headless device plays taken before each frame: a sound started in a frame begins with the
// first audio frame rendered after that frame's input.

using game_session::Session;
using game_session::Stream;

bool Silent(const Stream& s, size_t fromFrame, size_t toFrame) {
  for (size_t i = 2 * fromFrame; i < 2 * toFrame && i < s.size(); ++i)
    if (s[i] != 0) return false;
  return true;
}

// One play: the sound `sound` (as heard alone from its start) from audio frame `at`, on
// voice `voice` of its key; a later play on the same voice cuts it off.
struct Play {
  const Stream* sound;
  size_t at;
  int key, voice;
};

Stream Mix(size_t frames, const std::vector<Play>& plays) {
  std::vector<int32_t> sum(2 * frames, 0);
  for (size_t p = 0; p < plays.size(); ++p) {
    size_t end = frames;
    for (size_t q = p + 1; q < plays.size(); ++q)
      if (plays[q].key == plays[p].key && plays[q].voice == plays[p].voice) {
        end = std::min(end, plays[q].at);
        break;
      }
    const Stream& s = *plays[p].sound;
    for (size_t f = plays[p].at; f < end && 2 * (f - plays[p].at) + 1 < s.size(); ++f) {
      sum[2 * f] += s[2 * (f - plays[p].at)];
      sum[2 * f + 1] += s[2 * (f - plays[p].at) + 1];
    }
  }
  Stream out(sum.size());
  for (size_t i = 0; i < sum.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
  return out;
}

class LuvoSound : public ::testing::Test {
 protected:
  // Each animal's sound heard alone: key tapped in frame 2, the audio from that frame's input.
  static void SetUpTestSuite() {
    const char* keys[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) {
      Session game(GAME_DATA);
      std::vector<size_t> at = game.Run(110, {{2, {keys[i]}}});
      alone_[i].assign(game.Audio().begin() + 2 * at[2], game.Audio().end());
      before_[i] = Silent(game.Audio(), 0, at[2]);
    }
  }
  static Stream alone_[4];
  static bool before_[4];
};

Stream LuvoSound::alone_[4];
bool LuvoSound::before_[4];

TEST_F(LuvoSound, EachKeyPlaysItsAnimalOnceToTheEnd) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kSounds[i]);
    EXPECT_TRUE(before_[i]);
    // Sounding from the press on, then silent once the sample is over (output at twice the
    // files' 22050 frames a second).
    const size_t frames = alone_[i].size() / 2;
    const size_t length = DataBytes(std::string(GAME_DATA) + "/" + kSounds[i]);
    ASSERT_GT(frames, length + 100);
    size_t last = frames;
    while (last > 0 && alone_[i][2 * last - 2] == 0 && alone_[i][2 * last - 1] == 0) --last;
    EXPECT_FALSE(Silent(alone_[i], 0, 200));
    EXPECT_GT(last, length * 9 / 10);
    EXPECT_LE(last, length + 2);
  }
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(alone_[i], alone_[j]) << i << " " << j;
}

TEST_F(LuvoSound, HoldingAKeyPlaysOnce) {
  Session game(GAME_DATA);
  std::map<long, std::set<std::string>> keys;
  for (long n = 2; n < 40; ++n) keys[n] = {"1"};
  std::vector<size_t> at = game.Run(110, keys);
  EXPECT_EQ(game.Audio(), Mix(game.Audio().size() / 2, {{&alone_[0], at[2], 1, 0}}));
}

// Three voices: presses in frames 2, 7 and 12 sound together; the fourth, in frame 17, takes
// the first voice back and restarts it.
TEST_F(LuvoSound, RepeatedPressesOverlapOnThreeVoices) {
  Session game(GAME_DATA);
  std::vector<size_t> at = game.Run(110, {{2, {"1"}}, {7, {"1"}}, {12, {"1"}}, {17, {"1"}}});
  const Stream& bird = alone_[0];
  EXPECT_EQ(game.Audio(), Mix(game.Audio().size() / 2, {{&bird, at[2], 1, 0},
                                                        {&bird, at[7], 1, 1},
                                                        {&bird, at[12], 1, 2},
                                                        {&bird, at[17], 1, 0}}));
}

TEST_F(LuvoSound, AllFourKeysInOneFrameStartTogether) {
  Session game(GAME_DATA);
  std::vector<size_t> at = game.Run(110, {{3, {"1", "2", "3", "4"}}});
  std::vector<Play> plays;
  for (int i = 0; i < 4; ++i) plays.push_back({&alone_[i], at[3], i + 1, 0});
  EXPECT_EQ(game.Audio(), Mix(game.Audio().size() / 2, plays));
}

TEST_F(LuvoSound, KeypadDigitsAndOtherKeysPlayNothing) {
  Session game(GAME_DATA);
  game.Run(40, {{2, {"Kp1", "Kp2"}}, {5, {"Kp3", "Kp4"}}, {8, {"5", "Space"}}, {11, {"q"}}});
  EXPECT_TRUE(Silent(game.Audio(), 0, game.Audio().size() / 2));
}

TEST_F(LuvoSound, AMissingSoundLeavesOnlyItsKeySilent) {
  Session game(FolderWithout("no-lion", {"lejon.wav"}));
  std::vector<size_t> at = game.Run(110, {{2, {"2"}}, {4, {"1"}}});
  EXPECT_EQ(game.Audio(), Mix(game.Audio().size() / 2, {{&alone_[0], at[4], 1, 0}}));
}

// Without a display (its mode refused, or no back buffer) the program runs its frames with
// the keys doing their work and closes cleanly, presenting nothing.
TEST(LuvoDisplay, RunsWithoutADisplay) {
  no_display::ExpectRunsWithoutADisplay(GAME_DATA, [](game_session::Session& game) {
    game.Run(30, {{2, {"1"}}, {5, {"2", "3", "4"}}});
  });
}

}  // namespace
