// Realised fonts: the metrics block a driver reads, the font type and
// simulations, the transform for upright and turned fonts, and the glyph images
// and outlines made when a driver asks for them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/engine/fonts.h"

namespace {

using platform::engine::Font;
using platform::engine::FontRequest;
using platform::engine::RealizeFont;

Font Realize(const std::u16string& family, LONG height, LONG angle = 0, LONG weight = FW_NORMAL,
             bool italic = false) {
  Font font;
  FontRequest request{family, height, angle, weight, italic};
  EXPECT_TRUE(RealizeFont(request, &font));
  return font;
}

std::u16string Name(const IFIMETRICS* ifi, PTRDIFF offset) {
  return std::u16string(
      reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset));
}

XFORML Matrix(const Font& font) {
  XFORML m{};
  EXPECT_NE(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.Get()), &m), DDI_ERROR);
  return m;
}

TEST(RealizeFont, MetricsBlockOfTheFace) {
  Font font = Realize(u"Arial", 100);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), u"Liberation Sans");
  EXPECT_EQ(Name(ifi, ifi->dpwszStyleName), u"Regular");
  EXPECT_EQ(Name(ifi, ifi->dpwszFaceName), u"Liberation Sans");
  EXPECT_FALSE(Name(ifi, ifi->dpwszUniqueName).empty());
  EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  EXPECT_EQ(ifi->fsSelection & FM_SEL_ITALIC, 0);
  EXPECT_EQ(ifi->usWinWeight, 400);
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  EXPECT_EQ(ifi->jWinPitchAndFamily & 3, VARIABLE_PITCH);
  EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
  EXPECT_GT(ifi->fwdAveCharWidth, 0);
  EXPECT_GT(ifi->fwdMaxCharInc, ifi->fwdAveCharWidth);
  // The font box has y up: its top above the baseline, its bottom below.
  EXPECT_GT(ifi->rclFontBox.top, 0);
  EXPECT_LT(ifi->rclFontBox.bottom, 0);
  EXPECT_LT(ifi->rclFontBox.left, ifi->rclFontBox.right);
  EXPECT_LT(ifi->fwdUnderscorePosition, 0);
  EXPECT_GT(ifi->fwdStrikeoutPosition, 0);
  EXPECT_LE(ifi->wcFirstChar, u'A');
  EXPECT_GE(ifi->wcLastChar, u'z');
  EXPECT_EQ(font.Get()->flFontType, FO_TYPE_TRUETYPE);
  EXPECT_NE(font.Get()->iTTUniq, 0u);
  // The widest advance, in pixels.
  EXPECT_EQ(font.Get()->cxMax,
            static_cast<ULONG>(std::ceil(ifi->fwdMaxCharInc * 100.0 / ifi->fwdUnitsPerEm)));
}

TEST(RealizeFont, StylesAndSimulations) {
  struct Case {
    const char* name;
    std::u16string family;
    LONG weight;
    bool italic;
    FLONG simulations;
    bool faceItalic;
    USHORT faceWeight;
  };
  const Case kCases[] = {
      {"regular face", u"Liberation Sans", FW_NORMAL, false, 0, false, 400},
      {"bold face", u"Liberation Sans", FW_BOLD, false, 0, false, 700},
      {"italic face", u"Liberation Sans", FW_NORMAL, true, 0, true, 400},
      {"bold italic face", u"Liberation Serif", FW_BOLD, true, 0, true, 700},
      // The Japanese faces come in one weight and upright only.
      {"simulated bold", u"ＭＳ ゴシック", FW_BOLD, false, FO_SIM_BOLD, false, 400},
      {"simulated italic", u"ＭＳ ゴシック", FW_NORMAL, true, FO_SIM_ITALIC, false, 400},
      {"both simulated", u"ＭＳ 明朝", 800, true, FO_SIM_BOLD | FO_SIM_ITALIC, false, 400},
      {"semi-bold asked", u"ＭＳ 明朝", 600, false, FO_SIM_BOLD, false, 400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Font font = Realize(c.family, 60, 0, c.weight, c.italic);
    const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(font.Get()->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC), c.simulations);
    EXPECT_TRUE(font.Get()->flFontType & FO_TYPE_TRUETYPE);
    EXPECT_EQ((ifi->fsSelection & FM_SEL_ITALIC) != 0, c.faceItalic);
    EXPECT_EQ(ifi->usWinWeight, c.faceWeight);
  }
}

