// The stamp overlay: the label size, the stamp pen, the date texts, the turned
// box and direction, and both printer-font paths on the ZQ1's A1 page at 600
// dpi.
#include "render/jobcontrol/stamp_overlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "render/jobcontrol/job_test_support.h"
#include "render/jobcontrol/user_identification.h"
#include "render/vector/command_emitter.h"
#include "render/vector/recording_context.h"
#include "settings/device_info_file.h"

namespace {

using namespace render;
using namespace render::testing;
using settings::SetStampText;
using settings::StampDefinition;
namespace priv = settings::priv;

std::string Encoded(std::int32_t v) {
  unsigned char bytes[8];
  std::size_t n = EncodeNumber(v, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

SYSTEMTIME Time(int year, int month, int day, int hour, int minute) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  return t;
}

// A job on the ZQ1 (A1, 600 dpi) in the orientation given, as a page leaves
// it: the merge control the page start set. The logical page's imageable
// area is 23366 x 33187 plotter units in both orientations, so W = 600 *
// 23366 / 1016 = 13798, H = 600 * 33187 / 1016 = 19598, their directly
// computed halves 6899 and 9799, and the margin m = 10 * (1800 / 254) = 70.
struct StampJob {
  Record record;
  std::unique_ptr<RecordedJob> job;
  StampJob(const TestPrinter& printer, short orientation, int colourMode = -1) : record(printer) {
    record.record.pub.dmOrientation = orientation;
    if (colourMode >= 0) {
      settings::SetI16(record.priv(), priv::kColormode, static_cast<std::int16_t>(colourMode));
    }
    job = std::make_unique<RecordedJob>(printer, record.dm());
    dc().mergeControlState = 0xF0F0;
    dc().monoMergeControlState = 0xF0F0;
  }
  DeviceContext& dc() { return job->dc(); }
  std::string Take() { return job->Take(); }
};

TEST(StampPieces, PageQuantities) {
  TestPrinter printer("089", u"Stamp page");
  StampJob j(printer, 1);
  StampPage p = MakeStampPage(j.dc());
  EXPECT_EQ(p.width, 13798);
  EXPECT_EQ(p.height, 19598);
  EXPECT_EQ(p.halfWidth, 6899);
  EXPECT_EQ(p.halfHeight, 9799);
  EXPECT_EQ(p.margin, 70);
  EXPECT_EQ(StampCharHeight(600, 10), 83);   // 2118000 / 25400
  EXPECT_EQ(StampCharHeight(600, 50), 416);  // 10590000 / 25400
  EXPECT_EQ(StampFramePen(600, 50), 15);     // 0.125 / 5 * 600
  EXPECT_EQ(StampFramePen(600, 35), 10);     // 10.5
}

struct SizeCase {
  std::int32_t width, height;
  const char* bytes;
};

TEST(StampPieces, SizeCommand) {
  // The width's hundredths as two digits, except that none are written "0,0":
  // the extra "0" then stands in front of the height.
  // clang-format off
  const SizeCase kCases[] = {
      {17,  29,  "SI0.17,0.29"},   // 10 points: e = 35, w = 17, h = 29
      {176, 149, "SI1.76,1.49"},
      {105, 100, "SI1.05,1.0"},
      {7,   5,   "SI0.07,0.05"},
      {100, 170, "SI1.0,01.70"},
      {200, 300, "SI2.0,03.0"},
      {0,   0,   "SI0.0,00.0"},
  };
  // clang-format on
  TestPrinter printer("089", u"Stamp size");
  StampJob j(printer, 1);
  for (const SizeCase& c : kCases) {
    SCOPED_TRACE(c.bytes);
    WriteStampSize(j.dc().output, c.width, c.height);
    EXPECT_EQ(j.Take(), c.bytes);
  }
}

struct PenCase {
  const char* name;
  int colourMode;
  std::uint32_t rgb;
  int density;
  bool red;
  const char* bytes;
};

TEST(StampPieces, PenColourByModeAndDensity) {
  // clang-format off
  const PenCase kCases[] = {
      // Colour mode 2 draws in black, lightened: 0 + (255 - 0) * 50 / 100 = 127.
      {"mode 2, red colour ignored", 2, 0xFF0000, 50,  false, "PC30,127,127,127SP30"},
      {"mode 2, full density",       2, 0x00FF00, 100, false, "PC30,0,0,0SP30"},
      {"mode 2, second ink",         2, 0,        100, true,  "PC31,0,0,0SP31"},
      // Colour mode 0 keeps the colour: red (0x00RRGGBB) stays red, green and
      // blue rise to 127 at half density.
      {"mode 0, red at 50",          0, 0xFF0000, 50,  false, "PC30,255,127,127SP30"},
      {"mode 0, blue at 100",        0, 0x0000FF, 100, false, "PC30,0,0,255SP30"},
      {"mode 0, density 0 is white", 0, 0x123456, 0,   true,  "PC31,255,255,255SP31"},
      {"mode 0, density 10",         0, 0x102030, 10,  false, "PC30,231,232,234SP30"},
  };
  // clang-format on
  TestPrinter printer("089", u"Stamp pen");
  for (const PenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    StampJob j(printer, 1, c.colourMode);
    EXPECT_EQ(WriteStampPen(j.dc(), c.rgb, c.density, c.red), c.red ? 31 : 30);
    EXPECT_EQ(j.Take(), c.bytes);
    EXPECT_EQ(j.dc().pens.currentPen, c.red ? 31 : 30);
  }
}

struct DateCase {
  int layout;
  const char16_t* text;
  const char16_t* noKanji;
  int pieces;
  int cells;
};

TEST(StampPieces, DateLayouts) {
  SYSTEMTIME t = Time(2009, 3, 2, 7, 5);
  // clang-format off
  const DateCase kCases[] = {
      {0,  u"03/02/2009",               u"03/02/2009",        1, 10},
      {1,  u"03.02.2009",               u"03.02.2009",        1, 10},
      {2,  u"02/03/2009",               u"02/03/2009",        1, 10},
      {3,  u"02.03.2009",               u"02.03.2009",        1, 10},
      {4,  u"2009.03.02",               u"2009.03.02",        1, 10},
      {5,  u"2009年03月02日",           u"20090302",          6, 14},
      {6,  u"03/02/2009  07:05",        u"03/02/2009  07:05", 3, 17},
      {7,  u"03.02.2009  07:05",        u"03.02.2009  07:05", 3, 17},
      {8,  u"02/03/2009  07:05",        u"02/03/2009  07:05", 3, 17},
      {9,  u"02.03.2009  07:05",        u"02.03.2009  07:05", 3, 17},
      {10, u"2009.03.02  07:05",        u"2009.03.02  07:05", 3, 17},
      {11, u"2009年03月02日  07時05分", u"20090302  0705",   11, 24},
      {12, u"2009/03/02",               u"2009/03/02",        1, 10},
      {13, u"2009/03/02  07:05",        u"2009/03/02  07:05", 3, 17},
      {14, u"2009.03.02",               u"2009.03.02",        1, 10},  // any other: Y.M.D
  };
  // clang-format on
  for (const DateCase& c : kCases) {
    SCOPED_TRACE(c.layout);
    StampDate d = MakeStampDate(c.layout, t, true);
    EXPECT_EQ(d.Joined(), c.text);
    EXPECT_EQ(d.count, c.pieces);
    EXPECT_EQ(d.cells, c.cells);
    EXPECT_EQ(MakeStampDate(c.layout, t, false).Joined(), c.noKanji);
  }
  // The year is plain decimal; every other number takes a leading zero.
  EXPECT_EQ(MakeStampDate(10, Time(987, 11, 30, 23, 59), true).Joined(), u"987.11.30  23:59");
}

struct DirectionCase {
  int angle;
  std::int32_t run, rise;
};

TEST(StampPieces, DirectionOfATurnedText) {
  // clang-format off
  const DirectionCase kCases[] = {
      {0, 10000, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1},
      {45, 10000, 9999},    // tan(3.14159 / 4) just below 1
      {30, 10000, 5773},
      {135, -9999, 10000},
      {225, -10000, -9999},
      {315, 9999, -10000},
      {1, 10000, 174},
      {359, 1, -10000},     // tan(89 degrees) * ... of 271 + 88
  };
  // clang-format on
  for (const DirectionCase& c : kCases) {
    SCOPED_TRACE(c.angle);
    LabelDirection d = StampDirection(c.angle);
    if (c.angle == 359) {
      // tan(3.14159 / (180 / 89)) * 10000 = 572891..., the run of 359 degrees.
      EXPECT_EQ(d.rise, -10000);
      EXPECT_GT(d.run, 570000);
      continue;
    }
    EXPECT_EQ(d.run, c.run);
    EXPECT_EQ(d.rise, c.rise);
  }
}

struct TurnCase {
  int angle;
  POINTL start;
  POINTL edges[4];
};

TEST(StampPieces, TurnedBoxIsCentredOnThePage) {
  // The box (0, 0)-(10, 4) on a page whose centre is (100, 50): the middle of
  // its first and third corner moves to the centre.
  // clang-format off
  const TurnCase kCases[] = {
      {0,   {95, 48},  {{0, 4}, {10, 0}, {0, -4}, {-10, 0}}},
      {90,  {98, 55},  {{4, 0}, {0, -10}, {-4, 0}, {0, 10}}},
      {180, {105, 52}, {{0, -4}, {-10, 0}, {0, 4}, {10, 0}}},
      {270, {102, 45}, {{-4, 0}, {0, 10}, {4, 0}, {0, -10}}},
      // 45 degrees: P1 = (2, 2) (4 sin, 4 cos truncated), P2 = (9, -5), P3 = (6, -7).
      {45,  {96, 52},  {{2, 2}, {7, -7}, {-3, -2}, {-6, 7}}},
  };
  // clang-format on
  for (const TurnCase& c : kCases) {
    SCOPED_TRACE(c.angle);
    TurnedBox b = TurnStampBox(0, 0, 10, 4, c.angle, 100, 50);
    EXPECT_EQ(b.start.x, c.start.x);
    EXPECT_EQ(b.start.y, c.start.y);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(b.edges[i].x, c.edges[i].x) << i;
      EXPECT_EQ(b.edges[i].y, c.edges[i].y) << i;
    }
  }
}

// A one-byte label of the date stamp (size 10: e = 35, "SI0.17,0.29").
std::string DateLabel(const std::string& text) {
  return "SSLM0SD1,11SI0.17,0.29LB" + text + "\x03";
}

struct PrinterDateCase {
  const char* name;
  short orientation;
  int position;
  int layout;
  std::string bytes;
};

TEST(StampPrinterFont, DatePositionsAndLayouts) {
  // Date size 10: h = 83, label height l = 70; 17 cells give L = 41 * 17 = 697,
  // 10 cells L = 410, 24 cells L = 984. Right x = 13798 - L - 70, high y =
  // 19598 - 70 - 70 = 19458, centre x = 6899 - L / 2.
  const std::string pen = "PC30,0,0,0SP30";  // colour mode 2: black, density 100
  const std::string ymdhm = DateLabel("2009.03.02") + DateLabel("  ") + DateLabel("07:05");
  const std::string twoByte = "SI0.35,0.29SALM1LB";  // the two-byte size: w = e = 35
  const PrinterDateCase kCases[] = {
      {"layout 10 at 4, portrait", 1, 4, 10, pen + "PUPA13031,19458DI10000,0LO3SL" + ymdhm},
      {"layout 10 at 0 is right-high too", 1, 0, 10, pen + "PUPA13031,19458DI10000,0LO3SL" + ymdhm},
      {"layout 4 at 1, right-low", 1, 1, 4,
       pen + "PUPA13318,70DI10000,0LO3SL" + DateLabel("2009.03.02")},
      {"layout 0 at 2, left-low", 1, 2, 0,
       pen + "PUPA70,70DI10000,0LO3SL" + DateLabel("03/02/2009")},
      {"layout 12 at 3, centre-low", 1, 3, 12,
       pen + "PUPA6694,70DI10000,0LO3SL" + DateLabel("2009/03/02")},
      {"layout 2 at 5, left-high", 1, 5, 2,
       pen + "PUPA70,19458DI10000,0LO3SL" + DateLabel("02/03/2009")},
      {"layout 13 at 6, centre-high", 1, 6, 13,
       pen + "PUPA6551,19458DI10000,0LO3SL" + DateLabel("2009/03/02") + DateLabel("  ") +
           DateLabel("07:05")},
      {"layout 11 at 9 (right-high), kanji each a label", 1, 9, 11,
       pen + "PUPA12744,19458DI10000,0LO3SL" + DateLabel("2009") + twoByte +
           std::string("\x47\x2F\x00\x03", 4) + DateLabel("03") + twoByte +
           std::string("\x37\x6E\x00\x03", 4) + DateLabel("02") + twoByte +
           std::string("\x46\x7C\x00\x03", 4) + DateLabel("  ") + DateLabel("07") + twoByte +
           std::string("\x3B\x7E\x00\x03", 4) + DateLabel("05") + twoByte +
           std::string("\x4A\x2C\x00\x03", 4)},
      // Landscape on the ZQ1: the device turns the page, so the direction is
      // sent negated.
      {"layout 10 at 4, landscape", 2, 4, 10, pen + "PUPA13031,19458DI-10000,0LO3SL" + ymdhm},
  };
  TestPrinter printer("089", u"Stamp date");
  for (const PrinterDateCase& c : kCases) {
    SCOPED_TRACE(c.name);
    StampJob j(printer, c.orientation);
    StampDefinition s = settings::DefaultStampDefinition(0, 0);
    s.datePosition = static_cast<std::uint16_t>(c.position);
    s.dateLayout = static_cast<std::uint16_t>(c.layout);
    DrawPrinterFontDate(j.dc(), s, Time(2009, 3, 2, 7, 5));
    EXPECT_EQ(j.Take(), c.bytes);
  }
}

struct PrinterTextCase {
  const char* name;
  short orientation;
  int colourMode;
  int position;
  std::uint16_t frame;
  int angle;
  std::string bytes;
  std::int32_t font = 0;
};

TEST(StampPrinterFont, TextPositionsAnglesAndFrames) {
  // "CONFIDENTIAL" at 35 points: h = 291, l = 247, n = 12, L = 145 * 12 = 1740,
  // p = 10; rectangle FW = 20 + 1827 = 1847, FH = 20 + 259 = 279; circle Rc =
  // 10 + 120 * 870 / 100 = 1054; frame pen q = trunc(0.0175 * 2540) = 44.
  const std::string label = "SSLM0SD1,11SI0.61,1.04LBCONFIDENTIAL\x03";  // e = 123
  const std::string pen = "MC1,160PC30,127,127,127SP30";  // transparent, mode 2, density 50
  auto rectangle = [](std::int32_t x, std::int32_t y, std::int32_t fw, std::int32_t fh) {
    return "PE<=" + Encoded(x) + Encoded(y) + Encoded(0) + Encoded(fh) + Encoded(fw) + Encoded(0) +
           Encoded(0) + Encoded(-fh) + Encoded(-fw) + Encoded(0) + ";";
  };
  const PrinterTextCase kCases[] = {
      // Code 5 with a rectangle: the corner at (m, H - FH - m) = (70, 19249);
      // the label centred in it at (70 + 923 - 870, 19249 + 139 - 123).
      {"rectangle at 5", 1, 2, 5, 1, 0,
       pen + "PW0.44,30" + rectangle(70, 19249, 1847, 279) + "PUPA123,19265LO3SLDI10000,0" + label},
      // Code 1 without a frame: (W - L - m, m).
      {"no frame at 1", 1, 2, 1, 0, 0, pen + "PUPA11988,70LO3SLDI10000,0" + label},
      // Code 7 is placed as 1.
      {"no frame at 7", 1, 2, 7, 0, 0, pen + "PUPA11988,70LO3SLDI10000,0" + label},
      // Code 6 with a circle: centre (6899, 19598 - 1054 - 70); label at
      // (centre x - 870, centre y - 123).
      {"circle at 6", 1, 2, 6, 2, 0,
       pen + "PW0.44,30PUPA6899,18474CI1054PUPA6029,18351LO3SLDI10000,0" + label},
      // With `font` 1 the circle grows by 150 % rather than 120 %: Rc = 10 +
      // 150 * 870 / 100 = 1315, and the rectangle's height by 170 %: FH = 20 +
      // 247 * 170 / 100 = 439.
      {"circle at 6, font 1", 1, 2, 6, 2, 0,
       pen + "PW0.44,30PUPA6899,18213CI1315PUPA6029,18090LO3SLDI10000,0" + label, 1},
      {"rectangle at 5, font 1", 1, 2, 5, 1, 0,
       pen + "PW0.44,30" + rectangle(70, 19089, 1847, 439) + "PUPA123,19185LO3SLDI10000,0" + label,
       1},
      // Code 3, rectangle: corner (6899 - 923, 70).
      {"rectangle at 3, 90 degrees", 1, 2, 3, 1, 90,
       pen + "PW0.44,30" + rectangle(5976, 70, 1847, 279) + "PUPA6029,86LO3SLDI0,1" + label},
      // Landscape: the direction is negated.
      {"no frame at 4, 90 degrees, landscape", 2, 2, 4, 0, 90,
       pen + "PUPA11988,19281LO3SLDI0,-1" + label},
      // Code 0: the text box (6899 - 870, 9799 - 123)-(6899 + 870, 9799 + 123)
      // turned by 180 degrees: P2 = (6029 - 1740, 9676 - 246), so the start is
      // (6029 + 6899 - (6029 + 4289) / 2, 9676 + 9799 - (9676 + 9430) / 2).
      // The frame box (5976, 9660)-(7822, 9938) turns the same way:
      // P2 = (5976 - 1846, 9660 - 278).
      {"rectangle at 0, 180 degrees", 1, 2, 0, 1, 180,
       pen + "PW0.44,30PE<=" + Encoded(7822) + Encoded(9938) + Encoded(0) + Encoded(-278) +
           Encoded(-1846) + Encoded(0) + Encoded(0) + Encoded(278) + Encoded(1846) + Encoded(0) +
           ";" + "PUPA7769,9922LO3SLDI-1,0" + label},
  };
  TestPrinter printer("089", u"Stamp text");
  for (const PrinterTextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    StampJob j(printer, c.orientation, c.colourMode);
    StampDefinition s = settings::DefaultStampDefinition(0, 0);
    s.textPosition = static_cast<std::uint16_t>(c.position);
    s.frame = c.frame;
    s.angle = static_cast<std::uint16_t>(c.angle);
    settings::SetI32(j.dc().settings.priv, priv::kFont, c.font);
    DrawPrinterFontText(j.dc(), s);
    EXPECT_EQ(j.Take(), c.bytes);
  }
}

TEST(StampPrinterFont, CircleFramedKanjiAt45DegreesInColour) {
  // "秘" at 50 points, red at density 50, opaque, in colour mode 0, position 1:
  // h = 416, l = 353, n = 2 cells, L = 208 * 2 = 416, p = 15, with the ZQ1's
  // `font` 1 Rc = 15 + 150 * 208 / 100 = 327; centre (13798 - 327 - 70, 70 +
  // 327), label origin (13401 - 208, 397 - 176). Frame pen q = trunc(0.025 *
  // 2540) = 63.
  TestPrinter printer("089", u"Stamp circle");
  StampJob j(printer, 1, 0);
  StampDefinition s = settings::DefaultStampDefinition(1, settings::kStampOpaque);
  s.textColour = 0xFF0000;
  s.angle = 45;
  DrawPrinterFontText(j.dc(), s);
  // The two-byte label: e = 176, "SI1.76,1.49", 秘 is JIS 0x486B.
  EXPECT_EQ(j.Take(),
            "PC30,255,127,127SP30PW0.63,30PUPA13401,397CI327"
            "PUPA13193,221LO3SLDI10000,9999SI1.76,1.49SALM1LBHk" +
                std::string("\x00\x03", 2));
}

// The stamp keys of the printer, written as the settings UI does.
struct StampKeys {
  std::u16string file = settings::DeviceInfoFilePath(true);
  std::u16string section;
  explicit StampKeys(const std::u16string& printer) : section(printer) {}
  void Set(int number, const std::u16string& value) {
    WritePrivateProfileStringW(section.c_str(), settings::StampKey(number).c_str(),
                               value.empty() ? nullptr : value.c_str(), file.c_str());
  }
};

TEST(StampOverlay, DefinitionDecidesWhatIsDrawn) {
  TestPrinter printer("089", u"Stamp overlay");
  StampKeys keys(printer.name);
  StampJob j(printer, 1);
  j.dc().identity.jobTime = Time(2009, 3, 2, 7, 5);
  settings::SetI16(j.dc().settings.priv, priv::kStampsel, 3);
  // No key: nothing.
  keys.Set(3, u"");
  DrawStampOverlay(j.dc());
  EXPECT_EQ(j.Take(), "");
  // The stamp flag off: nothing.
  keys.Set(3, u"0,1,1,x\x1B,4,4,10,DRAFT\x1B,1,0,0,35,100,0,0,0,0,0");
  DrawStampOverlay(j.dc());
  EXPECT_EQ(j.Take(), "");
  // "1,1,0" draws only the date stamp, in the printer's font (the ZQ1 allows
  // Windows fonts, but this date font is empty).
  keys.Set(3, u"1,1,0,x\x1B,4,4,10,DRAFT\x1B,1,0,0,35,100,0,0,0,0,0,\x1B");
  DrawStampOverlay(j.dc());
  EXPECT_EQ(j.Take(), "PC30,0,0,0SP30PUPA13318,19458DI10000,0LO3SL" + DateLabel("2009.03.02"));
  // A palette still pushed and an open polyline are closed first.
  keys.Set(3,
           u"1,0,1,x\x1B,4,4,10,DRAFT\x1B,1,0,0,35,100,0,1,0,0,0,"
           u"ﾌﾟﾘﾝﾀﾌｫﾝﾄを使用する\x1B");
  j.dc().raster.paletteState = 1;
  j.dc().vector.polylineOpen = true;
  DrawStampOverlay(j.dc());
  // The polyline ends before the palette's pop, which leaves the label mode.
  EXPECT_EQ(j.Take(),
            ";\x1B%1A\x1B*p1P\x1B%0BPC30,0,0,0SP30PUPA13003,70LO3SLDI10000,0"
            "SSLM0SD1,11SI0.61,1.04LBDRAFT\x03");
  EXPECT_EQ(j.dc().raster.paletteState, 0u);
  EXPECT_FALSE(j.dc().vector.polylineOpen);
  keys.Set(3, u"");
}

}  // namespace

