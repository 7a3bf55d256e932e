// qx printer caps: every capability the printer's settings UI library answers
// (DrvDeviceCapabilities), as applications ask for them.
#pragma once

#include <string>

namespace qx {

// Prints the capabilities of a printer; the exit status.
int ShowPrinterCaps(const std::string& printer, bool json);

}  // namespace qx
