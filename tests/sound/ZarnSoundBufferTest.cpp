// Sound buffers: WAV loading from every source, good and damaged, and the voices reaching the
// mixed output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SoundTestSupport.h"
#include "image/ZarnFile.h"
#include "platform/resources.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

using namespace soundtest;

class ZarnSoundBufferTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Create must succeed here, on the test window and not exclusive, because a load against an
    // uncreated ZarnSound answers DSERR_UNINITIALIZED and leaves the buffer without an owner.
    ASSERT_EQ(sound.Create(window, FALSE), DS_OK);
    zarn::testing::TakeAudio();
  }
  // The left channel of what plays in `ms` milliseconds.
  static std::vector<int16_t> Heard(DWORD ms) { return Channel(PlayFor(ms), 0); }
  // Writes the bytes under the test temp directory and returns the path. If the file cannot be
  // opened, nothing is written but the path is still returned, so the failure shows up later in
  // the load that reads it.
  static std::string TempFile(const std::string& name, const Bytes& bytes) {
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }
  // Reads a whole file in blocks of 4096 bytes. A file that cannot be opened gives an empty
  // result, which callers catch with size assertions.
  static Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      unsigned char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
      std::fclose(f);
    }
    return bytes;
  }

  // What a buffer of the 32-sample ramp plays: the ramp, then silence.
  static std::vector<int16_t> TheRamp() {
    // The 32 ramp samples plus one 0: comparing 33 samples checks both that the whole ramp plays
    // and that nothing follows it.
    std::vector<int16_t> v = Ramp(32);
    v.push_back(0);
    return v;
  }
  // The wave `parts` make, loaded from memory and played once, plays the ramp.
  void ExpectTheRamp(const WaveParts& parts) {
    // Loads with one voice, plays once and compares the first 33 left samples of 1 ms of output. A
    // failed ASSERT ends only this helper, before Play, and the calling loop goes on to its next
    // case.
    const Bytes image = MakeWave(parts);
    ZarnSoundBuffer b;
    ASSERT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1), DS_OK);
    ASSERT_EQ(b.Play(0), DS_OK);
    EXPECT_EQ(Head(Heard(1), 33), TheRamp());
  }

  ZarnSound sound;
};

// A 16-bit mono sound at the device's rate: it plays back sample for sample.
WaveParts RampWave(int samples = 32) {
  // Every case starts from this wave and changes one part of it, so an unexpected result points at
  // that one change.
  WaveParts s;
  s.data = Pcm16(Ramp(samples));
  return s;
}

TEST_F(ZarnSoundBufferTest, WaveImagesFromMemory) {
  // Each row is a change to the ramp wave and the HRESULT LoadFromMemory must give for it.
  // Accepted images must also play the ramp; refused ones are not played.
  struct Case {
    const char* name;
    std::function<void(WaveParts&)> change;
    HRESULT expected;
  } cases[] = {
      {"format of 16 bytes", [](WaveParts&) {}, DS_OK},
      {"format of 18 bytes", [](WaveParts& s) { s.formatSize = 18; }, DS_OK},
      {"fact chunk of 4",
       [](WaveParts& s) {
         s.beforeData = {{"fact", {1, 2, 3, 4}}};
       },
       DS_OK},
      {"fact chunk of 0",
       [](WaveParts& s) {
         s.beforeData = {{"fact", {}}};
       },
       DS_OK},
      {"two fact chunks",
       [](WaveParts& s) {
         s.beforeData = {{"fact", {1, 2}}, {"fact", {3, 4, 5, 6}}};
       },
       DS_OK},
      {"chunks after the data",
       [](WaveParts& s) {
         s.afterData = {{"LIST", Bytes(40, 1)}};
       },
       DS_OK},
      // RIFF pads a chunk of odd size to an even one; the next chunk starts after the pad.
      {"format of 17 bytes and its pad byte", [](WaveParts& s) { s.formatSize = 17; }, DS_OK},
      {"format of 17 bytes after a JUNK chunk",
       [](WaveParts& s) {
         s.formatSize = 17;
         s.beforeFormat = {{"JUNK", Bytes(28, 0)}};
       },
       DS_OK},
      {"no format chunk, its record under another name", [](WaveParts& s) { s.format = "JUNK"; },
       DSERR_BADFORMAT},
      {"a format chunk only after the data",
       [](WaveParts& s) {
         Bytes pcm = MakeWave(s);
         s.format = "JUNK";
         // Bytes 20 to 36 of a plain image are the 16-byte format record: 12 bytes of RIFF header
         // and 8 of fmt chunk header come before it. Renaming the real chunk to JUNK and putting
         // this record after the data checks that a format found only after the data is refused.
         s.afterData = {{"fmt ", Bytes(pcm.begin() + 20, pcm.begin() + 36)}};
       },
       DSERR_BADFORMAT},
      {"riff in lower case", [](WaveParts& s) { s.riff = "riff"; }, DSERR_BADFORMAT},
      {"wave in lower case", [](WaveParts& s) { s.wave = "wave"; }, DSERR_BADFORMAT},
      {"not RIFF", [](WaveParts& s) { s.riff = "RIFX"; }, DSERR_BADFORMAT},
      {"format tag 2", [](WaveParts& s) { s.tag = 2; }, E_NOTIMPL},
      {"format shorter than PCM's", [](WaveParts& s) { s.formatSize = 14; }, DSERR_BADFORMAT},
      {"24-bit samples", [](WaveParts& s) { s.bits = 24; }, DSERR_BADFORMAT},
      {"empty data", [](WaveParts& s) { s.data.clear(); }, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh RampWave, so the changes of earlier cases do not build up.
    WaveParts parts = RampWave();
    c.change(parts);
    Bytes image = MakeWave(parts);
    ZarnSoundBuffer b;
    ASSERT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1),
              c.expected);
    // Refused images stop here; what Play does after a refused load is checked in
    // ImagesWithoutDataAreRefused.
    if (c.expected != DS_OK) continue;
    ASSERT_EQ(b.Play(0), DS_OK);
    EXPECT_EQ(Head(Heard(1), 33), TheRamp());
  }
}

