// The sound stand-in under the engine: what reaches the headless device's output, and the
// interfaces' own checks. The device mixes at 44100 Hz, so samples at that rate come out
// unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "BmpFile.h"
#include "MixerFixture.h"
#include "platform/mmsystem.h"

namespace {

using namespace soundtest;

// One format's input bytes and the samples expected on each output channel; the mono cases list
// the same samples for both sides.
struct FormatCase {
  const char* name;
  WORD channels, bits;
  Bytes data;
  std::vector<int16_t> left, right;
};

TEST_F(MixerTest, EveryPcmFormatReachesTheOutputUnchangedAtTheDeviceRate) {
  // In the 8-bit stereo case the bytes pair left and right: 0 and 255 give (0 - 128) * 256 =
  // -32768 and 127 * 256, while 130 and 126 give 512 and -512.
  const FormatCase cases[] = {
      {"16-bit mono",
       1,
       16,
       Pcm16({100, -200, 32767, -32768}),
       {100, -200, 32767, -32768},
       {100, -200, 32767, -32768}},
      {"16-bit stereo", 2, 16, Pcm16({1, -1, 2, -2, 3, -3}), {1, 2, 3}, {-1, -2, -3}},
      // 8-bit samples are unsigned around 128, scaled to 16 bits.
      {"8-bit mono",
       1,
       8,
       {128, 255, 0, 129},
       {0, 127 * 256, -128 * 256, 256},
       {0, 127 * 256, -128 * 256, 256}},
      {"8-bit stereo", 2, 8, {0, 255, 130, 126}, {-32768, 512}, {127 * 256, -512}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDirectSoundBuffer* b = MakeBuffer(Format(c.channels, c.bits), c.data);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = PlayFor(1);  // 44 frames: the sound, then silence
    // This leaves room for the expected samples plus at least one frame after them, and that frame
    // is checked for silence below.
    ASSERT_GE(out.size(), 2 * c.left.size() + 2);
    EXPECT_EQ(Head(Channel(out, 0), c.left.size()), c.left);
    EXPECT_EQ(Head(Channel(out, 1), c.right.size()), c.right);
    EXPECT_EQ(Channel(out, 0)[c.left.size()], 0) << "a one-shot play ends with its data";
    DWORD status = 99;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    // Status 0 means a one-shot buffer is neither playing nor looping once its data has played
    // out.
    EXPECT_EQ(status, 0u);
  }
}

TEST_F(MixerTest, VolumeAndPanScaleEachChannel) {
  // Volume and pan are in hundredths of a decibel. In the last case the volume of -10 dB gives
  // both sides 0.316228, and a pan of -1000 takes 10 dB more from the right, giving 0.316228 *
  // 0.316228 = 0.1.
  struct Case {
    LONG volume, pan;
    double left, right;  // expected gains
  } cases[] = {
      {0, 0, 1.0, 1.0},
      {0, DSBPAN_RIGHT, 0.0, 1.0},
      {0, DSBPAN_LEFT, 1.0, 0.0},
      {DSBVOLUME_MIN, 0, 0.0, 0.0},
      {-600, 0, 0.501187, 0.501187},  // -6 dB
      {0, 2000, 0.1, 1.0},            // the far side loses 20 dB
      {-1000, -1000, 0.316228, 0.1},
  };
  // The input is mono, so output frame i holds left at out[2i] and right at out[2i+1]; a tolerance
  // of 2 covers rounding of the gains.
  const Bytes data = Pcm16({20000, -20000, 10000});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    // A fresh buffer for each case keeps one case's volume and pan from carrying into the next.
    IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), data);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = PlayFor(1);
    for (int i = 0; i < 3; ++i) {
      int in = i == 0 ? 20000 : i == 1 ? -20000 : 10000;
      EXPECT_NEAR(out[2 * i], in * c.left, 2.0);
      EXPECT_NEAR(out[2 * i + 1], in * c.right, 2.0);
    }
  }
}

