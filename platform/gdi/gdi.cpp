// Memory device contexts, fonts found through fontconfig and drawn with
// FreeType, and one-bit bitmaps. Handles are the objects' addresses, checked
// against the set of live objects; every call holds one lock, which also
// guards FreeType (its faces are not to be used from two threads at once).
#include "platform/gdi/gdi.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/text.h"

namespace platform::gdi {

namespace {

// Every object carries its kind so Find can reject a handle of the wrong type before casting down
// to it.
enum class Kind { kContext, kFont, kBitmap };

// Common base of everything a handle points to; the virtual destructor lets DeleteObject delete a
// font or bitmap through an Object pointer.
struct Object {
  Kind kind;
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
};

// A logical font bound to one FreeType face, which it owns and closes when destroyed. The stock
// font keeps face null, and the text calls return FALSE for such a font.
struct Font : Object {
  Font() : Object(Kind::kFont) {}
  ~Font() override {
    if (face) FT_Done_Face(face);
  }
  LOGFONTW logical{};
  FT_Face face = nullptr;
  // Set by SizeFont and passed to FreeType as the character size, so one em is this many pixels.
  LONG em = 0;  // pixels per em
  TEXTMETRICW metrics{};
};

// A one-bit bitmap with a two-entry palette; bits holds height rows of stride bytes each, and row
// 0 is the top only when topDown is set.
struct Bitmap : Object {
  Bitmap() : Object(Kind::kBitmap) {}
  LONG width = 0;
  LONG height = 0;
  bool topDown = true;
  // Row length in bytes, rounded up to whole 32-bit words; a width of 33 gives (33 + 31) / 32 * 4
  // = 8.
  std::size_t stride = 0;
  RGBQUAD colours[2] = {};
  std::vector<unsigned char> bits;
};

// A memory context; font and bitmap start at the stock objects and are never null, and the context
// does not own what they point to.
struct Context : Object {
  Context() : Object(Kind::kContext) {}
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;
  COLORREF text = 0;
  int background = OPAQUE;
  // SetMapMode accepts only MM_TEXT, so this never holds another mode.
  int mapMode = MM_TEXT;
};

// The single lock every entry point takes; it also keeps FreeType calls on shared faces from
// running at the same time.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Addresses of every object made and not yet deleted; handles are checked here before being
// dereferenced. The stock objects are never added, so DeleteObject refuses them.
std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

// The objects a fresh context holds, which SelectObject hands back first.
Font& StockFont() {
  static Font font;
  return font;
}
Bitmap& StockBitmap() {
  static Bitmap bitmap;
  return bitmap;
}

// Turns a handle into an object of the wanted kind, or null when the handle is null, not live, or
// of another kind. Stock objects are matched by address first because they are not in the live
// set. Callers hold the lock.
template <typename T>
T* Find(const void* handle, Kind kind) {
  if (handle == &StockFont() && kind == Kind::kFont) return reinterpret_cast<T*>(&StockFont());
  if (handle == &StockBitmap() && kind == Kind::kBitmap) {
    return reinterpret_cast<T*>(&StockBitmap());
  }
  if (handle == nullptr || !Live().count(handle)) return nullptr;
  auto* object = static_cast<Object*>(const_cast<void*>(handle));
  return object->kind == kind ? static_cast<T*>(object) : nullptr;
}

// Registers a new object as live; callers hold the lock, and the stored address is the Object
// base, which is what handles carry.
template <typename T>
T* Keep(T* object) {
  Live().insert(static_cast<Object*>(object));
  return object;
}

// Started once on first use; null when FreeType fails to start, which makes every
// CreateFontIndirectW fail.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

// The face name asked for, the fontconfig family used in its place, and the charset and
// pitch/family bits reported for it.
struct FaceRow {
  const char16_t* face;
  const char* family;
  BYTE charSet;
  BYTE pitchAndFamily;
};

// The usual faces of the platform and the installed fonts of the same metrics
// that stand for them.
// clang-format off
constexpr FaceRow kFaces[] = {
    {u"Times New Roman", "Liberation Serif", ANSI_CHARSET,     VARIABLE_PITCH | FF_ROMAN},
    {u"Arial",           "Liberation Sans",  ANSI_CHARSET,     VARIABLE_PITCH | FF_SWISS},
    {u"Courier New",     "Liberation Mono",  ANSI_CHARSET,     FIXED_PITCH | FF_MODERN},
    {u"ＭＳ ゴシック",   "IPAGothic",        SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN},
    {u"ＭＳ Ｐゴシック", "IPAPGothic",       SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_MODERN},
    {u"ＭＳ 明朝",       "IPAMincho",        SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN},
    {u"ＭＳ Ｐ明朝",     "IPAPMincho",       SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_ROMAN},
};
// clang-format on

const FaceRow* FindFaceRow(std::u16string_view face) {
  // Whole-name, case-sensitive comparison; any other face falls through to null.
  for (const FaceRow& row : kFaces) {
    if (face == row.face) return &row;
  }
  return nullptr;
}

// The name need not be zero-terminated; the scan stops at LF_FACESIZE characters.
std::u16string FaceName(const LOGFONTW& font) {
  std::size_t n = 0;
  while (n < LF_FACESIZE && font.lfFaceName[n] != 0) ++n;
  return std::u16string(font.lfFaceName, n);
}

// What fontconfig gives for a family: the file, its face index, and whether
// the match is that family itself (not a substitute).
struct Match {
  std::string file;
  int index = 0;
  bool exact = false;
  // True only when fontconfig reports FC_MONO spacing.
  bool fixed = false;
  // True when the match's character set holds both of two particular code points.
  bool japanese = false;
};

// Asks fontconfig for the best regular, upright outline font of the family; an empty family asks
// for its default. Returns false when nothing matches or the match has no file; index keeps its
// old value if the match has none.
bool MatchFamily(const std::string& family, Match* match) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Configuration and default substitution must run before FcFontMatch, or the pattern lacks the
  // properties matching relies on.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    match->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &match->index);
    FcChar8* name = nullptr;
    // A font may carry several family names; any one equal to the request, ignoring case, makes
    // the match exact.
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
        match->exact = true;
      }
    }
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
    match->fixed = spacing == FC_MONO;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(found, FC_CHARSET, 0, &chars) == FcResultMatch && chars) {
      match->japanese = FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x79D8);
    }
  }
  FcPatternDestroy(found);
  return ok;
}