// A LIST chunk of INFO text items, as tools write them to say who made the file.
Bytes InfoList(std::vector<std::pair<std::string, std::string>> items) {
  // Builds the body of an INFO list. Each item is a four-character id, then a 32-bit size that
  // counts the text and its closing NUL, then the text, the NUL, and a pad byte when that size is
  // odd. For "ramp" the size is 5, so a pad byte follows; for "Lavf59.27.100" it is 14, so none
  // does.
  Bytes b;
  PutId(b, "INFO");
  for (const auto& [id, text] : items) {
    PutId(b, id);
    AppendLe32(b, static_cast<uint32_t>(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    if ((text.size() + 1) % 2) b.push_back(0);
  }
  return b;
}

TEST_F(ZarnSoundBufferTest, ChunksBeforeTheDataAreSkipped) {
  // Every case puts chunks between the format and the data, and the loader must step over each
  // one, pad bytes included. In the "DATA" case the id differs from "data" only in case; its
  // samples -1, -2 and -3 would appear in the output if the ids were matched without regard to
  // case.
  struct Case {
    const char* name;
    std::vector<Chunk> before;
  } cases[] = {
      // ffmpeg names itself in a LIST chunk between the format and the data.
      {"ffmpeg's software name", {{"LIST", InfoList({{"ISFT", "Lavf59.27.100"}})}}},
      {"a fact chunk, then a LIST",
       {{"fact", {32, 0, 0, 0}}, {"LIST", InfoList({{"INAM", "ramp"}, {"ICMT", "odd"}})}}},
      // Recorders' broadcast extension and padding chunks.
      {"bext and JUNK", {{"bext", Bytes(602, 0x20)}, {"JUNK", Bytes(28, 0)}}},
      {"a chunk of odd size and its pad byte", {{"cue ", Bytes(13, 0x44)}}},
      {"an empty chunk", {{"PEAK", {}}}},
      {"a chunk named like the data in lower case", {{"DATA", Pcm16({-1, -2, -3})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveParts parts = RampWave();
    parts.beforeData = c.before;
    ExpectTheRamp(parts);
  }
}

// The format is found wherever it stands before the data: ffmpeg keeps room for a larger
// header in a JUNK chunk first, broadcast recorders put their "bext" chunk first.
TEST_F(ZarnSoundBufferTest, ChunksBeforeTheFormatAreSkipped) {
  // These cases put chunks ahead of the format. The "FMT " chunk holds 16 zero bytes; only the
  // exact id "fmt " names the format, so those zeros must be skipped and the real format after
  // them used.
  struct Case {
    const char* name;
    std::vector<Chunk> beforeFormat, beforeData;
  } cases[] = {
      {"ffmpeg's JUNK",
       {{"JUNK", Bytes(28, 0)}},
       {{"LIST", InfoList({{"ISFT", "Lavf59.27.100"}})}}},
      {"a broadcast extension", {{"bext", Bytes(602, 0x20)}}, {}},
      {"a chunk of odd size and its pad byte", {{"cue ", Bytes(13, 0x44)}}, {}},
      {"an empty chunk, then JUNK",
       {{"PEAK", {}}, {"JUNK", Bytes(4, 0)}},
       {{"fact", {32, 0, 0, 0}}}},
      {"a chunk named like the format in upper case", {{"FMT ", Bytes(16, 0)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveParts parts = RampWave();
    parts.beforeFormat = c.beforeFormat;
    parts.beforeData = c.beforeData;
    ExpectTheRamp(parts);
  }
}

TEST_F(ZarnSoundBufferTest, ImagesWithoutDataAreRefused) {
  // Each image lacks a data chunk or cannot reach one. It must be refused with DSERR_BADFORMAT,
  // and the buffer must be left with nothing to play.
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"chunks but no data",
       [] {
         WaveParts parts = RampWave();
         parts.beforeData = {{"LIST", InfoList({{"ISFT", "Lavf59.27.100"}})}};
         Bytes b = MakeWave(parts);
         // The data chunk is the last chunk: its 8-byte header and 32 samples of 2 bytes, 72 bytes
         // in all, are cut off, so the LIST chunk ends the image.
         b.resize(b.size() - 8 - 64);  // the data chunk gone
         return b;
       }()},
      {"a chunk running past the end",
       [] {
         WaveParts parts = RampWave();
         parts.beforeData = {{"LIST", Bytes(8, 1)}};
         Bytes b = MakeWave(parts);
         // The LIST size field starts at offset 40: 12 bytes of RIFF header, 24 of format chunk,
         // then 4 of LIST id. Setting its low byte to 0xFF turns the size 8 into 255, more than
         // the 80 bytes that follow it (8 of LIST body and 72 of data chunk).
         b[40] = 0xFF;  // the LIST chunk's size now reaches past the data
         return b;
       }()},
      {"only the format",
       [] {
         Bytes b = MakeWave(RampWave());
         // 36 bytes keep the RIFF header and the whole 16-byte format chunk, and nothing after
         // them.
         b.resize(36);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes exact(c.image);  // exactly the image on the heap, for the sanitizer
    ZarnSoundBuffer b;
    EXPECT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(exact.size()), exact.data(), 1),
              DSERR_BADFORMAT);
    // A buffer with no sample loaded answers DSERR_ALLOCATED. This is a different answer from the
    // DSERR_UNINITIALIZED of a buffer whose device was never created.
    EXPECT_EQ(b.Play(0), DSERR_ALLOCATED);
  }
}

// Output of a command, or nothing when it fails.
Bytes CommandOutput(const std::string& command) {
  // Collects the standard output of a shell command through popen. A nonzero status from pclose,
  // which includes a failing command, throws away what was read, so callers only need to test for
  // an empty result.
  Bytes out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  unsigned char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  if (::pclose(pipe) != 0) out.clear();
  return out;
}

TEST_F(ZarnSoundBufferTest, FilesWrittenBySoxPlayTheirSamples) {
  // sox writes the files and, as raw samples, tells what they hold.
  ASSERT_EQ(std::system("command -v sox > /dev/null"), 0)
      << "this test needs sox (scripts/setup.sh test installs it)";
  // sox synthesizes each tone at 44100 Hz in 16 bits. Cases that have beforeFormat chunks get them
  // spliced in right after the 12-byte RIFF header.
  struct Case {
    const char* name;
    const char* synth;
    int channels;
    std::vector<Chunk> beforeFormat;  // put in after sox wrote the file
  } cases[] = {
      {"mono", "-c 1 -b 16 %s synth 0.02 sine 1000", 1, {}},
      {"stereo", "-c 2 -b 16 %s synth 0.02 sine 440 sine 3000", 2, {}},
      {"mono with a comment", "-c 1 -b 16 --comment zarn %s synth 0.02 square 700 vol 0.3", 1, {}},
      // The shapes of ffmpeg's files with room for a larger header, and of broadcast WAV.
      {"mono after a JUNK chunk",
       "-c 1 -b 16 %s synth 0.02 sine 1000",
       1,
       {{"JUNK", Bytes(28, 0)}}},
      {"stereo after bext and an odd chunk",
       "-c 2 -b 16 %s synth 0.02 sine 440 sine 3000",
       2,
       {{"bext", Bytes(602, 0x20)}, {"cue ", Bytes(13, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name depends only on the channel count, so cases with the same count reuse one file.
    // Each case writes it again and removes it at the end.
    const std::string name = "sox-" + std::to_string(c.channels) + ".wav";
    const std::string path = ::testing::TempDir() + name;
    char args[256];
    std::snprintf(args, sizeof args, c.synth, path.c_str());
    // A tone of 0.02 s at 44100 Hz is 882 frames, shorter than the 30 ms of output played later.
    ASSERT_EQ(std::system(("sox -n -r 44100 " + std::string(args)).c_str()), 0);
    if (!c.beforeFormat.empty()) {
      const Bytes written = ReadFile(path);
      ASSERT_GT(written.size(), 12u);
      // The first 12 bytes are the RIFF id, the size and the WAVE id. The new chunks go after
      // them, then the rest of sox's file; the RIFF size at offset 4 is then set to the new total
      // minus its first 8 bytes.
      Bytes image(written.begin(), written.begin() + 12);
      for (const Chunk& chunk : c.beforeFormat) AppendChunk(image, chunk);
      image.insert(image.end(), written.begin() + 12, written.end());
      const uint32_t riffSize = static_cast<uint32_t>(image.size() - 8);
      std::memcpy(image.data() + 4, &riffSize, 4);
      // Overwrites the sox file at the same path, so both the sox read-back and the loader see the
      // spliced image.
      TempFile(name, image);
    }
    // sox reads the file back as a second opinion, also in its new shape.
    const Bytes raw = CommandOutput("sox " + path + " -t raw -e signed -b 16 -L -");
    ASSERT_FALSE(raw.empty());
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    // For example, 882 frames in stereo come back as 1764 samples, and 1764 / 2 gives the 882
    // frames again.
    const size_t frames = samples.size() / static_cast<size_t>(c.channels);

    ZarnSoundBuffer b;
    ASSERT_EQ(b.Load(&sound, path.c_str(), 1), DS_OK);
    ASSERT_EQ(b.Play(0), DS_OK);
    const std::vector<int16_t> heard = PlayFor(30);
    // The output is interleaved stereo, so frames + 1 samples per channel need at least 2 * frames
    // + 2 samples.
    ASSERT_GE(heard.size(), 2 * frames + 2);
    for (int ch = 0; ch < 2; ++ch) {
      std::vector<int16_t> expected, got = Head(Channel(heard, ch), frames + 1);
      // A mono file must sound the same sample on both output channels. Channel ch of a stereo
      // file is every second raw sample, starting at ch.
      for (size_t i = 0; i < frames; ++i)
        expected.push_back(samples[i * static_cast<size_t>(c.channels) +
                                   (c.channels == 2 ? static_cast<size_t>(ch) : 0)]);
      expected.push_back(0);  // and then silence
      EXPECT_EQ(got, expected) << "channel " << ch;
    }
    std::remove(path.c_str());
  }
}

// Truncated images must either be refused or load only what is there, and never read beyond the
// bytes given.
TEST_F(ZarnSoundBufferTest, DamagedImagesNeverReadPastTheirEnd) {
  // Eight samples give 16 bytes of data, so the image is 12 + 24 + 8 + 16 = 60 bytes.
  const Bytes good = MakeWave(RampWave(8));
  // Cut at 12 bytes, only the RIFF header is left; at 30, the image ends inside the format body;
  // at 40, it holds the data id but no size. Dropping the last 6 bytes leaves 10 bytes of data,
  // and that image still loads.
  struct Case {
    const char* name;
    Bytes image;
    HRESULT expected;
  } cases[] = {
      {"nothing", {}, DSERR_BADFORMAT},
      {"header only", Bytes(good.begin(), good.begin() + 12), DSERR_BADFORMAT},
      {"format cut short", Bytes(good.begin(), good.begin() + 30), DSERR_BADFORMAT},
      {"no data chunk header", Bytes(good.begin(), good.begin() + 40), DSERR_BADFORMAT},
      {"data cut short", Bytes(good.begin(), good.end() - 6), DS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly the image's bytes on the heap, so the sanitizer sees any read past them.
    std::vector<uint8_t> exact(c.image);
    ZarnSoundBuffer b;
    // An empty vector may have no storage, and a null image is refused with E_INVALIDARG. The
    // empty case therefore passes good's pointer with a size of 0, so it is the size check that
    // gets tested.
    EXPECT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(exact.size()),
                               exact.empty() ? good.data() : exact.data(), 1),
              c.expected);
  }

  // Lying sizes: a data size past the end keeps what is there; a huge fact chunk or format
  // size is refused without wrapping round.
  WaveParts lying = RampWave(8);
  // The data size claims far more than the image holds. The loader keeps the 16 bytes that are
  // present, and they play as eight samples followed by silence.
  lying.dataSizeField = 0x7FFFFFFF;
  Bytes image = MakeWave(lying);
  ZarnSoundBuffer b;
  ASSERT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1), DS_OK);
  ASSERT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(Head(Heard(1), 9), (std::vector<int16_t>{0, 7, 14, 21, 28, 35, 42, 49, 0}));

  // Sizes that could wrap a 32-bit offset. 0xFFFFFFF8 plus the 8-byte chunk header is 2^32, which
  // is 0 in 32 bits; 0xFFFFFFFF is odd, so adding its pad byte wraps the same way; 0x7FFFFFF0 is
  // huge but does not wrap. Each must give DSERR_BADFORMAT.
  for (uint32_t size : {0xFFFFFFF8u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
    SCOPED_TRACE(size);
    WaveParts fact = RampWave(8);
    fact.beforeData = {{"fact", {1, 2, 3, 4}}};
    image = MakeWave(fact);
    // With a 16-byte format, the size field of the next chunk is at offset 40; here that chunk is
    // the fact chunk.
    std::memcpy(image.data() + 40, &size, 4);  // the fact chunk's size
    EXPECT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1),
              DSERR_BADFORMAT);
    image = MakeWave(RampWave(8));
    // Offset 16 holds the size of the first chunk after the RIFF header, which in a plain image is
    // the format.
    std::memcpy(image.data() + 16, &size, 4);  // the format's size
    EXPECT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1),
              DSERR_BADFORMAT);
    WaveParts junk = RampWave(8);
    junk.beforeFormat = {{"JUNK", {1, 2, 3, 4}}};
    image = MakeWave(junk);
    // Here JUNK is the first chunk, so offset 16 is its size and the format follows it.
    std::memcpy(image.data() + 16, &size, 4);  // the JUNK chunk's size
    EXPECT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1),
              DSERR_BADFORMAT);
  }
}

TEST_F(ZarnSoundBufferTest, ArgumentsAndDevice) {
  // Null arguments give E_INVALIDARG. An uncreated device gives DSERR_UNINITIALIZED and leaves
  // owner null; after that, Play and Stop answer the same and no voice plays.
  Bytes image = MakeWave(RampWave());
  ZarnSoundBuffer b;
  EXPECT_EQ(b.LoadFromMemory(nullptr, 100, image.data(), 1), E_INVALIDARG);
  EXPECT_EQ(b.LoadFromMemory(&sound, 100, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(b.Load(&sound, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(b.LoadFromResource(&sound, nullptr, 1), E_INVALIDARG);
  ZarnSound notCreated;
  EXPECT_EQ(b.LoadFromMemory(&notCreated, static_cast<DWORD>(image.size()), image.data(), 1),
            DSERR_UNINITIALIZED);
  EXPECT_EQ(b.owner, nullptr);
  EXPECT_EQ(b.Play(0), DSERR_UNINITIALIZED);
  EXPECT_EQ(b.Stop(), DSERR_UNINITIALIZED);
  EXPECT_EQ(b.GetPlayingCount(), 0);
}

// Every source gives the same sound, streamed too, from every shape of image; each refuses
// what it cannot read.
TEST_F(ZarnSoundBufferTest, EverySourceLoadsTheSameSound) {
  WaveParts moved = RampWave();
  // This shape moves the format behind JUNK and bext and gives it 17 bytes. Every source, not only
  // memory, must then skip the format's pad byte.
  moved.beforeFormat = {{"JUNK", Bytes(28, 0)}, {"bext", Bytes(602, 0x20)}};
  moved.formatSize = 17;
  const struct Shape {
    const char* name;
    Bytes image;
  } shapes[] = {{"plain", MakeWave(RampWave())}, {"chunks before an odd format", MakeWave(moved)}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Bytes& image = shape.image;
    // The shape's index in the array tags its temp files and its resource name, so the two shapes
    // never share one.
    const std::string tag = std::to_string(&shape - shapes);
    const std::string path = TempFile("sound_source" + tag + ".wav", image);
    // Three bytes ahead of the image make the stream and file-object sources start at a position
    // other than 0.
    Bytes prefixed = {'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), image.begin(), image.end());
    const std::string prefixedPath = TempFile("sound_prefixed" + tag + ".wav", prefixed);
    const std::string resource = "RAMP" + tag;
    zarn::testing::AddResource(resource.c_str(), "WAV", 0, image.data(), image.size());

    struct Source {
      const char* name;
      std::function<HRESULT(ZarnSoundBuffer&)> load;
      // Each source asks for two voices and must report two. The streamed load reports one.
      int voices = 2;
    } sources[] = {
        {"file name", [&](ZarnSoundBuffer& b) { return b.Load(&sound, path.c_str(), 2); }},
        {"stream",
         [&](ZarnSoundBuffer& b) {
           FILE* f = std::fopen(path.c_str(), "rb");
           HRESULT hr = b.LoadFromStream(&sound, 0, f, 2);
           std::fclose(f);
           return hr;
         }},
        {"stream after other bytes, size 0 = the rest",
         [&](ZarnSoundBuffer& b) {
           FILE* f = std::fopen(prefixedPath.c_str(), "rb");
           std::fseek(f, 3, SEEK_SET);
           HRESULT hr = b.LoadFromStream(&sound, 0, f, 2);
           std::fclose(f);
           return hr;
         }},
        {"stream with a size past its end",
         [&](ZarnSoundBuffer& b) {
           FILE* f = std::fopen(path.c_str(), "rb");
           // The size 0x7FFFFFFF is far beyond the file, yet the load must still succeed with just
           // what the file holds.
           HRESULT hr = b.LoadFromStream(&sound, 0x7FFFFFFF, f, 2);
           std::fclose(f);
           return hr;
         }},
        {"file object",
         [&](ZarnSoundBuffer& b) {
           ZarnFile f;
           EXPECT_EQ(f.OpenRead(path.c_str()), 0);
           return b.LoadFromFile(&sound, 0, &f, 2);
         }},
        {"file object after other bytes",
         [&](ZarnSoundBuffer& b) {
           ZarnFile f;
           EXPECT_EQ(f.OpenRead(prefixedPath.c_str()), 0);
           f.Seek(3, FILE_BEGIN);
           // The position is 3 and the size given is the image's own, so exactly the image is
           // read.
           return b.LoadFromFile(&sound, static_cast<DWORD>(image.size()), &f, 2);
         }},
        {"memory",
         [&](ZarnSoundBuffer& b) {
           return b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 2);
         }},
        {"resource",
         [&](ZarnSoundBuffer& b) { return b.LoadFromResource(&sound, resource.c_str(), 2); }},
        // A ring of two blocks of 32 frames: the ramp, then silence.
        {"streamed file",
         [&](ZarnSoundBuffer& b) {
           EXPECT_EQ(b.EnableStreaming(64, 2), DS_OK);
           return b.Load(&sound, path.c_str(), 2);
         },
         1},
    };
    for (const Source& s : sources) {
      SCOPED_TRACE(s.name);
      ZarnSoundBuffer b;
      ASSERT_EQ(s.load(b), DS_OK);
      EXPECT_EQ(b.voiceCount, s.voices);
      ASSERT_EQ(b.Play(0), DS_OK);
      EXPECT_EQ(Head(Heard(1), 33), TheRamp());
    }
  }
}

TEST_F(ZarnSoundBufferTest, SourcesThatCannotBeReadKeepTheSampleBeforeThem) {
  // Each case first loads the good image and then tries a load that fails. keeps tells whether the
  // earlier sample and its owner survive, which decides what Play answers afterward.
  const Bytes image = MakeWave(RampWave());
  const std::string path = TempFile("sound_keep.wav", image);
  struct Source {
    const char* name;
    std::function<HRESULT(ZarnSoundBuffer&)> load;
    HRESULT expected;
    bool keeps;  // the loaded sample survives
  } sources[] = {
      {"missing file", [&](ZarnSoundBuffer& b) { return b.Load(&sound, "/nonexistent/x.wav", 1); },
       E_FAIL, true},
      {"missing resource",
       [&](ZarnSoundBuffer& b) { return b.LoadFromResource(&sound, "NONE", 1); }, E_FAIL, true},
      {"resource that cannot be loaded",
       [&](ZarnSoundBuffer& b) {
         zarn::testing::AddResource("RAMP", "WAV", 0, image.data(), image.size());
         zarn::testing::ArmFault("LoadResource");
         // The resource is registered, so this load fails at the armed LoadResource step and not
         // at the lookup.
         return b.LoadFromResource(&sound, "RAMP", 1);
       },
       E_FAIL, true},
      {"file object at its end",
       [&](ZarnSoundBuffer& b) {
         ZarnFile f;
         f.OpenRead(path.c_str());
         // At its end, the file object has nothing left to read.
         f.SeekToEnd();
         return b.LoadFromFile(&sound, 0, &f, 1);
       },
       -1, true},
      {"closed file object",
       [&](ZarnSoundBuffer& b) {
         ZarnFile f;
         return b.LoadFromFile(&sound, 0, &f, 1);
       },
       -1, true},
      {"no file name", [&](ZarnSoundBuffer& b) { return b.Load(&sound, nullptr, 1); }, E_INVALIDARG,
       true},
      {"no resource name",
       [&](ZarnSoundBuffer& b) { return b.LoadFromResource(&sound, nullptr, 1); }, E_INVALIDARG,
       true},
      // The stream loader and the image loader let go of the sample first.
      {"no image",
       [&](ZarnSoundBuffer& b) {
         return b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), nullptr, 1);
       },
       E_INVALIDARG, false},
      {"no sound",
       [&](ZarnSoundBuffer& b) {
         return b.LoadFromMemory(nullptr, static_cast<DWORD>(image.size()), image.data(), 1);
       },
       E_INVALIDARG, false},
      {"sound not created",
       [&](ZarnSoundBuffer& b) {
         ZarnSound notCreated;
         return b.LoadFromMemory(&notCreated, static_cast<DWORD>(image.size()), image.data(), 1);
       },
       DSERR_UNINITIALIZED, false},
      {"stream at its end",
       [&](ZarnSoundBuffer& b) {
         FILE* f = std::fopen(path.c_str(), "rb");
         std::fseek(f, 0, SEEK_END);
         HRESULT hr = b.LoadFromStream(&sound, 0, f, 1);
         std::fclose(f);
         return hr;
       },
       -1, false},
      {"stream opened for writing only",
       [&](ZarnSoundBuffer& b) {
         FILE* f = std::fopen((::testing::TempDir() + "sound_wo.wav").c_str(), "wb");
         // A stream opened only for writing cannot be read, so the load fails with -1.
         HRESULT hr = b.LoadFromStream(&sound, 100, f, 1);
         std::fclose(f);
         return hr;
       },
       -1, false},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    ZarnSoundBuffer b;
    ASSERT_EQ(b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1), DS_OK);
    EXPECT_EQ(s.load(b), s.expected);
    EXPECT_EQ(b.owner != nullptr, s.keeps);
    // Once the sample has been dropped, the buffer has no owner, and Play answers
    // DSERR_UNINITIALIZED.
    EXPECT_EQ(b.Play(0), s.keeps ? DS_OK : DSERR_UNINITIALIZED);
    zarn::testing::TakeAudio();
  }
}

// Three voices of a sound lasting 10 ms (441 frames): plays 1 ms apart.
class VoicesTest : public ZarnSoundBufferTest {
 protected:
  void SetUp() override {
    // The wave is 441 frames of the constant 1000: 10 ms at 44100 Hz. A voice started 1 ms earlier
    // is still sounding, and each sounding voice adds 1000 to the mix.
    ZarnSoundBufferTest::SetUp();
    WaveParts s;
    s.data = Pcm16(std::vector<int16_t>(441, 1000));
    image = MakeWave(s);
  }
  HRESULT Load(ZarnSoundBuffer& b, int voices) {
    return b.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), voices);
  }
  // Only the play cursor is read; the write cursor pointer is null.
  static DWORD Position(IDirectSoundBuffer* voice) {
    DWORD play = 0;
    voice->GetCurrentPosition(&play, nullptr);
    return play;
  }
  Bytes image;
};

TEST_F(VoicesTest, PlaysTakeTheNextVoiceOnlyWhileTheCurrentOneSounds) {
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 3), DS_OK);
  std::vector<int> used;
  // Plays 1 ms apart: voices 0, 1 and 2 each start while the voice before them still sounds, and
  // the fourth play wraps round to voice 0 and restarts it.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(b.Play(0), DS_OK);
    used.push_back(b.currentVoice);
    Sleep(1);
  }
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(b.GetPlayingCount(), 3);
  // Voice 0 was cut off and started again: it is the youngest.
  EXPECT_LT(Position(b.voices[0]), Position(b.voices[2]));
  zarn::testing::TakeAudio();
  std::vector<int16_t> heard = Heard(1);
  // Three voices of 1000 each sum to 3000 in the first output sample.
  EXPECT_EQ(heard[0], 3000) << "three voices sound together";

  // Once a voice has ended it is taken again.
  Sleep(20);
  EXPECT_EQ(b.GetPlayingCount(), 0);
  ASSERT_EQ(b.Play(0), DS_OK);
  // Voice 0 had ended, so Play takes it again instead of moving on to voice 1. Twenty milliseconds
  // later the same holds.
  EXPECT_EQ(b.currentVoice, 0);
  Sleep(20);
  ASSERT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(b.currentVoice, 0);
}

