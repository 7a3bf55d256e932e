// The device information store: its INI keys and printer data values.
#include "ui/host/device_info_store.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "settings/byte_order.h"
#include "settings/description_record.h"
#include "settings/device_info_file.h"
#include "settings/features.h"
#include "settings/settings_record.h"

namespace ui {
namespace {

using Key = std::u16string;

// "<base><n>" for the numbered keys.
Key Numbered(const char16_t* base, std::size_t n) {
  // Produces one or two digits only, so it covers n from 0 to 99: for n = 7 the key is base + "7",
  // for n = 12 it is base + "12".
  Key key = base;
  if (n >= 10) key += static_cast<char16_t>(u'0' + n / 10);
  key += static_cast<char16_t>(u'0' + n % 10);
  return key;
}

Key Decimal(long long value) {
  Key text;
  bool negative = value < 0;
  // The magnitude is taken by subtracting from zero in unsigned arithmetic, so even the most
  // negative long long converts. Digits are prepended from the least significant one: -305 gives v
  // = 305, then "5", "05", "305", and finally "-305".
  unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (negative) text.insert(text.begin(), u'-');
  return text;
}

// A decimal number between `min` and `max`, blanks around it allowed; false
// for anything else (an empty text, other characters, out of range).
bool ParseDecimal(std::u16string_view text, long long min, long long max, long long* value) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  // Only spaces are trimmed, and a leading minus is the only sign accepted, so "+5" or a tab
  // fails. "-0" parses as 0.
  bool negative = !text.empty() && text.front() == u'-';
  if (negative) text.remove_prefix(1);
  // Allowing at most 11 digits keeps v well inside long long before the range check, so the loop
  // cannot overflow. INT32_MIN still fits, since it needs 10 digits after the minus.
  if (text.empty() || text.size() > 11) return false;
  long long v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (negative) v = -v;
  // The range is checked after the sign is applied. On any failure `*value` is left untouched.
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

// Splits at commas; at most `maxFields` fields, the last taking the rest.
std::vector<std::u16string_view> Fields(std::u16string_view text, std::size_t maxFields) {
  std::vector<std::u16string_view> fields;
  // With maxFields 4, "1,2,3,4,5" gives "1", "2", "3" and "4,5". A text without commas gives one
  // field, and an empty text gives one empty field, so the result is never empty.
  while (fields.size() + 1 < maxFields) {
    std::size_t comma = text.find(u',');
    if (comma == std::u16string_view::npos) break;
    fields.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields.push_back(text);
  return fields;
}

// A text that goes into the INI file keeps no control characters: a line break
// would end the key and start a line of its own.
Key IniText(std::u16string_view text, std::size_t maxChars) {
  Key clean;
  for (char16_t c : text) {
    // maxChars counts the characters kept after control characters are dropped: "A\nBC" with
    // maxChars 2 gives "AB".
    if (clean.size() == maxChars) break;
    if (c >= 0x20 && c != 0x7F) clean += c;
  }
  return clean;
}

// Where the INI form of the store is read from: the file, or the device.
struct KeySource {
  // ReadKeys runs unchanged over the INI file (ReadIniKey), an in-memory key list (ReadListKey) or
  // the device query (ReadBidiKey). Returning false means the key is absent, and the caller then
  // keeps its field.
  bool (*read)(const void* context, const Key& key, Key* value);
  const void* context;
  bool Read(const Key& key, Key* value) const { return read(context, key, value); }
};

// Borrowed pointers: the file and section strings must outlive every read made through this
// source.
struct IniSource {
  const std::u16string* file;
  const std::u16string* section;
};

bool ReadIniKey(const void* context, const Key& key, Key* value) {
  const auto* s = static_cast<const IniSource*>(context);
  // A value longer than the buffer comes back cut to 255 characters by GetPrivateProfileStringW.
  WCHAR buffer[256] = {};
  // A missing key answers the default, which no stored value can be.
  DWORD n = GetPrivateProfileStringW(s->section->c_str(), key.c_str(), u"\x1", buffer, 256,
                                     s->file->c_str());
  // Only the exact one-character default counts as missing. A key that is present but empty
  // returns true with an empty text.
  if (n == 1 && buffer[0] == u'\x1') return false;
  value->assign(buffer, n);
  return true;
}

template <typename T>
void ReadNumberKey(const KeySource& source, const Key& key, long long min, long long max,
                   T* field) {
  Key text;
  long long v = 0;
  // The field keeps its earlier value when the key is missing or out of range: "PrinterColorType"
  // = "2" leaves colorType as it was, because the range is 0..1.
  if (source.Read(key, &text) && ParseDecimal(text, min, max, &v)) *field = static_cast<T>(v);
}

void ReadTextKey(const KeySource& source, const Key& key, std::size_t maxChars, Key* field) {
  Key text;
  // A missing key keeps the old text; a present one is cleaned of control characters and cut to
  // maxChars.
  if (source.Read(key, &text)) *field = IniText(text, maxChars);
}

// "name,type,priority,flag": the name is what comes before the last three
// numbers, so a name with a comma is read whole.
bool ParseOptionKey(std::u16string_view text, DeviceOption* option) {
  // Works from the right. For "Tray,A,2,5,1", the passes take "1" into numbers[2], "5" into
  // numbers[1] and "2" into numbers[0], leaving cut at the comma after "A", so the name is
  // "Tray,A".
  std::size_t cut = text.size();
  long long numbers[3] = {};
  for (int i = 2; i >= 0; --i) {
    // Searching from cut - 1 skips the comma just consumed. When cut is 0, a comma found at 0 is
    // rejected by the comma >= cut test below.
    std::size_t comma = text.find_last_of(u',', cut == 0 ? 0 : cut - 1);
    if (comma == std::u16string_view::npos || comma >= cut) return false;
    if (!ParseDecimal(text.substr(comma + 1, cut - comma - 1), INT32_MIN, INT32_MAX, &numbers[i])) {
      return false;
    }
    cut = comma;
  }
  std::u16string_view name = text.substr(0, cut);
  // The length is checked before cleaning, so a name that is too long rejects the whole entry
  // instead of being cut.
  if (name.size() > kDeviceOptionNameChars) return false;
  option->name = IniText(name, kDeviceOptionNameChars);
  option->type = static_cast<std::int32_t>(numbers[0]);
  option->priority = static_cast<std::int32_t>(numbers[1]);
  option->installed = static_cast<std::int32_t>(numbers[2]);
  return true;
}

bool ParseTrayKey(std::u16string_view text, InputTrayData* tray) {
  // Asking for up to 4 fields makes any extra field visible: "1,2,3,4" gives 4 fields and "1,2"
  // gives 2, and both are rejected.
  std::vector<std::u16string_view> f = Fields(text, 4);
  if (f.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    long long v = 0;
    if (!ParseDecimal(f[i], INT32_MIN, INT32_MAX, &v)) return false;
    tray->values[i] = static_cast<std::int32_t>(v);
  }
  return true;
}

// Reads the counted entries; the list ends at the first entry that is missing
// or malformed.
template <typename Entry>
void ReadEntries(const KeySource& source, const char16_t* countKey, const char16_t* entryKey,
                 std::size_t max, bool (*parse)(std::u16string_view, Entry*),
                 std::vector<Entry>* entries) {
  // A missing or out-of-range count leaves the list untouched. A valid count clears it first, so
  // "0" empties the list.
  long long count = 0;
  Key text;
  if (!source.Read(countKey, &text) || !ParseDecimal(text, 0, 0xFFFF, &count)) return;
  entries->clear();
  // The count is capped at `max`. Entry keys start at index 0, for example "InTrayData0".
  for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(count), max); ++i) {
    Entry entry;
    // Entries read before the first bad one are kept, so the list can be shorter than the count.
    if (!source.Read(Numbered(entryKey, i), &text) || !parse(text, &entry)) break;
    entries->push_back(entry);
  }
}

// The trays bit chooses between the tray/colour set and the option/font-card set. Tray entries and
// both version texts are read in either case. BidiHistoryData is not read here; callers read it
// themselves.
void ReadKeys(const DeviceInfoPlace& place, const KeySource& source, DeviceInfo* info) {
  if (place.printerFunction & kFunctionTrays) {
    ReadNumberKey(source, u"PrinterColorType", 0, 1, &info->colorType);
    ReadNumberKey(source, u"InputTray", 0, 0xFFFF, &info->inputTray);
    ReadNumberKey(source, u"OutputTray", 0, 0xFFFF, &info->outputTray);
    ReadTextKey(source, u"ModelName", kModelNameBytes / 2 - 1, &info->modelName);
  } else {
    ReadEntries(source, u"DeviceOptions", u"DeviceOptionData", kMaxDeviceOptions, &ParseOptionKey,
                &info->options);
    ReadNumberKey(source, u"FontCardData", 0, 0xFFFF, &info->fontCard);
  }
  ReadEntries(source, u"InputTrayCount", u"InTrayData", kMaxInputTrays, &ParseTrayKey,
              &info->trays);
  ReadTextKey(source, u"SystemVerNo", kVersionBytes / 2 - 1, &info->systemVersion);
  ReadTextKey(source, u"KXGL2VerNo", kVersionBytes / 2 - 1, &info->kxgl2Version);
}

// Every key the fall-back writes, for deleting them again.
constexpr const char16_t* kSingleKeys[] = {
    u"PrinterColorType", u"InputTray",      u"OutputTray",  u"ModelName",  u"DeviceOptions",
    u"FontCardData",     u"InputTrayCount", u"SystemVerNo", u"KXGL2VerNo", u"BidiHistoryData",
};

void WriteIniKey(const DeviceInfoPlace& place, const Key& key, const Key& value) {
  WritePrivateProfileStringW(place.section.c_str(), key.c_str(), value.c_str(),
                             place.iniFile.c_str());
}

// The inverse of ParseOptionKey. The name may contain commas because parsing splits the three
// numbers off from the right.
Key OptionKeyText(const DeviceOption& o) {
  return IniText(o.name, kDeviceOptionNameChars) + u"," + Decimal(o.type) + u"," +
         Decimal(o.priority) + u"," + Decimal(o.installed);
}

// Three plain decimals joined by commas, the exact form ParseTrayKey accepts.
Key TrayKeyText(const InputTrayData& t) {
  return Decimal(t.values[0]) + u"," + Decimal(t.values[1]) + u"," + Decimal(t.values[2]);
}

// Printer data.
DWORD SetData(const DeviceInfoPlace& place, const char16_t* name, const unsigned char* bytes,
              std::size_t size) {
  // Returns the Win32 status, ERROR_SUCCESS on success. Every value is stored as REG_BINARY,
  // including the numbers and texts.
  return SetPrinterDataW(place.printer, name, REG_BINARY, bytes, static_cast<DWORD>(size));
}

DWORD SetU16(const DeviceInfoPlace& place, const char16_t* name, std::uint16_t value) {
  unsigned char bytes[2];
  settings::StoreU16(bytes, value);
  return SetData(place, name, bytes, 2);
}

// A text value of fixed size: UTF-16 little-endian, cut to leave a terminator.
DWORD SetText(const DeviceInfoPlace& place, const char16_t* name, std::u16string_view text,
              std::size_t size) {
  std::vector<unsigned char> bytes(size, 0);
  // Keeps at least one zero character at the end: with size 32, at most 15 characters are stored
  // and the last two bytes stay zero from the vector's initialisation.
  std::size_t chars = std::min(text.size(), size / 2 - 1);
  for (std::size_t i = 0; i < chars; ++i) settings::StoreU16(&bytes[2 * i], text[i]);
  return SetData(place, name, bytes.data(), size);
}

// A value of exactly `size` bytes; false when it is missing or of another size.
bool GetData(const DeviceInfoPlace& place, const char16_t* name, unsigned char* bytes,
             std::size_t size) {
  DWORD type = 0, needed = 0;
  // A value of any other size counts as missing. A larger one fails for lack of buffer; a smaller
  // one succeeds with needed below size. The caller then leaves its field unchanged.
  return GetPrinterDataW(place.printer, name, &type, bytes, static_cast<DWORD>(size), &needed) ==
             ERROR_SUCCESS &&
         needed == size;
}

void GetU16(const DeviceInfoPlace& place, const char16_t* name, std::uint16_t* field) {
  unsigned char bytes[2];
  if (GetData(place, name, bytes, 2)) *field = settings::LoadU16(bytes);
}

void GetText(const DeviceInfoPlace& place, const char16_t* name, std::size_t size, Key* field) {
  std::vector<unsigned char> bytes(size, 0);
  if (!GetData(place, name, bytes.data(), size)) return;
  Key text;
  // Reads at most size / 2 - 1 characters and stops at the first zero, matching what SetText
  // writes.
  for (std::size_t i = 0; i + 1 < size / 2; ++i) {
    char16_t c = settings::LoadU16(&bytes[2 * i]);
    if (c == 0) break;
    text += c;
  }
  *field = IniText(text, size / 2 - 1);
}

// The 32-byte entry of the device-option table: WCHAR[10] name, then type,
// priority and installed flag as 32-bit numbers.
void StoreOption(unsigned char* b, const DeviceOption& o) {
  // Zeroing first terminates names shorter than the slot. A name that fills the slot has no
  // terminator, which LoadOption's bounded loop allows for.
  std::memset(b, 0, 32);
  for (std::size_t i = 0; i < std::min(o.name.size(), kDeviceOptionNameChars); ++i)
    settings::StoreU16(b + 2 * i, o.name[i]);
  settings::StoreU32(b + 20, static_cast<std::uint32_t>(o.type));
  settings::StoreU32(b + 24, static_cast<std::uint32_t>(o.priority));
  settings::StoreU32(b + 28, static_cast<std::uint32_t>(o.installed));
}

DeviceOption LoadOption(const unsigned char* b) {
  DeviceOption o;
  for (std::size_t i = 0; i < kDeviceOptionNameChars; ++i) {
    char16_t c = settings::LoadU16(b + 2 * i);
    if (c == 0) break;
    o.name += c;
  }
  // The text read back from printer data passes the same cleaning as INI text, so both stores give
  // the same name.
  o.name = IniText(o.name, kDeviceOptionNameChars);
  o.type = static_cast<std::int32_t>(settings::LoadU32(b + 20));
  o.priority = static_cast<std::int32_t>(settings::LoadU32(b + 24));
  o.installed = static_cast<std::int32_t>(settings::LoadU32(b + 28));
  return o;
}

// The braced list evaluates every call, left to right, before any result is checked, so a failed
// write does not stop the writes after it.
bool SetAll(std::initializer_list<DWORD> results) {
  return std::all_of(results.begin(), results.end(), [](DWORD r) { return r == ERROR_SUCCESS; });
}

// Step 4: on systems above version 4 the directory learns the new options.
void Republish(const DeviceInfoPlace& place) {
  // When majorVersion is 4 or lower, which includes 0 from a failed version query, nothing is
  // published.
  if (place.majorVersion <= 4) return;
  PRINTER_INFO_7W info{nullptr, DSPRINT_UPDATE};
  // PRINTER_INFO_7 with DSPRINT_UPDATE asks the spooler to refresh the printer's published
  // directory entry. Its result is not checked.
  SetPrinterW(place.printer, 7, reinterpret_cast<LPBYTE>(&info), 0);
}

bool ReadListKey(const void* context, const Key& key, Key* value) {
  const auto* keys = static_cast<const DeviceInfoKeys*>(context);
  // A linear search; when a key appears twice, the first pair wins.
  for (const auto& [k, v] : *keys) {
    if (k != key) continue;
    *value = v;
    return true;
  }
  return false;
}

struct BidiSource {
  DeviceValueQuery query;
  const std::u16string* printer;
  // Mutable because the read callback receives a const context. It counts successful replies,
  // which QueryDeviceInfo uses to decide whether anything was learned.
  mutable int answered;
};

bool ReadBidiKey(const void* context, const Key& key, Key* value) {
  const auto* s = static_cast<const BidiSource*>(context);
  WCHAR buffer[256] = {};
  DWORD n = s->query(s->printer->c_str(), key.c_str(), buffer, 256);
  // Zero means no answer. A count of 256 or more cannot fit the buffer together with its
  // terminator, so it is treated as no answer too.
  if (n == 0 || n >= 256) return false;
  ++s->answered;
  value->assign(buffer, n);
  return true;
}

std::u16string OptionText(const settings::Description& d, std::u16string_view name) {
  for (settings::Option o = d.Predefined(settings::kDeviceOption).FirstOption(); o; o = o.Next()) {
    if (settings::AnsiToWide(o.Name()) != name) continue;
    // Gives the option's translation when it has one, otherwise the name. A name not found among
    // the options comes back as given.
    return o.Translation().empty() ? std::u16string(name) : settings::AnsiToWide(o.Translation());
  }
  return std::u16string(name);
}

// Device paper codes of the loaded papers and their names.
struct LoadedPaper {
  // Two device codes can stand for one paper; lookups match either of them.
  std::int32_t codes[2];
  const char16_t* name;
};
// clang-format off
constexpr LoadedPaper kLoadedPapers[] = {
    {{90, 90}, u"A0"}, {{91, 91}, u"A1"}, {{72, 72}, u"A2"}, {{ 4,  5}, u"A3"},
    {{ 8,  9}, u"A4"}, {{12, 13}, u"A5"}, {{16, 17}, u"A6"}, {{92, 92}, u"B1"},
    {{93, 93}, u"B2"}, {{73, 73}, u"B3"}, {{ 6,  7}, u"B4"}, {{10, 11}, u"B5"},
    {{14, 15}, u"B6"},
};
// clang-format on

const char16_t* LoadedPaperName(std::int32_t code) {
  for (const LoadedPaper& p : kLoadedPapers) {
    // The first table entry holding the code wins. nullptr means the code names no known paper.
    if (p.codes[0] == code || p.codes[1] == code) return p.name;
  }
  return nullptr;
}

Key UserSizeKey(std::size_t number) { return Numbered(u"USER", number); }

// One hexadecimal token of a tray-mask text ("0x" prefix allowed); false when
// it is empty or not hexadecimal.
bool ReadHexToken(std::string_view text, std::uint32_t* value) {
  // The prefix is stripped once, so "0x" alone leaves an empty text and fails. At most 8 digits
  // keeps the value within 32 bits.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(digit);
  }
  *value = v;
  return true;
}

