// Every call of the sound service that can fail, failing once: the engine reports the failure,
// plays nothing it should not, and works again once the service does.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

using namespace soundtest;

// The sound a loaded buffer plays: 32 ramp samples, then silence.
std::vector<int16_t> RampHeard() {
  std::vector<int16_t> v = Ramp(32);
  v.push_back(0);
  return v;
}

class SoundFaultTest : public SoundTest {
 public:
  using SoundTest::window;  // for the cases below
  void SetUp() override {
    SoundTest::SetUp();
    WaveParts parts;
    parts.data = Pcm16(Ramp(32));
    image = MakeWave(parts);
  }
  void TearDown() override { zarn::testing::ClearFaults(); }

  HRESULT Load(ZarnSoundBuffer& b, int voices = 2) {
    return b.LoadFromMemory(sound.get(), static_cast<DWORD>(image.size()), image.data(), voices);
  }
  static std::vector<int16_t> Heard() { return Head(Channel(PlayFor(2), 0), 33); }
  // Whether the buffer plays its whole sound now (the service working again).
  static bool PlaysWhole(ZarnSoundBuffer& b) {
    zarn::testing::TakeAudio();
    return b.Play(0) == DS_OK && Heard() == RampHeard();
  }

  Bytes image;
  std::unique_ptr<ZarnSound> sound = std::make_unique<ZarnSound>();
};

struct FaultCase {
  const char* site;
  // Everything before the failing call; false stops the case.
  std::function<bool(SoundFaultTest&, ZarnSoundBuffer&)> before;
  // The call that meets the failure, and what it must report.
  std::function<HRESULT(SoundFaultTest&, ZarnSoundBuffer&)> call;
  HRESULT expected;
  // What must hold afterwards, with the service working again.
  std::function<void(SoundFaultTest&, ZarnSoundBuffer&)> after;
};

TEST_F(SoundFaultTest, EachFailingCallIsReported) {
  using T = SoundFaultTest;
  using B = ZarnSoundBuffer;
  const auto loaded = [](T& t, B& b) {
    return t.sound->Create(t.window, FALSE) == DS_OK && t.Load(b) == DS_OK;
  };
  const auto loaded3D = [](T& t, B& b) {
    return t.sound->Create(t.window, FALSE) == DS_OK && t.sound->Enable3D() == DS_OK &&
           b.Enable3D() == DS_OK && t.Load(b) == DS_OK;
  };
  const auto silentThenWhole = [](T& t, B& b) {
    EXPECT_TRUE(Silent(Heard()));
    EXPECT_TRUE(t.PlaysWhole(b));
  };
  const auto reloads = [](T& t, B& b) {
    EXPECT_EQ(t.Load(b), DS_OK);
    EXPECT_TRUE(t.PlaysWhole(b));
  };
  const FaultCase cases[] = {
      {"Lock", [](T& t, B&) { return t.sound->Create(t.window, FALSE) == DS_OK; },
       [](T& t, B& b) { return t.Load(b); }, DSERR_GENERIC, reloads},
      {"Unlock", [](T& t, B&) { return t.sound->Create(t.window, FALSE) == DS_OK; },
       [](T& t, B& b) { return t.Load(b); }, DSERR_GENERIC, reloads},
      {"Play", loaded, [](T&, B& b) { return b.Play(0); }, DSERR_GENERIC, silentThenWhole},
      {"SetPan", loaded, [](T&, B& b) { return b.PlayWithSettings(0, 0, 0, 44100); }, DSERR_GENERIC,
       silentThenWhole},
      {"SetVolume", loaded, [](T&, B& b) { return b.PlayWithSettings(0, 0, 0, 44100); },
       DSERR_GENERIC, silentThenWhole},
      {"SetFrequency", loaded, [](T&, B& b) { return b.PlayWithSettings(0, 0, 0, 44100); },
       DSERR_GENERIC, silentThenWhole},
      // Stop reports the first failure at once: the voice it could not stop still sounds.
      {"Stop", [&](T& t, B& b) { return loaded(t, b) && b.Play(DSBPLAY_LOOPING) == DS_OK; },
       [](T&, B& b) { return b.Stop(); }, DSERR_GENERIC,
       [](T&, B& b) {
         EXPECT_EQ(b.GetPlayingCount(), 1);
         EXPECT_EQ(b.Stop(), DS_OK);
         EXPECT_EQ(b.GetPlayingCount(), 0);
       }},
      {"SetCurrentPosition", [&](T& t, B& b) { return loaded(t, b) && b.Play(0) == DS_OK; },
       [](T&, B& b) { return b.Stop(); }, DSERR_GENERIC,
       [](T& t, B& b) {
         EXPECT_EQ(b.GetPlayingCount(), 0);
         EXPECT_TRUE(t.PlaysWhole(b));
       }},
      {"GetCaps", [](T& t, B&) { return t.sound->Create(t.window, FALSE) == DS_OK; },
       [](T& t, B&) { return t.sound->GetCaps(); }, DSERR_GENERIC,
       [](T& t, B&) { EXPECT_EQ(t.sound->GetCaps(), DS_OK); }},
      // The primary format of an exclusive device: the device still plays at its own.
      {"SetFormat", [](T&, B&) { return true; },
       [](T& t, B&) { return t.sound->Create(t.window, TRUE); }, DSERR_GENERIC, reloads},
      {"QueryInterface",
       [](T& t, B& b) {
         return t.sound->Create(t.window, FALSE) == DS_OK && b.Enable3D() == DS_OK;
       },
       [](T& t, B&) { return t.sound->Enable3D(); }, E_NOINTERFACE,
       [](T& t, B& b) {
         EXPECT_EQ(t.sound->SetListener(1, 2, 3, 0, 0, 1, 0, 1, 0, TRUE), DSERR_UNINITIALIZED);
         EXPECT_EQ(t.Load(b), DS_OK);
         EXPECT_EQ(b.SetCone(0, 0, 1, 90, 180, -1000), DSERR_UNINITIALIZED);
         EXPECT_EQ(t.sound->Enable3D(), DS_OK);
         EXPECT_EQ(b.SetCone(0, 0, 1, 90, 180, -1000), DS_OK);
       }},
      {"CommitDeferredSettings", loaded3D,
       [](T&, B& b) { return b.Set3DParameters(DS3DMODE_NORMAL, 1, 100, 0, 0, 0); }, DSERR_GENERIC,
       [](T& t, B& b) {
         EXPECT_EQ(b.Set3DParameters(DS3DMODE_NORMAL, 1, 100, 0, 0, 0), DS_OK);
         zarn::testing::ArmFault("CommitDeferredSettings");
         EXPECT_EQ(t.sound->SetListener(1, 2, 3, 0, 0, 1, 0, 1, 0, TRUE), DSERR_GENERIC);
         zarn::testing::ArmFault("CommitDeferredSettings");
         EXPECT_EQ(b.SetCone(0, 0, 1, 90, 180, -1000), DSERR_GENERIC);
         EXPECT_EQ(t.sound->SetListenerFactors(1, 1, 1), DS_OK);
       }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.site);
    SetUp();
    sound = std::make_unique<ZarnSound>();
    {
      ZarnSoundBuffer b;
      ASSERT_TRUE(c.before(*this, b));
      zarn::testing::TakeAudio();
      zarn::testing::ArmFault(c.site);
      EXPECT_EQ(c.call(*this, b), c.expected);
      zarn::testing::ClearFaults();
      c.after(*this, b);
    }
    sound.reset();  // after its buffers
  }
}