TEST_F(VoicesTest, OneVoiceDoesNotRestartWhileItSounds) {
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 0), DS_OK);
  // A voice count of 0 is raised to 1.
  EXPECT_EQ(b.voiceCount, 1) << "0 voices load one";
  ASSERT_EQ(b.Play(0), DS_OK);
  Sleep(5);
  DWORD at = Position(b.voices[0]);
  // The only voice is still sounding, so Play refuses with DSERR_ALLOCATED and leaves its cursor
  // where it was.
  EXPECT_EQ(b.Play(0), DSERR_ALLOCATED);
  EXPECT_EQ(Position(b.voices[0]), at) << "the sound goes on undisturbed";
}

TEST_F(VoicesTest, StopResetsEveryVoice) {
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 3), DS_OK);
  // Two looping voices are running. Stop must halt both and set the cursors of all three voices
  // back to 0.
  ASSERT_EQ(b.Play(DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(b.Play(DSBPLAY_LOOPING), DS_OK);
  Sleep(3);
  ASSERT_EQ(b.Stop(), DS_OK);
  EXPECT_EQ(b.GetPlayingCount(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Position(b.voices[i]), 0u);
  zarn::testing::TakeAudio();
  EXPECT_TRUE(Silent(Heard(1)));
}

TEST_F(VoicesTest, AReloadStartsAtVoiceZero) {
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 3), DS_OK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(b.Play(0), DS_OK);
  ASSERT_EQ(b.currentVoice, 2);
  // Reloading with one voice resets currentVoice to 0, and exactly one voice then plays.
  ASSERT_EQ(Load(b, 1), DS_OK);
  EXPECT_EQ(b.currentVoice, 0);
  ASSERT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(b.GetPlayingCount(), 1);
}

TEST_F(VoicesTest, ADisabledDevicePlaysNothingAndSaysSo) {
  ZarnSound disabled;
  // The armed fault makes Create fail at the cooperative level, so the device is disabled. The
  // load still succeeds, and Play and PlayWithSettings return DS_OK while nothing sounds.
  zarn::testing::ArmFault("SetCooperativeLevel");
  ASSERT_NE(disabled.Create(window, FALSE), DS_OK);
  ZarnSoundBuffer b;
  ASSERT_EQ(b.LoadFromMemory(&disabled, static_cast<DWORD>(image.size()), image.data(), 2), DS_OK);
  zarn::testing::TakeAudio();
  EXPECT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(b.PlayWithSettings(0, 0, 0, 0), DS_OK);
  EXPECT_EQ(b.GetPlayingCount(), 0);
  EXPECT_TRUE(Silent(Heard(2)));
}

TEST_F(VoicesTest, ALoadFailingAfterItTookTheDeviceKeepsTheVoicesMadeSoFar) {
  ZarnSoundBuffer b;
  // With this fault the load fails partway, yet the voices made so far stay with sound as their
  // owner. Two plays succeed; the third is refused because voice 2 does not exist.
  zarn::testing::ArmFault("DuplicateSoundBuffer", 1, 1);
  EXPECT_EQ(Load(b, 3), DSERR_OUTOFMEMORY);
  EXPECT_EQ(b.owner, &sound);
  EXPECT_NE(b.voices[1], nullptr);
  EXPECT_EQ(b.voices[2], nullptr);
  ASSERT_EQ(b.Play(0), DS_OK);
  ASSERT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(b.Play(0), DSERR_ALLOCATED) << "voice 2 was never made";

  zarn::testing::ArmFault("CreateSoundBuffer");
  // A later load whose buffer creation fails returns DSERR_GENERIC and leaves nothing that can
  // play.
  EXPECT_EQ(Load(b, 3), DSERR_GENERIC);
  EXPECT_EQ(b.Play(0), DSERR_ALLOCATED);
}

TEST_F(VoicesTest, ALostVoiceIsRestoredBeforeItPlays) {
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 1), DS_OK);
  // A lost voice is restored and then played, so Play returns DS_OK and one voice sounds. When the
  // restore fails as well, Play answers DSERR_ALLOCATED.
  zarn::testing::ArmFault("BufferLost");
  EXPECT_EQ(b.Play(0), DS_OK);
  EXPECT_EQ(b.GetPlayingCount(), 1);
  ASSERT_EQ(b.Stop(), DS_OK);
  zarn::testing::ArmFault("BufferLost");
  zarn::testing::ArmFault("Restore");
  EXPECT_EQ(b.Play(0), DSERR_ALLOCATED);
}

