// Property-sheet pages and the common property-sheet host "compstui.dll".
#include "platform/ui/property_sheet.h"

#include <deque>
#include <iterator>
#include <vector>

#include "platform/base/error.h"
#include "platform/modules/modules.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"

// Holds a copy of the caller's page record plus the dialog template resolved when the page was
// created; the address of the copied record is what the page receives as WM_INITDIALOG's lParam.
struct QX_PROPSHEETPAGE {
  PROPSHEETPAGEW page;
  const QX_DIALOG_TEMPLATE* dialog;
};

namespace platform::headless {

// Each CommonPropertySheetUIW run takes the script at the front; with none queued, the sheet is
// simply cancelled.
std::deque<SheetScript>& SheetScripts() {
  static std::deque<SheetScript> scripts;
  return scripts;
}

// Lives on CommonPropertySheetUIW's stack for one run. pages, dialogs and changed grow together in
// ComPropSheet, so one index addresses all three; a dialog stays null until its page is first
// shown, and current is -1 until the first activation.
struct SheetState {
  HWND window = nullptr;
  PFNPROPSHEETUI function = nullptr;
  LPARAM parameter = 0;
  PROPSHEETUI_INFO info{};
  std::u16string title;
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<HWND> dialogs;
  std::vector<bool> changed;
  int current = -1;
  bool closed = false;
};

namespace {

// The sheet function is called with the set-result reason, and the reason is left there
// afterwards.
void Deliver(SheetState& s, LRESULT result) {
  SETRESULT_INFO r{sizeof(SETRESULT_INFO), 0, s.info.hComPropSheet, result};
  s.info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  (void)s.function(&s.info, reinterpret_cast<LPARAM>(&r));
}

// The handle is the SheetState that CommonPropertySheetUIW put in hComPropSheet. Adding a page
// returns the new page count (1 for the first), so a successful add is never zero; a null page or
// an unknown function gives 0.
LONG_PTR ComPropSheet(HANDLE handle, WORD function, LPARAM a, LPARAM b) {
  auto* s = static_cast<SheetState*>(handle);
  if (s == nullptr) return 0;
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
    auto* page = reinterpret_cast<HPROPSHEETPAGE>(a);
    if (page == nullptr) return 0;
    s->pages.push_back(page);
    s->dialogs.push_back(nullptr);
    s->changed.push_back(false);
    return static_cast<LONG_PTR>(s->pages.size());
  }
  if (function == CPSFUNC_SET_RESULT) {
    Deliver(*s, b);
    return 1;
  }
  return 0;
}

int PageIndex(const SheetState& s, HWND page) {
  for (std::size_t i = 0; i < s.dialogs.size(); ++i) {
    if (s.dialogs[i] == page) return static_cast<int>(i);
  }
  return -1;
}

// wParam must be one of the sheet's created page dialogs; messages from anything else change
// nothing. The changed flags feed ApplyEnabled.
LRESULT SheetMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* s = static_cast<SheetState*>(window->sheet);
  int page = PageIndex(*s, reinterpret_cast<HWND>(wParam));
  if (page < 0) return 0;
  if (message == PSM_CHANGED) s->changed[static_cast<std::size_t>(page)] = true;
  if (message == PSM_UNCHANGED) s->changed[static_cast<std::size_t>(page)] = false;
  return 0;
}

// Creates a page's dialog on first use, with the sheet window as parent so the page's PSM_
// messages reach SheetMessage; an out-of-range index gives null.
HWND Ensure(SheetState& s, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= s.pages.size()) return nullptr;
  HWND& d = s.dialogs[static_cast<std::size_t>(index)];
  if (d == nullptr) {
    HPROPSHEETPAGE p = s.pages[static_cast<std::size_t>(index)];
    d = CreateDialogIndirectParamW(p->page.hInstance, p->dialog, s.window, p->page.pfnDlgProc,
                                   reinterpret_cast<LPARAM>(&p->page));
  }
  return d;
}

