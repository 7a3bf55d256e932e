// The common file dialog without a screen. It is a modal dialog like any other
// (headless.h drives it): a file name edit, the list of the folder's files that
// match the first filter pattern, the filter combo box, OK and Cancel, and the
// controls of the caller's own template below them. With OFN_ENABLEHOOK the
// caller's hook procedure sees the dialog's messages first (initialise with the
// OPENFILENAMEW as lParam, the commands of every control); unlike the real
// dialog, the hook works on the file dialog itself (it is its own parent), and
// may end it with EndDialog.
#pragma once

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;  // holds lpTemplateName with OFN_ENABLETEMPLATE
  LPCWSTR lpstrFilter;  // pairs of name and pattern, each terminated, then a second 0
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: the initial name; out: the full path
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Controls of the file dialog.
constexpr int kFileDialogList = 0x460;    // lst1: the folder's files
constexpr int kFileDialogFilter = 0x470;  // cmb1: the filter names
constexpr int kFileDialogName = 0x480;    // edt1: the file name
constexpr int kFileDialogFolder = 0x440;  // stc1: the folder shown

// Errors of CommDlgExtendedError.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Runs the dialog. TRUE when it ended with OK: lpstrFile holds the folder and
// the typed name (an absolute name as typed; the default extension added to a
// name without one). FALSE on Cancel or an error (CommDlgExtendedError says
// which; 0 for Cancel).
QXAPI BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
QXAPI DWORD CommDlgExtendedError();

// SW_HIDE hides a control (the headless driver then refuses to use it),
// SW_SHOW shows it; whether it was visible before.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
QXAPI BOOL ShowWindow(HWND window, int command);
