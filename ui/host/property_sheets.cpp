// The document and printer sheets: the sheet functions the common sheet host
// drives through their reasons (initialise, header, set result, destroy).
#include <vector>

#include "settings/device_info_file.h"
#include "settings/features.h"
#include "ui/host/document_properties.h"
#include "ui/host/host_state.h"
#include "ui/host/printer_access.h"
#include "ui/host/sheet_store.h"
#include "ui/host/ui_state.h"
#include "ui/host/user_code.h"
#include "ui/pages/pages.h"
#include "ui/pages/print_method.h"
#include "ui/pages/stamp_list.h"

namespace ui {
namespace {

constexpr std::uint32_t kFunctionTrayNotice = 0x1000000;
constexpr UINT kMessageTrayNotice = 5411;
constexpr std::uint32_t kFunctionJobBinder = 0x1;
constexpr std::uint32_t kFunctionStamps = 0x10000;
constexpr std::uint32_t kFunctionAuthentication = 0x200000;
// Size in characters of the buffer the tray notice text is loaded into.
constexpr int kNoteChars = 1024;

// UserData is only trusted after IsUiState accepts it; 0, which is what the destroy reasons leave
// behind, gives null.
UiState* StateOf(const PROPSHEETUI_INFO* info) {
  auto* s = reinterpret_cast<UiState*>(info->UserData);
  return IsUiState(s) ? s : nullptr;
}

// The notice that the printer's trays are not known yet; shown until the
// option configuration has set them ("OptionMessage" 1 in the printer's section).
void TrayNotice(UiState& s, bool documentForm, const char16_t* printerName) {
  // Without permission to change, no notice is shown and no printer data is written.
  if (!s.mayChange) return;
  if (documentForm) {
    // On major version 5, the document sheet first stores the working record's two font-card bytes
    // as FontCardData and ignores any failure. On other versions the document sheet shows the
    // notice only for the user default; the printer sheet skips this block.
    if (s.majorVersion == 5) {
      BYTE card[2] = {s.working.priv[settings::priv::kFontcard],
                      s.working.priv[settings::priv::kFontcard + 1]};
      (void)SetPrinterDataW(s.printer, u"FontCardData", REG_BINARY, card, sizeof card);
    } else if (!s.userDefault) {
      return;
    }
  }
  std::u16string section = printerName && printerName[0]
                               ? std::u16string(printerName)
                               : std::u16string(platform::WideView(s.working.pub.dmDeviceName, 32));
  std::u16string file = settings::DeviceInfoFilePath(false);
  // The default of 0 makes a missing key show the notice; only the value 1 suppresses it.
  if (GetPrivateProfileIntW(section.c_str(), u"OptionMessage", 0, file.c_str()) == 1) return;
  WCHAR text[kNoteChars];
  if (LoadStringW(LibraryModule(), kMessageTrayNotice, text, kNoteChars) <= 0) {
    MessageBoxW(nullptr, u"(Memory allocation failed.)", s.driverName, MB_ICONINFORMATION);
    return;
  }
  MessageBoxW(nullptr, text, s.driverName, MB_ICONINFORMATION);
}

// The state flags of both sheets: a terminal-server installation, and the
// printer's authentication values with the user's name.
void SetSheetFlags(UiState& s) {
  // Flags are only added here, never cleared, so a reused state keeps them.
  if (settings::IsTerminalServerInstallation()) s.flags |= kStateTerminalServer;
  if (DescriptionOf(s).PrinterFunction() & kFunctionAuthentication) pages::ReadAuthentication(s);
}

bool AddPages(PROPSHEETUI_INFO* info, std::vector<HPROPSHEETPAGE>& pages) {
  // If the host rejects page i, the pages from i on are destroyed and false is returned. For
  // example, when the second of three pages is rejected, indices 1 and 2 are destroyed and page 0
  // is left to the host.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                              reinterpret_cast<LPARAM>(pages[i]), 0) == 0) {
      // Pages the host took are its own to destroy.
      for (std::size_t j = i; j < pages.size(); ++j) DestroyPropertySheetPage(pages[j]);
      return false;
    }
  }
  return true;
}

