// Downloaded fonts byte for byte: the supported escapes, the download name of
// each size and type, the Type 3 font of a raster font with its glyph entries
// and image data, the Type 1 font of a TrueType font with its eexec section and
// charstrings, glyphs added to a font sent before, the slots running out, and
// the fonts loaded by a PostScript interpreter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/device_context.h"
#include "platform/engine/objects.h"
#include "render/core/driver_entry.h"
#include "render/text/download_list.h"
#include "render/text/font_cipher.h"
#include "render/vector/recording_context.h"
#include "tests/support/temp_root.h"

namespace {

using namespace render;
using namespace std::string_literals;
using platform::engine::Font;
using platform::engine::Path;
using platform::engine::Transform;
using render::testing::Record;
using render::testing::Recorded;
using render::testing::TestPrinter;

constexpr ULONG kQuery = 8;
constexpr ULONG kFaceName = 513;
constexpr ULONG kDownload = 514;

std::u16string NextPrinterName() {
  static int n = 0;
  return u"font download printer " + std::u16string(1, static_cast<char16_t>(u'a' + n++));
}

// ---------------------------------------------------------------------------
// The published Type 1 ciphers, written here from their definition so that the
// driver's output is checked against an implementation of its own.

std::string Decrypt(const std::string& cipher, std::uint16_t r) {
  std::string plain;
  for (unsigned char c : cipher) {
    plain += static_cast<char>(c ^ (r >> 8));
    r = static_cast<std::uint16_t>((c + r) * 52845 + 22719);
  }
  return plain;
}

std::string Encrypt(const std::string& plain, std::uint16_t r) {
  std::string cipher;
  for (unsigned char p : plain) {
    auto c = static_cast<unsigned char>(p ^ (r >> 8));
    cipher += static_cast<char>(c);
    r = static_cast<std::uint16_t>((c + r) * 52845 + 22719);
  }
  return cipher;
}

// A charstring as the stream carries it: four zero leading bytes, encrypted
// with the charstring key.
std::string Charstring(const std::string& program) { return Encrypt("\0\0\0\0"s + program, 4330); }

// Upper-case hexadecimal, a line break after every 128 digits when more follow.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 64 == 0) s += '\n';
    auto b = static_cast<unsigned char>(bytes[i]);
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The zeros and cleartomark that end an eexec section.
std::string EexecEnd() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += "\n" + std::string(64, '0');
  return s + "\ncleartomark\n";
}

// ---------------------------------------------------------------------------
// Fonts and requests.

// The escape's input: a count, then the handles (code i at index i); the table
// of 256 entries is filled with the default glyph.
std::vector<unsigned char> Request(std::uint32_t count,
                                   std::initializer_list<std::pair<ULONG, HGLYPH>> glyphs,
                                   HGLYPH notdef = 1, std::size_t entries = 256) {
  std::vector<std::uint32_t> words(1 + entries, notdef);
  words[0] = count;
  for (auto [index, hg] : glyphs) words[1 + index] = hg;
  std::vector<unsigned char> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

IFIMETRICS Metrics(FWORD unitsPerEm, RECTL box, BYTE charset = 0) {
  IFIMETRICS ifi{};
  ifi.fwdUnitsPerEm = unitsPerEm;
  ifi.rclFontBox = box;
  ifi.jWinCharSet = charset;
  ifi.lItalicAngle = -125;
  ifi.fwdUnderscorePosition = -150;
  ifi.fwdUnderscoreSize = 100;
  ifi.panose.bWeight = 6;
  return ifi;
}

// A TrueType font of 2048 units per em whose em is `pixels` high.
Font TrueTypeFont(double pixels, ULONG iUniq, ULONG_PTR iTTUniq, FLONG extra = 0,
                  const std::u16string& face = u"Test Sans Bold") {
  auto scale = static_cast<float>(pixels / 2048.0);
  Font f;
  f.SetMetrics(Metrics(2048, {-100, 1800, 2000, -400}), u"Test Sans", u"Bold", face, face)
      .SetType(FO_TYPE_TRUETYPE | extra)
      .SetIdentity(iUniq, iTTUniq)
      .SetTransform(Transform::Matrix(scale, 0, 0, scale));
  return f;
}

// A raster font of 16 units per em drawn at twice its size: a 32-pixel em.
Font RasterFont(ULONG iUniq, BYTE charset = 0) {
  Font f;
  f.SetMetrics(Metrics(16, {0, 14, 12, -2}, charset), u"Test Raster", u"", u"Test Raster",
               u"Test Raster")
      .SetType(FO_TYPE_RASTER)
      .SetIdentity(iUniq, 0)
      .SetTransform(Transform::Matrix(2, 0, 0, 2));
  return f;
}

// A device context of a sample printer at `dpi` whose output is caught.
struct DownloadJob {
  TestPrinter printer;
  Record record{printer};
  std::unique_ptr<Recorded> r;
  SURFOBJ so{};

  explicit DownloadJob(int dpi = 400, bool ascii85 = false, DWORD freeKilobytes = 0)
      : printer("089", NextPrinterName().c_str()) {
    if (freeKilobytes) printer.SetData(u"FreeMem", REG_DWORD, &freeKilobytes, 4);
    r = std::make_unique<Recorded>(printer, record.dm());
    std::uint32_t flags = settings::GetU32(r->priv(), settings::priv::kFlags);
    flags = ascii85 ? (flags | 0x40) : (flags & ~0x40u);
    settings::SetU32(r->priv(), settings::priv::kFlags, flags);
    r->dc().dpi = dpi;
    so.dhpdev = r->e.pdev();
    r->Take();
  }
  DeviceContext& dc() { return r->dc(); }
  ULONG Download(const Font& font, std::vector<unsigned char> in) {
    return DrvFontManagement(&so, font.Get(), kDownload, static_cast<ULONG>(in.size()), in.data(),
                             0, nullptr);
  }
  std::string Name(const Font& font, ULONG cjOut = 64) {
    std::string out(cjOut, '\xEE');
    EXPECT_EQ(DrvFontManagement(&so, font.Get(), kFaceName, 0, nullptr, cjOut, out.data()), 1u);
    return out.substr(0, out.find('\0'));
  }
  std::string Take() { return r->Take(); }
};

// ---------------------------------------------------------------------------
// Escapes and names.

TEST(DrvFontManagement, QueryEscapeSupportNeedsNoDeviceContext) {
  struct Case {
    ULONG queried;
    ULONG answer;
  };
  const Case kCases[] = {{8, 1}, {256, 1}, {513, 1}, {514, 1}, {515, 0}, {512, 0}, {19, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.queried);
    ULONG in = c.queried;
    EXPECT_EQ(DrvFontManagement(nullptr, nullptr, kQuery, 4, &in, 0, nullptr), c.answer);
  }
  // A query without its escape number answers nothing.
  ULONG in = 514;
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, kQuery, 3, &in, 0, nullptr), 0u);
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, kQuery, 4, nullptr, 0, nullptr), 0u);
}

