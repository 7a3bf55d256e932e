// A face's metrics block: its names, units per em, style, weight, widths, font
// box and line positions, in font units with y pointing up, read from the
// face's tables (OS/2, hhea, post, head) where it has them and from FreeType's
// summary otherwise.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/font_face.h"

namespace platform::engine {

namespace {

// Font units as an FWORD, held to its range.
FWORD Fw(long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); }

// The OS/2 table when the face has a usable one.
const TT_OS2* Os2(FT_Face face) {
  // FreeType returns null when the face has no such table, for example a face that is not SFNT.
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType gives an absent OS/2 table the version 0xFFFF, so both cases read as null here and
  // every caller falls back.
  return os2 != nullptr && os2->version != 0xFFFF ? os2 : nullptr;
}

// Example: usWeightClass 7 becomes 700. A value of 0, or no OS/2 table, becomes 700 if FreeType
// flags the face bold and 400 otherwise. Anything above 1000, say 1200, is capped at 1000.
USHORT Weight(FT_Face face, const TT_OS2* os2) {
  USHORT w = os2 != nullptr ? os2->usWeightClass : 0;
  if (w > 0 && w < 10) w = static_cast<USHORT>(w * 100);  // faces that give 1 to 9
  if (w == 0) w = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  return std::min<USHORT>(w, 1000);
}

// The pitch and the kind of face, from the face's classification numbers.
BYTE PitchAndFamily(FT_Face face, const TT_OS2* os2) {
  // A fixed-width face is always FF_MODERN, whatever its PANOSE says.
  bool fixed = FT_IS_FIXED_WIDTH(face);
  BYTE family = FF_DONTCARE;
  if (fixed) {
    family = FF_MODERN;
  } else if (os2 != nullptr && os2->panose[0] == 2) {  // Latin text faces
    // PANOSE serif styles 11 to 13 are the sans-serif kinds, so they count as FF_SWISS and every
    // other style as FF_ROMAN.
    family = os2->panose[1] >= 11 && os2->panose[1] <= 13 ? FF_SWISS : FF_ROMAN;
  } else if (os2 != nullptr && os2->panose[0] == 3) {
    family = FF_SCRIPT;
  } else if (os2 != nullptr && os2->panose[0] == 4) {
    family = FF_DECORATIVE;
  }
  // The pitch sits in the low two bits and the family in the bits above them.
  return static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | family);
}

// Any format string other than "TrueType" or "CFF", including null, is reported as Type 1. Every
// non-TrueType face sets *postscript.
ULONG TechnologyInfo(FT_Face face, bool* postscript) {
  const char* format = FT_Get_Font_Format(face);
  ULONG info = FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES |
               FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED;
  *postscript = false;
  if (format != nullptr && std::strcmp(format, "TrueType") == 0) {
    info |= FM_INFO_TECH_TRUETYPE;
  } else if (format != nullptr && std::strcmp(format, "CFF") == 0) {
    info |= FM_INFO_TECH_CFF | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
    *postscript = true;
  } else {
    info |= FM_INFO_TECH_TYPE1 | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
    *postscript = true;
  }
  if (FT_IS_FIXED_WIDTH(face)) info |= FM_INFO_CONSTANT_WIDTH;
  return info;
}

// Each name prefers the face's SFNT name record and falls back to FreeType's own fields.
void ReadNames(FT_Face face, bool vertical, FaceMetrics* m) {
  m->family = SfntName(face, TT_NAME_ID_FONT_FAMILY);
  if (m->family.empty()) m->family = Latin1ToWide(face->family_name);
  m->style = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY);
  if (m->style.empty()) m->style = Latin1ToWide(face->style_name);
  m->face = SfntName(face, TT_NAME_ID_FULL_NAME);
  // Example: family "Liberation Sans" with style "Bold" gives "Liberation Sans Bold". With style
  // "Regular" it gives just the family.
  if (m->face.empty()) {
    m->face = m->family;
    if (!m->style.empty() && m->style != u"Regular") m->face += u" " + m->style;
  }
  m->unique = SfntName(face, TT_NAME_ID_UNIQUE_ID);
  if (m->unique.empty()) m->unique = Latin1ToWide(FT_Get_Postscript_Name(face));
  // The '@' goes on after the face name is built from the family, so the face name never gets it
  // twice. The style and unique names stay bare.
  if (vertical) {
    m->family = u"@" + m->family;
    m->face = u"@" + m->face;
  }
}

