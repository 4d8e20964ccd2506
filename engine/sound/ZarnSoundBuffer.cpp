/*
 * Turns RIFF WAVE images into DirectSound buffers on a ZarnSound's device and plays them. The
 * images can come from a file, a stdio stream, a ZarnFile, memory or an executable resource. Every
 * loader hands its bytes to LoadWave, which parses the chunks through a WaveSource, makes the
 * first voice, writes the samples into it and duplicates it, so copies of one sound can overlap.
 * Enable3D or EnableStreaming must be chosen before loading, and each refuses the other. A
 * streaming buffer instead keeps its file open and plays a ring of blocks that UpdateStream
 * refills behind the write cursor.
 */
#include "sound/ZarnSoundBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "image/ZarnFile.h"
#include "platform/diagnostics.h"

namespace {

// Plain voices are static, with pan, volume and frequency control. 3-D voices trade pan for 3-D
// control. Stream voices drop DSBCAPS_STATIC because they are rewritten while they play, and they
// add position notification.
constexpr DWORD kPlainFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                              DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
constexpr DWORD k3DFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME |
                           DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_MUTE3DATMAXDISTANCE;
constexpr DWORD kStreamFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                               DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
static_assert(kPlainFlags == 0x100E2 && k3DFlags == 0x300B0 && kStreamFlags == 0x101E0,
              "voice buffer flags");

// blockCount is a BYTE, so block indexes run from 0 to 254, and 255 can mean that no block holds
// the stream's end.
constexpr BYTE kNoEndBlock = 255;
// Streams are read this much at a time, so a lying size never allocates more than is there.
constexpr DWORD kReadChunk = 1u << 16;

uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where a WAV image's bytes come from: all of `n` bytes at `offset`, or false.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  virtual uint64_t Size() const = 0;
  virtual bool Read(uint64_t offset, BYTE* out, size_t n) = 0;
};

class MemorySource final : public WaveSource {
 public:
  // Reads straight from the caller's bytes without copying them, so the image must outlive the
  // source.
  MemorySource(const BYTE* image, DWORD size) : image_(image), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, BYTE* out, size_t n) override {
    // Testing offset first keeps size_ - offset from wrapping, and comparing n with what is left
    // avoids computing offset + n, which could overflow.
    if (offset > size_ || n > size_ - offset) return false;
    std::memcpy(out, image_ + offset, n);
    return true;
  }

 private:
  const BYTE* image_;
  uint64_t size_;
};

class FileSource final : public WaveSource {
 public:
  // The size is measured once, by seeking to the end. An empty or unseekable file keeps size 0, so
  // every read of it fails. Read seeks before each read, so the position left here does not
  // matter.
  explicit FileSource(FILE* file) : file_(file) {
    if (std::fseek(file_, 0, SEEK_END) == 0) {
      long end = std::ftell(file_);
      if (end > 0) size_ = static_cast<uint64_t>(end);
    }
  }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, BYTE* out, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, file_) == n;
  }

 private:
  FILE* file_;
  uint64_t size_ = 0;
};

struct WaveLayout {
  WAVEFORMATEX format;
  uint64_t dataOffset;  // of the samples
  DWORD dataSize;       // as the image says, cut to the bytes it holds
};

// Finds the first chunk named `id` from `at` on, stepping over every other chunk and the pad
// byte RIFF puts after an odd size; its header goes into `chunk`. False when the image ends
// first. Every offset is checked against the bytes there, in 64 bits.
bool FindChunk(WaveSource& source, const char* id, uint64_t* at, BYTE chunk[8]) {
  // Example: a "LIST" chunk at 12 with length 25 moves at to 12 + 8 + 25 + 1 = 46, pad byte
  // included. Each step moves at least 8 bytes, so the loop ends once a read runs past the image.
  for (;;) {
    if (!source.Read(*at, chunk, 8)) return false;
    if (std::memcmp(chunk, id, 4) == 0) return true;
    const uint64_t length = Le32(chunk + 4);
    *at += 8 + length + (length & 1);
  }
}

