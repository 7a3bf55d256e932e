// The Basic page's print method (print, or save the job to the job binder)
// with its details sub-dialog, and its user-authentication sub-dialog; what the
// document sheet keeps of both when it opens and stores when it ends applied.
#pragma once

#include "platform/platform.h"
#include "ui/host/ui_state.h"

namespace ui::pages {

// The details of saving to the job binder: the file name and the return to
// normal printing after one job. True when OK changed the request.
bool EditPrintMethod(HWND page, UiState& s);
// Writes the job-binder request of the state into the printer's section of
// qxw4gl.ini ("QBXSEND", "QBXSEND_RESET", "JobMergeFile", "JobMergePath",
// "JobMergeLastFile"); false when a key cannot be written.
[[nodiscard]] bool SaveJobBinderRequest(const UiState& s);

// The login user name and password. True when OK changed them.
bool EditAuthentication(HWND page, UiState& s);
// The authentication values when the sheet opens: the printer data
// "Authentication" and "Networkcode" as state flags, the current user's name
// as the login user name.
void ReadAuthentication(UiState& s);
// Whether the printer asks its users to log in (PrinterFunction bit 21 and
// "Authentication" on).
bool AuthenticationOn(const UiState& s);
// Hands the login user name and password to the job-control library.
void StoreAuthentication(const UiState& s);

}  // namespace ui::pages
