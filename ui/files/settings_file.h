// Saved settings files (".rst"): one INI section with a header that names the
// printer, the page description language, the driver version and the system,
// then one key per setting, written and read with the profile functions.
#pragma once

#include <string>
#include <vector>

#include "settings/description.h"
#include "settings/settings_record.h"
#include "settings/stamp_definition.h"

namespace ui {

constexpr std::size_t kSettingsFileUserSizes = 10;

// What a settings file holds besides the record: the stamp list of the printer's
// section, the user sizes as their "flags,length,width,name" lines, and the parts
// of the UI state the file carries.
struct SettingsFileData {
  settings::SettingsRecord record;
  std::vector<settings::StampDefinition> stamps;  // 1 to 16
  std::u16string userSizes[kSettingsFileUserSizes];
  std::u16string userIdText;  // used with PrinterFunction bit 10
  int jobMergeReturn = 0;
  std::u16string authUserName;  // used with PrinterFunction bit 21
  std::uint32_t authFlags = 0;  // bit 3 AuthMode, bit 4 AuthSecureMode
  std::u16string binderFile;    // used with PrinterFunction bits 19 and 0
};

enum class RecallResult {
  kRecalled,
  kRefused,  // the header does not fit this printer or driver
  kMissing,  // no such file
};

// Writes the header and every key into `path` (its section only), then appends
// the bytes of `appendix` when that file can be opened (empty: nothing). False as
// soon as one key cannot be written.
[[nodiscard]] bool SaveSettingsFile(const SettingsFileData& data, const settings::Description& d,
                                    const std::u16string& path,
                                    const std::u16string& appendix = std::u16string());

// Checks the header against `printerName`; when it fits, resets the record for
// recall and applies every key present. A value outside its field's range keeps
// the reset value, so the record always passes the private check. A refused or
// missing file leaves `data` unchanged.
RecallResult ReadSettingsFile(SettingsFileData& data, const settings::Description& d,
                              const std::u16string& printerName, const std::u16string& path);

// The record as a recall starts it: the defaults, except for the members a
// recall keeps (see the source). Also resets the stamp list (PrinterFunction
// 0x10000) and the user sizes (0x40000).
void ResetForRecall(SettingsFileData& data, const settings::Description& d);

// Remembers the last saved or recalled file in the printer's section of the
// device information file: "SaveReadFile" the path, "SaveReadPath" its folder
// (the part before the last "\\"). False when a key cannot be written.
[[nodiscard]] bool RememberSettingsFile(const std::u16string& printer, const std::u16string& path);

// The "OS" header value of this system.
std::u16string SystemText();

}  // namespace ui
