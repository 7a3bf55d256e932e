// The stamp and date overlay drawn at the end of each page: the selected stamp
// definition of qxw4gl.ini gives a date stamp and a text stamp, each written in
// the printer's own font as labels or, with a Windows font, as one-bit images of
// its characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "render/text/label_geometry.h"
#include "settings/stamp_definition.h"

namespace render {

struct DeviceContext;
struct OutputChannel;

// Draws the stamps of the definition `stampsel` selects. The caller has checked
// that the page has content, the printer takes stamps and `stampcheck` is set.
void DrawStampOverlay(DeviceContext& dc);

// The page quantities every stamp is placed by, in device dots: the page width
// and height of the logical page's imageable area, their halves computed
// directly from it, and the margin of about 3 mm.
struct StampPage {
  std::int32_t dpi;
  std::int32_t width;       // W = r * R / 1016
  std::int32_t height;      // H = r * B / 1016
  std::int32_t halfWidth;   // r * R / 2032
  std::int32_t halfHeight;  // r * B / 2032
  std::int32_t margin;      // 10 * (3 * r / 254)
};
StampPage MakeStampPage(const DeviceContext& dc);
// The character height of `points` at `dpi`: r * s * 353 / 25400.
std::int32_t StampCharHeight(int dpi, int points);
// The frame pen width p: trunc(0.125 / (250 / s) * r).
std::int32_t StampFramePen(int dpi, int points);

// Defines and selects the stamp pen: 31 for the second ink, else 30, with the
// stamp's 0x00RRGGBB colour (black in colour mode 2) lightened by the density.
// Returns the pen.
int WriteStampPen(DeviceContext& dc, std::uint32_t rgb, int density, bool red);
// "SI" of a label in hundredths of a centimetre; a width of whole centimetres
// is written with an extra "0" in front of the height ("SI1.0,00.29").
void WriteStampSize(OutputChannel& out, std::int32_t width, std::int32_t height);
// The text as label runs of one character class each, in the label size of
// `points`. The label state of the device context is left as the printer has it.
void WriteStampLabels(DeviceContext& dc, std::u16string_view text, int points);

// The date of a layout (0 to 13; any other is 4) as its labels: a date group,
// each number and each of 年 月 日 時 分 (when `kanji`, else left out), the two
// blanks, and the time. Each piece is one label; Joined() is the whole text.
struct StampDate {
  std::u16string pieces[12];
  int count = 0;
  int cells = 0;  // the label cells the printer-font date takes
  std::u16string Joined() const;
};
StampDate MakeStampDate(int layout, const SYSTEMTIME& time, bool kanji);

// The "DI" of a text stamp turned by `angle` degrees (0 to 359), before the
// negation of a page the device turns.
LabelDirection StampDirection(int angle);

// A box (x0, y0)-(x1, y1) turned by `angle` and moved so that its middle lies
// on the page centre (`halfWidth`, `halfHeight`): its start point and its
// four edges.
struct TurnedBox {
  POINTL start;
  POINTL edges[4];
};
TurnedBox TurnStampBox(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                       int angle, std::int32_t halfWidth, std::int32_t halfHeight);
// sin and cos of a whole angle, evaluated on the angle reduced to its quarter.
struct SinCos {
  double sin;
  double cos;
};
SinCos StampSinCos(int angle);

// The frame of a text stamp: "PW" with the frame pen's width in hundredths of
// a millimetre, then a rectangle polygon from its start by its four edges, or
// a circle about its centre.
void WriteStampFramePen(DeviceContext& dc, int points, int pen);
void WriteStampRectangle(DeviceContext& dc, POINTL start, const POINTL (&edges)[4]);
void WriteStampCircle(DeviceContext& dc, POINTL centre, std::int32_t radius);

// The printer-font paths.
void DrawPrinterFontDate(DeviceContext& dc, const settings::StampDefinition& stamp,
                         const SYSTEMTIME& time);
void DrawPrinterFontText(DeviceContext& dc, const settings::StampDefinition& stamp);

// The Windows-font path for the date stamp (`date`) or the text stamp. FALSE
// when the stamp could not be drawn (no display context, no font, a text the
// face cannot measure, a character that failed to render).
BOOL DrawWindowsFontStamp(DeviceContext& dc, const settings::StampDefinition& stamp, bool date,
                          const SYSTEMTIME& time);

}  // namespace render