// Display text of a feature's option without the number after "^".
std::u16string ShortText(settings::Feature f, int n) {
  std::u16string text = settings::OptionText(f, n);
  // Without a '^', find returns npos and substr keeps the whole text.
  return text.substr(0, text.find(u'^'));
}

// One line per tray whose bit is set, by the tray's display name.
std::u16string TrayLines(const std::vector<TrayChoice>& trays, std::uint32_t bits) {
  std::u16string lines;
  for (const TrayChoice& t : trays) {
    // Lines follow the order of `trays`. Set bits that no tray carries are ignored, and when none
    // match, the fixed single line is used.
    if (bits & t.bit) lines += u" " + t.name + u"\r\n";
  }
  return lines.empty() ? u" なし\r\n" : lines;
}

}  // namespace

DeviceInfoPlace DeviceInfoPlaceOf(HANDLE printer, const settings::Description& d,
                                  std::u16string_view deviceName) {
  // The section starts as deviceName and is replaced by the printer name from level-2 information
  // when that is available.
  DeviceInfoPlace place;
  place.printer = printer;
  place.section = deviceName;
  std::vector<BYTE> bytes;
  DWORD needed = 0;
  // The first call only asks for the size; the second fills a buffer of that size. A failed fill
  // clears the bytes, so the defaults stay.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed > 0) {
    bytes.resize(needed);
    if (!GetPrinterW(printer, 2, bytes.data(), needed, &needed)) bytes.clear();
  }
  if (!bytes.empty()) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
    if (info->pPrinterName) place.section = info->pPrinterName;
    // A printer without a server name is on this machine. Only such printers get the INI fall-back
    // in SaveDeviceInfo.
    place.local = info->pServerName == nullptr || info->pServerName[0] == 0;
  }
  place.iniFile = settings::DeviceInfoFilePath(true);
  if (!d.BidiDLLName().empty()) place.bidiLibrary = settings::AnsiToWide(d.BidiDLLName());
  place.printerFunction = d.PrinterFunction();
  place.printerType = d.PrinterType();
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed version query gives majorVersion 0, which makes Republish do nothing.
  place.majorVersion = GetVersionExW(&version) ? version.dwMajorVersion : 0;
  return place;
}

