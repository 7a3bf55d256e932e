// Glyphs of a realised font, made from the face's outlines: each glyph is loaded
// in font units, emboldened and slanted when the font simulates bold or italic,
// scaled and turned into device pixels, then rendered one bit deep (a pixel is
// set when its centre lies inside the glyph) or handed out as its outline.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <limits>

#include "platform/engine/font_face.h"

namespace platform::engine {

namespace {

// The slant of simulated italics: a shear of tan 12 degrees.
constexpr double kObliqueShear = 0.2126;
// A glyph image is refused beyond this size each way (the rasteriser's limit)
// or beyond this many bytes.
constexpr long kMaxImageSide = 32767;
constexpr std::size_t kMaxImageBytes = 64u << 20;

// The glyph's outline in font units, sheared for italics, scaled (widened along
// the baseline) and turned into pixels in 26.6 with y pointing up (FreeType's
// orientation); the advance in font units.
struct LoadedGlyph {
  FT_Outline* outline = nullptr;  // the face's glyph slot: valid while the lock is held
  double advance = 0;
  // The ink box along the baseline, in font units with y up (sheared, before
  // scaling and turning); empty for a glyph without ink.
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool ink = false;
};

class FaceGlyphs final : public GlyphSource {
 public:
  FaceGlyphs(std::shared_ptr<FontFile::Impl> file, const GlyphStyle& style)
      : file_(std::move(file)), style_(style) {
    // Simulated bold widens each stroke by a 24th of the em, and each advance with it.
    strength_ = style_.bold ? std::max<FT_Pos>(file_->face->units_per_EM / 24, 1) : 0;
  }

  ULONG GlyphCount() const override {
    return static_cast<ULONG>(std::max<FT_Long>(file_->face->num_glyphs, 0));
  }

  HGLYPH GlyphOf(char32_t c) const override {
    std::lock_guard<std::mutex> guard(file_->lock);
    FT_UInt index = FT_Get_Char_Index(file_->face, c);
    // Symbol faces map their characters at U+F000 and above.
    if (index == 0 && file_->symbol && c < 0x100)
      index = FT_Get_Char_Index(file_->face, 0xF000 + c);
    return index;
  }

  bool Metrics(HGLYPH hg, GLYPHDATA* data) const override {
    std::lock_guard<std::mutex> guard(file_->lock);
    LoadedGlyph g;
    if (!Load(hg, &g)) return false;
    double s = style_.scale;
    double sx = s * style_.widen;
    double advance = g.advance * sx;
    data->fxD = ToFix(advance);
    data->fxA = ToFix(g.xMin * sx);
    data->fxAB = ToFix(g.xMax * sx);
    data->fxInkTop = ToFix(g.yMax * s);
    data->fxInkBottom = ToFix(g.yMin * s);
    // The advance on the device (y down) in 32.32 fixed point.
    data->ptqD.x.QuadPart = std::llround(advance * style_.cos * 4294967296.0);
    data->ptqD.y.QuadPart = std::llround(-advance * style_.sin * 4294967296.0);
    return true;
  }

  bool Image(HGLYPH hg, GlyphImage* image) const override {
    std::lock_guard<std::mutex> guard(file_->lock);
    LoadedGlyph g;
    if (!Load(hg, &g)) return false;
    FT_Outline* outline = g.outline;
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    if (!g.ink || box.xMax <= box.xMin || box.yMax <= box.yMin) {
      *image = GlyphImage{{0, 0}, {1, 1}, {0}};
      return true;
    }
    long left = static_cast<long>(std::floor(box.xMin / 64.0));
    long right = static_cast<long>(std::ceil(box.xMax / 64.0));
    long bottom = static_cast<long>(std::floor(box.yMin / 64.0));
    long top = static_cast<long>(std::ceil(box.yMax / 64.0));
    long width = right - left;
    long height = top - bottom;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    std::size_t pitch = (static_cast<std::size_t>(width) + 7) / 8;
    if (pitch * static_cast<std::size_t>(height) > kMaxImageBytes) return false;
    image->origin = {static_cast<LONG>(left), static_cast<LONG>(-top)};
    image->size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    image->rows.assign(pitch * static_cast<std::size_t>(height), 0);
    FT_Outline_Translate(outline, -left * 64, -bottom * 64);
    // A positive pitch puts the top row first, the leftmost pixel in the high bit.
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = static_cast<int>(pitch);
    bitmap.buffer = image->rows.data();
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    return FT_Outline_Get_Bitmap(file_->library, outline, &bitmap) == 0;
  }