// Keeps the host callback and the header for later reasons. The entry points cast the header back
// to the sheet's own header type.
void Attach(UiState& s, PROPSHEETUI_INFO* info, const void* header) {
  s.comPropSheet = info->pfnComPropSheet;
  s.comPropSheetHandle = info->hComPropSheet;
  s.header = header;
}

LONG InitDocumentSheet(PROPSHEETUI_INFO* info) {
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (h == nullptr) return -1;
  UiState* s = BuildUiState(h->hPrinter, h->pdmIn);
  if (s == nullptr) return -1;
  settings::Description d = DescriptionOf(*s);
  SetSheetFlags(*s);
  s->userDefault = (h->fMode & DM_USER_DEFAULT) != 0;
  s->mayChange = !(h->fMode & DM_NOPERMISSION);
  if (d.PrinterFunction() & kFunctionTrayNotice) TrayNotice(*s, true, h->pszPrinterName);
  (void)settings::SyncSelectionsFromPublic(d, s->working, s->working.pub.dmFields);
  Attach(*s, info, h);
  s->output = h->pdmOut;
  s->input = h->pdmIn;
  s->outputSize = h->cbOut;
  s->mode = h->fMode;
  // What the pages show besides the record, read before any page fills its
  // controls.
  if (d.PrinterFunction() & kFunctionStamps) pages::ReadStampList(*s);
  std::vector<HPROPSHEETPAGE> pages;
  if (!pages::CreateDocumentPages(*s, pages) || !AddPages(info, pages)) {
    FreeUiState(s);
    return -1;
  }
  // The opening copy is taken after the sheet store is read, so it includes the store's values.
  ReadSheetStore(*s);
  s->opening = s->working;
  // UserData is set only on success, so later reasons find no state after a failed start.
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  return 1;
}

LONG Header(PROPSHEETUI_INFO*, LPARAM parameter, LPCWSTR title) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(parameter);
  // A missing header gives -1 and changes nothing.
  if (header == nullptr) return -1;
  header->Flags = PSUIHDRF_PROPTITLE;
  header->pTitle = title;
  header->hInst = LibraryModule();
  header->IconID = IDI_CPSUI_PRINTER;
  return 1;
}

// The output record, shaped like the caller's input; the caller's output room
// bounds what is written.
void WriteOutput(const UiState& s) {
  (void)CopyOut(s.working.pub, s.input, s.output, s.outputSize);
}

// The user ID the pages accepted, kept for the user (PrinterFunction 0x2).
void StoreAcceptedUserId(const UiState& s) {
  constexpr std::uint32_t kFunctionUserId = 0x2;
  std::uint32_t function = DescriptionOf(s).PrinterFunction();
  if (!(function & kFunctionUserId)) return;
  std::vector<BYTE> bytes = ReadPrinterInfo2(s.printer);
  const PRINTER_INFO_2W* printer = AsPrinterInfo2(bytes);
  // When the printer information cannot be read, the name is empty and the printer counts as
  // local, matching IsLocalPrinter.
  UserCodeTarget target{s.printer,
                        printer && printer->pPrinterName ? printer->pPrinterName : std::u16string(),
                        function, !printer || !printer->pServerName || !printer->pServerName[0]};
  // The user ID is the wide text at a fixed offset in the private record, bounded to kUserIdChars
  // characters.
  const auto* id = reinterpret_cast<const WCHAR*>(s.working.priv + settings::priv::kUserId);
  StoreUserId(target, platform::WideView(id, settings::priv::kUserIdChars));
}

