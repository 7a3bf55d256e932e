// qx log: the print log of a printer, the records its jobs left in the log
// file (the older generation first), as a table for a person or as JSON.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/printlog/log_file.h"
#include "platform/printlog/log_line.h"
#include "tools/qx/command.h"
#include "tools/qx/default_printer.h"

namespace qx {

namespace {

struct LogOptions {
  std::string printer;
  bool json = false;
};

constexpr const char16_t* kLogKey = u"SOFTWARE\\MOBRA\\PrintLog";

// The fields that are numbers in the JSON form.
constexpr const char* kNumberFields[] = {"pages",      "copies",      "sheets",    "printMode",
                                         "colourCode", "paperSource", "paperKind", "noPageContent"};

// "LogFileDirectory" as the spool filter uses it; the default when it is
// missing. Only read: the filter writes the defaults back.
std::u16string LogFolder() {
  // An empty result here selects the default folder below.
  std::u16string folder;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLogKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    // The buffer holds 130 wide characters, and `size` is in bytes, so the value's length in
    // characters is size / sizeof(WCHAR).
    WCHAR text[130] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    if (RegQueryValueExW(key, u"LogFileDirectory", nullptr, &type, reinterpret_cast<BYTE*>(text),
                         &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      folder = platform::WideView(text, size / sizeof(WCHAR));
    }
    RegCloseKey(key);
  }
  // The stored folder is used only if it is non-empty and shorter than 130 characters. Otherwise
  // the default is the Windows folder plus "\temp\PrintLog".
  if (!folder.empty() && folder.size() < 130) return folder;
  WCHAR windows[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  // When GetWindowsDirectoryW fails or its result does not fit, "C:\WINDOWS" is used. For example,
  // n = 10 for "C:\Windows" gives "C:\Windows\temp\PrintLog".
  return (n > 0 && n < MAX_PATH ? std::u16string(windows, n) : u"C:\\WINDOWS") +
         u"\\temp\\PrintLog";
}

// The printer's "LogFileName"; "kxgl2a.log" when it is missing or empty.
std::u16string LogFileName(const std::u16string& printer) {
  HANDLE handle = nullptr;
  std::u16string name;
  // If the printer cannot be opened or has no REG_SZ value, `name` stays empty and the default
  // name is returned.
  if (OpenPrinterW(printer.c_str(), &handle, nullptr)) {
    WCHAR text[257] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(handle, u"LogFileName", &type, reinterpret_cast<BYTE*>(text), sizeof text,
                        &needed) == ERROR_SUCCESS &&
        type == REG_SZ) {
      name = platform::WideView(text, std::size(text));
    }
    ClosePrinter(handle);
  }
  return name.empty() ? u"kxgl2a.log" : name;
}

// A decimal field; 0 when it is not one.
std::uint64_t Number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `end` must reach the end of the text, so trailing characters after the digits reject the whole
  // field.
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string Utf8FromOem(const std::string& text) {
  // Log fields are in the OEM code page and are converted through UTF-16 to UTF-8.
  return platform::WideToUtf8(platform::MultiByteToWide(CP_OEMCP, text));
}

// The records of one log file that belong to `printer`, each field in UTF-8.
void ReadRecords(const std::u16string& path, const std::string& printer,
                 std::vector<std::vector<std::string>>* records) {
  // A log file that cannot be opened gives no lines and adds no records.
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = printlog::SplitLine(line);
    if (fields.empty() || fields[0] == printlog::kLogFields[0]) continue;  // the header line
    // Short lines are padded with empty fields and long ones are cut, so every record has exactly
    // kLogFieldCount fields for the lookups by index below.
    fields.resize(printlog::kLogFieldCount);
    for (std::string& f : fields) f = Utf8FromOem(f);
    // Only lines whose sixth field equals the printer's UTF-8 name are kept, which is why that
    // name is converted before the comparison.
    if (fields[5] == printer) records->push_back(fields);
  }
}

// Finds a field's position in printlog::kLogFields by its name, and returns 0 when no field has
// that name.
std::size_t FieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < printlog::kLogFieldCount; ++i) {
    if (name == printlog::kLogFields[i]) return i;
  }
  return 0;
}