// The Windows-font path on the ZQ1, which allows Windows fonts for stamps
// (PrinterFunction 0x100000), takes its resolution from the job (0x2000, so a
// one-bit image starts without "ESC*t600R") and prints portrait pages unturned.
struct WindowsFontStamp {
  TestPrinter printer;
  StampJob job{printer, 1};
  explicit WindowsFontStamp(const char16_t* name) : printer("089", name) {}
  // The font the path makes for `face` at `points`, with its metrics and the
  // widths of `c`, read through the same platform calls.
  struct Font {
    TEXTMETRICW metrics{};
    ABC abc{};
  };
  static Font Measure(const char16_t* face, int points, char16_t c) {
    Font f;
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -StampCharHeight(600, points);
    lf.lfWeight = 100;
    lf.lfQuality = PROOF_QUALITY;
    std::u16string name(face);
    std::memcpy(lf.lfFaceName, name.data(), name.size() * 2);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(GetTextMetricsW(dc, &f.metrics));
    EXPECT_TRUE(GetCharABCWidthsW(dc, c, c, &f.abc));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return f;
  }
};

// Raster mode for a full-density, opaque stamp in black: merge 0xCCCC, the
// transparency on, the palette pushed with index 0 the ink and index 1 white.
const std::string kEnterBlackRaster = "MC1,204TR1;\x1B%1A\x1B*t600R\x1B*p0P\x1B*v6W" +
                                      std::string("\x00\x01\x01\x08\x08\x08", 6) +
                                      "\x1B*v0a0b0c0i255a255b255c1I\x1B*v0N\x1B%0B";
