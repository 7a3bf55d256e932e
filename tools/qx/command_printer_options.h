// qx printer options: the device's installed options and trays.
#pragma once

#include <string>
#include <vector>

namespace qx {

// Shows the device information of a printer, or with "set" and KEY=VALUE
// words changes and saves it; the exit status.
int PrinterOptionsCommand(const std::string& printer, const std::vector<std::string>& words,
                          bool json);

}  // namespace qx
