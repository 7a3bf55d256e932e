// The print-log block from the render library's side: when it is sent, and the
// fields it carries (paper text and counters, tray and paper kind, print mode,
// colour code, log flags by model, user and track ID).
#include "render/jobcontrol/print_log_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/jobcontrol/command_inputs.h"
#include "render/jobcontrol/header_lines.h"
#include "render/jobcontrol/job_blocks.h"
#include "render/jobcontrol/job_header.h"
#include "render/jobcontrol/job_test_support.h"
#include "settings/byte_order.h"

namespace {

using namespace render;
using namespace render::jobcontrol;
using namespace render::testing;
namespace priv = settings::priv;
namespace lb = logblock;

struct Block {
  unsigned char bytes[kLogBlockSize];
  explicit Block(const DeviceContext& dc) {
    std::memset(bytes, 0xCC, sizeof bytes);
    EXPECT_TRUE(BuildPrintLogBlock(dc, bytes, sizeof bytes));
  }
  std::uint32_t Word(std::size_t offset) const { return settings::LoadU32(bytes + offset); }
  std::string Text(std::size_t offset, std::size_t size) const {
    const char* at = reinterpret_cast<const char*>(bytes + offset);
    return std::string(at, ::strnlen(at, size));
  }
  std::u16string Wide(std::size_t offset, std::size_t chars) const {
    std::u16string text;
    for (std::size_t i = 0; i < chars; ++i) {
      char16_t c = settings::LoadU16(bytes + offset + 2 * i);
      if (c == 0) break;
      text += c;
    }
    return text;
  }
  // The counter that is not zero, as (number, sheets); (-1, 0) when none is.
  std::pair<int, std::uint32_t> Counter() const {
    for (int n = 0; n < 32; ++n) {
      std::uint32_t v = Word(lb::kPaperCounters + 4 * static_cast<std::size_t>(n));
      if (v) return {n, v};
    }
    return {-1, 0};
  }
};

// Copies a text into a WCHAR area, cut and terminated.
template <std::size_t N>
void CopyWide(WCHAR (&area)[N], std::u16string_view text) {
  std::size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, area);
  std::fill(area + n, area + N, u'\0');
}

void SetYoushi(RecordedJob& job, std::u16string_view youshi) {
  settings::SetWideText(job.priv(), priv::kYoushi, priv::kYoushiChars, youshi);
}
void SetOutputMode(RecordedJob& job, unsigned char mode) {
  job.priv()[priv::kCommon + priv::kCommonOutputMode] = mode;
}

// The block goes out at the end of a logged job only when the printer's
// "Logging" value is 1; the stream before it does not change.
TEST(PrintLogBlock, SentOnlyWhenLoggingIsOn) {
  TestPrinter zq1("089", u"ZQ1 logging");
  struct Case {
    const char* name;
    bool set;
    DWORD logging;
    bool startBlock;  // the header sent the filter its start block
    bool sent;
  };
  const Case kCases[] = {
      {"Logging missing", false, 0, true, false},
      {"Logging 0", true, 0, true, false},
      {"Logging 2", true, 2, true, false},
      {"Logging 1", true, 1, true, true},
      // Model 59's header sends no start block: the filter prints what it gets.
      {"Logging 1 without a start block", true, 1, false, false},
  };
  std::string plain;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.set) zq1.SetData(u"Logging", REG_DWORD, &c.logging, 4);
    RecordedJob job(zq1);
    ASSERT_NE(job.dc().filter, nullptr);
    job.dc().filterJob = 1;
    job.dc().identity.startBlockSent = c.startBlock;
    WriteJobTrailer(job.dc());
    FlushOutput(job.dc().output);
    job.dc().filterJob = 0;
    const std::vector<std::string>& t = job.recorder.transfers;
    ASSERT_FALSE(t.empty());
    bool sent =
        t.back().size() == kLogBlockSize && settings::LoadU32(t.back().data()) == lb::kMagic;
    EXPECT_EQ(sent, c.sent);
    std::string stream;
    for (std::size_t i = 0; i + (sent ? 1 : 0) < t.size(); ++i) stream += t[i];
    if (plain.empty()) plain = stream;
    EXPECT_EQ(stream, plain);
  }
}

