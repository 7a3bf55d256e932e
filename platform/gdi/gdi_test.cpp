// Font families by face name, font metrics and widths, and text drawn into a
// one-bit bitmap upright and turned.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// What the enumeration callback saw on its first call; the 0xFF starting values stay when no
// family is reported, which the cases expecting no call check.
struct Family {
  int calls = 0;
  BYTE charSet = 0xFF;
  BYTE pitch = 0xFF;
  DWORD type = 0;
  std::u16string face;
};

// Keeps only the first report and returns 0, which stops the enumeration, so a face yields at most
// one call and a count of 1 means it was found.
int Remember(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  auto* f = reinterpret_cast<Family*>(context);
  if (f->calls++ == 0) {
    f->charSet = font->lfCharSet;
    f->pitch = font->lfPitchAndFamily;
    f->type = type;
    f->face = font->lfFaceName;
  }
  return 0;
}

// A logical font of the face, copying at most 31 UTF-16 units at two bytes each; the zeroed struct
// leaves the rest of the name zero.
LOGFONTW Logical(const std::u16string& face, LONG height, LONG escapement = 0,
                 BYTE charSet = DEFAULT_CHARSET) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfEscapement = escapement;
  f.lfWeight = 100;
  f.lfCharSet = charSet;
  f.lfQuality = PROOF_QUALITY;
  std::memcpy(f.lfFaceName, face.data(), std::min<std::size_t>(face.size(), 31) * 2);
  return f;
}

// A memory context of the display, deleted when the scope ends.
struct Dc {
  HDC dc = CreateCompatibleDC(nullptr);
  ~Dc() { DeleteDC(dc); }
};

struct FamilyCase {
  const char16_t* face;
  int calls;
  BYTE charSet;
};

TEST(GdiFonts, FamiliesByFaceName) {
  // clang-format off
  const FamilyCase kCases[] = {
      {u"Times New Roman",  1, ANSI_CHARSET},
      {u"ＭＳ ゴシック",    1, SHIFTJIS_CHARSET},
      {u"ＭＳ Ｐゴシック",  1, SHIFTJIS_CHARSET},
      {u"Liberation Serif", 1, ANSI_CHARSET},   // an installed family by its own name
      {u"No Such Face 42",  0, 0xFF},
  };
  // clang-format on
  Dc dc;
  ASSERT_NE(dc.dc, nullptr);
  for (const FamilyCase& c : kCases) {
    // Labels failures with the face's first three code units, each cut to a char.
    SCOPED_TRACE(std::string(c.face, c.face + 3));
    Family f;
    // Height 0 with DEFAULT_CHARSET asks for the face in any character set, so the set reported is
    // the family's own, such as SHIFTJIS_CHARSET for the Gothic faces.
    LOGFONTW want = Logical(c.face, 0);
    // The Family reaches Remember through the LPARAM context.
    EnumFontFamiliesExW(dc.dc, &want, Remember, reinterpret_cast<LPARAM>(&f), 0);
    EXPECT_EQ(f.calls, c.calls);
    EXPECT_EQ(f.charSet, c.charSet);
    if (c.calls) {
      EXPECT_EQ(f.type, TRUETYPE_FONTTYPE);
      // The face reported is the name asked for, even when it is mapped to another installed
      // family.
      EXPECT_EQ(f.face, c.face);
    }
  }
  // A character set the family lacks reports nothing.
  Family none;
  // The Latin face asked for in the Japanese character set.
  LOGFONTW latinJapanese = Logical(u"Times New Roman", 0, 0, SHIFTJIS_CHARSET);
  EnumFontFamiliesExW(dc.dc, &latinJapanese, Remember, reinterpret_cast<LPARAM>(&none), 0);
  EXPECT_EQ(none.calls, 0);
}

TEST(GdiFonts, MetricsAndWidthsFollowTheHeight) {
  Dc dc;
  // A height of -100 asks for a 100-pixel em, not a 100-pixel cell.
  LOGFONTW lf = Logical(u"Times New Roman", -100);
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(dc.dc, font);
  ASSERT_NE(old, nullptr);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc.dc, &tm));
  // The serif face's cell is about 1.15 em: ascent 0.891, descent 0.216.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_NEAR(tm.tmAscent, 89, 1);
  EXPECT_NEAR(tm.tmDescent, 22, 1);
  // With a negative height the em leaves out the internal leading, so the leading is the cell less
  // the em: about 111 - 100 = 11.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 100);
  ABC abc[2] = {};
  // The range 'I' to 'J' fills two entries; abc[0] is the 'I'.
  ASSERT_TRUE(GetCharABCWidthsW(dc.dc, u'I', u'J', abc));
  // "I" of a Times-like face: 0.333 em advance, inked in its middle.
  EXPECT_GT(abc[0].abcA, 0);
  EXPECT_GT(abc[0].abcB, 20u);
  // A + B + C is the advance: 0.333 of a 100-pixel em is 33.
  EXPECT_NEAR(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, 33, 1);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc.dc, u"II", 2, &size));
  // The extent is the sum of the advances, so two I's give twice one, about 66.
  EXPECT_EQ(size.cx, 2 * (abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC));
  // An extent's height is the font's cell, not the inked height.
  EXPECT_EQ(size.cy, tm.tmHeight);
  // The stock object goes back in before the font is deleted.
  SelectObject(dc.dc, old);
  EXPECT_TRUE(DeleteObject(font));
  // A deleted handle is no longer known, so deleting it again fails.
  EXPECT_FALSE(DeleteObject(font));
}

