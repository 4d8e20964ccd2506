// Real picture files, as Debian's packages ship them or ImageMagick writes them, read here and
// by an independent decoder (stb_image, SDL's BMP loader, SDL2_image, libjpeg-turbo itself):
// the same pixels, and the files they reject refused here too. Files that are not installed
// are skipped.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "HeadlessDisplay.h"
#include "JpegFiles.h"
#include "PictureFixtures.h"
#include "StbImage.h"
#include "TempDir.h"
#include "image/ZarnImage.h"

namespace {

using test_support::TempDir;

const std::string kPixbuf = "/usr/libexec/installed-tests/gdk-pixbuf/";
const std::string kPixbufImages = kPixbuf + "test-images/";
const std::string kSdlImage = "/usr/libexec/installed-tests/SDL2_image/";
const std::string kGoImage = "/usr/share/gocode/src/golang.org/x/image/testdata/";

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Bytes Load(const std::string& path) { return test_support::ReadFileBytes(path); }

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // top row first; empty: refused
};

// RefPng: the PNG beside the file (its name + ".ref.png"), the picture as the test suite that
// ships the file expects it, read by stb_image.
enum class Reference { Stb, SdlBmp, SdlImage, Libjpeg, RefPng };

Picture ByReference(Reference reference, const std::string& path) {
  Picture p;
  if (reference == Reference::Stb || reference == Reference::RefPng) {
    Bytes file = Load(reference == Reference::RefPng ? path + ".ref.png" : path);
    p.rgb = StbDecode(file, &p.width, &p.height);
    return p;
  }
  if (reference == Reference::Libjpeg) {
    p.rgb = jpegfiles::Decode(Load(path), &p.width, &p.height);
    return p;
  }
  SDL_Surface* loaded =
      reference == Reference::SdlBmp ? SDL_LoadBMP(path.c_str()) : IMG_Load(path.c_str());
  if (!loaded) return p;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return p;
  p.width = rgb->w;
  p.height = rgb->h;
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) +
                                                        y * rgb->pitch);
    for (int x = 0; x < rgb->w; ++x) p.rgb.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(rgb);
  return p;
}

// Ours, on a display of the given format.
Picture Ours(IDirectDraw7* dd, const std::string& path, int imageType) {
  Picture p;
  ZarnImage image;
  IDirectDrawSurface7* s = image.ReadImage(dd, path.c_str(), 1, imageType);
  if (!s) return p;
  SurfacePixels pixels = ReadSurface(s);
  s->Release();
  p.width = pixels.width;
  p.height = pixels.height;
  p.rgb = pixels.raw;
  return p;
}

enum class Expect {
  Same,             // the same pixels
  Refused,          // both refuse it
  OursOnlyRefuses,  // refused here by design, though the reference reads it
};

struct Sample {
  std::string path;
  int imageType;  // 0: recognised by content
  Reference reference;
  Expect expect;
  int display = 32;  // 555 for 16-bit sources: both sides cut to 5 bits per channel
};

std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class SamplesTest : public ::testing::Test {
 protected:
  void Check(const std::vector<Sample>& samples) {
    int checked = 0;
    for (const auto& s : samples) {
      if (!Exists(s.path)) continue;
      SCOPED_TRACE(Name(s.path));
      ++checked;
      HeadlessDisplay display(s.display);
      ASSERT_NE(display.dd(), nullptr);
      Picture ours = Ours(display.dd(), s.path, s.imageType);
      Picture theirs = ByReference(s.reference, s.path);
      switch (s.expect) {
        case Expect::Same:
          ASSERT_FALSE(theirs.rgb.empty()) << "the reference refuses it";
          ASSERT_FALSE(ours.rgb.empty()) << "refused here";
          EXPECT_EQ(ours.width, theirs.width);
          EXPECT_EQ(ours.height, theirs.height);
          EXPECT_EQ(ours.rgb, PixelsOf(theirs.rgb, s.display));
          break;
        case Expect::Refused:
          EXPECT_TRUE(theirs.rgb.empty()) << "the reference reads it";
          EXPECT_TRUE(ours.rgb.empty());
          break;
        case Expect::OursOnlyRefuses:
          EXPECT_FALSE(theirs.rgb.empty());
          EXPECT_TRUE(ours.rgb.empty());
          break;
      }
    }
    if (checked == 0) GTEST_SKIP() << "no sample files installed";
  }
};