// The RIFF/WAVE header, its "fmt " chunk and then its "data" chunk. Tools put other chunks
// before either: "JUNK" (room kept for a larger header), "bext" (broadcast recorders),
// "fact", "LIST", ... An image that ends before a "data" chunk holds no sound.
HRESULT ParseWave(WaveSource& source, WaveLayout* layout) {
  // Structural faults return DSERR_BADFORMAT, and a format other than PCM returns E_NOTIMPL;
  // RefusedWave tells the two apart.
  BYTE head[12];
  if (!source.Read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return DSERR_BADFORMAT;
  uint64_t at = 12;
  BYTE chunk[8];
  if (!FindChunk(source, "fmt ", &at, chunk)) return DSERR_BADFORMAT;
  const uint64_t formatSize = Le32(chunk + 4);
  // 16 bytes are the PCM record; a cbSize beyond them means nothing for PCM.
  BYTE f[16];
  if (formatSize < sizeof(f) || !source.Read(at + 8, f, sizeof(f))) return DSERR_BADFORMAT;
  WAVEFORMATEX& format = layout->format;
  format.wFormatTag = Le16(f);
  format.nChannels = Le16(f + 2);
  format.nSamplesPerSec = Le32(f + 4);
  format.nAvgBytesPerSec = Le32(f + 8);
  format.nBlockAlign = Le16(f + 12);
  format.wBitsPerSample = Le16(f + 14);
  format.cbSize = 0;
  if (format.wFormatTag != WAVE_FORMAT_PCM) return E_NOTIMPL;

  // Steps past the fmt chunk and its pad byte, so a "data" chunk is never searched for inside it.
  at += 8 + formatSize + (formatSize & 1);
  if (!FindChunk(source, "data", &at, chunk)) return DSERR_BADFORMAT;
  layout->dataOffset = at + 8;
  // This cannot wrap: FindChunk has just read the chunk's 8-byte header, so dataOffset is at most
  // the image's size.
  const uint64_t present = source.Size() - layout->dataOffset;
  // Example: a header claiming 100000 bytes with only 60000 after dataOffset gives dataSize 60000,
  // so a truncated file plays what it holds.
  layout->dataSize = static_cast<DWORD>(std::min<uint64_t>(Le32(chunk + 4), present));
  return DS_OK;
}

// Why an image ParseWave refused was refused, for the line its load tells: not a RIFF WAVE
// image, samples other than PCM, or chunks that run past its end.
HRESULT RefusedWave(HRESULT hr, WaveSource& source) {
  BYTE head[12];
  // Anything that is not a RIFF WAVE image, or is not PCM, counts as unsupported. A WAVE image
  // whose chunks are missing or short counts as cut short.
  const bool wave = source.Read(0, head, sizeof(head)) && std::memcmp(head, "RIFF", 4) == 0 &&
                    std::memcmp(head + 8, "WAVE", 4) == 0;
  zarn::Refuse(hr == E_NOTIMPL || !wave ? zarn::Refusal::kUnsupported : zarn::Refusal::kCutShort);
  return hr;
}

// The same for voices the device would not make of a parsed image: a format it does not
// play, or data too short (or too long) for a buffer.
HRESULT RefusedVoices(HRESULT hr, DWORD dataSize) {
  // Only these codes record a reason; any other failure is returned without one. A
  // DSERR_INVALIDPARAM for a size within DSBSIZE_MAX counts as data too short, as with an empty
  // data chunk.
  if (hr == DSERR_BADFORMAT) zarn::Refuse(zarn::Refusal::kUnsupported);
  if (hr == DSERR_INVALIDPARAM)
    zarn::Refuse(dataSize > DSBSIZE_MAX ? zarn::Refusal::kTooLarge : zarn::Refusal::kCutShort);
  if (hr == DSERR_OUTOFMEMORY || hr == E_OUTOFMEMORY) zarn::Refuse(zarn::Refusal::kOutOfMemory);
  return hr;
}

// A failed load tells what it read and why.
HRESULT Reported(HRESULT hr, zarn::LoadReport& report) {
  if (FAILED(hr)) report.Failed();
  return hr;
}

}  // namespace

// dataStart, dataPosition, endOffset and endAhead are left unset here. OpenStream sets the first
// two before any stream read. FillStreamBlock sets the last two together with endBlock, and they
// are read only after that.
ZarnSoundBuffer::ZarnSoundBuffer()
    : voiceCount(1),
      currentVoice(0),
      owner(nullptr),
      voices(nullptr),
      voices3D(nullptr),
      streaming(0),
      playFlags(0),
      endPlaying(0),
      endBlock(kNoEndBlock),
      blockSize(0),
      blockCount(0),
      fillBlock(0),
      dataLength(0),
      stream(nullptr),
      use3D(0) {}

