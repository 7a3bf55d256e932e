// The install keys of a terminal-server installation.
#include "ui/host/install_keys.h"

#include <cstdio>

#include "platform/platform.h"
#include "settings/device_info_file.h"

namespace ui {
namespace {

constexpr char16_t kInstallVersion[] = u"V2.07";

// Local time as 14 digits: year, month, day, hour, minute, second.
std::u16string Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return platform::Utf8ToWide(text);
}

void Write(const std::u16string& file, const std::u16string& section, const char16_t* key,
           const std::u16string& value) {
  WritePrivateProfileStringW(section.c_str(), key, value.c_str(), file.c_str());
}

}  // namespace

void WriteInstallKeys(const std::u16string& printerName) {
  std::u16string file = settings::DeviceInfoFilePath(true);
  std::u16string now = Now();
  Write(file, printerName, u"DrvFirstInitTime", now);
  Write(file, printerName, u"DrvInitTime", now);
  Write(file, printerName, u"DrvInstType", u"1");
  Write(file, printerName, u"DrvInstVersion", kInstallVersion);
}

void UpgradeInstallKeys(const std::u16string& printerName) {
  std::u16string file = settings::DeviceInfoFilePath(true);
  WCHAR version[16] = {};
  GetPrivateProfileStringW(printerName.c_str(), u"DrvInstVersion", u"", version, 16, file.c_str());
  if (std::u16string_view(version) == kInstallVersion) return;
  Write(file, printerName, u"DrvInitTime", Now());
  Write(file, printerName, u"DrvInstType", u"2");
  Write(file, printerName, u"DrvInstVersion", kInstallVersion);
}

}  // namespace ui