LONG_PTR Notify(SheetState& s, int index, UINT code, LPARAM lParam) {
  HWND d = Ensure(s, index);
  if (d == nullptr) return 0;
  PSHNOTIFY n{{s.window, 0, code}, lParam};
  // Clearing the result first keeps an earlier answer from being read as this one; if the page
  // destroyed itself while handling the notification, 0 is returned.
  d->msgResult = 0;
  SendMessageW(d, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  return platform::ui::Live(d) ? d->msgResult : 0;
}

void Activate(SheetState& s, int index) {
  // current is set before PSN_SETACTIVE, so the page is already the current one while it handles
  // activation.
  s.current = index;
  (void)Notify(s, index, PSN_SETACTIVE, 0);
}

void Close(SheetState& s, LONG result) {
  s.closed = true;
  Deliver(s, result);
}

}  // namespace

std::u16string SheetView::Title() const { return sheet_->title; }
int SheetView::PageCount() const { return static_cast<int>(sheet_->pages.size()); }
std::u16string SheetView::PageTitle(int index) const {
  if (index < 0 || index >= PageCount()) return {};
  const QX_PROPSHEETPAGE* p = sheet_->pages[static_cast<std::size_t>(index)];
  if ((p->page.dwFlags & PSP_USETITLE) && p->page.pszTitle) return p->page.pszTitle;
  return p->dialog->caption ? p->dialog->caption : u"";
}
int SheetView::Current() const { return sheet_->current; }
DialogView SheetView::Page(int index) { return DialogView(Ensure(*sheet_, index)); }

bool SheetView::SelectPage(int index) {
  if (sheet_->closed || index < 0 || index >= PageCount()) return false;
  // Only a page that was already active is asked to let go; a nonzero answer keeps it current.
  // Selecting the current page again still sends both notifications.
  if (sheet_->current >= 0 && Notify(*sheet_, sheet_->current, PSN_KILLACTIVE, 0) != FALSE)
    return false;
  Activate(*sheet_, index);
  return true;
}

bool SheetView::ApplyEnabled() const {
  for (bool c : sheet_->changed) {
    if (c) return true;
  }
  return false;
}

namespace {

// Only pages that were created are told to apply, with lParam 1 for OK and 0 for Apply. The first
// page that does not answer PSNRET_NOERROR becomes current and stops the loop, and the changed
// flags are cleared only when every page succeeded.
bool ApplyPages(SheetState& s, bool ok) {
  if (s.closed) return false;
  if (s.current >= 0 && Notify(s, s.current, PSN_KILLACTIVE, 0) != FALSE) return false;
  for (std::size_t i = 0; i < s.dialogs.size(); ++i) {
    if (s.dialogs[i] == nullptr) continue;
    if (Notify(s, static_cast<int>(i), PSN_APPLY, ok ? 1 : 0) != PSNRET_NOERROR) {
      if (static_cast<int>(i) != s.current) Activate(s, static_cast<int>(i));
      return false;
    }
  }
  for (std::size_t i = 0; i < s.changed.size(); ++i) s.changed[i] = false;
  return true;
}

}  // namespace

bool SheetView::Apply() { return ApplyPages(*sheet_, false); }

// The sheet closes with CPSUI_OK only after every page has applied.
bool SheetView::Ok() {
  if (!ApplyPages(*sheet_, true)) return false;
  Close(*sheet_, CPSUI_OK);
  return true;
}

// Pages are reset without being asked to leave; the closed check makes a second Cancel, such as
// the one after the script, do nothing.
void SheetView::Cancel() {
  if (sheet_->closed) return;
  for (std::size_t i = 0; i < sheet_->dialogs.size(); ++i) {
    if (sheet_->dialogs[i]) (void)Notify(*sheet_, static_cast<int>(i), PSN_RESET, 0);
  }
  Close(*sheet_, CPSUI_CANCEL);
}

bool SheetView::Closed() const { return sheet_->closed; }

