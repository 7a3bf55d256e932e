// The printer's stamp list as the document sheet keeps it (PrinterFunction
// 0x10000): read from the printer's section of qxw4gl.ini when the sheet
// opens, edited by the Edit page's stamp/date sub-dialog, and written back in
// the same text form when the sheet ends applied.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/host/ui_state.h"

namespace ui::pages {

// The printer's section of qxw4gl.ini: its name, or the record's device name.
std::u16string PrinterSection(const UiState& s);

// Reads "STAMPCOUNT" and the definitions; a definition that is not stored is
// the default one of its number.
void ReadStampList(UiState& s);
// Writes "STAMPCOUNT" and every definition of the list, and removes the keys
// of numbers beyond it; false when a key cannot be written. Nothing while the
// list was never read.
[[nodiscard]] bool SaveStampList(const UiState& s);

// The stamp/date sub-dialog for stamp `number`; a number at the end of the
// list makes a new stamp. True when OK changed the list.
bool EditStamp(HWND page, UiState& s, int number);
// Asks before deleting stamp `number`; true when it was deleted.
bool DeleteStamp(HWND page, UiState& s, int number);

// The summary lines of the selected stamp and its date.
std::u16string StampSummary(const UiState& s);

}  // namespace ui::pages
