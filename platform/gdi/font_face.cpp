/*
 * Turns a logical font into a FreeType face at a pixel size and renders its Latin-1 characters as
 * one-bit masks. Open walks the files from Candidates in order: the asked family if fontconfig
 * really has it, then the fallback family through fontconfig, then fixed fallback paths. It keeps
 * the first scalable face with a Unicode charmap, derives pixel sizes from the face's metrics, and
 * shares one FontFace per file and size through a map that lives as long as the process. GlyphOf
 * renders each character once, on first use, and keeps it; Advance and TextWidth add up those kept
 * advances.
 */
#include "gdi/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace zarn::gdi {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr int kDefaultCellHeight = 16;

// One FreeType library for the whole process, made on first use; when initialisation fails it
// stays null and every Open returns null.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

struct FaceFile {
  std::string path;
  int index = 0;
};

// Fontconfig's best match, taken only when it is the family asked for: its substitutes
// differ from machine to machine.
bool MatchFamily(const std::string& family, int weight, bool italic, FaceFile* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool found = false;
  FcChar8* name = nullptr;
  // A match may carry several family names; any one of them equal to the request, ignoring case,
  // counts.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
      found = true;
      break;
    }
  }
  FcChar8* file = nullptr;
  int index = 0;
  FcBool scalable = FcTrue;
  // A match that does not say whether it is scalable counts as scalable, because `scalable` starts
  // true.
  FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
  if (found && scalable && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    out->path = reinterpret_cast<const char*>(file);
    // FC_INDEX picks the face inside a collection file; without it `out->index` keeps the value it
    // already had.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out->index = index;
  } else {
    // A bitmap-only match, or one without a file, is refused just like a different family.
    found = false;
  }
  FcPatternDestroy(match);
  return found;
}

// Where the fallback family lives when fontconfig cannot say.
FaceFile FallbackFile(int weight, bool italic) {
  static const char* const kFiles[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
  };
  // The index has 2 for weight 600 or more and 1 for italic: weight 700 italic gives 3, the bold
  // oblique file.
  return FaceFile{kFiles[(weight >= 600 ? 2 : 0) + (italic ? 1 : 0)], 0};
}

// The candidate files for a logical font, best first.
std::vector<FaceFile> Candidates(const LOGFONTA& font, int weight, bool italic) {
  // lfFaceName need not be terminated: copying at most LF_FACESIZE characters into a zeroed buffer
  // one longer always leaves a terminator.
  char face[LF_FACESIZE + 1] = {};
  for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face[i] = font.lfFaceName[i];
  using Key = std::tuple<std::string, int, bool>;
  static auto* cache = new std::map<Key, std::vector<FaceFile>>;  // lives as long as the process
  Key key{face, weight, italic};
  auto it = cache->find(key);
  // The cached list is returned by value.
  if (it != cache->end()) return it->second;
  std::vector<FaceFile> files;
  FaceFile f;
  // An empty face name goes straight to the fallbacks.
  if (face[0] && MatchFamily(face, weight, italic, &f)) files.push_back(f);
  if (MatchFamily(kFallbackFamily, weight, italic, &f)) files.push_back(f);
  files.push_back(FallbackFile(weight, italic));
  // The regular fallback file comes last, so a missing bold or oblique file still leaves one more
  // path to try.
  files.push_back(FallbackFile(400, false));
  (*cache)[key] = files;
  return files;
}

}  // namespace

FontFace::~FontFace() {
  if (face_) FT_Done_Face(face_);
}