TEST(DrvFontManagement, OtherEscapesNeedAValidDeviceContext) {
  Font font = TrueTypeFont(55, 1, 2);
  char out[16];
  for (ULONG escape : {256u, 513u, 514u, 600u}) {
    SCOPED_TRACE(escape);
    SetLastError(0);
    EXPECT_EQ(DrvFontManagement(nullptr, font.Get(), escape, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  DownloadJob job;
  // No device font is announced, so there are no extended text metrics.
  EXPECT_EQ(DrvFontManagement(&job.so, font.Get(), 256, 0, nullptr, sizeof out, out), 0u);
  EXPECT_EQ(DrvFontManagement(&job.so, font.Get(), 515, 0, nullptr, sizeof out, out), 0u);
}

// The current font size: the em vector's length in 28.4 (55.56 pixels: 889;
// 133.33 pixels: 2133), shifted left by 4 and scaled by 72 / 400: 2560 (10
// points) and 6143 (23.996). The name form: 400 * 10 / 72 = 55 pixels is 74 or
// less, the "3" form with the realisation identity; 400 * 23 / 72 = 127 is
// more, the "1" form with the TrueType identity. At 72 dpi the size in points
// is the em in pixels: 74 stays in the "3" form, 75 takes the "1" form.
TEST(DrvFontManagement, FaceNameByTypeAndSize) {
  struct Case {
    const char* name;
    int dpi;
    Font font;
    std::string expected;
  };
  const Case kCases[] = {
      {"10 points at 400 dpi", 400, TrueTypeFont(10 * 400 / 72.0, 0x1F, 0xA2), "MSTT331F"},
      {"24 points at 400 dpi", 400, TrueTypeFont(24 * 400 / 72.0, 0x1F, 0xA2), "MSTT11A2"},
      {"simulated italic", 400, TrueTypeFont(24 * 400 / 72.0, 0x1F, 0xA2, FO_SIM_ITALIC),
       "MSTT11A2I"},
      {"one-digit identity", 400, TrueTypeFont(10 * 400 / 72.0, 0x5, 0x6), "MSTT3305"},
      {"74 pixels", 72, TrueTypeFont(74, 0x30, 0x40), "MSTT3330"},
      {"75 pixels", 72, TrueTypeFont(75, 0x30, 0x40), "MSTT1140"},
      {"a large raster font", 72, RasterFont(0x2ABC), "MSTT332ABC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DownloadJob job(c.dpi);
    EXPECT_EQ(job.Name(c.font), c.expected);
    EXPECT_EQ(job.Take(), "");
  }
}

TEST(DrvFontManagement, FaceNameIsCutToTheOutputAndTerminated) {
  DownloadJob job;
  Font font = TrueTypeFont(55, 0x1F, 0xA2);
  EXPECT_EQ(job.Name(font, 9), "MSTT331F");
  EXPECT_EQ(job.Name(font, 5), "MSTT");
  EXPECT_EQ(job.Name(font, 1), "");
  // Without an output area the escape only answers that it can name the font.
  EXPECT_EQ(DrvFontManagement(&job.so, font.Get(), kFaceName, 0, nullptr, 0, nullptr), 1u);
  // A font of the printer has no download name; a font without metrics is an error.
  char out[16];
  Font device;
  device.SetType(FO_TYPE_DEVICE);
  EXPECT_EQ(DrvFontManagement(&job.so, device.Get(), kFaceName, 0, nullptr, 16, out), 0u);
  Font bare;
  bare.SetType(FO_TYPE_TRUETYPE);
  SetLastError(0);
  EXPECT_EQ(DrvFontManagement(&job.so, bare.Get(), kFaceName, 0, nullptr, 16, out), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(DrvFontManagement, DownloadNeedsTheWholeHandleTable) {
  DownloadJob job;
  Font font = RasterFont(7);
  std::vector<unsigned char> in = Request(2, {});
  in.resize(1027);
  SetLastError(0);
  EXPECT_EQ(job.Download(font, in), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(DrvFontManagement(&job.so, font.Get(), kDownload, 2000, nullptr, 0, nullptr), 0u);
  // A font without metrics, with metrics of no units per em, or of an em
  // below one pixel, is not downloaded.
  Font bare;
  bare.SetType(FO_TYPE_RASTER);
  EXPECT_EQ(job.Download(bare, Request(2, {})), 0u);
  Font noUnits = RasterFont(8);
  noUnits.SetMetrics(Metrics(0, {0, 1, 1, 0}), u"", u"", u"", u"");
  EXPECT_EQ(job.Download(noUnits, Request(2, {})), 0u);
  Font tiny = RasterFont(9);
  tiny.SetTransform(Transform::Matrix(0.01f, 0, 0, 0.01f));
  EXPECT_EQ(job.Download(tiny, Request(2, {})), 0u);
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(job.dc().downloadedNames, nullptr);
}

// ---------------------------------------------------------------------------
// Type 3 fonts.

// The header of the raster font: a 32-pixel em (the transformed em vector,
// 512 in 28.4), the font box (0, 14)-(12, -2) doubled and negated in y, and a
// glyph dictionary of 255 entries (the handle table's 256, cut to 255).
const std::string kType3Header =
    "10 dict dup begin\n"
    "/FontType 3 def\n"
    "/FontMatrix [1 32 div 0 0 1 32 div 0 0] def\n"
    "/FontBBox [0 -28 24 4] def\n"
    "/Encoding 256 array def\n"
    "0 1 255 {Encoding exch /.notdef put} for\n"
    "/BuildGlyph {0 begin\n"
    "exch /CD get exch get /CI exch def\n"
    "CI 0 get 0 CI 1 4 getinterval aload pop setcachedevice\n"
    "CI 5 get CI 6 get true\n"
    "[1 0 0 -1 0 0] dup 4 CI 7 get put dup 5 CI 8 get put\n"
    "CI 9 get imagemask end}def\n"
    "/BuildGlyph load 0 5 dict put\n"
    "/BuildChar {1 index /Encoding get exch get\n"
    "1 index /BuildGlyph get exec} bind def\n"
    "/CD 255 dict def\n";

// Glyph images: the default glyph (handle 1) one pixel on the baseline; "A"
// (handle 65) an 8 x 8 block whose top left is 8 pixels up and 1 right; "B"
// (handle 66) 8 wide and 2 high, a checker.
void AddRasterGlyphs(Font& font) {
  font.AddGlyphBits(1, {0, -1}, {1, 1}, {0x80});
  font.AddGlyphBits(65, {1, -8}, {8, 8}, std::vector<BYTE>(8, 0xFF));
  font.AddGlyphBits(66, {0, -2}, {8, 2}, {0xAA, 0x55});
}

// An entry: " [" advance (24.8), the ink box (left, -top, right, -bottom), the
// bitmap's size, its origin negated, the rows, "]put".
const std::string kNotdefEntry = "CD /.notdef [1 0 1 1 0 1 1 0 1\n<80>]put\n";
const std::string kEntryA =
    "Encoding 65 /c65 put CD /c65 [8 1 8 9 0 8 8 -1 8\n<FFFFFFFFFFFFFFFF>]put\n";
const std::string kEntryB = "Encoding 66 /c66 put CD /c66 [8 0 2 8 0 8 2 0 2\n<AA55>]put\n";

TEST(DownloadFace, RasterFontIsAType3FontOfItsImages) {
  DownloadJob job;
  Font font = RasterFont(0x1A);
  AddRasterGlyphs(font);
  // Codes 65 and 66 have glyphs of their own; every other code names the default.
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}})), 1u);
  EXPECT_EQ(job.Take(),
            kType3Header + kNotdefEntry + kEntryA + "end\n/MSTT331A exch definefont pop\n");
  // The job keeps the name.
  auto* names = static_cast<DownloadedName*>(job.dc().downloadedNames);
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names->name, "MSTT331A");
  EXPECT_EQ(names->next, nullptr);

  // The same font again with "B" as well: "A" is in the printer, "B" is added
  // to the font (two blanks after the colon in the Type 3 section).
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}, {66, 66}})), 1u);
  EXPECT_EQ(job.Take(),
            "\n%%BeginFont:  MSTT331A\n/MSTT331A findfont begin\n" + kEntryB + "end\n%%EndFont\n");
  // Nothing new: nothing written.
  ASSERT_EQ(job.Download(font, Request(256, {{66, 66}})), 1u);
  EXPECT_EQ(job.Take(), "");
  // A code that now names another glyph is sent again.
  ASSERT_EQ(job.Download(font, Request(256, {{65, 66}})), 1u);
  EXPECT_EQ(job.Take(),
            "\n%%BeginFont:  MSTT331A\n/MSTT331A findfont begin\n"
            "Encoding 65 /c65 put CD /c65 [8 0 2 8 0 8 2 0 2\n<AA55>]put\n"
            "end\n%%EndFont\n");
}