// Produces the same keys ReadKeys reads, plus BidiHistoryData, in a fixed order. Counts are capped
// at the table sizes so the count key always matches the entry keys written, and texts are cleaned
// exactly as reading cleans them, so a round trip reproduces each value.
DeviceInfoKeys DeviceInfoKeyList(const DeviceInfoPlace& place, const DeviceInfo& info) {
  DeviceInfoKeys keys;
  if (place.printerFunction & kFunctionTrays) {
    keys.emplace_back(u"PrinterColorType", Decimal(info.colorType));
    keys.emplace_back(u"InputTray", Decimal(info.inputTray));
    keys.emplace_back(u"OutputTray", Decimal(info.outputTray));
    keys.emplace_back(u"ModelName", IniText(info.modelName, kModelNameBytes / 2 - 1));
  } else {
    std::size_t count = std::min(info.options.size(), kMaxDeviceOptions);
    keys.emplace_back(u"DeviceOptions", Decimal(static_cast<long long>(count)));
    for (std::size_t i = 0; i < count; ++i)
      keys.emplace_back(Numbered(u"DeviceOptionData", i), OptionKeyText(info.options[i]));
    keys.emplace_back(u"FontCardData", Decimal(info.fontCard));
  }
  std::size_t trays = std::min(info.trays.size(), kMaxInputTrays);
  keys.emplace_back(u"InputTrayCount", Decimal(static_cast<long long>(trays)));
  for (std::size_t i = 0; i < trays; ++i)
    keys.emplace_back(Numbered(u"InTrayData", i), TrayKeyText(info.trays[i]));
  keys.emplace_back(u"SystemVerNo", IniText(info.systemVersion, kVersionBytes / 2 - 1));
  keys.emplace_back(u"KXGL2VerNo", IniText(info.kxgl2Version, kVersionBytes / 2 - 1));
  keys.emplace_back(u"BidiHistoryData", Decimal(info.bidiHistory));
  return keys;
}

