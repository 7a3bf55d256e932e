// The install keys of a terminal-server installation: when the driver was first
// installed and last installed or upgraded for a printer, kept in the printer's
// section of qxw4gl.ini so that each user's copy can tell it is out of date.
#pragma once

#include <string>

namespace ui {

// At a new connection and at printer initialisation: "DrvFirstInitTime" and
// "DrvInitTime" (now), "DrvInstType" "1", "DrvInstVersion" "V2.07".
void WriteInstallKeys(const std::u16string& printerName);
// At a driver upgrade, unless "DrvInstVersion" is already "V2.07":
// "DrvInitTime" (now), "DrvInstType" "2", "DrvInstVersion" "V2.07".
void UpgradeInstallKeys(const std::u16string& printerName);

}  // namespace ui