TEST(DownloadFace, Type3WithoutAGlyphListHoldsAnEmptyNotdef) {
  DownloadJob job;
  Font font = RasterFont(0x1B);
  AddRasterGlyphs(font);
  ASSERT_EQ(job.Download(font, Request(0, {{65, 65}})), 1u);
  std::string header = kType3Header;
  header.replace(header.find("/CD 255"), 7, "/CD 1");
  EXPECT_EQ(job.Take(), header + "CD /.notdef[.24 0 0 0 0 1 1 0 0 {<>}]put\n" +
                            "end\n/MSTT331B exch definefont pop\n");
}

// 800 x 700 pixels are 100 x 700 = 70,000 bytes: pieces of 65,535 and 4,465
// bytes in the array that the procedure hands out one after the other.
TEST(DownloadFace, LargeBitmapIsAnArrayOfPieces) {
  DownloadJob job;
  Font font = RasterFont(0x1C);
  std::string rows(70000, '\0');
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 7);
  font.AddGlyphBits(1, {0, -700}, {800, 700}, std::vector<BYTE>(rows.begin(), rows.end()));
  ASSERT_EQ(job.Download(font, Request(1, {})), 1u);
  std::string expected = kType3Header;
  expected.replace(expected.find("/CD 255"), 7, "/CD 1");
  expected +=
      "CD /.notdef [800 0 700 800 0 800 700 0 700\n"
      "{null dup dup 0 get 1 add dup 3 1 roll 0 exch put get}bind dup 0 [0\n<" +
      Hex(rows.substr(0, 65535)) + "><" + Hex(rows.substr(65535)) + ">]put\n]put\n" +
      "end\n/MSTT331C exch definefont pop\n";
  EXPECT_EQ(job.Take(), expected);
}