TEST(GdiFonts, MissingFaceIsSubstituted) {
  Dc dc;
  LOGFONTW lf = Logical(u"No Such Face 42", -40);
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  SelectObject(dc.dc, font);
  TEXTMETRICW tm{};
  EXPECT_TRUE(GetTextMetricsW(dc.dc, &tm));
  // The substitute's cell is taller than the 40-pixel em asked for.
  EXPECT_GT(tm.tmHeight, 40);
  DeleteObject(font);
}

// The inked box of a bitmap: (left, top, right, bottom), right and bottom
// exclusive.
struct Box {
  // Starts inverted so the first inked pixel sets all four edges; with no ink, right stays below
  // left.
  LONG left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
Box Inked(const unsigned char* bits, LONG width, LONG height, int ink) {
  Box b;
  // Rows are padded to 4 bytes: 200 pixels take (200 + 31) / 32 * 4 = 28 bytes.
  std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      // The leftmost pixel is a byte's high bit: x = 9 is byte 1, mask 0x40.
      bool set = bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / 8] &
                 (0x80 >> (x % 8));
      // Ink 1 counts set bits (colour-table entry 1), ink 0 clear ones.
      if (set != (ink == 1)) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1);
      b.bottom = std::max(b.bottom, y + 1);
    }
  }
  return b;
}

TEST(GdiFonts, TextIntoAOneBitBitmapUprightAndTurned) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 200;
  // A negative height makes the rows top-down, so row 0 is the top, as Inked reads it.
  info.bmiHeader.biHeight = -200;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 1;
  info.bmiColors[0] = {255, 255, 255, 0};  // white
  info.bmiColors[1] = {0, 0, 0, 0};        // black
  for (LONG escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    Dc dc;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    SelectObject(dc.dc, bitmap);
    LOGFONTW lf = Logical(u"Times New Roman", -100, escapement);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc.dc, font);
    // Black text is nearest entry 1, so its pixels are set bits and Inked looks for ink 1.
    SetTextColor(dc.dc, 0);
    // Turned text runs upwards from its point, so it starts near the bottom to stay inside the
    // 200-pixel bitmap.
    const int y = escapement == 0 ? 20 : 150;
    ASSERT_TRUE(TextOutW(dc.dc, 50, y, u"I", 1));
    Box b = Inked(static_cast<unsigned char*>(bits), 200, 200, 1);
    if (escapement == 0) {
      // Upright: the stem stands below the point, its foot on the baseline
      // an ascent (89) down.
      EXPECT_GT(b.bottom - b.top, 50);
      EXPECT_LT(b.right - b.left, 30);
      EXPECT_GE(b.top, 20);
      EXPECT_NEAR(b.bottom, 20 + 89, 2);
    } else {
      // Turned a quarter counter-clockwise: the stem lies to the right of the
      // point and reads upwards; the baseline is an ascent to the right.
      EXPECT_GT(b.right - b.left, 50);
      EXPECT_LT(b.bottom - b.top, 30);
      EXPECT_GE(b.left, 50);
      EXPECT_NEAR(b.right, 50 + 89, 2);
      EXPECT_LE(b.bottom, 150);
    }
    DeleteObject(font);
    DeleteObject(bitmap);
  }
}

TEST(GdiFonts, BadHandlesAndBitmapsAreRefused) {
  EXPECT_FALSE(DeleteDC(nullptr));
  EXPECT_EQ(SelectObject(nullptr, nullptr), nullptr);
  TEXTMETRICW tm{};
  Dc dc;
  EXPECT_FALSE(GetTextMetricsW(dc.dc, &tm));  // the stock font has no face
  // An address that is no font or bitmap is refused.
  EXPECT_EQ(SelectObject(dc.dc, reinterpret_cast<HGDIOBJ>(&tm)), nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 10;
  info.bmiHeader.biHeight = 10;
  // Only one-bit bitmaps are made, so 8 bits per pixel is refused.
  info.bmiHeader.biBitCount = 8;
  // Nonzero beforehand to show that a refused bitmap writes null to *bits.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  info.bmiHeader.biBitCount = 1;
  // A one-bit bitmap without width is refused too.
  info.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

}  // namespace
