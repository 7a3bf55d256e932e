// Text output byte for byte: labels with their size, byte mode, symbol set,
// slant, direction and JIS text; vertical fonts; one label per character
// without `fontcom`; underlines; and glyph images on the colour path, the
// plain monochrome path and with simulated bold.
#include "render/text/text_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/system.h"
#include "platform/engine/objects.h"
#include "render/core/driver_entry.h"
#include "render/raster/colour_conversion.h"
#include "render/raster/dither.h"
#include "render/raster/raster_frame.h"
#include "render/vector/command_emitter.h"
#include "render/vector/pens.h"
#include "render/vector/recording_context.h"

namespace {

using namespace render;
using namespace std::string_literals;
using platform::engine::Brush;
using platform::engine::Clip;
using platform::engine::Font;
using platform::engine::GlyphPlacement;
using platform::engine::TextString;
using platform::engine::Transform;
using render::testing::Record;
using render::testing::Recorded;
using render::testing::TestPrinter;

constexpr MIX kCopyPen = 0x0D0D;
// A font of 2048 units per em drawn 100 pixels to the em.
constexpr double kEmUnits = 2048;
constexpr float kScale = 100.0f / 2048.0f;

std::string Encoded(std::initializer_list<std::int32_t> values) {
  std::string s;
  for (std::int32_t v : values) {
    unsigned char b[8];
    std::size_t n = EncodeNumber(v, b);
    s.append(reinterpret_cast<const char*>(b), n);
  }
  return s;
}

// The pen-up move to a glyph at (x, y): a 100-pixel em puts the label
// (100 * 15 / 100) / 2 = 7 pixels below the glyph's origin.
std::string MoveTo(std::int32_t x, std::int32_t y) { return "PE<=" + Encoded({x, y + 7}) + ";"; }

std::u16string NextPrinterName() {
  static int n = 0;
  return u"text printer " + std::u16string(1, static_cast<char16_t>(u'a' + n++));
}

struct FontSpec {
  std::u16string family = u"Arial";
  FLONG type = FO_TYPE_TRUETYPE;
  bool italic = false;
  float m11 = kScale, m12 = 0, m21 = 0, m22 = kScale;
};

Font MakeFont(const FontSpec& want) {
  IFIMETRICS ifi{};
  ifi.fwdUnitsPerEm = static_cast<FWORD>(kEmUnits);
  ifi.fsSelection = want.italic ? FM_SEL_ITALIC : 0;
  Font f;
  f.SetMetrics(ifi, want.family, u"", want.family, want.family)
      .SetType(want.type)
      .SetTransform(Transform::Matrix(want.m11, want.m12, want.m21, want.m22));
  return f;
}

// Glyph i of a string at (x + 50 i, y).
TextString Text(const std::u16string& text, LONG x = 1000, LONG y = 2000, FLONG accel = 0) {
  std::vector<GlyphPlacement> glyphs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    glyphs.push_back({static_cast<HGLYPH>(i + 1), {x + 50 * static_cast<LONG>(i), y}});
  }
  return TextString(glyphs, text, accel);
}

struct Settings {
  int colormode = 0;
  bool fontcom = true;
  bool blackText = false;
  int font = 1;
  bool portrait = true;
  bool superbold = false;
};

// A device context of a sample printer whose pen already draws black, the pen
// up and the label state as every page starts it.
struct TextJob {
  TestPrinter printer;
  Record record{printer};
  std::unique_ptr<Recorded> r;
  SURFOBJ so{};
  Brush black = Brush::Solid(0x000000, 0x000000);

