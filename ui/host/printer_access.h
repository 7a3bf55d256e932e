// Reading what the spooler keeps of a printer, for the settings host's entry
// points: the information levels, the system version and the INI file the
// libraries share in the system folder.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace ui {

// Printer information level 2 and driver information level 2, read with the
// two-call protocol; empty when they cannot be read.
std::vector<BYTE> ReadPrinterInfo2(HANDLE printer);
std::vector<BYTE> ReadDriverInfo2(HANDLE printer);
inline const PRINTER_INFO_2W* AsPrinterInfo2(const std::vector<BYTE>& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
}
inline const DRIVER_INFO_2W* AsDriverInfo2(const std::vector<BYTE>& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(bytes.data());
}

// The printer's name as the spooler keeps it, or `fallback` when it cannot be read.
std::u16string PrinterNameOf(HANDLE printer, std::u16string_view fallback);

// Whether the printer is local (no server name); a printer whose information
// cannot be read counts as local.
bool IsLocalPrinter(HANDLE printer);

// The operating system's major version.
DWORD SystemMajorVersion();

// Folders and files of the Windows namespace.
std::u16string SystemFolder();
std::u16string WindowsFolder();
// qxw4gl.ini in the system folder.
std::u16string SystemIniFile();

// Printer data helpers; false when the value cannot be read or written.
bool ReadPrinterDword(HANDLE printer, const char16_t* name, DWORD* value);
bool WritePrinterDword(HANDLE printer, const char16_t* name, DWORD value);
// A text value written as its characters without a terminator, as the stored
// values of this driver have always been.
bool WritePrinterText(HANDLE printer, const char16_t* name, std::u16string_view text);

}  // namespace ui