void WriteDeviceInfoKeys(const DeviceInfoPlace& place, const DeviceInfo& info) {
  // Entry keys from an earlier, longer list stay in the file, but readers stop at the count key,
  // so they are not read back.
  for (const auto& [key, value] : DeviceInfoKeyList(place, info)) WriteIniKey(place, key, value);
}

bool ApplyDeviceInfoKeys(const DeviceInfoPlace& place, const DeviceInfoKeys& changes,
                         DeviceInfo* info, std::u16string* rejected) {
  // Starts from the keys of the current information and overlays the changes, replacing the value
  // of a known key or appending an unknown one. The result is then parsed back into a copy.
  DeviceInfoKeys keys = DeviceInfoKeyList(place, *info);
  for (const auto& change : changes) {
    auto same = std::find_if(keys.begin(), keys.end(),
                             [&](const auto& k) { return k.first == change.first; });
    if (same == keys.end()) {
      keys.push_back(change);
    } else {
      same->second = change.second;
    }
  }
  // Working on a copy leaves *info untouched when any change is rejected.
  DeviceInfo changed = *info;
  KeySource source{&ReadListKey, &keys};
  ReadKeys(place, source, &changed);
  // BidiHistoryData is read separately because ReadKeys does not cover it.
  ReadNumberKey(source, u"BidiHistoryData", 0, 0xFFFF, &changed.bidiHistory);
  // A change was taken when the new information gives it back as it was given.
  DeviceInfoKeys result = DeviceInfoKeyList(place, changed);
  for (const auto& change : changes) {
    // Reports only the first rejected key. PrinterColorType "5" fails its range, so the copy keeps
    // the old value and regenerates "0", and the change is rejected. " 1" parses but regenerates
    // as "1", so it is rejected too, as is any key the list never produces.
    if (std::find(result.begin(), result.end(), change) == result.end()) {
      *rejected = change.first;
      return false;
    }
  }
  *info = changed;
  return true;
}