// Heights and widths: ascenders and descenders of the three kinds, widths, capital
// and small letter heights, scripts, underline and strike-out.
void ReadLines(FT_Face face, const TT_OS2* os2, IFIMETRICS* ifi) {
  auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  long em = face->units_per_EM;
  ifi->fwdMacAscender = Fw(face->ascender);
  ifi->fwdMacDescender = Fw(face->descender);
  // FreeType's descender is negative, so this is height minus the ink span. Example: height 2400,
  // ascender 1800 and descender -400 give a gap of 200.
  ifi->fwdMacLineGap = Fw(face->height - face->ascender + face->descender);
  ifi->fwdWinAscender = Fw(os2 ? os2->usWinAscent : face->ascender);
  // usWinDescent counts down as a positive number, hence the negated fallback.
  ifi->fwdWinDescender = Fw(os2 ? os2->usWinDescent : -face->descender);
  ifi->fwdTypoAscender = Fw(os2 ? os2->sTypoAscender : face->ascender);
  ifi->fwdTypoDescender = Fw(os2 ? os2->sTypoDescender : face->descender);
  ifi->fwdTypoLineGap = Fw(os2 ? os2->sTypoLineGap : ifi->fwdMacLineGap);
  ifi->fwdMaxCharInc = Fw(face->max_advance_width);
  ifi->fwdAveCharWidth =
      Fw(os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->max_advance_width / 2);
  bool v2 = os2 != nullptr && os2->version >= 2;
  // Cap and x-heights exist only from OS/2 version 2. The fallbacks for an em of 2048 are an
  // x-height of 1024, script sizes of 1365, a subscript offset of 292 and a superscript offset of
  // 983.
  ifi->fwdCapHeight = Fw(v2 && os2->sCapHeight > 0 ? os2->sCapHeight : face->ascender * 7 / 10);
  ifi->fwdXHeight = Fw(v2 && os2->sxHeight > 0 ? os2->sxHeight : em / 2);
  ifi->fwdSubscriptXSize = Fw(os2 ? os2->ySubscriptXSize : em * 2 / 3);
  ifi->fwdSubscriptYSize = Fw(os2 ? os2->ySubscriptYSize : em * 2 / 3);
  ifi->fwdSubscriptXOffset = Fw(os2 ? os2->ySubscriptXOffset : 0);
  ifi->fwdSubscriptYOffset = Fw(os2 ? os2->ySubscriptYOffset : em / 7);
  ifi->fwdSuperscriptXSize = Fw(os2 ? os2->ySuperscriptXSize : em * 2 / 3);
  ifi->fwdSuperscriptYSize = Fw(os2 ? os2->ySuperscriptYSize : em * 2 / 3);
  ifi->fwdSuperscriptXOffset = Fw(os2 ? os2->ySuperscriptXOffset : 0);
  ifi->fwdSuperscriptYOffset = Fw(os2 ? os2->ySuperscriptYOffset : em * 12 / 25);
  // The underline's position is the top of its stroke. FreeType's own summary
  // gives the stroke's centre.
  long thickness = post ? post->underlineThickness : face->underline_thickness;
  // Example: an em of 2048 gives 102. An em of 10 would give 0, so it is raised to 1.
  if (thickness <= 0) thickness = std::max<long>(em / 20, 1);
  ifi->fwdUnderscoreSize = Fw(thickness);
  // The ternary covers only the post value, so the half-thickness shift applies only to FreeType's
  // centre. Example: a centre of -200 with thickness 100 gives -150.
  ifi->fwdUnderscorePosition =
      Fw(post ? post->underlinePosition : face->underline_position + thickness / 2);
  long strike = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : thickness;
  ifi->fwdStrikeoutSize = Fw(strike);
  // Example: an x-height of 1024 and a strike size of 102 give a position of 614.
  ifi->fwdStrikeoutPosition = Fw(os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition
                                                                    : ifi->fwdXHeight / 2 + strike);
  ifi->ptlCaret = {0, 1};
  // The upright caret (0, 1) stays unless hhea gives a nonzero rise, so a zero rise never yields a
  // flat caret.
  if (hhea != nullptr && hhea->caret_Slope_Rise != 0) {
    ifi->ptlCaret = {hhea->caret_Slope_Run, hhea->caret_Slope_Rise};
  }
  if (post != nullptr) {
    // italicAngle is 16.16 fixed-point degrees. Example: -12 degrees (-786432) becomes -120
    // tenths.
    ifi->lItalicAngle = static_cast<LONG>(std::lround(post->italicAngle / 65536.0 * 10));
  }
}