std::string FamilyOf(std::u16string_view face) {
  const FaceRow* row = FindFaceRow(face);
  return row ? row->family : platform::WideToUtf8(std::u16string(face));
}

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// Sizes the face to the logical font's height and fills the metrics.
bool SizeFont(Font& f) {
  FT_Face face = f.face;
  // A zero units_per_EM would make the scale infinite, so 1000 is assumed.
  double units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Without an OS/2 table FreeType's ascender and descender are used; its descender is negative,
  // hence the negation.
  double ascent = os2 ? os2->usWinAscent : face->ascender;
  double descent = os2 ? os2->usWinDescent : -face->descender;
  // Keeps the division below away from zero.
  if (ascent + descent <= 0) ascent = units;
  LONG height = f.logical.lfHeight;
  // A negative height is the em itself; a positive one is the whole cell, scaled by units over
  // ascent plus descent. With 2048 units, ascent 1854, descent 434 and lfHeight 20: 20 * 2048 /
  // 2288 = 17.9, so em is 18.
  if (height < 0) {
    f.em = -height;
  } else if (height > 0) {
    f.em = Round(height * units / (ascent + descent));
  } else {
    f.em = 16;
  }
  // Sizes outside 1 to 32767 fail, so CreateFontIndirectW returns null.
  if (f.em <= 0 || f.em > 32767) return false;
  // The size is 26.6 fixed point at 72 dpi, so one point equals one pixel.
  if (FT_Set_Char_Size(face, 0, f.em * 64, 72, 72) != 0) return false;
  double scale = f.em / units;
  TEXTMETRICW& m = f.metrics;
  m = TEXTMETRICW{};
  m.tmAscent = Round(ascent * scale);
  m.tmDescent = Round(descent * scale);
  m.tmHeight = m.tmAscent + m.tmDescent;
  // Only the part of the cell beyond one em counts as internal leading.
  m.tmInternalLeading = m.tmHeight > f.em ? m.tmHeight - f.em : 0;
  m.tmAveCharWidth = os2 ? Round(os2->xAvgCharWidth * scale) : f.em / 2;
  m.tmMaxCharWidth = Round(face->max_advance_width * scale);
  m.tmWeight = f.logical.lfWeight;
  m.tmDigitizedAspectX = 96;
  m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20;
  m.tmLastChar = 0xFFFD;
  m.tmDefaultChar = 0x1F;
  m.tmBreakChar = 0x20;
  // The upper four bits come from the request; bit 0 is set only for faces FreeType does not call
  // fixed width.
  m.tmPitchAndFamily = static_cast<BYTE>((f.logical.lfPitchAndFamily & 0xF0) | 0x6 |
                                         (FT_IS_FIXED_WIDTH(face) ? 0 : 1));
  m.tmCharSet = f.logical.lfCharSet;
  return true;
}

