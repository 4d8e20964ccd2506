// The farm sounds: PCM files the sound buffer loads, long enough to overlap on three voices,
// and each its own kind of sound.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "DataReaders.h"
#include "GeneratedData.h"

namespace zarn::makedata::test {
namespace {

const char* const kSounds[] = {"f\xE5gel.wav", "lejon.wav", "elefant.wav", "plask.wav"};

TEST(FarmSounds, PlainPcmTheBufferLoads) {
  for (const char* file : kSounds) {
    Wave w = ReadWave(GameFolder("luvo") + "/" + file);
    ASSERT_EQ(w.error, "") << file;
    EXPECT_EQ(w.tag, 1) << file;
    EXPECT_EQ(w.channels, 1) << file;
    EXPECT_EQ(w.bits, 16) << file;
    EXPECT_EQ(w.align, 2) << file;
    EXPECT_EQ(w.rate, 22050u) << file;
    EXPECT_EQ(w.byteRate, w.rate * w.align) << file;
    // The buffer takes the first chunk after the format as the samples.
    EXPECT_EQ(w.dataId, "data") << file;
    double seconds = static_cast<double>(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, 0.5) << file;
    EXPECT_LE(seconds, 2.0) << file;
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 8000) << file << " is nearly silent";
    EXPECT_LT(peak, 32767) << file << " clips";
    EXPECT_EQ(w.samples.front(), 0) << file << " starts with a click";
  }
}

// How often the signal crosses zero per second: high for the bird's chirps, low for the
// lion's roar, the elephant's trumpet in between.
double Crossings(const Wave& w) {
  int n = 0;
  for (size_t i = 1; i < w.samples.size(); ++i) n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
  return n * static_cast<double>(w.rate) / w.samples.size();
}

TEST(FarmSounds, EachAnimalSoundsItsOwnWay) {
  std::map<std::string, double> rate;
  for (const char* file : kSounds) {
    Wave w = ReadWave(GameFolder("luvo") + "/" + file);
    ASSERT_EQ(w.error, "") << file;
    rate[file] = Crossings(w);
  }
  EXPECT_GT(rate["f\xE5gel.wav"], 2 * rate["elefant.wav"]);
  EXPECT_GT(rate["elefant.wav"], rate["lejon.wav"]);
  EXPECT_LT(rate["lejon.wav"], 1500);
}

}  // namespace
}  // namespace zarn::makedata::test