// A one-shot play lasts its frames at its frequency, to the output frame, and ends stopped
// at its start; how it sounds is for the resampling tests.
TEST_F(MixerTest, FrequencySetsHowLongASoundLasts) {
  const Bytes ramp = Pcm16(Ramp(64, 100, 100));
  // A play lasts the 64 source frames times 44100 over the frequency, rounded up to whole output
  // frames: at 30000 Hz, 64 * 1.47 = 94.08, so 95 frames.
  struct Case {
    DWORD frequency;
    size_t frames;
  } cases[] = {
      {44100, 64},
      {88200, 32},
      {22050, 128},
      {11025, 256},
      {30000, 95},             // 94.08 frames
      {DSBFREQUENCY_MAX, 29},  // 28.2
  };
  // One buffer serves every case, so each case also shows that the previous play left the buffer
  // stopped at position 0.
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), ramp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> left = Channel(PlayFor(10), 0);
    ASSERT_GT(left.size(), c.frames + 10);
    // The last expected frame still sounds and everything after it is silent, which pins the
    // length to the exact output frame.
    EXPECT_NE(left[c.frames - 1], 0);
    EXPECT_TRUE(Silent(std::vector<int16_t>(left.begin() + c.frames, left.end())));
    DWORD status = 9, play = 9, write = 9;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
  }
  DWORD frequency = 0;
  // DSBFREQUENCY_ORIGINAL brings back the rate from the buffer's format, 44100 here; a rate below
  // the range, such as 99, or above the maximum is refused.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(b->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 44100u);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, VoicesSumAndSaturate) {
  IDirectSoundBuffer* a = MakeBuffer(Format(1, 16), Pcm16({30000, -30000, 1000}));
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), Pcm16({30000, -30000, -3000}));
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> left = Channel(PlayFor(1), 0);
  // Sums clamp to 16 bits: 30000 + 30000 saturates to 32767 and -60000 to -32768, while 1000 -
  // 3000 = -2000 fits and passes unclamped.
  EXPECT_EQ(Head(left, 3), (std::vector<int16_t>{32767, -32768, -2000}));
}

TEST_F(MixerTest, LoopingWrapsAndStopKeepsThePosition) {
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), Pcm16({1, 2, 3}));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> left = Channel(PlayFor(1), 0);
  ASSERT_GE(left.size(), 44u);
  // The buffer holds three looped frames, so output frame i holds sample i mod 3 + 1: 1, 2, 3, 1,
  // 2, 3 across the whole output.
  for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i], int(i % 3) + 1) << i;
  DWORD status = 0, play = 9, write = 9;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // Stop leaves the play cursor where mixing stopped, at n mod 3 frames of 2 bytes after n output
  // frames; 44 frames give 44 % 3 = 2 frames, byte 4.
  EXPECT_EQ(play, (left.size() % 3) * 2);
  EXPECT_EQ(write, play);
  // A stopped looping buffer adds nothing to later output.
  EXPECT_TRUE(Silent(PlayFor(1)));
}

