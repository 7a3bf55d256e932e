// Type 3 fonts: a font of glyph images whose BuildGlyph paints each glyph's
// bitmap with imagemask, and the image data in pieces the printer's string
// limit allows.
#include <algorithm>
#include <cstring>

#include "render/core/device_context.h"
#include "render/text/font_download.h"
#include "settings/settings_record.h"

namespace render {

namespace {

// A PostScript string holds at most 65,535 bytes.
constexpr std::size_t kPieceBytes = 65535;
constexpr std::uint32_t kPrivAscii85 = 0x40;
constexpr std::size_t kAscii85Line = 250;

// Negation that wraps instead of overflowing on the most negative value.
std::int32_t Negated(LONG v) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}

bool LevelOne(const DeviceContext& dc) { return dc.Description().LanguageLevel() <= 1; }

bool UsesAscii85(const DeviceContext& dc) {
  std::uint32_t flags = settings::GetU32(dc.settings.priv, settings::priv::kFlags);
  return !LevelOne(dc) && (flags & kPrivAscii85);
}

// ASCII85 of one piece between "<~" and "~>": five characters per four bytes,
// "z" for four zero bytes, a short group for the last one to three bytes, and a
// line break once a line holds 250 characters.
BOOL WriteAscii85(OutputChannel& out, const unsigned char* bytes, std::size_t length) {
  char area[256];
  std::size_t used = 0;
  std::size_t line = 0;
  BOOL ok = WriteText(out, "<~");
  auto put = [&](const char* s, std::size_t n) {
    if (line >= kAscii85Line) {
      area[used++] = '\n';
      line = 0;
    }
    std::memcpy(area + used, s, n);
    used += n;
    line += n;
    if (used > sizeof area - 8) {
      ok = ok && WriteBytes(out, area, used);
      used = 0;
    }
  };
  for (std::size_t i = 0; i < length; i += 4) {
    std::size_t n = std::min<std::size_t>(4, length - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (k < n ? bytes[i + k] : 0u);
    if (n == 4 && v == 0) {
      put("z", 1);
      continue;
    }
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    put(group, n + 1);
  }
  ok = ok && WriteBytes(out, area, used);
  return ok && WriteText(out, "~>");
}

BOOL WritePiece(DeviceContext& dc, const unsigned char* bytes, std::size_t length) {
  if (UsesAscii85(dc)) return WriteAscii85(dc.output, bytes, length);
  return WriteText(dc.output, "<") && WriteHex(dc.output, length, bytes) &&
         WriteText(dc.output, ">");
}

}  // namespace

BOOL WriteBitmapData(DeviceContext& dc, const unsigned char* rows, std::size_t length) {
  OutputChannel& out = dc.output;
  if (length <= kPieceBytes) {
    if (!LevelOne(dc)) return WritePiece(dc, rows, length);
    return WriteText(out, "{") && WritePiece(dc, rows, length) && WriteText(out, "}");
  }
  // A procedure that hands imagemask the next piece of its array each time.
  BOOL ok = WriteText(out, "{null dup dup 0 get 1 add dup 3 1 roll 0 exch put get}") &&
            WriteText(out, "bind dup 0 [0\n");
  for (std::size_t at = 0; ok && at < length; at += kPieceBytes) {
    ok = WritePiece(dc, rows + at, std::min(kPieceBytes, length - at));
  }
  return ok && WriteText(out, "]put\n");
}

BOOL WriteType3Header(DeviceContext& dc, const DownloadFont& font, ULONG glyphCount) {
  OutputChannel& out = dc.output;
  auto em = static_cast<std::int32_t>(font.emFix >> 4);
  // The font box in device pixels; y grows downwards there, so it is negated.
  const RECTL& box = font.metrics->rclFontBox;
  POINTL corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  POINTL device[2] = {};
  if (!XFORMOBJ_bApplyXform(font.transform, XF_LTOL, 2, corners, device)) return FALSE;
  ULONG entries = std::min(glyphCount, kSmallFontGlyphs) + (glyphCount == 0 ? 1 : 0);
  return WriteText(out, "10 dict dup begin\n") && WriteText(out, "/FontType 3 def\n") &&
         WriteFormatted(out, "/FontMatrix [1 %d", {em}) > 0 &&
         WriteFormatted(out, " div 0 0 1 %d", {em}) > 0 && WriteText(out, " div 0 0] def\n") &&
         WriteFormatted(out, "/FontBBox [%d %d %d %d] def\n",
                        {device[0].x, Negated(device[0].y), device[1].x, Negated(device[1].y)}) >
             0 &&
         WriteText(out, "/Encoding 256 array def\n") &&
         WriteText(out, "0 1 255 {Encoding exch /.notdef put} for\n") &&
         WriteText(out, "/BuildGlyph {0 begin\n") &&
         WriteText(out, "exch /CD get exch get /CI exch def\n") &&
         WriteText(out, "CI 0 get 0 CI 1 4 getinterval aload pop setcachedevice\n") &&
         WriteText(out, "CI 5 get CI 6 get true\n") &&
         WriteText(out, "[1 0 0 -1 0 0] dup 4 CI 7 get put dup 5 CI 8 get put\n") &&
         WriteText(out, "CI 9 get imagemask end}def\n") &&
         WriteText(out, "/BuildGlyph load 0 5 dict put\n") &&
         WriteText(out, "/BuildChar {1 index /Encoding get exch get\n") &&
         WriteText(out, "1 index /BuildGlyph get exec} bind def\n") &&
         WriteFormatted(out, "/CD %d dict def\n", {entries}) > 0;
}

// One entry of the glyph dictionary: advance, ink box, bitmap size and origin
// for BuildGlyph, then the image rows. The glyph of index i is code i % 256 of
// its font and is named c<i>.
bool WriteType3Glyph(DeviceContext& dc, const DownloadFont& font, ULONG index, HGLYPH hg,
                     bool notdef) {
  OutputChannel& out = dc.output;
  void* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) {
    return false;
  }
  const auto* gd = static_cast<const GLYPHDATA*>(data);
  const GLYPHBITS* gb = gd->gdf.pgb;
  if (gb == nullptr) return false;
  LONG width = std::max<LONG>(gb->sizlBitmap.cx, 0);
  LONG height = std::max<LONG>(gb->sizlBitmap.cy, 0);
  std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
  auto id = static_cast<std::uint32_t>(index);
  if (notdef) {
    WriteText(out, "CD /.notdef");
  } else {
    WriteFormatted(out, "Encoding %d /c%d put ", {id % kGlyphGroup, id});
    WriteFormatted(out, "CD /c%d", {id});
  }
  const RECTL& ink = gd->rclInk;
  WriteFormatted(out, " [%f ",
                 {static_cast<std::int32_t>(static_cast<std::uint32_t>(gd->fxD) << 4)});
  WriteFormatted(out, "%d %d %d %d", {ink.left, Negated(ink.top), ink.right, Negated(ink.bottom)});
  WriteFormatted(out, " %d %d ", {width, height});
  WriteFormatted(out, "%d %d\n", {Negated(gb->ptlOrigin.x), Negated(gb->ptlOrigin.y)});
  WriteBitmapData(dc, gb->aj, bytes);
  WriteText(out, "]put\n");
  return !out.failed;
}

BOOL WriteType3DefaultNotdef(DeviceContext& dc) {
  return WriteText(dc.output, "CD /.notdef[.24 0 0 0 0 1 1 0 0 {<>}]put\n");
}

BOOL WriteType3Trailer(DeviceContext& dc, const char* name) {
  return WriteText(dc.output, "end\n") &&
         WriteFormatted(dc.output, "/%s exch definefont pop\n", {name}) > 0;
}

}  // namespace render