ZarnSoundBuffer::~ZarnSoundBuffer() { Release(); }

void ZarnSoundBuffer::FreeVoices() {
  // Both arrays hold voiceCount entries, so voiceCount must not change between allocation and this
  // free. Entries left null by a failed load are skipped.
  if (voices) {
    for (int i = 0; i < voiceCount; ++i)
      if (voices[i]) voices[i]->Release();
    delete[] voices;
    voices = nullptr;
  }
  if (voices3D) {
    for (int i = 0; i < voiceCount; ++i)
      if (voices3D[i]) voices3D[i]->Release();
    delete[] voices3D;
    voices3D = nullptr;
  }
}

void ZarnSoundBuffer::Release() {
  // streaming and use3D are kept, so the chosen mode survives a reload. Clearing owner makes later
  // plays return DSERR_UNINITIALIZED.
  FreeVoices();
  // The stream's file is closed exactly once, whether or not its end has played.
  if (stream) std::fclose(stream);
  stream = nullptr;
  owner = nullptr;
}

HRESULT ZarnSoundBuffer::Enable3D() {
  if (streaming) return E_ACCESSDENIED;
  // This only sets a flag; CreateVoiceBuffers reads it, so it takes effect at the next load.
  use3D = 1;
  return DS_OK;
}

HRESULT ZarnSoundBuffer::EnableStreaming(WORD size, BYTE count) {
  if (use3D) return E_ACCESSDENIED;
  // An empty ring has nothing to play and nothing to divide by.
  if (size == 0 || count == 0) return E_INVALIDARG;
  blockSize = size;
  blockCount = count;
  streaming = 1;
  return DS_OK;
}

HRESULT ZarnSoundBuffer::Load(ZarnSound* sound, const char* fileName, int voiceTotal) {
  if (!fileName) return E_INVALIDARG;
  auto report = zarn::LoadReport::File("sound", fileName);
  FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    report.CannotOpen(errno);
    return E_FAIL;
  }
  // In streaming mode the open file goes to OpenStream. OpenStream keeps it until Release, or
  // closes it itself on an early failure; it is not closed here.
  if (streaming) return Reported(OpenStream(sound, file), report);
  HRESULT result = LoadFromStream(sound, 0, file, voiceTotal);
  std::fclose(file);
  return Reported(result, report);
}

