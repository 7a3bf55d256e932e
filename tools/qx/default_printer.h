// The printer a qx command uses when none is named: the ZQ1 wide-format roll
// printer made from the bundled description, installed on first use.
#pragma once

#include <string>

namespace qx {

constexpr const char* kDefaultPrinter = "KX-M089 ZQ1";

// The folder of the driver libraries (beside the qx executable's folder) and of
// the bundled printer descriptions ($QX_PRINTERS overrides it).
std::string LibraryFolder();
// The folder of the running executable (symbolic links resolved).
std::string ExecutableFolder();
std::string PrintersFolder();

// `name`, or the default printer (installed when missing) when `name` is empty.
// False, with `error` saying why, when the default printer cannot be installed.
bool ResolvePrinter(const std::string& name, std::u16string* printer, std::string* error);

// Adds the printer `name` made from the description `description` (a native
// path), its driver named `driver`, printing to the port `port`, and lets its
// driver initialise it. False, with `error` saying why, when it cannot be added.
bool InstallPrinter(const std::u16string& name, const std::string& description,
                    const std::u16string& driver, const std::u16string& port, std::string* error);

}  // namespace qx