bool ReadDeviceInfoKeys(const DeviceInfoPlace& place, DeviceInfo* info) {
  IniSource ini{&place.iniFile, &place.section};
  KeySource source{&ReadIniKey, &ini};
  Key history;
  // BidiHistoryData marks that an INI copy exists. Without it nothing is read, and the
  // printer-data values stay.
  if (!source.Read(u"BidiHistoryData", &history)) return false;
  // A key missing from the INI section leaves the field from printer data in place.
  ReadKeys(place, source, info);
  ReadNumberKey(source, u"BidiHistoryData", 0, 0xFFFF, &info->bidiHistory);
  return true;
}

void DeleteDeviceInfoKeys(const DeviceInfoPlace& place) {
  const char16_t* file = place.iniFile.c_str();
  const char16_t* section = place.section.c_str();
  // A null value deletes the key. "OptionMessage" is not in the list, so it survives.
  for (const char16_t* key : kSingleKeys) WritePrivateProfileStringW(section, key, nullptr, file);
  // Every possible entry index up to the table maximum is deleted, whatever count was last
  // written.
  for (std::size_t i = 0; i < kMaxDeviceOptions; ++i)
    WritePrivateProfileStringW(section, Numbered(u"DeviceOptionData", i).c_str(), nullptr, file);
  for (std::size_t i = 0; i < kMaxInputTrays; ++i)
    WritePrivateProfileStringW(section, Numbered(u"InTrayData", i).c_str(), nullptr, file);
}

bool WriteDeviceInfoData(const DeviceInfoPlace& place, const DeviceInfo& info) {
  // Each write is attempted, and one failure makes the result false. BidiHistoryData is not
  // written here; SaveDeviceInfo writes it after this call.
  bool ok = true;
  if (place.printerFunction & kFunctionTrays) {
    ok &= SetAll({SetU16(place, u"PrinterColorType", info.colorType),
                  SetU16(place, u"InputTray", info.inputTray),
                  SetU16(place, u"OutputTray", info.outputTray)});
  } else {
    std::size_t count = std::min(info.options.size(), kMaxDeviceOptions);
    ok &= SetU16(place, u"DeviceOptions", static_cast<std::uint16_t>(count)) == ERROR_SUCCESS;
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char entry[32];
      StoreOption(entry, info.options[i]);
      ok &= SetData(place, Numbered(u"DeviceOptionData", i).c_str(), entry, 32) == ERROR_SUCCESS;
    }
    ok &= SetU16(place, u"FontCardData", info.fontCard) == ERROR_SUCCESS;
  }
  // Only printer type 3 stores the four role values, as 8 bytes.
  if (place.printerType == 3) {
    unsigned char roles[8];
    for (std::size_t i = 0; i < 4; ++i)
      settings::StoreU16(roles + 2 * i, static_cast<std::uint16_t>(info.roles[i]));
    ok &= SetData(place, u"Role", roles, 8) == ERROR_SUCCESS;
  }
  std::size_t trays = std::min(info.trays.size(), kMaxInputTrays);
  ok &= SetU16(place, u"InputTrayCount", static_cast<std::uint16_t>(trays)) == ERROR_SUCCESS;
  for (std::size_t i = 0; i < trays; ++i) {
    // Three 32-bit values at byte offsets 0, 4 and 8, the layout ReadDeviceInfoData expects.
    unsigned char entry[12];
    for (std::size_t v = 0; v < 3; ++v)
      settings::StoreU32(entry + 4 * v, static_cast<std::uint32_t>(info.trays[i].values[v]));
    ok &= SetData(place, Numbered(u"InTrayData", i).c_str(), entry, 12) == ERROR_SUCCESS;
  }
  if (place.printerFunction & kFunctionTrays)
    ok &= SetText(place, u"ModelName", info.modelName, kModelNameBytes) == ERROR_SUCCESS;
  ok &= SetAll({SetText(place, u"SystemVerNo", info.systemVersion, kVersionBytes),
                SetText(place, u"KXGL2VerNo", info.kxgl2Version, kVersionBytes)});
  return ok;
}

