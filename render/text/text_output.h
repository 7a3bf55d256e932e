// Text output: every string the engine hands the driver prints as KX-GL/2
// labels in the printer's label font, or as one-bit glyph images. The driver
// entry DrvTextOut (render/core/driver_entry.h) chooses between them; these are
// the two writers and the pieces they share.
#pragma once

#include <cstdint>

#include "platform/engine/ddi.h"

namespace render {

struct DeviceContext;

// What one DrvTextOut call draws.
struct TextCall {
  STROBJ* text = nullptr;
  FONTOBJ* font = nullptr;
  CLIPOBJ* clip = nullptr;
  RECTL* extra = nullptr;  // underlines and strike-outs, up to an all-zero rectangle
  BRUSHOBJ* fore = nullptr;
  POINTL* brushOrigin = nullptr;
  MIX mix = 0x0D0D;
};

// The diagnostic written into the stream when a font comes without metrics.
inline constexpr char kMissingMetricsText[] = "\n===\nFONTOBJ_pifi failed\n===\n";

// Whether the string goes out as glyph images rather than labels: a TrueType
// font when `font` is 0, when the string comes as glyph indices (or without its
// text), or in the families "EUDC" and "@EUDC".
bool UsesGlyphImages(const DeviceContext& dc, const TextCall& call);

// The label path: the label set-up, the text pen, the labels of every batch of
// glyph positions (each character alone when `fontcom` is off), the extra
// rectangles, the input window reset. FALSE when a label cannot be written or
// the text colour cannot be derived.
BOOL WriteTextLabels(DeviceContext& dc, const TextCall& call);

// The glyph-image path: each glyph as a one-bit raster at its position, once
// for a simple clip and once per rectangle of a complex one, on the colour
// path or the plain monochrome path; then the extra rectangles. A glyph the
// engine cannot give ends the images early.
BOOL SendGlyphImages(DeviceContext& dc, const TextCall& call);

// The extra rectangles, each as a rectangle polygon filled with the foreground
// brush under the mix's operation. Each is filled on its own: a polygon
// replaces the printer's polygon buffer, so a fill after the last would lose
// the others.
BOOL FillExtraRectangles(DeviceContext& dc, const TextCall& call);

// The colour of glyph images: the foreground brush's solid colour; for a brush
// without one the colour labels take (the realised brush's colour), and black
// in colour mode 2 or when none can be derived.
std::uint32_t GlyphTextColour(DeviceContext& dc, BRUSHOBJ* fore);

// Simulated bold: how far a glyph of `decipoints` is widened at `dpi`, from the
// first row of the resolution's table whose threshold it reaches; (0, 0)
// below the last row.
struct BoldStep {
  int dx;
  int dy;
};
BoldStep SimulatedBoldStep(int dpi, std::int64_t decipoints);

// The glyph size in decipoints the bold table is read with: the em's height
// in pixels (units per em times the length of (eM21, eM22)) as points at `dpi`,
// rounded, in tenths.
std::int64_t GlyphDecipoints(double unitsPerEm, double eM21, double eM22, int dpi);

}  // namespace render