  explicit TextJob(const Settings& s = {}, const char* model = "089")
      : printer(model, NextPrinterName().c_str()) {
    unsigned char* b = record.priv();
    settings::SetI16(b, settings::priv::kColormode, static_cast<std::int16_t>(s.colormode));
    settings::SetI32(b, settings::priv::kFont, s.font);
    for (std::size_t i = 0; i < 3; ++i) {
      settings::SetI16(b, settings::priv::kCharblack + 2 * i, s.blackText ? 1 : 0);
    }
    std::uint16_t options = settings::GetU16(b, settings::priv::kPrintOptions);
    options = static_cast<std::uint16_t>(s.fontcom ? options | settings::kOptFontcom
                                                   : options & ~settings::kOptFontcom);
    options = static_cast<std::uint16_t>(s.superbold ? options | settings::kOptSuperbold
                                                     : options & ~settings::kOptSuperbold);
    settings::SetU16(b, settings::priv::kPrintOptions, options);
    if (s.portrait) record.dm()->dmOrientation = 1;
    r = std::make_unique<Recorded>(printer, record.dm());
    so.dhpdev = r->e.pdev();
    so.iBitmapFormat = BMF_24BPP;
    SelectPenForColour(r->dc(), 0x000000);
    r->dc().vector.penUpPending = true;
    r->Take();
  }
  BOOL Draw(const TextString& text, const Font& font, RECTL* extra = nullptr,
            const Clip& clip = Clip::None(), const Brush* fore = nullptr) {
    return DrvTextOut(&so, text.Get(), font.Get(), clip.Get(), extra, nullptr,
                      (fore ? *fore : black).Get(), nullptr, nullptr, kCopyPen);
  }
  std::string Take() { return r->Take(); }
};

// The system's ANSI code page for one test.
struct AnsiPage {
  UINT saved = GetACP();
  explicit AnsiPage(UINT page) { platform::test::SetAnsiCodePage(page); }
  ~AnsiPage() { platform::test::SetAnsiCodePage(saved); }
};

