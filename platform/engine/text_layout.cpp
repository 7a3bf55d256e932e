// Laying strings out on realised fonts: glyph positions from the glyphs'
// advances along the font's baseline, the string's background box, and its
// underline and strike-out.
#include <algorithm>
#include <cmath>

#include "platform/engine/fonts.h"

namespace platform::engine {

namespace {

// The font's baseline direction and its "up" on the device, as unit vectors,
// and the pixels of one font unit across the baseline.
struct Baseline {
  PointD along{1, 0};
  PointD up{0, -1};
  double scale = 0;
  bool horizontal = true;  // along x
  bool vertical = false;   // along y
};

bool ReadBaseline(const Font& font, Baseline* b) {
  XFORML m{1, 0, 0, 1, 0, 0};
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(font.Get());
  if (pxo == nullptr || XFORMOBJ_iGetXform(pxo, &m) == DDI_ERROR) return false;
  double run = std::hypot(m.eM11, m.eM12);
  b->scale = std::hypot(m.eM21, m.eM22);
  if (!(run > 0) || !(b->scale > 0)) return false;
  b->along = {m.eM11 / run, m.eM12 / run};
  // Notional y points down, so the font's up is the negated second row.
  b->up = {-m.eM21 / b->scale, -m.eM22 / b->scale};
  b->horizontal = m.eM12 == 0;
  b->vertical = m.eM11 == 0;
  return true;
}

// Whole pixels (of a rounded value), held to the device coordinates a FIX can carry: a face with a
// tiny em at a large height puts its glyphs far away, never past the page's range.
LONG Whole(double v) { return static_cast<LONG>(std::clamp(v, -134217727.0, 134217727.0)); }

PointD At(POINTL origin, PointD a, double k, PointD b = {0, 0}) {
  return {origin.x + a.x * k + b.x, origin.y + a.y * k + b.y};
}

// The whole pixels a set of points covers, right and bottom exclusive, at least
// one pixel each way.
RECTL Cover(std::initializer_list<PointD> points, bool round) {
  double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
  for (const PointD& p : points) {
    l = std::min(l, p.x), r = std::max(r, p.x);
    t = std::min(t, p.y), b = std::max(b, p.y);
  }
  auto lo = [round](double v) { return Whole(round ? std::round(v) : std::floor(v)); };
  auto hi = [round](double v) { return Whole(round ? std::round(v) : std::ceil(v)); };
  RECTL rect{lo(l), lo(t), hi(r), hi(b)};
  if (rect.right <= rect.left) rect.right = rect.left + 1;
  if (rect.bottom <= rect.top) rect.bottom = rect.top + 1;
  return rect;
}

// The code page of a face's character set, as STROBJ_dwGetCodePage reports it.
struct CharSetPage {
  BYTE charSet;
  DWORD codePage;
};

// clang-format off
constexpr CharSetPage kCharSetPages[] = {
    {ANSI_CHARSET,        1252},
    {SYMBOL_CHARSET,        42},
    {SHIFTJIS_CHARSET,     932},
    {HANGUL_CHARSET,       949},
    {GB2312_CHARSET,       936},
    {CHINESEBIG5_CHARSET,  950},
};
// clang-format on

DWORD CodePage(const IFIMETRICS* ifi) {
  for (const CharSetPage& c : kCharSetPages) {
    if (ifi != nullptr && ifi->jWinCharSet == c.charSet) return c.codePage;
  }
  return 0;  // the system's ANSI page
}

FLONG Placement(const Baseline& b) {
  FLONG accel = SO_FLAG_DEFAULT_PLACEMENT;
  if (b.horizontal) accel |= SO_HORIZONTAL | (b.along.x < 0 ? SO_REVERSED : 0);
  if (b.vertical) accel |= SO_VERTICAL | (b.along.y < 0 ? SO_REVERSED : 0);
  return accel;
}

bool Layout(const Font& font, std::span<const HGLYPH> glyphs, std::u16string text, FLONG accel,
            POINTL origin, TextLayout* layout) {
  const GlyphSource* source = font.glyphSource();
  Baseline b;
  if (source == nullptr || !ReadBaseline(font, &b)) return false;
  std::vector<GlyphPlacement> placed;
  placed.reserve(glyphs.size());
  double x = 0, y = 0;
  for (HGLYPH hg : glyphs) {
    placed.push_back({hg, {origin.x + Whole(std::round(x)), origin.y + Whole(std::round(y))}});
    GLYPHDATA d{};
    if (!source->Metrics(hg, &d)) continue;  // a glyph the face lacks takes no room
    x += static_cast<double>(d.ptqD.x.QuadPart) / 4294967296.0;
    y += static_cast<double>(d.ptqD.y.QuadPart) / 4294967296.0;
  }
  // The background: the cells from the face's ascent to its descent.
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  double ascent = ifi != nullptr ? ifi->fwdWinAscender * b.scale : 0;
  double descent = ifi != nullptr ? ifi->fwdWinDescender * b.scale : 0;
  PointD advance{x, y};
  RECTL box = Cover({At(origin, b.up, ascent), At(origin, b.up, ascent, advance),
                     At(origin, b.up, -descent), At(origin, b.up, -descent, advance)},
                    false);
  layout->string = TextString(std::move(placed), std::move(text), accel | Placement(b));
  layout->string.SetBackground(box).SetCodePage(CodePage(ifi));
  layout->advance = advance;
  return true;
}

}  // namespace

bool LayoutText(const Font& font, std::u16string_view text, POINTL origin, TextLayout* layout) {
  const GlyphSource* source = font.glyphSource();
  if (source == nullptr) return false;
  std::vector<HGLYPH> glyphs;
  glyphs.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    glyphs.push_back(source->GlyphOf(c));
  }
  return Layout(font, glyphs, std::u16string(text), 0, origin, layout);
}

bool LayoutGlyphs(const Font& font, std::span<const HGLYPH> glyphs, POINTL origin,
                  TextLayout* layout) {
  return Layout(font, glyphs, {}, SO_GLYPHINDEX_TEXTOUT, origin, layout);
}

TextLines MakeTextLines(const Font& font, const TextLayout& layout, POINTL origin, bool underline,
                        bool strikeout) {
  TextLines lines;
  Baseline b;
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  if (ifi == nullptr || !ReadBaseline(font, &b)) return lines;
  if (layout.advance.x == 0 && layout.advance.y == 0) return lines;
  struct Line {
    bool wanted;
    FWORD top;
    FWORD size;
  };
  const Line kLines[] = {{underline, ifi->fwdUnderscorePosition, ifi->fwdUnderscoreSize},
                         {strikeout, ifi->fwdStrikeoutPosition, ifi->fwdStrikeoutSize}};
  for (const Line& line : kLines) {
    if (!line.wanted) continue;
    double top = line.top * b.scale;
    double size = std::max(line.size * b.scale, 1.0);
    PointD a = At(origin, b.up, top);
    PointD c = At(origin, b.up, top - size);
    PointD ends[4] = {a,
                      {a.x + layout.advance.x, a.y + layout.advance.y},
                      {c.x + layout.advance.x, c.y + layout.advance.y},
                      c};
    if (b.horizontal || b.vertical) {
      lines.rects.push_back(Cover({ends[0], ends[1], ends[2], ends[3]}, true));
    } else {
      lines.path.AddPolyline(ends, true);
    }
  }
  return lines;
}

}  // namespace platform::engine