// Loads one character upright for its widths.
bool LoadUpright(Font& f, UINT c) {
  // Clears any rotation left by TextOutW so widths are measured upright, unhinted and from
  // outlines.
  FT_Set_Transform(f.face, nullptr, nullptr);
  return FT_Load_Char(f.face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
}

// A is the left bearing rounded down, B the ink extent from there rounded up, and C the rest of
// the rounded linear advance. Bearing 1.5, width 6 and advance 9 pixels give A = 1, B = ceil(7.5)
// - 1 = 7, C = 9 - 1 - 7 = 1. A character that fails to load gives all zeros.
ABC WidthsOf(Font& f, UINT c) {
  ABC abc{0, 0, 0};
  if (!LoadUpright(f, c)) return abc;
  const FT_Glyph_Metrics& g = f.face->glyph->metrics;
  // linearHoriAdvance is 16.16 fixed point, hence the division by 65536.
  LONG advance = Round(f.face->glyph->linearHoriAdvance / 65536.0);
  abc.abcA = static_cast<int>(std::floor(g.horiBearingX / 64.0));
  LONG black = static_cast<LONG>(std::ceil((g.horiBearingX + g.width) / 64.0)) - abc.abcA;
  abc.abcB = static_cast<UINT>(black > 0 ? black : 0);
  abc.abcC = static_cast<int>(advance - abc.abcA - static_cast<LONG>(abc.abcB));
  return abc;
}

// Sets the pixel (x, y) of the bitmap to the entry nearest `colour`.
void SetPixel(Bitmap& b, LONG x, LONG y, int entry) {
  // Pixels outside the bitmap are dropped without error.
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  // Bottom-up bitmaps store the last row first, so y is flipped.
  std::size_t row = static_cast<std::size_t>(b.topDown ? y : b.height - 1 - y);
  unsigned char& byte = b.bits[row * b.stride + static_cast<std::size_t>(x) / 8];
  // The most significant bit is the leftmost pixel of each byte.
  auto bit = static_cast<unsigned char>(0x80 >> (x % 8));
  byte = static_cast<unsigned char>(entry ? byte | bit : byte & ~bit);
}

// Chooses the palette entry closer to the colour by squared RGB distance; a tie goes to entry 0.
int NearestEntry(const Bitmap& b, COLORREF colour) {
  auto distance = [colour](const RGBQUAD& q) {
    int dr = q.rgbRed - GetRValue(colour), dg = q.rgbGreen - GetGValue(colour),
        db = q.rgbBlue - GetBValue(colour);
    return dr * dr + dg * dg + db * db;
  };
  return distance(b.colours[1]) < distance(b.colours[0]) ? 1 : 0;
}

// Bitmaps still to be made before the test's failure (negative: no failure).
int& BitmapsLeft() {
  // -1 means never fail; at 0 every CreateDIBSection fails until it is reset.
  static int left = -1;
  return left;
}

}  // namespace

namespace test {
// Lets the next count bitmaps be made and fails the ones after; a negative count turns failure
// off.
void FailBitmapsAfter(int count) {
  std::lock_guard<std::mutex> hold(Lock());
  BitmapsLeft() = count;
}
}  // namespace test

const char* MappedFamily(const char16_t* face) {
  const FaceRow* row = face ? FindFaceRow(face) : nullptr;
  return row ? row->family : nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The argument is ignored; the new context holds the stock font and bitmap.
QXAPI HDC CreateCompatibleDC(HDC) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Keep(new Context);
  dc->font = &StockFont();
  dc->bitmap = &StockBitmap();
  // Cast through Object* so the handle equals the address Keep put in the live set.
  return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

// Only contexts are accepted; fonts and bitmaps selected into it are not deleted.
QXAPI BOOL DeleteDC(HDC hdc) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc) return FALSE;
  Live().erase(static_cast<Object*>(dc));
  delete dc;
  return TRUE;
}