TEST_F(SoundFaultTest, A3DVoiceWithoutItsInterfaceIsReported) {
  // The interface query of the first voice, then of a duplicate.
  ASSERT_EQ(sound->Create(window, FALSE), DS_OK);
  ASSERT_EQ(sound->Enable3D(), DS_OK);
  for (int skip : {0, 1}) {
    SCOPED_TRACE(skip);
    ZarnSoundBuffer b;
    ASSERT_EQ(b.Enable3D(), DS_OK);
    zarn::testing::ArmFault("QueryInterface", 1, skip);
    EXPECT_EQ(Load(b, 2), E_NOINTERFACE);
    zarn::testing::ClearFaults();
    // The voices made so far stay; the one without its interface cannot be placed.
    EXPECT_EQ(b.Play3D(1, 0, 0, 0), skip == 0 ? DSERR_UNINITIALIZED : DS_OK);
    EXPECT_EQ(Load(b, 2), DS_OK);
    EXPECT_EQ(b.Play3D(1, 0, 0, 0), DS_OK);
  }
}

TEST_F(SoundFaultTest, AStreamWhosePositionCannotBeReadSaysSo) {
  ASSERT_EQ(sound->Create(window, FALSE), DS_OK);
  WaveParts parts;
  parts.data = Pcm16(Ramp(4000));
  const Bytes wave = MakeWave(parts);
  const std::string path = ::testing::TempDir() + "fault_stream.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(wave.data(), 1, wave.size(), f);
  std::fclose(f);
  ZarnSoundBuffer stream;
  ASSERT_EQ(stream.EnableStreaming(882, 4), DS_OK);
  ASSERT_EQ(stream.Load(sound.get(), path.c_str(), 1), DS_OK);
  ASSERT_EQ(stream.Play(0), DS_OK);
  PlayFor(12);
  zarn::testing::ArmFault("GetCurrentPosition");
  EXPECT_EQ(stream.UpdateStream(FALSE), DSERR_GENERIC);
  EXPECT_EQ(stream.UpdateStream(FALSE), DS_OK);  // the refill goes on from where it was
  std::remove(path.c_str());
}

}  // namespace
