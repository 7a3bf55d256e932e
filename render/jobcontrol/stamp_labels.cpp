// The pieces every stamp shares: the page quantities, the stamp pen, the label
// size and label runs, the date texts, the direction of a turned text and the
// turned box.
#include <cmath>
#include <cstdio>

#include "render/core/device_context.h"
#include "render/core/output_channel.h"
#include "render/jobcontrol/stamp_overlay.h"
#include "render/raster/colour_conversion.h"
#include "render/text/label_commands.h"
#include "render/text/label_text.h"

namespace render {

namespace {

// Sizes and writes the pieces of a stamp: page extents and margin from the logical page and the
// dpi, character heights and frame pens from point sizes, the pen colour command, the label size
// and label runs, the date texts by layout, and the direction and turned box for a text at an
// angle. WriteStampPen and WriteStampLabels also update `dc.pens` and `dc.labels`, so later output
// sees the pen and the label mode the stamp left behind. All arithmetic saturates to 32 bits
// instead of wrapping.
std::int32_t Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// NaN gives 0, values beyond the int32 range saturate, and the rest truncate toward zero, so
// Trunc(-2.7) is -2.
std::int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// A channel lightened by the density: v + (255 - v) * (100 - density) / 100.
int Lightened(int v, int density) { return v + Trunc((255.0 - v) * (100.0 - density) / 100.0); }

void WriteSizeText(OutputChannel& out, std::int32_t hundredths) {
  LabelSizeText t = FormatLabelSize(hundredths);
  (void)WriteBytes(out, t.text, t.length);
}

// With `twoDigits`, values below 10 are zero-padded, so 7 becomes "07". The ASCII digits are
// widened one by one to char16_t.
void AppendDecimal(std::u16string& out, int v, bool twoDigits) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, twoDigits ? "%02d" : "%d", v);
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(digits[i]));
}

}  // namespace

// Logical units are scaled by dpi/1016 in 64 bits, then clamped. For example, dpi 400 and right
// 16256 give width 6400 and halfWidth 3200. The margin rounds 3*dpi/254 down before multiplying by
// 10, so at 400 dpi it is 10*4 = 40.
StampPage MakeStampPage(const DeviceContext& dc) {
  std::int64_t r = dc.dpi;
  StampPage p;
  p.dpi = dc.dpi;
  p.width = Clamp32(r * dc.logical.right / 1016);
  p.height = Clamp32(r * dc.logical.bottom / 1016);
  p.halfWidth = Clamp32(r * dc.logical.right / 2032);
  p.halfHeight = Clamp32(r * dc.logical.bottom / 2032);
  p.margin = Clamp32(10 * (3 * r / 254));
  return p;
}

// Each point is taken as 0.353 mm, against 25.4 mm per inch. For example, 400 dpi at 10 points
// gives 1412000/25400, which truncates to 55.
std::int32_t StampCharHeight(int dpi, int points) {
  return Clamp32(std::int64_t{dpi} * points * 353 / 25400);
}

// This equals 0.125*points/250*dpi, so 10 points at 400 dpi gives 2. With 0 points the division
// yields infinity and the result is 0.
std::int32_t StampFramePen(int dpi, int points) { return Trunc(0.125 / (250.0 / points) * dpi); }

// Colour mode 2 forces black before lightening. Each channel is lightened, so density 50 turns 0
// into 127 and density 0 turns any channel into 255, and the channels are then packed with red in
// the low byte.
int WriteStampPen(DeviceContext& dc, std::uint32_t rgb, int density, bool red) {
  int mode = ColourMode(dc);
  std::uint32_t colour = mode == 2 ? 0 : rgb;
  int r = Lightened(static_cast<int>((colour >> 16) & 0xFF), density);
  int g = Lightened(static_cast<int>((colour >> 8) & 0xFF), density);
  int b = Lightened(static_cast<int>(colour & 0xFF), density);
  auto bgr = static_cast<std::uint32_t>(r | g << 8 | b << 16);
  std::uint32_t c = ConvertColor(dc, bgr) & 0xFFFFFF;
  std::uint16_t options = settings::GetU16(dc.settings.priv, settings::priv::kPrintOptions);
  // In mode 2 without image print but with a vector override, a converted colour other than pure
  // black or white is replaced by its gray level in all three channels.
  if (mode == 2 && !(options & settings::kOptImageprint) && VectorColorOverride(dc) != 0 &&
      c != 0 && c != 0xFFFFFF) {
    std::uint32_t gray = static_cast<std::uint32_t>(GrayLevel(c));
    c = gray | gray << 8 | gray << 16;
  }
  // Red stamps use pen 31 and all others use pen 30. The command sends the low byte of `c` first.
  int pen = red ? 31 : 30;
  WriteFormatted(
      dc.output, "PC%d,%d,%d,%dSP%d",
      {pen, static_cast<std::int32_t>(c & 0xFF), static_cast<std::int32_t>((c >> 8) & 0xFF),
       static_cast<std::int32_t>((c >> 16) & 0xFF), pen});
  // Pens 30 and 31 are the stamps' own; the colour kept for them is no longer
  // one the text output chose.
  dc.pens.currentPen = pen;
  dc.pens.cachedColour = kNoColour;
  return pen;
}