// Leaving it: transparency off, source opaque again, the palette popped.
const std::string kLeaveRaster = "TR0;\x1B%1A\x1B*v1N\x1B*p1P\x1B%0B";

TEST(StampWindowsFont, OneCharacterAsARasterImage) {
  WindowsFontStamp w(u"Stamp font 1");
  // "I" at 50 points in the serif face, left-low, upright, opaque, black.
  StampDefinition s = settings::DefaultStampDefinition(3, settings::kStampOpaque);
  SetStampText(s.text, u"I");
  SetStampText(s.textFont, u"Times New Roman");
  s.textPosition = 2;
  s.frame = settings::kStampFrameNone;
  s.density = 100;
  WindowsFontStamp::Font f = WindowsFontStamp::Measure(u"Times New Roman", 50, u'I');
  // b = 416; the probe and the stamp font are alike, so g = i, the cell's
  // internal leading. Upright, (f1, f2) = (0, -i) and (f3, f4) = (0, -g / 2):
  // the y offset is F(trunc((-i + g / 4) * 10)), the x offset 0.
  std::int32_t i = f.metrics.tmInternalLeading;
  ASSERT_GT(i, 0);
  ASSERT_EQ(f.metrics.tmHeight, 416 + i);
  std::int32_t k = static_cast<std::int32_t>((-i + i / 4.0) * 10);
  std::int32_t dy = k / 10 - (k % 10 != 0 ? 1 : 0);
  // Left-low: (m, m). The image is the advance wide and the cell high, with
  // the character drawn at its upper left.
  ASSERT_GT(f.abc.abcA, 0);
  ASSERT_GT(f.abc.abcC, 0);
  std::int32_t adv = f.abc.abcA + static_cast<std::int32_t>(f.abc.abcB) + f.abc.abcC;
  std::string start = "PUPA70," + std::to_string(70 + dy) + "\x1B%1A\x1B*r" + std::to_string(adv) +
                      "s" + std::to_string(f.metrics.tmHeight) + "t1A\x1B*b3m";
  ASSERT_TRUE(DrawWindowsFontStamp(w.job.dc(), s, false, Time(2009, 3, 2, 7, 5)));
  std::string bytes = w.job.Take();
  ASSERT_EQ(bytes.substr(0, kEnterBlackRaster.size()), kEnterBlackRaster);
  EXPECT_EQ(bytes.substr(kEnterBlackRaster.size(), start.size()), start);
  const std::string end = "\x1B*rC\x1B%0B" + kLeaveRaster;
  ASSERT_GT(bytes.size(), kEnterBlackRaster.size() + start.size() + end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  // One image only.
  EXPECT_EQ(bytes.find("\x1B*r", kEnterBlackRaster.size() + start.size()),
            bytes.size() - end.size());
}

TEST(StampWindowsFont, RasterModeClosesWhenACharacterFails) {
  WindowsFontStamp w(u"Stamp font 2");
  StampDefinition s = settings::DefaultStampDefinition(0, settings::kStampOpaque);
  s.density = 100;
  // The second character's image cannot be made: the first was sent, the
  // rest is left out, raster mode still ends, and the frame is drawn.
  platform::gdi::test::FailBitmapsAfter(1);
  EXPECT_FALSE(DrawWindowsFontStamp(w.job.dc(), s, false, Time(2009, 3, 2, 7, 5)));
  platform::gdi::test::FailBitmapsAfter(-1);
  std::string bytes = w.job.Take();
  ASSERT_EQ(bytes.substr(0, kEnterBlackRaster.size()), kEnterBlackRaster);
  std::size_t leave = bytes.find(kLeaveRaster);
  ASSERT_NE(leave, std::string::npos);
  std::string images = bytes.substr(kEnterBlackRaster.size(), leave - kEnterBlackRaster.size());
  std::size_t start = images.find("t1A");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(images.find("t1A", start + 1), std::string::npos);  // one image
  // The frame after: opaque (merge 0xF0F0), the stamp pen, the frame pen, the
  // rectangle.
  EXPECT_EQ(bytes.substr(leave + kLeaveRaster.size(), 30), "MC1,240PC30,0,0,0SP30PW0.44,30");
}

TEST(StampWindowsFont, SecondInkOnATypeEightPrinter) {
  TestPrinter printer(
      SampleCopy("044", "STAMPINK", {{"*PrinterFunction:", "*PrinterFunction: \"0011C0A4\""}}),
      u"Stamp ink", "KX-M044");
  StampJob j(printer, 1);
  StampDefinition s = settings::DefaultStampDefinition(3, 0);
  SetStampText(s.text, u"I");
  s.style = settings::kStampTextRed;
  ASSERT_TRUE(DrawWindowsFontStamp(j.dc(), s, false, Time(2009, 3, 2, 7, 5)));
  std::string bytes = j.Take();
  // The second ink is chosen before raster mode and reset after it.
  EXPECT_EQ(bytes.substr(0, 9), "\x1B\x12?f1,1\x1B ");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1B\x12?f\x1B ");
}

TEST(StampWindowsFont, LatinFaceRefusesJapaneseText) {
  WindowsFontStamp w(u"Stamp font 3");
  StampDefinition s = settings::DefaultStampDefinition(0, 0);
  SetStampText(s.text, u"CONFIDENTIAL秘");
  // Not one byte below 0x80: neither the text nor its frame is drawn.
  EXPECT_FALSE(DrawWindowsFontStamp(w.job.dc(), s, false, Time(2009, 3, 2, 7, 5)));
  EXPECT_EQ(w.job.Take(), "");
}

// The "PUPA" x of each image start in a stream.
std::vector<std::int32_t> ImageXs(const std::string& bytes) {
  std::vector<std::int32_t> xs;
  for (std::size_t at = bytes.find("PUPA"); at != std::string::npos;
       at = bytes.find("PUPA", at + 1)) {
    xs.push_back(std::stoi(bytes.substr(at + 4)));
  }
  return xs;
}

TEST(StampWindowsFont, CharacterWithoutImageStillAdvances) {
  WindowsFontStamp w(u"Stamp font advance");
  // A face that is not installed: the platform substitutes one, of no known
  // kind, so each character is measured by its own text extent. The
  // combining accent has none: it makes no image, and the second "I" follows
  // the first by the first's advance.
  StampDefinition s = settings::DefaultStampDefinition(3, settings::kStampOpaque);
  SetStampText(s.text, u"I\u0301I");
  SetStampText(s.textFont, u"No Such Face 42");
  s.textPosition = 2;
  s.density = 100;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -StampCharHeight(600, s.textSize);
  std::memcpy(lf.lfFaceName, u"No Such Face 42", 15 * 2);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE accent{}, letter{};
  GetTextExtentPoint32W(dc, u"\u0301", 1, &accent);
  GetTextExtentPoint32W(dc, u"I", 1, &letter);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  ASSERT_EQ(accent.cx, 0);
  ASSERT_GT(letter.cx, 0);
  ASSERT_TRUE(DrawWindowsFontStamp(w.job.dc(), s, false, Time(2009, 3, 2, 7, 5)));
  std::vector<std::int32_t> xs = ImageXs(w.job.Take());
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[1] - xs[0], letter.cx);
}