TEST_F(MixerTest, LockHandsOutTwoPartsWhenTheRangeWraps) {
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 8), Bytes(8, 128));
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // The buffer is 8 bytes of 8-bit silence (128). Locking 5 bytes at offset 6 hands out bytes 6
  // and 7 as the first part and bytes 0 to 2 as the second.
  ASSERT_EQ(b->Lock(6, 5, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 2u);
  EXPECT_EQ(n2, 3u);
  ASSERT_NE(p2, nullptr);
  std::memset(p1, 200, n1);
  std::memset(p2, 100, n2);
  // Nothing reaches the sound before Unlock.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Before Unlock the play still hears the old silent bytes, not the 200s and 100s written through
  // the pointers.
  EXPECT_EQ(Head(Channel(PlayFor(1), 0), 8), std::vector<int16_t>(8, 0));
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // After Unlock, bytes 0 to 2 hold 100, which gives (100 - 128) * 256 = -7168. Bytes 3 to 5 stay
  // at 128 and are silent. Bytes 6 and 7 hold 200, which gives (200 - 128) * 256 = 18432.
  EXPECT_EQ(Head(Channel(PlayFor(1), 0), 8),
            (std::vector<int16_t>{-7168, -7168, -7168, 0, 0, 0, 18432, 18432}));

  struct Bad {
    DWORD offset, bytes, flags;
  } bad[] = {{8, 1, 0}, {0, 0, 0}, {0, 9, 0}};
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), DSERR_INVALIDPARAM);
  }
  // A wrapping range needs somewhere to put the second part.
  EXPECT_EQ(b->Lock(6, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  // With DSBLOCK_ENTIREBUFFER, the 0 offset and 0 length passed still yield the whole 8 bytes as a
  // single part.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 8u);
  EXPECT_EQ(n2, 0u);
  uint8_t elsewhere[8];
  // Unlock takes only the pointer Lock handed out, no more than the length it gave, and only while
  // a lock is held.
  EXPECT_EQ(b->Unlock(elsewhere, 8, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, 9, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, 8, nullptr, 0), DS_OK);
  EXPECT_EQ(b->Unlock(p1, 8, nullptr, 0), DSERR_INVALIDPARAM) << "nothing is locked";
}

TEST_F(MixerTest, DuplicatesShareMemoryButNotPlayState) {
  IDirectSoundBuffer* original = MakeBuffer(Format(1, 16), Pcm16({5, 6, 7, 8}));
  ASSERT_EQ(original->SetVolume(-10000), DS_OK);
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(original, &copy), DS_OK);
  owned.push_back(copy);
  LONG volume = 0;
  ASSERT_EQ(copy->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -10000) << "settings are copied";
  ASSERT_EQ(copy->SetVolume(0), DS_OK);
  // The two buffers share memory, so writing through the original changes what the copy plays: 50
  // and 60 replace 5 and 6, while 7 and 8 remain.
  Write(original, 0, Pcm16({50, 60}));
  ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
  DWORD status = 1;
  ASSERT_EQ(original->GetStatus(&status), DS_OK);
  // Playing the copy leaves the original stopped, so play state belongs to each buffer on its own.
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Head(Channel(PlayFor(1), 0), 5), (std::vector<int16_t>{50, 60, 7, 8, 0}));

  IDirectSoundBuffer* primary = nullptr;
  // A primary buffer needs no size or format. copy still holds the earlier duplicate here, so the
  // null check shows that the failed call writes null.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
  EXPECT_EQ(copy, nullptr);
  primary->Release();
}

TEST_F(MixerTest, CreateSoundBufferRefusesWhatItCannotPlay) {
  // Each format case changes one field of a playable format; for example, "wrong block align"
  // gives 4 where mono 16-bit needs 1 * 16 / 8 = 2. Size faults return DSERR_INVALIDPARAM instead
  // of DSERR_BADFORMAT.
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  } cases[] = {
      {"24-bit", Format(1, 24), 300, DSERR_BADFORMAT},
      {"three channels", Format(3, 16), 300, DSERR_BADFORMAT},
      {"not PCM", {2, 1, 44100, 88200, 2, 16, 0}, 300, DSERR_BADFORMAT},
      {"wrong block align", {1, 1, 44100, 88200, 4, 16, 0}, 300, DSERR_BADFORMAT},
      {"rate too low", Format(1, 16, 99), 300, DSERR_BADFORMAT},
      {"rate too high", Format(1, 16, 100001), 300, DSERR_BADFORMAT},
      {"too small", Format(1, 16), 2, DSERR_INVALIDPARAM},
      {"too large", Format(1, 16), DSBSIZE_MAX + 1u, DSERR_INVALIDPARAM},
      {"smallest", Format(1, 8), DSBSIZE_MIN, DS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WAVEFORMATEX f = c.format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, c.bytes, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    const HRESULT hr = ds->CreateSoundBuffer(&desc, &b, nullptr);
    EXPECT_EQ(hr, c.expected);
    EXPECT_EQ(FAILED(hr), c.expected != DS_OK) << "a refusal reads as a failure";
    // A refused create leaves the out pointer null; a successful one is released at once.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK);
    if (b) b->Release();
  }
  // A dwSize 4 bytes short of the structure is refused and leaves b null.
  DSBUFFERDESC wrongSize{sizeof(DSBUFFERDESC) - 4, 0, 100, 0, nullptr};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&wrongSize, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);
}

