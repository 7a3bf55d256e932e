// Which pages a printer gets, and the printer sheet's own pages.
#include <algorithm>
#include <string>

#include "settings/features.h"
#include "ui/host/host_state.h"
#include "ui/host/message_format.h"
#include "ui/host/printer_access.h"
#include "ui/host/ui_tables.h"
#include "ui/host/upgrade_printer.h"
#include "ui/host/user_code.h"
#include "ui/pages/context_help.h"
#include "ui/pages/page_common.h"
#include "ui/pages/pages.h"

namespace ui::pages {
namespace {

// PrinterFunction bits the page sets test. Bit 19 chooses the five-page document sheet. The
// user-code bit shows its page only while the job-control bit is clear. The authentication bit
// adds its page only when there is no user-code page. The device-name bit picks its own version
// template and the device model line.
constexpr std::uint32_t kFunctionFivePages = 0x80000;
constexpr std::uint32_t kFunctionUserCode = 0x4;
constexpr std::uint32_t kFunctionJobControl = 0x400;
constexpr std::uint32_t kFunctionAuthentication = 0x200000;
constexpr std::uint32_t kFunctionDeviceName = 0x1000000;

// Parallel to the template arrays of FivePageTemplates and FourPageTemplates: template i is made
// with procedure i. In the four-page set, OlderPageProc serves both the first and the last page.
constexpr DLGPROC kFiveProcs[] = {&BasicPageProc, &EditPageProc, &PenPageProc, &QualityPageProc,
                                  &InitialPageProc};
constexpr DLGPROC kFourProcs[] = {&OlderPageProc, &EditPageProc, &PenPageProc, &OlderPageProc};
// What a model without a row of the five-page table is told, page by page.
constexpr const char16_t* kNoMatch[] = {u" 新基本  NO MATCH", u" 編集  NO MATCH",
                                        u" 新ペン設定  NO MATCH", u" 印刷品質  NO MATCH",
                                        u" 初期設定  NO MATCH"};

// Wraps one dialog template as a property page. A negative template id yields null, which both
// page creators treat as failure for the whole set. lParam carries the state's address, which the
// page procedures read back on WM_INITDIALOG, so the state must outlive every page made from it.
HPROPSHEETPAGE MakePage(UiState& s, int dialog, DLGPROC proc) {
  if (dialog < 0) return nullptr;
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof p;
  p.dwFlags = PSP_HASHELP;
  p.hInstance = LibraryModule();
  p.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(dialog));
  p.pfnDlgProc = proc;
  p.lParam = reinterpret_cast<LPARAM>(&s);
  return CreatePropertySheetPageW(&p);
}

// Releases pages that were created but not yet handed to a sheet, then empties the vector so the
// caller is left holding nothing.
void Drop(std::vector<HPROPSHEETPAGE>& pages) {
  for (HPROPSHEETPAGE p : pages) DestroyPropertySheetPage(p);
  pages.clear();
}

// Linear search over the listed model numbers; an empty list matches nothing.
bool IsModel(std::uint32_t model, std::initializer_list<std::uint32_t> models) {
  return std::find(models.begin(), models.end(), model) != models.end();
}

// The third value of the UI model row named by the driver name, or 0 when no row names it;
// VersionTemplate uses only whether it is non-zero.
int ThirdValue(const UiState& s) {
  const UiModelRow* row = FindUiModelRow(s.driverName);
  return row ? row->values[2] : 0;
}

// The tests run in a fixed order and the first match wins. The device-name bit beats everything,
// including the user-code page. With the user-code page, model 59 takes 996 although 59 is missing
// from the later list. Without the user-code page, 59 falls through to the third-value test.
// s.userCodePage must already be set, which CreatePrinterPages does before it calls this.
int VersionTemplate(const UiState& s) {
  settings::Description d = DescriptionOf(s);
  std::uint32_t model = d.LanguageLevel();
  if (d.PrinterFunction() & kFunctionDeviceName) return 4063;
  if (s.userCodePage) return model == 59 ? 996 : ThirdValue(s) != 0 ? 4059 : 995;
  if (IsModel(model, {10, 14, 60, 89, 100, 101, 102})) return 996;
  if (ThirdValue(s) != 0) return settings::InModelGroupC(d) ? 4074 : 4059;
  return 995;
}

// Only the first occurrence of `mark` is replaced; without a mark the text comes back unchanged.
std::u16string Replace(std::u16string text, std::u16string_view mark, std::u16string_view value) {
  std::size_t at = text.find(mark);
  if (at != std::u16string::npos) text.replace(at, mark.size(), value);
  return text;
}

}  // namespace

// Reads the record's user-code bytes up to the first zero or up to kUserCodeBytes, whichever comes
// first, so a full field without a terminator still stops at its size. The 8-bit bytes are then
// widened.
std::u16string UserCodeText(const UiState& s) {
  const unsigned char* b = s.working.priv;
  std::string code;
  for (std::size_t i = 0; i < settings::priv::kUserCodeBytes && b[settings::priv::kUserCode + i];
       ++i) {
    code += static_cast<char>(b[settings::priv::kUserCode + i]);
  }
  return settings::AnsiToWide(code);
}

