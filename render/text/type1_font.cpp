// Type 1 fonts: the plain header with the font information, the encrypted
// private dictionary, and one charstring per glyph outline.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/core/device_context.h"
#include "render/text/font_download.h"

namespace render {

namespace {

struct WeightRow {
  const char* name;
  BYTE weight;
};
// Weight names by the PANOSE weight: the first row whose weight is at least the
// font's, else the last row.
// clang-format off
constexpr WeightRow kWeightNames[] = {
    {"Light", 3},  {"LightCondensed", 3}, {"Book", 5},       {"Medium", 6},
    {"Roman", 6},  {"Regular", 6},        {"Italic", 6},     {"MediumCondensed", 6},
    {"Bold", 8},   {"BoldItalic", 8},     {"Demi", 7},       {"Poster", 8},
    {"Heavy", 9},  {"Black", 10},         {"BlackCondensed", 10}, {"BoldCondensed", 8},
};
// clang-format on

// Charstring commands.
constexpr unsigned char kClosePath = 9;
constexpr unsigned char kEndChar = 14;
constexpr unsigned char kRLineTo = 5;
constexpr unsigned char kRMoveTo = 21;
constexpr unsigned char kRRCurveTo = 8;
constexpr unsigned char kEscape = 12;
constexpr unsigned char kSbw = 7;
// The charstring cipher's leading bytes (lenIV 4): the interpreter skips them.
constexpr std::size_t kLenIV = 4;

// A charstring under construction, in the device context's heap.
class Charstring {
 public:
  explicit Charstring(HANDLE heap) : heap_(heap) {
    for (std::size_t i = 0; i < kLenIV; ++i) Put(0);
  }
  ~Charstring() {
    if (bytes_) HeapFree(heap_, 0, bytes_);
  }
  Charstring(const Charstring&) = delete;
  Charstring& operator=(const Charstring&) = delete;

  // A number in the charstring encoding: one byte for -107 to 107, two up to
  // 1131 either way, else 255 and four bytes.
  void Number(std::int32_t v) {
    if (v >= -107 && v <= 107) {
      Put(static_cast<unsigned char>(v + 139));
    } else if (v >= 108 && v <= 1131) {
      v -= 108;
      Put(static_cast<unsigned char>((v >> 8) + 247));
      Put(static_cast<unsigned char>(v & 0xFF));
    } else if (v >= -1131 && v <= -108) {
      v = -v - 108;
      Put(static_cast<unsigned char>((v >> 8) + 251));
      Put(static_cast<unsigned char>(v & 0xFF));
    } else {
      auto u = static_cast<std::uint32_t>(v);
      Put(255);
      for (int shift = 24; shift >= 0; shift -= 8) Put(static_cast<unsigned char>(u >> shift));
    }
  }
  void Command(unsigned char c) { Put(c); }
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }
  unsigned char* bytes() { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  void Put(unsigned char b) {
    if (!ok_) return;
    if (size_ == capacity_) {
      std::size_t grown = capacity_ ? capacity_ * 2 : 256;
      void* p = bytes_ ? HeapReAlloc(heap_, 0, bytes_, grown) : HeapAlloc(heap_, 0, grown);
      if (p == nullptr) {
        ok_ = false;
        return;
      }
      bytes_ = static_cast<unsigned char*>(p);
      capacity_ = grown;
    }
    bytes_[size_++] = b;
  }
  HANDLE heap_;
  unsigned char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool ok_ = true;
};

// Device space (28.4, y down) to whole font units (y up): through the inverse
// of the font's transform, rounding the 28.4 result to the nearest unit.
struct FontUnits {
  double i11, i12, i21, i22;
  bool valid;
  explicit FontUnits(const XFORML& m) {
    double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    valid = det != 0 && std::isfinite(det);
    i11 = valid ? m.eM22 / det : 0;
    i12 = valid ? -m.eM12 / det : 0;
    i21 = valid ? -m.eM21 / det : 0;
    i22 = valid ? m.eM11 / det : 0;
  }
  static std::int32_t Round(double v) {
    double fix = std::clamp(std::round(v * 16), -2147483648.0, 2147483647.0);
    auto f = static_cast<std::int32_t>(fix);
    return ((f >> 3) + 1) >> 1;
  }
  POINTL operator()(double x, double y) const {
    double nx = x * i11 + y * i21;
    double ny = x * i12 + y * i22;
    return {Round(nx), -Round(ny)};
  }
  POINTL operator()(POINTFIX p) const { return (*this)(p.x / 16.0, p.y / 16.0); }
};

std::int32_t Delta(LONG to, LONG from) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) -
                                   static_cast<std::uint32_t>(from));
}

