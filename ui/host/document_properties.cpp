// The property-sheet entry points that run a sheet or answer without one, and
// the sheet host binding.
#include "ui/host/document_properties.h"

#include <algorithm>
#include <cstring>

#include "settings/settings_record.h"
#include "ui/host/printer_access.h"
#include "ui/host/ui_state.h"

namespace ui {
namespace {

// Returned as the needed size when a caller passes no mode or no output record, so the caller can
// allocate one.
constexpr LONG kRecordSize = static_cast<LONG>(settings::kRecordSize);
constexpr WORD kDocumentHeaderSize = 48;
constexpr WORD kDeviceHeaderSize = 24;
// The fixed mode DrvAdvancedDocumentProperties runs the sheet with: prompt, write the output,
// advanced page.
constexpr DWORD kAdvancedMode = DM_IN_PROMPT | DM_OUT_BUFFER | DM_ADVANCED;

using CommonPropertySheetUI = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);

// Step 2 of the answer: a caller that passes two records without private parts
// and exactly a whole record's room gets the printer's defaults, whole.
bool WantsDefaults(const DOCUMENTPROPERTYHEADER& h, DWORD callerOut) {
  return h.fMode == (DM_IN_BUFFER | DM_OUT_BUFFER) && callerOut == settings::kRecordSize &&
         (h.pdmIn == nullptr || h.pdmIn->dmDriverExtra == 0) && h.pdmOut->dmDriverExtra == 0;
}

}  // namespace

// The caller's room is kept before cbOut is overwritten, because cbOut now reports the full record
// size back while WantsDefaults and CopyOut still need the real room. With no mode or no output,
// only that size is reported. When defaults are wanted, the input is dropped, so BuildUiState
// starts from the printer and CopyOut copies the working record whole.
LONG AnswerWithoutDialog(DOCUMENTPROPERTYHEADER& h) {
  const DWORD callerOut = h.cbOut;
  h.cbOut = settings::kRecordSize;
  if (h.fMode == 0 || h.pdmOut == nullptr) return kRecordSize;
  const DEVMODEW* input = WantsDefaults(h, callerOut) ? nullptr : h.pdmIn;
  UiState* s = BuildUiState(h.hPrinter, input);
  if (s == nullptr) return -1;
  LONG result = 1;
  if ((h.fMode & (DM_UPDATE | DM_COPY)) && !CopyOut(s->working.pub, input, h.pdmOut, callerOut)) {
    result = -1;
  }
  FreeUiState(s);
  return result;
}

namespace {

// A sheet's result as DrvDocumentProperties reports it.
LONG DocumentResult(LONG result) { return result == 0 ? 2 : result < 0 ? result : 1; }

}  // namespace

// Each part is copied at the smaller of input and working, so the output never grows past what the
// caller's record declared. For example, an input of dmSize 156 with no private part, against a
// working record of 220 with 500 private bytes, needs 156 bytes.
bool CopyOut(const DEVMODEW& working, const DEVMODEW* input, DEVMODEW* output, DWORD outputSize) {
  if (output == nullptr) return false;
  const DEVMODEW& pub = input && input->dmSize < working.dmSize ? *input : working;
  const DEVMODEW& priv = input && input->dmDriverExtra < working.dmDriverExtra ? *input : working;
  const DWORD needed = static_cast<DWORD>(pub.dmSize) + priv.dmDriverExtra;
  if (outputSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  if (input == nullptr) {
    std::memmove(output, &working, needed);
    return true;
  }
  // Read both sources before the output (which may be the input) changes.
  const WORD size = pub.dmSize, specVersion = pub.dmSpecVersion;
  const WORD extra = priv.dmDriverExtra, driverVersion = priv.dmDriverVersion;
  output->dmSize = size;
  output->dmSpecVersion = specVersion;
  output->dmDriverExtra = extra;
  output->dmDriverVersion = driverVersion;
  return settings::CopyRecordSized(&working, output) > 0;
}

// The sheet host library is loaded and freed on every call. -1 means it or its export could not be
// found; otherwise the host's own return is passed through.
LONG RunSheetHost(HWND window, PFNPROPSHEETUI sheet, LPARAM parameter, DWORD* result) {
  HMODULE host = LoadLibraryW(u"compstui.dll");
  if (host == nullptr) return -1;
  auto run =
      reinterpret_cast<CommonPropertySheetUI>(GetProcAddress(host, "CommonPropertySheetUIW"));
  LONG answer = run ? run(window, sheet, parameter, result) : -1;
  FreeLibrary(host);
  return answer;
}

}  // namespace ui

LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                  DEVMODEW* input, DWORD mode) {
  if (mode == 0 || output == nullptr) return ui::kRecordSize;
  DOCUMENTPROPERTYHEADER header{ui::kDocumentHeaderSize, 0,   printer, deviceName, input, output,
                                settings::kRecordSize,   mode};
  // Without a prompt, the sheet function is called directly with no sheet info. Its result maps 0
  // to 2, keeps negatives and turns any positive into 1.
  if (!(mode & DM_IN_PROMPT))
    return ui::DocumentResult(
        DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)));
  // The result starts as the mode, so a host that leaves it untouched reports 1.
  DWORD result = mode;
  if (ui::RunSheetHost(window, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                       &result) < 0) {
    return -1;  // no sheet was shown: nothing to report as OK
  }
  return ui::DocumentResult(static_cast<LONG>(result));
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                          DEVMODEW* output, DEVMODEW* input) {
  if (output == nullptr) return ui::kRecordSize;
  DOCUMENTPROPERTYHEADER header{
      ui::kDocumentHeaderSize, 0, printer, deviceName, input, output, settings::kRecordSize,
      ui::kAdvancedMode};
  DWORD result = 0;
  if (ui::RunSheetHost(window, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                       &result) < 0) {
    return 0;
  }
  // Only a positive sheet result counts as a change.
  return static_cast<LONG>(result) > 0 ? 1 : 0;
}

BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  DEVICEPROPERTYHEADER header{ui::kDeviceHeaderSize, 0, printer, nullptr};
  // The write is a probe: a printer that refuses it gets its sheet flagged DPS_NOPERMISSION.
  // Success also stores 1 in the printer data.
  if (!ui::WritePrinterDword(printer, u"Permission", 1)) header.Flags |= DPS_NOPERMISSION;
  // The result starts at 1, so TRUE comes back unless the host sets it to 0.
  DWORD result = 1;
  if (ui::RunSheetHost(window, &DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                       &result) < 0) {
    return FALSE;
  }
  return result != 0;
}