HRESULT ZarnSoundBuffer::LoadFromStream(ZarnSound* sound, DWORD size, FILE* source,
                                        int voiceTotal) {
  Release();
  if (!source) return E_INVALIDARG;
  auto report = zarn::LoadReport::Bytes("sound", "from a stream");
  if (size == 0) {
    // What is left from the current position: the stream should stand at the image's start.
    long at = std::ftell(source);
    // I/O failures return -1, which FAILED treats as a failure though it is no DirectSound code.
    // The seek back leaves the stream at the image's start for the reads below.
    if (at < 0 || std::fseek(source, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(source);
    if (end < 0 || std::fseek(source, at, SEEK_SET) != 0 || std::ferror(source)) return -1;
    if (end <= at) return -1;
    size = static_cast<DWORD>(std::min<long>(end - at, 0xFFFFFFFFL));
  }
  std::vector<BYTE> block;
  DWORD got = 0;
  try {
    // The vector grows only as bytes arrive. Example: a 10 KB stream said to hold 4 GB resizes
    // once to 64 KiB, reads 10 KB and stops on the short read.
    while (got < size) {
      DWORD want = std::min(size - got, kReadChunk);
      block.resize(got + want);
      size_t n = std::fread(block.data() + got, 1, want, source);
      got += static_cast<DWORD>(n);
      if (n < want) break;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Only the bytes actually read go on.
  if (std::ferror(source) || got == 0) return -1;
  return Reported(LoadWave(sound, got, block.data(), voiceTotal), report);
}

HRESULT ZarnSoundBuffer::LoadFromFile(ZarnSound* sound, DWORD size, ZarnFile* file,
                                      int voiceTotal) {
  if (!file) return E_INVALIDARG;
  auto report = zarn::LoadReport::Bytes("sound", "from an open file");
  DWORD at = file->Tell();
  DWORD total = file->GetSize();
  file->Seek(static_cast<LONG>(at), FILE_BEGIN);
  // Size 0 asks for the whole file. Example: a total of 5000 with the position at 1000 gives size
  // 5000, cut below to 4000 bytes.
  if (size == 0) size = total;
  // Never more than the file holds behind the position.
  DWORD count = std::min(size, total > at ? total - at : 0);
  if (count == 0) return -1;
  BYTE* block = new (std::nothrow) BYTE[count];
  if (!block) return -1;
  DWORD got = file->Read(block, count);
  if (got == 0) {
    delete[] block;
    return -1;
  }
  HRESULT result = LoadWave(sound, got, block, voiceTotal);
  delete[] block;
  return Reported(result, report);
}

HRESULT ZarnSoundBuffer::LoadFromMemory(ZarnSound* sound, DWORD size, const void* image,
                                        int voiceTotal) {
  // The caller vouches for size, because every read of the image is checked against it. LoadWave's
  // report names these bytes only as coming from memory.
  return LoadWave(sound, size, static_cast<const BYTE*>(image), voiceTotal);
}

HRESULT ZarnSoundBuffer::LoadFromResource(ZarnSound* sound, const char* resourceName,
                                          int voiceTotal) {
  if (!resourceName) return E_INVALIDARG;
  HMODULE module = GetModuleHandleA(nullptr);
  // Looks for a resource of type "WAV" in the program's own executable. A missing or unloadable
  // resource returns E_FAIL with no report.
  HRSRC found = FindResourceA(module, resourceName, "WAV");
  if (!found) return E_FAIL;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return E_FAIL;
  const void* data = LockResource(loaded);
  if (!data) return E_FAIL;
  auto report = zarn::LoadReport::Bytes("sound", "resource \"" + std::string(resourceName) + "\"");
  // The resource's size bounds every read of the image.
  return Reported(
      LoadWave(sound, SizeofResource(module, found), static_cast<const BYTE*>(data), voiceTotal),
      report);
}

HRESULT ZarnSoundBuffer::LoadWave(ZarnSound* sound, DWORD size, const BYTE* image, int voiceTotal) {
  // Any earlier sound or stream is dropped before anything is checked, so even a refused load
  // leaves the old sound gone.
  Release();
  if (!image || !sound) return E_INVALIDARG;
  if (!sound->device) return DSERR_UNINITIALIZED;
  // Streaming buffers load only through Load, which opens the file as a stream.
  if (streaming) return E_INVALIDARG;
  // LoadFromMemory and the other loaders come through here, and name what they read instead.
  auto report = zarn::LoadReport::Bytes("sound", "from memory");
  owner = sound;
  voiceCount = voiceTotal < 1 ? 1 : voiceTotal;
  currentVoice = 0;

  MemorySource source(image, size);
  WaveLayout layout;
  HRESULT hr = ParseWave(source, &layout);
  if (FAILED(hr)) return Reported(RefusedWave(hr, source), report);
  hr = CreateVoiceBuffers(layout.dataSize, &layout.format, voiceCount);
  if (FAILED(hr)) return Reported(RefusedVoices(hr, layout.dataSize), report);
  // Samples go into voice 0 before it is duplicated. Duplicates share that buffer's memory, so
  // every copy plays the same samples without another write.
  hr = WriteVoiceData(image + layout.dataOffset, layout.dataSize);
  if (FAILED(hr)) return hr;
  for (int i = 1; i < voiceCount; ++i) {
    hr = sound->device->DuplicateSoundBuffer(voices[0], &voices[i]);
    if (FAILED(hr)) {
      voices[i] = nullptr;
      return hr;
    }
    if (use3D) {
      // Each duplicate gets its own 3-D interface, so every voice can sit at its own position.
      hr = voices[i]->QueryInterface(IID_IDirectSound3DBuffer,
                                     reinterpret_cast<void**>(&voices3D[i]));
      if (FAILED(hr)) {
        voices3D[i] = nullptr;
        return hr;
      }
    }
  }
  return DS_OK;
}

HRESULT ZarnSoundBuffer::CreateVoiceBuffers(DWORD bytes, const WAVEFORMATEX* format,
                                            int voiceTotal) {
  if (!owner || !owner->device || !format) return DSERR_UNINITIALIZED;
  FreeVoices();
  voiceCount = voiceTotal < 1 ? 1 : voiceTotal;
  // The () zeroes each array, so after a partial failure FreeVoices finds null entries and skips
  // them.
  voices = new (std::nothrow) IDirectSoundBuffer*[voiceCount]();
  if (!voices) return E_OUTOFMEMORY;
  if (use3D) {
    voices3D = new (std::nothrow) IDirectSound3DBuffer*[voiceCount]();
    if (!voices3D) return E_OUTOFMEMORY;
  }
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DSBUFFERDESC);
  // Streaming flags take precedence over 3-D ones, though EnableStreaming and Enable3D refuse each
  // other anyway.
  desc.dwFlags = streaming ? kStreamFlags : use3D ? k3DFlags : kPlainFlags;
  desc.dwBufferBytes = bytes;
  WAVEFORMATEX copy = *format;
  desc.lpwfxFormat = &copy;
  HRESULT hr = owner->device->CreateSoundBuffer(&desc, &voices[0], nullptr);
  if (FAILED(hr)) {
    voices[0] = nullptr;
    return hr;
  }
  if (use3D) {
    hr =
        voices[0]->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&voices3D[0]));
    if (FAILED(hr)) {
      voices3D[0] = nullptr;
      return hr;
    }
  }
  return DS_OK;
}

HRESULT ZarnSoundBuffer::WriteVoiceData(const BYTE* samples, DWORD length) {
  if (!voices || !voices[0]) return DSERR_UNINITIALIZED;
  if (!samples) return E_INVALIDARG;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // With DSBLOCK_ENTIREBUFFER, the offset and size are ignored and the whole buffer comes back.
  HRESULT hr = voices[0]->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER);
  if (FAILED(hr)) return hr;
  // Never more than the caller has, should the buffer be larger.
  DWORD first = std::min(bytes1, length);
  DWORD second = std::min(bytes2, length - first);
  std::memcpy(part1, samples, first);
  if (part2 && second) std::memcpy(part2, samples + first, second);
  hr = voices[0]->Unlock(part1, bytes1, part2, bytes2);
  return FAILED(hr) ? hr : DS_OK;
}