TEST_F(VoicesTest, PlayWithSettingsReachesTheOutputAndStaysWithTheVoice) {
  WaveParts s;
  s.data = Pcm16(Ramp(64, 100));
  image = MakeWave(s);
  ZarnSoundBuffer b;
  ASSERT_EQ(Load(b, 1), DS_OK);
  // At 88200 Hz, twice the output's 44100, the 64 samples take 32 output frames. A full right pan
  // puts them all on the right, so right[31] is nonzero, while the left channel and the right
  // channel from frame 32 on are silent.
  ASSERT_EQ(b.PlayWithSettings(0, DSBPAN_RIGHT, 0, 88200), DS_OK);
  // Twice the rate: the 64 samples last 32 frames, all of them on the right.
  auto heardAtTwiceTheRate = [](const std::vector<int16_t>& out) {
    std::vector<int16_t> right = Channel(out, 1);
    return right.size() > 40 && right[31] != 0 && Silent(Channel(out, 0)) &&
           Silent(std::vector<int16_t>(right.begin() + 32, right.end()));
  };
  EXPECT_TRUE(heardAtTwiceTheRate(PlayFor(1)));
  // A plain Play of the same voice keeps the pan and the frequency it was given before.
  ASSERT_EQ(b.Play(0), DS_OK);
  EXPECT_TRUE(heardAtTwiceTheRate(PlayFor(1)));
  // Volume runs up to 0, so a volume of 1 is refused.
  EXPECT_EQ(b.PlayWithSettings(0, 0, 1, 0), DSERR_INVALIDPARAM) << "volume above 0";

  // SetVolume and SetPan reach every voice.
  b.SetPan(0);
  b.SetVolume(DSBVOLUME_MIN);
  LONG volume = 0;
  b.voices[0]->GetVolume(&volume);
  EXPECT_EQ(volume, DSBVOLUME_MIN);
}

