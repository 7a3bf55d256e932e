// The glyph-image path of text output: each glyph the engine renders is sent as
// a one-bit raster image at its place, coloured through a two-entry palette and
// the merge control on the colour path, or through the printer's monochrome
// merge controls and a dot pattern of the text colour on the plain monochrome
// path. Simulated bold widens each glyph before it is sent.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/engine/callbacks.h"
#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/raster/clip_pieces.h"
#include "render/raster/colour_conversion.h"
#include "render/raster/dither.h"
#include "render/raster/image_rows.h"
#include "render/raster/raster_frame.h"
#include "render/raster/raster_image.h"
#include "render/raster/raster_palette.h"
#include "render/raster/row_encoding.h"
#include "render/text/text_output.h"
#include "render/vector/pens.h"

namespace render {

namespace {

// Simulated-bold tables: from a glyph size in decipoints, how many pixels a
// glyph is thickened to the right and downwards. The last row ends each table.
struct BoldRow {
  std::int64_t threshold;
  int dx;
  int dy;
};
// clang-format off
constexpr BoldRow kBold300[] = {
    {1820, 15, 14}, {1690, 14, 13}, {1560, 13, 12}, {1430, 12, 11}, {1300, 11, 10},
    {1170, 10,  9}, {1040,  9,  8}, { 910,  8,  7}, { 780,  7,  6}, { 650,  6,  5},
    { 520,  5,  4}, { 390,  4,  3}, { 260,  3,  2}, { 130,  2,  1}, {   1,  1,  0},
    {  -1,  0,  0},
};
constexpr BoldRow kBold400[] = {
    {1360, 15, 14}, {1270, 14, 13}, {1180, 13, 12}, {1090, 12, 11}, {1000, 11, 10},
    { 900, 10,  9}, { 800,  9,  8}, { 700,  8,  7}, { 600,  7,  6}, { 500,  6,  5},
    { 400,  5,  4}, { 300,  4,  3}, { 200,  3,  2}, { 100,  2,  1}, {   1,  1,  0},
    {  -1,  0,  0},
};
constexpr BoldRow kBoldOther[] = {
    { 910, 15, 14}, { 850, 14, 13}, { 790, 13, 12}, { 720, 12, 11}, { 670, 11, 10},
    { 610, 10,  9}, { 540,  9,  8}, { 490,  8,  7}, { 430,  7,  6}, { 360,  6,  5},
    { 290,  5,  4}, { 200,  4,  3}, { 140,  3,  2}, {  70,  2,  1}, {   1,  1,  0},
    {  -1,  0,  0},
};
// clang-format on

constexpr std::uint32_t kWhiteColour = 0xFFFFFF;

// The six bytes of a one-bit palette in direct form that every glyph frame
// configures.
constexpr unsigned char kGlyphConfiguration[6] = {0x00, 0x01, 0x01, 0x08, 0x08, 0x08};

enum class Ink { kBlack, kWhite, kColour };

struct GlyphPass {
  Ink ink = Ink::kBlack;
  std::uint32_t colour = 0;     // the text colour (0x00BBGGRR)
  std::uint32_t converted = 0;  // the colour as the palette entry carries it
  bool colourPath = true;
  bool wide = false;  // PrinterFunction 0x8000: the monochrome merge controls of 8 and 11
  BoldStep bold{0, 0};
  int method = kMethodDeltaRow;
};

// A glyph's one-bit image where it lands on the page.
struct GlyphImage {
  LONG width = 0;
  LONG height = 0;
  LONG x = 0;
  LONG y = 0;
  const unsigned char* bits = nullptr;
  LONG rowStep = 0;
};

LONG Clamped(std::int64_t v) {
  return static_cast<LONG>(std::clamp<std::int64_t>(v, LONG_MIN, LONG_MAX));
}

bool ColourPath(const DeviceContext& dc) {
  if (ColourMode(dc) != 2) return true;
  const std::uint16_t options = settings::GetU16(dc.settings.priv, settings::priv::kPrintOptions);
  const std::uint32_t type = dc.Description().PrinterType();
  return VectorColorOverride(dc) != 0 || (options & settings::kOptModetype1) ||
         ((dc.PrinterFunction() & 0x2000) && type != 6);
}

bool SimulatedBoldAsked(const DeviceContext& dc, FONTOBJ* font) {
  const unsigned char* b = dc.settings.priv;
  if (settings::GetI32(b, settings::priv::kFont) != 0) return false;
  if (!(settings::GetU16(b, settings::priv::kPrintOptions) & settings::kOptSuperbold)) return false;
  if (!(font->flFontType & FO_SIM_BOLD)) return false;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

BoldStep BoldStepOf(const DeviceContext& dc, FONTOBJ* font) {
  if (!SimulatedBoldAsked(dc, font)) return {0, 0};
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  XFORML m{1, 0, 0, 1, 0, 0};
  if (XFORMOBJ* xo = FONTOBJ_pxoGetXform(font)) XFORMOBJ_iGetXform(xo, &m);
  const double em = ifi != nullptr ? ifi->fwdUnitsPerEm : 0;
  return SimulatedBoldStep(dc.dpi, GlyphDecipoints(em, m.eM21, m.eM22, dc.dpi));
}

GlyphPass MakePass(DeviceContext& dc, const TextCall& call) {
  GlyphPass pass;
  pass.colour = GlyphTextColour(dc, call.fore);
  const std::size_t mode = static_cast<std::size_t>(ColourMode(dc));
  const bool blackSwitch =
      settings::GetI16(dc.settings.priv, settings::priv::kCharblack + 2 * mode) != 0;
  pass.ink = blackSwitch || pass.colour == 0 ? Ink::kBlack
             : pass.colour == kWhiteColour   ? Ink::kWhite
                                             : Ink::kColour;
  pass.colourPath = ColourPath(dc);
  pass.wide = (dc.PrinterFunction() & 0x8000) != 0;
  pass.method = PieceMethod(dc);
  pass.bold = BoldStepOf(dc, call.font);
  if (pass.ink == Ink::kColour && pass.colourPath) {
    if (mode == 2 && VectorColorOverride(dc) != 0) {
      const auto g = static_cast<std::uint32_t>(GrayLevel(pass.colour));
      pass.converted = g | g << 8 | g << 16;
    } else {
      pass.converted = ConvertColor(dc, pass.colour);
    }
  }
  return pass;
}

// The palette and merge control in front of one glyph of the colour path.
void WriteColourFrame(DeviceContext& dc, const GlyphPass& pass) {
  OutputChannel& out = dc.output;
  if (pass.ink == Ink::kColour) {
    WriteText(out, "TR1;MC1,204");
    dc.mergeControlState = 0xCCCC;
  } else {
    WriteText(out, pass.ink == Ink::kBlack ? "MC1,226" : "MC1,238");
    dc.mergeControlState = pass.ink == Ink::kBlack ? 0xE2E2 : 0xEEEE;
  }
  WriteFormatted(out, "\x1B%%1A\x1B*t%lR\x1B*p0P\x1B*v6W", {dc.dpi});
  WriteBytes(out, kGlyphConfiguration, sizeof kGlyphConfiguration);
  if (pass.ink != Ink::kColour) {
    WriteText(out, "\x1B*v0a0b0c0i255a255b255c1I\x1B%0B");
    return;
  }
  const std::uint32_t c = pass.converted;
  WriteFormatted(out, "\x1B*v255a255b255c0i%da%db%dc1I",
                 {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF});
  if (dc.PrinterFunction() & 0x2000) WriteText(out, "\x1B*v0N");
  WriteText(out, "\x1B%0B");
}

void EndColourGlyph(DeviceContext& dc, const GlyphPass& pass) {
  if (pass.ink != Ink::kColour) return;
  WriteText(dc.output, "TR0;");
  // Transparency went off in the raster language too; the page's opaque source
  // comes back.
  if (dc.PrinterFunction() & 0x2000) WriteText(dc.output, "\x1B%1A\x1B*v1N\x1B%0B");
}

BOOL SendBits(DeviceContext& dc, const GlyphImage& g, int method, OneBitFrame frame) {
  OneBitImage image{g.width, g.height, g.x, g.y, g.bits, g.rowStep};
  return SendOneBitImage(dc, dc.raster, image, method, frame);
}

// The glyph again, ANDed with the dot pattern of the text colour at its place
// on the page, so that the second pass prints only the colour's dots.
BOOL SendDotPattern(DeviceContext& dc, const GlyphPass& pass, const GlyphImage& g) {
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(g.rowStep) * static_cast<std::uint64_t>(g.height);
  unsigned char* area = TakeWorkArea(dc.heap, bytes, true);
  if (area == nullptr) return FALSE;
  const std::uint32_t colour = AdjustMonoColor(dc, pass.colour);
  for (LONG r = 0; r < g.height; ++r) {
    const unsigned char* from = g.bits + static_cast<std::ptrdiff_t>(r) * g.rowStep;
    unsigned char* to = area + static_cast<std::ptrdiff_t>(r) * g.rowStep;
    for (LONG c = 0; c < g.width; ++c) {
      if (!(from[c / 8] & (0x80 >> (c % 8)))) continue;
      if (DitherInk(colour, std::int64_t{g.x} + c, std::int64_t{g.y} + r)) {
        to[c / 8] = static_cast<unsigned char>(to[c / 8] | (0x80 >> (c % 8)));
      }
    }
  }
  GlyphImage dots = g;
  dots.bits = area;
  BOOL sent = SendBits(dc, dots, pass.method, OneBitFrame::kMonochrome);
  ReleaseWorkArea(dc.heap, area);
  return sent;
}

BOOL SendMonochromeGlyph(DeviceContext& dc, const GlyphPass& pass, const GlyphImage& g) {
  const char* clear = pass.wide ? "MC1,11" : "MC1,35";
  const char* plain = pass.wide ? "MC1,8" : "MC1,32";
  switch (pass.ink) {
    case Ink::kBlack:
      return SendBits(dc, g, pass.method, OneBitFrame::kMonochrome);
    case Ink::kWhite:
      WriteText(dc.output, clear);
      dc.mergeControlState = 0x2323;
      return SendBits(dc, g, pass.method, OneBitFrame::kMonochrome);
    default:
      WriteText(dc.output, clear);
      if (!SendBits(dc, g, pass.method, OneBitFrame::kMonochrome)) return FALSE;
      WriteText(dc.output, plain);
      dc.mergeControlState = 0x2020;
      return SendDotPattern(dc, pass, g);
  }
}

BOOL SendGlyph(DeviceContext& dc, const GlyphPass& pass, const GlyphImage& g) {
  if (!pass.colourPath) return SendMonochromeGlyph(dc, pass, g);
  WriteColourFrame(dc, pass);
  BOOL sent = SendBits(dc, g, pass.method, OneBitFrame::kGlyph);
  EndColourGlyph(dc, pass);
  return sent;
}

// The glyph thickened by (dx, dy): each ink pixel also inks the dx pixels to its
// right and the dy rows below, in an image dx wider and dy taller. Null when
// the work area cannot be had.
unsigned char* WidenGlyph(HANDLE heap, const GlyphImage& g, BoldStep step, GlyphImage& wide) {
  wide = g;
  wide.width = Clamped(std::int64_t{g.width} + step.dx);
  wide.height = Clamped(std::int64_t{g.height} + step.dy);
  wide.rowStep = static_cast<LONG>(RowDataBytes(static_cast<std::uint64_t>(wide.width), 1));
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(wide.rowStep) * static_cast<std::uint64_t>(wide.height);
  unsigned char* area = TakeWorkArea(heap, bytes, true);
  if (area == nullptr) return nullptr;
  for (LONG r = 0; r < g.height; ++r) {
    const unsigned char* from = g.bits + static_cast<std::ptrdiff_t>(r) * g.rowStep;
    for (LONG c = 0; c < g.width; ++c) {
      if (!(from[c / 8] & (0x80 >> (c % 8)))) continue;
      for (LONG y = r; y <= r + step.dy; ++y) {
        unsigned char* to = area + static_cast<std::ptrdiff_t>(y) * wide.rowStep;
        for (LONG x = c; x <= c + step.dx; ++x) {
          to[x / 8] = static_cast<unsigned char>(to[x / 8] | (0x80 >> (x % 8)));
        }
      }
    }
  }
  wide.bits = area;
  return area;
}

// The glyph of one position, or false when the engine cannot give it.
bool FetchGlyph(FONTOBJ* font, const GLYPHPOS& at, GlyphImage& g) {
  HGLYPH hg = at.hg;
  PVOID data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) return false;
  const GLYPHBITS* bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
  if (bits == nullptr) return false;
  g.width = bits->sizlBitmap.cx;
  g.height = bits->sizlBitmap.cy;
  g.x = Clamped(std::int64_t{at.ptl.x} + bits->ptlOrigin.x);
  g.y = Clamped(std::int64_t{at.ptl.y} + bits->ptlOrigin.y);
  g.bits = bits->aj;
  g.rowStep =
      static_cast<LONG>(RowDataBytes(static_cast<std::uint64_t>(std::max<LONG>(g.width, 0)), 1));
  return true;
}

// Every glyph of the string once. False when a glyph cannot be had (the
// string ends there) or an image cannot be sent.
bool SendAllGlyphs(DeviceContext& dc, const GlyphPass& pass, const TextCall& call) {
  STROBJ_vEnumStart(call.text);
  BOOL more = TRUE;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    more = STROBJ_bEnum(call.text, &count, &positions);
    for (ULONG i = 0; positions != nullptr && i < count; ++i) {
      GlyphImage g;
      if (!FetchGlyph(call.font, positions[i], g)) return false;
      // A blank glyph (a space) has nothing to print and takes no frame.
      if (g.width <= 0 || g.height <= 0) continue;
      if (pass.bold.dx == 0 && pass.bold.dy == 0) {
        if (!SendGlyph(dc, pass, g)) return false;
        continue;
      }
      GlyphImage wide;
      unsigned char* area = WidenGlyph(dc.heap, g, pass.bold, wide);
      BOOL sent = area != nullptr ? SendGlyph(dc, pass, wide) : SendGlyph(dc, pass, g);
      ReleaseWorkArea(dc.heap, area);
      if (!sent) return false;
    }
  }
  return true;
}

// The glyphs once per clip rectangle of a complex clip, each time inside an
// input window of that rectangle.
void SendUnderComplexClip(DeviceContext& dc, const GlyphPass& pass, const TextCall& call) {
  ClipList list;
  if (!CollectClipRects(dc.heap, call.clip, false, list)) return;
  for (std::size_t i = 0; i < list.count; ++i) {
    SetInputWindow(dc, dc.raster, list.rects[i]);
    const bool more = SendAllGlyphs(dc, pass, call);
    ResetInputWindow(dc, dc.raster);
    if (!more) break;
  }
  FreeClipRects(list);
}

}  // namespace