// ASCII85 when the printer's language is above level 1 and the settings ask
// for it: "Man " is "9jqo^", four zero bytes "z", a last group of two bytes
// three characters.
TEST(DownloadFace, Ascii85ImageData) {
  DownloadJob job(400, true);
  Font font = RasterFont(0x1D);
  font.AddGlyphBits(1, {0, -10}, {8, 10}, {'M', 'a', 'n', ' ', 0, 0, 0, 0, 0xFF, 0xFF});
  ASSERT_EQ(job.Download(font, Request(1, {})), 1u);
  std::string bytes = job.Take();
  EXPECT_NE(bytes.find("0 10\n<~9jqo^zs8N~>]put\n"), std::string::npos) << bytes;
}

// Two-byte fonts keep their whole list and are sent in groups of 256: the
// first download is the font itself with the glyphs of group 0, then group 1
// is a font made from it.
TEST(DownloadFace, LargeFontsAreSentInGroupsOf256) {
  DownloadJob job;
  Font font = RasterFont(0x1E, 128);
  AddRasterGlyphs(font);
  ASSERT_EQ(job.Download(font, Request(400, {{65, 65}, {256 + 66, 66}}, 1, 400)), 1u);
  std::string expected = kType3Header + kNotdefEntry + kEntryA +
                         "end\n/MSTT331E exch definefont pop\n" +
                         "\n%%BeginFont:Base MSTT331E-1\n/MSTT331E-1 /MSTT331E DupFont\n"
                         "/MSTT331E-1 findfont begin\n"
                         "Encoding 66 /c322 put CD /c322 [8 0 2 8 0 8 2 0 2\n<AA55>]put\n"
                         "end\n%%EndFont\n";
  EXPECT_EQ(job.Take(), expected);
  // Group 1 exists now; a new glyph of it is added without making it again.
  ASSERT_EQ(job.Download(font, Request(400, {{65, 65}, {256 + 66, 66}, {256 + 65, 65}}, 1, 400)),
            1u);
  EXPECT_EQ(job.Take(),
            "\n%%BeginFont:Base MSTT331E-1\n/MSTT331E-1 findfont begin\n"
            "Encoding 65 /c321 put CD /c321 [8 1 8 9 0 8 8 -1 8\n"
            "<FFFFFFFFFFFFFFFF>]put\n"
            "end\n%%EndFont\n");
}