// The outline's subpaths as moves, lines, curves and closes from the point the
// side bearing leaves. False (last error ERROR_INVALID_PARAMETER) for a curve
// record whose points are not whole curves.
bool AddOutline(Charstring& cs, PATHOBJ* ppo, const FontUnits& units, POINTL current) {
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd{};
  bool more = true;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &pd) != FALSE;
    if (pd.count == 0 || pd.pptfx == nullptr) continue;
    ULONG first = 0;
    if (pd.flags & PD_BEGINSUBPATH) {
      POINTL p = units(pd.pptfx[0]);
      cs.Number(Delta(p.x, current.x));
      cs.Number(Delta(p.y, current.y));
      cs.Command(kRMoveTo);
      current = p;
      first = 1;
    }
    if (pd.flags & PD_BEZIERS) {
      if ((pd.count - first) % 3 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      for (ULONG i = first; i < pd.count; i += 3) {
        for (ULONG k = 0; k < 3; ++k) {
          POINTL p = units(pd.pptfx[i + k]);
          cs.Number(Delta(p.x, current.x));
          cs.Number(Delta(p.y, current.y));
          current = p;
        }
        cs.Command(kRRCurveTo);
      }
    } else {
      for (ULONG i = first; i < pd.count; ++i) {
        POINTL p = units(pd.pptfx[i]);
        cs.Number(Delta(p.x, current.x));
        cs.Number(Delta(p.y, current.y));
        cs.Command(kRLineTo);
        current = p;
      }
    }
    // The charstring's closepath leaves the current point where it is.
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) cs.Command(kClosePath);
  }
  return true;
}

BOOL WriteCharstring(EexecWriter& eexec, Charstring& cs, ULONG index, bool notdef) {
  std::uint16_t key = kCharstringKey;
  EncryptType1(key, cs.bytes(), cs.size());
  auto length = static_cast<std::uint32_t>(cs.size());
  BOOL ok = notdef ? eexec.Formatted("/.notdef %d RD ", {length})
                   : eexec.Formatted("/G%d %d RD ", {static_cast<std::uint32_t>(index), length});
  return ok && eexec.Write(cs.bytes(), cs.size()) && eexec.Text(" ND\n");
}

// A UTF-16 name of the metrics block (within its size) as 8-bit text with the
// string delimiters "(", ")" and "\" escaped, for a PostScript string.
void WriteNameString(OutputChannel& out, const IFIMETRICS& ifi, PTRDIFF offset) {
  char text[128];
  int n = 0;
  if (offset > 0 && static_cast<std::size_t>(offset) + sizeof(WCHAR) <= ifi.cjThis) {
    const auto* base = reinterpret_cast<const unsigned char*>(&ifi);
    std::size_t chars = (ifi.cjThis - static_cast<std::size_t>(offset)) / sizeof(WCHAR);
    WCHAR wide[64];
    std::size_t k = 0;
    for (; k < chars && k < 63; ++k) {
      std::memcpy(&wide[k], base + offset + k * sizeof(WCHAR), sizeof(WCHAR));
      if (wide[k] == 0) break;
    }
    if (k > 0) {
      n = WideCharToMultiByte(GetACP(), 0, wide, static_cast<int>(k), text, sizeof text, nullptr,
                              nullptr);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (text[i] == '(' || text[i] == ')' || text[i] == '\\') WriteBytes(out, "\\", 1);
    WriteBytes(out, &text[i], 1);
  }
}

}  // namespace

const char* WeightName(BYTE weight) {
  for (const WeightRow& row : kWeightNames) {
    if (row.weight >= weight) return row.name;
  }
  return kWeightNames[std::size(kWeightNames) - 1].name;
}