LONG DestroyDocumentSheet(PROPSHEETUI_INFO* info, UiState& s) {
  // Only an applied sheet writes the output record and saves its state; the state is freed either
  // way.
  if (s.applied) {
    WriteOutput(s);
    info->Result = CPSUI_OK;
    StoreAcceptedUserId(s);
    std::uint32_t function = DescriptionOf(s).PrinterFunction();
    if (function & kFunctionJobBinder) (void)pages::SaveJobBinderRequest(s);
    if (function & kFunctionStamps) (void)pages::SaveStampList(s);
    SaveSheetStore(s);
  }
  FreeUiState(&s);
  // Cleared so that any later reason gets -1 from StateOf instead of freed memory.
  info->UserData = 0;
  return 1;
}

LONG InitPrinterSheet(PROPSHEETUI_INFO* info) {
  auto* h = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (h == nullptr) return -1;
  UiState* s = StateOf(info);
  // A state already held in UserData is reused; only otherwise is a new one built, with no input
  // record.
  if (s == nullptr) s = BuildUiState(h->hPrinter, nullptr);
  if (s == nullptr) return -1;
  settings::Description d = DescriptionOf(*s);
  SetSheetFlags(*s);
  s->mayChange = !(h->Flags & DPS_NOPERMISSION);
  if (d.PrinterFunction() & kFunctionTrayNotice) TrayNotice(*s, false, h->pszPrinterName);
  // The version page shows the device's versions as the store keeps them.
  ReadSheetStore(*s);
  Attach(*s, info, h);
  std::vector<HPROPSHEETPAGE> pages;
  if (!pages::CreatePrinterPages(*s, pages) || !AddPages(info, pages)) {
    FreeUiState(s);
    info->UserData = 0;
    return -1;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  return 1;
}

LONG DestroyPrinterSheet(PROPSHEETUI_INFO* info, UiState& s) {
  // The user code is stored only when the user-code page exists and its changes were applied.
  if (s.userCodePage && s.applied) {
    pages::StoreUserCodeOfSheet(s);
    info->Result = CPSUI_OK;
  }
  FreeUiState(&s);
  info->UserData = 0;
  return 1;
}

}  // namespace
}  // namespace ui

LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM parameter) {
  // Without sheet info the call is answered from the header in the parameter, with no dialog.
  if (info == nullptr) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(parameter);
    return header ? ui::AnswerWithoutDialog(*header) : -1;
  }
  if (info->Reason == PROPSHEETUI_REASON_INIT) return ui::InitDocumentSheet(info);
  ui::UiState* s = ui::StateOf(info);
  if (s == nullptr) return -1;
  auto* h = static_cast<const DOCUMENTPROPERTYHEADER*>(s->header);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return ui::Header(info, parameter, h->pszPrinterName);
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* r = reinterpret_cast<SETRESULT_INFO*>(parameter);
      if (r == nullptr) return -1;
      // The output is written at this point only for an OK result and when the caller asked for
      // DM_UPDATE or DM_COPY.
      if (r->Result == CPSUI_OK && (s->mode & (DM_UPDATE | DM_COPY))) ui::WriteOutput(*s);
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return ui::DestroyDocumentSheet(info, *s);
    default:
      // Unhandled reasons give -1.
      return -1;
  }
}

LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM parameter) {
  if (info == nullptr) return -1;
  if (info->Reason == PROPSHEETUI_REASON_INIT) return ui::InitPrinterSheet(info);
  ui::UiState* s = ui::StateOf(info);
  if (s == nullptr) return -1;
  auto* h = static_cast<const DEVICEPROPERTYHEADER*>(s->header);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return ui::Header(info, parameter, h->pszPrinterName);
    // The printer sheet only passes the result on; its changes are kept at destroy.
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* r = reinterpret_cast<SETRESULT_INFO*>(parameter);
      if (r == nullptr) return -1;
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return ui::DestroyPrinterSheet(info, *s);
    default:
      return -1;
  }
}
