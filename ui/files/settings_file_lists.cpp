// The stamps and user sizes of a printer's section.
#include "ui/files/settings_file_lists.h"

#include "platform/platform.h"
#include "settings/stamp_definition.h"

namespace ui {
namespace {

// Key names are 1-based: index 0 gives "USER1" and index 9, the last of the ten, gives "USER10".
std::u16string UserSizeKey(std::size_t n) {
  std::string digits = std::to_string(n + 1);
  return u"USER" + std::u16string(digits.begin(), digits.end());
}

}  // namespace

void LoadPrinterLists(const std::u16string& iniFile, const std::u16string& printer,
                      const settings::Description& d, SettingsFileData* data) {
  // The built-in stamp style is worked out once and shared by every default definition the loop
  // may need.
  std::uint8_t style = settings::DefaultStampStyle(d);
  int count = settings::ReadStampCount(iniFile, printer);
  // Cleared first, so the list ends up with exactly the stored count of entries; a count of zero
  // leaves it empty.
  data->stamps.clear();
  for (int n = 0; n < count; ++n) {
    std::u16string value = settings::ReadStampValue(iniFile, printer, n);
    // An empty stored value at index n is replaced by the built-in definition for that same index.
    data->stamps.push_back(value.empty() ? settings::DefaultStampDefinition(n, style)
                                         : settings::ParseStampDefinition(value));
  }
  for (std::size_t n = 0; n < kSettingsFileUserSizes; ++n) {
    WCHAR value[128] = {};
    // A missing key reads as the empty default, and a stored value longer than the 127 characters
    // the buffer leaves room for comes back cut.
    GetPrivateProfileStringW(printer.c_str(), UserSizeKey(n).c_str(), u"", value, 128,
                             iniFile.c_str());
    data->userSizes[n] = value;
  }
}

bool StorePrinterLists(const std::u16string& iniFile, const std::u16string& printer,
                       const SettingsFileData& data) {
  bool ok = settings::WriteStampCount(iniFile, printer, static_cast<int>(data.stamps.size()));
  // The `ok &&` in each loop condition stops at the first failed write, so later keys keep
  // whatever the file held before.
  for (std::size_t n = 0; ok && n < data.stamps.size(); ++n) {
    ok = settings::WriteStampDefinition(iniFile, printer, static_cast<int>(n), data.stamps[n]);
  }
  for (std::size_t n = 0; ok && n < kSettingsFileUserSizes; ++n) {
    const std::u16string& value = data.userSizes[n];
    // An empty user size passes null, which deletes the key from the section instead of writing an
    // empty value.
    ok = WritePrivateProfileStringW(printer.c_str(), UserSizeKey(n).c_str(),
                                    value.empty() ? nullptr : value.c_str(), iniFile.c_str());
  }
  return ok;
}

}  // namespace ui
