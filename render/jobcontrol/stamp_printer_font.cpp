// The stamps in the printer's own font: the date and the text as KX-GL/2
// labels, the text's frame as a rectangle polygon or a circle.
#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/jobcontrol/stamp_overlay.h"
#include "render/raster/merge_control.h"
#include "render/vector/command_emitter.h"
#include "render/vector/page_setup.h"

namespace render {

namespace {

using settings::StampDefinition;

// The label cells of a text: one for a character of U+0020 to U+007F or of
// the half-width forms U+FF61 to U+FFDF, two for any other.
std::int32_t TextCells(std::u16string_view text) {
  std::int32_t n = 0;
  // Each character adds one cell if it is in U+0020 to U+007F or U+FF61 to U+FFDF, and two cells
  // otherwise. For example, "AB" followed by one full-width character gives 1 + 1 + 2 = 4 cells.
  for (char16_t c : text) n += (c >= 0x20 && c <= 0x7F) || (c >= 0xFF61 && c <= 0xFFDF) ? 1 : 2;
  return n;
}

// Both stamp kinds call this before writing a label direction. When it holds, the direction vector
// they write is negated.
bool TurnedByDevice(const DeviceContext& dc) { return LabelsTurnedHalfRound(dc); }

}  // namespace

// The frame pen width in hundredths of a millimetre for a text of `points`.
void WriteStampFramePen(DeviceContext& dc, int points, int pen) {
  // The width is points / 2000 inch, converted to hundredths of a millimetre and truncated. For
  // example, 100 points gives 0.05 inch, 1.27 mm and q = 127.
  auto q = static_cast<std::int32_t>(0.125 / (250.0 / points) * 25.4 * 100);
  // When the hundredths are below 10, a zero is written between the point and them. So q = 105
  // becomes "PW1.05,pen" and not "PW1.5,pen"; q = 127 becomes "PW1.27,pen".
  WriteFormatted(dc.output, q % 100 < 10 ? "PW%d.0%d,%d" : "PW%d.%d,%d", {q / 100, q % 100, pen});
  // The width now held by the stamp pen is none the pens' own widths know.
  dc.pens.penWidths[static_cast<std::size_t>(pen)] = -1;
}

void WriteStampRectangle(DeviceContext& dc, POINTL start, const POINTL (&edges)[4]) {
  // Any polyline still open is ended first, so the frame does not continue earlier vectors.
  ClosePolyline(dc.output, dc.vector);
  StartPolyline(dc.output, start, false);
  // The callers' four edges add up to zero, such as (0,fh), (fw,0), (0,-fh), (-fw,0), so the
  // outline comes back to `start`.
  for (const POINTL& e : edges) {
    WriteEncodedNumber(dc.output, e.x);
    WriteEncodedNumber(dc.output, e.y);
  }
  (void)WriteText(dc.output, ";");
  // The terminating semicolon ends the polyline, and the vector state is left with penUpPending
  // set.
  dc.vector.penUpPending = true;
}

void WriteStampCircle(DeviceContext& dc, POINTL centre, std::int32_t radius) {
  // This lifts the pen, moves in absolute coordinates to the centre, and draws a circle of
  // `radius` about it.
  WriteFormatted(dc.output, "PUPA%l,%lCI%l", {centre.x, centre.y, radius});
}

void DrawPrinterFontDate(DeviceContext& dc, const StampDefinition& stamp, const SYSTEMTIME& time) {
  // The date always takes the same merge value as an opaque text stamp, and it is always drawn at
  // density 100.
  SetMergeControl(dc, 0xF0F0);
  WriteStampPen(dc, stamp.dateColour, 100, stamp.style & settings::kStampDateRed);
  StampPage page = MakeStampPage(dc);
  StampDate date = MakeStampDate(stamp.dateLayout, time, true);
  std::int32_t h = StampCharHeight(page.dpi, stamp.dateSize);
  // The label height is 85% of the character height, and each cell is half a character height
  // wide. For example, h = 40 with 10 cells gives l = 34 and length = 200.
  std::int32_t l = h * 85 / 100;
  std::int32_t length = h / 2 * date.cells;
  std::int32_t m = page.margin;
  std::int32_t left = m;
  std::int32_t centre = page.halfWidth - length / 2;
  std::int32_t right = page.width - length - m;
  std::int32_t low = m;
  std::int32_t high = page.height - l - m;
  POINTL at{right, high};
  // Codes 1 to 3 place the date on the low row, at the right, left and centre. Codes 5 and 6 place
  // it on the high row, at the left and centre. Code 4, code 0 and any other value keep the right
  // high corner.
  switch (stamp.datePosition) {
    case 1:
      at = {right, low};
      break;
    case 2:
      at = {left, low};
      break;
    case 3:
      at = {centre, low};
      break;
    case 5:
      at = {left, high};
      break;
    case 6:
      at = {centre, high};
      break;
    default:
      break;  // 0, 4 and any other value: right high
  }
  WriteFormatted(dc.output, "PUPA%l,%l", {at.x, at.y});
  bool turned = TurnedByDevice(dc);
  (void)WriteText(dc.output, turned ? "DI-10000,0" : "DI10000,0");
  WriteFormatted(dc.output, "LO%dSL", {3});
  dc.labels.directionRun = 10000;
  dc.labels.directionRise = 0;
  dc.labels.slanted = 0;
  // Each date piece is written at the date size, one after another, from the point just set.
  for (int i = 0; i < date.count; ++i) WriteStampLabels(dc, date.pieces[i], stamp.dateSize);
}

void DrawPrinterFontText(DeviceContext& dc, const StampDefinition& stamp) {
  bool opaque = stamp.style & settings::kStampOpaque;
  // Opaque text uses the same merge value as the date; otherwise it uses 0xA0A0. The frame pen
  // width later takes the pen returned here.
  SetMergeControl(dc, opaque ? 0xF0F0 : 0xA0A0);
  int pen =
      WriteStampPen(dc, stamp.textColour, stamp.density, stamp.style & settings::kStampTextRed);
  StampPage page = MakeStampPage(dc);
  std::u16string_view text = settings::StampText(stamp.text);
  int s = stamp.textSize;
  std::int32_t h = StampCharHeight(page.dpi, s);
  std::int32_t n = TextCells(text);
  std::int32_t l = h * 85 / 100;
  std::int32_t length = h / 2 * n;
  std::int32_t p = StampFramePen(page.dpi, s);
  // When the wide-font setting is 1, the circle factor goes from 120 to 150 and the frame height
  // factor from 105 to 170.
  bool wideFont = settings::GetI32(dc.settings.priv, settings::priv::kFont) == 1;
  std::int32_t t = wideFont ? 150 : 120;
  // A single cell sizes the circle by the whole text length, and longer text by half of it. For
  // example, p = 5, length = 100, t = 120 and n = 4 give rc = 5 + 120 * 50 / 100 = 65.
  std::int32_t rc = n == 1 ? p + t * length / 100 : p + t * (length / 2) / 100;
  // The frame is 5% longer than the text plus a pen width on each side. For example, p = 5 and
  // length = 100 give fw = 115.
  std::int32_t fw = 2 * p + length * 105 / 100;
  std::int32_t fh = 2 * p + l * (wideFont ? 170 : 105) / 100;
  std::int32_t m = page.margin;
  std::int32_t W = page.width;
  std::int32_t H = page.height;
  std::int32_t halfW = page.halfWidth;
  std::int32_t halfH = page.halfHeight;

  POINTL origin{0, 0};
  POINTL frameStart{0, 0};
  POINTL frameEdges[4] = {{0, fh}, {fw, 0}, {0, -fh}, {-fw, 0}};
  POINTL centre{0, 0};
  // Position 0 centres the text box and the frame box on the page, then turns both by the stamp
  // angle about (W/2, H/2). The circle's centre is not turned.
  if (stamp.textPosition == 0) {
    TurnedBox box = TurnStampBox(halfW - length / 2, halfH - l / 2, halfW + length / 2,
                                 halfH + l / 2, stamp.angle, W / 2, H / 2);
    origin = box.start;
    TurnedBox frame = TurnStampBox(halfW - fw / 2, halfH - fh / 2, halfW + fw / 2, halfH + fh / 2,
                                   stamp.angle, W / 2, H / 2);
    frameStart = frame.start;
    for (int i = 0; i < 4; ++i) frameEdges[i] = frame.edges[i];
    centre = {halfW, halfH};
  } else {
    // Codes above 6 become 1. Codes 1 and 4 are at the right, 2 and 5 at the left, 3 and 6 at the
    // centre, and 4 to 6 are on the high row. For example, code 5 gives column 1 (left) on the
    // high row.
    int code = stamp.textPosition > 6 ? 1 : stamp.textPosition;
    bool highRow = code >= 4;
    int column = (code - 1) % 3;  // 0 right, 1 left, 2 centre
    std::int32_t labelX = column == 0 ? W - length - m : column == 1 ? m : halfW - length / 2;
    std::int32_t cornerX = column == 0 ? W - fw - m : column == 1 ? m : halfW - fw / 2;
    std::int32_t centreX = column == 0 ? W - rc - m : column == 1 ? m + rc : halfW;
    switch (stamp.frame) {
      case settings::kStampFrameRectangle:
        frameStart = {cornerX, highRow ? H - fh - m : m};
        // The text is centred inside the rectangle; for the circle below, it is centred on the
        // circle's centre.
        origin = {frameStart.x + fw / 2 - length / 2, frameStart.y + fh / 2 - l / 2};
        break;
      case settings::kStampFrameCircle:
        centre = {centreX, highRow ? H - rc - m : m + rc};
        origin = {centre.x - length / 2, centre.y - l / 2};
        break;
      default:
        // With no frame, the label's own box keeps the page margin.
        origin = {labelX, highRow ? H - l - m : m};
        break;
    }
  }
  // The frame pen width is written only when a frame is drawn, and the frame goes out before the
  // labels.
  if (stamp.frame == settings::kStampFrameRectangle) {
    WriteStampFramePen(dc, s, pen);
    WriteStampRectangle(dc, frameStart, frameEdges);
  } else if (stamp.frame == settings::kStampFrameCircle) {
    WriteStampFramePen(dc, s, pen);
    WriteStampCircle(dc, centre, rc);
  }
  // The label state keeps the stamp's own direction, recorded before any device negation.
  LabelDirection d = StampDirection(stamp.angle);
  dc.labels.directionRun = d.run;
  dc.labels.directionRise = d.rise;
  dc.labels.slanted = 0;
  if (TurnedByDevice(dc)) d = {-d.run, -d.rise};
  WriteFormatted(dc.output, "PUPA%l,%lLO%lSLDI%l,%l", {origin.x, origin.y, 3, d.run, d.rise});
  WriteStampLabels(dc, text, s);
}

}  // namespace render
