// The property pages of the document and printer sheets, as the sheet
// functions create them.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "ui/host/ui_state.h"

namespace ui::pages {

// The document pages of the state's printer in table order: five with
// PrinterFunction bit 19, else four. False, with nothing kept, when a page
// cannot be made (a model that no row names).
bool CreateDocumentPages(UiState& s, std::vector<HPROPSHEETPAGE>& pages);
// The printer pages: the user-code page when shown, the version page, the
// authentication page when shown.
bool CreatePrinterPages(UiState& s, std::vector<HPROPSHEETPAGE>& pages);
// Stores the user code the user-code page accepted (the printer sheet ends).
void StoreUserCodeOfSheet(UiState& s);

}  // namespace ui::pages
