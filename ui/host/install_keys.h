// The install keys of a terminal-server installation: when the driver was first
// installed and last installed or upgraded for a printer, kept in the printer's
// section of qxw4gl.ini in the system folder, and copied into each user's own
// qxw4gl.ini so that a user's settings can tell they are out of date.
#pragma once

#include <string>

namespace ui {

// At a new connection and at printer initialisation: "DrvFirstInitTime" and
// "DrvInitTime" (now), "DrvInstType" "1", "DrvInstVersion" "V2.07".
void WriteInstallKeys(const std::u16string& printerName);
// At a driver upgrade, unless "DrvInstVersion" is already "V2.07":
// "DrvInitTime" (now), "DrvInstType" "2", "DrvInstVersion" "V2.07".
void UpgradeInstallKeys(const std::u16string& printerName);

// What a user's copy of the install keys says about the user's settings.
enum class PerUserCopy {
  kNoSystemData = 0,  // the system file has no install keys
  kCopied = 1,        // the user had none: copied from the system file, or fresh
  kReinstalled = 2,   // the driver was installed again since: copied over
  kCurrent = 3,       // the user's copy matches the system file
};
// Brings the user's copy (in `userFile`) up to the keys of `systemFile`.
PerUserCopy RefreshPerUserInstallKeys(const std::u16string& systemFile,
                                      const std::u16string& userFile,
                                      const std::u16string& printerName);

}  // namespace ui
