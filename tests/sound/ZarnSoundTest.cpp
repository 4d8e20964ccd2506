// The sound device object: creation, the primary format, the listener and the master volumes.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "sound/ZarnSound.h"

namespace {

using namespace soundtest;
using zarn::testing::MultimediaOutput;

WAVEFORMATEX PrimaryFormat(ZarnSound& sound) {
  // Reads the format of the primary buffer through the device. If the primary buffer cannot be
  // made, the zeroed format is returned and the caller's field checks fail.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  WAVEFORMATEX format{};
  EXPECT_EQ(sound.device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  if (!primary) return format;
  EXPECT_EQ(primary->GetFormat(&format, sizeof(format), nullptr), DS_OK);
  primary->Release();
  return format;
}

using ZarnSoundTest = SoundTest;

TEST_F(ZarnSoundTest, EveryDeviceOperationNeedsCreate) {
  ZarnSound sound;
  // A ZarnSound that has not been created is disabled, and each device call refuses with
  // DSERR_UNINITIALIZED.
  EXPECT_EQ(sound.disabled, 1);
  EXPECT_EQ(sound.GetCaps(), DSERR_UNINITIALIZED);
  EXPECT_EQ(sound.SetPrimaryFormat(22050, TRUE, TRUE), DSERR_UNINITIALIZED);
  EXPECT_EQ(sound.LoopPrimary(TRUE), DSERR_UNINITIALIZED);
  EXPECT_EQ(sound.Enable3D(), DSERR_UNINITIALIZED);
  EXPECT_EQ(sound.SetListenerFactors(1, 1, 1), DSERR_UNINITIALIZED);
  EXPECT_EQ(sound.SetListener(0, 0, 0, 0, 0, 1, 0, 1, 0, TRUE), DSERR_UNINITIALIZED);
  // The volumes need no device.
  EXPECT_EQ(sound.SetWaveVolume(100, 100), MMSYSERR_NOERROR);
  // 100 % on both sides is 0xFFFF each, with left in the low word and right in the high word.
  EXPECT_EQ(sound.GetWaveVolume(), 0xFFFFFFFFu);
}

TEST_F(ZarnSoundTest, CreateSetsTheLevelAndInExclusiveModeThePrimaryFormat) {
  ZarnSound normal;
  ASSERT_EQ(normal.Create(window, FALSE), DS_OK);
  EXPECT_EQ(normal.disabled, 0);
  // At normal level, Create leaves the primary format at 8 bits, and changing it needs the
  // priority level.
  WAVEFORMATEX untouched = PrimaryFormat(normal);
  EXPECT_EQ(untouched.wBitsPerSample, 8);
  EXPECT_EQ(normal.SetPrimaryFormat(44100, TRUE, TRUE), DSERR_PRIOLEVELNEEDED);

  ZarnSound exclusive;
  ASSERT_EQ(exclusive.Create(window, TRUE), DS_OK);
  WAVEFORMATEX f = PrimaryFormat(exclusive);
  // In exclusive mode, Create sets 22050 Hz, 16-bit stereo: 4 bytes per frame and 88200 bytes per
  // second.
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 4u * 22050u);
  // With both flags FALSE the format is 8-bit mono: 1 byte per frame, so the bytes per second
  // equal the rate of 11025.
  ASSERT_EQ(exclusive.SetPrimaryFormat(11025, FALSE, FALSE), DS_OK);
  f = PrimaryFormat(exclusive);
  EXPECT_EQ(f.nBlockAlign, 1);
  EXPECT_EQ(f.nAvgBytesPerSec, 11025u);

  ASSERT_EQ(exclusive.GetCaps(), DS_OK);
  EXPECT_EQ(exclusive.caps.dwSize, sizeof(DSCAPS));
  EXPECT_TRUE(exclusive.caps.dwFlags & DSCAPS_SECONDARY16BIT);
  ASSERT_EQ(exclusive.LoopPrimary(TRUE), DS_OK);
  ASSERT_EQ(exclusive.LoopPrimary(FALSE), DS_OK);
  // Created again, the device is replaced and nothing leaks.
  ASSERT_EQ(exclusive.Create(window, FALSE), DS_OK);
  EXPECT_EQ(PrimaryFormat(exclusive).wBitsPerSample, 8);
}

TEST_F(ZarnSoundTest, FailedStepsOfCreate) {
  ZarnSound noDevice;
  // Without audio no device is made: Create gives DSERR_NODRIVER and device stays null.
  zarn::testing::ArmFault("OpenAudio");
  EXPECT_EQ(noDevice.Create(window, FALSE), DSERR_NODRIVER);
  EXPECT_EQ(noDevice.device, nullptr);
  EXPECT_EQ(noDevice.disabled, 1);

  // Without a cooperative level the device stays, disabled.
  ZarnSound noLevel;
  zarn::testing::ArmFault("SetCooperativeLevel");
  EXPECT_EQ(noLevel.Create(window, TRUE), DSERR_GENERIC);
  EXPECT_NE(noLevel.device, nullptr);
  EXPECT_EQ(noLevel.disabled, 1);

  ZarnSound noWindow;
  // A null window is refused with DSERR_INVALIDPARAM, and the sound stays disabled.
  EXPECT_EQ(noWindow.Create(nullptr, FALSE), DSERR_INVALIDPARAM);
  EXPECT_EQ(noWindow.disabled, 1);
}

TEST_F(ZarnSoundTest, ListenerSettings) {
  ZarnSound sound;
  ASSERT_EQ(sound.Create(window, FALSE), DS_OK);
  ASSERT_EQ(sound.Enable3D(), DS_OK);
  ASSERT_NE(sound.listener, nullptr);
  ASSERT_EQ(sound.Enable3D(), DS_OK) << "a second listener replaces the first";
  IDirectSound3DListener* l = sound.listener;

  ASSERT_EQ(sound.SetListener(1, 2, 3, 1, 0, 0, 0, 0, 1, TRUE), DS_OK);
  ASSERT_EQ(sound.SetListener(4, 5, 6, 0, 0, 0, 0, 0, 0, FALSE), DS_OK)
      << "the orientation is not looked at";
  D3DVECTOR at{}, front{}, top{};
  ASSERT_EQ(l->GetPosition(&at), DS_OK);
  ASSERT_EQ(l->GetOrientation(&front, &top), DS_OK);
  EXPECT_EQ(at.x, 4.0f);
  EXPECT_EQ(at.z, 6.0f);
  // front.x and top.z still hold the orientation from the first SetListener call.
  EXPECT_EQ(front.x, 1.0f);
  EXPECT_EQ(top.z, 1.0f);

  ASSERT_EQ(sound.SetListenerFactors(2, 3, 4), DS_OK);
  D3DVALUE doppler = 0, rolloff = 0, distance = 0;
  l->GetDopplerFactor(&doppler);
  l->GetRolloffFactor(&rolloff);
  l->GetDistanceFactor(&distance);
  EXPECT_EQ(doppler, 2.0f);
  EXPECT_EQ(rolloff, 3.0f);
  EXPECT_EQ(distance, 4.0f);

  // A failure in the chain returns at once; what was set before it waits uncommitted.
  zarn::testing::ArmFault("SetListener", 1, 1);
  EXPECT_EQ(sound.SetListenerFactors(5, 6, 7), DSERR_GENERIC);
  l->GetDopplerFactor(&doppler);
  EXPECT_EQ(doppler, 2.0f);
  // This refused call still leaves its Doppler factor of 8 waiting; it shows only after the next
  // SetListener commits.
  EXPECT_EQ(sound.SetListenerFactors(8, 11, 1), DSERR_INVALIDPARAM) << "rolloff above 10";
  ASSERT_EQ(sound.SetListener(0, 0, 0, 0, 0, 0, 0, 0, 0, FALSE), DS_OK);
  l->GetDopplerFactor(&doppler);
  EXPECT_EQ(doppler, 8.0f) << "a later commit applies it";
}

struct VolumeCase {
  // One row holds the left and right percentages and the word the getter must read back, with
  // right in the high 16 bits and left in the low 16 bits. For example, 50 % gives 65535 * 50 /
  // 100 = 32767 = 0x7FFF, and on the 101 side 65535 * 101 / 100 = 66190 wraps to 654.
  BYTE left, right;
  DWORD word;
};

TEST_F(ZarnSoundTest, MasterVolumesOfEveryOutput) {
  const VolumeCase cases[] = {
      {100, 0, 0x0000FFFFu},
      {50, 100, 0xFFFF7FFFu},
      {0, 0, 0},
      // Above 100 % the formula wraps at 16 bits: 65535 * 255 / 100 = 167114 -> 36042.
      {255, 101, (654u << 16) | 36042u},
  };
  // Pointers to members let one loop check the MIDI, wave and aux volumes.
  struct Output {
    MultimediaOutput kind;
    HRESULT (ZarnSound::*set)(BYTE, BYTE);
    DWORD (ZarnSound::*get)();
  } outputs[] = {
      {MultimediaOutput::Midi, &ZarnSound::SetMidiVolume, &ZarnSound::GetMidiVolume},
      {MultimediaOutput::Wave, &ZarnSound::SetWaveVolume, &ZarnSound::GetWaveVolume},
      {MultimediaOutput::Aux, &ZarnSound::SetAuxVolume, &ZarnSound::GetAuxVolume},
  };
  ZarnSound sound;
  for (const Output& o : outputs) {
    SCOPED_TRACE(static_cast<int>(o.kind));
    for (const VolumeCase& c : cases) {
      EXPECT_EQ((sound.*o.set)(c.left, c.right), MMSYSERR_NOERROR);
      EXPECT_EQ((sound.*o.get)(), c.word);
    }
    // With (true, false), set answers E_NOTIMPL; with (false, true) it answers DSERR_NODRIVER. In
    // both, the getter reads 0.
    zarn::testing::SetMultimediaOutput(o.kind, true, false);
    EXPECT_EQ((sound.*o.set)(100, 100), E_NOTIMPL);
    EXPECT_EQ((sound.*o.get)(), 0u) << "an output that cannot be asked reads 0";
    zarn::testing::SetMultimediaOutput(o.kind, false, true);
    EXPECT_EQ((sound.*o.set)(100, 100), DSERR_NODRIVER);
    EXPECT_EQ((sound.*o.get)(), 0u);
  }
}

}  // namespace
