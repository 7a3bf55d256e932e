// Dialogs and controls as records: templates become windows, the built-in
// control messages work on the records, and dialog procedures get the rest.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/modules/modules.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Registry of every window not yet destroyed. Live checks a handle against it before anything
// dereferences the handle, so stale handles are refused.
std::set<HWND>& Windows() {
  static std::set<HWND> windows;
  return windows;
}

// One focus for the whole process; DestroyWindow clears it when the focused window goes.
HWND& Focus() {
  static HWND focus = nullptr;
  return focus;
}

// Returns null when the resource is absent. Callers pass that on to CreateDialogIndirectParamW,
// which then fails with ERROR_INVALID_PARAMETER.
const QX_DIALOG_TEMPLATE* FindTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return nullptr;
  return static_cast<const QX_DIALOG_TEMPLATE*>(LockResource(LoadResource(instance, found)));
}

// Copies at most max - 1 units and always terminates. Example: "hello" with max 3 writes "he" and
// returns 2. A null buffer or zero max writes nothing and returns 0.
LRESULT CopyText(const std::u16string& text, LPWSTR buffer, std::size_t max) {
  if (buffer == nullptr || max == 0) return 0;
  std::size_t n = std::min(text.size(), max - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

bool IsListKind(const HWND c) { return c->kind == QX_COMBOBOX || c->kind == QX_LISTBOX; }

// Messages of combo and list boxes (the combo's and the list's numbers differ
// only in value; `list` says which set arrived).
LRESULT ListMessage(HWND c, UINT m, WPARAM w, LPARAM l) {
  // Relies on every LB_ number being above every CB_ number. ControlMessage forwards only the
  // range CB_ADDSTRING to LB_FINDSTRINGEXACT.
  const bool list = m >= LB_ADDSTRING;
  const LRESULT err = list ? LB_ERR : CB_ERR;
  const auto index = static_cast<std::size_t>(w);
  // The comparison is unsigned, so -1 passed as a WPARAM counts as out of range.
  const bool inRange = w < c->items.size();
  switch (m) {
    case CB_ADDSTRING:
    case LB_ADDSTRING:
      // Appends without sorting, and null text becomes an empty item. itemData grows alongside, so
      // both vectors always have the same length.
      c->items.emplace_back(l ? reinterpret_cast<LPCWSTR>(l) : u"");
      c->itemData.push_back(0);
      return static_cast<LRESULT>(c->items.size() - 1);
    case CB_DELETESTRING:
    case LB_DELETESTRING:
      if (!inRange) return err;
      c->items.erase(c->items.begin() + static_cast<std::ptrdiff_t>(index));
      c->itemData.erase(c->itemData.begin() + static_cast<std::ptrdiff_t>(index));
      // Only a selection that now lies past the end is cleared. The return value is the number of
      // items left.
      if (c->selection >= static_cast<int>(c->items.size())) c->selection = -1;
      return static_cast<LRESULT>(c->items.size());
    case CB_RESETCONTENT:
    case LB_RESETCONTENT:
      c->items.clear();
      c->itemData.clear();
      c->selection = -1;
      // For a combo box the edit text is cleared as well.
      if (!list) c->text.clear();
      return 0;
    case CB_GETCOUNT:
    case LB_GETCOUNT:
      return static_cast<LRESULT>(c->items.size());
    case CB_GETCURSEL:
    case LB_GETCURSEL:
      return c->selection;
    case CB_SETCURSEL:
    case LB_SETCURSEL:
      // Out of range (-1 among them) selects nothing.
      c->selection = inRange ? static_cast<int>(index) : -1;
      // For a combo box the selected item's text becomes the control's text, which WM_GETTEXT then
      // returns.
      if (!list) c->text = inRange ? c->items[index] : u"";
      return inRange ? c->selection : err;
    case CB_GETLBTEXT:
    case LB_GETTEXT:
      if (!inRange || l == 0) return err;
      // The caller's buffer must hold the text (CB_GETLBTEXTLEN + 1).
      return CopyText(c->items[index], reinterpret_cast<LPWSTR>(l), c->items[index].size() + 1);
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN:
      return inRange ? static_cast<LRESULT>(c->items[index].size()) : err;
    case CB_GETITEMDATA:
    case LB_GETITEMDATA:
      return inRange ? c->itemData[index] : err;
    case CB_SETITEMDATA:
    case LB_SETITEMDATA:
      if (!inRange) return err;
      c->itemData[index] = l;
      return 0;
    case CB_FINDSTRINGEXACT:
    case LB_FINDSTRINGEXACT: {
      // An exact, case-sensitive match searched from index 0; w is not used as a starting point.
      if (l == 0) return err;
      std::u16string_view wanted(reinterpret_cast<LPCWSTR>(l));
      for (std::size_t i = 0; i < c->items.size(); ++i) {
        if (c->items[i] == wanted) return static_cast<LRESULT>(i);
      }
      return err;
    }
    default:
      // Other list messages in the forwarded range return 0.
      return 0;
  }
}

LRESULT ControlMessage(HWND c, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_SETTEXT:
      // The edit's limit binds what the user types, not what the program sets.
      c->text = l ? std::u16string(reinterpret_cast<LPCWSTR>(l)) : std::u16string();
      return TRUE;
    case WM_GETTEXT:
      // w is the buffer size in units: 3 yields two characters and the terminator.
      return CopyText(c->text, reinterpret_cast<LPWSTR>(l), w);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(c->text.size());
    case BM_GETCHECK:
      // Returns whatever value BM_SETCHECK or CheckDlgButton stored, unchanged.
      return c->check;
    case BM_SETCHECK:
      c->check = static_cast<UINT>(w);
      return 0;
    case EM_LIMITTEXT:
      // A value above INT_MAX stores 0.
      c->limit = w > INT_MAX ? 0 : static_cast<int>(w);
      return 0;
    case EM_SETREADONLY:
      c->style = w ? c->style | QX_READONLY : c->style & ~QX_READONLY;
      return TRUE;
    // Selection is not modelled; the message is accepted and ignored.
    case EM_SETSEL:
      return 0;
    default:
      // List messages reach only combo and list boxes; every other control answers 0.
      if (IsListKind(c) && m >= CB_ADDSTRING && m <= LB_FINDSTRINGEXACT) {
        return ListMessage(c, m, w, l);
      }
      return 0;
  }
}

// Controls become the dialog's children in template order. FindControl searches in that order, so
// among duplicate ids the first wins.
HWND Build(const QX_DIALOG_TEMPLATE* t, HWND parent, DLGPROC proc) {
  HWND d = NewWindow(WindowType::kDialog, parent);
  d->text = t->caption ? t->caption : u"";
  d->proc = proc;
  d->cx = t->cx;
  d->cy = t->cy;
  for (std::size_t i = 0; i < t->count; ++i) {
    const QX_DIALOG_ITEM& item = t->items[i];
    HWND c = NewWindow(WindowType::kControl, d);
    c->id = item.id;
    c->kind = item.kind;
    c->style = item.style;
    // A QX_DISABLED item starts out disabled.
    c->enabled = !(item.style & QX_DISABLED);
    c->caption = item.caption ? item.caption : u"";
    c->x = item.x;
    c->y = item.y;
    c->cx = item.cx;
    c->cy = item.cy;
    // Lists, combos and edits start with empty text; every other kind shows its caption as its
    // text.
    if (item.kind != QX_COMBOBOX && item.kind != QX_LISTBOX && item.kind != QX_EDIT) {
      c->text = item.caption ? item.caption : u"";
    }
  }
  return d;
}

}  // namespace