void SheetView::Help() {
  if (!sheet_->closed && sheet_->current >= 0) (void)Notify(*sheet_, sheet_->current, PSN_HELP, 0);
}

}  // namespace platform::headless

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page) {
  // The record must be at least a full PROPSHEETPAGEW and carry a dialog procedure.
  if (page == nullptr || page->dwSize < sizeof(PROPSHEETPAGEW) || page->pfnDlgProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const QX_DIALOG_TEMPLATE* dialog = nullptr;
  if (page->dwFlags & PSP_DLGINDIRECT) {
    dialog = page->pResource;
  } else if (HRSRC found = FindResourceW(page->hInstance, page->pszTemplate, RT_DIALOG)) {
    dialog =
        static_cast<const QX_DIALOG_TEMPLATE*>(LockResource(LoadResource(page->hInstance, found)));
  }
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller's record is copied, so it need not outlive the call.
  return new QX_PROPSHEETPAGE{*page, dialog};
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  delete page;
  // Only a null handle gives FALSE.
  return page != nullptr;
}

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheet, LPARAM parameter, DWORD* result) {
  using platform::headless::SheetState;
  if (sheet == nullptr) return ERR_CPSUI_GETLASTERROR;
  SheetState s;
  s.function = sheet;
  s.parameter = parameter;
  // The sheet window routes PSM_CHANGED and PSM_UNCHANGED through SheetMessage to this SheetState.
  s.window = platform::ui::NewWindow(WindowType::kSheet, nullptr);
  s.window->sheetProc = &platform::headless::SheetMessage;
  s.window->sheet = &s;
  // Result starts as CPSUI_CANCEL and UserData as 0; both are read after the sheet function has
  // run.
  s.info = {sizeof(PROPSHEETUI_INFO),
            0x100,
            0,
            PROPSHEETUI_REASON_INIT,
            &s,
            &platform::headless::ComPropSheet,
            parameter,
            0,
            CPSUI_CANCEL};
  LONG answer = ERR_CPSUI_GETLASTERROR;
  // Initialise must return a positive value and add at least one page; otherwise the sheet is
  // never shown and the answer stays ERR_CPSUI_GETLASTERROR.
  if (sheet(&s.info, parameter) > 0 && !s.pages.empty()) {
    PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, 0};
    s.info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    (void)sheet(&s.info, reinterpret_cast<LPARAM>(&header));
    if (header.pTitle) s.title = header.pTitle;
    platform::headless::SheetView view(&s);
    // The first page is activated before the script runs, so the script starts on page 0.
    view.SelectPage(0);
    auto& scripts = platform::headless::SheetScripts();
    if (!scripts.empty()) {
      platform::headless::SheetScript script = std::move(scripts.front());
      scripts.pop_front();
      script(view);
    }
    view.Cancel();  // nothing when the script closed it
    answer = 0;
  }
  // Page dialogs are destroyed before the destroy reason is sent.
  for (HWND d : s.dialogs) DestroyWindow(d);
  // After a failed initialise, the destroy reason is still sent if the sheet function stored
  // UserData.
  if (answer == 0 || s.info.UserData != 0) {
    s.info.Reason = PROPSHEETUI_REASON_DESTROY;
    (void)sheet(&s.info, 0);
  }
  for (HPROPSHEETPAGE p : s.pages) DestroyPropertySheetPage(p);
  DestroyWindow(s.window);
  // On failure *result is left untouched.
  if (answer != 0) return answer;
  if (result) *result = static_cast<DWORD>(s.info.Result);
  return static_cast<LONG>(s.info.Result);
}

namespace {

// This export is what a lookup of CommonPropertySheetUIW in "compstui.dll" resolves to.
const platform::ModuleExport kCompstuiExports[] = {
    {"CommonPropertySheetUIW", reinterpret_cast<FARPROC>(&CommonPropertySheetUIW)},
};

// Registered when the platform library is loaded.
const HMODULE kCompstui = platform::RegisterModule(u"compstui.dll", kCompstuiExports,
                                                   std::size(kCompstuiExports), nullptr);

}  // namespace
