// Strings on realised fonts: positions from the advances along the escapement,
// the string object a driver reads, underline and strike-out, and the engine
// drawing a realised string into a bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/engine_internal.h"
#include "platform/engine/fonts.h"

namespace {

using platform::engine::Bitmap;
using platform::engine::Brush;
using platform::engine::Clip;
using platform::engine::Font;
using platform::engine::FontRequest;
using platform::engine::LayoutGlyphs;
using platform::engine::LayoutText;
using platform::engine::MakeTextLines;
using platform::engine::ReadPixel;
using platform::engine::TextLayout;
using platform::engine::TextLines;

// EXPECT rather than ASSERT: when realising fails, the caller's test goes on with an unrealised
// font and fails at its own checks.
Font Realize(LONG height, LONG angle = 0) {
  Font font;
  EXPECT_TRUE(platform::engine::RealizeFont(FontRequest{u"Liberation Sans", height, angle}, &font));
  return font;
}

// STROBJ_bEnum can hand positions out in several batches; this collects them all in order.
std::vector<GLYPHPOS> Positions(STROBJ* so) {
  std::vector<GLYPHPOS> all;
  STROBJ_vEnumStart(so);
  BOOL more = TRUE;
  while (more) {
    ULONG n = 0;
    GLYPHPOS* p = nullptr;
    more = STROBJ_bEnum(so, &n, &p);
    for (ULONG i = 0; p != nullptr && i < n; ++i) all.push_back(p[i]);
  }
  return all;
}

TEST(LayoutText, AdvancesFollowTheEscapement) {
  // "HH" at 2048 pixels to the em: 'H' advances 1479 units, so the second glyph
  // stands 1479 pixels along the baseline, turned counter-clockwise on the page.
  struct Case {
    const char* name;
    LONG angle;
    double dx, dy;
    FLONG accel;
  };
  const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
  // Angles are in tenths of a degree. Device y grows downward, so a counter-clockwise turn gives a
  // negative dy, and at 45 degrees no axis flag is set.
  const Case kCases[] = {
      {"upright", 0, 1479, 0, SO_HORIZONTAL},
      {"forty-five degrees", 450, 1479 * c, -1479 * s, 0},
      {"upwards", 900, 0, -1479, SO_VERTICAL | SO_REVERSED},
      {"right to left", 1800, -1479, 0, SO_HORIZONTAL | SO_REVERSED},
      {"downwards", 2700, 0, 1479, SO_VERTICAL},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Font font = Realize(2048, k.angle);
    TextLayout layout;
    ASSERT_TRUE(LayoutText(font, u"HH", {100, 5000}, &layout));
    STROBJ* so = layout.string.Get();
    ASSERT_EQ(so->cGlyphs, 2u);
    ASSERT_NE(so->pwszOrg, nullptr);
    EXPECT_EQ(std::u16string(so->pwszOrg, 2), u"HH");
    EXPECT_EQ(so->flAccel, SO_FLAG_DEFAULT_PLACEMENT | k.accel);
    std::vector<GLYPHPOS> p = Positions(so);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].hg, p[1].hg);
    EXPECT_EQ(p[0].ptl.x, 100);
    EXPECT_EQ(p[0].ptl.y, 5000);
    // Positions are whole pixels, so the expected offset is rounded too.
    EXPECT_EQ(p[1].ptl.x, 100 + std::lround(k.dx));
    EXPECT_EQ(p[1].ptl.y, 5000 + std::lround(k.dy));
    // The advance is the unrounded sum over both glyphs.
    EXPECT_NEAR(layout.advance.x, 2 * k.dx, 0.01);
    EXPECT_NEAR(layout.advance.y, 2 * k.dy, 0.01);
  }
}

TEST(LayoutText, PositionsRoundTheRunningAdvance) {
  // At 10 pixels 'i' advances 455 / 2048 * 10 = 2.22 pixels: positions round the
  // sum, not each advance.
  Font font = Realize(10);
  TextLayout layout;
  ASSERT_TRUE(LayoutText(font, u"llll", {0, 0}, &layout));
  std::vector<GLYPHPOS> p = Positions(layout.string.Get());
  ASSERT_EQ(p.size(), 4u);
  // The running sums 2.22, 4.44 and 6.66 round to 2, 4 and 7; rounding each advance on its own
  // would give 6 for the last.
  const LONG kExpected[] = {0, 2, 4, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].ptl.x, kExpected[i]) << i;
}

