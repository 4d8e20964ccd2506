// Streamed samples: a ring of four 10 ms blocks (441 frames of 16-bit mono at the device's
// rate) refilled from the file while it plays.
#include <gtest/gtest.h>

#include <cstdio>

#include "SoundTestSupport.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

using namespace soundtest;

constexpr WORD kBlock = 882;
constexpr BYTE kBlocks = 4;

class StreamTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(sound.Create(window, FALSE), DS_OK);
  }
  // A WAV file whose data is followed by a chunk that is not sound.
  std::string WriteWave(const std::vector<int16_t>& samples, const char* name) {
    WaveParts parts;
    parts.data = Pcm16(samples);
    parts.afterData = {{"LIST", Bytes(1000, 0x55)}};
    Bytes image = MakeWave(parts);
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    return path;
  }
  // Plays in steps of `ms`, updating after each, until the stream ends or `steps` are done.
  std::vector<int16_t> Run(DWORD ms, int steps, BOOL fillAll, HRESULT* last) {
    std::vector<int16_t> heard;
    for (int i = 0; i < steps; ++i) {
      std::vector<int16_t> left = Channel(PlayFor(ms), 0);
      heard.insert(heard.end(), left.begin(), left.end());
      *last = stream.UpdateStream(fillAll);
      if (*last != DS_OK) break;
    }
    return heard;
  }

  ZarnSound sound;
  ZarnSoundBuffer stream;
};

TEST_F(StreamTest, AOneShotStreamPlaysItsDataThenSilenceAndStops) {
  const std::vector<int16_t> data = Ramp(2000);  // 45 ms, ending inside the ring's block 0
  ASSERT_EQ(stream.EnableStreaming(kBlock, kBlocks), DS_OK);
  ASSERT_EQ(stream.Load(&sound, WriteWave(data, "stream_once.wav").c_str(), 1), DS_OK);
  EXPECT_EQ(stream.dataLength, 4000u);
  zarn::testing::TakeAudio();
  zarn::testing::TakeDebugOutput();
  ASSERT_EQ(stream.Play(0), DS_OK);
  HRESULT last = DS_OK;
  std::vector<int16_t> heard = Run(10, 20, FALSE, &last);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(stream.endPlaying, 1);
  EXPECT_EQ(stream.endBlock, 0);
  EXPECT_EQ(stream.GetPlayingCount(), 0);
  ASSERT_EQ(heard.size(), 5u * 441u) << "stopped on the first update after the end played";
  EXPECT_EQ(Head(heard, data.size()), data);
  EXPECT_TRUE(Silent(std::vector<int16_t>(heard.begin() + data.size(), heard.end())))
      << "16-bit padding is silence, and the chunk after the data is never played";
  EXPECT_EQ(zarn::testing::TakeDebugOutput(),
            "PlayPos:1\tFillPos:0\tEndPos:0\n"
            "PlayPos:2\tFillPos:1\tEndPos:0\n"
            "PlayPos:3\tFillPos:2\tEndPos:0\n"
            "PlayPos:0\tFillPos:3\tEndPos:0\n");

  // Played again, it starts from the start of the data.
  ASSERT_EQ(stream.Play(0), DS_OK);
  heard = Run(10, 20, FALSE, &last);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(Head(heard, data.size()), data);
}

TEST_F(StreamTest, UpdatesRarerThanABlockStillEndTheStream) {
  const std::vector<int16_t> data = Ramp(2000);
  ASSERT_EQ(stream.EnableStreaming(kBlock, kBlocks), DS_OK);
  ASSERT_EQ(stream.Load(&sound, WriteWave(data, "stream_rare.wav").c_str(), 1), DS_OK);
  zarn::testing::TakeAudio();
  ASSERT_EQ(stream.Play(0), DS_OK);
  HRESULT last = DS_OK;
  std::vector<int16_t> heard = Run(30, 10, TRUE, &last);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(heard.size(), 2u * 1323u);
  EXPECT_EQ(Head(heard, data.size()), data);
  EXPECT_TRUE(Silent(std::vector<int16_t>(heard.begin() + data.size(), heard.end())));
}

TEST_F(StreamTest, ALoopingStreamReturnsToTheStartOfItsData) {
  // Shorter than the ring, so even the first fill goes round.
  const std::vector<int16_t> data = Ramp(1000, 3, 1);
  ASSERT_EQ(stream.EnableStreaming(kBlock, kBlocks), DS_OK);
  ASSERT_EQ(stream.Load(&sound, WriteWave(data, "stream_loop.wav").c_str(), 1), DS_OK);
  zarn::testing::TakeAudio();
  ASSERT_EQ(stream.Play(DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(stream.playFlags, DWORD(DSBPLAY_LOOPING));
  HRESULT last = DS_OK;
  std::vector<int16_t> heard = Run(10, 12, FALSE, &last);
  EXPECT_EQ(last, DS_OK);
  ASSERT_EQ(heard.size(), 12u * 441u);
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], data[i % data.size()]) << i;
  EXPECT_EQ(stream.endBlock, 255);
  EXPECT_EQ(stream.GetPlayingCount(), 1);
  ASSERT_EQ(stream.Stop(), DS_OK);
  EXPECT_EQ(stream.GetPlayingCount(), 0);
}

TEST_F(StreamTest, StreamingRules) {
  EXPECT_EQ(stream.UpdateStream(FALSE), DSERR_UNINITIALIZED);
  EXPECT_EQ(stream.FillStreamBlock(0), DSERR_UNINITIALIZED);
  EXPECT_EQ(stream.EnableStreaming(0, 4), E_INVALIDARG);
  EXPECT_EQ(stream.EnableStreaming(kBlock, 0), E_INVALIDARG);
  ASSERT_EQ(stream.EnableStreaming(kBlock, kBlocks), DS_OK);
  EXPECT_EQ(stream.Enable3D(), E_ACCESSDENIED);
  WaveParts parts;
  parts.data = Pcm16(Ramp(100));
  Bytes image = MakeWave(parts);
  EXPECT_EQ(stream.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1),
            E_INVALIDARG);
  EXPECT_EQ(stream.voices, nullptr);

  // Blocks must hold whole frames.
  ZarnSoundBuffer odd;
  ASSERT_EQ(odd.EnableStreaming(881, 4), DS_OK);
  EXPECT_EQ(odd.Load(&sound, WriteWave(Ramp(100), "stream_odd.wav").c_str(), 1), E_INVALIDARG);

  // A stream loaded again, or let go before its end, closes its file once (the sanitizer
  // build sees a leak or a double close).
  const std::string path = WriteWave(Ramp(5000), "stream_reload.wav");
  ASSERT_EQ(stream.Load(&sound, path.c_str(), 1), DS_OK);
  ASSERT_NE(stream.stream, nullptr);
  ASSERT_EQ(stream.Load(&sound, path.c_str(), 1), DS_OK);
  ASSERT_EQ(stream.Play(0), DS_OK);
  stream.Release();
  EXPECT_EQ(stream.stream, nullptr);
  EXPECT_EQ(stream.Load(&sound, "/nonexistent/stream.wav", 1), E_FAIL);
  ZarnSound notCreated;
  EXPECT_EQ(stream.Load(&notCreated, path.c_str(), 1), DSERR_UNINITIALIZED);
  EXPECT_EQ(stream.stream, nullptr);
}

}  // namespace