IDirectSoundBuffer* ZarnSoundBuffer::GetFreeVoice() {
  // Picks a voice in rotation. The current voice is used if it is idle; if it is playing, the next
  // one takes its place, and if that one is playing too it is stopped, rewound and reused.
  // Example: with 3 voices all playing and currentVoice 0, voice 1 is cut off and returned. A
  // single voice that is still playing gives null, so the play is refused.
  if (!voices || currentVoice < 0 || currentVoice >= voiceCount || !voices[currentVoice])
    return nullptr;
  IDirectSoundBuffer* candidate = voices[currentVoice];
  DWORD status = 0;
  // A status that cannot be read counts as idle.
  if (FAILED(candidate->GetStatus(&status))) status = 0;
  if (status & DSBSTATUS_PLAYING) {
    if (voiceCount < 2) return nullptr;
    currentVoice = (currentVoice + 1) % voiceCount;
    candidate = voices[currentVoice];
    if (!candidate) return nullptr;
    if (FAILED(candidate->GetStatus(&status))) status = 0;
    if (status & DSBSTATUS_PLAYING) {
      candidate->Stop();
      candidate->SetCurrentPosition(0);
    }
  }
  // A lost buffer is restored before use; one that cannot be restored is not returned.
  if ((status & DSBSTATUS_BUFFERLOST) && FAILED(candidate->Restore())) return nullptr;
  return candidate;
}

