// The install keys of a terminal-server installation.
#include "ui/host/install_keys.h"

#include <array>
#include <cstdio>

#include "platform/platform.h"
#include "ui/host/printer_access.h"

namespace ui {
namespace {

// The version written by every fresh write and every upgrade; UpgradeInstallKeys compares the
// stored "DrvInstVersion" with it so that an upgrade is done only once.
constexpr char16_t kInstallVersion[] = u"V2.07";
// Read's default for an absent key, so a key whose stored text is this same text also counts as
// missing.
constexpr char16_t kMissing[] = u"ERR";
// The order matches Keys: first install time, last install time, type, version; WriteFresh and
// RefreshPerUserInstallKeys rely on indexes 0 and 1 being the two times.
constexpr std::array<const char16_t*, 4> kInstallKeys = {u"DrvFirstInitTime", u"DrvInitTime",
                                                         u"DrvInstType", u"DrvInstVersion"};

// Local time as 14 digits: year, month, day, hour, minute, second.
std::u16string Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[32];
  // Every field is zero-padded, so the result always has 14 digits and two times compare correctly
  // as text.
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return platform::Utf8ToWide(text);
}

void Write(const std::u16string& file, const std::u16string& section, const char16_t* key,
           const std::u16string& value) {
  WritePrivateProfileStringW(section.c_str(), key, value.c_str(), file.c_str());
}

std::u16string Read(const std::u16string& file, const std::u16string& section,
                    const char16_t* key) {
  WCHAR value[64] = {};
  // A value longer than 63 characters comes back cut, because the buffer holds 64 characters
  // including the terminator.
  GetPrivateProfileStringW(section.c_str(), key, kMissing, value, 64, file.c_str());
  return value;
}

using Keys = std::array<std::u16string, 4>;

Keys ReadKeys(const std::u16string& file, const std::u16string& section) {
  Keys keys;
  for (std::size_t i = 0; i < kInstallKeys.size(); ++i)
    keys[i] = Read(file, section, kInstallKeys[i]);
  return keys;
}

void WriteKeys(const std::u16string& file, const std::u16string& section, const Keys& keys) {
  for (std::size_t i = 0; i < kInstallKeys.size(); ++i)
    Write(file, section, kInstallKeys[i], keys[i]);
}

void WriteFresh(const std::u16string& file, const std::u16string& section) {
  std::u16string now = Now();
  // Both times are the same moment, so a fresh set has equal first and last times; the type is
  // "1", as at a new connection.
  WriteKeys(file, section, {now, now, u"1", kInstallVersion});
}

}  // namespace

void WriteInstallKeys(const std::u16string& printerName) {
  WriteFresh(SystemIniFile(), printerName);
}

void UpgradeInstallKeys(const std::u16string& printerName) {
  std::u16string file = SystemIniFile();
  // An absent section reads as the missing default rather than the version, so the three keys are
  // written even then; "DrvFirstInitTime" is never written here.
  if (Read(file, printerName, u"DrvInstVersion") == kInstallVersion) return;
  Write(file, printerName, u"DrvInitTime", Now());
  Write(file, printerName, u"DrvInstType", u"2");
  Write(file, printerName, u"DrvInstVersion", kInstallVersion);
}

PerUserCopy RefreshPerUserInstallKeys(const std::u16string& systemFile,
                                      const std::u16string& userFile,
                                      const std::u16string& printerName) {
  Keys system = ReadKeys(systemFile, printerName);
  Keys user = ReadKeys(userFile, printerName);
  // Only the first install time decides whether a file has keys at all.
  bool systemHas = system[0] != kMissing;
  // The user has no keys: copy the system's four, or fresh ones when the system has none either;
  // both cases answer kCopied.
  if (user[0] == kMissing) {
    if (systemHas) {
      WriteKeys(userFile, printerName, system);
    } else {
      WriteFresh(userFile, printerName);
    }
    return PerUserCopy::kCopied;
  }
  // The user's keys stay as they are when the system file has none.
  if (!systemHas) return PerUserCopy::kNoSystemData;
  if (user[0] == system[0] && user[1] == system[1]) return PerUserCopy::kCurrent;
  // The times are 14 digits: as texts of one length they compare as numbers.
  if (user[0] != system[0] || user[1] < system[1]) {
    WriteKeys(userFile, printerName, system);
    return PerUserCopy::kReinstalled;
  }
  return PerUserCopy::kCurrent;
}

}  // namespace ui