// The separator after the width is ",0" when the width is a whole multiple of 100, and a bare ","
// otherwise.
void WriteStampSize(OutputChannel& out, std::int32_t width, std::int32_t height) {
  (void)WriteText(out, "SI");
  WriteSizeText(out, width);
  (void)WriteText(out, width % 100 == 0 ? ",0" : ",");
  WriteSizeText(out, height);
}

void WriteStampLabels(DeviceContext& dc, std::u16string_view text, int points) {
  UINT codePage = LabelCodePage(GetACP());
  // `e` is the full cell width and the height is 85% of it. For example, 10 points give e 35,
  // height 29, double-byte width 35 and single-byte width 17.
  std::int32_t e = points * 353 / 100;
  std::int32_t height = e * 85 / 100;
  // Each pass handles one run of a single character class. A run of zero units ends the loop, so
  // text the reader cannot take never spins.
  while (!text.empty()) {
    LabelRun run = ReadLabelRun(codePage, text.data(), text.size());
    if (run.units == 0) break;
    bool twoByte = run.charClass == kLabelClassDoubleByte;
    std::int32_t width = twoByte ? e : e / 2;
    // A double-byte run sets the size and then selects SALM1. A single-byte run first selects
    // symbol set 43 for the high-byte class or 11 otherwise, then sets the size, and records that
    // set as the byte mode.
    if (twoByte) {
      WriteStampSize(dc.output, width, height);
      (void)WriteText(dc.output, "SALM1");
      dc.labels.byteMode = 1;
    } else {
      bool katakana = run.charClass == kLabelClassHighByte;
      (void)WriteText(dc.output, katakana ? "SSLM0SD1,43" : "SSLM0SD1,11");
      WriteStampSize(dc.output, width, height);
      dc.labels.symbolSet = katakana ? kLabelClassHighByte : kLabelClassLowByte;
      dc.labels.byteMode = dc.labels.symbolSet;
    }
    dc.labels.sizeWidth = width;
    dc.labels.sizeHeight = height;
    (void)WriteText(dc.output, "LB");
    std::u16string_view rest = text.substr(0, run.units);
    // At most `run.characters` codes are written, and only from within the run's own units. The
    // terminator then matches the run's byte width.
    for (std::size_t i = 0; i < run.characters && !rest.empty(); ++i) {
      LabelChar c = ReadLabelChar(codePage, rest.data(), rest.size());
      if (c.units == 0) break;
      WriteLabelCode(dc.output, c.code, twoByte);
      rest.remove_prefix(c.units);
    }
    WriteLabelTerminator(dc.output, twoByte);
    text.remove_prefix(run.units);
  }
}

std::u16string StampDate::Joined() const {
  std::u16string all;
  for (int i = 0; i < count; ++i) all += pieces[i];
  return all;
}

