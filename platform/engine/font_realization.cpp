// Realising a font from a face: the metrics block, the font object's type,
// simulations and identities, the notional-to-device transform, and the glyph
// source that makes the font's glyphs when a driver asks for them.
#include <cmath>
#include <numbers>

#include "platform/engine/font_face.h"

namespace platform::engine {

namespace {

// The escapement's cosine and sine, exact at quarter turns so that an upright
// or turned font has a transform without stray fractions.
void Direction(LONG tenths, double* c, double* s) {
  LONG a = tenths % 3600;
  if (a < 0) a += 3600;
  switch (a) {
    case 0:
      *c = 1, *s = 0;
      return;
    case 900:
      *c = 0, *s = 1;
      return;
    case 1800:
      *c = -1, *s = 0;
      return;
    case 2700:
      *c = 0, *s = -1;
      return;
    default:
      break;
  }
  double r = a * std::numbers::pi / 1800.0;
  *c = std::cos(r);
  *s = std::sin(r);
}

}  // namespace

bool RealizeFont(const FontFile& file, const FontRequest& request, Font* font) {
  const std::shared_ptr<FontFile::Impl>& f = file.impl();
  if (f == nullptr || request.emHeight < 1 || request.emHeight > kMaxEmHeight) return false;
  if (request.width < 0 || request.width > kMaxEmHeight) return false;
  FaceMetrics m;
  {
    std::lock_guard<std::mutex> guard(f->lock);
    if (!FT_IS_SCALABLE(f->face) || f->face->units_per_EM == 0) return false;
    bool vertical = !request.family.empty() && request.family.front() == u'@';
    m = ReadFaceMetrics(*f, vertical);
  }
  const IFIMETRICS& ifi = m.ifi;
  GlyphStyle style;
  style.scale = static_cast<double>(request.emHeight) / ifi.fwdUnitsPerEm;
  if (request.width > 0 && ifi.fwdAveCharWidth > 0) {
    style.widen = request.width / (ifi.fwdAveCharWidth * style.scale);
  }
  Direction(request.escapement, &style.cos, &style.sin);
  LONG weight = request.weight > 0 ? request.weight : FW_NORMAL;
  style.bold = weight >= 600 && ifi.usWinWeight < 600;
  style.italic = request.italic && !(ifi.fsSelection & FM_SEL_ITALIC);

  Font made;
  made.SetMetrics(ifi, m.family, m.style, m.face, m.unique);
  FLONG type = FO_TYPE_TRUETYPE;
  if (m.postscript) type |= FO_CFF | FO_POSTSCRIPT;
  if (m.japanese) type |= FO_DBCS_FONT;
  if (!m.family.empty() && m.family.front() == u'@') type |= FO_VERT_FACE;
  if (style.bold) type |= FO_SIM_BOLD;
  if (style.italic) type |= FO_SIM_ITALIC;
  made.SetType(type);
  FONTOBJ* fo = made.Get();
  made.SetIdentity(fo->iUniq, f->identity);
  fo->iFile = f->identity;
  fo->sizLogResPpi = request.resolution;
  double widest = ifi.fwdMaxCharInc + (style.bold ? ifi.fwdUnitsPerEm / 24.0 : 0);
  double s = style.scale;
  double sx = s * style.widen;
  fo->cxMax = static_cast<ULONG>(std::ceil(std::max(widest, 0.0) * sx));
  // Notional units with y down to device pixels (fonts.h).
  made.SetTransform(
      Transform::Matrix(static_cast<FLOATL>(sx * style.cos), static_cast<FLOATL>(-sx * style.sin),
                        static_cast<FLOATL>(s * style.sin), static_cast<FLOATL>(s * style.cos)));
  made.SetGlyphSource(MakeFaceGlyphs(f, style));
  *font = std::move(made);
  return true;
}

bool RealizeFont(const FontRequest& request, Font* font) {
  FontFile file = FindFontFile(request.family, request.weight, request.italic);
  return file.valid() && RealizeFont(file, request, font);
}

}  // namespace platform::engine