TEST(RealizeFont, JapaneseAndVerticalFaces) {
  Font gothic = Realize(u"ＭＳ ゴシック", 60);
  const IFIMETRICS* ifi = FONTOBJ_pifi(gothic.Get());
  EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), u"IPAGothic");
  EXPECT_EQ(ifi->jWinCharSet, SHIFTJIS_CHARSET);
  EXPECT_TRUE(gothic.Get()->flFontType & FO_DBCS_FONT);
  EXPECT_FALSE(gothic.Get()->flFontType & FO_VERT_FACE);
  Font vertical = Realize(u"@ＭＳ ゴシック", 60);
  ifi = FONTOBJ_pifi(vertical.Get());
  EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), u"@IPAGothic");
  EXPECT_EQ(Name(ifi, ifi->dpwszFaceName).substr(0, 1), u"@");
  EXPECT_TRUE(vertical.Get()->flFontType & FO_VERT_FACE);
  EXPECT_EQ(vertical.Get()->iTTUniq, gothic.Get()->iTTUniq);
}

TEST(RealizeFont, TransformScalesAndTurns) {
  // Notional units (y down) to pixels: the em of 2048 units is the asked height,
  // turned counter-clockwise by the escapement.
  const double s = 100.0 / 2048;
  struct Case {
    const char* name;
    LONG angle;
    double m11, m12, m21, m22;
  };
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
  const Case kCases[] = {
      {"upright", 0, s, 0, 0, s},
      {"thirty degrees", 300, c30 * s, -s30 * s, s30 * s, c30 * s},
      {"quarter turn", 900, 0, -s, s, 0},
      {"upside down", 1800, -s, 0, 0, -s},
      {"three quarters", -900, 0, s, -s, 0},
      {"a full turn more", 3900, c30 * s, -s30 * s, s30 * s, c30 * s},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XFORML m = Matrix(Realize(u"Liberation Sans", 100, c.angle));
    EXPECT_NEAR(m.eM11, c.m11, 1e-6);
    EXPECT_NEAR(m.eM12, c.m12, 1e-6);
    EXPECT_NEAR(m.eM21, c.m21, 1e-6);
    EXPECT_NEAR(m.eM22, c.m22, 1e-6);
    // The em vector's length is the em height in pixels.
    EXPECT_NEAR(2048 * std::hypot(m.eM21, m.eM22), 100, 1e-3);
  }
  XFORML upright = Matrix(Realize(u"Liberation Sans", 100));
  EXPECT_EQ(upright.eM12, 0.0f);
  EXPECT_EQ(upright.eM21, 0.0f);
  EXPECT_EQ(
      XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(Realize(u"Liberation Sans", 100, 900).Get()), nullptr),
      GX_GENERAL);
}

TEST(RealizeFont, HeightsOutOfRangeAreRefused) {
  for (LONG height : {LONG{0}, LONG{-12}, LONG{platform::engine::kMaxEmHeight + 1}}) {
    SCOPED_TRACE(height);
    Font font;
    EXPECT_FALSE(RealizeFont(FontRequest{u"Liberation Sans", height}, &font));
    EXPECT_EQ(FONTOBJ_pifi(font.Get()), nullptr);
  }
}

// The image of one glyph, as FONTOBJ_cGetGlyphs hands it out.
const GLYPHBITS* Bits(const Font& font, HGLYPH hg, GLYPHDATA** data = nullptr) {
  PVOID out = nullptr;
  if (FONTOBJ_cGetGlyphs(font.Get(), FO_GLYPHBITS, 1, &hg, &out) != 1) return nullptr;
  if (data != nullptr) *data = static_cast<GLYPHDATA*>(out);
  return static_cast<GLYPHDATA*>(out)->gdf.pgb;
}

bool Pixel(const GLYPHBITS* gb, LONG x, LONG y) {
  LONG row = (gb->sizlBitmap.cx + 7) / 8;
  return (gb->aj[y * row + x / 8] >> (7 - x % 8)) & 1;
}