TEST(LayoutText, BackgroundHoldsTheCells) {
  Font font = Realize(100);
  TextLayout layout;
  ASSERT_TRUE(LayoutText(font, u"Ag", {50, 200}, &layout));
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  RECTL bk = layout.string.Get()->rclBkGround;
  EXPECT_EQ(bk.left, 50);
  // The box floors its left and top and ceils its right and bottom, so top is 200 minus the
  // ceiling of the ascent at 100/2048 pixels per unit.
  EXPECT_EQ(bk.right, 50 + static_cast<LONG>(std::ceil(layout.advance.x)));
  EXPECT_EQ(bk.top, 200 - static_cast<LONG>(std::ceil(ifi->fwdWinAscender * 100.0 / 2048)));
  EXPECT_EQ(bk.bottom, 200 + static_cast<LONG>(std::ceil(ifi->fwdWinDescender * 100.0 / 2048)));
}

TEST(LayoutText, CodePageOfTheFace) {
  struct Case {
    const char* name;
    std::u16string family;
    DWORD codePage;
  };
  // Each face's character set picks the code page that STROBJ_dwGetCodePage reports.
  const Case kCases[] = {
      {"Latin face", u"Liberation Sans", 1252},
      {"Japanese face", u"ＭＳ 明朝", 932},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Font font;
    ASSERT_TRUE(platform::engine::RealizeFont(FontRequest{c.family, 40}, &font));
    TextLayout layout;
    ASSERT_TRUE(LayoutText(font, u"A", {0, 0}, &layout));
    EXPECT_EQ(STROBJ_dwGetCodePage(layout.string.Get()), c.codePage);
  }
}

TEST(LayoutText, SurrogatePairsAndMissingCharacters) {
  Font font = Realize(40);
  TextLayout layout;
  // The emoji is one surrogate pair in UTF-16, which layout folds into a single code point.
  ASSERT_TRUE(LayoutText(font, u"A\U0001F600B", {0, 0}, &layout));
  STROBJ* so = layout.string.Get();
  ASSERT_EQ(so->cGlyphs, 3u);  // the pair is one character
  std::vector<GLYPHPOS> p = Positions(so);
  // A code point the face has no glyph for maps to glyph 0.
  EXPECT_EQ(p[1].hg, 0u);  // the face's missing-character glyph
  EXPECT_GT(p[2].ptl.x, p[1].ptl.x);
  ASSERT_TRUE(LayoutText(font, u"", {3, 4}, &layout));
  EXPECT_EQ(layout.string.Get()->cGlyphs, 0u);
}

TEST(LayoutGlyphs, IndicesGoAsTheyAre) {
  Font font = Realize(2048);
  HGLYPH h = font.glyphSource()->GlyphOf(U'H');
  // 0xFFFFFF is not a glyph of this face, so its metrics fail and it adds no advance.
  const HGLYPH glyphs[] = {h, h, 0xFFFFFF};
  TextLayout layout;
  ASSERT_TRUE(LayoutGlyphs(font, glyphs, {10, 10}, &layout));
  STROBJ* so = layout.string.Get();
  // Laying out glyph indices keeps no text, so the string object carries no characters.
  EXPECT_EQ(so->pwszOrg, nullptr);
  EXPECT_TRUE(so->flAccel & SO_GLYPHINDEX_TEXTOUT);
  std::vector<GLYPHPOS> p = Positions(so);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].ptl.x, 10 + 1479);
  EXPECT_EQ(p[2].hg, 0xFFFFFFu);  // a glyph the face lacks stands where it is, taking no room
  EXPECT_NEAR(layout.advance.x, 2 * 1479, 0.01);
  // A font built by hand has no face to lay out with.
  Font hand;
  // A font built by hand has no glyph source, so both kinds of layout fail.
  EXPECT_FALSE(LayoutGlyphs(hand, glyphs, {0, 0}, &layout));
  EXPECT_FALSE(LayoutText(hand, u"H", {0, 0}, &layout));
}