void ReadDeviceInfoData(const DeviceInfoPlace& place, DeviceInfo* info) {
  if (place.printerFunction & kFunctionTrays) {
    GetU16(place, u"PrinterColorType", &info->colorType);
    GetU16(place, u"InputTray", &info->inputTray);
    GetU16(place, u"OutputTray", &info->outputTray);
    GetText(place, u"ModelName", kModelNameBytes, &info->modelName);
  } else {
    // 0xFFFF stands for "count not read". A stored count of 0xFFFF therefore reads the same as a
    // missing one, and the existing options are kept.
    std::uint16_t count = 0xFFFF;
    GetU16(place, u"DeviceOptions", &count);
    if (count != 0xFFFF) {
      info->options.clear();
      for (std::size_t i = 0; i < std::min<std::size_t>(count, kMaxDeviceOptions); ++i) {
        unsigned char entry[32];
        // Stops at the first entry that is missing or not exactly 32 bytes; the entries before it
        // are kept.
        if (!GetData(place, Numbered(u"DeviceOptionData", i).c_str(), entry, 32)) break;
        info->options.push_back(LoadOption(entry));
      }
    }
    GetU16(place, u"FontCardData", &info->fontCard);
  }
  unsigned char roles[8];
  // Roles change only for type 3 and only when "Role" is exactly 8 bytes.
  if (place.printerType == 3 && GetData(place, u"Role", roles, 8)) {
    for (std::size_t i = 0; i < 4; ++i)
      info->roles[i] = static_cast<std::int16_t>(settings::LoadU16(roles + 2 * i));
  }
  // The same 0xFFFF rule as the option count: a missing tray count keeps the existing trays.
  std::uint16_t trays = 0xFFFF;
  GetU16(place, u"InputTrayCount", &trays);
  if (trays != 0xFFFF) {
    info->trays.clear();
    for (std::size_t i = 0; i < std::min<std::size_t>(trays, kMaxInputTrays); ++i) {
      unsigned char entry[12];
      if (!GetData(place, Numbered(u"InTrayData", i).c_str(), entry, 12)) break;
      InputTrayData t;
      for (std::size_t v = 0; v < 3; ++v)
        t.values[v] = static_cast<std::int32_t>(settings::LoadU32(entry + 4 * v));
      info->trays.push_back(t);
    }
  }
  GetText(place, u"SystemVerNo", kVersionBytes, &info->systemVersion);
  GetText(place, u"KXGL2VerNo", kVersionBytes, &info->kxgl2Version);
  GetU16(place, u"BidiHistoryData", &info->bidiHistory);
}

DeviceInfoSaved SaveDeviceInfo(const DeviceInfoPlace& place, const DeviceInfo& info,
                               bool* optionNotice, bool changed) {
  // The option message key is written only for tray printers with a pending notice, and the notice
  // is cleared so it is written once.
  if ((place.printerFunction & kFunctionTrays) && optionNotice && *optionNotice) {
    WriteIniKey(place, u"OptionMessage", u"1");
    *optionNotice = false;
  }
  bool written = WriteDeviceInfoData(place, info);
  DeviceInfoSaved saved = written ? DeviceInfoSaved::kPrinterData : DeviceInfoSaved::kNotSaved;
  if (place.printerFunction & kFunctionBidi) {
    // When the history value reaches printer data, the INI copies are deleted so ReadDeviceInfo no
    // longer prefers them.
    if (SetU16(place, u"BidiHistoryData", info.bidiHistory) == ERROR_SUCCESS) {
      // The printer data is the one copy now; an older INI copy would win.
      DeleteDeviceInfoKeys(place);
    } else if (place.local) {
      WriteDeviceInfoKeys(place, info);
      saved = DeviceInfoSaved::kIniFile;
    }
  }
  // The directory is refreshed only for a real change that was saved somewhere.
  if (changed && saved != DeviceInfoSaved::kNotSaved) Republish(place);
  return saved;
}

DeviceInfoSource ReadDeviceInfo(const DeviceInfoPlace& place, DeviceInfo* info) {
  // The roles have no INI form: they always come from the printer data.
  ReadDeviceInfoData(place, info);
  // The INI copy, when present, overrides the fields just read from printer data, and the result
  // names that source.
  if ((place.printerFunction & kFunctionBidi) && ReadDeviceInfoKeys(place, info))
    return DeviceInfoSource::kIniFile;
  return DeviceInfoSource::kPrinterData;
}

bool SheetReadsStoredDeviceInfo(const DeviceInfoPlace& place, DWORD attributes) {
  constexpr DWORD kAttributeBidi = 0x800;
  // Without the bidi attribute bit, stored information is always read.
  if (!(attributes & kAttributeBidi)) return true;
  IniSource ini{&place.iniFile, &place.section};
  Key text;
  long long history = 0;
  // The INI value takes precedence: a valid non-zero value gives true, and a zero or malformed one
  // gives false.
  if (ReadIniKey(&ini, u"BidiHistoryData", &text))
    return ParseDecimal(text, 0, 0xFFFF, &history) && history != 0;
  std::uint16_t data = 0;
  // When the INI key is missing, the printer-data value decides. If that is missing too, data
  // stays 0 and the answer is false.
  GetU16(place, u"BidiHistoryData", &data);
  return data != 0;
}

bool QueryDeviceInfo(const DeviceInfoPlace& place, DeviceInfo* info) {
  HMODULE library = LoadLibraryW(place.bidiLibrary.c_str());
  if (library == nullptr) return false;
  // Without the export, the library is still freed and the result is false.
  auto query = reinterpret_cast<DeviceValueQuery>(GetProcAddress(library, kDeviceValueExport));
  bool answered = false;
  if (query != nullptr) {
    BidiSource bidi{query, &place.section, 0};
    DeviceInfo read = *info;
    ReadKeys(place, KeySource{&ReadBidiKey, &bidi}, &read);
    // One answered key is enough. Fields whose keys got no answer keep their earlier values from
    // the copy.
    answered = bidi.answered > 0;
    if (answered) {
      // Setting the history to 1 makes SheetReadsStoredDeviceInfo answer true once this
      // information is saved.
      read.bidiHistory = 1;
      *info = read;
    }
  }
  // The library is freed only after the query pointer's last use.
  FreeLibrary(library);
  return answered;
}

std::vector<std::u16string> LoadedPaperNames(const DeviceInfo& info) {
  std::vector<std::u16string> names;
  for (const LoadedPaper& p : kLoadedPapers) {
    // A paper counts as loaded when any tray's second value equals one of its codes. The names
    // come out in table order, each once.
    bool loaded = std::any_of(info.trays.begin(), info.trays.end(), [&](const InputTrayData& t) {
      return t.values[1] == p.codes[0] || t.values[1] == p.codes[1];
    });
    if (loaded) names.push_back(p.name);
  }
  return names;
}

