// The graphics interface outside the driver interface, as far as the render
// library needs it to draw stamps in an installed font: memory device contexts,
// font families found by face name, fonts with their metrics and character
// widths, one-bit device-independent bitmaps, and text drawn into them at an
// angle. Faces come from fontconfig (the usual Windows faces are mapped to
// installed fonts of the same metrics) and glyphs from FreeType.
#pragma once

#include "platform/base/types.h"
#include "platform/engine/gdi_records.h"

using HGDIOBJ = void*;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows from top to bottom
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[2];  // the two colours of a one-bit bitmap
};

// Font kinds an enumeration reports.
constexpr DWORD RASTER_FONTTYPE = 0x1;
constexpr DWORD DEVICE_FONTTYPE = 0x2;
constexpr DWORD TRUETYPE_FONTTYPE = 0x4;

constexpr int MM_TEXT = 1;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE PROOF_QUALITY = 2;

// The enumeration callback: the family's logical font, its metrics and its
// kind; returning 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                              LPARAM context);

// A memory device context (of the display when `hdc` is null); null when none
// can be made.
QXAPI HDC CreateCompatibleDC(HDC hdc);
QXAPI BOOL DeleteDC(HDC hdc);
// Only MM_TEXT (one logical unit per pixel, y down) is kept; returns the
// previous mode, 0 for a bad context.
QXAPI int SetMapMode(HDC hdc, int mode);
QXAPI COLORREF SetTextColor(HDC hdc, COLORREF colour);
QXAPI int SetBkMode(HDC hdc, int mode);

// Calls `proc` once for each installed family named `font->lfFaceName` (all
// families for an empty name) whose character sets include `font->lfCharSet`
// (any with DEFAULT_CHARSET). The result is the last callback's, 1 when no
// family was reported.
QXAPI int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM context,
                              DWORD flags);

// A font of the face, or the face the platform substitutes when none of that
// name is installed. A negative height is the character height in pixels, a
// positive one the cell height; the escapement turns the text, in tenths of a
// degree counter-clockwise.
QXAPI HFONT CreateFontIndirectW(const LOGFONTW* font);
// Selects a font or a bitmap into a memory context; returns the object it
// replaces (a stock object at first), null on failure.
QXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
QXAPI BOOL DeleteObject(HGDIOBJ object);

QXAPI BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
// A, B and C widths of the characters first to last of the selected font.
QXAPI BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, ABC* widths);
// The advance of the text along the baseline and the font's cell height.
QXAPI BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);

// A one-bit bitmap of biWidth x |biHeight| pixels, rows padded to 4 bytes,
// its bits in *bits (zero-filled). Only one-bit uncompressed bitmaps are made.
QXAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                               HANDLE section, DWORD offset);
// Draws the text with the selected font at (x, y), the upper left of the first
// character cell (turned with the text), into the selected bitmap, clipped to
// it: each covered pixel takes the colour-table entry nearest the text colour.
QXAPI BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);

namespace platform::gdi {

// The installed family a face name stands for ("Times New Roman" gives
// "Liberation Serif"); the name itself when none is mapped.
const char* MappedFamily(const char16_t* face);

namespace test {
// Lets the next `count` bitmaps be made and fails every one after them; a
// negative count makes every bitmap again.
void FailBitmapsAfter(int count);
}  // namespace test

}  // namespace platform::gdi