// The count in the input is trusted only as far as the input goes, and a font
// of a one-byte character set keeps 255 glyphs however many are asked for.
TEST(DownloadFace, GlyphListIsReadOnlyWithinTheInput) {
  DownloadJob job;
  Font font = RasterFont(0x20);
  AddRasterGlyphs(font);
  // A count of a million in 1,028 bytes: 256 entries are read.
  ASSERT_EQ(job.Download(font, Request(1000000, {{65, 65}})), 1u);
  EXPECT_EQ(job.Take(),
            kType3Header + kNotdefEntry + kEntryA + "end\n/MSTT3320 exch definefont pop\n");
  // Code 255 is beyond the 255 glyphs the font keeps: nothing is added.
  Font other = RasterFont(0x21);
  AddRasterGlyphs(other);
  ASSERT_EQ(job.Download(other, Request(256, {{255, 66}})), 1u);
  std::string bytes = job.Take();
  EXPECT_EQ(bytes.find("c255"), std::string::npos);
  ASSERT_EQ(job.Download(other, Request(256, {{255, 66}})), 1u);
  EXPECT_EQ(job.Take(), "");
}

// Each new font takes a slot; with memory for two slots the third font is
// refused with nothing written, while the fonts that have a slot still get
// their glyphs.
TEST(DownloadFace, FontsBeyondTheSlotsAreRefused) {
  DownloadJob job(400, false, 2 * 337920 / 1024 + 1);
  ASSERT_EQ(job.dc().downloadSlotCount, 2u);
  Font a = RasterFont(0x30);
  Font b = RasterFont(0x31);
  Font c = RasterFont(0x32);
  for (Font* f : {&a, &b, &c}) AddRasterGlyphs(*f);
  ASSERT_EQ(job.Download(a, Request(256, {})), 1u);
  ASSERT_EQ(job.Download(b, Request(256, {})), 1u);
  job.Take();
  SetLastError(0);
  EXPECT_EQ(job.Download(c, Request(256, {{65, 65}})), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(job.Take(), "");
  ASSERT_EQ(job.Download(a, Request(256, {{65, 65}})), 1u);
  EXPECT_EQ(job.Take(),
            "\n%%BeginFont:  MSTT3330\n/MSTT3330 findfont begin\n" + kEntryA + "end\n%%EndFont\n");
}

// ---------------------------------------------------------------------------
// Type 1 fonts.

// A 24-point-sized TrueType font at 400 dpi whose em is 128 pixels, 1/16 of
// its 2048 units: every 28.4 coordinate becomes a whole number of font units.
// Handle 1, the default glyph, has no outline; "A" (handle 65) is a square and
// a closed curve, with a side bearing of 1 pixel and an advance of 8; "B"
// (handle 66) a triangle.
Font OutlineFont(ULONG iUniq = 0x77, ULONG_PTR iTTUniq = 0x2B,
                 const std::u16string& face = u"Test Sans Bold") {
  Font font = TrueTypeFont(128, iUniq, iTTUniq, 0, face);
  font.AddGlyphBits(65, {1, -7}, {8, 8}, std::vector<BYTE>(8, 0xFF));
  Path a;
  a.MoveTo(2, -2).LineTo(6, -2).LineTo(6, -6).LineTo(2, -6).Close();
  a.MoveTo(8, -2).BezierTo(9, -2, 10, -3, 10, -4).LineTo(8, -4).Close();
  font.AddGlyphOutline(65, a);
  font.AddGlyphBits(66, {0, -8}, {8, 8}, std::vector<BYTE>(8, 0xFF));
  Path b;
  b.MoveTo(0, 0).LineTo(4, -8).LineTo(8, 0).Close();
  font.AddGlyphOutline(66, b);
  return font;
}

// Charstring numbers: v + 139 for -107 to 107; 247 + (v - 108) / 256 and the
// low byte for 108 to 1131; 251 + (-v - 108) / 256 and the low byte for -108
// to -1131.
std::string N(int v) {
  if (v >= -107 && v <= 107) return std::string(1, static_cast<char>(v + 139));
  if (v < 0) {
    v = -v - 108;
    return std::string{static_cast<char>(251 + (v >> 8)), static_cast<char>(v & 0xFF)};
  }
  v -= 108;
  return std::string{static_cast<char>(247 + (v >> 8)), static_cast<char>(v & 0xFF)};
}

// "A" in font units (pixels times 16, y up): sbw (16, 0) advance (128, 0); the
// square from (32, 32) moved to from the side bearing, three lines, closepath;
// a move from the square's last point (32, 96) to (128, 32), the curve through
// (144, 32), (160, 48), (160, 64), a line to (128, 64), closepath; endchar.
const std::string kProgramA = N(16) + N(0) + N(128) + N(0) + "\x0C\x07" +  // sbw
                              N(16) + N(32) + "\x15" +                     // rmoveto
                              N(64) + N(0) + "\x05" + N(0) + N(64) + "\x05" + N(-64) + N(0) +
                              "\x05" + "\x09" +          // rlineto x3, closepath
                              N(96) + N(-64) + "\x15" +  // rmoveto
                              N(16) + N(0) + N(16) + N(16) + N(0) + N(16) + "\x08" +  // rrcurveto
                              N(-32) + N(0) + "\x05" + "\x09" +
                              "\x0E";  // rlineto, closepath, endchar
// "B": no side bearing, advance 128; (0, 0), (64, 128), (128, 0).
const std::string kProgramB = N(0) + N(0) + N(128) + N(0) + "\x0C\x07" + N(0) + N(0) + "\x15" +
                              N(64) + N(128) + "\x05" + N(64) + N(-128) + "\x05" + "\x09" + "\x0E";
// The default .notdef: 0 0 0 0 sbw endchar.
const std::string kProgramNotdef = N(0) + N(0) + N(0) + N(0) + "\x0C\x07\x0E";

std::string CharstringEntry(const std::string& name, const std::string& program) {
  std::string cs = Charstring(program);
  return "/" + name + " " + std::to_string(cs.size()) + " RD " + cs + " ND\n";
}

// The plain header: the name, the font information from the metrics (weight
// 6 is "Medium", -125 tenths of a degree -12.5), units per em 2048, the box in
// font units, and an encoding of 254 + 1 glyphs.
const std::string kType1Header =
    "%!FontType1-1.0: MSTT112B\n"
    "% Outlines of a TrueType font\n"
    "11 dict begin\n/FontInfo 8 dict dup begin\n"
    "/FullName (Test Sans Bold) def\n"
    "/FamilyName (Test Sans) def\n"
    "/Weight (Medium) def\n"
    "/ItalicAngle -12.5 def\n"
    "/isFixedPitch false def\n"
    "/UnderlinePosition -150 def\n"
    "/UnderlineThickness 100 def\n"
    "end def\n"
    "/FontName /MSTT112B def\n"
    "/PaintType 0 def\n"
    "/FontType 1 def\n"
    "/FontMatrix [1 2048 div 0 0 1 2048 div 0 0] def\n"
    "/FontBBox{-100 -400 2000 1800}def\n"
    "/Encoding 256 array 254 EA\n"
    "dup 0 /.notdef put\n"
    "255 1 255 {1 index exch /.notdef put} for\n"
    "def currentdict end\ncurrentfile eexec\n";

const std::string kPrivate =
    "dup/Private 8 dict dup begin\n"
    "/RD{string currentfile exch readstring pop}def\n"
    "/ND{def}def/NP{put}def\n"
    "/BlueValues[]def\n"
    "/MinFeature{16 16}def\n"
    "/password 5839 def\n"
    "2 index /CharStrings 256 dict dup begin\n";

// Splits an eexec section off the stream: the plain text before it, its
// decrypted bytes (checked to start with the four leading bytes, which are
// dropped), and what follows the encrypted part (from its first line of zeros).
struct EexecSection {
  std::string before;
  std::string plain;
  std::string after;
};
EexecSection SplitEexec(const std::string& bytes) {
  EexecSection s;
  const std::string open = "currentfile eexec\n";
  std::size_t start = bytes.find(open);
  std::size_t end = bytes.find("\n" + std::string(64, '0'));
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  if (start == std::string::npos || end == std::string::npos) return s;
  start += open.size();
  s.before = bytes.substr(0, start);
  std::string plain = Decrypt(bytes.substr(start, end - start), 55665);
  EXPECT_EQ(plain.substr(0, 4), "\x47\x24\xB5\xCA");
  s.plain = plain.size() >= 4 ? plain.substr(4) : "";
  s.after = bytes.substr(end);
  return s;
}

TEST(EexecWriter, MatchesThePublishedCipher) {
  DownloadJob job;
  EexecWriter eexec(job.dc().output);
  const std::string text = "/Private 8 dict dup begin\n/password 5839 def\n";
  ASSERT_TRUE(eexec.Start());
  ASSERT_TRUE(eexec.Text(text.c_str()));
  ASSERT_TRUE(eexec.Formatted("%d RD ", {1234}));
  std::string cipher = job.Take();
  EXPECT_EQ(Decrypt(cipher, 55665), "\x47\x24\xB5\xCA"s + text + "1234 RD ");
  // The first byte worked by hand: 0x47 ^ (55665 >> 8) = 0x47 ^ 0xD9 = 0x9E.
  EXPECT_EQ(static_cast<unsigned char>(cipher[0]), 0x9E);
  // A new section starts the key again.
  ASSERT_TRUE(eexec.Start());
  EXPECT_EQ(job.Take(), cipher.substr(0, 4));
}

TEST(DownloadFace, TrueTypeFontIsAType1FontOfItsOutlines) {
  DownloadJob job;
  Font font = OutlineFont();
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}})), 1u);
  EexecSection s = SplitEexec(job.Take());
  EXPECT_EQ(s.before, kType1Header);
  // Handle 1 has no outline: the .notdef of side bearing and width 0.
  EXPECT_EQ(s.plain, kPrivate + CharstringEntry(".notdef", kProgramNotdef) +
                         CharstringEntry("G65", kProgramA) + "\nend end\n" +
                         "put put dup /FontName get exch definefont pop\n" +
                         "mark currentfile closefile\n");
  EXPECT_EQ(s.after, EexecEnd());

  // "B" added: its own eexec section in a "%%BeginFont:" block.
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}, {66, 66}})), 1u);
  s = SplitEexec(job.Take());
  EXPECT_EQ(s.before, "\n%%BeginFont: MSTT112B\ncurrentfile eexec\n");
  EXPECT_EQ(s.plain, "/MSTT112B findfont dup /Private get begin /CharStrings get begin\n" +
                         CharstringEntry("G66", kProgramB) +
                         "end end mark currentfile closefile\n");
  EXPECT_EQ(s.after, EexecEnd() + "%%EndFont\n");
}