nlohmann::json RecordJson(const std::vector<std::string>& fields) {
  nlohmann::json record = nlohmann::json::object();
  for (std::size_t i = 0; i < printlog::kLogFieldCount; ++i) {
    // Every field is first stored as a string. The number fields and paperCounters are then
    // replaced by their parsed forms.
    record[printlog::kLogFields[i]] = fields[i];
  }
  for (const char* name : kNumberFields) {
    record[name] = Number(fields[FieldIndex(name)]);
  }
  // "number:sheets,..." as an object of the counters that are not zero.
  nlohmann::json counters = nlohmann::json::object();
  const std::string& text = fields[FieldIndex("paperCounters")];
  std::size_t at = 0;
  while (at < text.size()) {
    // Splits on commas. For example, "1:12,4:3" gives {"1":12,"4":3}; a pair without a colon adds
    // nothing, and a count that is not a decimal number becomes 0.
    std::size_t end = text.find(',', at);
    // For the last pair, `end` is npos, and substr then takes the rest of the text.
    std::string pair = text.substr(at, end == std::string::npos ? end : end - at);
    std::size_t colon = pair.find(':');
    if (colon != std::string::npos)
      counters[pair.substr(0, colon)] = Number(pair.substr(colon + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  record["paperCounters"] = counters;
  return record;
}

void PrintTable(const std::vector<std::vector<std::string>>& records) {
  auto f = [](const std::vector<std::string>& r, const char* name) {
    return r[FieldIndex(name)].c_str();
  };
  // The number columns are printed as the raw text from the log, not as parsed numbers.
  std::printf("%-19s  %-12s  %-10s  %5s  %6s  %6s  %s\n", "time", "user", "paper", "pages",
              "copies", "sheets", "document");
  for (const auto& r : records) {
    // Date and time are joined into a single column 19 characters wide.
    std::string when = r[FieldIndex("date")] + " " + r[FieldIndex("time")];
    std::printf("%-19s  %-12s  %-10s  %5s  %6s  %6s  %s\n", when.c_str(), f(r, "userName"),
                f(r, "paperText"), f(r, "pages"), f(r, "copies"), f(r, "sheets"),
                f(r, "documentName"));
  }
}

int Run(const LogOptions& o) {
  std::u16string printer;
  std::string error;
  if (!ResolvePrinter(o.printer, &printer, &error)) return Fail("log: " + error);
  std::u16string folder = LogFolder();
  std::u16string file = folder + u"\\" + LogFileName(printer);
  std::string printerName = platform::WideToUtf8(printer);
  std::vector<std::vector<std::string>> records;
  // The older generation is read first, so records run from oldest to newest across both files.
  ReadRecords(printlog::OlderGeneration(file), printerName, &records);
  ReadRecords(file, printerName, &records);
  // The JSON output includes the file path and always holds a records array, which is empty when
  // nothing matched.
  if (o.json) {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& r : records) all.push_back(RecordJson(r));
    nlohmann::json out = {
        {"printer", printerName}, {"file", platform::WideToUtf8(file)}, {"records", all}};
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
  }
  std::printf("print log of %s: %s\n", printerName.c_str(), platform::WideToUtf8(file).c_str());
  if (records.empty()) {
    std::printf("no records\n");
    return 0;
  }
  PrintTable(records);
  return 0;
}

}  // namespace

CommandRun SetupLogCommand(CLI::App& sub) {
  auto o = std::make_shared<LogOptions>();
  sub.add_option("--printer", o->printer, "the printer (default: the bundled sample printer)");
  // Without --json, the records are printed as a table under a header line naming the printer and
  // the log file.
  sub.add_flag("--json", o->json, "the records as JSON, with the log's field names");
  return [o] { return Run(*o); };
}

}  // namespace qx