TEST_F(MixerTest, ControlsNeedTheirCapabilityAndPlayNeedsACooperativeLevel) {
  // With flags 0 there is no volume, pan or frequency control, so each of these calls reports
  // DSERR_CONTROLUNAVAIL and no 3-D interface is offered.
  IDirectSoundBuffer* plain = MakeBuffer(Format(1, 16), Pcm16({1, 2}), 0);
  LONG value = 0;
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetPan(&value), DSERR_CONTROLUNAVAIL);
  void* view = nullptr;
  EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &view), E_NOINTERFACE);

  IDirectSound* other = nullptr;
  // This second device never gets SetCooperativeLevel: it can still create a buffer, but Play on
  // that buffer is refused.
  ASSERT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DS_OK);
  WAVEFORMATEX f = Format(1, 16);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 8, 0, &f};
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(other->CreateSoundBuffer(&desc, &b, nullptr), DS_OK) << "loading needs no level";
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);
  // SetCooperativeLevel needs both a window and a nonzero level.
  EXPECT_EQ(other->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  EXPECT_EQ(other->SetCooperativeLevel(window, 0), DSERR_INVALIDPARAM);
  // The buffer keeps its device alive after the device's own reference is gone.
  EXPECT_EQ(other->Release(), 1u);
  b->Release();
}

TEST_F(MixerTest, WaveOutputVolumeScalesTheMix) {
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), Pcm16({16000, -16000}));
  ASSERT_EQ(waveOutSetVolume(nullptr, 0x00008000u), MMSYSERR_NOERROR);  // left half, right off
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = PlayFor(1);
  // Frames alternate left and right: the left samples come out halved and the right is 0.
  EXPECT_EQ(Head(out, 4), (std::vector<int16_t>{8000, 0, -8000, 0}));
}

TEST_F(MixerTest, NoAudioOutputMeansNoDriver) {
  for (const char* site : {"OpenAudio", "DirectSoundCreate"}) {
    SCOPED_TRACE(site);
    ds->Release();  // the last device closes the output, so the next one opens it again
    ds = nullptr;
    // With a fault armed at the site, DirectSoundCreate must fail with DSERR_NODRIVER.
    zarn::testing::ArmFault(site);
    // none is preset to a nonnull value, so the check below shows that the failed create writes
    // null.
    IDirectSound* none = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &none, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(none, nullptr);
    // The next create must succeed, so the armed fault affects only the failed create before it.
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  }
  // A device GUID other than the default is refused.
  GUID other{1, 2, 3, {4}};
  IDirectSound* none = nullptr;
  EXPECT_EQ(DirectSoundCreate(&other, &none, nullptr), DSERR_NODRIVER);
}