TEST_F(SamplesTest, Bmp) {
  const std::string bad = kPixbufImages + "fail/";
  const std::string modified = kPixbufImages + "randomly-modified/";
  Check({
      {modified + "valid.1.bmp", 0, Reference::Stb, Expect::Same},
      {kSdlImage + "sample.bmp", 0, Reference::Stb, Expect::Same},
      {kSdlImage + "palette.bmp", 0, Reference::Stb, Expect::Same},
      {kGoImage + "colormap.bmp", 0, Reference::Stb, Expect::Same},
      {kGoImage + "video-001.bmp", 0, Reference::Stb, Expect::Same},
      // Bit fields and top-down rows are refused here by design.
      {kGoImage + "yellow_rose-small.bmp", 0, Reference::Stb, Expect::OursOnlyRefuses},
      {kGoImage + "yellow_rose-small-v5.bmp", 0, Reference::Stb, Expect::OursOnlyRefuses},
      {kSdlImage + "svg.bmp", 0, Reference::Stb, Expect::OursOnlyRefuses},
      {kPixbufImages + "reftests/mandatory-bitmasks.bmp", 0, Reference::Stb, Expect::Refused},
      {kPixbuf + "cve-2015-4491.bmp", 0, Reference::Stb, Expect::Refused},
      {bad + "bug777315.bmp", 0, Reference::Stb, Expect::Refused},
      {bad + "invalid.1.bmp", 0, Reference::Stb, Expect::Refused},
      {modified + "bmp-line-overflow.bmp", 0, Reference::Stb, Expect::Refused},
      {modified + "bug775242.bmp", 0, Reference::Stb, Expect::Refused},
      {bad + "bug776694.bmp", 0, Reference::Stb, Expect::Refused},
  });
}

TEST_F(SamplesTest, BmpDamagedBeyondTheReferences) {
  // Files whose damage some decoders let pass: never a crash here, whatever the result.
  const std::string modified = kPixbufImages + "randomly-modified/";
  for (const std::string& path : {modified + "decodecolormap.bmp", kPixbuf + "cve-2015-4491.bmp"}) {
    if (!Exists(path)) continue;
    HeadlessDisplay display(32);
    Ours(display.dd(), path, 0);
  }
}

TEST_F(SamplesTest, Tga) {
  const std::string logo = kPixbufImages + "reftests/tga/gtk-logo-";
  std::vector<Sample> samples;
  // Against the pictures gdk-pixbuf's own tests expect: stb_image ignores the descriptor's
  // right-to-left bit, and so shows the "right" files mirrored.
  for (const char* corner : {"bottom-left", "bottom-right", "top-left", "top-right"}) {
    for (const char* kind :
         {"24bpp", "32bpp", "cmap-8bpp", "cmap-rle-8bpp", "gray-8bpp", "gray-16bpp",
          "gray-rle-8bpp", "gray-rle-16bpp", "rle-24bpp", "rle-32bpp"})
      samples.push_back({logo + kind + "-" + corner + ".tga", 0, Reference::RefPng, Expect::Same});
    // These carry no footer: read when named.
    samples.push_back({logo + "16bpp-" + corner + ".tga", 3, Reference::RefPng, Expect::Same, 555});
  }
  const std::string bad = kPixbufImages + "fail/";
  const std::string modified = kPixbufImages + "randomly-modified/";
  const std::vector<Sample> others = {
      {kSdlImage + "sample.tga", 0, Reference::Stb, Expect::Same},
      {modified + "valid.1.tga", 3, Reference::Stb, Expect::Same},
      {modified + "valid.2.tga", 3, Reference::Stb, Expect::Same},
      {kPixbufImages + "reftests/rle-too-many-pixels.tga", 3, Reference::Stb, Expect::Same},
      {kPixbufImages + "reftests/rle-too-many-pixels-2.tga", 3, Reference::Stb, Expect::Same},
      {bad + "colormap-image-without-colormap.tga", 0, Reference::Stb, Expect::Refused},
      {bad + "empty-file.tga", 3, Reference::Stb, Expect::Refused},
      {bad + "DoS.tga", 3, Reference::Stb, Expect::Refused},
      {bad + "overflow.tga", 3, Reference::Stb, Expect::Refused},
  };
  samples.insert(samples.end(), others.begin(), others.end());
  Check(samples);
}