TEST(MakeTextLines, UnderlineBelowStrikeOutAbove) {
  Font font = Realize(100);
  TextLayout layout;
  ASSERT_TRUE(LayoutText(font, u"Hello", {10, 100}, &layout));
  TextLines lines = MakeTextLines(font, layout, {10, 100}, true, true);
  ASSERT_EQ(lines.rects.size(), 2u);
  EXPECT_TRUE(lines.path.empty());
  const RECTL& under = lines.rects[0];
  const RECTL& strike = lines.rects[1];
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  EXPECT_EQ(under.left, 10);
  EXPECT_EQ(under.right, 10 + std::lround(layout.advance.x));
  EXPECT_EQ(under.top, 100 - std::lround(ifi->fwdUnderscorePosition * 100.0 / 2048));
  // The underline lies below the baseline, which on the device means larger y.
  EXPECT_GT(under.top, 100);
  EXPECT_GE(under.bottom - under.top, 1);
  EXPECT_LT(strike.bottom, 100);
  EXPECT_NEAR(strike.bottom - strike.top, ifi->fwdStrikeoutSize * 100.0 / 2048, 1);
  EXPECT_TRUE(MakeTextLines(font, layout, {10, 100}, false, false).rects.empty());
  // A turned baseline: rectangles for quarter turns, outlines otherwise.
  Font up = Realize(100, 900);
  ASSERT_TRUE(LayoutText(up, u"Hello", {10, 500}, &layout));
  lines = MakeTextLines(up, layout, {10, 500}, true, false);
  ASSERT_EQ(lines.rects.size(), 1u);
  // Along an upward baseline, the font's down points right, so the underline stands right of the
  // origin's column.
  EXPECT_GT(lines.rects[0].left, 10);  // below the text is right of it
  // The line runs upward along the whole text, which is more than 100 pixels long here.
  EXPECT_LT(lines.rects[0].top, 500 - 100);
  Font slanted = Realize(100, 450);
  ASSERT_TRUE(LayoutText(slanted, u"Hello", {10, 500}, &layout));
  lines = MakeTextLines(slanted, layout, {10, 500}, true, true);
  EXPECT_TRUE(lines.rects.empty());
  EXPECT_FALSE(lines.path.empty());
}

// The engine's own text output with a realised string: ink where the glyph
// images lie, and nowhere else.
TEST(EngTextOut, DrawsRealisedGlyphsIntoAOneBitBitmap) {
  Font font = Realize(40);
  TextLayout layout;
  ASSERT_TRUE(LayoutText(font, u"Il", {10, 40}, &layout));
  // A one-bit top-down bitmap erased to white, so every black pixel afterwards comes from the
  // text.
  Bitmap b = Bitmap::Create({80, 60}, BMF_1BPP, BMF_TOPDOWN);
  RECTL all{0, 0, 80, 60};
  EngEraseSurface(b.Get(), &all, 0xFFFFFF);
  Brush black = Brush::Solid(0);
  Clip none = Clip::None();
  ASSERT_TRUE(EngTextOut(b.Get(), layout.string.Get(), font.Get(), none.Get(), nullptr, nullptr,
                         black.Get(), nullptr, nullptr, R2_COPYPEN));
  // What the glyph images say, pixel by pixel.
  std::vector<bool> expected(80 * 60, false);
  // The expected pixels are placed the way DrawGlyph places them: the glyph position plus the
  // image's origin, bits read most significant first.
  for (const GLYPHPOS& gp : Positions(layout.string.Get())) {
    HGLYPH hg = gp.hg;
    PVOID out = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.Get(), FO_GLYPHBITS, 1, &hg, &out), 1u);
    const GLYPHBITS* gb = static_cast<GLYPHDATA*>(out)->gdf.pgb;
    LONG row = (gb->sizlBitmap.cx + 7) / 8;
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
        if ((gb->aj[y * row + x / 8] >> (7 - x % 8)) & 1) {
          expected[(gp.ptl.y + gb->ptlOrigin.y + y) * 80 + gp.ptl.x + gb->ptlOrigin.x + x] = true;
        }
      }
    }
  }
  long ink = 0;
  for (LONG y = 0; y < 60; ++y) {
    for (LONG x = 0; x < 80; ++x) {
      bool black_ = ReadPixel(b.Get(), x, y) == 0;
      EXPECT_EQ(black_, expected[y * 80 + x]) << x << "," << y;
      ink += black_;
    }
  }
  // Two stems of some 29 by 4 pixels.
  EXPECT_GT(ink, 2 * 25 * 3);
  // 'I' stands at the position's right, on the baseline.
  EXPECT_EQ(ReadPixel(b.Get(), 10 + 4, 39), 0u);
  // Row 40 is the baseline row itself, the first row below the stem, so it stays white.
  EXPECT_NE(ReadPixel(b.Get(), 10 + 4, 40), 0u);
}

}  // namespace
