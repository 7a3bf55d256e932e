// DrvTextOut and the label path: strings drawn as KX-GL/2 labels in the
// printer's label font, sized, turned and slanted as the application's font,
// one label per run of characters of one byte class.
#include "render/text/text_output.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/callbacks.h"
#include "render/core/device_context.h"
#include "render/core/driver_entry.h"
#include "render/core/output_channel.h"
#include "render/raster/colour_conversion.h"
#include "render/raster/merge_control.h"
#include "render/raster/raster_frame.h"
#include "render/text/label_commands.h"
#include "render/text/label_geometry.h"
#include "render/text/label_text.h"
#include "render/vector/brushes.h"
#include "render/vector/command_emitter.h"
#include "render/vector/page_setup.h"
#include "render/vector/path_drawing.h"
#include "render/vector/pens.h"
#include "settings/model_table.h"

namespace render {

namespace {

constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
constexpr int kFirstPatternPen = 25;
constexpr int kTextPen = 30;
constexpr int kSecondTextPen = 31;

bool SameText(const WCHAR* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The family name of the font's metrics block, or null when the block has none
// that ends inside it.
const WCHAR* FamilyName(const IFIMETRICS* ifi) {
  if (ifi == nullptr || ifi->dpwszFamilyName <= 0 ||
      static_cast<std::uint64_t>(ifi->dpwszFamilyName) + sizeof(WCHAR) > ifi->cjThis) {
    return nullptr;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(ifi);
  const auto* name = reinterpret_cast<const WCHAR*>(base + ifi->dpwszFamilyName);
  std::size_t room = (ifi->cjThis - static_cast<std::uint64_t>(ifi->dpwszFamilyName)) / 2;
  for (std::size_t i = 0; i < room; ++i) {
    if (name[i] == 0) return name;
  }
  return nullptr;
}

bool BlackTextSwitch(const DeviceContext& dc) {
  std::size_t mode = static_cast<std::size_t>(ColourMode(dc));
  return settings::GetI16(dc.settings.priv, settings::priv::kCharblack + 2 * mode) != 0;
}

// The label geometry of one call: the font's size and direction inputs.
struct LabelFont {
  LabelSize size;
  XFORML xform;
  bool vertical;
  bool italic;
  bool riseFromM12;
  bool turned;  // the page's user space is turned half round
  UINT codePage;
};

// Pixels the pen moves below a glyph's origin before a label, so that the
// label font's cell, which stands on the pen, meets the glyph's baseline.
LONG BaselineDrop(const LabelFont& f) { return (f.size.heightPixels * 15 / 100) / 2; }

void MoveToGlyph(DeviceContext& dc, const LabelFont& f, POINTL p) {
  const std::int64_t y = std::int64_t{p.y} + BaselineDrop(f);
  p.y = static_cast<LONG>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
  StartPolyline(dc.output, p, true);
}

void WriteRunSetup(DeviceContext& dc, const LabelFont& f, const LabelChar& first, int runClass) {
  const bool twoByte = runClass == kLabelClassDoubleByte;
  LabelSizePair pair = MakeLabelSizePair(f.size, runClass, f.vertical, first.code);
  WriteLabelSize(dc.output, dc.labels, pair.first, pair.second);
  WriteLabelMode(dc.output, dc.labels, runClass);
  WriteLabelSlant(dc.output, dc.labels, f.italic);
  DirectionInputs in{f.xform.eM11, f.xform.eM12, f.xform.eM21, f.riseFromM12,
                     f.vertical,   twoByte,      first.code};
  WriteLabelDirection(dc.output, dc.labels, MakeLabelDirection(in), f.turned);
}

// Labels for `count` characters of `text` at `positions` (one position per
// UTF-16 unit of the text).
BOOL WriteLabelRuns(DeviceContext& dc, const LabelFont& f, const WCHAR* text, std::size_t count,
                    const GLYPHPOS* positions) {
  std::size_t at = 0;
  bool firstRun = true;
  while (at < count) {
    LabelRun run = ReadLabelRun(f.codePage, text + at, count - at);
    if (run.units == 0) break;
    const bool twoByte = run.charClass == kLabelClassDoubleByte;
    LabelChar first = ReadLabelChar(f.codePage, text + at, count - at);
    // A horizontal string starts at its first glyph and each later run goes on
    // where the printer left the pen. A vertical string places each two-byte
    // character itself; a single-byte run that opens it has no label before it
    // to follow, so it starts at its glyph too.
    if (firstRun && (!f.vertical || !twoByte)) MoveToGlyph(dc, f, positions[at].ptl);
    WriteRunSetup(dc, f, first, run.charClass);
    if (f.vertical && twoByte) {
      // Each character of a vertical two-byte run stands in its own cell.
      const char* shift = IsVerticalPunctuationCode(first.code) ? "CP-0.75,0"
                          : !IsVerticalRotatedCode(first.code)  ? "CP0,-0.5"
                                                                : nullptr;
      std::size_t u = at;
      while (u < at + run.units) {
        LabelChar ch = ReadLabelChar(f.codePage, text + u, at + run.units - u);
        MoveToGlyph(dc, f, positions[u].ptl);
        if (shift != nullptr) WriteText(dc.output, shift);
        WriteText(dc.output, "LB");
        WriteLabelCode(dc.output, ch.code, true);
        WriteLabelTerminator(dc.output, true);
        u += std::max<std::size_t>(ch.units, 1);
      }
    } else {
      WriteText(dc.output, "LB");
      std::size_t u = at;
      while (u < at + run.units) {
        LabelChar ch = ReadLabelChar(f.codePage, text + u, at + run.units - u);
        WriteLabelCode(dc.output, ch.code, twoByte);
        u += std::max<std::size_t>(ch.units, 1);
      }
      WriteLabelTerminator(dc.output, twoByte);
    }
    at += run.units;
    firstRun = false;
  }
  return !dc.output.failed;
}

// The label font of a call, or false (with the diagnostic in the stream) when
// the font has no metrics.
bool ReadLabelFont(DeviceContext& dc, FONTOBJ* font, LabelFont& f) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (ifi == nullptr) {
    WriteText(dc.output, kMissingMetricsText);
    return false;
  }
  f.xform = {1, 0, 0, 1, 0, 0};
  if (XFORMOBJ* xo = FONTOBJ_pxoGetXform(font)) XFORMOBJ_iGetXform(xo, &f.xform);
  f.size = MakeLabelSize(ifi->fwdUnitsPerEm, f.xform.eM11, f.xform.eM12, f.xform.eM21, f.xform.eM22,
                         dc.dpi);
  const WCHAR* family = FamilyName(ifi);
  f.vertical = family != nullptr && family[0] == u'@';
  f.italic = (ifi->fsSelection & FM_SEL_ITALIC) || (font->flFontType & FO_SIM_ITALIC);
  const int model = settings::ModelFromNickName(dc.Description().NickName());
  f.riseFromM12 = (settings::ModelMask(model) & settings::kModelCleanJobName) != 0;
  f.turned = LabelsTurnedHalfRound(dc);
  f.codePage = LabelCodePage(GetACP());
  return true;
}

// The pen of the text: device pen 30 or 31 when black text is asked for,
// else the pen of the brush's colour.
BOOL SelectLabelPen(DeviceContext& dc, BRUSHOBJ* fore) {
  const ULONG solid = fore != nullptr ? fore->iSolidColor : 0;
  if (BlackTextSwitch(dc)) {
    SelectTextPen(dc, solid == kNoSolidColour ? kNoColour : solid);
    return TRUE;
  }
  ULONG colour = solid;
  if (colour == kNoSolidColour) {
    if (ColourMode(dc) == 2) {
      colour = 0;
    } else if (!RealizedBrushColour(fore, &colour)) {
      return FALSE;
    }
  }
  SelectPenForColour(dc, colour);
  dc.labels.textColour = colour;
  return TRUE;
}

BOOL WriteLabelBatches(DeviceContext& dc, const TextCall& call, const LabelFont& f) {
  const WCHAR* text = call.text->pwszOrg;
  const std::size_t total = call.text->cGlyphs;
  const bool whole = (settings::GetU16(dc.settings.priv, settings::priv::kPrintOptions) &
                      settings::kOptFontcom) != 0;
  std::size_t done = 0;
  STROBJ_vEnumStart(call.text);
  BOOL more = TRUE;
  while (more && done < total) {
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    more = STROBJ_bEnum(call.text, &count, &positions);
    if (positions == nullptr) break;
    // The text holds one character per glyph: a batch never reads past it.
    const std::size_t n = std::min<std::size_t>(count, total - done);
    if (whole) {
      if (!WriteLabelRuns(dc, f, text + done, n, positions)) return FALSE;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        if (!WriteLabelRuns(dc, f, text + done + i, 1, positions + i)) return FALSE;
      }
    }
    done += n;
  }
  return TRUE;
}

}  // namespace

bool UsesGlyphImages(const DeviceContext& dc, const TextCall& call) {
  if (call.text->pwszOrg == nullptr || call.text->cGlyphs == 0) return true;
  if (!(call.font->flFontType & FO_TYPE_TRUETYPE)) return false;
  if (settings::GetI32(dc.settings.priv, settings::priv::kFont) == 0) return true;
  if (call.text->flAccel & SO_GLYPHINDEX_TEXTOUT) return true;
  const WCHAR* family = FamilyName(FONTOBJ_pifi(call.font));
  return family != nullptr && (SameText(family, u"EUDC") || SameText(family, u"@EUDC"));
}

BOOL FillExtraRectangles(DeviceContext& dc, const TextCall& call) {
  const DWORD rop = MixToRop(call.mix);
  for (const RECTL* r = call.extra; r != nullptr; ++r) {
    if ((r->left | r->top | r->right | r->bottom) == 0) break;
    SetMergeControl(dc, rop);
    WriteRectanglePolygon(dc.output, dc.vector, *r);
    if (!FillPolygonWithBrush(dc, 0, call.fore, call.brushOrigin, rop)) return FALSE;
  }
  return TRUE;
}

std::uint32_t GlyphTextColour(DeviceContext& dc, BRUSHOBJ* fore) {
  if (fore == nullptr) return 0;
  if (fore->iSolidColor != kNoSolidColour) return fore->iSolidColor & 0xFFFFFF;
  ULONG colour = 0;
  if (ColourMode(dc) == 2 || !RealizedBrushColour(fore, &colour)) return 0;
  return colour & 0xFFFFFF;
}

BOOL WriteTextLabels(DeviceContext& dc, const TextCall& call) {
  bool window = false;
  if (call.clip != nullptr && call.clip->iDComplexity == DC_RECT) {
    SetInputWindow(dc, dc.raster, call.clip->rclBounds);
    window = dc.raster.inputWindowSet;
  }
  SetMergeControl(dc, MixToRop(call.mix));
  LabelFont f{};
  BOOL ok = SelectLabelPen(dc, call.fore);
  if (ok && !ReadLabelFont(dc, call.font, f)) ok = FALSE;
  if (ok) ok = WriteLabelBatches(dc, call, f);
  if (ok) ok = FillExtraRectangles(dc, call);
  if (window) ResetInputWindow(dc, dc.raster);
  return ok && !dc.output.failed;
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* brushOrigin, MIX mix) {
  DeviceContext* dc = ValidDeviceContext(pso);
  if (dc == nullptr || pstro == nullptr || pfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  dc->raster.complexClipActive = false;
  if (dc->output.failed) return FALSE;
  ClosePolyline(dc->output, dc->vector);
  const bool imagePrint = (settings::GetU16(dc->settings.priv, settings::priv::kPrintOptions) &
                           settings::kOptImageprint) != 0;
  if (ColourMode(*dc) == 2 && imagePrint) {
    return EngTextOut(pso, pstro, pfo, pco, extra, opaque, fore, back, brushOrigin, mix);
  }
  PopRasterPalette(*dc);
  const int pen = dc->pens.currentPen;
  if (pen == kFirstPatternPen || pen == kTextPen || pen == kSecondTextPen) {
    dc->pens.cachedColour = kNoColour;
    dc->labels.textColour = kNoColour;
  }
  TextCall call{pstro, pfo, pco, extra, fore, brushOrigin, mix};
  if (UsesGlyphImages(*dc, call)) return SendGlyphImages(*dc, call);
  return WriteTextLabels(*dc, call);
}

}  // namespace render