BoldStep SimulatedBoldStep(int dpi, std::int64_t decipoints) {
  const BoldRow* table = dpi == 300 ? kBold300 : dpi == 400 ? kBold400 : kBoldOther;
  for (const BoldRow* row = table; row->threshold != -1; ++row) {
    if (row->threshold <= decipoints) return {row->dx, row->dy};
  }
  return {0, 0};
}

std::int64_t GlyphDecipoints(double unitsPerEm, double eM21, double eM22, int dpi) {
  if (dpi <= 0) return 0;
  const double points72 = unitsPerEm * std::hypot(eM21, eM22) * 72 + 0.5;
  if (!(points72 >= 0) || points72 >= 9.0e15) return 0;
  return static_cast<std::int64_t>(points72) / dpi * 10;
}

BOOL SendGlyphImages(DeviceContext& dc, const TextCall& call) {
  GlyphPass pass = MakePass(dc, call);
  const bool penSet =
      pass.colourPath && dc.Description().PrinterType() == 8 && WritePenSetSwitch(dc, pass.colour);
  if (!pass.colourPath) WriteText(dc.output, pass.wide ? "MC1,8" : "MC1,32");
  if (call.clip != nullptr && call.clip->iDComplexity == DC_COMPLEX) {
    SendUnderComplexClip(dc, pass, call);
  } else {
    const bool window = call.clip != nullptr && call.clip->iDComplexity == DC_RECT;
    if (window) SetInputWindow(dc, dc.raster, call.clip->rclBounds);
    SendAllGlyphs(dc, pass, call);
    if (window) ResetInputWindow(dc, dc.raster);
  }
  if (penSet) {
    WriteBytes(dc.output, "\x1B\x12", 2);
    WriteText(dc.output, "?f");
    WriteBytes(dc.output, "\x1B\x20", 2);
  }
  if (!pass.colourPath) {
    dc.monoMergeControlState = 0;
    dc.mergeControlState = 0xF0F0;
    if (!pass.wide) WriteText(dc.output, "MC0");
  }
  if (!FillExtraRectangles(dc, call)) return FALSE;
  return !dc.output.failed;
}

}  // namespace render
