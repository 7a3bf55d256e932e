// The lists a settings file carries besides the record, as a printer's section
// of the device information file keeps them: the stamp definitions and the ten
// user sizes ("USER1" to "USER10").
#pragma once

#include <string>

#include "settings/description.h"
#include "ui/files/settings_file.h"

namespace ui {

// The printer's stamps (its built-in ones where a definition is missing) and
// user sizes into `data`.
void LoadPrinterLists(const std::u16string& iniFile, const std::u16string& printer,
                      const settings::Description& d, SettingsFileData* data);
// Writes them back; false when a key cannot be written.
[[nodiscard]] bool StorePrinterLists(const std::u16string& iniFile, const std::u16string& printer,
                                     const SettingsFileData& data);

}  // namespace ui