// A TrueType font of a two-byte character set: glyph 300 is glyph 44 of group
// 1, a font made from the downloaded one, and gets its charstring in an eexec
// section of its own.
TEST(DownloadFace, LargeType1FontsAddGroupsInTheirOwnSections) {
  DownloadJob job;
  Font font = OutlineFont(0x81, 0x2E);
  font.SetMetrics(Metrics(2048, {-100, 1800, 2000, -400}, 128), u"Test Sans", u"", u"Test Sans",
                  u"Test Sans");
  ASSERT_EQ(job.Download(font, Request(400, {{65, 65}, {300, 66}}, 1, 400)), 1u);
  std::string bytes = job.Take();
  // The font itself: 256 glyphs or more, so "255 EA" and no filling loop.
  std::size_t group = bytes.find("\n%%BeginFont:Base MSTT112E-1\n");
  ASSERT_NE(group, std::string::npos);
  EexecSection font0 = SplitEexec(bytes.substr(0, group));
  EXPECT_NE(font0.before.find("/Encoding 256 array 255 EA\ndup 0 /.notdef put\ndef currentdict"),
            std::string::npos);
  EXPECT_NE(font0.plain.find(CharstringEntry("G65", kProgramA)), std::string::npos);
  EXPECT_EQ(font0.plain.find("/G300"), std::string::npos);
  EexecSection s = SplitEexec(bytes.substr(group));
  EXPECT_EQ(s.before,
            "\n%%BeginFont:Base MSTT112E-1\n/MSTT112E-1 /MSTT112E DupFont\ncurrentfile eexec\n");
  EXPECT_EQ(s.plain, "/MSTT112E-1 findfont dup /Private get begin /CharStrings get begin\n" +
                         CharstringEntry("G300", kProgramB) +
                         "end end mark currentfile closefile\n");
  EXPECT_EQ(s.after, EexecEnd() + "%%EndFont\n");
}