// A job for the job binder sends no log block even with logging on.
TEST(PrintLogBlock, JobBinderJobSendsNone) {
  TestPrinter zq1("089", u"ZQ1 binder no log");
  DWORD on = 1;
  zq1.SetData(u"Logging", REG_DWORD, &on, 4);
  RecordedJob job(zq1);
  job.dc().filterJob = 1;
  job.dc().identity.startBlockSent = true;
  job.dc().identity.jobBinderSend = true;
  WriteJobTrailer(job.dc());
  FlushOutput(job.dc().output);
  job.dc().filterJob = 0;
  for (const std::string& t : job.recorder.transfers) EXPECT_NE(t.size(), kLogBlockSize);
}

// The fixed words and the names of the block on the ZQ1: A1 by paper link,
// the automatic source, 2 pages in 3 copies.
TEST(PrintLogBlock, FieldsOfAZq1Job) {
  TestPrinter zq1("089", u"ZQ1 log fields");
  std::u16string name = u"QX48GL64.LOG";
  zq1.SetData(u"LogFileName", REG_SZ, name.c_str(), static_cast<DWORD>(2 * (name.size() + 1)));
  FixedClock clock;
  SpoolerJob spooled(zq1.handle, u"Site plan");
  RecordedJob job(zq1);
  job.dc().jobId = spooled.id;
  job.dc().pageCount = 2;
  job.dc().settings.pub.dmCopies = 3;
  std::memcpy(job.dc().identity.trackId, "TRK-9", 6);
  WriteDateTimeLines(job.dc());  // takes the job time
  job.Take();
  Block b(job.dc());
  EXPECT_EQ(b.Word(0), 0x4C6F6700u);
  EXPECT_EQ(b.Wide(lb::kLogFileName, 257), u"QX48GL64.LOG");
  EXPECT_EQ(b.Wide(lb::kDocumentName, 256), u"Site plan");  // the spooler's name
  // Job time: year, month, day, hour, minute, second, millisecond, weekday.
  const std::uint16_t time[8] = {2009, 3, 2, 7, 5, 9, 0, 1};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(settings::LoadU16(b.bytes + lb::kJobTime + 2 * i), time[i]);
  // dmDeviceName: the driver's name, which the test printer gives as "KX-M089".
  EXPECT_EQ(b.Wide(lb::kDeviceName, 32), u"KX-M089");
  EXPECT_EQ(b.Text(lb::kPaperText, 34), "[A1]");
  EXPECT_EQ(b.Word(lb::kPages), 2u);
  EXPECT_EQ(b.Word(lb::kCopies), 3u);
  EXPECT_EQ(b.Word(lb::kSheets), 6u);
  EXPECT_EQ(b.Counter(), std::make_pair(1, 6u));  // A1's counter holds copies x pages
  EXPECT_EQ(b.Word(lb::kColourCode), 1u);         // monochrome, no vector override
  EXPECT_EQ(b.Text(lb::kUserId, 9), "");
  EXPECT_EQ(b.Word(lb::kPaperSource), 0u);  // 自動ﾄﾚｲ選択
  EXPECT_EQ(b.Word(lb::kPaperKind), 1u);    // 普通紙
  EXPECT_EQ(b.Text(lb::kTrackId, 24), "TRK-9");
  EXPECT_EQ(b.Word(lb::kNoPageContent), 0u);
  EXPECT_EQ(b.Word(lb::kWord2372), 1u);
  EXPECT_EQ(b.bytes[lb::kLogFlags], 0);  // model 89: mask 0
  EXPECT_EQ(b.Word(lb::kWord2380), 1u);
  // Everything else is zero.
  for (std::size_t at :
       {std::size_t{2248}, std::size_t{2324}, std::size_t{2332}, std::size_t{2384}}) {
    EXPECT_EQ(b.Word(at), 0u) << at;
  }
  EXPECT_EQ(b.Text(2336, 36), "");
  EXPECT_EQ(b.Wide(lb::kAuthUser, 130), u"");
}

