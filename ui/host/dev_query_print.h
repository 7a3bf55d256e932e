// Whether a job may print as it is set up, as the spooler asks before it sends a
// job to the printer: the paper, manual feed and the form loaded in the tray.
#pragma once

#include "platform/platform.h"

// The spooler's query: the printer, the job's settings record and a buffer for
// the reason of a refusal (its size and the size the reason needs in characters).
struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};

// String-table texts of the reasons.
constexpr UINT kMessagePaperSizeNotSupported = 208;
constexpr UINT kMessagePaperNotLoaded = 209;
constexpr UINT kMessageFormNotInTray = 216;

// TRUE when the job may print; FALSE with the reason formatted into the error
// buffer (cut and terminated when it is too small) and cchNeeded set to its full
// length plus one. A job that cannot be checked (no record, no description, no
// memory) may print.
QX_EXPORT BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