// One Type 1 font serves every size of a TrueType face: the 10-point request
// after a 24-point one adds to the font already sent, under its name.
TEST(DownloadFace, EverySizeOfATrueTypeFaceSharesOneFont) {
  DownloadJob job;
  Font large = OutlineFont(0x77, 0x2B);
  ASSERT_EQ(job.Download(large, Request(256, {{65, 65}})), 1u);
  EXPECT_EQ(job.Take().substr(0, 26), "%!FontType1-1.0: MSTT112B\n");
  Font small = TrueTypeFont(10 * 400 / 72.0, 0x78, 0x2B);
  EXPECT_EQ(job.Name(small), "MSTT112B");
  ASSERT_EQ(job.Download(small, Request(256, {{65, 65}})), 1u);
  EXPECT_EQ(job.Take(), "");
  // A simulated italic of the face is another font.
  Font italic = TrueTypeFont(10 * 400 / 72.0, 0x79, 0x2B, FO_SIM_ITALIC);
  ASSERT_EQ(job.Download(italic, Request(256, {})), 1u);
  EXPECT_EQ(job.Take().substr(0, 26), "%!FontType1-1.0: MSTT3379\n");
}

TEST(DownloadFace, NamesAreEscapedInPostScriptStrings) {
  DownloadJob job;
  Font font = OutlineFont(0x77, 0x2C, u"A (b) \\c");
  ASSERT_EQ(job.Download(font, Request(256, {})), 1u);
  std::string bytes = job.Take();
  EXPECT_NE(bytes.find("/FullName (A \\(b\\) \\\\c) def\n"), std::string::npos);
}

