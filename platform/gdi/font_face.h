// One font face at one size, rendered by FreeType without antialiasing. Faces are found
// through fontconfig by family name; a family that is not installed falls back to DejaVu
// Sans, so that the same font files give the same pixels everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"

struct FT_FaceRec_;

namespace zarn::gdi {

// Larger fonts are refused: a glyph of such a size would be a huge allocation.
constexpr int kMaxFontPixels = 1024;

class FontFace {
 public:
  struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;            // pen movement
    std::vector<uint8_t> bits;  // rows * width, 1 where the glyph paints
  };

  // The face and size the logical font asks for; shared with every font that asks the same.
  // Null when no font file can be loaded or the size is refused.
  static std::shared_ptr<FontFace> Open(const LOGFONTA& font);

  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int Height() const { return ascent_ + descent_; }
  const std::string& File() const { return file_; }

  // Characters are Latin-1.
  const Glyph& GlyphOf(unsigned char c);
  int Advance(unsigned char c) { return GlyphOf(c).advance; }
  int TextWidth(const char* text, int length);

 private:
  FontFace() = default;

  FT_FaceRec_* face_ = nullptr;
  std::string file_;
  int ascent_ = 0;
  int descent_ = 0;
  Glyph glyphs_[256];
  bool loaded_[256] = {};
};

}  // namespace zarn::gdi