// Compares the handle value with the registry without dereferencing it; returns null for anything
// not registered.
HWND Live(HWND window) { return window && Windows().count(window) ? window : nullptr; }

// Allocated here, registered so Live accepts it, and deleted only by DestroyWindow.
HWND NewWindow(WindowType type, HWND parent) {
  auto* w = new HWND__;
  w->type = type;
  w->parent = parent;
  if (parent) parent->children.push_back(w);
  Windows().insert(w);
  return w;
}

// Searches only the dialog's direct children, and only controls.
HWND FindControl(HWND dialog, int id) {
  if (!Live(dialog)) return nullptr;
  for (HWND c : dialog->children) {
    if (c->type == WindowType::kControl && c->id == id) return c;
  }
  return nullptr;
}

// Delivered synchronously through SendMessageW: the id in the low word, the code in the high word,
// the control as lParam.
void NotifyCommand(HWND control, WORD code) {
  HWND d = control->parent;
  SendMessageW(d, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->id), code),
               reinterpret_cast<LPARAM>(control));
}

// A group is a run of radio buttons broken by any non-radio control or by a radio with
// QX_GROUPSTART. Example: for children A (group start), B, an edit and C, the group of B is {A, B}
// and the group of C is {C}. A control in no radio run gets itself alone.
std::vector<HWND> RadioGroup(HWND control) {
  std::vector<HWND> group;
  auto holds = [&] { return std::find(group.begin(), group.end(), control) != group.end(); };
  for (HWND c : control->parent->children) {
    bool radio = c->type == WindowType::kControl && c->kind == QX_RADIOBUTTON;
    if (!radio || (c->style & QX_GROUPSTART)) {
      if (holds()) break;
      group.clear();
    }
    if (radio) group.push_back(c);
  }
  if (!holds()) return {control};
  return group;
}

}  // namespace platform::ui

