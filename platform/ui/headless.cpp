// The headless driver's dialog side: user actions on controls, the queue of
// scripts and the record of context-help calls.
#include "platform/ui/headless.h"

#include <algorithm>
#include <deque>

#include "platform/ui/window.h"

namespace platform::headless {
namespace {

std::deque<DialogScript>& DialogScripts() {
  static std::deque<DialogScript> scripts;
  return scripts;
}

std::vector<HelpCall>& Help() {
  static std::vector<HelpCall> calls;
  return calls;
}

// A control the user can reach: present, enabled, shown.
HWND Usable(HWND dialog, int id) {
  HWND c = platform::ui::FindControl(dialog, id);
  if (c == nullptr || !c->enabled || (c->style & QX_HIDDEN)) return nullptr;
  return c;
}

}  // namespace

std::deque<SheetScript>& SheetScripts();

std::u16string DialogView::Caption() const {
  return platform::ui::Live(dialog_) ? dialog_->text : std::u16string();
}

bool DialogView::Has(int id) const { return platform::ui::FindControl(dialog_, id) != nullptr; }

WORD DialogView::Kind(int id) const {
  HWND c = platform::ui::FindControl(dialog_, id);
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
  if (c == nullptr || (c->kind != QX_EDIT && c->kind != QX_COMBOBOX) || (c->style & QX_READONLY))
    return false;
  c->text = text;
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
      for (HWND r : platform::ui::RadioGroup(c)) r->check = r == c ? BST_CHECKED : BST_UNCHECKED;
      break;
    case QX_PUSHBUTTON:
      break;
    default:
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
  if (c->kind == QX_COMBOBOX) c->text = c->items[static_cast<std::size_t>(index)];
  platform::ui::NotifyCommand(c, CBN_SELCHANGE);
  return true;
}

bool DialogView::SelectText(int id, std::u16string_view text) {
  std::vector<std::u16string> items = Items(id);
  auto found = std::find(items.begin(), items.end(), text);
  if (found == items.end()) return false;
  return Select(id, static_cast<int>(found - items.begin()));
}

bool DialogView::Press(int id) {
  if (!platform::ui::Live(dialog_)) return false;
  if (HWND c = platform::ui::FindControl(dialog_, id); c && !c->enabled) return false;
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
  return Ended();
}

bool DialogView::Ended() const { return !platform::ui::Live(dialog_) || dialog_->ended; }

void QueueDialogScript(DialogScript script) { DialogScripts().push_back(std::move(script)); }

void QueueSheetScript(SheetScript script) { SheetScripts().push_back(std::move(script)); }

void ClearScripts() {
  DialogScripts().clear();
  SheetScripts().clear();
}

std::vector<HelpCall> HelpCalls() { return Help(); }
void ClearHelpCalls() { Help().clear(); }

void RecordHelp(LPCWSTR file, UINT command, ULONG_PTR data) {
  Help().push_back({file ? std::u16string(file) : std::u16string(), command, data});
}

}  // namespace platform::headless

namespace platform::ui {

bool RunNextDialogScript(HWND dialog) {
  auto& scripts = platform::headless::DialogScripts();
  if (scripts.empty()) return false;
  platform::headless::DialogScript script = std::move(scripts.front());
  scripts.pop_front();
  platform::headless::DialogView view(dialog);
  script(view);
  return true;
}

}  // namespace platform::ui

BOOL WinHelpW(HWND, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
  platform::headless::RecordHelp(helpFile, command, data);
  return TRUE;
}