  bool Outline(HGLYPH hg, Path* path) const override {
    std::lock_guard<std::mutex> guard(file_->lock);
    LoadedGlyph g;
    if (!Load(hg, &g)) return false;
    Builder b{path};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Builder::MoveTo;
    funcs.line_to = &Builder::LineTo;
    funcs.conic_to = &Builder::ConicTo;
    funcs.cubic_to = &Builder::CubicTo;
    if (FT_Outline_Decompose(g.outline, &funcs, &b) != 0) return false;
    if (b.open) path->Close();
    return true;
  }

 private:
  // A path from FreeType's contours: 26.6 with y up becomes pixels with y down;
  // each contour is closed; a quadratic curve becomes the cubic with the same shape.
  struct Builder {
    Path* path;
    bool open = false;
    double x = 0, y = 0;  // the current point, in pixels

    static double X(const FT_Vector* v) { return v->x / 64.0; }
    static double Y(const FT_Vector* v) { return -v->y / 64.0; }
    static int MoveTo(const FT_Vector* to, void* user) {
      auto* b = static_cast<Builder*>(user);
      if (b->open) b->path->Close();
      b->x = X(to);
      b->y = Y(to);
      b->path->MoveTo(b->x, b->y);
      b->open = true;
      return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
      auto* b = static_cast<Builder*>(user);
      b->x = X(to);
      b->y = Y(to);
      b->path->LineTo(b->x, b->y);
      return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
      auto* b = static_cast<Builder*>(user);
      double cx = X(control), cy = Y(control), ex = X(to), ey = Y(to);
      b->path->BezierTo(b->x + 2.0 / 3 * (cx - b->x), b->y + 2.0 / 3 * (cy - b->y),
                        ex + 2.0 / 3 * (cx - ex), ey + 2.0 / 3 * (cy - ey), ex, ey);
      b->x = ex;
      b->y = ey;
      return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
      auto* b = static_cast<Builder*>(user);
      b->x = X(to);
      b->y = Y(to);
      b->path->BezierTo(X(c1), Y(c1), X(c2), Y(c2), b->x, b->y);
      return 0;
    }
  };

  // Loads the glyph into the face's slot and turns its outline into pixels. The
  // face's lock must be held.
  bool Load(HGLYPH hg, LoadedGlyph* g) const {
    FT_Face face = file_->face;
    if (hg >= GlyphCount()) return false;
    if (FT_Load_Glyph(face, hg, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline* outline = &slot->outline;
    g->outline = outline;
    g->advance = static_cast<double>(slot->metrics.horiAdvance);
    if (outline->n_points > 0 && strength_ > 0) {
      if (FT_Outline_EmboldenXY(outline, strength_, strength_) != 0) return false;
    }
    if (strength_ > 0) g->advance += static_cast<double>(strength_);
    g->xMin = g->yMin = std::numeric_limits<double>::max();
    g->xMax = g->yMax = std::numeric_limits<double>::lowest();
    double k = style_.italic ? kObliqueShear : 0;
    double m = style_.scale * 64;
    for (short i = 0; i < outline->n_points; ++i) {
      FT_Vector& p = outline->points[i];
      double x = static_cast<double>(p.x) + k * static_cast<double>(p.y);
      double y = static_cast<double>(p.y);
      g->xMin = std::min(g->xMin, x);
      g->xMax = std::max(g->xMax, x);
      g->yMin = std::min(g->yMin, y);
      g->yMax = std::max(g->yMax, y);
      x *= style_.widen;
      p.x = static_cast<FT_Pos>(std::llround(m * (style_.cos * x - style_.sin * y)));
      p.y = static_cast<FT_Pos>(std::llround(m * (style_.sin * x + style_.cos * y)));
    }
    g->ink = outline->n_points > 0;
    if (!g->ink) g->xMin = g->xMax = g->yMin = g->yMax = 0;
    return true;
  }

  std::shared_ptr<FontFile::Impl> file_;
  GlyphStyle style_;
  FT_Pos strength_ = 0;
};

}  // namespace

std::shared_ptr<const GlyphSource> MakeFaceGlyphs(std::shared_ptr<FontFile::Impl> file,
                                                  const GlyphStyle& style) {
  return std::make_shared<FaceGlyphs>(std::move(file), style);
}

}  // namespace platform::engine
