// The property-sheet entry points: the document and printer sheets through the
// common sheet host, and the answers without a dialog (the size of the settings
// record, the printer's defaults merged with the caller's record).
#pragma once

#include "platform/platform.h"

// Modes of DrvDocumentProperties and the document-property header.
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_COPY = 2;
constexpr DWORD DM_PROMPT = 4;
constexpr DWORD DM_MODIFY = 8;
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;
constexpr DWORD DM_USER_DEFAULT = 0x40;

// What DrvDocumentPropertySheets answers without sheet information.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;  // in: the caller's output size; out: the size of a whole record
  DWORD fMode;
};

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
constexpr WORD DPS_NOPERMISSION = 0x1;

QX_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM parameter);
QX_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM parameter);
QX_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                            DEVMODEW* output, DEVMODEW* input, DWORD mode);
QX_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                    DEVMODEW* output, DEVMODEW* input);
QX_EXPORT BOOL WINAPI PrinterProperties(HWND window, HANDLE printer);

namespace ui {

// Copies the working record into the caller's output record: whole without an
// input record, else shaped like the input (the smaller public and private
// sizes, with the versions of the record they came from). The caller's output
// size, as it came in, must hold the bytes to copy: otherwise nothing is copied
// and the result is false with ERROR_INSUFFICIENT_BUFFER.
bool CopyOut(const DEVMODEW& working, const DEVMODEW* input, DEVMODEW* output, DWORD outputSize);

// The answer without a dialog: the size of a whole record, or the printer's
// defaults merged with the header's input record copied to its output record.
LONG AnswerWithoutDialog(DOCUMENTPROPERTYHEADER& header);

// Runs a sheet through the common sheet host ("compstui.dll"); -1 when the host
// or its entry cannot be found, and then *result is not written.
LONG RunSheetHost(HWND window, PFNPROPSHEETUI sheet, LPARAM parameter, DWORD* result);

}  // namespace ui