QXAPI int SetMapMode(HDC hdc, int mode) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  // Any mode but MM_TEXT returns 0 and leaves the context unchanged.
  if (!dc || mode != MM_TEXT) return 0;
  int previous = dc->mapMode;
  dc->mapMode = mode;
  return previous;
}

QXAPI COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc) return 0xFFFFFFFF;
  COLORREF previous = dc->text;
  dc->text = colour;
  return previous;
}

QXAPI int SetBkMode(HDC hdc, int mode) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc) return 0;
  int previous = dc->background;
  dc->background = mode;
  return previous;
}

// Reports at most one font, the face asked for, and only when fontconfig finds that very family.
// Returns 0 for bad arguments and 1 without calling proc for an empty face, an inexact match or a
// charset mismatch.
QXAPI int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM context,
                              DWORD) {
  std::u16string face;
  Match match;
  {
    std::lock_guard<std::mutex> hold(Lock());
    if (!Find<Context>(hdc, Kind::kContext) || !font || !proc) return 0;
    face = FaceName(*font);
    if (face.empty() || !MatchFamily(FamilyOf(face), &match) || !match.exact) return 1;
  }
  const FaceRow* row = FindFaceRow(face);
  LOGFONTW reported{};
  std::memcpy(reported.lfFaceName, face.data(), face.size() * sizeof(WCHAR));
  reported.lfWeight = FW_NORMAL;
  // Table faces report their listed charset; others are called Shift-JIS only when the Japanese
  // check passed.
  reported.lfCharSet = row ? row->charSet : match.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  reported.lfPitchAndFamily =
      row ? row->pitchAndFamily : static_cast<BYTE>(match.fixed ? FIXED_PITCH : VARIABLE_PITCH);
  reported.lfOutPrecision = 3;
  reported.lfClipPrecision = 2;
  reported.lfQuality = 1;
  // DEFAULT_CHARSET in the request accepts any charset.
  if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != reported.lfCharSet) return 1;
  TEXTMETRICW metrics{};
  metrics.tmCharSet = reported.lfCharSet;
  metrics.tmPitchAndFamily = reported.lfPitchAndFamily;
  return proc(&reported, &metrics, TRUETYPE_FONTTYPE, context);
}

// Unlike EnumFontFamiliesExW, a substitute family is accepted here. Returns null when FreeType is
// unavailable, nothing matches, the file fails to open or the size is out of range.
QXAPI HFONT CreateFontIndirectW(const LOGFONTW* logical) {
  if (!logical) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(Lock());
  Match match;
  if (!Library() || !MatchFamily(FamilyOf(FaceName(*logical)), &match)) return nullptr;
  auto* f = new Font;
  f->logical = *logical;
  // Deleting f closes a face that did open, through the Font destructor.
  if (FT_New_Face(Library(), match.file.c_str(), match.index, &f->face) != 0 || !SizeFont(*f)) {
    delete f;
    return nullptr;
  }
  return reinterpret_cast<HFONT>(static_cast<Object*>(Keep(f)));
}

// Swaps in a font or bitmap and returns the one it replaced, the stock object on first use; any
// other handle gives null and no change.
QXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc) return nullptr;
  if (auto* f = Find<Font>(object, Kind::kFont)) {
    Font* previous = dc->font;
    dc->font = f;
    return static_cast<Object*>(previous);
  }
  if (auto* b = Find<Bitmap>(object, Kind::kBitmap)) {
    Bitmap* previous = dc->bitmap;
    dc->bitmap = b;
    return static_cast<Object*>(previous);
  }
  return nullptr;
}

QXAPI BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(Lock());
  if (object == nullptr || !Live().count(object)) return FALSE;
  auto* o = static_cast<Object*>(object);
  // Contexts must go through DeleteDC.
  if (o->kind == Kind::kContext) return FALSE;
  Live().erase(o);
  delete o;
  return TRUE;
}

QXAPI BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  // A fresh context holds the stock font, which has no face, so this fails until a real font is
  // selected.
  if (!dc || !metrics || !dc->font->face) return FALSE;
  *metrics = dc->font->metrics;
  return TRUE;
}

QXAPI BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, ABC* widths) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc || !widths || first > last || !dc->font->face) return FALSE;
  // widths must hold last - first + 1 entries.
  for (UINT c = first; c <= last; ++c) widths[c - first] = WidthsOf(*dc->font, c);
  return TRUE;
}

