// The UI side of user identification.
#include "ui/host/user_code.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "settings/device_info_file.h"
#include "settings/features.h"
#include "ui/host/job_control.h"
#include "ui/host/printer_access.h"

namespace ui {
namespace {

// When this PrinterFunction bit is set, the user code and user ID go only to the job-control
// library, and neither the INI keys nor the printer data are touched.
constexpr std::uint32_t kFunctionJobControl = 0x400;
constexpr std::size_t kShortNameChars = 32;
constexpr std::size_t kLongNameChars = 128;
constexpr DWORD kIniChars = 260;

constexpr char16_t kKeyUserCode[] = u"UserCode";
constexpr char16_t kKeyUse[] = u"USERCODEを使用する";
constexpr char16_t kKeyConfirmed[] = u"USERCODE使用確定フラグ";
constexpr char16_t kKeyUserId[] = u"CSUSER";
// The printer data names the render library reads (its string table, 93 and 94).
constexpr char16_t kDataUserCodeFlag[] = u"UserCodeFlag";
constexpr char16_t kDataUserCode[] = u"UserCode";

// The store and read paths use this file, while ApplySwitch and ApplyProvisioning read their keys
// through SystemIniFile instead.
std::u16string IniFile() { return settings::DeviceInfoFilePath(true); }

// A null value removes the key, which is how ApplyProvisioning consumes its one-shot keys.
void WriteKey(const std::u16string& section, const char16_t* key, const char16_t* value,
              const std::u16string& file) {
  WritePrivateProfileStringW(section.c_str(), key, value, file.c_str());
}

std::optional<std::u16string> ReadKey(const std::u16string& section, const char16_t* key,
                                      const std::u16string& file) {
  // This sentinel default tells an absent key apart from an empty value. An empty value comes back
  // as "" rather than nullopt, which ApplySwitch and the user-name step rely on.
  constexpr char16_t kMissing[] = u"\x1\x2missing";
  WCHAR value[kIniChars] = {};
  GetPrivateProfileStringW(section.c_str(), key, kMissing, value, kIniChars, file.c_str());
  if (std::u16string_view(value) == kMissing) return std::nullopt;
  return std::u16string(value);
}

// Succeeds only when the stored value has exactly `size` bytes. A value of another length counts
// as missing.
bool ReadBinary(HANDLE printer, const char16_t* name, unsigned char* bytes, DWORD size) {
  DWORD type = 0, needed = 0;
  return GetPrinterDataW(printer, name, &type, bytes, size, &needed) == ERROR_SUCCESS &&
         needed == size;
}

std::u16string Cut(std::u16string text, std::size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

// 1 to 8 decimal digits.
bool IsProvisionedCode(std::u16string_view text) {
  // kUserCodeChars is 8, so "12345678" passes, while "123456789", "12a" and "" are refused.
  return !text.empty() && text.size() <= kUserCodeChars &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The empty text passes, because all_of holds on no characters.
bool IsPrintableAscii(std::u16string_view text, std::size_t maxChars) {
  return text.size() <= maxChars &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
}

// "1" turns a switch on, "0" or an empty value off; anything else, or no key,
// leaves the printer data as it is.
void ApplySwitch(const UserCodeTarget& t, const char16_t* key, const char16_t* data) {
  std::optional<std::u16string> value = ReadKey(t.printerName, key, SystemIniFile());
  if (!value) return;
  if (*value == u"1") WritePrinterDword(t.printer, data, 1);
  if (*value == u"0" || value->empty()) WritePrinterDword(t.printer, data, 0);
}

}  // namespace

void StoreUserCode(const UserCodeTarget& t, std::uint8_t flag, std::string_view code) {
  // Holds at most 8 UTF-16 units, so "987654321" becomes "98765432". Only the job-control library
  // and the INI keys get this cut form.
  std::u16string wide = Cut(settings::AnsiToWide(code), kUserCodeChars);
  if (t.function & kFunctionJobControl) {
    JobControl(t.printerName).Set(kItemUserCode, wide);
    return;
  }
  std::u16string file = IniFile();
  // Both flag bits and a non-empty code are needed. With only kUserCodeUse, both use keys become
  // "0" and the earlier UserCode INI value is left as it was.
  bool use = (flag & kUserCodeUse) && (flag & kUserCodeConfirmed) && !code.empty();
  if (use) {
    WriteKey(t.printerName, kKeyUserCode, wide.c_str(), file);
    WriteKey(u"MOBRA UserCode", u"MRUUserCode", wide.c_str(), file);
  }
  WriteKey(t.printerName, kKeyUse, use ? u"1" : u"0", file);
  WriteKey(t.printerName, kKeyConfirmed, use ? u"1" : u"0", file);
  // The flag is written exactly as given, so a withdrawn code with flag 1 is stored as 1.
  if (t.local || (flag & kUserCodeFixed)) {
    unsigned char bytes[settings::priv::kUserCodeBytes] = {};
    // The ANSI code itself is copied, at most kUserCodeBytes - 1 bytes, so the last byte stays
    // zero.
    std::memcpy(bytes, code.data(), std::min(code.size(), sizeof bytes - 1));
    SetPrinterDataW(t.printer, kDataUserCodeFlag, REG_BINARY, &flag, 1);
    SetPrinterDataW(t.printer, kDataUserCode, REG_BINARY, bytes, sizeof bytes);
  }
}

void StoreUserId(const UserCodeTarget& t, std::u16string_view userId) {
  // "alice-and-bob" is stored as "alice-an".
  std::u16string id = Cut(std::u16string(userId), kUserIdChars);
  if (t.function & kFunctionJobControl) {
    JobControl(t.printerName).Set(kItemUserId, id);
    return;
  }
  WriteKey(t.printerName, kKeyUserId, id.c_str(), IniFile());
}

void TakeOverUserCode(const UserCodeTarget& t) {
  unsigned char flag = 0;
  unsigned char code[settings::priv::kUserCodeBytes] = {};
  // Without a one-byte flag value there is nothing to carry over.
  if (!ReadBinary(t.printer, kDataUserCodeFlag, &flag, 1)) return;
  // A missing or wrongly sized code reads as empty, so StoreUserCode writes "0" to both use keys.
  if (!ReadBinary(t.printer, kDataUserCode, code, sizeof code)) std::memset(code, 0, sizeof code);
  code[sizeof code - 1] = 0;
  // Because the flag is passed back unchanged, the printer data is rewritten as well when the
  // printer is local or the code is fixed.
  StoreUserCode(t, flag, reinterpret_cast<const char*>(code));
}

void ApplyProvisioning(const UserCodeTarget& t, const settings::Description& d) {
  const std::u16string ini = SystemIniFile();
  const bool shortNames = UsesShortNames(d);
  if (std::optional<std::u16string> code = ReadKey(t.printerName, u"SetUSERCODE", ini)) {
    if (IsProvisionedCode(*code)) {
      StoreUserCode(t, kUserCodeUse | kUserCodeConfirmed | kUserCodeFixed,
                    settings::WideToAnsi(*code, kUserCodeChars));
      // The key is removed only once its code is taken, so an invalid code stays in the file.
      WriteKey(t.printerName, u"SetUSERCODE", nullptr, ini);
    }
  }
  // The switches are applied before the network key, so an accepted key sets Authentication and
  // Networkcode to 1 even when a switch has just turned them off.
  ApplySwitch(t, u"SetAuthenticationMode", u"Authentication");
  ApplySwitch(t, u"SetAuthenticationSecureMode", u"Networkcode");
  if (std::optional<std::u16string> key =
          ReadKey(t.printerName, u"SetAuthenticationNetworkKey", ini)) {
    // The key is read once, whatever it holds.
    WriteKey(t.printerName, u"SetAuthenticationNetworkKey", nullptr, ini);
    // The limit is 32 characters on short-name devices and 128 otherwise.
    if (IsPrintableAscii(*key, shortNames ? kShortNameChars : kLongNameChars) &&
        JobControl(t.printerName).Set(kItemNetworkKey, *key)) {
      WritePrinterDword(t.printer, u"Authentication", 1);
      WritePrinterDword(t.printer, u"Networkcode", 1);
    }
  }
  if (std::optional<std::u16string> name =
          ReadKey(t.printerName, u"SetAuthenticationUserName", ini)) {
    JobControl control(t.printerName);
    // An empty name clears the stored one, a valid name is set, and anything else stores nothing.
    // The key is never removed, so it is applied again at each call.
    bool stored = name->empty()                                  ? control.Clear(kItemAuthUser)
                  : IsValidAuthenticationName(*name, shortNames) ? control.Set(kItemAuthUser, *name)
                                                                 : false;
    if (stored) WritePrinterDword(t.printer, u"Authentication", 1);
  }
}

void ReadUserCodeValues(const UserCodeTarget& t, settings::SettingsRecord& s) {
  unsigned char* b = s.priv;
  // Zero-fills the whole field before copying at most kUserCodeBytes - 1 bytes, so the code is
  // always zero-terminated.
  auto setCode = [&](std::string_view code, std::uint8_t flag) {
    std::memset(b + settings::priv::kUserCode, 0, settings::priv::kUserCodeBytes);
    std::memcpy(b + settings::priv::kUserCode, code.data(),
                std::min(code.size(), settings::priv::kUserCodeBytes - 1));
    b[settings::priv::kUserCodeFlag] = flag;
  };
  if (t.function & kFunctionJobControl) {
    std::optional<std::u16string> code =
        JobControl(t.printerName).Get(kItemUserCode, kUserCodeChars);
    // If the library returns nothing, the record keeps its earlier values. An empty code gives
    // flag 0.
    if (code) {
      setCode(settings::WideToAnsi(*code, kUserCodeChars),
              code->empty() ? 0 : kUserCodeUse | kUserCodeConfirmed);
    }
    return;
  }
  unsigned char flag = 0;
  unsigned char code[settings::priv::kUserCodeBytes] = {};
  // The printer data counts only on a local printer or for a fixed code. Otherwise the INI keys
  // decide.
  if (ReadBinary(t.printer, kDataUserCodeFlag, &flag, 1) && (t.local || (flag & kUserCodeFixed))) {
    ReadBinary(t.printer, kDataUserCode, code, sizeof code);
    code[sizeof code - 1] = 0;
    setCode(reinterpret_cast<const char*>(code), flag);
    return;
  }
  std::u16string file = IniFile();
  std::uint8_t fromIni = 0;
  // Only the exact value "1" sets a bit. A missing UserCode key gives an empty code.
  if (ReadKey(t.printerName, kKeyUse, file) == u"1") fromIni |= kUserCodeUse;
  if (ReadKey(t.printerName, kKeyConfirmed, file) == u"1") fromIni |= kUserCodeConfirmed;
  std::u16string text = ReadKey(t.printerName, kKeyUserCode, file).value_or(u"");
  setCode(settings::WideToAnsi(Cut(text, kUserCodeChars), kUserCodeChars), fromIni);
}

void ReadUserId(const UserCodeTarget& t, settings::SettingsRecord& s) {
  std::optional<std::u16string> id = (t.function & kFunctionJobControl)
                                         ? JobControl(t.printerName).Get(kItemUserId, kUserIdChars)
                                         : ReadKey(t.printerName, kKeyUserId, IniFile());
  // When no ID is found, the record's UserId is left unchanged.
  if (!id) return;
  settings::SetWideText(s.priv, settings::priv::kUserId, settings::priv::kUserIdChars,
                        Cut(*id, kUserIdChars));
}

// PrinterType 3 with model 12 gives short names. Type 3 with model 8, or any other printer type,
// gives long names.
bool UsesShortNames(const settings::Description& d) {
  constexpr std::uint32_t kLongNameModels[] = {5, 8, 9, 37, 51, 89};
  return d.PrinterType() == 3 && std::find(std::begin(kLongNameModels), std::end(kLongNameModels),
                                           d.LanguageLevel()) == std::end(kLongNameModels);
}

// "ka to" passes with long names but not with short ones. A 33-character name fails with short
// names.
bool IsValidAuthenticationName(std::u16string_view name, bool shortNames) {
  if (!IsPrintableAscii(name, shortNames ? kShortNameChars : kLongNameChars)) return false;
  return std::none_of(name.begin(), name.end(), [&](char16_t c) {
    return c == u'"' || c == u':' || (shortNames && c == u' ');
  });
}

}  // namespace ui
