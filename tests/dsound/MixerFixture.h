// The mixer's fixture: a device on a fresh headless machine, and buffers made and filled
// through the sound interfaces.
#pragma once

#include <cstring>
#include <vector>

#include "SoundTestSupport.h"
#include "platform/dsound.h"

namespace soundtest {

// The control flags MakeBuffer gives a buffer unless a test passes its own, such as 0 for a buffer
// with no controls.
constexpr DWORD kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// Block align and byte rate follow from the other fields: stereo 16-bit at 44100 gives align 2 *
// 16 / 8 = 4 and 176400 bytes a second.
inline WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate = 44100) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Writes bytes into a buffer at `offset`, through Lock and Unlock.
inline void WriteSound(IDirectSoundBuffer* b, DWORD offset, const Bytes& data) {
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(offset, static_cast<DWORD>(data.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
  // Where the range wraps past the buffer's end, Lock splits it: the first n1 bytes of data go to
  // p1 and the rest to p2.
  std::memcpy(p1, data.data(), n1);
  if (n2) std::memcpy(p2, data.data() + n1, n2);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
}

class MixerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);
    zarn::testing::TakeAudio();
  }
  void TearDown() override {
    // Every buffer or interface a test pushed into owned is released before the device.
    for (IUnknown* u : owned) u->Release();
    if (ds) ds->Release();
  }

  IDirectSoundBuffer* MakeBuffer(const WAVEFORMATEX& format, const Bytes& data,
                                 DWORD flags = kAllControls) {
    WAVEFORMATEX f = format;
    // The buffer is exactly as long as data, so the write from offset 0 fills it to its end.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(data.size()), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    // A failed create is already recorded by EXPECT_EQ; returning null lets the caller's own
    // assertion stop the test.
    if (!b) return nullptr;
    owned.push_back(b);
    Write(b, 0, data);
    return b;
  }
  static void Write(IDirectSoundBuffer* b, DWORD offset, const Bytes& data) {
    WriteSound(b, offset, data);
  }

  IDirectSound* ds = nullptr;
  std::vector<IUnknown*> owned;
};

}  // namespace soundtest
