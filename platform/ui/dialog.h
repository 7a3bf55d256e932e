// Dialogs and their controls without a screen. A dialog is made from a
// template held as data (one row per control: id, kind, caption, position and
// size in dialog units, style bits); its procedure receives the messages of the
// platform (initialise, command, notify) and works its controls with the
// platform's functions. Nothing is drawn and nothing waits: modal dialogs and
// property sheets are driven by scripts that tests (and `qx settings edit`)
// hand the headless driver (platform/ui/headless.h); without a script a modal
// dialog and a sheet end with Cancel.
//
// Changes a procedure makes to its own controls (SetDlgItemTextW,
// CheckDlgButton, CB_SETCURSEL ...) notify nobody; only the driver's user
// actions send the command notifications (EN_CHANGE, BN_CLICKED, CBN_SELCHANGE).
#pragma once

#include <cstddef>

#include "platform/base/types.h"

// Kinds of control in a template.
enum QX_CONTROL_KIND : WORD {
  QX_STATIC = 0,
  QX_EDIT = 1,
  QX_COMBOBOX = 2,
  QX_LISTBOX = 3,
  QX_CHECKBOX = 4,
  QX_RADIOBUTTON = 5,
  QX_GROUP = 6,
  QX_PUSHBUTTON = 7,
  QX_SLIDER = 8,
  QX_SPIN = 9,
};
// Style bits of a control in a template.
constexpr DWORD QX_READONLY = 0x1;
constexpr DWORD QX_DISABLED = 0x2;
constexpr DWORD QX_MULTILINE = 0x4;
constexpr DWORD QX_HIDDEN = 0x8;
constexpr DWORD QX_GROUPSTART = 0x10;  // the first radio button of a group

// A control of a template; the caption's "&" marks the mnemonic.
struct QX_DIALOG_ITEM {
  WORD id;
  WORD kind;
  const char16_t* caption;
  short x, y, cx, cy;  // dialog units
  DWORD style;
};
// A dialog template: what FindResourceW(module, id, RT_DIALOG) gives.
struct QX_DIALOG_TEMPLATE {
  const char16_t* caption;
  short cx, cy;
  const QX_DIALOG_ITEM* items;
  std::size_t count;
};
#define RT_DIALOG MAKEINTRESOURCEW(5)

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;

constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT LB_ERR = -1;

// Notification codes of WM_COMMAND (high word of wParam).
constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD EN_CHANGE = 0x0300;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// Slots of a dialog window.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
constexpr int GWLP_ID = -12;

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_WM_HELP = 0x000C;

constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// Creates a dialog (not shown) from a template, sends it WM_INITDIALOG with
// `param`; null for a missing template.
QXAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, const QX_DIALOG_TEMPLATE* dialog,
                                      HWND parent, DLGPROC proc, LPARAM param);
QXAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                              LPARAM param);
// Runs a modal dialog: initialise, then the next queued headless script, then
// Cancel unless the script ended the dialog. The EndDialog result; -1 for a
// missing template.
QXAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                              LPARAM param);
QXAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const QX_DIALOG_TEMPLATE* dialog,
                                      HWND parent, DLGPROC proc, LPARAM param);
QXAPI BOOL EndDialog(HWND dialog, INT_PTR result);
QXAPI BOOL DestroyWindow(HWND window);
QXAPI BOOL IsWindow(HWND window);

// A control's built-in messages, or the dialog procedure for a dialog.
QXAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QXAPI LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

QXAPI HWND GetDlgItem(HWND dialog, int id);
QXAPI int GetDlgCtrlID(HWND control);
QXAPI HWND GetParent(HWND window);
QXAPI BOOL SetWindowTextW(HWND window, LPCWSTR text);
QXAPI int GetWindowTextW(HWND window, LPWSTR text, int max);
QXAPI int GetWindowTextLengthW(HWND window);
QXAPI BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// Copies at most max - 1 characters and terminates; the count copied.
QXAPI UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max);
QXAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The text as a decimal number (blanks around it allowed, a sign when signed);
// 0 with *translated FALSE when it is not one or does not fit.
QXAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
QXAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check);
QXAPI UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons from first to last.
QXAPI BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// Returns whether the window was disabled before.
QXAPI BOOL EnableWindow(HWND window, BOOL enable);
QXAPI BOOL IsWindowEnabled(HWND window);
QXAPI HWND SetFocus(HWND window);
QXAPI HWND GetFocus();
QXAPI LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
QXAPI LONG_PTR GetWindowLongPtrW(HWND window, int index);

// What WM_HELP carries (lParam): the control F1 was pressed on.
constexpr int HELPINFO_WINDOW = 1;
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

// Context help: nothing opens; the call is recorded (platform/ui/headless.h).
QXAPI BOOL WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);

// A text popup beside a control: HtmlHelpW with HH_DISPLAY_TEXT_POPUP shows
// the string `idString` of module `hinst` (or `pszText` when idString is 0).
// Nothing is drawn: the text is recorded (platform/ui/headless.h). The other
// commands of the help viewer are not served (null).
constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;
struct HH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCWSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCWSTR pszFont;
};
// The caller's window when the popup was shown; null for an unknown command,
// a missing record or a string the module does not have.
QXAPI HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// Popup menus: a list of (command, text) entries. TrackPopupMenu draws
// nothing and waits for nobody: the headless driver answers with the entry a
// script picked (DialogView::ContextMenu), else the menu is dismissed. With
// TPM_RETURNCMD the result is the chosen command (0: dismissed).
using HMENU = struct HMENU__*;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;
QXAPI HMENU CreatePopupMenu();
QXAPI BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR command, LPCWSTR text);
QXAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                          const RECT* rect);
QXAPI BOOL DestroyMenu(HMENU menu);