// Sums per-character rounded linear advances, skipping characters that fail to load; the height is
// always the font's tmHeight.
QXAPI BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc || !size || count < 0 || (count > 0 && !text) || !dc->font->face) return FALSE;
  LONG width = 0;
  for (int i = 0; i < count; ++i) {
    if (LoadUpright(*dc->font, text[i])) {
      width += Round(dc->font->face->glyph->linearHoriAdvance / 65536.0);
    }
  }
  size->cx = width;
  size->cy = dc->font->metrics.tmHeight;
  return TRUE;
}

// Only uncompressed one-bit bitmaps with an RGB palette and sides up to 0x8000; a negative height
// makes a top-down bitmap. The pointer returned in bits is the bitmap's own storage, valid until
// DeleteObject.
QXAPI HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE,
                               DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biBitCount != 1 ||
      info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
      info->bmiHeader.biHeight == 0 || info->bmiHeader.biWidth > 0x8000 ||
      info->bmiHeader.biHeight > 0x8000 || info->bmiHeader.biHeight < -0x8000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(Lock());
  // The test hook; while the counter is 0, bitmaps fail as if memory ran out.
  if (BitmapsLeft() == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (BitmapsLeft() > 0) --BitmapsLeft();
  auto* b = new Bitmap;
  b->width = info->bmiHeader.biWidth;
  b->topDown = info->bmiHeader.biHeight < 0;
  b->height = b->topDown ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  b->stride = (static_cast<std::size_t>(b->width) + 31) / 32 * 4;
  b->colours[0] = info->bmiColors[0];
  b->colours[1] = info->bmiColors[1];
  b->bits.assign(b->stride * static_cast<std::size_t>(b->height), 0);
  if (bits) *bits = b->bits.data();
  return reinterpret_cast<HBITMAP>(static_cast<Object*>(Keep(b)));
}

// Renders each character as a monochrome glyph turned by lfEscapement and sets its pixels to the
// palette entry nearest the text colour. Returns FALSE at the first character that fails to load,
// after drawing those before it.
QXAPI BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* dc = Find<Context>(hdc, Kind::kContext);
  if (!dc || count < 0 || (count > 0 && !text) || !dc->font->face) return FALSE;
  Font& f = *dc->font;
  Bitmap& b = *dc->bitmap;
  // lfEscapement is in tenths of a degree; 900 becomes 90 degrees.
  double radians = f.logical.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
  double s = std::sin(radians), c = std::cos(radians);
  // FreeType's 2x2 matrix is 16.16 fixed point.
  FT_Matrix turn{
      static_cast<FT_Fixed>(std::lround(c * 65536)), static_cast<FT_Fixed>(std::lround(-s * 65536)),
      static_cast<FT_Fixed>(std::lround(s * 65536)), static_cast<FT_Fixed>(std::lround(c * 65536))};
  // The baseline lies the ascent below the cell's upper left, turned with the text.
  double penX = x + f.metrics.tmAscent * s;
  // Screen y grows downward, so the ascent is added along the turned vertical.
  double penY = y + f.metrics.tmAscent * c;
  // The stock bitmap has no bits, so nothing is drawn until a bitmap is selected, though glyphs
  // still load and advance.
  int entry = b.bits.empty() ? 0 : NearestEntry(b, dc->text);
  for (int i = 0; i < count; ++i) {
    FT_Set_Transform(f.face, &turn, nullptr);
    if (FT_Load_Char(
            f.face, text[i],
            FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) {
      return FALSE;
    }
    FT_GlyphSlot g = f.face->glyph;
    if (g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO && !b.bits.empty()) {
      LONG left = static_cast<LONG>(std::lround(penX)) + g->bitmap_left;
      // bitmap_top counts upward from the baseline, so it is subtracted for rows that grow
      // downward.
      LONG top = static_cast<LONG>(std::lround(penY)) - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row) {
        const unsigned char* line =
            g->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * g->bitmap.pitch;
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          if (line[col / 8] & (0x80 >> (col % 8))) {
            SetPixel(b, left + static_cast<LONG>(col), top + static_cast<LONG>(row), entry);
          }
        }
      }
    }
    // Advances are 26.6 fixed point; y is subtracted because FreeType's y points up.
    penX += g->advance.x / 64.0;
    penY -= g->advance.y / 64.0;
  }
  // Leaves the face upright for the measuring calls.
  FT_Set_Transform(f.face, nullptr, nullptr);
  return TRUE;
}