// A curve record whose points are not whole curves abandons the glyph's
// charstring; the font goes out without it.
TEST(DownloadFace, BrokenCurveAbandonsTheGlyph) {
  DownloadJob job;
  Font font = OutlineFont(0x80, 0x2D);
  Path broken;
  broken.AddRecord(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {{0, 0}, {16, 0}, {16, 16}});
  font.AddGlyphOutline(67, broken);
  SetLastError(0);
  ASSERT_EQ(job.Download(font, Request(256, {{67, 67}, {66, 66}})), 1u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EexecSection s = SplitEexec(job.Take());
  EXPECT_EQ(s.plain.find("/G67"), std::string::npos);
  EXPECT_NE(s.plain.find(CharstringEntry("G66", kProgramB)), std::string::npos);
}

// ---------------------------------------------------------------------------
// Through the engine, and into a PostScript interpreter.

TEST(DownloadFace, ApplicationEscapeReachesTheDriverWithItsFont) {
  TestPrinter printer("089", NextPrinterName().c_str());
  platform::test::CapturePrinterOutput(true);
  {
    auto dc = platform::engine::DeviceContext::Open(printer.name, nullptr);
    ASSERT_NE(dc, nullptr);
    ULONG query = kDownload;
    EXPECT_EQ(dc->FontEscape(OutlineFont(), kQuery, 4, &query, 0, nullptr), 1);
    query = 515;
    EXPECT_EQ(dc->FontEscape(OutlineFont(), kQuery, 4, &query, 0, nullptr), 0);
    Font font = RasterFont(0x99);
    AddRasterGlyphs(font);
    char name[16] = {};
    EXPECT_EQ(dc->FontEscape(font, kFaceName, 0, nullptr, sizeof name, name), 1);
    EXPECT_STREQ(name, "MSTT3399");
    ASSERT_TRUE(dc->StartDocument(u"fonts"));
    ASSERT_TRUE(dc->StartPage());
    std::vector<unsigned char> in = Request(256, {{65, 65}});
    EXPECT_EQ(dc->FontEscape(font, kDownload, static_cast<ULONG>(in.size()), in.data(), 0, nullptr),
              1);
    ASSERT_TRUE(dc->EndPage());
    ASSERT_TRUE(dc->EndDocument());
  }
  auto jobs = platform::test::CapturedJobs();
  platform::test::CapturePrinterOutput(false);
  ASSERT_EQ(jobs.size(), 1u);
  std::string bytes(jobs[0].bytes.begin(), jobs[0].bytes.end());
  EXPECT_NE(bytes.find("end\n/MSTT3399 exch definefont pop\n"), std::string::npos);
}

// Ghostscript's bounding-box device reports where a program marked the page:
// left, bottom, right, top in points.
std::vector<int> InkBounds(const std::string& program, const std::string& name) {
  std::string dir = qxtest::MakeTempDir(name);
  std::ofstream(dir + "/font.ps", std::ios::binary) << program;
  std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + dir + "/font.ps > " +
                        dir + "/out.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir + "/out.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> bounds(4, 0);
  std::size_t at = text.find("%%BoundingBox: ");
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d",
                                             &bounds[0], &bounds[1], &bounds[2], &bounds[3]) != 4) {
    ADD_FAILURE() << text;
  }
  return bounds;
}

// The marks cover the expected box, give or take the device's rounding to
// whole pixels (a point at most on each side).
void ExpectInk(const std::vector<int>& bounds, std::initializer_list<int> expected) {
  std::size_t i = 0;
  for (int e : expected) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(bounds[i++], e, 1);
  }
}

bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// The Type 1 font and its added glyph, as the printer reads them. The
// encoding procedure EA comes with the application's own prologue; here it
// names code i /G<i>. "A" at 1000 points from (100, 100): the square spans 32
// to 96 units both ways (115.6 to 146.9 points), the curve reaches 160 across
// (178.1); "B" one advance (128 units, 62.5 points) on, 0 to 128 units across
// and up (162.5 to 225 and 100 to 162.5 points).
TEST(DownloadFace, Type1FontLoadsInAPostScriptInterpreter) {
  if (!HaveGhostscript()) GTEST_SKIP() << "gs is not installed";
  DownloadJob job;
  Font font = OutlineFont();
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}})), 1u);
  ASSERT_EQ(job.Download(font, Request(256, {{65, 65}, {66, 66}})), 1u);
  std::string fontBytes = job.Take();
  const std::string prologue =
      "/EA {0 1 3 -1 roll {1 index exch dup 10 string cvs dup length 1 add string\n"
      "dup 0 (G) putinterval dup 3 -1 roll 1 exch putinterval cvn put} for} bind def\n";
  const std::string page =
      "/MSTT112B findfont 1000 scalefont setfont 100 100 moveto (A) show showpage\n";
  ExpectInk(InkBounds(prologue + fontBytes + page, "type1-a"), {116, 116, 178, 147});
  const std::string both =
      "/MSTT112B findfont 1000 scalefont setfont 100 100 moveto (AB) show showpage\n";
  ExpectInk(InkBounds(prologue + fontBytes + both, "type1-ab"), {116, 100, 225, 163});
}

// The Type 3 font needs nothing but itself. "A" at 320 points (10 points a
// pixel): 8 x 8 pixels from 1 pixel right, 8 up: 110 to 190, 100 to 180.
TEST(DownloadFace, Type3FontLoadsInAPostScriptInterpreter) {
  if (!HaveGhostscript()) GTEST_SKIP() << "gs is not installed";
  for (bool ascii85 : {false, true}) {
    SCOPED_TRACE(ascii85);
    DownloadJob job(400, ascii85);
    Font font = RasterFont(0x1A);
    AddRasterGlyphs(font);
    ASSERT_EQ(job.Download(font, Request(256, {{65, 65}})), 1u);
    std::string program = job.Take() +
                          "/MSTT331A findfont 320 scalefont setfont 100 100 moveto (A) show "
                          "showpage\n";
    ExpectInk(InkBounds(program, ascii85 ? "type3-85" : "type3-hex"), {110, 100, 190, 180});
  }
}

}  // namespace
