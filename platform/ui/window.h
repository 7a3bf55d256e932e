// The window records behind HWND: dialogs, their controls and property
// sheets. Shared by the dialog functions, the property-sheet host and the
// headless driver; nothing outside platform/ui sees them. Windows live on the
// thread that shows the UI; they are not locked.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

enum class WindowType { kDialog, kControl, kSheet };

struct HWND__ {
  WindowType type = WindowType::kControl;
  HWND__* parent = nullptr;
  std::vector<HWND__*> children;
  // Controls.
  int id = 0;
  WORD kind = QX_STATIC;
  DWORD style = 0;
  std::u16string text;
  std::u16string caption;              // the template's caption
  short x = 0, y = 0, cx = 0, cy = 0;  // the template's place and size, dialog units
  bool enabled = true;
  UINT check = BST_UNCHECKED;
  std::vector<std::u16string> items;  // combo and list boxes
  std::vector<LPARAM> itemData;
  int selection = -1;
  int limit = 0;  // edits: at most this many characters (0: no limit)
  // Dialogs.
  DLGPROC proc = nullptr;
  LONG_PTR msgResult = 0;
  LONG_PTR user = 0;
  bool ended = false;
  INT_PTR endResult = 0;
  // Sheets: the host's handler of the messages pages send.
  LRESULT (*sheetProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  void* sheet = nullptr;
};

namespace platform::ui {

// Null unless `window` is a live window.
HWND Live(HWND window);
HWND NewWindow(WindowType type, HWND parent);
// The control with this id among the dialog's children, or null.
HWND FindControl(HWND dialog, int id);
// Sends the command notification a user action gives.
void NotifyCommand(HWND control, WORD code);
// The radio buttons of the group `control` belongs to, in template order.
std::vector<HWND> RadioGroup(HWND control);
// A modal dialog's script, or none (popped in order).
bool RunNextDialogScript(HWND dialog);

}  // namespace platform::ui
