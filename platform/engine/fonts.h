// Fonts from font files: a face of a font file opened by path or from bytes in
// memory, the installed font fontconfig chooses for a family name, the engine
// font realised from a face for a height, an escapement, a weight and a slant
// (its metrics block, its transform, and glyph images and outlines made when a
// driver asks for them), and strings laid out along the font's baseline, as an
// application's text reaches the engine.
//
// Device space has y pointing down. The font transform maps the face's notional
// units, taken with y pointing down as well (a glyph's ascent is negative), to
// device pixels: an upright font of em height h and units per em u has
// eM11 = eM22 = h / u; an escapement of a degrees (counter-clockwise on the page)
// gives eM11 = eM22 = cos(a) h / u, eM12 = -sin(a) h / u and eM21 = sin(a) h / u.
// A font widened w times (its asked average width over the face's own) has its
// first row (eM11, eM12) w times as long.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ddi.h"
#include "platform/engine/objects.h"

namespace platform::engine {

// The largest em height the engine realises, in pixels (some 35 cm at 600 pixels
// to the inch). A glyph of a rotated face of that size still fits the rasteriser
// and its image stays within some tens of megabytes.
constexpr LONG kMaxEmHeight = 8191;

// A glyph image: rows of (width + 7) / 8 bytes, top row first, the leftmost pixel
// in the high bit, and the offset from the glyph's position to its top left pixel.
struct GlyphImage {
  POINTL origin = {0, 0};
  SIZEL size = {0, 0};
  std::vector<BYTE> rows;
};

// What a realised font's glyphs come from. Glyph handles are the face's glyph
// indices. Calls may come from any thread.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual ULONG GlyphCount() const = 0;
  // The glyph of a character; 0, the face's missing-character glyph, when the
  // face has none for it.
  virtual HGLYPH GlyphOf(char32_t c) const = 0;
  // The glyph's metrics in device pixels: fxD, fxA, fxAB, fxInkTop, fxInkBottom
  // along the baseline and ptqD, the advance on the device (gdf and rclInk are
  // left alone). False when the face has no such glyph.
  [[nodiscard]] virtual bool Metrics(HGLYPH hg, GLYPHDATA* data) const = 0;
  // The glyph's one-bit image, turned and sized as the font is. A glyph without
  // ink (a blank) is one blank pixel at the glyph's position.
  [[nodiscard]] virtual bool Image(HGLYPH hg, GlyphImage* image) const = 0;
  // The glyph's outline in device pixels relative to its position, each contour
  // a closed subpath, quadratic curves raised to cubic Béziers.
  [[nodiscard]] virtual bool Outline(HGLYPH hg, Path* outline) const = 0;
};

// One face of a font file, shared by its copies and by the fonts realised from
// it. Opening the same file and face again gives the same face (the same
// TrueType identity).
class FontFile {
 public:
  FontFile();  // no face: valid() is false
  // Face `index` of the font file at the native path. valid() is false when the
  // file cannot be read or is not a font FreeType knows.
  static FontFile Open(const std::string& path, int index = 0);
  // Face `index` of a font file held in memory (a font embedded in a document).
  static FontFile OpenMemory(std::vector<BYTE> bytes, int index = 0);

  bool valid() const;
  const std::string& path() const;  // empty for a face from memory
  int index() const;
  // The face's family name (its English name where the face has one).
  std::u16string family() const;

  struct Impl;
  // The engine's own record of the face (font_face.h).
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

// The installed font file and face fontconfig matches best to a family name, a
// weight (FW_*, 0: normal) and a slant, preferring outline fonts. Generic names
// ("Sans", "Serif", "Monospace") and the usual office family names map as
// fontconfig's own configuration maps them. Japanese faces of the print system
// ("ＭＳ ゴシック", "ＭＳ 明朝", their proportional forms, or any family name
// in Japanese) ask for an installed Japanese gothic or mincho face. A leading
// "@" (the vertical form of a face) is not part of the name looked up. valid()
// is false when fontconfig has no font at all.
FontFile FindFontFile(std::u16string_view family, LONG weight = FW_NORMAL, bool italic = false);

// What an application asks for when it selects a font.
struct FontRequest {
  std::u16string family;    // a leading "@" names the vertical form; the names keep it
  LONG emHeight = 0;        // pixels, 1 to kMaxEmHeight
  LONG escapement = 0;      // tenths of a degree, counter-clockwise
  LONG weight = FW_NORMAL;  // FW_*; 0 is normal
  bool italic = false;
  // The average character width in pixels, up to kMaxEmHeight: the glyphs are
  // widened or narrowed along the baseline to it. 0: the face's own proportions.
  LONG width = 0;
  SIZE resolution = {0, 0};  // the device's pixels per inch (FONTOBJ sizLogResPpi)
};

// Realises the face for the request: the metrics block from the face (its family,
// style, full and unique names, units per em, italic and weight, widths, font
// box), the font type (FO_TYPE_TRUETYPE for every outline face, with FO_CFF and
// FO_POSTSCRIPT for PostScript outlines), FO_SIM_BOLD when bold (weight 600 or
// more) is asked of a face lighter than that, FO_SIM_ITALIC when italic is asked
// of an upright face, a new realisation identity, the face's TrueType identity,
// the transform (see above), and a glyph source that makes glyph images and
// outlines with the simulations applied. False, with `font` left alone, for an
// invalid face, a face without outlines or a height out of range.
[[nodiscard]] bool RealizeFont(const FontFile& file, const FontRequest& request, Font* font);
// The same with the face FindFontFile gives for the request's family.
[[nodiscard]] bool RealizeFont(const FontRequest& request, Font* font);

// A string laid out on a realised font: glyph positions along the baseline from
// the origin, each advance turned by the font's escapement and positions rounded
// to whole pixels, as the engine places glyphs by default.
struct TextLayout {
  TextString string;     // the positions, the text, the background box
  PointD advance{0, 0};  // from the origin to where a following string would start
};

// UTF-16 text, one glyph per character (a surrogate pair is one character, so
// the text may then be longer than the glyph count). The string keeps the text
// and has SO_FLAG_DEFAULT_PLACEMENT, SO_HORIZONTAL or SO_VERTICAL (with
// SO_REVERSED right to left or upwards) when the baseline runs along an axis, and
// the code page of the face's character set (932 for a Japanese face, 1252 for
// a Latin one); its background box holds the cells of all its characters (the
// face's ascent to its descent along the whole advance). False for a font without
// a glyph source.
[[nodiscard]] bool LayoutText(const Font& font, std::u16string_view text, POINTL origin,
                              TextLayout* layout);
// Glyph indices of the face, as an application that shaped its text itself
// gives them: the string has SO_GLYPHINDEX_TEXTOUT and no text.
[[nodiscard]] bool LayoutGlyphs(const Font& font, std::span<const HGLYPH> glyphs, POINTL origin,
                                TextLayout* layout);

// Underline and strike-out of a laid-out string, from the face's positions and
// thicknesses (at least one pixel), along the whole advance. On a horizontal or
// vertical baseline they are rectangles, which the engine hands to the driver as
// the text call's extra rectangles; on any other baseline they are the closed
// subpaths of `path`, which the engine fills with the text's brush.
struct TextLines {
  std::vector<RECTL> rects;
  Path path;
};
TextLines MakeTextLines(const Font& font, const TextLayout& layout, POINTL origin, bool underline,
                        bool strikeout);

}  // namespace platform::engine