int DefaultUserSizeSource(const settings::Description& d) {
  for (settings::Option o = d.Predefined(settings::kInputSlot).FirstOption(); o; o = o.Next()) {
    // Uses the translation when there is one, otherwise the name, and compares the part before
    // '^'. The first slot that matches gives the number after its '^'; 0 means no slot matched.
    std::string_view text = o.Translation().empty() ? o.Name() : o.Translation();
    std::u16string name = settings::AnsiToWide(text.substr(0, text.find('^')));
    if (name == u"手差しﾄﾚｲ") return settings::CaretNumberOf(text);
  }
  return 0;
}

UserSize BuiltInUserSize(const settings::Description& d, std::size_t n) {
  // Printer type 3 gets 500 on both sides, others 200. The name appends n + 1, so n = 0 gives the
  // suffix "1".
  int side = d.PrinterType() == 3 ? 500 : 200;
  return {DefaultUserSizeSource(d), side, side,
          u"不定形ｻｲｽﾞ" + Decimal(static_cast<long long>(n) + 1)};
}

UserSize ParseUserSize(std::u16string_view text, int defaultSource) {
  std::vector<std::u16string_view> f = Fields(text, 4);
  UserSize size;
  long long v = 0;
  // Each field falls back on its own. "3,210,x,Name" gives source 3, first 210, second 0 and name
  // "Name". A bad source takes defaultSource, and a missing fourth field leaves the name empty.
  size.source =
      f.size() > 0 && ParseDecimal(f[0], 0, 0xFFFF, &v) ? static_cast<int>(v) : defaultSource;
  size.first = f.size() > 1 && ParseDecimal(f[1], 0, 32767, &v) ? static_cast<int>(v) : 0;
  size.second = f.size() > 2 && ParseDecimal(f[2], 0, 32767, &v) ? static_cast<int>(v) : 0;
  // The name is the rest after the third comma, so it may itself contain commas.
  if (f.size() > 3) size.name = IniText(f[3], 32);
  return size;
}

std::u16string UserSizeText(const UserSize& s) {
  // Clamping keeps every number inside the ranges ParseUserSize accepts: first = 40000 is written
  // as 32767.
  return Decimal(std::clamp(s.source, 0, 0xFFFF)) + u"," + Decimal(std::clamp(s.first, 0, 32767)) +
         u"," + Decimal(std::clamp(s.second, 0, 32767)) + u"," + IniText(s.name, 32);
}

std::vector<UserSize> ReadUserSizes(const std::u16string& file, const std::u16string& section,
                                    int defaultSource) {
  std::vector<UserSize> sizes;
  IniSource ini{&file, &section};
  KeySource source{&ReadIniKey, &ini};
  for (std::size_t n = 1; n <= kMaxUserSizes; ++n) {
    Key text;
    // Keys run USER1, USER2 and on; the first missing key ends the list, so later keys after a gap
    // are not read.
    if (!source.Read(UserSizeKey(n), &text)) break;
    sizes.push_back(ParseUserSize(text, defaultSource));
  }
  return sizes;
}

void WriteUserSizes(const std::u16string& file, const std::u16string& section,
                    const std::vector<UserSize>& sizes) {
  std::size_t count = std::min(sizes.size(), kMaxUserSizes);
  for (std::size_t n = 1; n <= kMaxUserSizes; ++n) {
    Key key = UserSizeKey(n);
    // Keys past the list are deleted up to kMaxUserSizes, so a later read sees exactly `count`
    // sizes.
    if (n > count) {
      WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, file.c_str());
      continue;
    }
    Key value = UserSizeText(sizes[n - 1]);
    WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str());
  }
}

std::u16string InitialSettingsSummary(const settings::Description& d, const DeviceInfo& info) {
  if (d.PrinterFunction() & kFunctionTrays) {
    // The tray lines come from the two bitmasks. Colour type 0 selects the first wording, and any
    // other value selects the second.
    std::u16string t = u"給紙ﾄﾚｲ設定 ：\r\n" + TrayLines(InputTrayChoices(d), info.inputTray);
    t += u"排紙ﾄﾚｲ設定 ：\r\n" + TrayLines(OutputTrayChoices(d), info.outputTray);
    return t + u"ﾌﾟﾘﾝﾀ選択 ：" + (info.colorType == 0 ? u" ﾓﾉｸﾛ機" : u" ｶﾗｰ機");
  }
  std::u16string text = u"装着ｵﾌﾟｼｮﾝ：\r\n";
  bool any = false;
  for (const DeviceOption& o : info.options) {
    // Only options whose installed value is exactly 1 are listed, by their display text.
    if (o.installed != 1) continue;
    text += u" " + OptionText(d, o.name) + u"\r\n";
    any = true;
  }
  if (!any) text += u" なし\r\n";
  // Only printer type 3 adds a line per loaded roll.
  if (d.PrinterType() != 3) return text;
  for (const LoadedRoll& roll : LoadedRolls(info))
    text += u"ﾛｰﾙ紙" + Decimal(roll.roll) + u"：" + u" " + roll.paper + u"\r\n";
  return text;
}

std::vector<TrayChoice> InputTrayChoices(const settings::Description& d) {
  settings::Feature f = d.Predefined(settings::kDeviceOption);
  std::vector<TrayChoice> trays;
  std::uint32_t mask = 0, bits = 0, taken = 0;
  // The first option ("None") names no tray.
  for (int n = 1; f && n < f.OptionCount(); ++n) {
    std::string_view text = f.OptionAt(n).Value();
    std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
      std::string_view rest = text.substr(slash + 1);
      std::size_t comma = rest.find(',');
      std::size_t end = rest.find('/');
      if (comma != std::string_view::npos && (end == std::string_view::npos || comma < end)) {
        (void)ReadHexToken(rest.substr(0, comma), &mask);
        rest = rest.substr(comma + 1);
        end = rest.find('/');
      }
      if (end != std::string_view::npos) (void)ReadHexToken(rest.substr(0, end), &bits);
    }
    for (std::uint32_t b = 0; b < 16; ++b) {
      std::uint32_t bit = 1u << b;
      // Each of the low 16 bits goes to the first option that sets it. For bits 5, trays 1 and 4
      // both take this option's short text.
      if (!(bits & bit) || (taken & bit)) continue;
      taken |= bit;
      trays.push_back({static_cast<std::uint16_t>(bit), ShortText(f, n)});
    }
  }
  // Sorting by bit gives the order TrayLines uses, whatever the option order was.
  std::sort(trays.begin(), trays.end(),
            [](const TrayChoice& a, const TrayChoice& b) { return a.bit < b.bit; });
  return trays;
}