// Without "LogFileName" (or with an empty one) the log file is "kxgl2a.log";
// a name too long for its area counts as missing.
TEST(PrintLogBlock, LogFileNameDefault) {
  TestPrinter zq1("089", u"ZQ1 log name");
  {
    RecordedJob job(zq1);
    EXPECT_EQ(Block(job.dc()).Wide(lb::kLogFileName, 257), u"kxgl2a.log");
  }
  std::u16string longName(300, u'n');
  zq1.SetData(u"LogFileName", REG_SZ, longName.c_str(),
              static_cast<DWORD>(2 * (longName.size() + 1)));
  {
    RecordedJob job(zq1);
    EXPECT_EQ(Block(job.dc()).Wide(lb::kLogFileName, 257), u"kxgl2a.log");
  }
}

// The paper text and the counter of the paper: listed names count on their
// own counter, custom sizes on counter 22 as "[Unknown]", other names on 0;
// without page content the text is "[A3]" and nothing is counted.
TEST(PrintLogBlock, PaperTextAndCounters) {
  TestPrinter zq1("089", u"ZQ1 log paper");
  struct Case {
    const char* name;
    const char16_t* youshi;
    const char16_t* form;
    short paperSize;
    unsigned char outputMode;
    std::string text;
    int counter;
    std::uint32_t pages;
  };
  const Case kCases[] = {
      {"paper link, A1", u"PAPER_LINK", u"A1", 2, 0, "[A1]", 1, 2},
      {"paper link, full-width A0", u"PAPER_LINK", u"Ａ０", 2, 0, "[\x82\x60\x82\x4F]", 0, 2},
      {"paper link, custom code 256", u"PAPER_LINK", u"A1", 256, 0, "[Unknown]", 22, 2},
      {"paper link, custom code 390", u"PAPER_LINK", u"A1", 390, 0, "[Unknown]", 22, 2},
      {"youshi B4", u"B4", u"A1", 2, 0, "[B4]", 10, 2},
      {"youshi 13 x 19 in", u"13 x 19 in", u"", 2, 0, "[13 x 19 in]", 24, 2},
      {"user size", u"USER3", u"A1", 2, 0, "[Unknown]", 22, 2},
      {"OS user size", u"OSUSER", u"A1", 2, 0, "[Unknown]", 22, 2},
      {"unlisted name", u"Letter", u"", 2, 0, "[Letter]", 0, 2},
      {"no page content", u"PAPER_LINK", u"A1", 2, 1, "[A3]", 3, 0},
      {"no page content, mode 6", u"USER", u"A1", 2, 6, "[A3]", 3, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordedJob job(zq1);
    SetYoushi(job, c.youshi);
    CopyWide(job.dc().settings.pub.dmFormName, c.form);
    job.dc().settings.pub.dmPaperSize = c.paperSize;
    SetOutputMode(job, c.outputMode);
    job.dc().pageCount = 2;
    job.dc().settings.pub.dmCopies = 4;
    Block b(job.dc());
    EXPECT_EQ(b.Text(lb::kPaperText, 34), c.text);
    EXPECT_EQ(b.Word(lb::kPages), c.pages);
    EXPECT_EQ(b.Word(lb::kSheets), 4 * c.pages);
    EXPECT_EQ(b.Word(lb::kPaperCounters + 4 * static_cast<std::size_t>(c.counter)), 4 * c.pages);
    std::uint32_t sum = 0;
    for (std::size_t n = 0; n < 32; ++n) sum += b.Word(lb::kPaperCounters + 4 * n);
    EXPECT_EQ(sum, 4 * c.pages);
    EXPECT_EQ(b.Word(lb::kNoPageContent), c.outputMode ? 1u : 0u);
  }
}

// A long paper name is cut on a character boundary so that "[" name "]" and
// the terminator fit the 34 bytes.
TEST(PrintLogBlock, LongPaperNameIsCutOnACharacter) {
  TestPrinter zq1("089", u"ZQ1 log long paper");
  RecordedJob job(zq1);
  // 20 double-byte characters: 15 of them (30 bytes) fit with the brackets.
  SetYoushi(job, std::u16string(20, u'図'));
  Block b(job.dc());
  std::string zu = "\x90\x7D";  // 図 in Shift-JIS
  std::string name;
  for (int i = 0; i < 15; ++i) name += zu;
  EXPECT_EQ(b.Text(lb::kPaperText, 34), "[" + name + "]");
  EXPECT_EQ(b.bytes[lb::kPaperText + 32], 0);
  EXPECT_EQ(b.bytes[lb::kPaperText + 33], 0);
  // A single-byte name: 31 bytes fit.
  SetYoushi(job, std::u16string(40, u'x'));
  EXPECT_EQ(Block(job.dc()).Text(lb::kPaperText, 34), "[" + std::string(31, 'x') + "]");
}

// The paper source code through the tray lists, and the paper kind when the
// source code is 0.
TEST(PrintLogBlock, PaperSourceAndKind) {
  TestPrinter zq1("089", u"ZQ1 log trays");
  // Model 90 on the same description: a type 3 device outside the ZQ1 family
  // takes the short tray list.
  TestPrinter older(
      SampleCopy("089", "older-trays", {{"*LanguageLevel:", "*LanguageLevel: \"90\""}}),
      u"Older log trays", "KX-M089 ZQ1");
  struct Case {
    const char* name;
    TestPrinter* printer;
    short source;
    short paperKind;
    std::uint32_t code;
    std::uint32_t kind;
  };
  const Case kCases[] = {
      {"automatic, plain", &zq1, 7, 0, 0, 1},
      {"automatic, film", &zq1, 7, 2, 0, 128},
      {"automatic, tracing", &zq1, 7, 1, 0, 64},
      {"automatic, coated (unlisted)", &zq1, 7, 3, 0, 0},
      {"roll 1 portrait", &zq1, 260, 2, 1, 0},
      {"roll 1 others", &zq1, 262, 0, 3, 0},
      {"roll 2 portrait", &zq1, 263, 0, 4, 0},
      // The cut-paper tray stands for Tray 4 when roll 1 is fitted.
      {"cut paper", &zq1, 266, 0, 4, 0},
      {"bypass", &zq1, 265, 0, 254, 0},
      {"no such source", &zq1, 300, 2, 0, 128},
      {"short list: roll 1 portrait", &older, 260, 0, 41, 0},
      {"short list: cut paper", &older, 266, 0, 21, 0},
      {"short list: bypass", &older, 265, 0, 254, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordedJob job(*c.printer);
    job.dc().settings.pub.dmDefaultSource = c.source;
    SetI16(job, priv::kPaperkind, c.paperKind);
    Block b(job.dc());
    EXPECT_EQ(b.Word(lb::kPaperSource), c.code);
    EXPECT_EQ(b.Word(lb::kPaperKind), c.kind);
  }
}

// The print mode of the PrintMode option selected by `smooth`, by its
// translation.
TEST(PrintLogBlock, PrintModeByName) {
  std::string toner = "*PrintMode Fine/" + ShiftJis(u"ﾄﾅｰｾｰﾌﾞﾓｰﾄﾞ ") + ": \"MS-1,31,1;\"";
  std::string smoothing = "*PrintMode Draft/Edge smoothing off : \"MS-1,31,2;\"";
  TestPrinter printer(SampleCopy("089", "log-modes",
                                 {{"*PrintMode Fine/", toner}, {"*PrintMode Draft/", smoothing}}),
                      u"ZQ1 log modes", "KX-M089 ZQ1");
  const std::pair<int, std::uint32_t> kCases[] = {{0, 0}, {1, 1}, {2, 0}, {9, 0}};
  for (auto [smooth, mode] : kCases) {
    SCOPED_TRACE(smooth);
    RecordedJob job(printer);
    SetI32(job, priv::kSmooth, smooth);
    EXPECT_EQ(Block(job.dc()).Word(lb::kPrintMode), mode);
  }
}

// Log flags by the model the device name names: mask 0x1 gives 0x3, 0x4 gives
// 0x4, 0x8 gives 0x8.
TEST(PrintLogBlock, LogFlagsByDeviceName) {
  TestPrinter zq1("089", u"ZQ1 log flags");
  const std::pair<const char16_t*, int> kCases[] = {
      {u"KX-M089 ZQ1", 0x0},     // mask 0
      {u"KX-M090 office", 0x3},  // mask 3
      {u"KX-M097 W", 0x7},       // mask 7
      {u"KX-M095 CX95", 0xF},    // mask 15
      {u"Plotter", 0x0},         // no model
  };
  for (auto [device, flags] : kCases) {
    SCOPED_TRACE(platform::WideToUtf8(device));
    RecordedJob job(zq1);
    CopyWide(job.dc().settings.pub.dmDeviceName, device);
    EXPECT_EQ(Block(job.dc()).bytes[lb::kLogFlags], flags);
  }
}

// The authentication user name goes into the block only with log flag 0x8 on
// a printer with authentication lines (0x200000).
TEST(PrintLogBlock, AuthenticationUserName) {
  TestPrinter cx95("095", u"KX-M095 log user");  // PrinterFunction 086934CF: 0x200000
  RecordedJob job(cx95);
  ASSERT_TRUE(HasFunction(job.dc(), 0x200000));
  CopyWide(job.dc().identity.authUser, u"yamada");
  EXPECT_EQ(Block(job.dc()).Wide(lb::kAuthUser, 130), u"yamada");
  CopyWide(job.dc().settings.pub.dmDeviceName, u"KX-M097 W");  // no 0x8
  EXPECT_EQ(Block(job.dc()).Wide(lb::kAuthUser, 130), u"");
}

// The colour code: colour jobs 15, monochrome 1; on a red-ink device by its
// pens and the red image setting.
TEST(PrintLogBlock, ColourCode) {
  TestPrinter zq1("089", u"ZQ1 log colour");
  TestPrinter rx44("044", u"RX44 log colour");  // type 8
  struct Case {
    const char* name;
    TestPrinter* printer;
    bool redInk;
    short colormode;
    bool imageprint;
    int penimage;
    int redPens;   // pens 0.. with iro 1
    bool allNone;  // every other pen has colour index 24
    std::uint32_t code;
  };
  const Case kCases[] = {
      {"colour", &zq1, false, 0, false, 0, 0, false, 15},
      {"monochrome", &zq1, false, 2, false, 0, 0, false, 1},
      {"type 8 without red ink", &rx44, false, 2, false, 0, 3, false, 1},
      {"red ink, image print", &rx44, true, 2, true, 0, 3, false, 1},
      {"red ink, image print in red", &rx44, true, 2, true, 1, 0, false, 256},
      {"red ink, a red pen", &rx44, true, 2, false, 0, 1, false, 257},
      {"red ink, no red pen", &rx44, true, 2, false, 0, 0, false, 1},
      {"red image, a black pen", &rx44, true, 2, false, 1, 1, false, 257},
      {"red image, only red pens", &rx44, true, 2, false, 1, 1, true, 256},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordedJob job(*c.printer);
    if (c.redInk) {
      job.dc().optionFlags |= kOptionRedInk;
    } else {
      job.dc().optionFlags &= static_cast<WORD>(~kOptionRedInk);
    }
    SetI16(job, priv::kColormode, c.colormode);
    SetI32(job, priv::kBekutachk, 0);
    SetPrintOption(job, settings::kOptImageprint, c.imageprint);
    SetI32(job, priv::kPenimage, c.penimage);
    for (int pen = 0; pen < 16; ++pen) {
      SetI32(job, settings::PenOffset(pen, priv::kPenIro), pen < c.redPens ? 1 : 0);
      SetI32(job, settings::PenOffset(pen, priv::kPenColor),
             pen >= c.redPens && c.allNone ? 24 : 1);
    }
    EXPECT_EQ(Block(job.dc()).Word(lb::kColourCode), c.code);
  }
}

}  // namespace