// Models in the fixed list show a constant driver name; the others get string 5393 with the driver
// name in its "%s". The user-code line appears only while flag bit 0x2 is set. An empty string
// clears its item, so refilling on each activation also removes stale lines.
void FillVersionItems(HWND page, const UiState& s) {
  settings::Description d = DescriptionOf(s);
  std::uint32_t model = d.LanguageLevel();
  std::u16string name = IsModel(model, {10, 14, 59, 60, 89, 100, 101, 102})
                            ? u"A0 MODEL ZQ1 KX-GL/2 Driver"
                            : Replace(Text(5393), u"%s", s.driverName);
  SetDlgItemTextW(page, 1100, name.c_str());
  SetDlgItemTextW(page, 2777, kDriverVersionText);
  std::u16string code;
  if (s.working.priv[settings::priv::kUserCodeFlag] & 0x2) {
    code = Replace(Text(5395), u"%ws", UserCodeText(s));
  }
  SetDlgItemTextW(page, 2744, code.c_str());
  // The device's own names as the device information store holds them.
  const DeviceInfo& info = s.deviceInfo;
  std::u16string deviceName, system, kxgl2;
  // The model name line needs both the device-name bit and a name in the store; the system and
  // KX-GL/2 lines need only a non-empty value.
  if ((d.PrinterFunction() & kFunctionDeviceName) && !info.modelName.empty())
    deviceName = Replace(Text(5428), u"%ws", info.modelName);
  if (!info.systemVersion.empty()) system = Replace(Text(5396), u"%ws", info.systemVersion);
  if (!info.kxgl2Version.empty()) kxgl2 = Replace(Text(5397), u"%ws", info.kxgl2Version);
  SetDlgItemTextW(page, 2966, deviceName.c_str());
  SetDlgItemTextW(page, 2776, system.c_str());
  SetDlgItemTextW(page, 2775, kxgl2.c_str());
}

// The field is zeroed before the copy, so a shorter code leaves no bytes of an older one behind.
// The flag is stored only for a non-empty code, so emptying the edit also drops the flag that
// FillVersionItems tests.
void SetUserCodeText(UiState& s, std::u16string_view text, std::uint8_t flag) {
  // The code as typed, in the record's 8-bit form; always terminated.
  std::string code = settings::WideToAnsi(text, settings::priv::kUserCodeBytes - 1);
  unsigned char* b = s.working.priv + settings::priv::kUserCode;
  std::fill(b, b + settings::priv::kUserCodeBytes, 0);
  std::copy_n(code.begin(), std::min(code.size(), settings::priv::kUserCodeBytes - 1), b);
  s.working.priv[settings::priv::kUserCodeFlag] = code.empty() ? 0 : flag;
}

namespace {

// The printer pages apply by noting it; the sheet stores at its end.
INT_PTR PrinterPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                    void (*fill)(HWND, const UiState&)) {
  // lParam is the PROPSHEETPAGEW that MakePage built, and its own lParam is the state. If
  // IsUiState rejects the pointer, nothing is stored and no items are filled.
  if (message == WM_INITDIALOG) {
    const auto* p = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* s = p ? reinterpret_cast<UiState*>(p->lParam) : nullptr;
    if (!IsUiState(s)) return FALSE;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    fill(page, *s);
    return TRUE;
  }
  UiState* s = StateOf(page);
  if (s && ContextHelp(page, *s, message, wParam, lParam)) return TRUE;
  if (s == nullptr || message != WM_NOTIFY || lParam == 0) return FALSE;
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    // Refills on every activation, so changes made on another page, such as a new user code, show
    // when this page comes back.
    case PSN_SETACTIVE:
      fill(page, *s);
      return TRUE;
    // Applying only notes it. It sets `applied`, marks the page unchanged so Apply greys out, and
    // reports OK through the common property sheet callback when one exists. The actual store
    // happens at sheet end in StoreUserCodeOfSheet. PSNRET_NOERROR lets the sheet go on.
    case PSN_APPLY:
      s->applied = true;
      SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
      if (s->comPropSheet) {
        (void)s->comPropSheet(s->comPropSheetHandle, CPSFUNC_SET_RESULT,
                              reinterpret_cast<LPARAM>(page), CPSUI_OK);
      }
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    // Cancel clears the note, so a later store can tell that the sheet was not applied.
    case PSN_RESET:
      s->applied = false;
      return TRUE;
    default:
      return FALSE;
  }
}

// Limits typing to kUserCodeBytes - 1 characters, so the typed code fits the record's field with
// its terminator.
void FillUserCode(HWND page, const UiState& s) {
  SendDlgItemMessageW(page, resources::kUserCodeEdit, EM_LIMITTEXT,
                      settings::priv::kUserCodeBytes - 1, 0);
  SetDlgItemTextW(page, resources::kUserCodeEdit, UserCodeText(s).c_str());
}