TEST_F(MixerTest, ALostBufferReportsItselfUntilRestored) {
  IDirectSoundBuffer* b = MakeBuffer(Format(1, 16), Pcm16({1, 2}));
  // Once BufferLost is armed, status reports only DSBSTATUS_BUFFERLOST and Play and Lock fail with
  // DSERR_BUFFERLOST until Restore; after Restore, status is 0 and Play works.
  zarn::testing::ArmFault("BufferLost");
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  void *p1, *p2;
  DWORD n1, n2;
  EXPECT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
  ASSERT_EQ(b->Restore(), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
}

// The 3-D model: the listener at the origin facing +z, +x to its right.
class Mixer3DTest : public MixerTest {
 protected:
  void SetUp() override {
    MixerTest::SetUp();
    // The listener interface is obtained from a primary buffer created with DSBCAPS_CTRL3D.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    ASSERT_EQ(
        primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
        DS_OK);
    primary->Release();  // the listener keeps it
    owned.push_back(listener);
    // The voice is mono at 16000, so each side's gain reads straight from the first output frame;
    // DSBCAPS_MUTE3DATMAXDISTANCE is what the case beyond the maximum distance relies on to hear
    // 0.
    voice = MakeBuffer(Format(1, 16), Pcm16({16000, 16000}),
                       DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE);
    ASSERT_EQ(voice->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&voice3D)),
              DS_OK);
    owned.push_back(voice3D);
  }
  // The first frame of a play: left and right.
  std::pair<int, int> Heard() {
    // Each call starts the one-shot voice again; an ended play stops at its start, so every call
    // hears the first frame.
    EXPECT_EQ(voice->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = PlayFor(1);
    return {out[0], out[1]};
  }
  IDirectSound3DListener* listener = nullptr;
  IDirectSoundBuffer* voice = nullptr;
  IDirectSound3DBuffer* voice3D = nullptr;
};

