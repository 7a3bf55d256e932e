// Formatting a print-log record as one line.
#include "platform/printlog/log_line.h"

#include <cstdio>
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/text.h"

namespace printlog {

namespace {

// A text of the record up to its terminator, at most `max` bytes, with TAB,
// line ends and the other control bytes as blanks. The OEM pages never use
// these bytes inside a double-byte character.
std::string Field(const char* text, std::size_t max) {
  // A missing text gives an empty field, so the line keeps all its fields.
  if (text == nullptr) return {};
  // strnlen stops at the terminator or at max, so a text filling its area without one is read only
  // to the area's end.
  std::string field(text, ::strnlen(text, max));
  for (char& c : field) {
    auto b = static_cast<unsigned char>(c);
    // Blanking TAB, CR, LF and DEL keeps a text from splitting a field or ending the line:
    // "site\tplan\r\n" becomes "site plan  ".
    if (b < 0x20 || b == 0x7F) c = ' ';
  }
  return field;
}

std::string WideField(const WCHAR* text, std::size_t max) {
  if (text == nullptr) return {};
  // The UTF-16 text is turned into the OEM code page, then goes through Field for the same limit
  // and blanking.
  std::string oem = platform::WideToMultiByte(CP_OEMCP, platform::WideView(text, max));
  return Field(oem.c_str(), oem.size());
}

std::string Number(DWORD value) { return std::to_string(value); }

std::string Date(const SYSTEMTIME& t) {
  char text[16];
  // The remainders keep each number to its width, so the longest text, "9999-99-99", fits the 16
  // bytes.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear % 10000u, t.wMonth % 100u,
                t.wDay % 100u);
  return text;
}

std::string Time(const SYSTEMTIME& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour % 100u, t.wMinute % 100u,
                t.wSecond % 100u);
  return text;
}

// The counters that are not zero, as "number:sheets" separated by commas.
std::string Counters(const DWORD* counters) {
  std::string text;
  // The index is the counter's number: counter 0 at 6 and 22 at 1 give "0:6,22:1"; all zero gives
  // an empty field.
  for (DWORD n = 0; n < MDRVLOG_PAPER_COUNTERS; ++n) {
    if (counters[n] == 0) continue;
    if (!text.empty()) text += ',';
    text += Number(n) + ":" + Number(counters[n]);
  }
  return text;
}

bool KindFitsVersion(DWORD kind, DWORD version) {
  // Kind 2 goes only with version 2; kinds 3 and 6 only with version 3.
  if (kind == MDRVLOG_KIND_BASIC) return version == MDRVLOG_VERSION_BASIC;
  if (kind == MDRVLOG_KIND_EXTENDED || kind == MDRVLOG_KIND_EXTENDED_AUTH) {
    return version == MDRVLOG_VERSION_EXTENDED;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += fields[i];
  }
  // Every line, the header too, ends with CR LF.
  return line + "\r\n";
}

}  // namespace

std::string HeaderLine() {
  return Joined(std::vector<std::string>(std::begin(kLogFields), std::end(kLogFields)));
}

std::string FormatLine(DWORD kind, DWORD version, const MDRVLOG_RECORD& r) {
  // A record that was never initialised lacks the signature and gives no line.
  if (!KindFitsVersion(kind, version) || r.signature != MDRVLOG_SIGNATURE) return {};
  bool extended = kind != MDRVLOG_KIND_BASIC;
  // Only the extended record carries its layout; the basic one is not checked for it.
  if (extended && r.layout != MDRVLOG_LAYOUT) return {};
  constexpr std::size_t kName = MDRVLOG_NAME_CHARS;
  constexpr std::size_t kText = MDRVLOG_TEXT_CHARS;
  // The order follows kLogFields, not the record's members (printer before port before driver);
  // the authentication user is an empty field for the other kinds, so every line has 24 fields.
  std::vector<std::string> fields = {
      extended ? "extended" : "basic",
      Date(r.time),
      Time(r.time),
      Field(r.computerName, MDRVLOG_COMPUTER_CHARS),
      Field(r.userName, kName),
      Field(r.printerName, kName),
      Field(r.portName, kName),
      Field(r.driverName, kName),
      Field(r.deviceName, kName),
      Field(r.documentName, kName),
      Field(r.paperText, kText),
      Number(r.pages),
      Number(r.copies),
      Number(r.sheets),
      Counters(r.paperCounters),
      Number(r.printMode),
      Number(r.colourCode),
      Field(r.userId, kText),
      Field(r.userCode, kText),
      Number(r.paperSource),
      Number(r.paperKind),
      WideField(r.trackId, kText / 2),
      Number(r.noPageContent),
      kind == MDRVLOG_KIND_EXTENDED_AUTH ? Field(r.authUserName, kText) : std::string(),
  };
  return Joined(fields);
}

std::vector<std::string> SplitLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    // The last field runs to the end; a trailing TAB gives an empty last field, as the basic
    // line's empty authentication user shows.
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace printlog
