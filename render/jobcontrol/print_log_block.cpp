// The print-log block: the job's document, time, paper, pages, copies, user,
// colour and tray, written by offset for the spool filter.
#include "render/jobcontrol/print_log_block.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/system.h"
#include "platform/base/text.h"
#include "render/jobcontrol/command_inputs.h"
#include "render/jobcontrol/header_lines.h"
#include "render/jobcontrol/job_blocks.h"
#include "render/jobcontrol/merge_header.h"
#include "render/jobcontrol/user_identification.h"
#include "settings/byte_order.h"
#include "settings/model_table.h"

namespace render::jobcontrol {

namespace {

namespace priv = settings::priv;
using namespace logblock;

// A name the log knows in two spellings, and the number it stands for.
struct LogName {
  const char16_t* name;
  const char16_t* secondName;
  std::uint32_t value;
};

// Paper sizes and the number of their sheet counter.
// clang-format off
constexpr LogName kPaperSizes[] = {
    {u"A0",         u"Ａ０",          0},
    {u"A1",         u"Ａ１",          1},
    {u"A2",         u"Ａ２",          2},
    {u"A3",         u"Ａ３",          3},
    {u"A4",         u"Ａ４",          4},
    {u"A5",         u"Ａ５",          5},
    {u"A6",         u"Ａ６",          6},
    {u"B1",         u"Ｂ１",          7},
    {u"B2",         u"Ｂ２",          8},
    {u"B3",         u"Ｂ３",          9},
    {u"B4",         u"Ｂ４",         10},
    {u"B5",         u"Ｂ５",         11},
    {u"B6",         u"Ｂ６",         12},
    {u"12 x 18 in", u"１２＊１８ｉｎ", 23},
    {u"13 x 19 in", u"１３＊１９ｉｎ", 24},
};

// PrintMode option names (they end in a blank) and the print mode logged.
constexpr LogName kPrintModes[] = {
    {u"ﾄﾅｰｾｰﾌﾞ1(やや薄め) ", u"Toner saving1 light ",   1},
    {u"ﾄﾅｰｾｰﾌﾞ2(薄め) ",     u"Toner saving2 lighter ", 1},
    {u"ﾄﾅｰｾｰﾌﾞﾓｰﾄﾞ ",        u"トナーセーブモード ",     1},
    {u"ｽﾑｰｼﾞﾝｸﾞｵﾝ ",         u"Edge smoothing on ",     0},
    {u"ｽﾑｰｼﾞﾝｸﾞｵﾌ ",         u"Edge smoothing off ",    0},
};

// PaperKind option names and the paper kind logged.
constexpr LogName kPaperKinds[] = {
    {u"指定しない",         u"指定なし",        0},
    {u"普通紙/再生紙",      u"Plain/Recycled",  1},
    {u"普通紙",             u"Plain",           1},
    {u"再生紙",             u"Recycled",        2},
    {u"特殊紙",             u"Special",         4},
    {u"OHPﾌｨﾙﾑ",            u"ＯＨＰフィルム",  16},
    {u"厚紙",               u"厚紙",           32},
    {u"ﾄﾚｰｼﾝｸﾞﾍﾟｰﾊﾟｰ",      u"Translucent",    64},
    {u"ﾌｨﾙﾑ",               u"Transparency",  128},
    {u"ﾌｨﾙﾑ",               u"Film",          128},
    {u"特殊紙1",            u"特殊紙1",         4},
    {u"特殊紙2",            u"特殊紙2",  0x20000000},
    {u"特殊紙3",            u"特殊紙3",  0x40000000},
};

// Tray names of most devices and their paper source codes.
constexpr LogName kFullTrays[] = {
    {u"自動ﾄﾚｲ切替",              u"Auto Tray Select",             0},
    {u"自動ﾄﾚｲ選択",              u"Auto Tray Select",             0},
    {u"ﾄﾚｲ1",                     u"Tray 1",                       1},
    {u"ﾄﾚｲ2",                     u"Tray 2",                       2},
    {u"ﾄﾚｲ3",                     u"Tray 3",                       3},
    {u"ﾄﾚｲ4",                     u"Tray 4",                       4},
    {u"ﾄﾚｲ5",                     u"Tray 5",                       5},
    {u"ﾄﾚｲ6",                     u"トレイ６",                     6},
    {u"ﾄﾚｲ7",                     u"Tray 7",                       7},
    {u"大量給紙トレイ",           u"大量給紙ﾄﾚｲ",                100},
    {u"ﾄﾚｲ3(大量給紙)",           u"トレイ３(大量給紙)",         100},
    {u"ﾄﾚｲ3(大量給紙ﾄﾚｲ)",        u"トレイ３(大量給紙トレイ)",   100},
    {u"ﾄﾚｲ5(大量給紙)",           u"トレイ５(大量給紙)",         100},
    {u"手差しﾄﾚｲ",                u"Bypass Tray",                254},
    {u"手差し",                   u"Bypass",                     254},
    {u"手差しトレイ（マルチ）",   u"手差しﾄﾚｲ(ﾏﾙﾁ)",             255},
    {u"マルチトレイ",             u"ﾏﾙﾁﾄﾚｲ",                     255},
    {u"ﾛｰﾙ紙1(定形ﾀﾃ)",           u"Roll 1(Portrait)",             1},
    {u"ﾛｰﾙ紙1(定形ﾖｺ)",           u"Roll 1(Landscape)",            2},
    {u"ﾛｰﾙ紙1(不定形)",           u"Roll 1(Others)",               3},
    {u"ﾛｰﾙ紙2(定形ﾀﾃ)",           u"Roll 2(Portrait)",             4},
    {u"ﾛｰﾙ紙2(定形ﾖｺ)",           u"Roll 2(Landscape)",            5},
    {u"ﾛｰﾙ紙2(不定形)",           u"Roll 2(Others)",               6},
    {u"ﾛｰﾙ紙3(定形ﾀﾃ)",           u"Roll 3(Portrait)",             7},
    {u"ﾛｰﾙ紙3(定形ﾖｺ)",           u"Roll 3(Landscape)",            8},
    {u"ﾛｰﾙ紙3(不定形)",           u"Roll 3(Others)",               9},
    {u"ﾛｰﾙ紙4(定形ﾀﾃ)",           u"Roll 4(Portrait)",            10},
    {u"ﾛｰﾙ紙4(定形ﾖｺ)",           u"Roll 4(Landscape)",           11},
    {u"ﾛｰﾙ紙4(不定形)",           u"Roll 4(Others)",              12},
    {u"ｶｯﾄ紙ﾄﾚｲ",                 u"Cut Paper Tray",               4},
    {u"ｶｯﾄ紙ﾄﾚｲ1",                u"Cut Paper Tray 1",            13},
    {u"ｶｯﾄ紙ﾄﾚｲ2",                u"Cut Paper Tray 2",            14},
};

// Tray names of the older wide-format devices and their paper source codes.
constexpr LogName kShortTrays[] = {
    {u"自動ﾄﾚｲ選択",      u"Auto Tray Select",   0},
    {u"手差しﾄﾚｲ",        u"Bypass",           254},
    {u"手差し",           u"Bypass",           254},
    {u"ﾛｰﾙ紙1(定形ﾀﾃ)",   u"Roll 1(Portrait)",  41},
    {u"ﾛｰﾙ紙1(定形ﾖｺ)",   u"Roll 1(Landscape)", 42},
    {u"ﾛｰﾙ紙1(不定形)",   u"Roll 1(Others)",    43},
    {u"ﾛｰﾙ紙2(定形ﾀﾃ)",   u"Roll 2(Portrait)",  44},
    {u"ﾛｰﾙ紙2(定形ﾖｺ)",   u"Roll 2(Landscape)", 45},
    {u"ﾛｰﾙ紙2(不定形)",   u"Roll 2(Others)",    46},
    {u"ﾛｰﾙ紙3(定形ﾀﾃ)",   u"Roll 3(Portrait)",  47},
    {u"ﾛｰﾙ紙3(定形ﾖｺ)",   u"Roll 3(Landscape)", 48},
    {u"ﾛｰﾙ紙3(不定形)",   u"Roll 3(Others)",    49},
    {u"ﾛｰﾙ紙4(定形ﾀﾃ)",   u"Roll 4(Portrait)",  50},
    {u"ﾛｰﾙ紙4(定形ﾖｺ)",   u"Roll 4(Landscape)", 51},
    {u"ﾛｰﾙ紙4(不定形)",   u"Roll 4(Others)",    52},
    {u"ｶｯﾄ紙ﾄﾚｲ",         u"Cut Paper Tray",    21},
    {u"ｶｯﾄ紙ﾄﾚｲ1",        u"Cut Paper Tray 1",  21},
    {u"ｶｯﾄ紙ﾄﾚｲ2",        u"Cut Paper Tray 2",  22},
};
// clang-format on

template <std::size_t N>
const LogName* FindLogName(const LogName (&rows)[N], std::u16string_view name) {
  // Compares UTF-16 text exactly against either spelling and returns the first matching row, so
  // the earlier of two rows with the same name wins. It returns null when nothing matches, which
  // callers turn into 0.
  for (const LogName& row : rows) {
    if (name == row.name || name == row.secondName) return &row;
  }
  return nullptr;
}

// Tray names are compared as the descriptions hold them (Shift-JIS); each list
// is converted once, two names per row.
template <std::size_t N>
const LogName* FindTray(const LogName (&rows)[N], const std::vector<std::string>& names,
                        std::string_view tray) {
  // `names` must come from TrayNames over the same table, with two entries per row, so that index
  // 2 * row lines up with `rows[row]`.
  for (std::size_t row = 0; row < N; ++row) {
    if (tray == names[2 * row] || tray == names[2 * row + 1]) return &rows[row];
  }
  return nullptr;
}

// Converts each row's two spellings with ShiftJis, in row order.
template <std::size_t N>
std::vector<std::string> TrayNames(const LogName (&rows)[N]) {
  std::vector<std::string> names;
  for (const LogName& row : rows) {
    names.push_back(ShiftJis(row.name));
    names.push_back(ShiftJis(row.secondName));
  }
  return names;
}

// An option's text as the name lists compare it: its translation, else its
// keyword, converted from the description's 8-bit text.
std::u16string OptionLogName(settings::Option option) {
  // An absent option gives an empty name, which matches no row of any table, so callers log 0.
  if (!option) return {};
  std::string_view text = option.Translation().empty() ? option.Name() : option.Translation();
  return platform::MultiByteToWide(CP_ACP, text);
}

// Writes at most bytes / 2 - 1 UTF-16 units, leaving the last unit as the terminator that the
// memset in BuildPrintLogBlock zeroed. A 512-byte area therefore takes 255 characters.
void StoreWide(unsigned char* at, std::size_t bytes, std::u16string_view text) {
  std::size_t n = std::min(text.size(), bytes / 2 - 1);
  for (std::size_t i = 0; i < n; ++i) settings::StoreU16(at + 2 * i, text[i]);
}

// Copies at most bytes - 1 bytes, so the last byte stays the zero the memset left. It counts
// bytes, not characters, which is why multi-byte text is cut with CutAtCharacter before it reaches
// here.
void StoreBytes(unsigned char* at, std::size_t bytes, std::string_view text) {
  std::memcpy(at, text.data(), std::min(text.size(), bytes - 1));
}

// "LogFileName" of the printer; "kxgl2a.log" when it is missing, empty, or too
// long for its 257 characters with the terminator.
std::u16string LogFileName(const DeviceContext& dc) {
  WCHAR name[kLogFileNameBytes / 2] = {};
  DWORD type = 0, needed = 0;
  DWORD status = GetPrinterDataW(dc.printer, u"LogFileName", &type, reinterpret_cast<BYTE*>(name),
                                 sizeof name, &needed);
  std::u16string_view text = platform::WideView(name, std::size(name));
  if (status != ERROR_SUCCESS || type != REG_SZ || text.empty()) return u"kxgl2a.log";
  return std::u16string(text);
}

// The spooler's document name, else the one given at start of document.
std::u16string LogDocumentName(const DeviceContext& dc) {
  std::u16string name;
  // A failed read and an empty spooler name both fall back. Without a start-of-document name the
  // result is empty.
  if (!SpoolerDocumentName(dc, &name) || name.empty()) {
    name = dc.documentName ? std::u16string(platform::WideView(dc.documentName)) : u"";
  }
  // At most 255 characters are kept, the same limit StoreWide applies to the 512-byte document
  // area.
  return name.substr(0, 255);
}

void StoreJobTime(const DeviceContext& dc, unsigned char* at) {
  // The time is copied, so the fallback clock reading does not change dc.identity.
  SYSTEMTIME t = dc.identity.jobTime;
  // A header without the date line took no time: the job ends now.
  if (t.wYear == 0) GetLocalTime(&t);
  const WORD fields[8] = {t.wYear,   t.wMonth,  t.wDay,          t.wHour,
                          t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek};
  // The eight fields go out as consecutive 16-bit values, 16 bytes in all, with wDayOfWeek last.
  for (std::size_t i = 0; i < 8; ++i) settings::StoreU16(at + 2 * i, fields[i]);
}

// The render library's file name without its folder.
std::u16string DriverFileName(const DeviceContext& dc) {
  std::u16string_view path = platform::WideView(dc.driverPath, std::size(dc.driverPath));
  // Both separators count, so "dir\x.dll" and "dir/x.dll" both give "x.dll". A path with neither
  // separator is returned whole.
  std::size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// "[" name "]" in ANSI, the name cut on a character boundary so that the text
// and its terminator fit the 34-byte area.
std::string PaperText(const DeviceContext& dc) {
  // Without page content the log names A3, matching the "A3" that BuildPrintLogBlock counts such
  // jobs under.
  if (dc.NoPageContent()) return "[A3]";
  // kPaperTextBytes - 3 leaves room for the two brackets and the terminator StoreBytes keeps.
  std::string name = AnsiText(LogPaperName(dc), kPaperTextBytes - 3);
  return "[" + name + "]";
}

std::uint32_t PrintMode(const DeviceContext& dc) {
  // The option selected by the kSmooth private value is looked up by name, and a mode not in
  // kPrintModes logs 0.
  settings::Option mode = SelectedOption(dc, settings::kPrintMode, PrivI32(dc, priv::kSmooth));
  const LogName* row = FindLogName(kPrintModes, OptionLogName(mode));
  return row ? row->value : 0;
}

std::uint32_t PaperKind(const DeviceContext& dc) {
  // The same lookup is done for kPaperkind; unlisted kinds log 0.
  settings::Option kind = SelectedOption(dc, settings::kPaperKind, PrivI16(dc, priv::kPaperkind));
  const LogName* row = FindLogName(kPaperKinds, OptionLogName(kind));
  return row ? row->value : 0;
}

std::string LogUserCode(const DeviceContext& dc) {
  std::string code;
  // With function bit 0x200000 and authentication on, the code is logged empty. Otherwise the code
  // is empty when HeaderUserCode reports none, and is cut on a character boundary to leave room
  // for the terminator.
  if (HasFunction(dc, 0x200000) && AuthenticationOn(dc)) return code;
  if (!HeaderUserCode(dc, &code)) return {};
  CutAtCharacter(code, kUserCodeBytes - 1);
  return code;
}

unsigned char LogFlags(const DeviceContext& dc) {
  // The model flags come from the devmode's device name converted with the ANSI code page. Each of
  // the three model bits sets one log flag.
  std::u16string_view device = platform::WideView(dc.settings.pub.dmDeviceName, CCHDEVICENAME);
  std::uint32_t mask =
      settings::ModelMask(settings::ModelFromNickName(platform::WideToMultiByte(GetACP(), device)));
  unsigned char flags = 0;
  if (mask & settings::kModelExtendedLog) flags |= kFlagExtended;
  if (mask & settings::kModelCleanJobName) flags |= kFlagCleanName;
  if (mask & settings::kModelLogAuthUser) flags |= kFlagAuthUser;
  return flags;
}

}  // namespace

std::u16string LogPaperName(const DeviceContext& dc) {
  // "Unknown" is the marker that BuildPrintLogBlock turns into the custom-size counter. With paper
  // link the form name is logged; otherwise the kYoushi name from the private settings is used.
  if (OnCustomPaper(dc)) return u"Unknown";
  if (YoushiIsPaperLink(dc)) {
    return std::u16string(platform::WideView(dc.settings.pub.dmFormName, CCHFORMNAME));
  }
  return settings::GetWideText(dc.settings.priv, priv::kYoushi, priv::kYoushiChars);
}

std::uint32_t LogPaperSource(const DeviceContext& dc) {
  // Both lists are converted once, on the first call.
  static const std::vector<std::string> kFullNames = TrayNames(kFullTrays);
  static const std::vector<std::string> kShortNames = TrayNames(kShortTrays);
  // Printer type 3 uses the short list, except for the listed models, which are the same ones
  // WriteStampLine gives COPIERSTAMP. The short list compares the raw slot tray name. The full
  // list goes through TrayNameOf, so an installed role may first rename a cut-paper tray.
  bool shortList = PrinterType(dc) == 3 && !ModelIsOneOf(dc, {5, 8, 9, 37, 51, 89});
  int number = dc.settings.pub.dmDefaultSource;
  settings::Feature slots = dc.Description().Predefined(settings::kInputSlot);
  for (settings::Option o = slots ? slots.FirstOption() : settings::Option(); o; o = o.Next()) {
    if (SlotNumber(o) != number) continue;
    const LogName* row = shortList ? FindTray(kShortTrays, kShortNames, SlotTrayName(o))
                                   : FindTray(kFullTrays, kFullNames, TrayNameOf(dc, o));
    if (row) return row->value;
  }
  // The result is 0 when nothing matches, the same value both lists give automatic tray selection.
  // BuildPrintLogBlock logs a paper kind only for source 0.
  return 0;
}

// Outside type 8 with kOptionRedInk, the code is 15 unless kColormode is 2. Even then 15 still
// wins when image print is off and VectorOverride is nonzero; otherwise it is 1. With red ink,
// image print gives 256 when kPenimage is set and 1 when it is not.
std::uint32_t LogColourCode(const DeviceContext& dc) {
  bool imagePrint = HasPrintOption(dc, settings::kOptImageprint);
  bool penImage = PrivI32(dc, priv::kPenimage) != 0;
  if (!(PrinterType(dc) == 8 && (dc.optionFlags & kOptionRedInk))) {
    bool colour = PrivI16(dc, priv::kColormode) != 2 || (!imagePrint && VectorOverride(dc) != 0);
    return colour ? 15 : 1;
  }
  if (imagePrint) return penImage ? 256 : 1;
  // Pens with colour 24 are skipped, and kPenIro 1 counts as red while anything else counts as
  // black. With kPenimage set and only red pens used, anyBlack stays false and the result is 256;
  // a single black pen makes it 257. Without kPenimage, any red pen gives 257 and otherwise 1,
  // including when every pen is skipped.
  bool anyRed = false, anyBlack = false;
  for (std::size_t pen = 0; pen < priv::kPenCount; ++pen) {
    // Colour index 24 is "no colour": the pen draws nothing.
    if (PrivI32(dc, settings::PenOffset(pen, priv::kPenColor)) == 24) continue;
    bool red = PrivI32(dc, settings::PenOffset(pen, priv::kPenIro)) == 1;
    anyRed |= red;
    anyBlack |= !red;
  }
  if (!penImage) return anyRed ? 257 : 1;
  return anyBlack ? 257 : 256;
}

bool BuildPrintLogBlock(const DeviceContext& dc, unsigned char* block, std::size_t size) {
  // A buffer smaller than kLogBlockSize is refused before any byte is written.
  if (size < kLogBlockSize) return false;
  // Zeroing first supplies every terminator the Store helpers leave and every counter that is not
  // written.
  std::memset(block, 0, kLogBlockSize);
  bool noPages = dc.NoPageContent();
  settings::StoreU32(block, kMagic);
  StoreWide(block + kLogFileName, kLogFileNameBytes, LogFileName(dc));
  StoreWide(block + kDocumentName, 512, LogDocumentName(dc));
  StoreJobTime(dc, block + kJobTime);
  StoreWide(block + kDriverName, 514, DriverFileName(dc));
  StoreWide(block + kDeviceName, 64, platform::WideView(dc.settings.pub.dmDeviceName, 32));
  StoreBytes(block + kPaperText, kPaperTextBytes, PaperText(dc));

  std::uint32_t pages = noPages ? 0 : dc.pageCount;
  auto copies = static_cast<std::uint32_t>(dc.settings.pub.dmCopies);
  // This is an unsigned 32-bit product, so it wraps modulo 2^32. Example: 3 pages and 2 copies log
  // 6 sheets, and a job without page content logs 0 pages and so 0 sheets.
  std::uint32_t sheets = copies * pages;
  settings::StoreU32(block + kPages, pages);
  settings::StoreU32(block + kCopies, copies);
  settings::StoreU32(block + kSheets, sheets);
  // Only one counter receives the sheets. An A4 job of 6 sheets stores 6 at kPaperCounters + 16
  // (row value 4). "Unknown" picks kCustomSizeCounter, and a size outside kPaperSizes picks
  // kUnlistedCounter. A job without page content is counted under A3 with 0 sheets.
  std::u16string paper = noPages ? u"A3" : LogPaperName(dc);
  int counter = kUnlistedCounter;
  if (paper == u"Unknown") {
    counter = kCustomSizeCounter;
  } else if (const LogName* row = FindLogName(kPaperSizes, paper)) {
    counter = static_cast<int>(row->value);
  }
  settings::StoreU32(block + kPaperCounters + 4 * static_cast<std::size_t>(counter), sheets);

  settings::StoreU32(block + kPrintMode, PrintMode(dc));
  settings::StoreU32(block + kColourCode, LogColourCode(dc));
  std::string userId = HeaderUserId(dc);
  // The id is cut to kUserIdBytes - 1 on a character boundary, so StoreBytes copies it whole and
  // keeps its terminator.
  CutAtCharacter(userId, kUserIdBytes - 1);
  StoreBytes(block + kUserId, kUserIdBytes, userId);
  StoreBytes(block + kUserCode, kUserCodeBytes, LogUserCode(dc));
  std::uint32_t source = noPages ? 0 : LogPaperSource(dc);
  settings::StoreU32(block + kPaperSource, source);
  // The paper kind is logged only when the source is 0 and the job has pages; a tray found in
  // either list leaves the kind at 0.
  settings::StoreU32(block + kPaperKind, source == 0 && !noPages ? PaperKind(dc) : 0);
  StoreBytes(block + kTrackId, kTrackIdBytes,
             FieldText(dc.identity.trackId, sizeof dc.identity.trackId));
  settings::StoreU32(block + kNoPageContent, noPages ? 1 : 0);
  settings::StoreU32(block + kWord2372, 1);
  unsigned char flags = LogFlags(dc);
  block[kLogFlags] = flags;
  settings::StoreU32(block + kWord2380, 1);
  // The authentication user is stored only when the model's flags include kFlagAuthUser and
  // function bit 0x200000 is set; otherwise the area stays zero.
  if ((flags & kFlagAuthUser) && HasFunction(dc, 0x200000)) {
    StoreWide(block + kAuthUser, kAuthUserBytes,
              platform::WideView(dc.identity.authUser, std::size(dc.identity.authUser)));
  }
  return true;
}

}  // namespace render::jobcontrol