std::shared_ptr<FontFace> FontFace::Open(const LOGFONTA& font) {
  // Both sizes are checked by magnitude before any file is opened; the sign of lfHeight is read
  // again below.
  int64_t height = std::llabs(static_cast<int64_t>(font.lfHeight));
  int64_t width = std::llabs(static_cast<int64_t>(font.lfWidth));
  if (height > kMaxFontPixels || width > kMaxFontPixels) return nullptr;
  FT_Library library = Library();
  if (!library) return nullptr;
  // A weight of 0 or less means FW_NORMAL and anything above 1000 becomes 1000; this clamped value
  // is also part of the candidate cache key.
  int weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<int>(font.lfWeight, 1000);
  bool italic = font.lfItalic != 0;

  FT_Face face = nullptr;
  std::string path;
  for (const FaceFile& f : Candidates(font, weight, italic)) {
    if (FT_New_Face(library, f.path.c_str(), f.index, &face) == 0) {
      if (FT_IS_SCALABLE(face) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        path = f.path;
        break;
      }
      FT_Done_Face(face);
    }
    // Reset after each failed candidate, so running out of candidates leaves `face` null.
    face = nullptr;
  }
  if (!face) return nullptr;

  // A positive height is the cell (ascent and descent), a negative one the em, 0 the default.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  // A nonzero usWinAscent makes both Windows metrics count; otherwise FreeType's ascender and its
  // negated descender are used.
  double ascender = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  double descender = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
  // A face whose metrics add up to 0 or less gets an 80/20 split of the em.
  if (ascender + descender <= 0) {
    ascender = units * 0.8;
    descender = units * 0.2;
  }
  int64_t ppem;
  if (font.lfHeight < 0) {
    ppem = height;
  } else {
    int64_t cell = font.lfHeight == 0 ? kDefaultCellHeight : height;
    // Example: lfHeight 16, 2048 units, ascent 1901 and descent 483 give 16 * 2048 / 2384 ≈ 13.75,
    // rounded to 14 pixels per em.
    ppem = std::llround(cell * units / (ascender + descender));
  }
  // At least 1 pixel, since a tiny cell can round to 0.
  ppem = std::max<int64_t>(ppem, 1);
  int64_t xppem = ppem;
  if (width > 0) {
    double average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
    // Example: width 8 with xAvgCharWidth 1024 and 2048 units gives 8 * 2048 / 1024 = 16
    // horizontal pixels per em; the result is held to 1..4096.
    xppem = std::clamp<int64_t>(std::llround(width * units / average), 1, 4 * kMaxFontPixels);
  }

  using Key = std::tuple<std::string, int64_t, int64_t>;
  static auto* shared = new std::map<Key, std::shared_ptr<FontFace>>;  // as long as the process
  // Shared by file and both pixel sizes, not by the logical font, so different LOGFONTs that come
  // out at the same size share one glyph cache.
  Key key{path, xppem, ppem};
  auto it = shared->find(key);
  if (it != shared->end()) {
    // The face opened here is closed; the shared FontFace keeps its own.
    FT_Done_Face(face);
    return it->second;
  }
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::shared_ptr<FontFace> result(new FontFace());
  result->face_ = face;
  result->file_ = path;
  // Font units scale to pixels: with the example above, 1901 * 14 / 2048 ≈ 13 and 483 * 14 / 2048
  // ≈ 3, a height of 16.
  result->ascent_ = static_cast<int>(std::lround(ascender * ppem / units));
  result->descent_ = static_cast<int>(std::lround(descender * ppem / units));
  (*shared)[key] = result;
  return result;
}

const FontFace::Glyph& FontFace::GlyphOf(unsigned char c) {
  Glyph& g = glyphs_[c];
  // Marked as loaded before rendering, so a glyph that fails to load stays all zeros and is never
  // tried again.
  if (loaded_[c]) return g;
  loaded_[c] = true;
  FT_UInt index = FT_Get_Char_Index(face_, c);  // Latin-1 is the start of Unicode
  if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
    return g;
  FT_GlyphSlot slot = face_->glyph;
  // The advance is 26.6 fixed point and adding 32 rounds it: 600 becomes (632 >> 6) = 9 pixels.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bm = slot->bitmap;
  // A bitmap that is not one bit per pixel, or an empty one such as a space, keeps only its
  // advance.
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
  // A negative pitch means the rows are stored bottom-up; row y is then read from rows - 1 - y, so
  // `bits` is always top-down.
  int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* row =
        bm.buffer + static_cast<ptrdiff_t>(bm.pitch < 0 ? g.rows - 1 - y : y) * pitch;
    // Bit 7 of each byte is the leftmost pixel: x = 9 reads byte 1, bit 6.
    for (int x = 0; x < g.width; ++x)
      g.bits[static_cast<size_t>(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return g;
}

int FontFace::TextWidth(const char* text, int length) {
  int width = 0;
  // Each byte counts as one Latin-1 character; a glyph renders the first time it is measured.
  for (int i = 0; i < length; ++i) width += Advance(static_cast<unsigned char>(text[i]));
  return width;
}

}  // namespace zarn::gdi