void ReadCharacters(const FontFile::Impl& file, const TT_OS2* os2, IFIMETRICS* ifi) {
  auto clip = [](char32_t c, char32_t most) { return std::min(c, most); };
  // Example: a last character of U+1F600 becomes 0xFFFF here and 0xFF in the byte field.
  ifi->wcFirstChar = static_cast<WCHAR>(clip(file.firstChar, 0xFFFF));
  ifi->wcLastChar = static_cast<WCHAR>(clip(file.lastChar, 0xFFFF));
  bool v2 = os2 != nullptr && os2->version >= 2;
  ifi->wcDefaultChar =
      static_cast<WCHAR>(v2 && os2->usDefaultChar != 0 ? os2->usDefaultChar : 0x20);
  ifi->wcBreakChar = static_cast<WCHAR>(v2 && os2->usBreakChar != 0 ? os2->usBreakChar : 0x20);
  ifi->chFirstChar = static_cast<BYTE>(clip(file.firstChar, 0xFF));
  ifi->chLastChar = static_cast<BYTE>(clip(file.lastChar, 0xFF));
  // Derived from the already clipped wide value.
  ifi->chDefaultChar = static_cast<BYTE>(clip(ifi->wcDefaultChar, 0xFF));
  ifi->chBreakChar = static_cast<BYTE>(clip(ifi->wcBreakChar, 0xFF));
}

}  // namespace

// RealizeFont calls this while holding the face's lock, since it reads the shared FT_Face.
FaceMetrics ReadFaceMetrics(const FontFile::Impl& file, bool vertical) {
  FT_Face face = file.face;
  const TT_OS2* os2 = Os2(face);
  auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  FaceMetrics m;
  ReadNames(face, vertical, &m);
  IFIMETRICS& ifi = m.ifi;
  // Code page 932 is bit 17 of the face's code-page ranges.
  m.japanese = os2 != nullptr && os2->version >= 1 && (os2->ulCodePageRange1 & (1u << 17)) != 0;
  // Japanese coverage wins over the symbol flag. A Japanese face is never SYMBOL_CHARSET.
  ifi.jWinCharSet = m.japanese ? SHIFTJIS_CHARSET : file.symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
  ifi.jWinPitchAndFamily = PitchAndFamily(face, os2);
  ifi.usWinWeight = Weight(face, os2);
  ifi.flInfo = TechnologyInfo(face, &m.postscript);
  bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // The same 600 threshold decides bold simulation in RealizeFont. FM_SEL_REGULAR is set only when
  // the face is neither italic nor bold.
  bool bold = ifi.usWinWeight >= 600;
  ifi.fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                                        (!italic && !bold ? FM_SEL_REGULAR : 0));
  ifi.fsType = os2 != nullptr ? os2->fsType : 0;
  ifi.fwdUnitsPerEm = Fw(face->units_per_EM);
  ifi.fwdLowestPPEm = Fw(head != nullptr ? head->Lowest_Rec_PPEM : 0);
  ReadLines(face, os2, &ifi);
  ReadCharacters(file, os2, &ifi);
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  // Font boxes have y pointing up: the top is the larger number.
  ifi.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                    static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  if (os2 != nullptr) {
    // Vendor ID and PANOSE are copied only when the face has an OS/2 table.
    std::memcpy(ifi.achVendId, os2->achVendID, sizeof ifi.achVendId);
    std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  }
  return m;
}

}  // namespace platform::engine