HRESULT ZarnSoundBuffer::Play(DWORD flags) {
  if (!owner) return DSERR_UNINITIALIZED;
  // While the device is disabled, every play succeeds in silence.
  if (owner->disabled) return DS_OK;
  IDirectSoundBuffer* voice = GetFreeVoice();
  if (!voice) return DSERR_ALLOCATED;
  if (streaming) {
    // For a stream, the caller's flags only say whether the file loops (nonzero means loop). The
    // device buffer always loops, because the ring is refilled while it plays.
    playFlags = flags;
    flags = DSBPLAY_LOOPING;
    HRESULT hr = RestartStream();
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = voice->Play(0, 0, flags);
  return FAILED(hr) ? hr : DS_OK;
}

HRESULT ZarnSoundBuffer::PlayWithSettings(DWORD flags, LONG pan, LONG volume, DWORD frequency) {
  if (!owner) return DSERR_UNINITIALIZED;
  if (owner->disabled) return DS_OK;
  IDirectSoundBuffer* voice = GetFreeVoice();
  if (!voice) return DSERR_ALLOCATED;
  // The settings apply to the chosen voice only and stay with it for later plays. k3DFlags has no
  // pan control, so on a 3-D buffer SetPan fails and nothing plays.
  HRESULT hr = voice->SetPan(pan);
  if (FAILED(hr)) return hr;
  hr = voice->SetVolume(volume);
  if (FAILED(hr)) return hr;
  hr = voice->SetFrequency(frequency);
  if (FAILED(hr)) return hr;
  if (streaming) {
    playFlags = flags;
    flags = DSBPLAY_LOOPING;
    hr = RestartStream();
    if (FAILED(hr)) return hr;
  }
  hr = voice->Play(0, 0, flags);
  return FAILED(hr) ? hr : DS_OK;
}

HRESULT ZarnSoundBuffer::Play3D(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD flags) {
  if (!owner) return DSERR_UNINITIALIZED;
  if (owner->disabled) return DS_OK;
  if (!voices3D) return DSERR_UNINITIALIZED;
  IDirectSoundBuffer* voice = GetFreeVoice();
  if (!voice) return DSERR_ALLOCATED;
  // currentVoice now names the voice GetFreeVoice chose, so this is that voice's 3-D interface.
  IDirectSound3DBuffer* voice3D = voices3D[currentVoice];
  if (!voice3D) return DSERR_UNINITIALIZED;
  HRESULT hr = voice3D->SetPosition(x, y, z, DS3D_IMMEDIATE);
  if (FAILED(hr)) return hr;
  hr = voice->Play(0, 0, flags);
  return FAILED(hr) ? hr : DS_OK;
}

HRESULT ZarnSoundBuffer::Stop() {
  if (!owner || !voices) return DSERR_UNINITIALIZED;
  // Every voice is stopped and rewound; the first failure returns at once.
  for (int i = 0; i < voiceCount; ++i) {
    if (!voices[i]) continue;
    HRESULT hr = voices[i]->Stop();
    if (hr != DS_OK) return hr;
    hr = voices[i]->SetCurrentPosition(0);
    if (hr != DS_OK) return hr;
  }
  return DS_OK;
}

void ZarnSoundBuffer::SetVolume(LONG volume) {
  if (!voices) return;
  for (int i = 0; i < voiceCount; ++i)
    if (voices[i]) voices[i]->SetVolume(volume);
}

void ZarnSoundBuffer::SetPan(LONG pan) {
  if (!voices) return;
  for (int i = 0; i < voiceCount; ++i)
    if (voices[i]) voices[i]->SetPan(pan);
}

int ZarnSoundBuffer::GetPlayingCount() {
  if (!voices) return 0;
  int playing = 0;
  for (int i = 0; i < voiceCount; ++i) {
    DWORD status = 0;
    if (voices[i] && SUCCEEDED(voices[i]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING))
      ++playing;
  }
  return playing;
}

HRESULT ZarnSoundBuffer::SetCone(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD insideAngle,
                                 DWORD outsideAngle, LONG outsideVolume) {
  // Needs ZarnSound::Enable3D. The settings are deferred on each voice and take effect together at
  // one CommitDeferredSettings on the owner's listener; Set3DParameters below works the same way.
  if (!owner || !voices3D || !owner->listener) return DSERR_UNINITIALIZED;
  for (int i = 0; i < voiceCount; ++i) {
    IDirectSound3DBuffer* v = voices3D[i];
    if (!v) continue;
    HRESULT hr = v->SetConeOrientation(x, y, z, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
    hr = v->SetConeAngles(insideAngle, outsideAngle, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
    hr = v->SetConeOutsideVolume(outsideVolume, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
  }
  return owner->listener->CommitDeferredSettings();
}

HRESULT ZarnSoundBuffer::Set3DParameters(DWORD mode, D3DVALUE minDistance, D3DVALUE maxDistance,
                                         D3DVALUE vx, D3DVALUE vy, D3DVALUE vz) {
  if (!owner || !voices3D || !owner->listener) return DSERR_UNINITIALIZED;
  for (int i = 0; i < voiceCount; ++i) {
    IDirectSound3DBuffer* v = voices3D[i];
    if (!v) continue;
    HRESULT hr = v->SetMode(mode, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
    hr = v->SetMinDistance(minDistance, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
    hr = v->SetMaxDistance(maxDistance, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
    hr = v->SetVelocity(vx, vy, vz, DS3D_DEFERRED);
    if (FAILED(hr)) return hr;
  }
  return owner->listener->CommitDeferredSettings();
}

// ---------------------------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------------------------

HRESULT ZarnSoundBuffer::OpenStream(ZarnSound* sound, FILE* file) {
  // Release closes any stream this buffer held before it takes the new file. Until stream is set,
  // each early exit must close the file itself.
  Release();
  if (!sound) {
    std::fclose(file);
    return E_INVALIDARG;
  }
  if (!sound->device) {
    std::fclose(file);
    return DSERR_UNINITIALIZED;
  }
  // From here the file is the stream's, closed by Release whatever happens.
  stream = file;
  owner = sound;
  voiceCount = 1;
  currentVoice = 0;
  endPlaying = 0;
  endBlock = kNoEndBlock;
  fillBlock = 0;

  FileSource source(file);
  WaveLayout layout;
  HRESULT hr = ParseWave(source, &layout);
  if (FAILED(hr)) return RefusedWave(hr, source);
  // Blocks of whole frames, so the ring wraps between frames.
  if (layout.format.nBlockAlign == 0 || blockSize % layout.format.nBlockAlign != 0)
    return E_INVALIDARG;
  // Example: 16-bit stereo frames are 4 bytes, so a block size of 4096 passes the test above and
  // 4098 is refused.
  dataStart = static_cast<long>(layout.dataOffset);
  dataLength = layout.dataSize;
  dataPosition = 0;
  // ParseWave has moved the file position, so it is set to the first sample before the ring is
  // filled.
  if (std::fseek(stream, dataStart, SEEK_SET) != 0) return E_FAIL;
  hr = CreateVoiceBuffers(static_cast<DWORD>(blockSize) * blockCount, &layout.format, 1);
  if (FAILED(hr)) return RefusedVoices(hr, layout.dataSize);
  // All blocks are filled now, so the first Play starts with a full ring.
  for (int block = 0; block < blockCount; ++block) {
    hr = FillStreamBlock(static_cast<BYTE>(block));
    if (FAILED(hr)) return hr;
  }
  return DS_OK;
}

DWORD ZarnSoundBuffer::ReadStreamData(BYTE* out, DWORD count) {
  // Only the data chunk: whatever follows it in the file is not sound.
  DWORD want = std::min(count, dataLength - dataPosition);
  // Example: with dataLength 10000 and dataPosition 9000, a request for 4096 reads at most 1000.
  // At the end of the data want is 0 and nothing is read.
  DWORD got = want ? static_cast<DWORD>(std::fread(out, 1, want, stream)) : 0;
  dataPosition += got;
  return got;
}

// A new play of a stream starts at the start of its data.
HRESULT ZarnSoundBuffer::RestartStream() {
  // Rewinds both the file and the device buffer, clears the end mark and refills every block, so a
  // replay never hears what the last play left in the ring.
  if (!stream || !voices || !voices[0]) return DSERR_UNINITIALIZED;
  if (std::fseek(stream, dataStart, SEEK_SET) != 0) return E_FAIL;
  dataPosition = 0;
  endBlock = kNoEndBlock;
  endPlaying = 0;
  fillBlock = 0;
  HRESULT hr = voices[0]->SetCurrentPosition(0);
  if (FAILED(hr)) return hr;
  for (int block = 0; block < blockCount; ++block) {
    hr = FillStreamBlock(static_cast<BYTE>(block));
    if (FAILED(hr)) return hr;
  }
  return DS_OK;
}

HRESULT ZarnSoundBuffer::FillStreamBlock(BYTE block) {
  if (!streaming || !voices || !voices[0] || !stream) return DSERR_UNINITIALIZED;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // Blocks tile the ring exactly, so a one-block lock never wraps and only part1 needs filling.
  HRESULT hr = voices[0]->Lock(static_cast<DWORD>(block) * blockSize, blockSize, &part1, &bytes1,
                               &part2, &bytes2, 0);
  if (FAILED(hr)) return hr;
  BYTE* out = static_cast<BYTE*>(part1);
  DWORD got = ReadStreamData(out, bytes1);
  // When playFlags is set, the block is completed from the data's start, again and again for data
  // shorter than a block. The dataLength test stops an empty data chunk from looping forever.
  if (got < bytes1 && playFlags) {
    // Looping: on from the start of the data, as often as a short file needs.
    while (got < bytes1 && dataLength > 0 && std::fseek(stream, dataStart, SEEK_SET) == 0) {
      dataPosition = 0;
      DWORD more = ReadStreamData(out + got, bytes1 - got);
      if (more == 0) break;
      got += more;
    }
  }
  if (got < bytes1) {
    // Silence for the format: 16-bit samples are signed; 8-bit ones hold their last level.
    WAVEFORMATEX format{};
    voices[0]->GetFormat(&format, sizeof(format), nullptr);
    BYTE pad = format.wBitsPerSample == 8 ? (got ? out[got - 1] : 0x80) : 0x00;
    std::memset(out + got, pad, bytes1 - got);
    // The first short block of a non-looping play marks the end. endOffset is the ring byte where
    // the sound stops, and endAhead is its distance ahead of the play cursor.
    if (!playFlags && endBlock == kNoEndBlock) {
      endBlock = block;
      endPlaying = 0;
      endOffset = static_cast<DWORD>(block) * blockSize + got;
      const DWORD ring = static_cast<DWORD>(blockSize) * blockCount;
      DWORD play = 0;
      if (FAILED(voices[0]->GetCurrentPosition(&play, nullptr))) play = 0;
      // Example: a ring of 32768 with the end in block 3 after 1000 bytes gives endOffset 13288.
      // With the play cursor at 30000, endAhead is (13288 + 32768 - 30000) % 32768 = 16056.
      endAhead = (endOffset + ring - play % ring) % ring;
      if (endAhead == 0) endAhead = ring;  // the whole lap is still to come
    }
  }
  voices[0]->Unlock(part1, bytes1, part2, bytes2);
  return DS_OK;
}

// Must be called more often than the ring takes to play once. It refills the blocks from fillBlock
// up to the one holding the write cursor, one per call unless fillAll is set. It returns 1, a
// success code other than DS_OK, once a non-looping stream's end has played and its voices are
// stopped.
HRESULT ZarnSoundBuffer::UpdateStream(BOOL fillAll) {
  if (!streaming || !voices || !voices[0]) return DSERR_UNINITIALIZED;
  DWORD play = 0, write = 0;
  HRESULT hr = voices[0]->GetCurrentPosition(&play, &write);
  if (FAILED(hr)) return hr;
  // Blocks behind the write cursor's block have already played and can be rewritten.
  const BYTE cursorBlock = static_cast<BYTE>(write / blockSize);
  if (endBlock != kNoEndBlock) {
    if (cursorBlock == endBlock) endPlaying = 1;
    // The end has played once the play cursor has reached or passed its byte.
    const DWORD ring = static_cast<DWORD>(blockSize) * blockCount;
    // ahead only shrinks while the play cursor nears the end, and it jumps up once the cursor
    // passes it. Example: endAhead is 8288 after a cursor at 5000; a cursor at 14000 then gives
    // 32056 > 8288, so the stream stops.
    DWORD ahead = (endOffset + ring - play % ring) % ring;
    if (ahead == 0 || ahead > endAhead) {
      endPlaying = 1;
      Stop();
      return 1;
    }
    endAhead = ahead;
  }
  while (fillBlock != cursorBlock) {
    hr = FillStreamBlock(fillBlock);
    if (FAILED(hr)) return hr;
    char text[64];
    // Traces each refill to the debugger.
    std::snprintf(text, sizeof(text), "PlayPos:%i\tFillPos:%i\tEndPos:%i\n",
                  static_cast<int>(cursorBlock), static_cast<int>(fillBlock),
                  static_cast<int>(endBlock));
    OutputDebugStringA(text);
    // Wraps at blockCount: with 8 blocks, block 7 is followed by block 0.
    fillBlock = static_cast<BYTE>(fillBlock + 1 == blockCount ? 0 : fillBlock + 1);
    if (!fillAll) break;
  }
  return DS_OK;
}