// A 100-pixel em at 600 dpi is 100 * 254 / 600 = 42 hundredths of a
// centimetre; the label height is 85 % of it, 35. One-byte runs take half the
// width: "SI0.21,0.35"; two-byte runs the whole: "SI0.42,0.35". The upright
// direction: 0.048828125 * 1,000,000 = 48828 along, 0 across.
TEST(DrvTextOut, LatinStringIsOneLabelAtItsFirstGlyph) {
  TextJob job;
  ASSERT_TRUE(job.Draw(Text(u"AB"), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SI0.21,0.35DI48828,0LBAB\x03");
  // The printer holds size and direction now: the next string moves and writes.
  ASSERT_TRUE(job.Draw(Text(u"C", 300, 400), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(300, 400) + "LBC\x03");
}

TEST(DrvTextOut, RunsOfEachByteClassSwitchModeAndSymbolSet) {
  AnsiPage page(932);
  TextJob job;
  // "A", the kanji 0x8ABF (JIS 0x34 0x41), the half-width katakana 0xB1, "B".
  ASSERT_TRUE(job.Draw(Text(u"A\u6F22\uFF71B"), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) +
                            "SI0.21,0.35DI48828,0LBA\x03"          // one-byte run below 0x80
                            "SI0.42,0.35SALM1LB\x34\x41\x00\x03"s  // two-byte run in JIS
                            "SI0.21,0.35SD1,43SSLM0LB\xB1\x03"     // katakana: symbol set 43
                            "SD1,11LBB\x03");                      // back to JIS Roman
}

TEST(DrvTextOut, UnmappedCharactersAreOneByteCodes) {
  AnsiPage page(932);
  TextJob job;
  // "¥" and "€" become '?' in this code page: one one-byte run.
  ASSERT_TRUE(job.Draw(Text(u"\u00A5\u20AC"), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SI0.21,0.35DI48828,0LB??\x03");
}

TEST(DrvTextOut, ItalicSlantIsWrittenOnceAndEnded) {
  TextJob job;
  FontSpec italic;
  italic.italic = true;
  ASSERT_TRUE(job.Draw(Text(u"A"), MakeFont(italic)));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SI0.21,0.35SL0.5DI48828,0LBA\x03");
  ASSERT_TRUE(job.Draw(Text(u"B"), MakeFont(italic)));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "LBB\x03");
  ASSERT_TRUE(job.Draw(Text(u"C"), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SLLBC\x03");
  // A font the engine slants itself counts as italic.
  FontSpec simulated;
  simulated.type = FO_TYPE_TRUETYPE | FO_SIM_ITALIC;
  ASSERT_TRUE(job.Draw(Text(u"D"), MakeFont(simulated)));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SL0.5LBD\x03");
}

// Without `fontcom` every character is a label of its own at its glyph.
TEST(DrvTextOut, WithoutFontcomEachCharacterIsItsOwnLabel) {
  Settings s;
  s.fontcom = false;
  TextJob job(s);
  ASSERT_TRUE(job.Draw(Text(u"ABC", 100, 200), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(100, 200) + "SI0.21,0.35DI48828,0LBA\x03" + MoveTo(150, 200) +
                            "LBB\x03" + MoveTo(200, 200) + "LBC\x03");
}

// A vertical font: an ideograph stands upright in its cell (size turned to
// (H, w), direction a quarter turn, "CP0,-0.5"), a bracket lies on its side
// (the horizontal size and direction, no shift), and the full stop sits in the
// upper right ("CP-0.75,0", direction negated and turned).
TEST(DrvTextOut, VerticalFontPlacesEachTwoByteCharacter) {
  AnsiPage page(932);
  Settings s;
  s.fontcom = false;
  TextJob job(s);
  FontSpec vertical;
  vertical.family = u"@MS Mincho";
  // 唖 0x88A0 (JIS 0x30 0x22), 「 0x8175 (JIS 0x21 0x56), 。 0x8142 (JIS 0x21 0x23).
  ASSERT_TRUE(job.Draw(Text(u"\u5516\u300C\u3002", 1000, 1000), MakeFont(vertical)));
  std::string expected = "SI0.35,0.42SALM1DI0,48828" + MoveTo(1000, 1000) +
                         "CP0,-0.5LB\x30\x22\x00\x03"s + "SI0.42,0.35DI48828,0" +
                         MoveTo(1050, 1000) + "LB\x21\x56\x00\x03"s + "SI0.35,0.42DI0,-48828" +
                         MoveTo(1100, 1000) + "CP-0.75,0LB\x21\x23\x00\x03"s;
  EXPECT_EQ(job.Take(), expected);
}

// A sheared font: the models whose mask has 0x4 take the rise from eM12
// negated (0 here) instead of eM21 (0.5 * 0.048828125 * 1,000,000 = 24414).
TEST(DrvTextOut, MaskedModelsTakeTheRiseFromTheOtherElement) {
  FontSpec sheared;
  sheared.m21 = kScale / 2;
  struct Case {
    const char* model;
    const char* direction;
  };
  for (const Case& c : {Case{"089", "DI48828,24414"}, Case{"095", "DI48828,0"}}) {
    SCOPED_TRACE(c.model);
    TextJob job({}, c.model);
    ASSERT_TRUE(job.Draw(Text(u"A"), MakeFont(sheared)));
    std::string bytes = job.Take();
    EXPECT_NE(bytes.find(c.direction), std::string::npos) << bytes;
  }
}

// The ZQ1's landscape page runs user space half round (PrinterType 3): the
// direction goes out negated, and is kept as the font gives it.
TEST(DrvTextOut, TurnedPageNegatesTheDirection) {
  Settings s;
  s.portrait = false;
  TextJob job(s);
  ASSERT_TRUE(job.Draw(Text(u"A"), MakeFont({})));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SI0.21,0.35DI-48828,0LBA\x03");
  EXPECT_EQ(job.r->dc().labels.directionRun, 48828);
}

TEST(DrvTextOut, UnderlineIsAFilledRectanglePolygon) {
  TextJob job;
  RECTL extra[] = {{1000, 2010, 1100, 2015}, {0, 0, 0, 0}};
  ASSERT_TRUE(job.Draw(Text(u"A"), MakeFont({}), extra));
  EXPECT_EQ(job.Take(), MoveTo(1000, 2000) + "SI0.21,0.35DI48828,0LBA\x03" + "PUPA1000,2010PMPE" +
                            Encoded({100, 0, 0, 5, -100, 0}) + ";PM2FP0;");
}

TEST(DrvTextOut, BlackTextUsesTheTextPen) {
  Settings s;
  s.blackText = true;
  TextJob job(s);
  Brush red = Brush::Solid(0x0000FF, 0x0000FF);
  ASSERT_TRUE(job.Draw(Text(u"A"), MakeFont({}), nullptr, Clip::None(), &red));
  EXPECT_EQ(job.Take().substr(0, 6), "SP30PE");
}

TEST(DrvTextOut, RefusalsAndMissingMetrics) {
  TextJob job;
  Font font = MakeFont({});
  TextString text = Text(u"A");
  EXPECT_FALSE(DrvTextOut(&job.so, nullptr, font.Get(), nullptr, nullptr, nullptr, job.black.Get(),
                          nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvTextOut(&job.so, text.Get(), nullptr, nullptr, nullptr, nullptr, job.black.Get(),
                          nullptr, nullptr, kCopyPen));
  SURFOBJ stranger{};
  EXPECT_FALSE(DrvTextOut(&stranger, text.Get(), font.Get(), nullptr, nullptr, nullptr,
                          job.black.Get(), nullptr, nullptr, kCopyPen));
  EXPECT_EQ(job.Take(), "");
  // A raster font without metrics: the diagnostic reaches the stream.
  Font bare;
  bare.SetType(FO_TYPE_RASTER);
  EXPECT_FALSE(job.Draw(text, bare));
  EXPECT_EQ(job.Take(), kMissingMetricsText);
}

TEST(TextOutput, LabelsOrGlyphImages) {
  struct Case {
    const char* name;
    int fontSetting;
    FLONG type;
    FLONG accel;
    const char16_t* family;
    bool images;
  };
  const Case kCases[] = {
      {"TrueType with font 1", 1, FO_TYPE_TRUETYPE, 0, u"Arial", false},
      {"TrueType with font 0", 0, FO_TYPE_TRUETYPE, 0, u"Arial", true},
      {"glyph indices", 1, FO_TYPE_TRUETYPE, SO_GLYPHINDEX_TEXTOUT, u"Arial", true},
      {"EUDC", 1, FO_TYPE_TRUETYPE, 0, u"EUDC", true},
      {"@EUDC", 1, FO_TYPE_TRUETYPE, 0, u"@EUDC", true},
      {"EUDC as a prefix only", 1, FO_TYPE_TRUETYPE, 0, u"EUDC2", false},
      {"raster font with font 0", 0, FO_TYPE_RASTER, 0, u"Courier", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.font = c.fontSetting;
    TextJob job(s);
    FontSpec want;
    want.family = c.family;
    want.type = c.type;
    Font font = MakeFont(want);
    TextString text = Text(u"A", 0, 0, c.accel);
    TextCall call{text.Get(), font.Get()};
    EXPECT_EQ(UsesGlyphImages(job.r->dc(), call), c.images);
  }
}

// ---------------------------------------------------------------------------
// Glyph images.

// A glyph 8 pixels wide and 2 high, its image two pixels above its origin.
Font GlyphFont(FLONG type = FO_TYPE_TRUETYPE) {
  Font f = MakeFont({u"Arial", type});
  f.AddGlyphBits(1, {0, -2}, {8, 2}, {0xFF, 0x81});
  return f;
}

// The glyph at (500, 398) as one-bit raster rows, delta-row compressed: each
// row one command byte (one byte replaced at offset 0) and the byte.
std::string GlyphRaster(const std::string& start = "") {
  return "PUPA500,398\x1B%1A" + start + "\x1B*r8s2t1A\x1B*b3m2W\x00\xFF"s + "\x1B*b2W\x00\x81"s;
}
constexpr char kGlyphEnd[] = "\x1B*rC\x1B*p1P\x1B%0B";
const std::string kConfiguration = "\x1B*v6W\x00\x01\x01\x08\x08\x08"s;

TEST(GlyphImages, ColourPathFramesEachGlyphByItsColour) {
  Settings s;
  s.font = 0;
  struct Case {
    const char* name;
    COLORREF colour;
    DWORD merge;  // the merge control the printer holds afterwards
    std::string expected;
  };
  const std::string push = "\x1B%1A\x1B*t600R\x1B*p0P" + kConfiguration;
  const Case kCases[] = {
      {"black", 0x000000, 0xE2E2,
       "MC1,226" + push + "\x1B*v0a0b0c0i255a255b255c1I\x1B%0B" + GlyphRaster() + kGlyphEnd},
      {"white", 0xFFFFFF, 0xEEEE,
       "MC1,238" + push + "\x1B*v0a0b0c0i255a255b255c1I\x1B%0B" + GlyphRaster() + kGlyphEnd},
      // The ZQ1 takes its resolution from the job (PrinterFunction 0x2000):
      // the colour's source goes transparent and comes back opaque.
      {"red", 0x0000FF, 0xCCCC,
       "TR1;MC1,204" + push + "\x1B*v255a255b255c0i255a0b0c1I\x1B*v0N\x1B%0B" + GlyphRaster() +
           kGlyphEnd + "TR0;\x1B%1A\x1B*v1N\x1B%0B"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextJob job(s);
    Brush brush = Brush::Solid(c.colour, c.colour);
    ASSERT_TRUE(job.Draw(Text(u"A", 500, 400), GlyphFont(), nullptr, Clip::None(), &brush));
    EXPECT_EQ(job.Take(), c.expected);
    EXPECT_EQ(job.r->dc().mergeControlState, c.merge);
  }
}

TEST(GlyphImages, RectangleClipIsAnInputWindow) {
  Settings s;
  s.font = 0;
  TextJob job(s);
  ASSERT_TRUE(
      job.Draw(Text(u"A", 500, 400), GlyphFont(), nullptr, Clip::Rectangle({500, 390, 504, 410})));
  std::string bytes = job.Take();
  EXPECT_EQ(bytes.substr(0, 17), "IW500,390,504,410");
  EXPECT_NE(bytes.find(GlyphRaster()), std::string::npos);
  const std::string reset = "IW0,0," + std::to_string(PageWidthPixels(job.r->dc())) + "," +
                            std::to_string(PageHeightPixels(job.r->dc())) + ";";
  EXPECT_EQ(bytes.substr(bytes.size() - reset.size()), reset);
}

// The MX12 (PrinterFunction 0x8000, without 0x2000) in colour mode 2: the
// printer's own monochrome merge controls, images in which 1 is black.
TEST(GlyphImages, PlainMonochromePath) {
  Settings s;
  s.font = 0;
  s.colormode = 2;
  const std::string raster = "PUPA500,398\x1B%1A\x1B*t400R\x1B*r8s2t1A\x1B*b3m";
  {
    TextJob job(s, "012");
    ASSERT_TRUE(job.Draw(Text(u"A", 500, 400), GlyphFont()));
    EXPECT_EQ(job.Take(), "MC1,8" + raster + "2W\x00\xFF\x1B*b2W\x00\x81\x1B*rC\x1B%0B"s);
    EXPECT_EQ(job.r->dc().monoMergeControlState, 0u);
    EXPECT_EQ(job.r->dc().mergeControlState, 0xF0F0u);
  }
  {
    TextJob job(s, "012");
    Brush white = Brush::Solid(0xFFFFFF, 0xFFFFFF);
    ASSERT_TRUE(job.Draw(Text(u"A", 500, 400), GlyphFont(), nullptr, Clip::None(), &white));
    EXPECT_EQ(job.Take(), "MC1,8MC1,11" + raster + "2W\x00\xFF\x1B*b2W\x00\x81\x1B*rC\x1B%0B"s);
  }
  {
    // A colour: the glyph cleared, then its dots of the colour's pattern.
    TextJob job(s, "012");
    Brush grey = Brush::Solid(0x808080, 0x808080);
    ASSERT_TRUE(job.Draw(Text(u"A", 500, 400), GlyphFont(), nullptr, Clip::None(), &grey));
    const std::uint32_t adjusted = AdjustMonoColor(job.r->dc(), 0x808080);
    unsigned char rows[2] = {0xFF, 0x81};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (!DitherInk(adjusted, 500 + x, 398 + y))
          rows[y] &= static_cast<unsigned char>(~(0x80 >> x));
      }
    }
    // Rows of one byte: a first row of ink is one command and the byte; a row
    // equal to the one before is empty.
    auto rowsOf = [](unsigned char a, unsigned char b) {
      std::string out = a == 0 ? "0W"s : "2W\x00"s + static_cast<char>(a);
      out += b == a ? "\x1B*b0W"s : "\x1B*b2W\x00"s + static_cast<char>(b);
      return out;
    };
    EXPECT_EQ(job.Take(), "MC1,8MC1,11" + raster + rowsOf(0xFF, 0x81) + "\x1B*rC\x1B%0B" + "MC1,8" +
                              raster + rowsOf(rows[0], rows[1]) + "\x1B*rC\x1B%0B");
    EXPECT_NE(rows[0], 0xFF) << "a mid grey leaves gaps in the dots";
  }
}

// A brush without one colour (a hatch): glyph images take the colour labels
// would take, the realised brush's, in colour; black in colour mode 2; never
// the -1 that would print white.
TEST(GlyphImages, ColourOfABrushWithoutOne) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Settings s;
    s.colormode = mode;
    TextJob job(s);
    Brush hatch = Brush::Hatch(HS_CROSS, 0x0000FF, 0xFFFFFF);
    hatch.BindRealizer(&DrvRealizeBrush, &job.so);
    EXPECT_EQ(GlyphTextColour(job.r->dc(), hatch.Get()), mode == 0 ? 0x0000FFu : 0u);
    EXPECT_EQ(GlyphTextColour(job.r->dc(), nullptr), 0u);
  }
}

TEST(GlyphImages, SimulatedBoldTables) {
  struct Case {
    int dpi;
    std::int64_t decipoints;
    int dx, dy;
  };
  const Case kCases[] = {
      {300, 1820, 15, 14}, {300, 1819, 14, 13}, {300, 130, 2, 1}, {300, 1, 1, 0},
      {300, 0, 0, 0},      {400, 1000, 11, 10}, {400, 99, 1, 0},  {600, 120, 2, 1},
      {600, 5000, 15, 14}, {1200, 69, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi " + std::to_string(c.decipoints));
    BoldStep step = SimulatedBoldStep(c.dpi, c.decipoints);
    EXPECT_EQ(step.dx, c.dx);
    EXPECT_EQ(step.dy, c.dy);
  }
  // A 100-pixel em at 600 dpi: 7200.5 / 600 = 12 points, 120 decipoints.
  EXPECT_EQ(GlyphDecipoints(2048, 0, 100.0 / 2048, 600), 120);
  EXPECT_EQ(GlyphDecipoints(2048, 0, 1e300, 600), 0);
  EXPECT_EQ(GlyphDecipoints(2048, 0, 1, 0), 0);
}

// A one-pixel glyph of a simulated-bold font, 120 decipoints at 600 dpi:
// widened by (2, 1) into a 3 x 2 block.
TEST(GlyphImages, SimulatedBoldWidensTheGlyph) {
  struct Version {
    Version() { platform::test::SetOsVersion(5, 0, 2195); }
    ~Version() { platform::test::SetOsVersion(10, 0, 19045); }
  } version;
  Settings s;
  s.font = 0;
  s.superbold = true;
  TextJob job(s);
  Font font = MakeFont({u"Arial", FO_TYPE_TRUETYPE | FO_SIM_BOLD});
  font.AddGlyphBits(1, {0, -1}, {1, 1}, {0x80});
  ASSERT_TRUE(job.Draw(Text(u"A", 500, 400), font));
  std::string bytes = job.Take();
  EXPECT_NE(bytes.find("PUPA500,399\x1B%1A\x1B*r3s2t1A\x1B*b3m2W\x00\xE0\x1B*b0W"s),
            std::string::npos);
}

}  // namespace