TEST(RealizeFont, WidthStretchesAlongTheBaseline) {
  // An average width of 100 pixels on an em of 100: the first row of the
  // transform (along the baseline) takes 100 pixels for the face's average width.
  FontRequest request{u"Liberation Sans", 100};
  Font plain;
  ASSERT_TRUE(RealizeFont(request, &plain));
  const IFIMETRICS* ifi = FONTOBJ_pifi(plain.Get());
  const double ave = ifi->fwdAveCharWidth;
  request.width = 100;
  for (LONG angle : {0, 900}) {
    SCOPED_TRACE(angle);
    request.escapement = angle;
    Font wide;
    ASSERT_TRUE(RealizeFont(request, &wide));
    XFORML m = Matrix(wide);
    EXPECT_NEAR(ave * std::hypot(m.eM11, m.eM12), 100, 1e-3);
    EXPECT_NEAR(2048 * std::hypot(m.eM21, m.eM22), 100, 1e-3);
    // Advances and images grow by the same factor.
    HGLYPH w = wide.glyphSource()->GlyphOf(U'W');
    GLYPHDATA *pd = nullptr, *wd = nullptr;
    const GLYPHBITS* pb = Bits(plain, w, &pd);
    const GLYPHBITS* wb = Bits(wide, w, &wd);
    ASSERT_TRUE(pb && wb);
    double factor = 100 / (ave * 100 / 2048);
    EXPECT_NEAR(wd->fxD, pd->fxD * factor, 1);
    LONG along = angle == 0 ? wb->sizlBitmap.cx : wb->sizlBitmap.cy;
    EXPECT_NEAR(along, pb->sizlBitmap.cx * factor, 2);
  }
  for (LONG width : {LONG{-1}, LONG{platform::engine::kMaxEmHeight + 1}}) {
    request.width = width;
    Font refused;
    EXPECT_FALSE(RealizeFont(request, &refused));
  }
}

TEST(FontGlyphs, AStemIsATallNarrowBlockOnTheBaseline) {
  Font font = Realize(u"Liberation Sans", 100);
  HGLYPH l = font.glyphSource()->GlyphOf(U'l');
  ASSERT_NE(l, 0u);
  GLYPHDATA* data = nullptr;
  const GLYPHBITS* gb = Bits(font, l, &data);
  ASSERT_NE(gb, nullptr);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.Get());
  // The stem rises from the baseline to the ascender (some 0.72 em) and is a
  // seventh of its height wide; it starts a little right of the glyph's position.
  EXPECT_NEAR(gb->sizlBitmap.cy, 72, 2);
  EXPECT_EQ(gb->sizlBitmap.cy, std::ceil(data->fxInkTop / 16.0));
  EXPECT_LT(gb->sizlBitmap.cx * 5, gb->sizlBitmap.cy);
  EXPECT_EQ(gb->ptlOrigin.y + gb->sizlBitmap.cy, 0);  // the image ends on the baseline
  EXPECT_GT(gb->ptlOrigin.x, 0);
  EXPECT_LT(gb->ptlOrigin.x, 15);
  // Solid ink: the image's box holds the outline's edges, so its top row and
  // outer columns may lie less than half inside; every other pixel is set.
  for (LONG y = 1; y < gb->sizlBitmap.cy; ++y) {
    for (LONG x = 1; x + 1 < gb->sizlBitmap.cx; ++x) EXPECT_TRUE(Pixel(gb, x, y)) << x << "," << y;
  }
  // Its metrics: the advance along the baseline, the ink above it.
  EXPECT_EQ(data->hg, l);
  EXPECT_NEAR(data->fxD / 16.0, 100.0 * 455 / 2048, 0.1);  // 'l' advances 455 units
  EXPECT_EQ(data->ptqD.y.QuadPart, 0);
  EXPECT_NEAR(data->ptqD.x.HighPart, 22, 1);
  EXPECT_GT(data->fxInkTop, 60 * 16);
  EXPECT_EQ(data->fxInkBottom, 0);
  EXPECT_EQ(data->rclInk.top, gb->ptlOrigin.y);
  EXPECT_EQ(data->rclInk.right - data->rclInk.left, gb->sizlBitmap.cx);
  ULONG count = FONTOBJ_cGetAllGlyphHandles(font.Get(), nullptr);
  EXPECT_EQ(count, font.glyphSource()->GlyphCount());
  std::vector<HGLYPH> handles(count);
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(font.Get(), handles.data()), count);
  EXPECT_EQ(handles.back(), count - 1);
  EXPECT_NE(ifi, nullptr);
}

