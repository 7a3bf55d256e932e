// The headless driver's dialog side: user actions on controls, the queue of
// scripts, the record of context-help calls and popups, and popup menus.
#include "platform/ui/headless.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "platform/base/error.h"
#include "platform/modules/modules.h"
#include "platform/ui/window.h"

// A popup menu: its entries in order.
struct HMENU__ {
  // Entries are kept in append order. AnswerMenu counts a script's pick from 0 over this vector.
  std::vector<std::pair<UINT_PTR, std::u16string>> entries;
};

namespace platform::headless {
namespace {

// Scripts queued by QueueDialogScript. The front one goes to the next modal dialog that runs,
// first in, first out.
std::deque<DialogScript>& DialogScripts() {
  static std::deque<DialogScript> scripts;
  return scripts;
}

// Each WinHelpW call is recorded here and kept until ClearHelpCalls. HelpCalls hands out copies.
std::vector<HelpCall>& Help() {
  static std::vector<HelpCall> calls;
  return calls;
}

std::vector<std::u16string>& Popups() {
  static std::vector<std::u16string> texts;
  return texts;
}

// One list of entry texts per tracked menu, kept until ClearHelpCalls.
std::vector<std::vector<std::u16string>>& Menus() {
  static std::vector<std::vector<std::u16string>> menus;
  return menus;
}

// The entry the next tracked menu answers with (-1: dismissed); one menu only.
int& MenuPick() {
  // This stays -1 outside ContextMenu, so a menu tracked without a script pick is dismissed.
  static int pick = -1;
  return pick;
}

// A control the user can reach: present, enabled, shown.
HWND Usable(HWND dialog, int id) {
  // Hidden is read from the template's style bits and disabled from the control's live state, so
  // EnableWindow changes whether a control can be reached.
  HWND c = platform::ui::FindControl(dialog, id);
  if (c == nullptr || !c->enabled || (c->style & QX_HIDDEN)) return nullptr;
  return c;
}

}  // namespace

// The sheet queue is declared here so QueueSheetScript and ClearScripts can reach both queues from
// this file.
std::deque<SheetScript>& SheetScripts();

std::u16string DialogView::Caption() const {
  // A destroyed dialog reads as an empty caption rather than being followed.
  return platform::ui::Live(dialog_) ? dialog_->text : std::u16string();
}

bool DialogView::Has(int id) const { return platform::ui::FindControl(dialog_, id) != nullptr; }

WORD DialogView::Kind(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  // A missing control reports QX_STATIC, which DoubleClick and the kind checks reject.
  return c ? c->kind : static_cast<WORD>(QX_STATIC);
}

std::u16string DialogView::Label(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c ? c->caption : std::u16string();
}

std::u16string DialogView::Text(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c ? c->text : std::u16string();
}

bool DialogView::Checked(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c && c->check == BST_CHECKED;
}

bool DialogView::Enabled(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c && c->enabled;
}

bool DialogView::ReadOnly(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c && (c->style & QX_READONLY);
}

int DialogView::Selection(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c ? c->selection : -1;
}

std::vector<std::u16string> DialogView::Items(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
  return c ? c->items : std::vector<std::u16string>();
}

std::vector<ControlState> DialogView::Controls() const {
  std::vector<ControlState> controls;
  if (!platform::ui::Live(dialog_)) return controls;
  // Children other than controls are skipped. The order is the dialog's child order.
  for (HWND c : dialog_->children) {
    if (c->type != WindowType::kControl) continue;
    controls.push_back({c->id, c->kind, c->style, c->caption, c->text, c->x, c->y, c->cx, c->cy,
                        c->check == BST_CHECKED, c->enabled, c->selection, c->items});
  }
  return controls;
}

short DialogView::Width() const { return platform::ui::Live(dialog_) ? dialog_->cx : 0; }
short DialogView::Height() const { return platform::ui::Live(dialog_) ? dialog_->cy : 0; }

bool DialogView::Type(int id, std::u16string_view text) {
  HWND c = Usable(dialog_, id);
  // Only edits and combo boxes take typing, and not when read-only.
  if (c == nullptr || (c->kind != QX_EDIT && c->kind != QX_COMBOBOX) || (c->style & QX_READONLY))
    return false;
  c->text = text;
  // A limit of 0 means no limit. With EM_LIMITTEXT 3, "abcdef" is stored as "abc". EN_CHANGE
  // follows even when the text did not change.
  if (c->limit > 0 && c->text.size() > static_cast<std::size_t>(c->limit))
    c->text.resize(static_cast<std::size_t>(c->limit));
  platform::ui::NotifyCommand(c, EN_CHANGE);
  return true;
}

bool DialogView::Click(int id) {
  HWND c = Usable(dialog_, id);
  if (c == nullptr) return false;
  switch (c->kind) {
    case QX_CHECKBOX:
      c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case QX_RADIOBUTTON:
      // Every button in the radio group gets a state, so checking one clears the others.
      for (HWND r : platform::ui::RadioGroup(c)) r->check = r == c ? BST_CHECKED : BST_UNCHECKED;
      break;
    // A push button keeps no state; only the notification matters.
    case QX_PUSHBUTTON:
      break;
    default:
      // Other kinds fail without sending a notification.
      return false;
  }
  platform::ui::NotifyCommand(c, BN_CLICKED);
  return true;
}

bool DialogView::Select(int id, int index) {
  HWND c = Usable(dialog_, id);
  if (c == nullptr || (c->kind != QX_COMBOBOX && c->kind != QX_LISTBOX) || index < 0 ||
      static_cast<std::size_t>(index) >= c->items.size())
    return false;
  c->selection = index;
  // A combo box shows the chosen entry as its text, while a list box keeps its own text.
  if (c->kind == QX_COMBOBOX) c->text = c->items[static_cast<std::size_t>(index)];
  // CBN_SELCHANGE and LBN_SELCHANGE share the value 1, so one code serves both kinds.
  platform::ui::NotifyCommand(c, CBN_SELCHANGE);
  return true;
}

bool DialogView::DoubleClick(int id, int index) {
  // Checking the kind first keeps combo boxes out. Select has already sent LBN_SELCHANGE before
  // the double click is notified.
  if (Kind(id) != QX_LISTBOX || !Select(id, index)) return false;
  platform::ui::NotifyCommand(GetDlgItem(dialog_, id), LBN_DBLCLK);
  return true;
}

bool DialogView::SelectText(int id, std::u16string_view text) {
  std::vector<std::u16string> items = Items(id);
  // When several entries share the same text, the first one wins.
  auto found = std::find(items.begin(), items.end(), text);
  if (found == items.end()) return false;
  return Select(id, static_cast<int>(found - items.begin()));
}

bool DialogView::Press(int id) {
  if (!platform::ui::Live(dialog_)) return false;
  // Unlike the other actions, a missing control is allowed, so IDOK or IDCANCEL can be pressed on
  // a dialog without such a button. Only a disabled control stops the press.
  if (HWND c = platform::ui::FindControl(dialog_, id); c && !c->enabled) return false;
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
  // The result tells whether the dialog procedure called EndDialog, or destroyed the dialog, while
  // handling the command.
  return Ended();
}

bool DialogView::Focus(int id) {
  HWND c = Usable(dialog_, id);
  if (c == nullptr) return false;
  SetFocus(c);
  return true;
}

bool DialogView::Help(int id) {
  HWND c = platform::ui::FindControl(dialog_, id);
  // Disabled controls still get help, so this uses FindControl rather than Usable.
  if (c == nullptr || (c->style & QX_HIDDEN)) return false;
  // The HELPINFO lives on this stack frame, so it is valid only during the SendMessageW call.
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, id, c, 0, {0, 0}};
  SendMessageW(dialog_, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

bool DialogView::ContextMenu(int id, int pick) {
  HWND c = platform::ui::FindControl(dialog_, id);
  if (c == nullptr || (c->style & QX_HIDDEN)) return false;
  // The pick is armed only while the message is handled. Resetting it afterwards keeps a menu that
  // the dialog opens later from using it.
  MenuPick() = pick;
  SendMessageW(dialog_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c), 0);
  MenuPick() = -1;
  return true;
}

bool DialogView::Ended() const { return !platform::ui::Live(dialog_) || dialog_->ended; }

void QueueDialogScript(DialogScript script) { DialogScripts().push_back(std::move(script)); }

void QueueSheetScript(SheetScript script) { SheetScripts().push_back(std::move(script)); }

void ClearScripts() {
  DialogScripts().clear();
  SheetScripts().clear();
}

// Copies are returned, so callers may keep them across ClearHelpCalls.
std::vector<HelpCall> HelpCalls() { return Help(); }
std::vector<std::u16string> HelpPopups() { return Popups(); }
std::vector<std::vector<std::u16string>> PopupMenus() { return Menus(); }

void ClearHelpCalls() {
  Help().clear();
  Popups().clear();
  Menus().clear();
}

void RecordHelp(LPCWSTR file, UINT command, ULONG_PTR data) {
  // A null file name is recorded as an empty string.
  Help().push_back({file ? std::u16string(file) : std::u16string(), command, data});
}

void RecordPopup(std::u16string text) { Popups().push_back(std::move(text)); }

// The command of the entry the script picked for this menu, or 0.
UINT_PTR AnswerMenu(const HMENU__& menu) {
  std::vector<std::u16string> texts;
  for (const auto& entry : menu.entries) texts.push_back(entry.second);
  // Every tracked menu is recorded, whether it is answered or dismissed.
  Menus().push_back(std::move(texts));
  int pick = MenuPick();
  // Clearing the pick at once means one ContextMenu call answers only one menu.
  MenuPick() = -1;
  // Example: a pick of 2 on a two-entry menu is out of range and yields 0, the dismissed answer.
  if (pick < 0 || static_cast<std::size_t>(pick) >= menu.entries.size()) return 0;
  return menu.entries[static_cast<std::size_t>(pick)].first;
}

}  // namespace platform::headless