BOOL WriteType1Header(DeviceContext& dc, const DownloadFont& font, const char* name,
                      ULONG glyphCount) {
  OutputChannel& out = dc.output;
  const IFIMETRICS& ifi = *font.metrics;
  // With no glyph list the font holds .notdef alone.
  ULONG glyphs = glyphCount == 0 ? 1 : glyphCount;
  auto italic = static_cast<std::int32_t>(std::lround(ifi.lItalicAngle * 256.0 / 10.0));
  bool fixedPitch = (ifi.flInfo & FM_INFO_CONSTANT_WIDTH) != 0;
  const RECTL& box = ifi.rclFontBox;
  WriteFormatted(out, "%%!FontType1-1.0: %s\n", {name});
  WriteText(out, "% Outlines of a TrueType font\n");
  WriteText(out, "11 dict begin\n/FontInfo 8 dict dup begin\n");
  WriteText(out, "/FullName (");
  WriteNameString(out, ifi, ifi.dpwszFaceName);
  WriteText(out, ") def\n");
  WriteText(out, "/FamilyName (");
  WriteNameString(out, ifi, ifi.dpwszFamilyName);
  WriteText(out, ") def\n");
  WriteFormatted(out, "/Weight (%s) def\n", {WeightName(ifi.panose.bWeight)});
  WriteFormatted(out, "/ItalicAngle %f def\n", {italic});
  WriteFormatted(out, "/isFixedPitch %b def\n", {static_cast<std::uint32_t>(fixedPitch)});
  WriteFormatted(out, "/UnderlinePosition %d def\n", {ifi.fwdUnderscorePosition});
  WriteFormatted(out, "/UnderlineThickness %d def\n", {ifi.fwdUnderscoreSize});
  WriteText(out, "end def\n");
  WriteFormatted(out, "/FontName /%s def\n", {name});
  WriteText(out, "/PaintType 0 def\n");
  WriteText(out, "/FontType 1 def\n");
  WriteFormatted(out, "/FontMatrix [1 %d", {ifi.fwdUnitsPerEm});
  WriteFormatted(out, " div 0 0 1 %d", {ifi.fwdUnitsPerEm});
  WriteText(out, " div 0 0] def\n");
  // The box in font units, lower left and upper right: glyph space is the
  // font's own here.
  WriteFormatted(out, "/FontBBox{%d %d %d %d}def\n", {box.left, box.bottom, box.right, box.top});
  WriteText(out, "/Encoding 256 array ");
  WriteFormatted(out, "%d EA\n", {static_cast<std::int32_t>(std::min<ULONG>(glyphs - 1, 255))});
  if (glyphCount != 0) WriteText(out, "dup 0 /.notdef put\n");
  if (glyphs < 256) {
    WriteFormatted(out, "%d 1 255 {1 index exch /.notdef put} for\n", {glyphs});
  }
  return WriteText(out, "def currentdict end\ncurrentfile eexec\n");
}

BOOL WriteType1Private(EexecWriter& eexec) {
  // "/password 5839" is the entry every Type 1 private dictionary carries.
  return eexec.Start() && eexec.Text("dup/Private 8 dict dup begin\n") &&
         eexec.Text("/RD{string currentfile exch readstring pop}def\n") &&
         eexec.Text("/ND{def}def/NP{put}def\n") && eexec.Text("/BlueValues[]def\n") &&
         eexec.Text("/MinFeature{16 16}def\n") && eexec.Text("/password 5839 def\n") &&
         eexec.Text("2 index /CharStrings 256 dict dup begin\n");
}

// The charstring of one glyph: its side bearing and advance (sbw), its outline,
// endchar.
bool WriteType1Glyph(DeviceContext& dc, EexecWriter& eexec, const DownloadFont& font, ULONG index,
                     HGLYPH hg, bool notdef) {
  FontUnits units(font.matrix);
  if (!units.valid) return false;
  void* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font.fo, FO_PATHOBJ, 1, &hg, &data) != 1 || data == nullptr) return false;
  const auto* gd = static_cast<const GLYPHDATA*>(data);
  if (gd->gdf.ppo == nullptr) return false;
  POINTL bearing = units(gd->fxA / 16.0, 0.0);
  double advanceX = gd->ptqD.x.HighPart + gd->ptqD.x.LowPart / 4294967296.0;
  double advanceY = gd->ptqD.y.HighPart + gd->ptqD.y.LowPart / 4294967296.0;
  POINTL advance = units(advanceX, advanceY);
  Charstring cs(dc.heap);
  cs.Number(bearing.x);
  cs.Number(bearing.y);
  cs.Number(advance.x);
  cs.Number(advance.y);
  cs.Command(kEscape);
  cs.Command(kSbw);
  if (!AddOutline(cs, gd->gdf.ppo, units, bearing)) return false;
  cs.Command(kEndChar);
  if (!cs.ok()) return false;
  return WriteCharstring(eexec, cs, index, notdef) != FALSE;
}

BOOL WriteType1DefaultNotdef(EexecWriter& eexec) {
  // 0 0 0 0 sbw endchar, as a charstring with its four leading bytes.
  unsigned char cs[] = {0, 0, 0, 0, 139, 139, 139, 139, kEscape, kSbw, kEndChar};
  std::uint16_t key = kCharstringKey;
  EncryptType1(key, cs, sizeof cs);
  return eexec.Formatted("/.notdef %d RD ", {static_cast<std::uint32_t>(sizeof cs)}) &&
         eexec.Write(cs, sizeof cs) && eexec.Text(" ND\n");
}

BOOL WriteEexecEnd(DeviceContext& dc) {
  static constexpr char kZeros[] =
      "\n0000000000000000000000000000000000000000000000000000000000000000";
  static_assert(sizeof kZeros == 66);
  BOOL ok = TRUE;
  for (int i = 0; i < 8 && ok; ++i) ok = WriteText(dc.output, kZeros);
  return ok && WriteText(dc.output, "\ncleartomark\n");
}

BOOL WriteType1Trailer(DeviceContext& dc, EexecWriter& eexec) {
  return eexec.Text("\nend end\n") &&
         eexec.Text("put put dup /FontName get exch definefont pop\n") &&
         eexec.Text("mark currentfile closefile\n") && WriteEexecEnd(dc);
}

}  // namespace render