TEST(FontGlyphs, TurnedStemLiesAlongTheBaseline) {
  // A quarter turn: the text reads upwards and the glyph's top points left, so
  // the stem of 'l' runs from the baseline to the left, a little above the
  // glyph's position.
  Font font = Realize(u"Liberation Sans", 100, 900);
  const GLYPHBITS* gb = Bits(font, font.glyphSource()->GlyphOf(U'l'));
  ASSERT_NE(gb, nullptr);
  EXPECT_NEAR(gb->sizlBitmap.cx, 72, 2);
  EXPECT_LT(gb->sizlBitmap.cy * 5, gb->sizlBitmap.cx);
  EXPECT_EQ(gb->ptlOrigin.x + gb->sizlBitmap.cx, 0);  // ends at the baseline
  EXPECT_LT(gb->ptlOrigin.y + gb->sizlBitmap.cy, 0);  // above the position: the advance goes up
}

TEST(FontGlyphs, SimulationsWidenAndSlant) {
  Font plain = Realize(u"ＭＳ ゴシック", 100);
  Font bold = Realize(u"ＭＳ ゴシック", 100, 0, FW_BOLD);
  Font italic = Realize(u"ＭＳ ゴシック", 100, 0, FW_NORMAL, true);
  HGLYPH l = plain.glyphSource()->GlyphOf(U'l');
  GLYPHDATA *p = nullptr, *b = nullptr, *i = nullptr;
  const GLYPHBITS* pb = Bits(plain, l, &p);
  const GLYPHBITS* bb = Bits(bold, l, &b);
  const GLYPHBITS* ib = Bits(italic, l, &i);
  ASSERT_TRUE(pb && bb && ib);
  // Bold: some four pixels wider in ink and in advance (a 24th of the em).
  EXPECT_NEAR(bb->sizlBitmap.cx - pb->sizlBitmap.cx, 4, 1);
  EXPECT_NEAR((b->fxD - p->fxD) / 16.0, 100.0 / 24, 0.2);
  // Italic: the stem leans right, so its top row starts right of its bottom row.
  auto first = [](const GLYPHBITS* gb, LONG y) {
    LONG x = 0;
    while (x < gb->sizlBitmap.cx && !Pixel(gb, x, y)) ++x;
    return x;
  };
  EXPECT_GT(first(ib, 0), first(ib, ib->sizlBitmap.cy - 1) + 5);
  EXPECT_EQ(i->fxD, p->fxD);
}

TEST(FontGlyphs, BlanksAndUnknownGlyphs) {
  Font font = Realize(u"Liberation Sans", 40);
  GLYPHDATA* data = nullptr;
  const GLYPHBITS* space = Bits(font, font.glyphSource()->GlyphOf(U' '), &data);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->sizlBitmap.cx, 1);
  EXPECT_EQ(space->sizlBitmap.cy, 1);
  EXPECT_EQ(space->aj[0], 0);
  EXPECT_GT(data->fxD, 0);  // a blank still advances
  EXPECT_EQ(font.glyphSource()->GlyphOf(U'\U0001F600'), 0u);
  EXPECT_EQ(Bits(font, 0x7FFFFFFF), nullptr);
  PVOID out = nullptr;
  HGLYPH beyond = font.glyphSource()->GlyphCount();
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.Get(), FO_PATHOBJ, 1, &beyond, &out), 0u);
  EXPECT_EQ(out, nullptr);
}

