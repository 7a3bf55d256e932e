// Context help of the property pages, the printer-sheet pages and their
// sub-dialogs. Printers with PrinterFunction bit 27 explain a control in a
// text popup from the library's own help strings (a right-click opens the
// one-entry menu "ﾍﾙﾌﾟ"); the others open the model's help file at the
// control's topic.
#pragma once

#include "platform/platform.h"
#include "ui/host/ui_state.h"

namespace ui::pages {

// Answers the help messages of a page or sub-dialog: a right-click on a
// control (WM_CONTEXTMENU), F1 on a control (WM_HELP), the dialog's "ﾍﾙﾌﾟ"
// button and the sheet's help button (PSN_HELP). True when `message` was one
// of them; the procedure then returns TRUE and does nothing else with it.
bool ContextHelp(HWND dialog, const UiState& s, UINT message, WPARAM wParam, LPARAM lParam);

// The help file of the state's printer, by the fourth value of its row in the
// model table.
const char16_t* HelpFile(const UiState& s);

}  // namespace ui::pages