TEST_F(Mixer3DTest, DistanceAndDirectionSetTheGains) {
  // In these cases gain falls as the minimum distance over the distance: at 2 units 16000 becomes
  // 8000, and at 4 it becomes 4000. A source straight to one side is heard only on that side, and
  // rolloff 0 removes the distance loss.
  struct Case {
    const char* name;
    D3DVECTOR at;
    float rolloff;
    std::pair<int, int> heard;
  } cases[] = {
      {"at the listener", {0, 0, 0}, 1, {16000, 16000}},
      {"ahead within the minimum distance", {0, 0, 1}, 1, {16000, 16000}},
      {"ahead at twice the minimum distance", {0, 0, 2}, 1, {8000, 8000}},
      {"ahead, no rolloff", {0, 0, 4}, 0, {16000, 16000}},
      {"to the right", {1, 0, 0}, 1, {0, 16000}},
      {"to the left at four", {-4, 0, 0}, 1, {4000, 0}},
      {"beyond the maximum distance", {0, 0, 200}, 1, {0, 0}},
  };
  // The last case, at 200, lies beyond this maximum distance of 100, where the voice is muted.
  ASSERT_EQ(voice3D->SetMaxDistance(100, DS3D_IMMEDIATE), DS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rolloff is set on every pass, so the case with 0 does not carry into the cases after it.
    ASSERT_EQ(listener->SetRolloffFactor(c.rolloff, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(voice3D->SetPosition(c.at.x, c.at.y, c.at.z, DS3D_IMMEDIATE), DS_OK);
    std::pair<int, int> heard = Heard();
    EXPECT_NEAR(heard.first, c.heard.first, 1);
    EXPECT_NEAR(heard.second, c.heard.second, 1);
  }
}

TEST_F(Mixer3DTest, DeferredSettingsWaitForTheCommit) {
  ASSERT_EQ(voice3D->SetPosition(1, 0, 0, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_DEFERRED), DS_OK);
  // Nothing deferred applies yet, so the voice is heard equally on both sides.
  EXPECT_EQ(Heard(), std::make_pair(16000, 16000));
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  // Turned round, the listener has +x on its left.
  EXPECT_EQ(Heard(), std::make_pair(16000, 0));
  D3DVECTOR at{};
  ASSERT_EQ(voice3D->GetPosition(&at), DS_OK);
  EXPECT_EQ(at.x, 1.0f);
  // These are refused: an orientation whose front (0, 1, 0) and top (0, 2, 0) are parallel, a
  // minimum distance of 0, an inside cone angle wider than the outside one, and a NaN coordinate.
  EXPECT_EQ(listener->SetOrientation(0, 1, 0, 0, 2, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(voice3D->SetMinDistance(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(voice3D->SetConeAngles(90, 45, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(voice3D->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(Mixer3DTest, TheConeQuietensWhatFacesAway) {
  ASSERT_EQ(voice3D->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
  // The inside angle is 90 and the outside angle 180. Facing the listener, the listener lies
  // inside the cone and hears full gain; facing away, it lies outside, where -10000 silences the
  // voice.
  ASSERT_EQ(voice3D->SetConeAngles(90, 180, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(voice3D->SetConeOutsideVolume(-10000, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(voice3D->SetConeOrientation(0, 0, -1, DS3D_IMMEDIATE), DS_OK);  // at the listener
  EXPECT_EQ(Heard(), std::make_pair(16000, 16000));
  ASSERT_EQ(voice3D->SetConeOrientation(0, 0, 1, DS3D_IMMEDIATE), DS_OK);  // away
  EXPECT_EQ(Heard(), std::make_pair(0, 0));
  // With 3-D processing disabled the cone no longer applies, and the voice plays at full gain.
  ASSERT_EQ(voice3D->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(Heard(), std::make_pair(16000, 16000));
}

// A moving voice plays at the frequency the Doppler formula gives: played frequency times
// (c + listener's speed toward the source) / (c + source's speed away from the listener),
// the speeds along the line between them scaled by the Doppler factor, c = 343.3 m/s over
// the distance factor's metres a unit. It sounds exactly as the same voice played at that
// frequency without 3-D, to its last frame.
class DopplerTest : public Mixer3DTest {
 protected:
  void SetUp() override {
    Mixer3DTest::SetUp();
    sound = Pcm16(Ramp(441, 50, 100));  // 10 ms at 44100 Hz
    moving = MakeBuffer(Format(1, 16), sound, DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY);
    ASSERT_EQ(moving->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&moving3D)),
              DS_OK);
    owned.push_back(moving3D);
    // Ahead of the listener at the minimum distance: no loss, no side.
    ASSERT_EQ(moving3D->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    // plain holds the same sound without 3-D; each shifted play is compared with it, frame for
    // frame.
    plain = MakeBuffer(Format(1, 16), sound);
  }
  // 30 ms of a one-shot play from the start.
  static std::vector<int16_t> Played(IDirectSoundBuffer* b) {
    // Rewinding first lets the same buffer play many times, and Stop after the 30 ms leaves it
    // ready for the next rewind.
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = PlayFor(30);
    EXPECT_EQ(b->Stop(), DS_OK);
    return out;
  }
  std::vector<int16_t> PlainAt(DWORD frequency) {
    EXPECT_EQ(plain->SetFrequency(frequency), DS_OK);
    return Played(plain);
  }
  Bytes sound;
  IDirectSoundBuffer* moving = nullptr;
  IDirectSound3DBuffer* moving3D = nullptr;
  IDirectSoundBuffer* plain = nullptr;
};

TEST_F(DopplerTest, AMovingVoicePlaysAtTheShiftedFrequency) {
  // With c = 343.3 and v = 34.33 = c / 10: a source coming toward the listener gives 44100 / 0.9 =
  // 49000 and one going away gives 44100 / 1.1 = 40091. A listener coming toward the source gives
  // 44100 * 1.1 = 48510, and both coming toward each other give 44100 * 1.1 / 0.9 = 53900.
  struct Case {
    const char* name;
    D3DVECTOR source, listener;  // velocities, units a second
    float doppler, distance;     // the listener's factors
    // Doppler factor 2 doubles the source speed, giving 44100 / 0.8 = 55125. At half a metre a
    // unit, 68.66 units a second is 34.33 m/s, giving 49000 again. Speeds across the line, and the
    // y part of the angled case, add nothing. Speeds past sound are held at the frequency limits.
    DWORD heard;
  } cases[] = {
      {"still", {0, 0, 0}, {0, 0, 0}, 1, 1, 44100},
      {"source toward at 34.33", {0, 0, -34.33f}, {0, 0, 0}, 1, 1, 49000},   // c / (c - v)
      {"source away at 34.33", {0, 0, 34.33f}, {0, 0, 0}, 1, 1, 40091},      // c / (c + v)
      {"listener toward at 34.33", {0, 0, 0}, {0, 0, 34.33f}, 1, 1, 48510},  // (c + v) / c
      {"listener away at 34.33", {0, 0, 0}, {0, 0, -34.33f}, 1, 1, 39690},   // (c - v) / c
      {"both toward", {0, 0, -34.33f}, {0, 0, 34.33f}, 1, 1, 53900},
      {"both the same way", {0, 0, 34.33f}, {0, 0, 34.33f}, 1, 1, 44100},
      {"across the line", {50, 30, 0}, {-20, 0, 0}, 1, 1, 44100},
      {"Doppler factor 2", {0, 0, -34.33f}, {0, 0, 0}, 2, 1, 55125},
      {"Doppler factor 0", {0, 0, -34.33f}, {0, 0, 34.33f}, 0, 1, 44100},
      {"half a metre a unit", {0, 0, -68.66f}, {0, 0, 0}, 1, 0.5f, 49000},
      {"toward at an angle", {0, -30, -34.33f}, {0, 0, 0}, 1, 1, 49000},
      {"toward faster than sound", {0, 0, -400}, {0, 0, 0}, 1, 1, DSBFREQUENCY_MAX},
      {"listener away faster than sound", {0, 0, 0}, {0, 0, -400}, 1, 1, DSBFREQUENCY_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The listener's settings last: they shift the voices there are.
    ASSERT_EQ(moving3D->SetVelocity(c.source.x, c.source.y, c.source.z, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener->SetDopplerFactor(c.doppler, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener->SetDistanceFactor(c.distance, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener->SetVelocity(c.listener.x, c.listener.y, c.listener.z, DS3D_IMMEDIATE),
              DS_OK);
    const std::vector<int16_t> heard = Played(moving);
    // The moving voice must match plain at the shifted frequency exactly, and differ from the
    // unshifted play unless the cases expect no shift.
    EXPECT_EQ(heard, PlainAt(c.heard));
    if (c.heard != 44100) {
      EXPECT_NE(heard, PlainAt(44100));
    }
    DWORD frequency = 0;
    ASSERT_EQ(moving->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u) << "the setting is not the shift";
  }
}

// The shift applies to the frequency set, and a voice sounding as its 3-D settings are
// turned off plays unshifted again; a head-relative voice moves with the listener.
TEST_F(DopplerTest, TheShiftFollowsTheFrequencySetAndTheMode) {
  // The shift scales the frequency set, 22050 * 10 / 9 = 24500, and the duplicate carries both
  // that frequency and the 3-D motion.
  ASSERT_EQ(moving3D->SetVelocity(0, 0, -34.33f, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(moving->SetFrequency(22050), DS_OK);
  EXPECT_EQ(Played(moving), PlainAt(24500));
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(moving, &copy), DS_OK);
  owned.push_back(copy);
  DWORD frequency = 0;
  ASSERT_EQ(copy->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 22050u);
  EXPECT_EQ(Played(copy), PlainAt(24500)) << "a duplicate moves as its original";
  // With 3-D disabled, the voice plays at its set 22050 again.
  ASSERT_EQ(moving3D->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(Played(moving), PlainAt(22050));
  // Head-relative, the voice's velocity stays relative to the listener, so the listener's speed
  // adds nothing and the shift stays at 24500.
  ASSERT_EQ(moving3D->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(listener->SetVelocity(0, 0, 34.33f, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(Played(moving), PlainAt(24500));
}

// A voice made while the listener moves is shifted from its first play: the listener behind
// it at (0, 0, -1) coming on at 34.33 hears it at 44100 * 1.1.
TEST_F(DopplerTest, AVoiceMadeWhileTheListenerMovesStartsShifted) {
  ASSERT_EQ(listener->SetPosition(0, 0, -1, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(listener->SetVelocity(0, 0, 34.33f, DS3D_IMMEDIATE), DS_OK);
  // The voice has DSBCAPS_CTRL3D only, yet the listener's motion still shifts it from its first
  // play.
  IDirectSoundBuffer* late = MakeBuffer(Format(1, 16), sound, DSBCAPS_CTRL3D);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(Played(late), PlainAt(48510));
}

TEST_F(DopplerTest, DeferredSettingsShiftOnlyFromTheCommit) {
  ASSERT_EQ(moving3D->SetVelocity(0, 0, -34.33f, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->SetDopplerFactor(2, DS3D_DEFERRED), DS_OK);
  // Before the commit neither deferred change applies, so the voice plays at 44100.
  EXPECT_EQ(Played(moving), PlainAt(44100));
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  // After the commit, 44100 / (1 - 2 * 0.1) = 55125.
  EXPECT_EQ(Played(moving), PlainAt(55125));

  // Settled while the voice sounds, it keeps its pace to the commit and takes the new one
  // there: twice 68.66 toward the listener gives 343.3 / 205.98, 73500 Hz, so the 177 frames
  // left at the commit last 107 output frames, not 177.
  ASSERT_EQ(moving3D->SetVelocity(0, 0, 0, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(moving->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> left = Channel(PlayFor(5), 0);
  ASSERT_EQ(moving3D->SetVelocity(0, 0, -68.66f, DS3D_DEFERRED), DS_OK);
  const std::vector<int16_t> more = Channel(PlayFor(1), 0);
  left.insert(left.end(), more.begin(), more.end());
  ASSERT_EQ(left.size(), 264u);
  // The 264 frames played before the commit equal the first 264 ramp frames, so the velocity
  // deferred mid-play changed nothing.
  EXPECT_EQ(left, Ramp(264, 50, 100));
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  const std::vector<int16_t> rest = Channel(PlayFor(20), 0);
  left.insert(left.end(), rest.begin(), rest.end());
  // 441 - 264 = 177 source frames remain. At 73500 Hz each output frame takes 5/3 of a source
  // frame, so 177 * 3 / 5 = 106.2 becomes 107 frames: frame 105 still sounds, and everything from
  // frame 107 on is silent.
  EXPECT_NE(left[264 + 105], 0);
  EXPECT_TRUE(Silent(std::vector<int16_t>(left.begin() + 264 + 107, left.end())));
}

}  // namespace

namespace {

// With a capture folder the headless device also writes all it plays into audio.raw, as
// SDL's disk audio does: 16-bit stereo, raw, from the moment the device opened.
TEST(HeadlessCapture, TheCaptureFolderGetsWhatTheDevicePlays) {
  zarn::testing::HeadlessConfig config;
  config.captureDir = ::testing::TempDir() + "capture-audio";
  zarn::testing::UseHeadless(config);
  HWND window = MakeWindow();
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);
  // These 3 ms come before any buffer exists, yet they still belong in the file, since capture
  // runs from the moment the device opened.
  std::vector<int16_t> heard = PlayFor(3);
  WAVEFORMATEX f = Format(2, 16);
  const Bytes data = Pcm16(Ramp(400, 11, 5));
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, static_cast<DWORD>(data.size()), 0, &f};
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  WriteSound(b, 0, data);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> more = PlayFor(20);
  heard.insert(heard.end(), more.begin(), more.end());
  b->Release();
  ds->Release();
  zarn::testing::UseHeadless();  // the old host closes its file
  const Bytes file = test_support::ReadFileBytes(config.captureDir + "/audio.raw");
  // Each 16-bit sample takes two bytes, so the file must hold exactly every sample PlayFor
  // returned, byte for byte.
  ASSERT_EQ(file.size(), heard.size() * 2);
  EXPECT_EQ(std::memcmp(file.data(), heard.data(), file.size()), 0);
  // The heard samples are not all silent, so the match is more than two runs of zeros.
  EXPECT_FALSE(Silent(heard));
}

}  // namespace