// The authentication page has no items to fill; it still goes through PrinterPage for help, apply
// and cancel.
void FillNothing(HWND, const UiState&) {}

}  // namespace

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PrinterPage(page, message, wParam, lParam, &FillVersionItems);
}

INT_PTR AuthenticationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PrinterPage(page, message, wParam, lParam, &FillNothing);
}

// The edit's commands are taken here before PrinterPage, which ignores WM_COMMAND. Any
// notification from the edit, not only a change, rewrites the record with flag 0x2, the bit the
// version page tests. PSM_CHANGED then enables Apply.
INT_PTR UserCodePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  UiState* s = StateOf(page);
  if (message == WM_COMMAND && s && (wParam & 0xFFFF) == resources::kUserCodeEdit) {
    SetUserCodeText(*s, ItemText(page, resources::kUserCodeEdit), 0x2);
    SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return TRUE;
  }
  return PrinterPage(page, message, wParam, lParam, &FillUserCode);
}

// The user ID is copied into the state's text buffer before any page exists. On a five-page model
// without a template row, one message box per page is shown, captioned with the model nickname,
// and it fails with the vector empty. Any page that cannot be made releases the others.
bool CreateDocumentPages(UiState& s, std::vector<HPROPSHEETPAGE>& pages) {
  settings::Description d = DescriptionOf(s);
  std::string_view model = d.NickName();
  pages.clear();
  // The Initial settings page edits the user ID as text until it applies.
  std::u16string_view userId =
      platform::WideView(reinterpret_cast<const WCHAR*>(s.working.priv + settings::priv::kUserId),
                         settings::priv::kUserIdChars);
  // Cleared first, so an ID shorter than the buffer leaves zeros after it.
  std::fill(std::begin(s.userIdText), std::end(s.userIdText), 0);
  std::copy(userId.begin(), userId.end(), s.userIdText);
  if (d.PrinterFunction() & kFunctionFivePages) {
    auto templates = FivePageTemplates(model);
    if (templates[0] == kNoTemplate) {
      std::u16string caption = settings::AnsiToWide(model);
      // Five boxes in page order, each waiting for its answer; nothing has been created yet, so
      // there is nothing to release.
      for (const char16_t* text : kNoMatch) MessageBoxW(nullptr, text, caption.c_str(), MB_OK);
      return false;
    }
    for (std::size_t i = 0; i < kFivePages; ++i)
      pages.push_back(MakePage(s, templates[i], kFiveProcs[i]));
  } else {
    auto templates = FourPageTemplates(model);
    for (std::size_t i = 0; i < kFourPages; ++i)
      pages.push_back(MakePage(s, templates[i], kFourProcs[i]));
  }
  // A null entry comes from a negative template in the table. The pages already made are destroyed
  // and the vector emptied, as pages.h promises.
  if (std::find(pages.begin(), pages.end(), nullptr) != pages.end()) {
    Drop(pages);
    return false;
  }
  return true;
}

// s.userCodePage is set here and read by VersionTemplate on the version page's line, so the order
// of these statements matters. The authentication page is left out whenever the user-code page is
// shown.
bool CreatePrinterPages(UiState& s, std::vector<HPROPSHEETPAGE>& pages) {
  std::uint32_t function = DescriptionOf(s).PrinterFunction();
  s.userCodePage = (function & kFunctionUserCode) && !(function & kFunctionJobControl);
  bool authentication = (function & kFunctionAuthentication) && !s.userCodePage;
  pages.clear();
  if (s.userCodePage) pages.push_back(MakePage(s, 960, &UserCodePageProc));
  pages.push_back(MakePage(s, VersionTemplate(s), &VersionPageProc));
  if (authentication) pages.push_back(MakePage(s, 4043, &AuthenticationPageProc));
  if (std::find(pages.begin(), pages.end(), nullptr) != pages.end()) {
    Drop(pages);
    return false;
  }
  return true;
}

// The printer name comes from PRINTER_INFO_2, or is empty when that cannot be read. The target
// counts as local when there is no info or no server name. The code is read back from the record,
// narrowed with the same limit SetUserCodeText used, and stored with the record's flag byte.
void StoreUserCodeOfSheet(UiState& s) {
  std::vector<BYTE> bytes = ReadPrinterInfo2(s.printer);
  const PRINTER_INFO_2W* info = AsPrinterInfo2(bytes);
  UserCodeTarget target{
      s.printer, info && info->pPrinterName ? info->pPrinterName : std::u16string(),
      DescriptionOf(s).PrinterFunction(), !info || !info->pServerName || !info->pServerName[0]};
  std::string code = settings::WideToAnsi(UserCodeText(s), settings::priv::kUserCodeBytes - 1);
  StoreUserCode(target, s.working.priv[settings::priv::kUserCodeFlag], code);
}

}  // namespace ui::pages