using platform::ui::FindControl;
using platform::ui::Live;

HWND CreateDialogIndirectParamW(HINSTANCE, const QX_DIALOG_TEMPLATE* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A destroyed or unknown parent becomes null.
  HWND d = platform::ui::Build(dialog, Live(parent), proc);
  // WM_INITDIALOG goes straight to the procedure, and its return value is ignored.
  if (proc) proc(d, WM_INITDIALOG, 0, param);
  // Null if the procedure destroyed the dialog during initialisation.
  return Live(d);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
  return CreateDialogIndirectParamW(instance, platform::ui::FindTemplate(instance, templateName),
                                    parent, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const QX_DIALOG_TEMPLATE* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
  HWND d = CreateDialogIndirectParamW(instance, dialog, parent, proc, param);
  // Returns -1 when creation failed, for example when the template is missing.
  if (d == nullptr) return -1;
  // If the procedure already ended the dialog during WM_INITDIALOG, no script runs.
  if (!d->ended) (void)platform::ui::RunNextDialogScript(d);
  // A script that leaves the dialog open, or none: the user cancels. A
  // procedure that will not end on Cancel is ended for it.
  if (Live(d) && !d->ended) SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // The result is read before DestroyWindow, which sends WM_DESTROY and frees the record.
  INT_PTR result = Live(d) && d->ended ? d->endResult : IDCANCEL;
  DestroyWindow(d);
  return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
  return DialogBoxIndirectParamW(instance, platform::ui::FindTemplate(instance, templateName),
                                 parent, proc, param);
}

// Only marks the dialog as ended. The window stays alive until DialogBoxIndirectParamW destroys
// it, so its controls can still be read.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!Live(dialog) || dialog->type != WindowType::kDialog) return FALSE;
  dialog->ended = true;
  dialog->endResult = result;
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  if (!Live(window)) return FALSE;
  // WM_DESTROY reaches the procedure while every child still exists, so it can still read the
  // controls.
  if (window->type == WindowType::kDialog && window->proc) window->proc(window, WM_DESTROY, 0, 0);
  while (!window->children.empty()) DestroyWindow(window->children.back());
  if (HWND p = Live(window->parent)) std::erase(p->children, window);
  // Clears focus here so it never keeps the freed pointer.
  if (platform::ui::Focus() == window) platform::ui::Focus() = nullptr;
  platform::ui::Windows().erase(window);
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND window) { return Live(window) != nullptr; }

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Live(window)) return 0;
  switch (window->type) {
    case WindowType::kControl:
      return platform::ui::ControlMessage(window, message, wParam, lParam);
    case WindowType::kSheet:
      return window->sheetProc ? window->sheetProc(window, message, wParam, lParam) : 0;
    case WindowType::kDialog:
      // Caption messages to a dialog are handled on the record, and the procedure never sees them.
      if (message == WM_SETTEXT || message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        return platform::ui::ControlMessage(window, message, wParam, lParam);
      }
      return window->proc ? window->proc(window, message, wParam, lParam) : 0;
  }
  return 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(FindControl(dialog, id), message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) { return FindControl(dialog, id); }

