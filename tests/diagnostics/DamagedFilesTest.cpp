// A file that cannot be read is named on the debugger output with the reason, in one line, by
// every reader of outside data: pictures (the games' road, through the surface creators),
// sounds, maps and alpha masks, from a named file or from bytes without a name.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "SoundTestSupport.h"
#include "TempDir.h"
#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "image/ZarnFile.h"
#include "map/ZarnMap.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"

namespace {

using test_support::TempDir;

// A fresh machine for each case, so that no line was told before it: made before the objects
// that live on it.
struct FreshMachine {
  FreshMachine() { zarn::testing::UseHeadless(); }
};
// Each case builds its own Machine, so whatever a previous case printed cannot carry over into the
// next one. The base FreshMachine is built before any member, because C++ builds base classes
// first and then members in declaration order (window, screen, sound, dir). The sound device is
// created in the constructor body, after window exists.
struct Machine : FreshMachine {
  Machine() : window(soundtest::MakeWindow()) { sound.Create(window, FALSE); }
  HWND window;
  ZarnScreen screen;
  ZarnSound sound;
  TempDir dir;
};

// A 24-bit picture as the games' files are: the landscape's 640 x 480.
Bytes Landscape() {
  // 640 * 3 * 480 = 921,600 bytes of pixel data, all 0x55. Each row is 1,920 bytes, a multiple of
  // four, so no row padding is needed.
  Bmp b;
  b.width = 640;
  b.height = 480;
  b.data = Bytes(640 * 3 * 480, 0x55);
  return b.Build();
}
// Keeps the first length bytes. Every caller passes a length shorter than the file, so here it
// only truncates.
Bytes Cut(Bytes file, size_t length) {
  file.resize(length);
  return file;
}
// One row high with 64 bytes of data whatever the width, so only depth, width and colour count
// vary. Bits 4 gives the unsupported depth. Width 16,385 at 24 bits gives too large: its row alone
// would need 49,155 bytes, yet the expected reason is the size, not the short data. clrUsed 257 at
// 8 bits gives damaged data.
Bytes BmpWith(int bits, int width, uint32_t colours) {
  Bmp b;
  b.bits = bits;
  b.width = width;
  b.height = 1;
  b.clrUsed = colours;
  b.data = Bytes(64, 0);
  return b.Build();
}
// A JPEG whose start of frame claims 4000 x 4000.
Bytes LyingJpeg() {
  Bytes f = jpegfiles::Encode(16, 16, std::vector<uint32_t>(256, 0x336699), 90);
  // Scans for the first start-of-frame marker FF C0. After it come two length bytes and one
  // precision byte, then the height at i+5..i+6 and the width at i+7..i+8, both big-endian. The
  // bound i + 8 < size keeps f[i + 8] inside the file. 4000 >> 8 is 15 and 4000 & 0xFF is 160, and
  // 15 * 256 + 160 = 4000 for both sides.
  for (size_t i = 0; i + 8 < f.size(); ++i) {
    if (f[i] == 0xFF && f[i + 1] == 0xC0) {
      f[i + 5] = f[i + 7] = 4000 >> 8;
      f[i + 6] = f[i + 8] = 4000 & 0xFF;
      break;
    }
  }
  return f;
}
// A JPEG whose scan header names a component the frame does not have.
Bytes BadScanJpeg() {
  Bytes f = jpegfiles::Encode(16, 16, std::vector<uint32_t>(256, 0x336699), 90);
  // Finds the first start-of-scan marker FF DA. After two length bytes and the component count,
  // i+5 is the first component selector, the byte overwritten. The bound keeps f[i + 5] inside the
  // file.
  for (size_t i = 0; i + 5 < f.size(); ++i) {
    if (f[i] == 0xFF && f[i + 1] == 0xDA) {
      f[i + 5] = 77;
      break;
    }
  }
  return f;
}
// Only the format tag is varied: the cases use 1 for integer samples and 3 for floating-point
// ones. The data is 64 zero bytes unless a case supplies its own.
Bytes Wave(uint16_t tag, Bytes data = Bytes(64, 0)) {
  soundtest::WaveParts w;
  w.tag = tag;
  w.data = std::move(data);
  return soundtest::MakeWave(w);
}
Bytes Ints(std::initializer_list<int32_t> values) {
  Bytes b;
  // Each value goes through AppendLe32 as a 32-bit word. A negative value passes the unsigned cast
  // first, so -2 becomes 0xFFFFFFFE.
  for (int32_t v : values) test_support::AppendLe32(b, static_cast<uint32_t>(v));
  return b;
}

// name labels failures through SCOPED_TRACE. load both performs the load and returns the exact
// debugger text expected, so a case can put the path it wrote into its own expectation.
struct Case {
  const char* name;
  // Loads through the machine and returns the line expected, its file's path filled in.
  std::function<std::string(Machine&)> load;
};

// Wraps the path in double quotes as the messages print it, so a.bmp becomes "a.bmp".
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Writes bytes to stream.bin in the case's directory, opens it for binary reading and hands the
// FILE* to open. If fopen fails, open receives null. Only a non-null handle is closed, and open's
// line is returned.
template <typename Open>
std::string WithStream(Machine& m, const Bytes& bytes, Open open) {
  FILE* f = std::fopen(m.dir.Write("stream.bin", bytes).c_str(), "rb");
  std::string line = open(f);
  if (f) std::fclose(f);
  return line;
}

// Returns Create's result unchanged. The cases treat 1 as loaded, so failures are checked with
// EXPECT_NE against 1 and the good picture with EXPECT_EQ.
int LoadPicture(Machine& m, const std::string& path) {
  ZarnSurface s;
  return s.Create(&m.screen, path.c_str(), 1);
}

TEST(DamagedFiles, EachReaderNamesTheFileAndWhy) {
  // Comparison is exact, so any extra, missing or reordered text fails a case. Each case expects
  // one newline-ended line, except the not-a-picture case, where the image reader's own message
  // comes first.
  const std::vector<Case> cases = {
      // Pictures, by name, as the games load them.
      {"landscape cut after 2,000 bytes",
       [](Machine& m) {
         const std::string path = m.dir.Write("landskap.bmp", Cut(Landscape(), 2000));
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": cut short\n";
       }},
      {"4-bit BMP",
       [](Machine& m) {
         const std::string path = m.dir.Write("four.bmp", BmpWith(4, 2, 0));
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": unsupported type or depth\n";
       }},
      {"BMP wider than the display holds",
       [](Machine& m) {
         const std::string path = m.dir.Write("wide.bmp", BmpWith(24, 16385, 0));
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": too large\n";
       }},
      {"8-bit BMP of 257 colours",
       [](Machine& m) {
         const std::string path = m.dir.Write("colours.bmp", BmpWith(8, 2, 257));
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": damaged data\n";
       }},
      {"not a picture: the unsupported-type message, then the line",
       [](Machine& m) {
         // Five bytes of text, too short and unlike any picture header.
         const std::string path = m.dir.Write("notes.bmp", {'n', 'o', 't', 'e', 's'});
         EXPECT_NE(LoadPicture(m, path), 1);
         return "Error: ZarnImage - Unsupported Image type.\ncannot load picture " + Quoted(path) +
                ": unsupported type or depth\n";
       }},
      {"JPEG whose header claims more blocks than its data holds",
       [](Machine& m) {
         const std::string path = m.dir.Write("lying.jpg", LyingJpeg());
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": cut short\n";
       }},
      {"JPEG with a damaged scan header",
       [](Machine& m) {
         const std::string path = m.dir.Write("scan.jpg", BadScanJpeg());
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot load picture " + Quoted(path) + ": damaged data\n";
       }},
      {"missing picture: the file service says it",
       [](Machine& m) {
         // Only a path, with nothing written, so the open fails and the reason is the system's
         // text for a missing file.
         const std::string path = m.dir.Path("missing.bmp");
         EXPECT_NE(LoadPicture(m, path), 1);
         return "cannot open " + Quoted(path) + ": No such file or directory\n";
       }},
      // Pictures from bytes without a name.
      {"picture from memory",
       [](Machine& m) {
         const Bytes file = Cut(Landscape(), 2000);
         ZarnSurface s;
         // The size is cast to LONG for this overload's length argument. With no path to name, the
         // line says "from memory".
         EXPECT_NE(s.Create(&m.screen, static_cast<LONG>(file.size()), file.data(), 1), 1);
         return std::string("cannot load picture from memory: cut short\n");
       }},
      {"picture from a stream",
       [](Machine& m) {
         return WithStream(m, BmpWith(4, 2, 0), [&m](FILE* f) {
           ZarnSurface s;
           EXPECT_NE(s.Create(&m.screen, 0, f, 1), 1);
           return std::string("cannot load picture from a stream: unsupported type or depth\n");
         });
       }},
      {"picture from an open file",
       [](Machine& m) {
         const std::string path = m.dir.Write("open.bmp", BmpWith(24, 16385, 0));
         ZarnFile file;
         // OpenRead returns 0 for the file just written. The surface then reads from the open
         // ZarnFile, and the line says "an open file" rather than the path.
         EXPECT_EQ(file.OpenRead(path.c_str()), 0);
         ZarnSurface s;
         EXPECT_NE(s.Create(&m.screen, 0, &file, 1), 1);
         return std::string("cannot load picture from an open file: too large\n");
       }},
      // Sounds.
      {"missing sound",
       [](Machine& m) {
         const std::string path = m.dir.Path("moo.wav");
         ZarnSoundBuffer b;
         // The return codes differ by case: E_FAIL for a missing file, E_NOTIMPL for
         // floating-point samples, DSERR_BADFORMAT for junk in memory, and any failure for a cut
         // file. The debugger line carries the reason.
         EXPECT_EQ(b.Load(&m.sound, path.c_str(), 1), E_FAIL);
         return "cannot open " + Quoted(path) + ": No such file or directory\n";
       }},
      {"sound of floating-point samples",
       [](Machine& m) {
         const std::string path = m.dir.Write("float.wav", Wave(3));
         ZarnSoundBuffer b;
         EXPECT_EQ(b.Load(&m.sound, path.c_str(), 1), E_NOTIMPL);
         return "cannot load sound " + Quoted(path) + ": unsupported type or depth\n";
       }},
      {"sound cut before its data",
       [](Machine& m) {
         const std::string path = m.dir.Write("cut.wav", Cut(Wave(1), 40));
         ZarnSoundBuffer b;
         EXPECT_TRUE(FAILED(b.Load(&m.sound, path.c_str(), 1)));
         return "cannot load sound " + Quoted(path) + ": cut short\n";
       }},
      {"sound of one byte's data, shorter than a frame",
       [](Machine& m) {
         // The data is the single byte 7; the expected reason counts it as cut short, not damaged.
         const std::string path = m.dir.Write("byte.wav", Wave(1, {7}));
         ZarnSoundBuffer b;
         EXPECT_TRUE(FAILED(b.Load(&m.sound, path.c_str(), 1)));
         return "cannot load sound " + Quoted(path) + ": cut short\n";
       }},
      {"sound from memory that is no WAV image",
       [](Machine& m) {
         const Bytes junk(64, 'x');
         ZarnSoundBuffer b;
         EXPECT_EQ(b.LoadFromMemory(&m.sound, 64, junk.data(), 1), DSERR_BADFORMAT);
         return std::string("cannot load sound from memory: unsupported type or depth\n");
       }},
      {"sound from a stream",
       [](Machine& m) {
         return WithStream(m, Wave(3), [&m](FILE* f) {
           ZarnSoundBuffer b;
           EXPECT_EQ(b.LoadFromStream(&m.sound, 0, f, 1), E_NOTIMPL);
           return std::string("cannot load sound from a stream: unsupported type or depth\n");
         });
       }},
      {"sound from an open file",
       [](Machine& m) {
         const std::string path = m.dir.Write("open.wav", Cut(Wave(1), 40));
         ZarnFile file;
         EXPECT_EQ(file.OpenRead(path.c_str()), 0);
         ZarnSoundBuffer b;
         EXPECT_TRUE(FAILED(b.LoadFromFile(&m.sound, 0, &file, 1)));
         return std::string("cannot load sound from an open file: cut short\n");
       }},
      {"sound resource",
       [](Machine& m) {
         // static keeps the bytes alive after the lambda returns, since AddResource receives only
         // a pointer and a size.
         static const Bytes cut = Cut(Wave(1), 40);
         zarn::testing::AddResource("MOO", "WAV", 0, cut.data(), cut.size());
         ZarnSoundBuffer b;
         EXPECT_TRUE(FAILED(b.LoadFromResource(&m.sound, "MOO", 1)));
         return std::string("cannot load sound resource \"MOO\": cut short\n");
       }},
      // Maps.
      {"missing map",
       [](Machine& m) {
         const std::string path = m.dir.Path("karta.map");
         ZarnMap map(nullptr, nullptr);
         EXPECT_EQ(map.Load(path.c_str()), 0);
         return "cannot open " + Quoted(path) + ": No such file or directory\n";
       }},
      {"map with fewer cells than its header says",
       [](Machine& m) {
         // The map cases put the width first: a negative first value is the negative-width case.
         // Reading the first two values as width and height, 2 x 2 needs four cells, but only
         // three (1, 2, 3) follow.
         const std::string path = m.dir.Write("karta.map", Ints({2, 2, 1, 2, 3}));
         ZarnMap map(nullptr, nullptr);
         EXPECT_EQ(map.Load(path.c_str()), 0);
         return "cannot load map " + Quoted(path) + ": cut short\n";
       }},
      {"map of a negative width",
       [](Machine& m) {
         // -2 is written as 0xFFFFFFFE and is expected to be reported as damaged data, not as cut
         // short.
         const std::string path = m.dir.Write("karta.map", Ints({-2, 1, 1, 2}));
         ZarnMap map(nullptr, nullptr);
         EXPECT_EQ(map.Load(path.c_str()), 0);
         return "cannot load map " + Quoted(path) + ": damaged data\n";
       }},
      {"map from a stream",
       [](Machine& m) {
         // A single value, so the header stops after its first word.
         return WithStream(m, Ints({1}), [](FILE* f) {
           ZarnMap map(nullptr, nullptr);
           EXPECT_EQ(map.ReadFrom(f), 0);
           return std::string("cannot load map from a stream: cut short\n");
         });
       }},
      // Alpha masks of a 4 x 4 surface.
      {"missing alpha mask",
       [](Machine& m) {
         const std::string path = m.dir.Path("mask.bin");
         ZarnSurface s;
         EXPECT_EQ(s.Create(&m.screen, 4, 4, 1), DD_OK);
         EXPECT_EQ(s.LoadAlphaMask(path.c_str()), 0);
         return "cannot open " + Quoted(path) + ": No such file or directory\n";
       }},
      {"alpha mask cut inside its header",
       [](Machine& m) {
         // Five bytes: one full word holding 4, then one byte of the next, so the file ends inside
         // the header's second value.
         const std::string path = m.dir.Write("mask.bin", {4, 0, 0, 0, 4});
         ZarnSurface s;
         EXPECT_EQ(s.Create(&m.screen, 4, 4, 1), DD_OK);
         EXPECT_EQ(s.LoadAlphaMask(path.c_str()), 0);
         return "cannot load alpha mask " + Quoted(path) + ": cut short\n";
       }},
      {"alpha mask of another size",
       [](Machine& m) {
         // The header's second value, 2, differs from the 4 x 4 surface created just before.
         const std::string path = m.dir.Write("mask.bin", Ints({4, 2, 0, 0}));
         ZarnSurface s;
         EXPECT_EQ(s.Create(&m.screen, 4, 4, 1), DD_OK);
         EXPECT_EQ(s.LoadAlphaMask(path.c_str()), 0);
         return "cannot load alpha mask " + Quoted(path) +
                ": does not fit what it is loaded into\n";
       }},
  };
  // For each case a new Machine is built, then TakeDebugOutput drains whatever setup printed, so
  // only the load's own output is compared. SCOPED_TRACE adds the case name to any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    zarn::testing::TakeDebugOutput();
    const std::string expected = c.load(m);
    EXPECT_EQ(zarn::testing::TakeDebugOutput(), expected);
  }
}

// A file loaded again and again is named once a run; what loads says nothing.
TEST(DamagedFiles, EachFileIsNamedOnce) {
  // One machine for every round, so all six loads share one run.
  Machine m;
  const std::string cut = m.dir.Write("landskap.bmp", Cut(Landscape(), 2000));
  const std::string good = m.dir.Write("good.bmp", Landscape());
  // Drains output from building the machine and writing both files before the loads.
  zarn::testing::TakeDebugOutput();
  // Three rounds of the cut file then the good one make six loads. The expected output is still a
  // single line, so the second and third failures of the same path print nothing and the good file
  // never prints.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(LoadPicture(m, cut), 1);
    EXPECT_EQ(LoadPicture(m, good), 1);
  }
  EXPECT_EQ(zarn::testing::TakeDebugOutput(),
            "cannot load picture " + Quoted(cut) + ": cut short\n");
}

}  // namespace