std::size_t ImageCount(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("t1A"); at != std::string::npos;
       at = bytes.find("t1A", at + 1)) {
    ++n;
  }
  return n;
}

TEST(StampWindowsFont, DateKeepsItsKanjiOnlyInEastAsianFaces) {
  WindowsFontStamp w(u"Stamp font date");
  // Layout 11 from the fixed clock: one image per character.
  FixedClock clock;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  StampDefinition s = settings::DefaultStampDefinition(0, 0);
  s.dateLayout = 11;
  // "2009年03月02日  07時05分": 19 characters in a Shift-JIS face.
  SetStampText(s.dateFont, u"ＭＳ Ｐゴシック");
  ASSERT_TRUE(DrawWindowsFontStamp(w.job.dc(), s, true, now));
  std::string japanese = w.job.Take();
  EXPECT_EQ(ImageCount(japanese), 19u);
  // The date stamp is opaque, in full density, never framed.
  EXPECT_EQ(japanese.substr(0, kEnterBlackRaster.size()), kEnterBlackRaster);
  EXPECT_EQ(japanese.substr(japanese.size() - kLeaveRaster.size()), kLeaveRaster);
  // "20090302  0705": 14 characters in a Latin face.
  SetStampText(s.dateFont, u"Times New Roman");
  ASSERT_TRUE(DrawWindowsFontStamp(w.job.dc(), s, true, now));
  EXPECT_EQ(ImageCount(w.job.Take()), 14u);
}