StampDate MakeStampDate(int layout, const SYSTEMTIME& t, bool kanji) {
  StampDate d;
  auto number = [](int v, bool twoDigits) {
    std::u16string s;
    AppendDecimal(s, v, twoDigits);
    return s;
  };
  std::u16string year = number(t.wYear, false);
  std::u16string month = number(t.wMonth, true);
  std::u16string day = number(t.wDay, true);
  std::u16string hour = number(t.wHour, true);
  std::u16string minute = number(t.wMinute, true);
  auto add = [&d](std::u16string piece) { d.pieces[d.count++] = std::move(piece); };
  auto group = [&](const std::u16string& a, char16_t sep, const std::u16string& b,
                   const std::u16string& c) { add(a + sep + b + sep + c); };
  auto kanjiDate = [&]() {
    add(year);
    if (kanji) add(u"年");
    add(month);
    if (kanji) add(u"月");
    add(day);
    if (kanji) add(u"日");
  };
  // Layouts 6 to 10 repeat the date orders of 0 to 4 and add the time. Any layout outside 0 to 13
  // falls to year.month.day with no time.
  int base = layout >= 6 && layout <= 10 ? layout - 6 : layout;
  switch (layout) {
    case 5:
    case 11:
      kanjiDate();
      break;
    case 12:
    case 13:
      group(year, u'/', month, day);
      break;
    default:
      switch (base) {
        case 0:
          group(month, u'/', day, year);
          break;
        case 1:
          group(month, u'.', day, year);
          break;
        case 2:
          group(day, u'/', month, year);
          break;
        case 3:
          group(day, u'.', month, year);
          break;
        default:
          group(year, u'.', month, day);
          break;
      }
  }
  // For example, layout 8 on 2009-03-02 at 07:05 gives "02/03/2009", then "  ", then "07:05", with
  // 17 cells.
  bool withTime = (layout >= 6 && layout <= 11) || layout == 13;
  if (withTime) {
    add(u"  ");
    if (layout == 11) {
      add(hour);
      if (kanji) add(u"時");
      add(minute);
      if (kanji) add(u"分");
    } else {
      add(hour + u':' + minute);
    }
  }
  d.cells = layout == 5 ? 14 : layout == 11 ? 24 : withTime ? 17 : 10;
  return d;
}

// The angle is reduced to its quarter, and sine and cosine are swapped and negated to match. For
// example, 120 lands in quarter 1 with 30 degrees, giving {0.866, -0.5}, which are sin 120 and cos
// 120.
SinCos StampSinCos(int angle) {
  int quarter = angle <= 90 ? 0 : angle <= 180 ? 1 : angle <= 270 ? 2 : 3;
  double radians = (angle - 90 * quarter) * 0.017453292519943295;
  double s = std::sin(radians);
  double c = std::cos(radians);
  switch (quarter) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

// Each direction is a run/rise pair, with the larger side scaled to 10000 and the axis angles
// exact. For example, 30 degrees gives {10000, 5773}, and 120 gives {-5773, 10000}.
LabelDirection StampDirection(int angle) {
  // The tangent the direction is taken from, of an angle of 1 to 89 degrees.
  auto tangent = [](int d) { return std::tan(3.14159 / (180.0 / d)); };
  if (angle == 0) return {10000, 0};
  if (angle == 90) return {0, 1};
  if (angle == 180) return {-1, 0};
  if (angle == 270) return {0, -1};
  if (angle < 90) return {10000, Trunc(tangent(angle) * 10000)};
  if (angle < 180) return {Trunc(-tangent(angle - 90) * 10000), 10000};
  if (angle < 270) return {-10000, Trunc(-tangent(angle - 180) * 10000)};
  return {Trunc(tangent(angle - 270) * 10000), -10000};
}

// The corners are walked up the height at the angle and then across the width. At angle 0 this
// gives the edges (0,v), (w,0), (0,-v) and (-w,0). `start` shifts the box so that the midpoint of
// p0 and p2 lies at halfWidth and halfHeight from x0 and y0.
TurnedBox TurnStampBox(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                       int angle, std::int32_t halfWidth, std::int32_t halfHeight) {
  SinCos a = StampSinCos(angle);
  double w = static_cast<double>(x1) - x0;
  double v = static_cast<double>(y1) - y0;
  POINTL p0{x0, y0};
  POINTL p1{Trunc(x0 + v * a.sin), Trunc(y0 + v * a.cos)};
  POINTL p2{Trunc(p1.x + w * a.cos), Trunc(p1.y - w * a.sin)};
  POINTL p3{Trunc(p2.x - v * a.sin), Trunc(p2.y - v * a.cos)};
  auto minus = [](POINTL p, POINTL q) {
    return POINTL{Clamp32(std::int64_t{p.x} - q.x), Clamp32(std::int64_t{p.y} - q.y)};
  };
  TurnedBox box;
  box.start = {Clamp32(std::int64_t{x0} + halfWidth - (std::int64_t{x0} + p2.x) / 2),
               Clamp32(std::int64_t{y0} + halfHeight - (std::int64_t{y0} + p2.y) / 2)};
  box.edges[0] = minus(p1, p0);
  box.edges[1] = minus(p2, p1);
  box.edges[2] = minus(p3, p2);
  box.edges[3] = minus(p0, p3);
  return box;
}

}  // namespace render