class Sound3DTest : public VoicesTest {
 protected:
  void SetUp() override {
    VoicesTest::SetUp();
    ASSERT_EQ(b.Enable3D(), DS_OK);
    ASSERT_EQ(Load(b, 2), DS_OK);
    ASSERT_NE(b.voices3D, nullptr);
  }
  static D3DVECTOR PositionOf(IDirectSound3DBuffer* v) {
    D3DVECTOR at{};
    v->GetPosition(&at);
    return at;
  }
  ZarnSoundBuffer b;
};

TEST_F(Sound3DTest, Play3DPositionsOnlyTheVoiceItStarts) {
  // The first Play3D starts voice 0 at x = 5; the second starts voice 1 at z = 2, and its x stays
  // 0.
  ASSERT_EQ(b.Play3D(5, 0, 0, 0), DS_OK);
  ASSERT_EQ(b.Play3D(0, 0, 2, 0), DS_OK);
  EXPECT_EQ(PositionOf(b.voices3D[0]).x, 5.0f);
  EXPECT_EQ(PositionOf(b.voices3D[1]).z, 2.0f);
  EXPECT_EQ(PositionOf(b.voices3D[1]).x, 0.0f);
  // Voice 0 far right at distance 5, voice 1 ahead at 2.
  std::vector<int16_t> out = PlayFor(1);
  // The amplitude 1000 is divided by the distance. Voice 0 gives 200, all of it on the right;
  // voice 1 gives 500 to each ear. So the left channel is 500 and the right is 700.
  EXPECT_NEAR(out[0], 500, 1);
  EXPECT_NEAR(out[1], 200 + 500, 1);
}