TEST(FontGlyphs, OutlinesAreClosedSubpathsAroundTheImage) {
  Font font = Realize(u"Liberation Sans", 100);
  HGLYPH o = font.glyphSource()->GlyphOf(U'o');
  PVOID out = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font.Get(), FO_PATHOBJ, 1, &o, &out), 1u);
  PATHOBJ* ppo = static_cast<GLYPHDATA*>(out)->gdf.ppo;
  ASSERT_NE(ppo, nullptr);
  int subpaths = 0, curves = 0;
  PATHDATA pd{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.flags & PD_BEGINSUBPATH) ++subpaths;
    if (pd.flags & PD_BEZIERS) {
      ++curves;
      EXPECT_EQ(pd.count % 3, (pd.flags & PD_BEGINSUBPATH) ? 1u : 0u);
    }
    if (pd.flags & PD_ENDSUBPATH) {
      EXPECT_TRUE(pd.flags & PD_CLOSEFIGURE);
    }
  }
  EXPECT_EQ(subpaths, 2);  // the outer and the inner ring
  EXPECT_GT(curves, 0);
  // In 28.4 relative to the glyph's position: the ring sits on the baseline and
  // rises to about half the em, where the image has its ink.
  RECTFX bounds{};
  PATHOBJ_vGetBounds(ppo, &bounds);
  const GLYPHBITS* gb = Bits(font, o);
  ASSERT_NE(gb, nullptr);
  EXPECT_NEAR(bounds.yTop / 16.0, gb->ptlOrigin.y, 1.0);
  EXPECT_NEAR(bounds.yBottom / 16.0, gb->ptlOrigin.y + gb->sizlBitmap.cy, 1.0);
  EXPECT_NEAR(bounds.xLeft / 16.0, gb->ptlOrigin.x, 1.0);
  EXPECT_NEAR(bounds.xRight / 16.0, gb->ptlOrigin.x + gb->sizlBitmap.cx, 1.0);
  EXPECT_LT(bounds.yTop, -40 * 16);
}

TEST(FontGlyphs, LargeImagesAreMadeAgainOnceDropped) {
  // The capitals of an em of 6000 pixels take more than the font keeps; the
  // first one asked for again comes back the same.
  Font font = Realize(u"Liberation Sans", 6000);
  HGLYPH w = font.glyphSource()->GlyphOf(U'W');
  const GLYPHBITS* gb = Bits(font, w);
  ASSERT_NE(gb, nullptr);
  SIZEL size = gb->sizlBitmap;
  std::vector<BYTE> first(gb->aj, gb->aj + (size.cx + 7) / 8 * size.cy);
  long long total = 0;
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    const GLYPHBITS* other = Bits(font, font.glyphSource()->GlyphOf(c));
    ASSERT_NE(other, nullptr);
    total += (other->sizlBitmap.cx + 7) / 8 * other->sizlBitmap.cy;
  }
  EXPECT_GT(total, 32 << 20);
  gb = Bits(font, w);
  ASSERT_NE(gb, nullptr);
  EXPECT_EQ(gb->sizlBitmap.cx, size.cx);
  EXPECT_EQ(gb->sizlBitmap.cy, size.cy);
  EXPECT_EQ(std::vector<BYTE>(gb->aj, gb->aj + first.size()), first);
}

TEST(FontGlyphs, TwoThreadsShareOneFaceAndOneFont) {
  // Device contexts on two threads draw with fonts of one face, and with one font.
  Font shared = Realize(u"Liberation Sans", 30);
  auto draw = [&shared](LONG height, long* ink) {
    Font own = Realize(u"Liberation Sans", height);
    for (int round = 0; round < 20; ++round) {
      for (char32_t c = U'a'; c <= U'z'; ++c) {
        for (const Font* f : {&own, &shared}) {
          HGLYPH hg = f->glyphSource()->GlyphOf(c);
          PVOID out = nullptr;
          if (FONTOBJ_cGetGlyphs(f->Get(), FO_GLYPHBITS, 1, &hg, &out) != 1) continue;
          const GLYPHBITS* gb = static_cast<GLYPHDATA*>(out)->gdf.pgb;
          if (round == 0) *ink += gb->sizlBitmap.cx * gb->sizlBitmap.cy;
        }
      }
    }
  };
  long alone = 0, first = 0, second = 0;
  draw(44, &alone);
  std::thread a(draw, 44, &first);
  std::thread b(draw, 44, &second);
  a.join();
  b.join();
  EXPECT_EQ(first, alone);
  EXPECT_EQ(second, alone);
}

TEST(FontGlyphs, HandFilledGlyphsStayBesideMadeOnes) {
  Font font = Realize(u"Liberation Sans", 40);
  font.AddGlyphBits(5, {0, -2}, {8, 2}, {0xFF, 0x81});
  const GLYPHBITS* hand = Bits(font, 5);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->sizlBitmap.cx, 8);
  EXPECT_EQ(hand->aj[1], 0x81);
  // The hand-made image stays; its outline comes from the face.
  PVOID out = nullptr;
  HGLYPH hg = 5;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font.Get(), FO_PATHOBJ, 1, &hg, &out), 1u);
}

}  // namespace