TEST_F(SamplesTest, Jpeg) {
  const std::string modified = kPixbufImages + "randomly-modified/";
  Check({
      {kSdlImage + "sample.jpg", 0, Reference::Libjpeg, Expect::Same},
      {kPixbufImages + "reftests/cat.jpg", 5, Reference::Libjpeg, Expect::Same},
      {modified + "valid.1.jpeg", 5, Reference::Libjpeg, Expect::Same},
      {modified + "valid.2.jpeg", 5, Reference::Libjpeg, Expect::Same},
      {kPixbuf + "dpi.jpeg", 5, Reference::Libjpeg, Expect::Same},  // pixel size, not density
      {kPixbuf + "icc-profile.jpeg", 5, Reference::Libjpeg, Expect::Same},
      {kPixbuf + "premature-end.jpg", 5, Reference::Libjpeg, Expect::Refused},  // CMYK
      {kGoImage + "go-turns-two-280x360.jpeg", 5, Reference::Libjpeg, Expect::Same},
      {kPixbufImages + "fail/CVE-2017-2862.jpg", 5, Reference::Libjpeg, Expect::Refused},
  });
}

TEST_F(SamplesTest, JpegAgainstAnotherDecoder) {
  // stb_image's inverse transform and upsampling differ from libjpeg's by a few levels; the
  // pictures must still agree closely everywhere.
  const std::string path = kSdlImage + "sample.jpg";
  if (!Exists(path)) GTEST_SKIP() << "no sample file installed";
  HeadlessDisplay display(32);
  Picture ours = Ours(display.dd(), path, 0);
  Picture theirs = ByReference(Reference::Stb, path);
  ASSERT_EQ(ours.rgb.size(), theirs.rgb.size());
  double total = 0;
  for (size_t i = 0; i < ours.rgb.size(); ++i)
    for (int shift : {0, 8, 16})
      total += std::abs(int(ours.rgb[i] >> shift & 0xFF) - int(theirs.rgb[i] >> shift & 0xFF));
  EXPECT_LT(total / (3.0 * ours.rgb.size()), 3.0);
}

TEST_F(SamplesTest, Pcx) {
  Check({{kSdlImage + "sample.pcx", 0, Reference::SdlImage, Expect::Same}});
}

// No Debian package ships RLE8 BMPs, PCX files with a palette or PSD files: ImageMagick
// writes them here from its built-in pictures.
class GeneratedSamplesTest : public SamplesTest {
 protected:
  void SetUp() override {
    if (!Exists(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // arguments end in the output's format prefix (such as "BMP3:") or a space.
  std::string Make(const std::string& name, const std::string& arguments) {
    std::string path = dir.Path(name);
    std::string command = kConvert + " " + arguments + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !Exists(path)) return "";
    return path;
  }
  const std::string kConvert = "/usr/bin/convert";
  TempDir dir;
};

TEST_F(GeneratedSamplesTest, EachLayoutAgainstItsReference) {
  const struct {
    const char* name;
    const char* arguments;
    int imageType;
    Reference reference;
  } made[] = {
      {"rle8.bmp", "rose: -colors 200 -compress RLE BMP3:", 0, Reference::SdlBmp},
      {"raw8.bmp", "rose: -colors 100 -compress none BMP3:", 0, Reference::Stb},
      {"logo24.bmp", "logo: -compress none BMP3:", 0, Reference::Stb},
      {"v5rle8.bmp", "wizard: -resize 50% -type palette BMP:", 0, Reference::SdlBmp},
      {"rle.tga", "rose: -compress RLE ", 3, Reference::Stb},
      {"mapped.tga", "rose: -type palette ", 3, Reference::Stb},
      {"palette.pcx", "rose: -type palette ", 0, Reference::SdlImage},
      {"rgb.pcx", "granite: -type truecolor ", 0, Reference::SdlImage},
      {"raw.psd", "rose: ", 0, Reference::Stb},
      {"packbits.psd", "rose: -compress RLE ", 0, Reference::Stb},
      {"alpha.psd", "rose: -alpha set -compress RLE ", 0, Reference::Stb},
      {"progressive.jpg", "logo: -interlace JPEG -quality 85 ", 0, Reference::Libjpeg},
      {"grey.jpg", "wizard: -colorspace gray ", 0, Reference::Libjpeg},
  };
  std::vector<Sample> samples;
  for (const auto& m : made) {
    std::string path = Make(m.name, m.arguments);
    ASSERT_FALSE(path.empty()) << m.name;
    samples.push_back({path, m.imageType, m.reference, Expect::Same});
  }
  Check(samples);
}

}  // namespace