std::vector<TrayChoice> OutputTrayChoices(const settings::Description& d) {
  settings::Feature f = d.Predefined(settings::kOutputBin);
  std::vector<TrayChoice> trays;
  // Option n gets bit 1 << n, so at most 16 output trays are offered, and option 0 gets bit 1.
  for (int n = 0; f && n < f.OptionCount() && n < 16; ++n)
    trays.push_back({static_cast<std::uint16_t>(1u << n), ShortText(f, n)});
  return trays;
}

std::vector<LoadedRoll> LoadedRolls(const DeviceInfo& info) {
  std::vector<LoadedRoll> rolls;
  for (const InputTrayData& roll : info.trays) {
    const char16_t* paper = LoadedPaperName(roll.values[1]);
    // An entry becomes a roll only when its third value is non-zero, its second is a known paper
    // code, and its first lies within 1..99.
    if (roll.values[2] == 0 || paper == nullptr || roll.values[0] < 1 || roll.values[0] > 99)
      continue;
    rolls.push_back({roll.values[0], paper});
  }
  return rolls;
}

std::vector<std::u16string> LoadedRollPaperNames(const DeviceInfo& info) {
  std::vector<LoadedRoll> rolls = LoadedRolls(info);
  std::vector<std::u16string> names;
  // Table order, and each paper once even when several rolls hold it.
  for (const LoadedPaper& p : kLoadedPapers) {
    bool loaded = std::any_of(rolls.begin(), rolls.end(), [&](const LoadedRoll& r) {
      return std::u16string_view(r.paper) == p.name;
    });
    if (loaded) names.push_back(p.name);
  }
  return names;
}

DeviceInfo RecordDeviceInfo(const DeviceInfoPlace& place, const unsigned char* b) {
  namespace priv = settings::priv;
  DeviceInfo info;
  if (place.printerFunction & kFunctionTrays) {
    // For tray printers only the two trays and the colour flag come from the record; every other
    // field keeps its default.
    info.inputTray = static_cast<std::uint16_t>(settings::GetU32(b, priv::kInputtray));
    info.outputTray = static_cast<std::uint16_t>(settings::GetU32(b, priv::kOutputtray));
    bool mono = settings::GetU16(b, priv::kDeviceFlags) & settings::kDevPrintertype;
    // A set printer-type flag reads as colour type 0; a clear flag reads as 1.
    info.colorType = mono ? 0 : 1;
    return info;
  }
  // A count beyond the table (a record from outside) reads as the full table.
  std::uint32_t count =
      std::min<std::uint32_t>(settings::GetU32(b, priv::kOptionCount), kMaxDeviceOptions);
  for (std::uint32_t i = 0; i < count; ++i) {
    DeviceOption o;
    o.name = settings::GetWideText(b, settings::DeviceOptionOffset(i, priv::kOptName),
                                   priv::kOptNameChars);
    o.type = settings::GetI32(b, settings::DeviceOptionOffset(i, priv::kOptType));
    o.priority = settings::GetI32(b, settings::DeviceOptionOffset(i, priv::kOptPriority));
    o.installed = settings::GetI32(b, settings::DeviceOptionOffset(i, priv::kOptFlag));
    info.options.push_back(o);
  }
  return info;
}

void DeviceInfoIntoRecord(const DeviceInfoPlace& place, const DeviceInfo& info, unsigned char* b) {
  namespace priv = settings::priv;
  if (place.printerFunction & kFunctionTrays) {
    settings::SetU32(b, priv::kInputtray, info.inputTray);
    settings::SetU32(b, priv::kOutputtray, info.outputTray);
    std::uint16_t flags = settings::GetU16(b, priv::kDeviceFlags);
    // The reverse of RecordDeviceInfo: colour type 0 sets the flag, and any other value clears it.
    // Other flag bits are kept.
    flags = info.colorType == 0 ? static_cast<std::uint16_t>(flags | settings::kDevPrintertype)
                                : static_cast<std::uint16_t>(flags & ~settings::kDevPrintertype);
    settings::SetU16(b, priv::kDeviceFlags, flags);
    return;
  }
  std::uint32_t count =
      std::min<std::uint32_t>(settings::GetU32(b, priv::kOptionCount), kMaxDeviceOptions);
  // Only the installed flag of options already in the record changes, matched by name. Record
  // entries with no match are left alone, and options absent from the record are not added.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::u16string name = settings::GetWideText(b, settings::DeviceOptionOffset(i, priv::kOptName),
                                                priv::kOptNameChars);
    auto same = std::find_if(info.options.begin(), info.options.end(),
                             [&](const DeviceOption& o) { return o.name == name; });
    if (same != info.options.end())
      settings::SetI32(b, settings::DeviceOptionOffset(i, priv::kOptFlag), same->installed == 1);
  }
}

bool ReadDeviceInfoForPages(const DeviceInfoPlace& place, DWORD attributes,
                            const unsigned char* privateBlock, DeviceInfo* info) {
  *info = RecordDeviceInfo(place, privateBlock);
  // When stored information is not to be read, the result is false and *info holds only the
  // record's values.
  if (!SheetReadsStoredDeviceInfo(place, attributes)) return false;
  // Printer data and, when present, the INI copy override the values taken from the record.
  ReadDeviceInfo(place, info);
  return true;
}

}  // namespace ui