int GetDlgCtrlID(HWND control) { return Live(control) ? control->id : 0; }

HWND GetParent(HWND window) { return Live(window) ? Live(window->parent) : nullptr; }

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!Live(window)) return FALSE;
  // Writes the text directly for every window type, bypassing any procedure.
  return platform::ui::ControlMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextW(HWND window, LPWSTR text, int max) {
  if (!Live(window) || max <= 0) return 0;
  return static_cast<int>(
      platform::ui::CopyText(window->text, text, static_cast<std::size_t>(max)));
}

int GetWindowTextLengthW(HWND window) {
  return Live(window) ? static_cast<int>(window->text.size()) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  return SetWindowTextW(FindControl(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max) {
  HWND c = FindControl(dialog, id);
  if (c == nullptr) {
    // A missing control still leaves an empty, terminated string in the buffer.
    if (text && max > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, text, max));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The signed form reinterprets the bits, so 0xFFFFFFFF is written as "-1".
  std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = FindControl(dialog, id);
  if (c == nullptr) return 0;
  std::string ascii;
  for (char16_t ch : c->text) {
    // Any non-ASCII character makes the text untranslated.
    if (ch > 0x7F) return 0;
    ascii += static_cast<char>(ch);
  }
  std::string_view v = ascii;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  // The unsigned form rejects a leading '-', and from_chars rejects a leading '+'. Example: " 42 "
  // gives 42 with translated TRUE, while "4x" gives 0 with FALSE.
  if (v.empty() || (!isSigned && v.front() == '-')) return 0;
  long long value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (ec != std::errc() || end != v.data() + v.size()) return 0;
  // A signed negative value is returned as its unsigned bit pattern, so "-1" gives 0xFFFFFFFF with
  // translated TRUE.
  if (isSigned ? (value < INT_MIN || value > INT_MAX) : value > UINT_MAX) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = FindControl(dialog, id);
  if (c == nullptr) return FALSE;
  // Stores the value on any kind of control, with no check of its kind.
  c->check = check;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = FindControl(dialog, id);
  return c ? c->check : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!Live(dialog)) return FALSE;
  for (HWND c : dialog->children) {
    // Applies to every control whose id is in the range, whatever its kind. A check id outside the
    // range leaves them all unchecked.
    if (c->type == WindowType::kControl && c->id >= first && c->id <= last) {
      c->check = c->id == check ? BST_CHECKED : BST_UNCHECKED;
    }
  }
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  if (!Live(window)) return FALSE;
  BOOL wasDisabled = !window->enabled;
  window->enabled = enable != FALSE;
  // Nonzero when the window was disabled before the call.
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) { return Live(window) && window->enabled; }

HWND SetFocus(HWND window) {
  HWND old = platform::ui::Focus();
  // A dead handle leaves the focus unchanged but still returns the old focus.
  if (Live(window)) platform::ui::Focus() = window;
  return old;
}

HWND GetFocus() { return Live(platform::ui::Focus()); }

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (!Live(window)) return 0;
  // Only these two slots are writable; any other index returns 0 and changes nothing.
  LONG_PTR* slot = index == DWLP_MSGRESULT ? &window->msgResult
                   : index == DWLP_USER    ? &window->user
                                           : nullptr;
  if (slot == nullptr) return 0;
  LONG_PTR old = *slot;
  *slot = value;
  return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  if (!Live(window)) return 0;
  if (index == DWLP_MSGRESULT) return window->msgResult;
  if (index == DWLP_USER) return window->user;
  // GWLP_ID can be read here but not written.
  if (index == GWLP_ID) return window->id;
  return 0;
}
