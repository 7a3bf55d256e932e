// Bringing a printer's stored data to this driver version, as the spooler asks
// through DrvUpgradePrinter when the driver is replaced; printer initialisation
// runs the same steps.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"
#include "settings/description.h"

// What the spooler hands DrvUpgradePrinter at level 1.
struct DRIVER_UPGRADE_INFO_1W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

// TRUE when both the printer-sticky record and the form-to-tray table were
// brought to the current form; FALSE with ERROR_INVALID_PARAMETER for another
// level, no information or a printer that does not open.
QX_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info);

namespace ui {

// The printer's version text written at initialisation.
inline constexpr char16_t kDriverVersionText[] = u"Version 2.07";

// A record older than the current form is carried into a zeroed 108-byte
// record of version 1024; the record is written back. False only when no record
// could be had.
bool UpgradeStickyRecord(HANDLE printer, const settings::Description& d);
// An old-form table (entries of three texts, closed by an empty text) becomes a
// table of the current form (size word, each entry with flag 0, closing 0). True
// when there is no table or it is current or rewritten; false for a malformed old
// table, which stays as it is.
bool UpgradeTrayFormTable(HANDLE printer);
// Deletes the user forms that carry the name of one of the description's papers
// when "Forms?" says this driver added them.
void CleanUpForms(HANDLE printer, const settings::Description& d);
// The old-form table's entries rewritten in the current form; false when the
// table is malformed. Exposed for tests.
bool ConvertOldTrayFormTable(const unsigned char* table, std::size_t size,
                             std::vector<unsigned char>* current);

}  // namespace ui