namespace platform::ui {

bool RunNextDialogScript(HWND dialog) {
  auto& scripts = platform::headless::DialogScripts();
  if (scripts.empty()) return false;
  // The script is moved out and removed before it runs, so a modal dialog that it opens in turn
  // takes the next script instead of this one.
  platform::headless::DialogScript script = std::move(scripts.front());
  scripts.pop_front();
  platform::headless::DialogView view(dialog);
  script(view);
  // The result is false when no script was queued, which leaves the dialog to be cancelled.
  return true;
}

}  // namespace platform::ui

BOOL WinHelpW(HWND, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
  platform::headless::RecordHelp(helpFile, command, data);
  return TRUE;
}

HWND HtmlHelpW(HWND caller, LPCWSTR, UINT command, DWORD_PTR data) {
  const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
  // The struct size must cover a whole HH_POPUP before any field beyond cbStruct is read.
  if (command != HH_DISPLAY_TEXT_POPUP || popup == nullptr ||
      popup->cbStruct < static_cast<int>(sizeof(HH_POPUP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string text;
  // A string id takes precedence over pszText.
  if (popup->idString != 0) {
    const WCHAR* found = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the string inside the module and
    // returns its length. That text is not terminated, so it is copied by length.
    int n = LoadStringW(popup->hinst, popup->idString, reinterpret_cast<LPWSTR>(&found), 0);
    if (n <= 0 || found == nullptr) return nullptr;
    text.assign(found, static_cast<std::size_t>(n));
  } else if (popup->pszText != nullptr) {
    text = popup->pszText;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  platform::headless::RecordPopup(std::move(text));
  return caller;
}

namespace {

std::set<HMENU>& LiveMenus() {
  static std::set<HMENU> menus;
  return menus;
}

// Handles are checked against the set of menus created and not yet destroyed, so a destroyed or
// unknown handle is refused instead of dereferenced.
HMENU LiveMenu(HMENU menu) { return menu && LiveMenus().count(menu) ? menu : nullptr; }

}  // namespace

HMENU CreatePopupMenu() {
  auto* menu = new HMENU__;
  LiveMenus().insert(menu);
  return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR command, LPCWSTR text) {
  // Only plain string entries with text are accepted.
  if (!LiveMenu(menu) || flags != MF_STRING || text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  menu->entries.emplace_back(command, text);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) {
  if (!LiveMenu(menu) || !platform::ui::Live(owner)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT_PTR command = platform::headless::AnswerMenu(*menu);
  // Without TPM_RETURNCMD the owner hears the choice as a command.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  // The choice arrives as WM_COMMAND with notification code 0. A dismissed menu sends nothing, and
  // the call still returns TRUE.
  if (command != 0) SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!LiveMenu(menu)) return FALSE;
  // Removing the handle from the set before deleting it makes LiveMenu refuse any later call that
  // uses it.
  LiveMenus().erase(menu);
  delete menu;
  return TRUE;
}
