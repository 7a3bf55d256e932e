// The headless driver: what a user would do with dialogs and property sheets,
// as calls. Tests and `qx settings edit` queue scripts; the next modal dialog
// or sheet that opens runs the next script, which reads controls, types into
// edits, clicks buttons, picks list entries, switches pages and closes the
// sheet with OK or Cancel. A script that leaves its dialog or sheet open has it
// cancelled.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

namespace platform::headless {

// A control as a front end draws it: the template's place and size in dialog
// units and what the control holds now.
struct ControlState {
  int id;
  WORD kind;
  DWORD style;           // the template's style bits, read-only as it stands now
  std::u16string label;  // the template's caption
  std::u16string text;
  short x, y, cx, cy;
  bool checked;
  bool enabled;
  int selection;
  std::vector<std::u16string> items;
};

// A dialog or a property page as its user sees it. User actions fail (false)
// on a missing, disabled or hidden control, or one of the wrong kind.
class DialogView {
 public:
  explicit DialogView(HWND dialog) : dialog_(dialog) {}
  HWND Handle() const { return dialog_; }
  std::u16string Caption() const;
  bool Has(int id) const;
  WORD Kind(int id) const;
  std::u16string Label(int id) const;  // the template's caption of the control
  std::u16string Text(int id) const;   // an edit's text, a button's caption, a combo's selection
  bool Checked(int id) const;
  bool Enabled(int id) const;
  bool ReadOnly(int id) const;
  int Selection(int id) const;
  std::vector<std::u16string> Items(int id) const;
  // Every control in template order, and the dialog's size in dialog units.
  std::vector<ControlState> Controls() const;
  short Width() const;
  short Height() const;

  // Replaces an edit's text as typed (cut to its limit) and notifies EN_CHANGE.
  bool Type(int id, std::u16string_view text);
  // A check box toggles, a radio button is checked and its group cleared, a
  // push button is pressed; BN_CLICKED follows.
  bool Click(int id);
  // Picks entry `index` of a combo or list box; CBN_SELCHANGE follows.
  bool Select(int id, int index);
  // Picks entry `index` of a list box and double-clicks it (LBN_SELCHANGE,
  // then LBN_DBLCLK).
  bool DoubleClick(int id, int index);
  // Picks the entry with this exact text.
  bool SelectText(int id, std::u16string_view text);
  // Moves the focus to a control, as tabbing to it does.
  bool Focus(int id);
  // F1 on a control: WM_HELP with the control in its HELPINFO. Context help
  // reaches disabled controls too (a read-only page still explains itself);
  // false on a missing or hidden control.
  bool Help(int id);
  // A right-click on a control: WM_CONTEXTMENU with the control. A popup menu
  // the dialog opens then answers with its entry at position `pick` (counted
  // from 0); -1, or a position the menu does not have, dismisses it.
  bool ContextMenu(int id, int pick);
  // Presses OK (IDOK) or Cancel (IDCANCEL) of a modal dialog; whether it ended.
  bool Press(int id);
  bool Ended() const;

 private:
  HWND dialog_;
};

struct SheetState;

// An open property sheet.
class SheetView {
 public:
  explicit SheetView(SheetState* sheet) : sheet_(sheet) {}
  std::u16string Title() const;
  int PageCount() const;
  // The page's tab text: the page's own title, else its template's caption.
  std::u16string PageTitle(int index) const;
  int Current() const;
  // The page, created (and initialised) when it was never shown; a null handle
  // for a page that does not exist.
  DialogView Page(int index);
  DialogView CurrentPage() { return Page(Current()); }
  // Leaves the current page (which may refuse) and activates `index`.
  bool SelectPage(int index);
  bool ApplyEnabled() const;
  // Apply: the current page's leave checks, then apply on every page shown;
  // false when a page refused (it becomes the current page).
  bool Apply();
  // Apply, then close with OK; false when a page refused (the sheet stays open).
  bool Ok();
  void Cancel();
  bool Closed() const;
  // The sheet's help button: PSN_HELP to the current page.
  void Help();

 private:
  SheetState* sheet_;
};

using DialogScript = std::function<void(DialogView&)>;
using SheetScript = std::function<void(SheetView&)>;
void QueueDialogScript(DialogScript script);
void QueueSheetScript(SheetScript script);
void ClearScripts();

// WinHelpW calls so far.
struct HelpCall {
  std::u16string file;
  UINT command;
  ULONG_PTR data;
  bool operator==(const HelpCall&) const = default;
};
std::vector<HelpCall> HelpCalls();
// The texts of the popups HtmlHelpW showed, and the entries of every popup
// menu tracked, in order.
std::vector<std::u16string> HelpPopups();
std::vector<std::vector<std::u16string>> PopupMenus();
// Forgets the help calls, the popups and the menus.
void ClearHelpCalls();

}  // namespace platform::headless
