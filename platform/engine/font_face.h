// What the engine's font files share and the drivers never see: the FreeType face
// behind a FontFile, with what the engine reads of it once when it is opened.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/fonts.h"

namespace platform::engine {

struct FontFile::Impl {
  FT_Library library = nullptr;  // one per face: FreeType libraries are not shared across threads
  FT_Face face = nullptr;
  std::vector<BYTE> bytes;  // a face from memory: FreeType reads them for the face's life
  std::string path;
  int index = 0;
  ULONG identity = 0;  // the TrueType identity of the fonts realised from the face
  // The face's Unicode characters when it has a Unicode character map; else its
  // symbol map, whose characters lie at U+F000 and above.
  bool symbol = false;
  char32_t firstChar = 0;
  char32_t lastChar = 0;
  // FreeType faces serve one caller at a time; every use of `face` holds this.
  std::mutex lock;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();
};

// An SFNT name of the face (platform 3, in UTF-16): the US English one when the
// face has it, else the first of any language; empty when there is none.
std::u16string SfntName(FT_Face face, FT_UShort nameId);

// FreeType's own text of a face (family_name, style_name: Latin-1) as UTF-16.
std::u16string Latin1ToWide(const char* text);

// ---------------------------------------------------------------------------
// Realisation.

// What the engine reads of a face for its fonts' metrics blocks, in font units.
struct FaceMetrics {
  IFIMETRICS ifi{};
  std::u16string family, style, face, unique;
  bool postscript = false;  // CFF or Type 1 outlines
  bool japanese = false;    // the face covers the Japanese code page
};
// Reads the face's metrics; the face's lock must be held. `vertical`: the names
// get the "@" of the vertical form.
FaceMetrics ReadFaceMetrics(const FontFile::Impl& file, bool vertical);

// Glyphs of a face for one realisation: `scale` pixels per font unit (`widen`
// times as many along the baseline), turned by the escapement (cosine and sine),
// with the simulations.
struct GlyphStyle {
  double scale = 1;
  double widen = 1;
  double cos = 1;
  double sin = 0;
  bool bold = false;
  bool italic = false;
};
std::shared_ptr<const GlyphSource> MakeFaceGlyphs(std::shared_ptr<FontFile::Impl> file,
                                                  const GlyphStyle& style);

}  // namespace platform::engine