TEST_F(Sound3DTest, ThreeDVoicesHaveNoPan) {
  // 3D voices refuse a pan with DSERR_CONTROLUNAVAIL and nothing starts. Streaming cannot be
  // enabled on this 3D buffer either.
  EXPECT_EQ(b.PlayWithSettings(0, 0, 0, 0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b.GetPlayingCount(), 0);
  EXPECT_EQ(b.EnableStreaming(1024, 4), E_ACCESSDENIED);
}

// The listener's Doppler factor and the voices' velocities set the pitch: toward the listener
// at a tenth of the speed of sound, the 441 frames play at 49000 Hz and last 397 output frames;
// with the factor 0 they last their own 441.
TEST_F(Sound3DTest, VelocityAndTheDopplerFactorShiftThePitch) {
  // Plays at z = 1 and returns the output frames the sound lasted: the left samples counted up to
  // the last nonzero one.
  auto lasts = [this](float doppler) {
    EXPECT_EQ(sound.SetListenerFactors(doppler, 1, 1), DS_OK);
    EXPECT_EQ(b.Play3D(0, 0, 1, 0), DS_OK);
    const std::vector<int16_t> left = Channel(PlayFor(20), 0);
    size_t end = left.size();
    while (end > 0 && left[end - 1] == 0) --end;
    return end;
  };
  ASSERT_EQ(sound.Enable3D(), DS_OK);
  // The last argument, -34.33, is a tenth of 343.3, moving toward the listener. 44100 * 343.3 /
  // (343.3 - 34.33) is about 49000 Hz, so 441 frames take 441 * 44100 / 49000 = 396.9 output
  // frames, which shows as 397.
  ASSERT_EQ(b.Set3DParameters(DS3DMODE_NORMAL, 1, 100, 0, 0, -34.33f), DS_OK);
  EXPECT_EQ(lasts(1), 397u);
  EXPECT_EQ(lasts(0), 441u);
  // With zero velocity there is no shift, even at Doppler factor 1.
  ASSERT_EQ(b.Set3DParameters(DS3DMODE_NORMAL, 1, 100, 0, 0, 0), DS_OK);
  EXPECT_EQ(lasts(1), 441u);
}

TEST_F(Sound3DTest, ConeAndParametersNeedTheListener) {
  // Before sound.Enable3D there is no listener, so the cone and the parameters are refused.
  EXPECT_EQ(b.SetCone(0, 0, 1, 90, 180, -1000), DSERR_UNINITIALIZED);
  EXPECT_EQ(b.Set3DParameters(DS3DMODE_NORMAL, 2, 50, 0, 0, 0), DSERR_UNINITIALIZED);
  ASSERT_EQ(sound.Enable3D(), DS_OK);
  ASSERT_EQ(b.Set3DParameters(DS3DMODE_HEADRELATIVE, 2, 50, 1, 0, 0), DS_OK);
  ASSERT_EQ(b.SetCone(0, 0, 1, 90, 180, -1000), DS_OK);
  for (int i = 0; i < 2; ++i) {
    D3DVALUE minimum = 0;
    DWORD mode = 0, inside = 0;
    b.voices3D[i]->GetMinDistance(&minimum);
    b.voices3D[i]->GetMode(&mode);
    b.voices3D[i]->GetConeAngles(&inside, nullptr);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(mode, DWORD(DS3DMODE_HEADRELATIVE));
    EXPECT_EQ(inside, 90u);
  }
  // A failure on the way commits nothing.
  zarn::testing::ArmFault("Set3D", 1, 2);
  // The fault fails a step within Set3DParameters. Voice 0's minimum distance stays 2, so no
  // setting was applied.
  EXPECT_EQ(b.Set3DParameters(DS3DMODE_NORMAL, 3, 60, 0, 0, 0), DSERR_GENERIC);
  D3DVALUE minimum = 0;
  b.voices3D[0]->GetMinDistance(&minimum);
  EXPECT_EQ(minimum, 2.0f);
  ZarnSoundBuffer plain;
  ASSERT_EQ(plain.LoadFromMemory(&sound, static_cast<DWORD>(image.size()), image.data(), 1), DS_OK);
  // A buffer loaded without Enable3D has no 3D voices, so its 3D calls answer DSERR_UNINITIALIZED.
  EXPECT_EQ(plain.Play3D(0, 0, 0, 0), DSERR_UNINITIALIZED);
  EXPECT_EQ(plain.SetCone(0, 0, 1, 90, 180, 0), DSERR_UNINITIALIZED);
}

}  // namespace
